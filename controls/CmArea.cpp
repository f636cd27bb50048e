/*
 * Enables and disables data-aware controls as a dataset enters or leaves editing. TAreaDataLink
 * watches the dataset and calls AreaCore::setActive. That call runs the before event, then
 * EnableAreaControls over the area's container (the TCmArea itself, or the current page of a
 * TCmPageArea), then the after event, and finally stores the value and calls afterActivation.
 * EnableAreaControls recurses into nested containers, hands the lookup settings to lookup edits,
 * switches the controls flagged ocDoControl and focuses the first usable tab stop. A page area
 * also reruns the activation on each page change and turns to the page of a field that asks for
 * the focus.
 */
#include "CmArea.h"

#include "CmCommon.h"

#include "platform/ExceptionHook.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {

// The edit family: their font colour follows the state too.
bool isTextEdit(const QWidget* w) {
  return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w) ||
         qobject_cast<const QTextEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w);
}

// Controls whose colour is the colour of the box they edit or list in.
bool paintsOnBase(const QWidget* w) {
  return isTextEdit(w) || qobject_cast<const QAbstractScrollArea*>(w) ||
         qobject_cast<const QComboBox*>(w);
}

bool canTakeFocus(const QWidget* w) {
  // isVisibleTo(window) fails for a control on a hidden tab page even while the window itself is
  // not yet shown.
  return w->focusPolicy() != Qt::NoFocus && w->isEnabled() && w->isVisibleTo(w->window());
}

// StrongFocus includes the TabFocus bit, so both policies pass this test.
bool isTabStop(const QWidget* w) { return (w->focusPolicy() & Qt::TabFocus) != 0; }

// The controls inside `container` in the window's tab order, those that can hold the
// focus at all (labels and plain containers cannot).
std::vector<QWidget*> tabOrderList(QWidget* container) {
  std::vector<QWidget*> list;
  QWidget* window = container->window();
  // Walks the focus chain once around, from the control after the window back to the window, so
  // the list keeps the tab order. The container itself is left out.
  for (QWidget* w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain())
    if (container->isAncestorOf(w) && w != container && w->focusPolicy() != Qt::NoFocus)
      list.push_back(w);
  return list;
}

void setRoleColour(QWidget* w, QPalette::ColorRole role, const QColor& colour) {
  QPalette palette = w->palette();
  // Sets the colour in all three groups so it holds whether the window is active or inactive and
  // whether the control is enabled or disabled.
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
    palette.setColor(group, role, colour);
  w->setPalette(palette);
}

// The control's own colour: the box of an edit or list, the face of anything else.
void setControlColour(QWidget* w, const QColor& colour) {
  if (paintsOnBase(w)) {
    setRoleColour(w, QPalette::Base, colour);
    return;
  }
  setRoleColour(w, QPalette::Window, colour);
  // Most widgets do not paint the Window role without autoFillBackground, so the face colour would
  // not show.
  w->setAutoFillBackground(true);
}

void switchControl(QWidget* w, TOwnerCommands commands, bool active, pf::DataSetState state) {
  const bool insertOnly = commands.testFlag(TOwnerCommand::ocInsertOnly);
  // A control is editable only while active and either inserting or editing without ocInsertOnly.
  // For example, an insert-only control in Edit state stays read-only.
  const bool editable = active && (state == pf::DataSetState::Insert ||
                                   (state == pf::DataSetState::Edit && !insertOnly));
  // ocInverseBehave flips the result: editable with the flag means disabled. A disabled
  // insert-only control then gets the button face colour while active and the window colour while
  // inactive.
  const bool enabled = editable != commands.testFlag(TOwnerCommand::ocInverseBehave);
  // The order matters: an edit's own enabled step saves and swaps its colours.
  if (!enabled && insertOnly)
    setControlColour(w, AreaSystemColor(active ? TAreaColor::BtnFace : TAreaColor::Window));
  w->setEnabled(enabled);
  // Edits also get the normal text colour when enabled and the disabled text colour otherwise.
  if (isTextEdit(w))
    setRoleColour(
        w, QPalette::Text,
        AreaSystemColor(enabled ? TAreaColor::WindowText : TAreaColor::InactiveCaptionText));
}

