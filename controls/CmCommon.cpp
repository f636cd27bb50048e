#include "CmCommon.h"

#include "CmStatusBar.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QWidget>

#include <algorithm>

#include "platform/FormMessages.h"

QString GetShortHint(const QString& hint) {
  const qsizetype bar = hint.indexOf(u'|');
  return bar < 0 ? hint : hint.left(bar);
}

QString GetLongHint(const QString& hint) {
  const qsizetype bar = hint.indexOf(u'|');
  return bar < 0 ? hint : hint.mid(bar + 1);
}

void setControlHint(QWidget* control, const QString& hint) {
  control->setProperty("Hint", hint);
  control->setToolTip(GetShortHint(hint));
}

QString ControlHint(const QWidget* control) { return control->property("Hint").toString(); }

TCommonProperties* FindCommonProperties(QWidget* control) {
  auto* owner = dynamic_cast<CommonPropertiesOwner*>(control);
  return owner ? &owner->CommonProperties() : nullptr;
}

// One filter per control, in front of the control's own event handling.
class TCommonProperties::Filter final : public QObject {
 public:
  explicit Filter(TCommonProperties& owner) : owner_(owner) {}
  bool eventFilter(QObject*, QEvent* event) override {
    if (owner_.hooks_) owner_.runHooks(event);
    return false;
  }

 private:
  TCommonProperties& owner_;
};

TCommonProperties::TCommonProperties(QWidget* control)
    : control_(control), filter_(std::make_unique<Filter>(*this)) {
  if (control_) control_->installEventFilter(filter_.get());
}

TCommonProperties::~TCommonProperties() {
  if (control_) control_->removeEventFilter(filter_.get());
}

TMessageHookHandle TCommonProperties::AddMessageHook(TMessageHook hook) {
  if (!hooks_) hooks_ = std::make_unique<std::vector<Hook>>();
  hooks_->push_back({++lastHandle_, std::move(hook)});
  return lastHandle_;
}

void TCommonProperties::RemoveMessageHook(TMessageHookHandle handle) {
  if (!hooks_) return;
  std::erase_if(*hooks_, [handle](const Hook& h) { return h.handle == handle; });
  if (hooks_->empty()) hooks_.reset();
}

// A hook may add or remove hooks while it runs: run a snapshot, skipping the removed.
void TCommonProperties::runHooks(QEvent* event) {
  const std::vector<Hook> snapshot = *hooks_;
  for (const Hook& hook : snapshot) {
    if (!hooks_) return;
    const bool registered = std::any_of(hooks_->begin(), hooks_->end(),
                                        [&](const Hook& h) { return h.handle == hook.handle; });
    if (registered) hook.run(event);
  }
}

TMessageHookHandle AddMessageHook(TCommonProperties& common, TMessageHook hook) {
  return common.AddMessageHook(std::move(hook));
}

void RemoveMessageHook(TCommonProperties& common, TMessageHookHandle handle) {
  common.RemoveMessageHook(handle);
}

TArrowOnButtonEvent::TArrowOnButtonEvent(quint32 key) : QEvent(pf::kButtonArrowKey), key_(key) {}

TCmFocusController& TCmFocusController::Instance() {
  static QPointer<TCmFocusController> instance;
  if (!instance) instance = new TCmFocusController;
  return *instance;
}

TCmFocusController::TCmFocusController() : QObject(QCoreApplication::instance()) {
  InstallFilter();
}

void TCmFocusController::InstallFilter() {
  if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(this);
}

void TCmFocusController::setTracking(bool on) {
  if (on == Tracking()) return;
  auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
  if (on && app) {
    tracking_ = connect(app, &QApplication::focusChanged, this,
                        [this](QWidget*, QWidget* now) { activeControlChanged(now); });
  } else {
    disconnect(tracking_);
    tracking_ = {};
  }
}

// Shift+F10 opens the focused control's pop-up menu, as the menu key does: the platform
// makes a menu event of the one key and not of the other.
bool TCmFocusController::openMenuByKey(QObject* watched, const QKeyEvent* key) {
  if (key->key() != Qt::Key_F10 || key->modifiers() != Qt::ShiftModifier) return false;
  auto* widget = qobject_cast<QWidget*>(watched);
  if (!widget || widget != QApplication::focusWidget()) return false;
  const QPoint at = widget->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
  QContextMenuEvent menu(QContextMenuEvent::Keyboard, at, widget->mapToGlobal(at),
                         key->modifiers());
  QCoreApplication::sendEvent(widget, &menu);
  return true;
}

void TCmFocusController::RegisterStatusBar(TCmStatusBar* bar) { statusBars_.push_back(bar); }

void TCmFocusController::UnregisterStatusBar(TCmStatusBar* bar) {
  statusBars_.erase(std::remove(statusBars_.begin(), statusBars_.end(), bar), statusBars_.end());
}

void TCmFocusController::activeControlChanged(QWidget* now) {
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
