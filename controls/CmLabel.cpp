/*
 * A caption label that follows and colours a focus control, shows a dataset field, and on a click
 * either opens a locate dialog for the control's field or toggles a zoom window of several fields.
 * Locate editors are registered per control class and found by walking the control's class chain.
 * setFocusControl hooks the control's events through its common properties: focus-in and focus-out
 * swap the label's font colour, and moves drag the label along. The label's own field data link
 * refreshes the caption. Zoom and locate exclude each other.
 */
#include "CmLabel.h"

#include "CmPanel.h"
#include "CmStatusBar.h"

#include <QApplication>
#include <QDialog>
#include <QEnterEvent>
#include <QFontMetrics>
#include <QHash>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QScopedValueRollback>
#include <QScreen>

#include <algorithm>

#include "platform/DataSet.h"
#include "platform/Dialogs.h"
#include "platform/ExceptionHook.h"

// ---- locate editors -------------------------------------------------------------

namespace {

// A function-local static, so the registry exists whatever order registrations run in.
QHash<const QMetaObject*, TLocateEditorFactory>& locateEditors() {
  static QHash<const QMetaObject*, TLocateEditorFactory> editors;
  return editors;
}

const TLocateEditorFactory* locateEditorOf(const QWidget* control) {
  if (!control) return nullptr;
  // Walks from the control's own class towards its bases, so a factory registered for a base class
  // serves its subclasses unless a nearer class has one of its own.
  for (const QMetaObject* cls = control->metaObject(); cls; cls = cls->superClass()) {
    const auto found = locateEditors().constFind(cls);
    if (found != locateEditors().constEnd()) return &found.value();
  }
  return nullptr;
}

}  // namespace

// Registering the same class again replaces its factory.
void RegisterLocateEditor(const QMetaObject& controlClass, TLocateEditorFactory make) {
  locateEditors().insert(&controlClass, std::move(make));
}

void UnregisterLocateEditor(const QMetaObject& controlClass) {
  locateEditors().remove(&controlClass);
}

bool HasLocateEditor(const QWidget* control) { return locateEditorOf(control) != nullptr; }

// Gives nullptr when no class in the chain is registered.
QLineEdit* CreateLocateEditor(const QWidget* control, QWidget* parent) {
  const TLocateEditorFactory* make = locateEditorOf(control);
  return make ? (*make)(parent) : nullptr;
}

// ---- zoom items and options -----------------------------------------------------

TZoomItem& TZoomItems::Add() {
  // Items are held by pointer, so references returned here stay valid when the vector grows.
  items_.push_back(std::make_unique<TZoomItem>());
  return *items_.back();
}

TZoomItem& TZoomItems::Add(const QString& dataField) {
  TZoomItem& item = Add();
  item.setDataField(dataField);
  return item;
}

// index must be within 0 to Count()-1.
void TZoomItems::Delete(int index) { items_.erase(items_.begin() + index); }

// Turning zoom on turns locate off, as setLocateEnabled does the other way round.
void TZoomOptions::setEnabled(bool value) {
  enabled_ = value;
  if (value) owner_->locateEnabled_ = false;
}

// ---- the label --------------------------------------------------------------------

TCmLabel::TCmLabel(QWidget* parent)
    : QLabel(parent),
      commonProperties_(this),
      link_(this),
      zoomItems_(this),
      zoomOptions_(this),
      focusColor_(QApplication::palette().color(QPalette::Active, QPalette::Base)) {
  link_.OnDataChange = [this] { DataChange(); };
  link_.OnActiveChange = [this] { ActiveChange(); };
}

TCmLabel::TCmLabel(const QString& caption, QWidget* parent) : TCmLabel(parent) { setText(caption); }

// The zoom window is deleted first. setFocusControl(nullptr) then removes the message hook and the
// holder's back pointer, so the control no longer calls into this label.
TCmLabel::~TCmLabel() {
  delete zoomWindow_.data();
  setFocusControl(nullptr);
}