bool hasChildControls(const QWidget* w) {
  // Counts only direct child widgets that are not separate windows, so a dialog parented here does
  // not make this widget a container.
  for (const QObject* child : w->children())
    if (child->isWidgetType() && !static_cast<const QWidget*>(child)->isWindow()) return true;
  return false;
}

}  // namespace

QColor AreaSystemColor(TAreaColor color) {
  // Read from the application palette on every call, so the colours follow palette changes.
  const QPalette system = QApplication::palette();
  switch (color) {
    case TAreaColor::WindowText: return system.color(QPalette::Active, QPalette::Text);
    case TAreaColor::InactiveCaptionText: return system.color(QPalette::Disabled, QPalette::Text);
    case TAreaColor::BtnFace: return system.color(QPalette::Active, QPalette::Button);
    case TAreaColor::Window: return system.color(QPalette::Active, QPalette::Base);
  }
  return {};
}

void EnableAreaControls(QWidget* container, bool active, pf::DataSetState state,
                        const TLookUpFunction& lookUpFunction, const QMetaObject* lookUpFormClass,
                        bool focusFirst) {
  // A copy: a control's own steps may add or remove children of the container.
  const QObjectList children = container->children();
  for (QObject* object : children) {
    auto* w = qobject_cast<QWidget*>(object);
    if (!w || w->isWindow()) continue;
    if (auto* lookUp = dynamic_cast<SpockLookUpClient*>(w); lookUp && lookUp->IsLookUpKind()) {
      lookUp->setLookUpFunction(lookUpFunction);
      lookUp->setLookUpFormClass(lookUpFormClass);
    }
    // Nested containers are passed with focusFirst false, so only the outermost call moves the
    // focus.
    if (hasChildControls(w))
      EnableAreaControls(w, active, state, lookUpFunction, lookUpFormClass, false);
    // A control without common properties, or without ocDoControl, keeps its enabled state, though
    // its own children were already switched.
    const TCommonProperties* common = FindCommonProperties(w);
    if (common && common->OwnerCommands().testFlag(TOwnerCommand::ocDoControl))
      switchControl(w, common->OwnerCommands(), active, state);
  }
  // The focus moves only when activating inside a visible window; deactivation leaves the focus
  // where it is.
  if (!focusFirst || !active || !container->window()->isVisible()) return;
  for (QWidget* w : tabOrderList(container)) {
    if (isTabStop(w) && canTakeFocus(w)) {
      w->setFocus(Qt::OtherFocusReason);
      return;
    }
  }
}

// ---- TAreaDataLink ------------------------------------------------------------

TAreaDataLink::TAreaDataLink(AreaCore& area) : area_(area) { setVisualControl(true); }

// While the dataset is closed or its controls are disabled, changes to the dataset do not switch
// the area.
bool TAreaDataLink::listening() const {
  const pf::DataSet* data = dataSet();
  return data && data->active() && !data->controlsDisabled();
}

void TAreaDataLink::activeChanged() {
  // The dataset was (re)opened: nothing is being edited.
  if (listening()) area_.setActive(false);
}

void TAreaDataLink::dataSetChanged() {
  if (!listening()) return;
  const pf::DataSetState state = dataSet()->state();
  // Any other state, such as browsing, deactivates the area.
  area_.setActive(state == pf::DataSetState::Edit || state == pf::DataSetState::Insert);
}

void TAreaDataLink::editingChanged() { dataSetChanged(); }

void TAreaDataLink::focusControl(pf::Field*& field) {
  pf::DataLink::focusControl(field);
  // The base step runs first; the area is asked only for a real field.
  if (listening() && field) area_.fieldFocusRequested(field);
}

// ---- AreaCore -----------------------------------------------------------------

AreaCore::AreaCore() : link_(std::make_unique<TAreaDataLink>(*this)) {}

AreaCore::~AreaCore() = default;

