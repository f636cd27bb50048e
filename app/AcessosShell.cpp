#include "AcessosShell.h"

#include "SharedSettings.h"

#include <QHelpEvent>
#include <QMainWindow>
#include <QSocketNotifier>
#include <QToolTip>

#include <fcntl.h>
#include <sys/socket.h>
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

// The socket pair of the signal handler: it writes to [1], the notifier reads [0].
int signalSockets[2] = {-1, -1};

extern "C" void writeSignalByte(int) {
  const int saved = errno;
  const char byte = 1;
  // write() is safe in a signal handler; a full socket already holds a request.
  [[maybe_unused]] const ssize_t written = ::write(signalSockets[1], &byte, 1);
  errno = saved;
}

constexpr int kTerminationSignals[] = {SIGTERM, SIGINT};

}  // namespace

TTerminationSignals::TTerminationSignals(std::function<void()> onSignal, QObject* parent)
    : QObject(parent), onSignal_(std::move(onSignal)) {
  if (signalSockets[0] < 0) {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalSockets) != 0) return;
    ::fcntl(signalSockets[1], F_SETFL, ::fcntl(signalSockets[1], F_GETFL) | O_NONBLOCK);
  }
  notifier_ = new QSocketNotifier(signalSockets[0], QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, &TTerminationSignals::received);
  Install();
}

TTerminationSignals::~TTerminationSignals() {
  for (int signal : kTerminationSignals) std::signal(signal, SIG_DFL);
}

void TTerminationSignals::Install() {
  if (!notifier_) return;
  struct sigaction action {};
  action.sa_handler = writeSignalByte;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int signal : kTerminationSignals) ::sigaction(signal, &action, nullptr);
}

void TTerminationSignals::received() {
  char bytes[16];
  [[maybe_unused]] const ssize_t n = ::read(signalSockets[0], bytes, sizeof bytes);
  if (onSignal_) onSignal_();
}

TAcessosApplication::TAcessosApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TAcessosApplication::notify(QObject* receiver, QEvent* event) {
  try {
    if (event->type() == QEvent::ToolTip && HintHidePause() > 0 && showLongHint(receiver, event))
      return true;
    return QApplication::notify(receiver, event);
  } catch (...) {
    handleApplicationException(std::current_exception());
    return false;
  }
}

QString MainFormCaption() { return QStringLiteral("Gerenciador de Usuários"); }

TAcessosShell::TAcessosShell(TStartupParts parts) : parts_(std::move(parts)) {}

TAcessosShell::~TAcessosShell() {
  delete errorsForm_;
  delete userDataModule_;
  if (frmMainForm == mainForm_) frmMainForm = nullptr;
  delete mainForm_;
  dbModule_.reset();
}

void TAcessosShell::Start(int& argc, char** argv) {
  CurrentVersion = nullptr;
  VersionClass = parts_.versionClass;
  InitializeSharedSettings();
  ApplicationModuleId = 3;
  setMainFormReference();

  application_ = parts_.initializeApplication ? parts_.initializeApplication(argc, argv)
                                              : defaultApplication(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("Gerenciador de Usuários"));
  // The database client library is loaded by now and may have taken the signals: they
  // would shut its attachments and leave the program running without them.
  signals_ = std::make_unique<TTerminationSignals>([this] { Terminate(); });

  TConnectSteps steps;
  // Attaching may load more of the client library, which may take the signals again.
  steps.SelectServer = [this, select = parts_.selectServer](TClsDBDataModule& module) {
    const bool connected = select && select(module);
    signals_->Install();
    return connected;
  };
  steps.RunLogin = parts_.runLogin;
  steps.AbortApplication = [this] { aborted_ = true; };
  dbModule_ = TClsDataModule::Create<TClsDBDataModule>(nullptr, std::move(steps));

  // Nothing more is created after an abort: no window may show and no further
  // database work may happen.
  if (aborted_) return;
  if (parts_.createMainForm) {
    mainForm_ = parts_.createMainForm();
  } else {
    auto* window = new QMainWindow;
    window->setObjectName(QStringLiteral("frmMainForm"));
    window->setWindowTitle(MainFormCaption());
    mainForm_ = window;
  }
  frmMainForm = mainForm_;
  if (parts_.createUserDataModule) userDataModule_ = parts_.createUserDataModule();
  if (parts_.createErrorsForm) errorsForm_ = parts_.createErrorsForm();
}

int TAcessosShell::Run() {
  if (aborted_) return 1;
  if (terminated_ || !mainForm_) return 0;
  if (signals_) signals_->Install();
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
