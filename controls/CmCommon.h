#pragma once
// Shared pieces of the control library: hints, the common properties of the framework
// controls, the window messages, the process-wide focus controller and small helpers.

#include "platform/FormMessages.h"

#include <QDate>
#include <QEvent>
#include <QFlags>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QKeyEvent;
class QWidget;
class TCmStatusBar;

// The control library's names of the window messages it sends.
// Ctrl+Enter command of an edit, also sent by a speed button to its focus control.
inline const QEvent::Type CM_CTRLENTER = pf::kEditCommand;
// Posted to the active form when an arrow key is pressed on a focused push button.
inline const QEvent::Type CM_ARROWONBUTTON = pf::kButtonArrowKey;

// A control's hint is "short|long": the short part is the tool tip, the long part
// goes to the status bar.
QString GetShortHint(const QString& hint);
QString GetLongHint(const QString& hint);
void setControlHint(QWidget* control, const QString& hint);
QString ControlHint(const QWidget* control);

// How a container (an area, the navigating form's buttons) enables a control for the
// dataset's state. The values are the stored bits.
enum class TOwnerCommand : quint8 {
  ocDoControl = 0x01,      // enabled while inserting or editing
  ocVerticalArrow = 0x02,  // kept and stored; nothing reads it
  ocInsertOnly = 0x04,     // enabled only while inserting
  ocInverseBehave = 0x08,  // enabled exactly when the others are not
};
Q_DECLARE_FLAGS(TOwnerCommands, TOwnerCommand)
Q_DECLARE_OPERATORS_FOR_FLAGS(TOwnerCommands)

// A message hook sees every event of a control before the control handles it; it
// cannot consume the event.
using TMessageHook = std::function<void(QEvent* event)>;
// A hook that may end an event: true keeps it from the later hooks and the control.
using TMessageFilterHook = std::function<bool(QEvent* event)>;
using TMessageHookHandle = quint64;

// The sub-object of every framework control: the owner commands by which containers
// switch it, and the hooks that companions (labels, buttons, panels, the list popup)
// put in front of the control's own event handling.
class TCommonProperties {
 public:
  explicit TCommonProperties(QWidget* control);
  ~TCommonProperties();
  TCommonProperties(const TCommonProperties&) = delete;
  TCommonProperties& operator=(const TCommonProperties&) = delete;

  QWidget* Control() const { return control_; }
  TOwnerCommands OwnerCommands() const { return ownerCommands_; }
  void setOwnerCommands(TOwnerCommands commands) { ownerCommands_ = commands; }

  // Hooks run in registration order. A handle is never reused.
  TMessageHookHandle AddMessageHook(TMessageHook hook);
  TMessageHookHandle AddMessageFilterHook(TMessageFilterHook hook);
  void RemoveMessageHook(TMessageHookHandle handle);
  // The hook list exists from the first registration until the last removal.
  bool HasHookList() const { return hooks_ != nullptr; }

 private:
  class Filter;
  struct Hook {
    TMessageHookHandle handle;
    TMessageFilterHook run;
  };
  bool runHooks(QEvent* event);
  bool escapeToForm(QKeyEvent* key);

  QWidget* control_;
  TOwnerCommands ownerCommands_ = TOwnerCommand::ocDoControl;
  std::unique_ptr<std::vector<Hook>> hooks_;
  TMessageHookHandle lastHandle_ = 0;
  std::unique_ptr<Filter> filter_;
};

TMessageHookHandle AddMessageHook(TCommonProperties& common, TMessageHook hook);
void RemoveMessageHook(TCommonProperties& common, TMessageHookHandle handle);

// Implemented by the framework controls that own common properties.
class CommonPropertiesOwner {
 public:
  virtual ~CommonPropertiesOwner() = default;
  virtual TCommonProperties& CommonProperties() = 0;

 protected:
  CommonPropertiesOwner() = default;
  CommonPropertiesOwner(const CommonPropertiesOwner&) = default;
  CommonPropertiesOwner& operator=(const CommonPropertiesOwner&) = default;
};

// The common properties a control carries as a base class, listed after its Qt widget
// base so that the widget exists when they are made and still exists when they go.
class CommonPropertiesHolder : public CommonPropertiesOwner {
 public:
  TCommonProperties& CommonProperties() override { return common_; }

 protected:
  explicit CommonPropertiesHolder(QWidget* control) : common_(control) {}

 private:
  TCommonProperties common_;
};

// The common properties of a framework control; none for any other control.
TCommonProperties* FindCommonProperties(QWidget* control);

// Virtual-key codes of the arrow keys, as the forms receive them.
constexpr quint16 kVkLeft = 0x25;
constexpr quint16 kVkUp = 0x26;
constexpr quint16 kVkRight = 0x27;
constexpr quint16 kVkDown = 0x28;

// Posted to a form when an arrow key is pressed on a focused push button.
class TArrowOnButtonEvent final : public QEvent {
 public:
  explicit TArrowOnButtonEvent(quint32 key);
  quint32 key() const { return key_; }

 private:
  quint32 key_;
};

// Turns arrow keys on push buttons into TArrowOnButtonEvent and, while tracking is
// on, shows the focused control's hint in the status bar of its form.
class TCmFocusController final : public QObject {
  Q_OBJECT
 public:
  // The one instance: made with the widget application object (or on first use) and
  // gone with it.
  static TCmFocusController& Instance();
  // The instance when there is one (it goes with the application object).
  static TCmFocusController* Existing();

  void setTracking(bool on);
  bool Tracking() const { return static_cast<bool>(tracking_); }

  // Puts the controller's key filter in front of the application's other filters.
  void InstallFilter();

  // Status bars in registration order; the first one on the active form shows hints.
  void RegisterStatusBar(TCmStatusBar* bar);
  void UnregisterStatusBar(TCmStatusBar* bar);
  const std::vector<TCmStatusBar*>& StatusBars() const { return statusBars_; }

  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  TCmFocusController();
  void activeControlChanged(QWidget* now);
  static bool openMenuByKey(QObject* watched, const QKeyEvent* key);

  std::vector<TCmStatusBar*> statusBars_;
  QMetaObject::Connection tracking_;
};

// Brings forward the tab page that holds the control: walks up to the first window or
// tab page; a page that is not current is made visible and current (the tab widget's
// currentChanged runs its change step). Whether a page was turned.
bool ShowControlPage(QWidget* control);

// base + 1, 2, ...: the first such name that no object under the owner bears
// (compared without regard to case, as component names are).
QString UniqueComponentName(const QObject* owner, const QString& base);

// The text without any of the given characters.
QString RemoveChars(const QString& text, const QString& characters);

// Whether the text holds only signs, digits, E or e and the decimal separator of the
// program's format settings, and its first 63 characters read as a number.
bool IsFloatText(const QString& text);

// A short year made whole: below 10 in the 2000s; 10-99 in the 1900s when above the
// pivot's low 8 bits, else in the 2000s; 100-899 plus 2000; 900-999 plus 1000. Other
// years (1000 and above, negative) stay.
int ExpandYear(int year, int pivot);

// Day, month and year of a date; 0 for an invalid date.
quint16 DayOf(const QDate& date);
quint16 MonthOf(const QDate& date);
quint16 YearOf(const QDate& date);

// The first n characters of the text; when `padded`, a shorter text gets spaces on the
// right up to n.
QString LeftPart(const QString& text, int n, bool padded = false);
// The last n characters of the text; when `padded`, a shorter text gets spaces on the
// left up to n.
QString RightPart(const QString& text, int n, bool padded = false);
