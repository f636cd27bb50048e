#include "CmArea.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {

bool isTextEdit(const QWidget* w) {
  return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w) ||
         qobject_cast<const QTextEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w);
}

bool canTakeFocus(const QWidget* w) {
  return w->isEnabled() && w->isVisible() && (w->focusPolicy() & Qt::TabFocus);
}

// The controls inside `container` in tab order.
std::vector<QWidget*> tabOrderOf(QWidget* container) {
  std::vector<QWidget*> list;
  for (QWidget* w = container->nextInFocusChain(); w && w != container; w = w->nextInFocusChain()) {
    if (container->isAncestorOf(w)) list.push_back(w);
    if (w == container->window()) break;
  }
  return list;
}

void setTextColour(QWidget* w, const QColor& colour) {
  QPalette palette = w->palette();
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
    palette.setColor(group, QPalette::Text, colour);
  w->setPalette(palette);
}

void setBackground(QWidget* w, const QColor& colour) {
  QPalette palette = w->palette();
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
    palette.setColor(group, QPalette::Base, colour);
  w->setPalette(palette);
}

void switchControl(QWidget* w, TCommonProperties& common, bool active, pf::DataSetState state) {
  const TOwnerCommands commands = common.OwnerCommands();
  const bool insertOnly = commands.testFlag(TOwnerCommand::ocInsertOnly);
  const bool editable = active && (state == pf::DataSetState::Insert ||
                                   (state == pf::DataSetState::Edit && !insertOnly));
  const bool enabled = editable != commands.testFlag(TOwnerCommand::ocInverseBehave);
  const QPalette system = QApplication::palette();
  if (!enabled && insertOnly)
    setBackground(w, system.color(QPalette::Active, active ? QPalette::Button : QPalette::Base));
  w->setEnabled(enabled);
  if (isTextEdit(w))
    setTextColour(w, enabled ? system.color(QPalette::Active, QPalette::Text)
                             : system.color(QPalette::Disabled, QPalette::Text));
}

}  // namespace

void EnableAreaControls(QWidget* container, bool active, pf::DataSetState state, bool focusFirst) {
  for (QObject* object : container->children()) {
    auto* w = qobject_cast<QWidget*>(object);
    if (!w || w->isWindow()) continue;
    if (w->findChild<QWidget*>()) EnableAreaControls(w, active, state, false);
    TCommonProperties* common = FindCommonProperties(w);
    if (common && common->OwnerCommands().testFlag(TOwnerCommand::ocDoControl))
      switchControl(w, *common, active, state);
  }
  if (!focusFirst || !active) return;
  const QWidget* form = container->window();
  if (!form || !form->isVisible()) return;
  for (QWidget* w : tabOrderOf(container)) {
    if (canTakeFocus(w)) {
      w->setFocus(Qt::OtherFocusReason);
      return;
    }
  }
}

TAreaDataLink::TAreaDataLink(AreaCore& area) : area_(area) { setVisualControl(true); }

bool TAreaDataLink::listening() const {
  const pf::DataSet* data = dataSet();
  return data && data->active();
}

void TAreaDataLink::activeChanged() {
  if (listening()) area_.setActive(false);
}

void TAreaDataLink::dataSetChanged() {
  if (!listening()) return;
  const pf::DataSetState state = dataSet()->state();
  area_.setActive(state == pf::DataSetState::Edit || state == pf::DataSetState::Insert);
}

void TAreaDataLink::editingChanged() { dataSetChanged(); }

AreaCore::AreaCore() : link_(std::make_unique<TAreaDataLink>(*this)) {}

AreaCore::~AreaCore() = default;

void AreaCore::runActivation(bool value) {
  QWidget* area = areaWidget();
  const TAreaEvent& before = value ? BeforeActivate : BeforeDeactivate;
  if (before) before(area);
  const pf::DataSet* data = link_->dataSet();
  const pf::DataSetState state = data ? data->state() : pf::DataSetState::Edit;
  if (QWidget* container = passContainer()) EnableAreaControls(container, value, state, true);
  const TAreaEvent& after = value ? AfterActivate : AfterDeactivate;
  if (after) after(area);
}

void AreaCore::setActive(bool value) {
  QWidget* container = passContainer();
  if (!value && value == active_) return;
  if (!container || !container->findChild<QWidget*>()) return;
  runActivation(value);
  active_ = value;
  afterActivation();
}

TCmArea::TCmArea(QWidget* parent) : QFrame(parent), commonProperties_(this) {}

void TCmArea::setPicture(const QPixmap& picture) {
  picture_ = picture;
  update();
}

void TCmArea::paintEvent(QPaintEvent* event) {
  QFrame::paintEvent(event);
  if (picture_.isNull()) return;
  QPainter painter(this);
  painter.drawPixmap(0, 0, picture_);
  QPen pen(QColor(199, 207, 220));
  pen.setWidth(3);
  pen.setJoinStyle(Qt::MiterJoin);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(contentsRect().adjusted(1, 1, -2, -2));
}

TCmPageArea::TCmPageArea(QWidget* parent) : QTabWidget(parent) {
  connect(this, &QTabWidget::currentChanged, this, [this] { pageChanged(); });
}

void TCmPageArea::afterActivation() {
  const QWidget* page = currentWidget();
  const std::vector<QWidget*> list = page ? tabOrderOf(currentWidget()) : std::vector<QWidget*>{};
  firstControl_ = list.empty() ? nullptr : list.front();
  lastControl_ = list.empty() ? nullptr : list.back();
}

void TCmPageArea::pageChanged() {
  firstControl_ = nullptr;
  lastControl_ = nullptr;
  QWidget* page = currentWidget();
  if (!page) return;
  runActivation(Active());
  std::vector<QWidget*> usable;
  for (QWidget* w : tabOrderOf(page))
    if (canTakeFocus(w)) usable.push_back(w);
  if (usable.empty()) return;
  firstControl_ = usable.front();
  lastControl_ = usable.back();
}
