/*
 * Implements the framework's base window: a dialog whose root layout holds a client area, whose
 * placement is stored per user and caption, and which has a form-level keyboard layer. An
 * application-wide event filter hands each key press to the window's KeyDown once, before the
 * target control sees it. KeyDown turns Enter into default-button clicks, next-control moves or
 * page turns; it turns Up and Down into moves to the nearest control on the row above or below,
 * and Ctrl+keypad plus or minus into tab switches. Closing goes through done, which asks
 * FormCloseQuery and FormClose and then acts on the chosen close action. On the first show the
 * base controls go last in the tab order and the window is sized and centred.
 */
#include "CmForm.h"

#include "CmSQLMonitorForm.h"
#include "controls/CmArea.h"
#include "controls/CmButtons.h"
#include "controls/CmCommon.h"
#include "controls/CmSpockEdit.h"
#include "controls/CmSpockMemo.h"
#include "controls/KelvoFormStorage.h"
#include "data/CmSQLGlobals.h"
#include "platform/Dialogs.h"
#include "platform/Errors.h"
#include "platform/FormMessages.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScreen>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <cstdlib>

// When set, each new form copies the widget it points to into MainForm at construction.
QWidget** MainFormReference = nullptr;

// Builds a form through Qt's meta-object system, so the class needs a Q_INVOKABLE constructor that
// takes a QWidget* owner. Throws pf::Error for a null class, for a class not derived from
// TClsForm, or for one newInstance cannot build. The caller owns the result.
std::unique_ptr<TClsForm> CreateForm(const QMetaObject* formClass, QWidget* owner) {
  if (!formClass || !formClass->inherits(&TClsForm::staticMetaObject))
    throw pf::Error(QStringLiteral("Not a form class: ") +
                    QLatin1String(formClass ? formClass->className() : "none"));
  QObject* made = formClass->newInstance(Q_ARG(QWidget*, owner));
  if (!made)
    throw pf::Error(QStringLiteral("Form class %1 has no invokable constructor taking its owner")
                        .arg(QLatin1String(formClass->className())));
  return std::unique_ptr<TClsForm>(static_cast<TClsForm*>(made));
}

namespace {

// The number of pixels by which the top edges of two controls may differ and still count as one
// row; a row above or below must also be farther away than this.
constexpr int kRowTolerance = 20;

// Gives every TClsForm the first look at the keys typed into its controls.
class KeyPreview final : public QObject {
 public:
  using QObject::QObject;

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget) return false;
    QWidget* window = widget->window();
    auto* form = qobject_cast<TClsForm*>(window);
    if (!form) return false;
    // A key travels up the parents when ignored; the form sees it once.
    QWidget* focus = window->focusWidget();
    // Example: with the focus in a line edit, the press reaches the edit and, if ignored, its
    // parent panel; only the pass at the edit, the focus widget, goes on to KeyDown. With no focus
    // widget, only the window's own pass does.
    if (focus ? widget != focus : widget != window) return false;
    // Returning true consumes the key, so the control never sees it.
    return form->KeyDown(static_cast<QKeyEvent*>(event));
  }
};

// Installs the filter on the first form created; the QPointer lets a new filter be installed if
// the old one was destroyed.
void installKeyPreview() {
  static QPointer<KeyPreview> preview;
  QCoreApplication* app = QCoreApplication::instance();
  if (preview || !app) return;
  preview = new KeyPreview(app);
  app->installEventFilter(preview);
}

bool isTextEditor(const QWidget* w) {
  return qobject_cast<const QTextEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w);
}

// The Spock memo handles Enter and Ctrl+Enter itself.
bool isSpockMemo(const QWidget* w) { return qobject_cast<const TCmSpockMemo*>(w) != nullptr; }

// A Spock edit takes Ctrl+Enter as its command.
bool isSpockEdit(const QWidget* w) {
  return isSpockMemo(w) || qobject_cast<const TCmSpockCustom*>(w) != nullptr;
}

// Memo-like controls, except the Spock memo.
bool isMultiLineText(const QWidget* w) { return isTextEditor(w) && !isSpockMemo(w); }

// A control inside a disabled window counts as unfocusable even when the control itself is
// enabled.
bool canFocus(const QWidget* w) {
  return w->isEnabled() && w->isVisible() && w->focusPolicy() != Qt::NoFocus &&
         w->window()->isEnabled();
}

bool isTabStop(const QWidget* w) { return (w->focusPolicy() & Qt::TabFocus) != 0; }

bool listOpen(const QWidget* w) {
  auto* edit = qobject_cast<const TCmSpockEdit*>(w);
  return edit && edit->ListShowing();
}

