#pragma once
// The program's start-up and shutdown: the program-wide values, the application
// object, the database module with server selection and login, then the windows.

#include "login/CmAppGlobals.h"
#include "login/CmDBDataModule.h"
#include "platform/ExceptionHook.h"

#include <QApplication>

#include <functional>
#include <memory>
#include <vector>

class QSocketNotifier;
class QWidget;

// Turns SIGTERM and SIGINT into a request handled by the event loop. The signals are
// blocked in every thread and read from a descriptor, so no thread is ever interrupted
// by them, and the database client library, which would take them to shut its
// attachments, never sees them.
class TTerminationSignals final : public QObject {
  Q_OBJECT
 public:
  explicit TTerminationSignals(std::function<void()> onSignal, QObject* parent = nullptr);
  ~TTerminationSignals() override;

  // Blocks the signals in the calling thread, and so in every thread it starts later;
  // a program started by the process gets them unblocked.
  static void BlockInEveryThread();

 private:
  void received();

  std::function<void()> onSignal_;
  int fd_ = -1;
  QSocketNotifier* notifier_ = nullptr;
};

// Hands every exception that escapes an event handler to the program's handler, so the
// event loop goes on.
class TAcessosApplication final : public QApplication {
  Q_OBJECT
 public:
  TAcessosApplication(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
};

// The caption of the main window.
QString MainFormCaption();

// The variable that holds the main window once it exists.
extern QWidget* frmMainForm;

// What the start-up creates and calls; the program gives the real ones, tests stand-ins.
struct TStartupParts {
  TVersionClass versionClass;
  // Server selection and login, run by the database module's construction.
  std::function<bool(TClsDBDataModule&)> selectServer;
  std::function<bool(TClsDBDataModule&)> runLogin;
  // Makes the application object, by default a TAcessosApplication; null means the
  // one already running is used.
  std::function<std::unique_ptr<QApplication>(int& argc, char** argv)> initializeApplication;
  // The windows and the user data module; absent ones are skipped.
  std::function<QWidget*()> createMainForm;
  std::function<QObject*()> createUserDataModule;
  std::function<QWidget*()> createErrorsForm;
};

class TAcessosShell final {
 public:
  explicit TAcessosShell(TStartupParts parts);
  // Destroys what it created in reverse creation order, the database module last.
  ~TAcessosShell();
  TAcessosShell(const TAcessosShell&) = delete;
  TAcessosShell& operator=(const TAcessosShell&) = delete;

  // Everything before the event loop.
  void Start(int& argc, char** argv);
  // Shows the main window and runs the event loop; after a failed connection, version
  // check or login it returns at once without showing anything, with a non-zero status.
  int Run();

  // SIGTERM or SIGINT: every window is closed as its user would close it (the main
  // window last ends the event loop) and the event loops end; the program then ends
  // the normal way.
  void Terminate();

  bool Aborted() const { return aborted_; }
  bool Terminated() const { return terminated_; }
  QApplication* Application() const { return application_.get(); }
  TClsDBDataModule* DBDataModule() const { return dbModule_.get(); }
  QWidget* MainForm() const { return mainForm_.get(); }
  QObject* UserDataModule() const { return userDataModule_.get(); }
  QWidget* ErrorsForm() const { return errorsForm_.get(); }

 private:
  TStartupParts parts_;
  std::unique_ptr<QApplication> application_;
  std::unique_ptr<TTerminationSignals> signals_;
  std::unique_ptr<TClsDBDataModule> dbModule_;
  std::unique_ptr<QWidget> mainForm_;
  std::unique_ptr<QObject> userDataModule_;
  std::unique_ptr<QWidget> errorsForm_;
  bool aborted_ = false;
  bool terminated_ = false;
};

// The whole run, as main() calls it.
int RunAcessos(int& argc, char** argv, TStartupParts parts);