void TCmLabel::setFocusControl(QWidget* control) {
  // The holder's setter may call back while the label leaves it.
  if (retargeting_ || control == focusControl_) return;
  // retargeting_ returns to false on every exit, a thrown exception included.
  QScopedValueRollback busy(retargeting_, true);
  const QPointer<QWidget> old = focusControl_;
  // Colours are restored before the hook goes, so the label never keeps the focus colours of a
  // control it has left.
  restoreFocusColours();
  if (old) {
    // A hook_ of 0 means no hook was added, so there is nothing to remove.
    if (hook_)
      if (TCommonProperties* common = FindCommonProperties(old)) common->RemoveMessageHook(hook_);
    disconnect(controlGone_);
  }
  hook_ = 0;
  focusControl_ = control;
  // Clears the old control's back pointer only if it still names this label. This runs after
  // focusControl_ has changed and while retargeting_ is set, so a call back from the holder
  // returns at once.
  if (old)
    if (auto* holder = dynamic_cast<CmLabelHolder*>(old.data());
        holder && holder->CmLabel() == this)
      holder->setCmLabel(nullptr);
  spockControl_ = false;
  if (control) {
    // controlPos_ is the reference point that the Move handling and FollowFocusControl measure
    // from.
    controlPos_ = control->pos();
    if (TCommonProperties* common = FindCommonProperties(control))
      hook_ = common->AddMessageHook([this](QEvent* event) { focusControlEvent(event); });
    controlGone_ = connect(control, &QObject::destroyed, this, [this] { focusControlGone(); });
    // Locate needs a control bound to a field; this check is made once, here.
    spockControl_ = FindFieldDataLink(control) != nullptr;
  }
  // As the buddy, the control takes the focus when the caption's mnemonic is used.
  setBuddy(control);
}

// The control's common properties went before it: nothing to unhook.
void TCmLabel::focusControlGone() {
  restoreFocusColours();
  focusControl_ = nullptr;
  hook_ = 0;
  spockControl_ = false;
}

void TCmLabel::restoreFocusColours() {
  if (!focusColours_) return;
  focusColours_ = false;
  setColor(savedColor_);
  setFontColor(savedFontColor_);
}

void TCmLabel::focusControlEvent(QEvent* event) {
  QWidget* control = focusControl_;
  if (!control) return;
  switch (event->type()) {
    case QEvent::FocusIn:
      // A second focus-in (the window coming back) must not save the focus colour.
      if (focusColours_) break;
      // Saved so that focus-out can put back the colours that were there before.
      savedColor_ = Color();
      savedFontColor_ = FontColor();
      focusColours_ = true;
      setFontColor(focusFontColor_);
      break;
    case QEvent::FocusOut: restoreFocusColours(); break;
    case QEvent::Move: {
      // Hidden controls report their moves late, and with no old position: compare
      // with the last position seen.
      const QPoint now = static_cast<QMoveEvent*>(event)->pos();
      if (now != controlPos_) FollowFocusControl(now.x(), now.y());
      break;
    }
    default: break;
  }
}

void TCmLabel::FollowFocusControl(int newLeft, int newTop) {
  // Keeps the label's offset from the control. A label at (10,40) with the control moving from
  // (100,40) to (120,60) goes to (30,60).
  move(newLeft + x() - controlPos_.x(), newTop + y() - controlPos_.y());
  controlPos_ = QPoint(newLeft, newTop);
}

void TCmLabel::setFocusFontColor(const QColor& colour) {
  // Applied at once only while the control has focus; otherwise it shows at the next focus-in.
  focusFontColor_ = colour;
  if (focusColours_) setFontColor(colour);
}

void TCmLabel::setCaption(const QString& caption) {
  // A bound label shows the field's text, so a caption set while bound is ignored.
  if (!link_.dataSource()) setText(caption);
}

QColor TCmLabel::Color() const { return palette().color(QPalette::Active, QPalette::Window); }

void TCmLabel::setColor(const QColor& colour) {
  QPalette p = palette();
  // All three colour groups are set, so the background stays the same when the window is inactive
  // or the label is disabled.
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
    p.setColor(group, QPalette::Window, colour);
  setPalette(p);
}

QColor TCmLabel::FontColor() const {
  return palette().color(QPalette::Active, QPalette::WindowText);
}