// Controls that use Up and Down themselves.
bool keepsArrows(const QWidget* w) {
  // A combo box keeps the arrows only while its popup is open; when it is closed, Up and Down move
  // between controls.
  if (auto* combo = qobject_cast<const QComboBox*>(w)) return combo->view()->isVisible();
  if (listOpen(w)) return true;
  return isMultiLineText(w) || qobject_cast<const QAbstractItemView*>(w);
}

QPoint clientOrigin(const QWidget* w) { return w->mapToGlobal(QPoint(0, 0)); }

int lastVisibleTab(const QTabWidget* pages) {
  int last = -1;
  for (int i = 0; i < pages->count(); ++i)
    if (pages->isTabVisible(i)) last = i;
  return last;
}

// Next (or previous) visible tab, wrapping around; -1 when there is none.
int neighbourTab(const QTabWidget* pages, bool forward, bool wrap) {
  const int n = pages->count();
  int i = pages->currentIndex();
  // At most n steps, so a page area whose tabs are all hidden yields -1 instead of looping.
  // Example: 4 tabs, current tab 3, forward with wrap: i reaches 4 and wraps to 0; if tab 0 is
  // hidden, tab 1 comes next. Without wrap, stepping past either end returns -1 at once.
  for (int step = 0; step < n; ++step) {
    i += forward ? 1 : -1;
    if (i >= n || i < 0) {
      if (!wrap) return -1;
      i = forward ? 0 : n - 1;
    }
    if (pages->isTabVisible(i)) return i;
  }
  return -1;
}

void focusQuietly(QWidget* w) {
  // A control that refuses the focus simply keeps the focus where it was.
  try {
    w->setFocus(Qt::OtherFocusReason);
  } catch (...) {
  }
}

}  // namespace

// Arrow navigation is on by default. installKeyPreview does nothing after the first form, so every
// form shares one filter.
TClsForm::TClsForm(QWidget* owner)
    : QDialog(owner, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                         Qt::WindowCloseButtonHint),
      root_(new QVBoxLayout(this)),
      client_(new QWidget(this)) {
  if (MainFormReference) MainForm = *MainFormReference;
  CaptionPrefix = QStringLiteral("Cadastro de ");
  root_->setContentsMargins(0, 0, 0, 0);
  root_->setSpacing(0);
  client_->setObjectName(QStringLiteral("ClientArea"));
  root_->addWidget(client_, 1);
  formStorage_ = new TKelvoFormStorage(this);
  installKeyPreview();
  // Arrow keys on buttons are reported even when the form consumes them.
  TCmFocusController::Instance().InstallFilter();
  ArrowNavigation = true;
  ComeFromWeb = true;
}

// Placement is saved only for a visible window whose storage is active, which ShowPlaced or
// ShowModal make it; a form never shown that way saves nothing. Errors while saving are swallowed
// so the destructor does not throw.
TClsForm::~TClsForm() {
  if (isVisible() && formStorage_->Active()) {
    try {
      formStorage_->SaveFormPlacement();
    } catch (const std::exception&) {
    }
  }
}

// Records the window's descendants in focus-chain order. turnPageOnEnter and arrowNavigate walk
// this list, so controls added after the first show are missing from it until it is taken again.
void TClsForm::TakeTabList() {
  tabList_.clear();
  for (QWidget* w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain())
    if (isAncestorOf(w)) tabList_.emplace_back(w);
  tabListTaken_ = true;
}

void TClsForm::DoAtivaEmpresa() {
  if (OnAtivaEmpresa) OnAtivaEmpresa(this);
}

void TClsForm::ButtonArrowKey(quint16) {}

// Example: "Cadastro de Itens - X" gives "Cadastro de Itens"; a title without " - " comes back
// whole.
QString TClsForm::CaptionBase(const QString& caption) {
  const qsizetype dash = caption.indexOf(QStringLiteral(" - "));
  return dash < 0 ? caption : caption.left(dash);
}

// The key is the user, a dash and the caption base, so each user has one saved placement per kind
// of window, whatever suffix the title carries.
QString TClsForm::PlacementSection() const {
  const TCmSQLGlobals* globals = TCmSQLGlobals::Instance();
  const QString user = globals ? globals->Usuario : QString();
  return user + u'-' + CaptionBase(windowTitle());
}

void TClsForm::setPlacementSection() {
  formStorage_->setIniSection(PlacementSection());
  formStorage_->setActive(true);
}

void TClsForm::ShowPlaced() {
  setPlacementSection();
  show();
}

