/*
 * Implements the hint helpers, the per-control event filter behind TCommonProperties, the
 * process-wide focus controller and small text and date helpers. Each TCommonProperties installs
 * its own Filter on its control when it is built and removes it when it is destroyed. The filter
 * runs the registered hooks in order first, and only when none consumes the event does it hand
 * Escape on a multi-line editor to the form. The focus controller filters every key press of the
 * application: Shift+F10 opens a pop-up menu, and an arrow key on a focused push button posts an
 * event to the button's window. While tracking is on, the controller also passes focus changes to
 * the first registered status bar on the newly focused control's window.
 */
#include "CmCommon.h"

#include "CmStatusBar.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextEdit>
#include <QWidget>

#include <algorithm>

#include "platform/ExceptionHook.h"
#include "platform/FormMessages.h"
#include "platform/FormatSettings.h"

// Splits at the first bar only: "Save|Saves the file|now" gives "Save", and a hint without a bar
// is used whole for both parts.
QString GetShortHint(const QString& hint) {
  const qsizetype bar = hint.indexOf(u'|');
  return bar < 0 ? hint : hint.left(bar);
}

// Takes everything after the first bar, later bars included, so the example above gives "Saves the
// file|now".
QString GetLongHint(const QString& hint) {
  const qsizetype bar = hint.indexOf(u'|');
  return bar < 0 ? hint : hint.mid(bar + 1);
}

// The full hint is kept as a dynamic property so ControlHint can return both parts later; only the
// short part becomes the tool tip.
void setControlHint(QWidget* control, const QString& hint) {
  control->setProperty("Hint", hint);
  control->setToolTip(GetShortHint(hint));
}

QString ControlHint(const QWidget* control) { return control->property("Hint").toString(); }

// dynamic_cast reaches the CommonPropertiesOwner interface across the multiple inheritance; a
// plain Qt widget gives null.
TCommonProperties* FindCommonProperties(QWidget* control) {
  auto* owner = dynamic_cast<CommonPropertiesOwner*>(control);
  return owner ? &owner->CommonProperties() : nullptr;
}

// One filter per control, in front of the control's own event handling.
class TCommonProperties::Filter final : public QObject {
 public:
  explicit Filter(TCommonProperties& owner) : owner_(owner) {}
  bool eventFilter(QObject*, QEvent* event) override {
    // Testing hooks_ first means a control without hooks pays nothing; a hook that consumes the
    // event also keeps Escape handling from running.
    if (owner_.hooks_ && owner_.runHooks(event)) return true;
    if (event->type() == QEvent::KeyPress)
      return owner_.escapeToForm(static_cast<QKeyEvent*>(event));
    return false;
  }

 private:
  TCommonProperties& owner_;
};

TCommonProperties::TCommonProperties(QWidget* control)
    : control_(control), filter_(std::make_unique<Filter>(*this)) {
  // A null control gets properties without any installed filter.
  if (control_) control_->installEventFilter(filter_.get());
}

TCommonProperties::~TCommonProperties() {
  // Detaches the filter from the control before the unique_ptr member destroys it.
  if (control_) control_->removeEventFilter(filter_.get());
}

TMessageHookHandle TCommonProperties::AddMessageHook(TMessageHook hook) {
  // A plain hook is wrapped as a filter hook that always returns false, so both kinds share one
  // list and one order.
  return AddMessageFilterHook([hook = std::move(hook)](QEvent* event) {
    hook(event);
    return false;
  });
}

TMessageHookHandle TCommonProperties::AddMessageFilterHook(TMessageFilterHook hook) {
  // The list is created on first use; handles count up by pre-increment from 0, so the first
  // handle is 1.
  if (!hooks_) hooks_ = std::make_unique<std::vector<Hook>>();
  hooks_->push_back({++lastHandle_, std::move(hook)});
  return lastHandle_;
}

void TCommonProperties::RemoveMessageHook(TMessageHookHandle handle) {
  if (!hooks_) return;
  // Removes the entry with that handle, and an unknown handle changes nothing; dropping the
  // emptied list makes HasHookList false again.
  std::erase_if(*hooks_, [handle](const Hook& h) { return h.handle == handle; });
  if (hooks_->empty()) hooks_.reset();
}

// A hook may add or remove hooks while it runs: run a snapshot, skipping the removed.
bool TCommonProperties::runHooks(QEvent* event) {
  // The copy lets hooks add or remove entries without breaking this loop; a hook added during this
  // event is not in the snapshot and first runs on the next event.
  const std::vector<Hook> snapshot = *hooks_;
  for (const Hook& hook : snapshot) {
    // The last removal resets hooks_, so the live list can vanish while the loop runs.
    if (!hooks_) return false;
    // A hook removed by an earlier hook of this same event is skipped, even though it is still in
    // the snapshot.
    const bool registered = std::any_of(hooks_->begin(), hooks_->end(),
                                        [&](const Hook& h) { return h.handle == hook.handle; });
    // A failing hook goes to the exception handler; the others and the control go on.
    bool consumed = false;
    // consumed stays false when the hook throws, so a failing hook never ends the event.
    if (registered) pf::guarded([&] { consumed = hook.run(event); });
    if (consumed) return true;
  }
  return false;
}

