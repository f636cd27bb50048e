#include "AcessosShell.h"

#include "SharedSettings.h"

#include <QHelpEvent>
#include <QMainWindow>
#include <QSocketNotifier>
#include <QToolTip>

#include <pthread.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <csignal>

#if __has_include("forms/CmForm.h")
#include "forms/CmForm.h"
#define ACESSOS_HAS_BASE_FORMS 1
#endif

QWidget* frmMainForm = nullptr;

namespace {

void setMainFormReference() {
#ifdef ACESSOS_HAS_BASE_FORMS
  MainFormReference = &frmMainForm;
#endif
}

std::unique_ptr<QApplication> defaultApplication(int& argc, char** argv) {
  return std::make_unique<TAcessosApplication>(argc, argv);
}

// A hint stays up for the program's pause unless its widget sets its own.
bool showLongHint(QObject* receiver, QEvent* event) {
  auto* widget = qobject_cast<QWidget*>(receiver);
  if (!widget || widget->toolTip().isEmpty() || widget->toolTipDuration() > 0) return false;
  const auto* help = static_cast<QHelpEvent*>(event);
  QToolTip::showText(help->globalPos(), widget->toolTip(), widget, QRect(), HintHidePause());
  return true;
}

sigset_t terminationSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGINT);
  return set;
}

// A program started from this one gets the signals back.
extern "C" void unblockInChild() {
  const sigset_t set = terminationSignals();
  pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

}  // namespace

void TTerminationSignals::BlockInEveryThread() {
  const sigset_t set = terminationSignals();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  static const bool registered = pthread_atfork(nullptr, nullptr, unblockInChild) == 0;
  static_cast<void>(registered);
}

TTerminationSignals::TTerminationSignals(std::function<void()> onSignal, QObject* parent)
    : QObject(parent), onSignal_(std::move(onSignal)) {
  BlockInEveryThread();
  const sigset_t set = terminationSignals();
  fd_ = ::signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
  if (fd_ < 0) return;
  notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, &TTerminationSignals::received);
}

TTerminationSignals::~TTerminationSignals() {
  delete notifier_;
  if (fd_ >= 0) ::close(fd_);
}

void TTerminationSignals::received() {
  signalfd_siginfo info;
  bool any = false;
  while (::read(fd_, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) any = true;
  if (any && onSignal_) onSignal_();
}

TAcessosApplication::TAcessosApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TAcessosApplication::notify(QObject* receiver, QEvent* event) {
  bool handled = false;
  pf::guarded([&] {
    handled = (event->type() == QEvent::ToolTip && HintHidePause() > 0 &&
               showLongHint(receiver, event)) ||
              QApplication::notify(receiver, event);
  });
  return handled;
}

QString MainFormCaption() { return QStringLiteral("Gerenciador de Usuários"); }

TAcessosShell::TAcessosShell(TStartupParts parts) : parts_(std::move(parts)) {}

TAcessosShell::~TAcessosShell() {
  // In reverse order of creation.
  errorsForm_.reset();
  userDataModule_.reset();
  if (frmMainForm == mainForm_.get()) frmMainForm = nullptr;
  mainForm_.reset();
  dbModule_.reset();
}

void TAcessosShell::Start(int& argc, char** argv) {
  // Before the application object and the database client start their threads, which
  // inherit the mask.
  TTerminationSignals::BlockInEveryThread();
  CurrentVersion = nullptr;
  VersionClass = parts_.versionClass;
  InitializeSharedSettings();
  ApplicationModuleId = 3;
  setMainFormReference();

  application_ = parts_.initializeApplication ? parts_.initializeApplication(argc, argv)
                                              : defaultApplication(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("Gerenciador de Usuários"));
  signals_ = std::make_unique<TTerminationSignals>([this] { Terminate(); });

  TConnectSteps steps;
  steps.SelectServer = parts_.selectServer;
  steps.RunLogin = parts_.runLogin;
  steps.AbortApplication = [this] { aborted_ = true; };
  dbModule_ = TClsDataModule::Create<TClsDBDataModule>(nullptr, std::move(steps));

  // Nothing more is created after an abort: no window may show and no further
  // database work may happen.
  if (aborted_) return;
  if (parts_.createMainForm) {
    mainForm_.reset(parts_.createMainForm());
  } else {
    auto window = std::make_unique<QMainWindow>();
    window->setObjectName(QStringLiteral("frmMainForm"));
    window->setWindowTitle(MainFormCaption());
    mainForm_ = std::move(window);
  }
  frmMainForm = mainForm_.get();
  if (parts_.createUserDataModule) userDataModule_.reset(parts_.createUserDataModule());
  if (parts_.createErrorsForm) errorsForm_.reset(parts_.createErrorsForm());
}

int TAcessosShell::Run() {
  if (aborted_) return 1;
  if (terminated_ || !mainForm_) return 0;
  mainForm_->show();
  return QApplication::exec();
}

void TAcessosShell::Terminate() {
  terminated_ = true;
  QApplication::closeAllWindows();
  // A window that refused to close, or start-up still running its dialogs: every
  // event loop ends, and a later one returns at once.
  QCoreApplication::exit(0);
}

int RunAcessos(int& argc, char** argv, TStartupParts parts) {
  TAcessosShell shell(std::move(parts));
  try {
    shell.Start(argc, argv);
  } catch (...) {
    // Nothing can run without the objects of the start-up: the error is shown and the
    // program ends.
    handleApplicationException(std::current_exception());
    return 1;
  }
  return shell.Run();
}