// inShowModal_ is true only while the modal loop runs, so exec() called during it goes straight to
// QDialog::exec instead of coming back here.
int TClsForm::ShowModal() {
  setPlacementSection();
  const QScopedValueRollback inShowModal(inShowModal_, true);
  return pf::execModal(*this);
}

// Outside ShowModal, exec also takes the placement route.
int TClsForm::exec() {
  if (inShowModal_) return QDialog::exec();
  return ShowModal();
}

bool TClsForm::FormCloseQuery() { return true; }

void TClsForm::FormClose(TCloseAction&) {}

// FormCloseQuery may veto the close, and FormClose may change the action. With caNone the window
// stays open, caMinimize minimises it, caHide ends the dialog with the result, and caFree also
// schedules deletion unless WA_DeleteOnClose already takes care of it.
void TClsForm::done(int result) {
  // A question asked while closing must not start a second close.
  if (closing_) return;
  // A window that deletes itself on close starts with caFree; any other starts with caHide.
  TCloseAction action =
      testAttribute(Qt::WA_DeleteOnClose) ? TCloseAction::caFree : TCloseAction::caHide;
  {
    const QScopedValueRollback closing(closing_, true);
    if (!FormCloseQuery()) return;
    try {
      FormClose(action);
    } catch (...) {
      QDialog::done(result);  // the window ends all the same
      throw;
    }
  }
  switch (action) {
    case TCloseAction::caNone: return;
    case TCloseAction::caMinimize: showMinimized(); return;
    case TCloseAction::caHide: QDialog::done(result); return;
    case TCloseAction::caFree:
      QDialog::done(result);
      if (!testAttribute(Qt::WA_DeleteOnClose)) deleteLater();
      return;
  }
}

// An earlier entry is removed first, so each control is listed once. The control goes before
// `before`, or at the end when `before` is null or not listed.
void TClsForm::AddBaseControl(QWidget* control, QWidget* before) {
  std::erase(baseControls_, control);
  auto at = std::find(baseControls_.begin(), baseControls_.end(), before);
  baseControls_.emplace(before ? at : baseControls_.end(), control);
}

// Rebuilds the tab order: first every other focusable descendant in its focus-chain order, then
// the base controls in their list order; a control inside a base control counts as base. Example:
// for the chain edit1, btnOK, edit2 with btnOK as base, the new order is edit1, edit2, btnOK.
void TClsForm::putBaseControlsLast() {
  auto isBase = [this](const QWidget* w) {
    for (const QPointer<QWidget>& base : baseControls_)
      if (base && (base == w || base->isAncestorOf(w))) return true;
    return false;
  };
  std::vector<QWidget*> order;
  for (QWidget* w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain())
    if (isAncestorOf(w) && w->focusPolicy() != Qt::NoFocus && !isBase(w)) order.push_back(w);
  for (const QPointer<QWidget>& base : baseControls_)
    if (base && base->focusPolicy() != Qt::NoFocus) order.push_back(base);
  for (size_t i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);
}

void TClsForm::SetCaptions(const QString& sing, const QString& plur, TKelvoGender gender) {
  CaptionSing = sing;
  CaptionPlur = plur;
  GenderCad = gender;
  const TCmSQLGlobals* globals = TCmSQLGlobals::Instance();
  setWindowTitle(CaptionPrefix + CaptionPlur + (globals ? globals->CaptionSuffix : QString()));
}

// Runs only on the first show: tab order, size, which stays fixed unless the form is sizeable, and
// centring on the window's screen. An explicit resize sets WA_Resized, so a form that called
// resize keeps that size, while others take their size hint.
void TClsForm::setVisible(bool visible) {
  if (visible && !placedOnce_) {
    placedOnce_ = true;
    putBaseControlsLast();
    // Only an explicit default button takes Enter; the dialog must not pick one.
    for (QPushButton* button : findChildren<QPushButton*>()) button->setAutoDefault(false);
    if (!testAttribute(Qt::WA_Resized)) adjustSize();
    if (!sizeable_) setFixedSize(size());
    if (QScreen* s = screen()) {
      const QRect area = s->availableGeometry();
      move(area.center() - QPoint(width() / 2, height() / 2));
    }
  }
  QDialog::setVisible(visible);
}

void TClsForm::showEvent(QShowEvent* event) {
  // The tab list is taken after setVisible has reordered the focus chain, so it reflects the base
  // controls being last.
  if (!tabListTaken_) TakeTabList();
  QDialog::showEvent(event);
}