// A multi-line control keeps Escape for itself; its form gets it afterwards as a dialog
// key, so the form's cancel button answers it. The control handles the key here and the
// key then ends, so the form sees it once whether or not the control took it.
bool TCommonProperties::escapeToForm(QKeyEvent* key) {
  // Only a child control qualifies: a top-level editor has no separate form to forward the key to.
  if (key->key() != Qt::Key_Escape || !control_ || control_->isWindow()) return false;
  if (!qobject_cast<QPlainTextEdit*>(control_) && !qobject_cast<QTextEdit*>(control_)) return false;
  // A QPointer, because the control's own handling of Escape may delete the form.
  const QPointer<QWidget> form = control_->window();
  // Calling event() directly bypasses the control's event filters, this one included, so the key
  // is not filtered twice; the cast is needed because QWidget::event is protected while
  // QObject::event is public.
  static_cast<QObject*>(control_)->event(key);
  key->accept();
  if (form) {
    // A fresh event with the same modifiers, sent synchronously, so the form handles it before
    // this filter returns.
    QKeyEvent dialogKey(QEvent::KeyPress, Qt::Key_Escape, key->modifiers());
    QCoreApplication::sendEvent(form, &dialogKey);
  }
  return true;
}

TMessageHookHandle AddMessageHook(TCommonProperties& common, TMessageHook hook) {
  return common.AddMessageHook(std::move(hook));
}

void RemoveMessageHook(TCommonProperties& common, TMessageHookHandle handle) {
  common.RemoveMessageHook(handle);
}

TArrowOnButtonEvent::TArrowOnButtonEvent(quint32 key) : QEvent(CM_ARROWONBUTTON), key_(key) {}

namespace {

QPointer<TCmFocusController>& theController() {
  // A function-local static, so the pointer exists before any startup function runs; QPointer
  // clears itself when the application object deletes the controller.
  static QPointer<TCmFocusController> instance;
  return instance;
}

// The controller exists, with its key filter, from the creation of a widget application.
void createFocusController() {
  // A core application without widgets gets no controller at startup.
  if (qobject_cast<QApplication*>(QCoreApplication::instance())) TCmFocusController::Instance();
}
Q_COREAPP_STARTUP_FUNCTION(createFocusController)

}  // namespace

TCmFocusController& TCmFocusController::Instance() {
  QPointer<TCmFocusController>& instance = theController();
  // A controller destroyed with an earlier application object is made again on the next call.
  if (!instance) instance = new TCmFocusController;
  return *instance;
}

TCmFocusController* TCmFocusController::Existing() { return theController(); }

// Parented to the application object, which deletes it.
TCmFocusController::TCmFocusController() : QObject(QCoreApplication::instance()) {
  InstallFilter();
}

void TCmFocusController::InstallFilter() {
  // Qt moves a filter that is installed again to the front, so calling this again puts the
  // controller ahead of filters added since.
  if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(this);
}

void TCmFocusController::setTracking(bool on) {
  // A repeated request does nothing; Tracking tests whether the stored connection is live.
  if (on == Tracking()) return;
  auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
  if (on && app) {
    tracking_ = connect(app, &QApplication::focusChanged, this,
                        [this](QWidget*, QWidget* now) { activeControlChanged(now); });
  } else {
    // Also reached when tracking is asked for without a widget application, which leaves tracking
    // off.
    disconnect(tracking_);
    tracking_ = {};
  }
}

// Shift+F10 opens the focused control's pop-up menu, as the menu key does: the platform
// makes a menu event of the one key and not of the other.
bool TCmFocusController::openMenuByKey(QObject* watched, const QKeyEvent* key) {
  // Only Shift exactly: Ctrl+Shift+F10 passes through untouched.
  if (key->key() != Qt::Key_F10 || key->modifiers() != Qt::ShiftModifier) return false;
  auto* widget = qobject_cast<QWidget*>(watched);
  // The application filter sees the key at each object it is delivered to; only the focus widget
  // opens the menu, so one press opens one menu.
  if (!widget || widget != QApplication::focusWidget()) return false;
  const QPoint at = widget->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
  QContextMenuEvent menu(QContextMenuEvent::Keyboard, at, widget->mapToGlobal(at),
                         key->modifiers());
  QCoreApplication::sendEvent(widget, &menu);
  // Consuming the key keeps the control from also acting on F10.
  return true;
}

void TCmFocusController::RegisterStatusBar(TCmStatusBar* bar) {
  // A bar that is already registered is not added twice.
  if (std::find(statusBars_.begin(), statusBars_.end(), bar) == statusBars_.end())
    statusBars_.push_back(bar);
}