// The disabled text keeps the platform's grey.
void TCmLabel::setFontColor(const QColor& colour) {
  QPalette p = palette();
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
    p.setColor(group, QPalette::WindowText, colour);
  setPalette(p);
}

void TCmLabel::setDataSource(pf::DataSource* source) {
  link_.setDataSource(source);
  DataChange();
}

void TCmLabel::setDataField(const QString& name) {
  // The name is upper-cased before it reaches the link, and the caption is refreshed at once.
  link_.setFieldName(name.toUpper());
  DataChange();
}

void TCmLabel::DataChange() {
  // Without a data source the caption stays as set; with one but no field found, the caption is
  // cleared.
  if (!link_.dataSource()) return;
  const pf::Field* field = link_.Field();
  setText(field ? field->displayText() : QString());
}

void TCmLabel::ActiveChange() { update(); }

void TCmLabel::setLocateEnabled(bool value) {
  locateEnabled_ = value;
  if (value) zoomOptions_.enabled_ = false;
}

bool TCmLabel::CanLocate() const {
  // Every condition must hold: locate on, a field-bound control with a registered editor, a named
  // field, a data source, and a dataset in Browse state.
  if (!locateEnabled_ || !spockControl_ || !HasLocateEditor(focusControl_)) return false;
  const TCmFieldDataLink* link = FindFieldDataLink(focusControl_);
  if (!link || link->FieldName().isEmpty() || !link->dataSource()) return false;
  const pf::DataSet* dataSet = link->dataSource()->dataSet();
  return dataSet && dataSet->state() == pf::DataSetState::Browse;
}

bool TCmLabel::CanZoom() const {
  // Zoom needs its flag, a data source with a dataset, and at least one item.
  return zoomOptions_.enabled_ && zoomOptions_.dataSource_ && zoomOptions_.dataSource_->dataSet() &&
         zoomItems_.Count() > 0;
}

void TCmLabel::enterEvent(QEnterEvent* event) {
  QLabel::enterEvent(event);
  // The hand cursor shows only when a click would act.
  if (CanLocate() || CanZoom())
    setCursor(Qt::PointingHandCursor);
  else
    unsetCursor();
}

void TCmLabel::leaveEvent(QEvent* event) {
  QLabel::leaveEvent(event);
  unsetCursor();
}

void TCmLabel::mousePressEvent(QMouseEvent* event) {
  QLabel::mousePressEvent(event);
  if (event->button() != Qt::LeftButton) return;
  pf::guarded([&] {
    // Zoom takes the click whenever it is enabled, even when CanZoom fails; buildZoomWindow then
    // throws, and ToggleZoomWindow drops the window.
    if (zoomOptions_.enabled_)
      ToggleZoomWindow(nullptr);
    else if (CanLocate())
      ShowLocateDialog();
  });
}

// ---- locate dialog ----------------------------------------------------------------

class TCmLabel::LocateKeys final : public QObject {
 public:
  // Parented to the dialog, so it is deleted with it.
  LocateKeys(TCmLabel& label, QDialog& dialog) : QObject(&dialog), label_(label), dialog_(dialog) {}
  bool eventFilter(QObject*, QEvent* event) override {
    // Only key presses reach LocateDialogKey; returning true keeps the key from the editor.
    if (event->type() != QEvent::KeyPress) return false;
    bool taken = false;
    pf::guarded([&] { taken = label_.LocateDialogKey(dialog_, static_cast<QKeyEvent*>(event)); });
    return taken;
  }

 private:
  TCmLabel& label_;
  QDialog& dialog_;
};

// The window is 342 x 93 with its frame; the client area below is that without it.
namespace {
constexpr int kLocateWidth = 336;
constexpr int kLocateHeight = 64;
}  // namespace