// These framework messages are handled here and never reach QDialog: kFormMessage runs
// OnAtivaEmpresa, kCaptionRefresh rebuilds the title from its base and the current suffix, and
// kButtonArrowKey passes the key's low 16 bits to ButtonArrowKey.
bool TClsForm::event(QEvent* event) {
  const QEvent::Type type = event->type();
  if (type == pf::kFormMessage) {
    DoAtivaEmpresa();
    return true;
  }
  if (type == pf::kCaptionRefresh) {
    const TCmSQLGlobals* globals = TCmSQLGlobals::Instance();
    setWindowTitle(CaptionBase(windowTitle()) + (globals ? globals->CaptionSuffix : QString()));
    if (OnAlterCaption) OnAlterCaption(this);
    return true;
  }
  if (type == pf::kButtonArrowKey) {
    const auto* arrow = dynamic_cast<const TArrowOnButtonEvent*>(event);
    ButtonArrowKey(static_cast<quint16>(arrow ? arrow->key() & 0xFFFF : 0));
    return true;
  }
  return QDialog::event(event);
}

void TClsForm::keyPressEvent(QKeyEvent* event) {
  // Only a bare Esc is taken. Accepting it keeps QDialog's own Esc handling, which would reject
  // the dialog, from running.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    // Esc clicks the cancel button only; a window without one stays open.
    if (cancelButton_ && cancelButton_->isVisible() && cancelButton_->isEnabled())
      cancelButton_->click();
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

// Returns true only when the key was used, which stops it before the control. Ctrl+keypad plus or
// minus without an ActivePageArea is not consumed. Ctrl+Shift+M opens the SQL monitor from any
// form.
bool TClsForm::KeyDown(QKeyEvent* event) {
  const Qt::KeyboardModifiers mods = event->modifiers();
  const bool ctrl = mods & Qt::ControlModifier;
  const bool shift = mods & Qt::ShiftModifier;
  const int key = event->key();
  QWidget* focused = focusWidget();
  bool consumed = false;
  // An open Spock list takes Enter, Escape and the arrows before the form.
  if (listOpen(focused) && (key == Qt::Key_Return || key == Qt::Key_Enter ||
                            key == Qt::Key_Escape || key == Qt::Key_Up || key == Qt::Key_Down))
    return false;

  if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    if (buttonDialogKey(focused, event)) return true;
    // Ctrl+Enter with no focus widget is left alone, while plain Enter always goes to handleEnter.
    consumed = ctrl ? (focused && handleCtrlEnter(focused, shift)) : handleEnter(focused, shift);
  } else if ((key == Qt::Key_Up || key == Qt::Key_Down) && focused) {
    consumed = arrowNavigate(focused, key == Qt::Key_Down);
  } else if (ctrl && (mods & Qt::KeypadModifier) && (key == Qt::Key_Plus || key == Qt::Key_Minus)) {
    if (ActivePageArea) {
      const int page = neighbourTab(ActivePageArea, key == Qt::Key_Plus, true);
      if (page >= 0) ActivePageArea->setCurrentIndex(page);
      consumed = true;
    }
  }
  if (key == Qt::Key_M && ctrl && shift) {
    TClsSQLMonitorForm::ShowMonitor();
    consumed = true;
  }
  return consumed;
}

// Enter as the dialog key comes first: a TCmButton that is focused or the window's
// default decides itself whether the key clicks it. Controls with Enter keys of their
// own keep them.
bool TClsForm::buttonDialogKey(QWidget* focused, const QKeyEvent* event) {
  // Text editors are left out so their Enter stays a line break; with Ctrl held, Spock edits and
  // combo boxes keep the key as their command.
  if (focused && isTextEditor(focused)) return false;
  if ((event->modifiers() & Qt::ControlModifier) && focused &&
      (isSpockEdit(focused) || qobject_cast<QComboBox*>(focused)))
    return false;
  if (auto* button = qobject_cast<TCmButton*>(focused); button && button->DialogKey(event))
    return true;
  // button->window() == this excludes buttons that belong to child windows, which findChildren
  // also returns.
  for (TCmButton* button : findChildren<TCmButton*>()) {
    if (button != focused && button->window() == this && button->isDefault() &&
        button->DialogKey(event))
      return true;
  }
  return false;
}