void TCmFocusController::UnregisterStatusBar(TCmStatusBar* bar) {
  statusBars_.erase(std::remove(statusBars_.begin(), statusBars_.end(), bar), statusBars_.end());
}

void TCmFocusController::activeControlChanged(QWidget* now) {
  // A null focus, as when the application loses focus, leaves the shown hint as it is.
  if (!now) return;
  QWidget* form = now->window();
  for (TCmStatusBar* bar : statusBars_) {
    if (bar->window() != form) continue;
    bar->ShowHint(now);
    break;
  }
}

bool TCmFocusController::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return false;
  if (openMenuByKey(watched, static_cast<QKeyEvent*>(event))) return true;
  auto* button = qobject_cast<QPushButton*>(watched);
  if (!button || button != button->window()->focusWidget()) return false;
  quint32 vk = 0;
  switch (static_cast<QKeyEvent*>(event)->key()) {
    case Qt::Key_Left: vk = kVkLeft; break;
    case Qt::Key_Up: vk = kVkUp; break;
    case Qt::Key_Right: vk = kVkRight; break;
    case Qt::Key_Down: vk = kVkDown; break;
    default: return false;
  }
  // The key still goes on to the button.
  QCoreApplication::postEvent(button->window(), new TArrowOnButtonEvent(vk));
  return false;
}

// A QTabWidget keeps its pages in an internal QStackedWidget, so a page is recognised as a widget
// whose parent is a stacked widget that sits inside a tab widget.
bool ShowControlPage(QWidget* control) {
  for (QWidget* w = control; w && !w->isWindow(); w = w->parentWidget()) {
    QWidget* stack = w->parentWidget();
    if (!qobject_cast<QStackedWidget*>(stack)) continue;
    auto* pages = qobject_cast<QTabWidget*>(stack->parentWidget());
    const int index = pages ? pages->indexOf(w) : -1;
    if (index < 0) continue;
    // A page that is already current stops the walk without turning any outer tab widget.
    if (pages->currentIndex() == index) return false;
    if (!pages->isTabVisible(index)) pages->setTabVisible(index, true);
    pages->setCurrentIndex(index);
    w->raise();
    return true;
  }
  return false;
}

// Collects every descendant's name in lower case: with children Edit1 and edit2 and base "Edit",
// the result is Edit3.
QString UniqueComponentName(const QObject* owner, const QString& base) {
  QSet<QString> taken;
  if (owner) {
    for (const QObject* object : owner->findChildren<QObject*>())
      taken.insert(object->objectName().toLower());
  }
  for (int i = 1;; ++i) {
    QString name = base + QString::number(i);
    if (!taken.contains(name.toLower())) return name;
  }
}

QString RemoveChars(const QString& text, const QString& characters) {
  QString result;
  result.reserve(text.size());
  for (const QChar c : text)
    if (!characters.contains(c)) result += c;
  return result;
}

bool IsFloatText(const QString& text) {
  // The separator is read from the format settings on each call, so a change to the settings
  // applies at once.
  const QChar decimal = pf::formatSettings().decimalSeparator;
  for (const QChar c : text) {
    const bool allowed = (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'E' ||
                         c == u'e' || c == decimal;
    if (!allowed) return false;
  }
  double value = 0;
  return pf::parseFloat(QStringView(text).left(63), value);
}

int ExpandYear(int year, int pivot) {
  // Worked examples: 5 gives 2005; 45 gives 2045 with pivot 50 and 1945 with pivot 30; 150 gives
  // 2150; 950 gives 1950. Only the pivot's low byte counts, so pivot 306 acts as 50.
  if (year < 0 || year >= 1000) return year;
  if (year < 10) return year + 2000;
  if (year < 100) return year + (year > (pivot & 0xFF) ? 1900 : 2000);
  if (year < 900) return year + 2000;
  return year + 1000;
}

quint16 DayOf(const QDate& date) { return date.isValid() ? quint16(date.day()) : 0; }
quint16 MonthOf(const QDate& date) { return date.isValid() ? quint16(date.month()) : 0; }
quint16 YearOf(const QDate& date) { return date.isValid() ? quint16(date.year()) : 0; }

QString LeftPart(const QString& text, int n, bool padded) {
  // A negative count is treated as zero and gives an empty result.
  n = std::max(n, 0);
  QString part = text.left(n);
  // LeftPart("ab", 4, true) gives "ab  "; a longer text is cut and never padded.
  return padded ? part.leftJustified(n, u' ') : part;
}

QString RightPart(const QString& text, int n, bool padded) {
  n = std::max(n, 0);
  QString part = text.right(n);
  // RightPart("ab", 4, true) gives "  ab", and RightPart("abcdef", 2) gives "ef".
  return padded ? part.rightJustified(n, u' ') : part;
}