void TCmLabel::ShowLocateDialog() {
  const QPointer<QWidget> control = focusControl_;
  if (!control) return;
  // Held by QPointer because the dialog can be destroyed with the label, its parent, during the
  // modal run.
  const QPointer<QDialog> dialog = new QDialog(this);
  dialog->setObjectName(QStringLiteral("dlgLocate"));
  dialog->setWindowTitle(QStringLiteral("Procurar por <%1>").arg(text()));
  dialog->setFixedSize(kLocateWidth, kLocateHeight);
  auto* prompt = new QLabel(QStringLiteral("Informe o valor que você procura"), dialog);
  prompt->setObjectName(QStringLiteral("lblPrompt"));
  prompt->move(4, 4);
  // Without a registered editor the dialog has only the prompt and the status bar, and no key
  // filter is installed.
  QLineEdit* editor = CreateLocateEditor(control, dialog);
  if (editor) {
    editor->setObjectName(QStringLiteral("edtLocate"));
    editor->setGeometry(4, 20, 325, 21);
    editor->clear();
    editor->installEventFilter(new LocateKeys(*this, *dialog));
  }
  auto* bar = new TCmStatusBar(dialog);
  bar->setObjectName(QStringLiteral("stbLocate"));
  bar->setSizeGripEnabled(false);
  bar->AddPanel(110, QStringLiteral("<ENTER> - Procurar"));
  bar->AddPanel(50, QStringLiteral("<ESC> - Sair"));
  const int barHeight = bar->sizeHint().height();
  // Placed along the bottom of the fixed client area, at the height of the bar's own size hint.
  bar->setGeometry(0, kLocateHeight - barHeight, kLocateWidth, barHeight);

  // Under the control, kept on its screen.
  const QRect screen = control->screen()->geometry();
  const QPoint at = control->mapToGlobal(QPoint(0, 0));
  const QSize outer(342, 93);
  // Just below the control's bottom edge, pulled up so that the framed window stays on the screen.
  // A control bottom at 1050 on a 1080-high screen gives min(1049, 987) = 987.
  const int top = std::min(at.y() + control->height() - 1, screen.bottom() + 1 - outer.height());
  // Starts 3 pixels left of the control and is pulled in at the right edge in the same way.
  const int left = std::min(at.x() - 3, screen.right() + 1 - outer.width());
  dialog->move(left, top);

  const QPointer<TCmLabel> self = this;
  locateEditor_ = editor;
  pf::execModal(*dialog);
  // The label may be gone after the modal run; self guards the write.
  if (self) locateEditor_ = nullptr;
  delete dialog.data();
}

// Returns whether the key was handled. Enter searches the control's field in its dataset with the
// case-insensitive and partial-key options. A hit accepts the dialog; a miss shows a message and
// keeps the dialog open.
bool TCmLabel::LocateDialogKey(QDialog& dialog, QKeyEvent* key) {
  switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: {
      TCmFieldDataLink* link = FindFieldDataLink(focusControl_);
      pf::DataSet* dataSet = link && link->dataSource() ? link->dataSource()->dataSet() : nullptr;
      // Enter is taken even when there is nothing to search, so the editor never handles it.
      if (!dataSet || !locateEditor_) return true;
      const pf::LocateOptions options =
          pf::LocateOption::CaseInsensitive | pf::LocateOption::PartialKey;
      if (dataSet->locate(link->FieldName(), locateEditor_->text(), options))
        dialog.accept();
      else
        pf::showMessage(QStringLiteral("Não encontrado"));
      return true;
    }
    case Qt::Key_Escape: dialog.reject(); return true;
    default: return false;
  }
}

// ---- zoom window ------------------------------------------------------------------

// Hiding the window closes it for good.
class TCmLabel::ZoomWindowFrame final : public QWidget {
 public:
  // A tool window owned by the label that stays above other windows.
  explicit ZoomWindowFrame(TCmLabel& label)
      : QWidget(&label, Qt::Tool | Qt::WindowStaysOnTopHint), label_(&label) {
    setObjectName(QStringLiteral("frmZoom"));
  }

 protected:
  void hideEvent(QHideEvent* event) override {
    QWidget::hideEvent(event);
    // Only a hide made by the program, not one from the window system, and only of the label's
    // current window closes it.
    if (event->spontaneous() || !label_ || label_->zoomWindow_ != this) return;
    // Passing this makes ToggleZoomWindow use deleteLater, because the window is still inside its
    // own handler.
    pf::guarded([&] { label_->ToggleZoomWindow(this); });
  }

 private:
  QPointer<TCmLabel> label_;
};