// Once past the text-editor check it always returns true. It clicks a focused plain push button,
// or else the first visible, enabled default plain button, or else turns the page, or else moves
// the focus to the next control, or the previous one with Shift.
bool TClsForm::handleEnter(QWidget* focused, bool shift) {
  // A memo keeps the Enter for its line break, whatever the default button.
  if (focused && isTextEditor(focused)) return false;
  // A plain push button that is focused is clicked, otherwise the default button takes
  // the Enter. TCmButtons have had their say.
  auto* focusedButton = qobject_cast<QPushButton*>(focused);
  if (focusedButton && !qobject_cast<TCmButton*>(focused)) {
    focusedButton->click();
    return true;
  }
  for (QPushButton* button : findChildren<QPushButton*>()) {
    if (qobject_cast<TCmButton*>(button)) continue;
    if (button->isDefault() && button->isVisible() && button->isEnabled()) {
      button->click();
      return true;
    }
  }
  if (turnPageOnEnter(focused, shift)) return true;
  if (!focused) return true;
  focusNextPrevChild(!shift);
  return true;
}

// Enter on a page's last enabled, visible tab stop moves to the next visible page and focuses that
// page's first such control; Shift+Enter on the first moves back and focuses the last. Example:
// with three visible pages and the focus on page 0's last control, the target is page 1. On the
// last visible page no turn happens, and Enter moves the focus as usual.
bool TClsForm::turnPageOnEnter(QWidget* focused, bool shift) {
  TCmPageArea* pages = ActivePageArea;
  if (!pages || !focused || !pages->AutoChangePages()) return false;
  QWidget* page = pages->currentWidget();
  if (!page) return false;
  auto pageControls = [this](QWidget* p) {
    std::vector<QWidget*> controls;
    for (const QPointer<QWidget>& w : tabList_)
      if (w && p->isAncestorOf(w) && isTabStop(w) && w->isEnabled() && w->isVisibleTo(p))
        controls.push_back(w);
    return controls;
  };
  const std::vector<QWidget*> controls = pageControls(page);
  if (controls.empty()) return false;
  int target = -1;
  if (!shift && focused == controls.back() && pages->currentIndex() < lastVisibleTab(pages))
    target = neighbourTab(pages, true, false);
  else if (shift && focused == controls.front() && pages->count() > 0 && pages->currentIndex() > 0)
    target = neighbourTab(pages, false, false);
  if (target < 0) return false;
  pages->setCurrentIndex(target);
  const std::vector<QWidget*> next = pageControls(pages->currentWidget());
  if (!next.empty()) {
    QWidget* w = shift ? next.back() : next.front();
    if (canFocus(w)) focusQuietly(w);
  }
  return true;
}

// Ctrl+Enter leaves a memo, backwards with Shift, since plain Enter there makes a line break; in a
// combo box it toggles the popup.
bool TClsForm::handleCtrlEnter(QWidget* focused, bool shift) {
  if (isMultiLineText(focused)) {
    focusNextPrevChild(!shift);
    return true;
  }
  if (auto* combo = qobject_cast<QComboBox*>(focused)) {
    if (combo->view()->isVisible())
      combo->hidePopup();
    else
      combo->showPopup();
    return true;
  }
  return false;
}

// Works in two passes over the global top-left corners: first it finds the nearest row, the
// smallest distance over 20 pixels in the arrow's direction; then, among controls within 20 pixels
// of that row, it takes the one closest horizontally. Buttons are never targets. Example: the
// focus is at (100,50), Down is pressed, and candidates sit at (10,80), (120,85) and (300,200).
// The row is at 80, and (120,85), 20 pixels away horizontally, wins over (10,80), which is 90
// away.
bool TClsForm::arrowNavigate(QWidget* focused, bool down) {
  if (!ArrowNavigation || isSpockMemo(focused) || keepsArrows(focused)) return false;
  std::vector<QWidget*> candidates;
  for (const QPointer<QWidget>& p : tabList_) {
    QWidget* w = p;
    if (!w || w == focused || !canFocus(w) || !isTabStop(w) || qobject_cast<QAbstractButton*>(w) ||
        w->window() != focused->window())
      continue;
    candidates.push_back(w);
  }
  const QPoint from = clientOrigin(focused);
  int rowDistance = INT_MAX;
  int rowY = 0;
  for (QWidget* w : candidates) {
    const int y = clientOrigin(w).y();
    const int distance = down ? y - from.y() : from.y() - y;
    if (distance > kRowTolerance && distance < rowDistance) {
      rowDistance = distance;
      rowY = y;
    }
  }
  if (rowDistance == INT_MAX) return false;
  QWidget* target = nullptr;
  int best = INT_MAX;
  for (QWidget* w : candidates) {
    const QPoint at = clientOrigin(w);
    if (std::abs(at.y() - rowY) > kRowTolerance) continue;
    const int dx = std::abs(at.x() - from.x());
    if (dx < best) {
      best = dx;
      target = w;
    }
  }
  if (!target || !canFocus(target)) return false;
  focusQuietly(target);
  return true;
}