void AreaCore::runActivation(bool value) {
  QWidget* area = areaWidget();
  const TAreaEvent& before = value ? BeforeActivate : BeforeDeactivate;
  if (before) before(area);
  const pf::DataSet* data = link_->dataSet();
  // Without a dataset the pass treats the state as Edit, so activating enables the ordinary
  // controls but not the insert-only ones.
  const pf::DataSetState state = data ? data->state() : pf::DataSetState::Edit;
  if (QWidget* container = passContainer())
    EnableAreaControls(container, value, state, lookUpFunction_, lookUpFormClass_, true);
  const TAreaEvent& after = value ? AfterActivate : AfterDeactivate;
  if (after) after(area);
}

void AreaCore::setActive(bool value) {
  // Deactivating an already inactive area does nothing, while activating always reruns the pass.
  // Because active_ starts true, the first deactivation does run.
  if (!value && !active_) return;
  if (!hasControls()) return;
  runActivation(value);
  // Stored after the events, so the before and after handlers still see the old Active value,
  // while afterActivation sees the new one.
  active_ = value;
  afterActivation();
}

// ---- TCmArea ------------------------------------------------------------------

TCmArea::TCmArea(QWidget* parent) : QFrame(parent), commonProperties_(this) {}

bool TCmArea::hasControls() { return hasChildControls(this); }

void TCmArea::setPicture(const QPixmap& picture) {
  picture_ = picture;
  // Schedules a repaint so the new picture shows.
  update();
}

void TCmArea::paintEvent(QPaintEvent* event) {
  // The frame is drawn first, then the picture and the border are painted over it.
  QFrame::paintEvent(event);
  if (picture_.isNull()) return;
  QPainter painter(this);
  painter.drawPixmap(0, 0, picture_);
  QPen pen(PictureBorderColor());
  pen.setWidth(3);
  pen.setJoinStyle(Qt::MiterJoin);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  // Centred on the edge of the whole panel, over its bevel.
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

// ---- TCmPageArea --------------------------------------------------------------

TCmPageArea::TCmPageArea(QWidget* parent) : QTabWidget(parent) {
  connect(this, &QTabWidget::currentChanged, this,
          [this] { pf::guarded([this] { pageChanged(); }); });
}

// The pages go after the area's own parts: no page change may reach them.
TCmPageArea::~TCmPageArea() { disconnect(this, &QTabWidget::currentChanged, this, nullptr); }

void TCmPageArea::afterActivation() {
  QWidget* page = currentWidget();
  const std::vector<QWidget*> list = page ? tabOrderList(page) : std::vector<QWidget*>{};
  // Here the first and last controls are any focusable controls of the page. pageChanged keeps
  // only enabled, visible tab stops.
  firstControl_ = list.empty() ? nullptr : list.front();
  lastControl_ = list.empty() ? nullptr : list.back();
}

void TCmPageArea::pageChanged() {
  // Cleared first, so a missing page or a page without usable controls leaves both null.
  firstControl_ = nullptr;
  lastControl_ = nullptr;
  QWidget* page = currentWidget();
  if (!page) return;
  // The new page's controls follow the current Active value. This does not store the value, though
  // while active it also focuses the page's first control.
  runActivation(Active());
  std::vector<QWidget*> usable;
  for (QWidget* w : tabOrderList(page))
    if (isTabStop(w) && canTakeFocus(w)) usable.push_back(w);
  if (usable.empty()) return;
  firstControl_ = usable.front();
  lastControl_ = usable.back();
}

void TCmPageArea::fieldFocusRequested(pf::Field* field) {
  QWidget* control = nullptr;
  // Scans every link of the source; when several bind the same field, the last one with a control
  // wins.
  for (pf::DataLink* link : DataSource()->links()) {
    const auto* bound = dynamic_cast<const FieldControlLink*>(link);
    if (bound && bound->Field() == field && bound->Control()) control = bound->Control();
  }
  // Stops when no control shows the field or ShowControlPage reports failure.
  if (!control || !ShowControlPage(control)) return;
  // A field link that came before this one could not focus its hidden control.
  if (canTakeFocus(control) && control->window()->isVisible())
    control->setFocus(Qt::OtherFocusReason);
}