void TCmLabel::ToggleZoomWindow(QWidget* asker) {
  // Closes an open window, or else opens one.
  if (zoomWindow_) {
    QWidget* window = zoomWindow_;
    // Cleared before deletion, so a hide that arrives during deletion no longer matches
    // zoomWindow_ and does not toggle again.
    zoomWindow_ = nullptr;
    // The asker is the window hiding itself, so it is deleted later; a window closed by a click is
    // deleted at once.
    if (window == asker)
      window->deleteLater();
    else
      delete window;
    return;
  }
  auto* window = new ZoomWindowFrame(*this);
  zoomWindow_ = window;
  // zoomWindow_ is set before building, so it is already current while the window is built and
  // shown.
  try {
    buildZoomWindow(*window);
    window->show();
  } catch (...) {
    // A window that cannot be built is dropped without a word.
    zoomWindow_ = nullptr;
    delete window;
  }
}

namespace {

TCmPanel* zoomPanel(QWidget& window, const QString& name, Qt::Alignment alignment) {
  auto* panel = new TCmPanel(&window);
  panel->setObjectName(name);
  panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  panel->setLineWidth(1);
  panel->setContentsMargins(2, 0, 2, 0);
  panel->setAlignment(alignment);
  return panel;
}

}  // namespace

void TCmLabel::buildZoomWindow(QWidget& window) {
  window.setWindowTitle(text());
  pf::DataSource* source = zoomOptions_.dataSource_;
  pf::DataSet* dataSet = source ? source->dataSet() : nullptr;
  // The throw makes ToggleZoomWindow drop the half-built window.
  if (!dataSet) throw pf::Error(QStringLiteral("Zoom without a dataset"));
  constexpr int kRowHeight = 19;
  const QFontMetrics metrics(font());
  int descrWidth = 0;
  int displayWidth = 0;
  std::vector<std::pair<TCmPanel*, TCmPanel*>> rows;
  for (int n = 0; n < zoomItems_.Count(); ++n) {
    const pf::Field* field = dataSet->fieldByName(zoomItems_.Items(n).DataField());
    TCmPanel* value = zoomPanel(window, QStringLiteral("pnlValue%1").arg(n), Qt::AlignLeft);
    value->setDataField(field->fieldName());
    value->setDataSource(source);
    TCmPanel* descr = zoomPanel(window, QStringLiteral("pnlDescr%1").arg(n), Qt::AlignRight);
    descr->setFontColor(QColor(0, 0, 128));
    descr->setCaption(field->displayLabel() + u':');
    // Measured in the label's font so that the widest description fits.
    descrWidth = std::max(descrWidth, metrics.horizontalAdvance(descr->Caption()));
    displayWidth = std::max(displayWidth, field->displayWidth());
    rows.emplace_back(value, descr);
  }
  // Adds 8 pixels to the widest description. Each display character gets 12 pixels, so a widest
  // display width of 10 gives a value column of 120.
  descrWidth += 8;
  const int valueWidth = 12 * displayWidth;
  int y = 1;
  for (const auto& [value, descr] : rows) {
    descr->setGeometry(1, y, descrWidth, kRowHeight);
    value->setGeometry(descrWidth + 2, y, valueWidth + 2, kRowHeight);
    // Rows 19 high start at 1, 21, 41 and so on; three rows leave y at 61, the window's height.
    y += 20;
  }
  // The value column ends at descrWidth + valueWidth + 4, so +5 leaves one pixel at the right.
  window.setFixedSize(descrWidth + valueWidth + 5, y);

  // Under the label, kept on its screen: left by the excess, above the label at the bottom.
  const QRect screen = this->screen()->geometry();
  QPoint at = mapToGlobal(QPoint(0, height()));
  // Shifted left by exactly the overflow. At the bottom the window goes above the label instead,
  // its bottom edge at the label's top.
  if (at.x() + window.width() > screen.right() + 1)
    at.rx() -= at.x() + window.width() - screen.right() - 1;
  if (at.y() + window.height() > screen.bottom() + 1)
    at.ry() = mapToGlobal(QPoint(0, 0)).y() - window.height();
  window.move(at);
}
