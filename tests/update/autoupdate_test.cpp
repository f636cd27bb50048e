/*
 * Exercises the automatic update check end to end against a local HTTP server: it reads the host
 * from connection.ini, builds the dated list address, compares the version in the program's ELF
 * file with the offered one, asks the user through scripted dialogs and starts the updater. The
 * UpdateCheck fixture fills a temporary program folder with an updater script and a program made
 * by elfFile. Its options send startUpdater into the started list, so no process is launched.
 * UpdateThread runs the same check on a background thread with a stop flag and a shutdown
 * callback, and its tests wait for the thread's QPointer to become null as the thread frees
 * itself.
 */
#include "UpdateFixtures.h"

#include "app/AutoUpdate.h"

#include "support/ScriptedDialogs.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <thread>

using pf::MsgButton;
using testing_support::ScriptedDialogs;
using update_fixtures::elfFile;
using update_fixtures::ElfLayout;
using update_fixtures::FullBacklog;
using update_fixtures::LocalHttpServer;
using update_fixtures::writeFile;

namespace {

// Only the tail of the question, which stays the same whatever version is offered; the full text,
// with the version, is checked where a question is expected.
const QString kQuestion = QStringLiteral("deste software está disponivel para download.");
const QString kClosing =
    QStringLiteral("O sistema será encerrado agora para atualização automática.");

// Values are spliced in as raw text, so cases can put blanks, letters or other extensions into the
// module id and executable; the default executable is the program written in SetUp.
QByteArray program(const char* codigo, const char* versao, const char* executavel = "Acessos") {
  return QByteArray("<programa><nome>x</nome><codigo>") + codigo + "</codigo><versao>" + versao +
         "</versao><executavel>" + executavel + "</executavel></programa>";
}

QByteArray list(const QByteArray& programs) {
  return "<?xml version=\"1.0\"?>\n<programas>" + programs + "</programas>\n";
}

// Creates the application once and reuses any that already exists; argc and argv are static
// because QCoreApplication keeps referring to them while it lives, and the thread tests need it
// for event loops and qWaitFor.
QCoreApplication& app() {
  static int argc = 1;
  static char name[] = "update_tests";
  static char* argv[] = {name, nullptr};
  static QCoreApplication* instance = QCoreApplication::instance()
                                          ? QCoreApplication::instance()
                                          : new QCoreApplication(argc, argv);
  return *instance;
}

// On Linux each thread has its own nice value, so asking for the calling thread's id gives the
// priority of this thread rather than of the whole process.
int threadNice() { return ::getpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid))); }

// The program's folder: the updater and the program, version 1.0.0.12.
class UpdateCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    writeFile(path("Auto.exe"), "#!/bin/sh\n");
    writeFile(path("Acessos"), elfFile());
  }

  QString path(const QString& name) const { return QDir(dir.path()).filePath(name); }

  // startUpdater only records the file and returns updaterStarts, so a test can pretend the
  // updater failed to start without running anything.
  UpdateCheckOptions options(int transferTimeoutMs = 3000) {
    UpdateCheckOptions o;
    o.programFolder = dir.path();
    o.transferTimeoutMs = transferTimeoutMs;
    o.startUpdater = [this](const QString& file) {
      started << file;
      return updaterStarts;
    };
    return o;
  }

  // One check of module 3 against `host`, on this thread.
  void check(const QString& host, int transferTimeoutMs = 3000) {
    // The bare host goes through UpdateAddress first, so CheckUpdate receives a full dated
    // address.
    TCmAutoUpdateWarning(UpdateAddress(host, QDateTime::currentDateTime()), 3, &closeForUpdate,
                         options(transferTimeoutMs))
        .CheckUpdate();
  }

  QTemporaryDir dir;
  // Atomic because in UpdateThread the check writes it from the worker thread while the test reads
  // it on the UI thread.
  std::atomic<bool> closeForUpdate{false};
  QStringList started;
  bool updaterStarts = true;
};

}  // namespace

// Even with a far newer version on offer, a missing updater ends the check before any request is
// made.
TEST_F(UpdateCheck, NoUpdaterBesideTheProgramMakesNoRequest) {
  ASSERT_TRUE(QFile::remove(path("Auto.exe")));
  LocalHttpServer server(list(program("3", "9.0.0.0")));
  ScriptedDialogs dialogs;
  check(server.host());
  EXPECT_EQ(server.requests(), 0);
  EXPECT_FALSE(closeForUpdate);
}

// No connection.ini, a file without an AUTOUPDATE section, and an empty HOST all give an empty
// host, and none of the three makes a request.
TEST_F(UpdateCheck, NoHostSetMakesNoRequest) {
  LocalHttpServer server(list(program("3", "1.0.0.12")));
  ScriptedDialogs dialogs;
  EXPECT_EQ(UpdateHost(dir.path()), QString());
  CheckForUpdate(&closeForUpdate, 3, UpdateHost(dir.path()), options());
  writeFile(path("connection.ini"), "[CONNECTION]\nDATABASENAME=localhost:/x.fdb\n");
  CheckForUpdate(&closeForUpdate, 3, UpdateHost(dir.path()), options());
  writeFile(path("connection.ini"), "[AUTOUPDATE]\nHOST=\n");
  CheckForUpdate(&closeForUpdate, 3, UpdateHost(dir.path()), options());
  EXPECT_EQ(server.requests(), 0);
}

TEST_F(UpdateCheck, AsksTheConfiguredHostForTheListWithTheTime) {
  LocalHttpServer server(list(program("3", "1.0.0.12")));
  ScriptedDialogs dialogs;
  // A bare host and a full address with scheme and trailing slash must both end at the same target
  // path.
  const struct { QString host; } cases[] = {{server.host()}, {"http://" + server.host() + "/"}};
  for (const auto& c : cases) {
    writeFile(path("connection.ini"), "[AUTOUPDATE]\nHOST=" + c.host.toUtf8() + "\n");
    // The date in the address has whole seconds, so the lower bound has its milliseconds cut off
    // below: a before of 10:00:04.700 becomes 10:00:04.000, and an asked 10:00:04 still passes.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    CheckForUpdate(&closeForUpdate, 3, UpdateHost(dir.path()), options());
    const QDateTime after = QDateTime::currentDateTime().addSecs(1);
    static const QRegularExpression target(
        QStringLiteral("^/autoupdate/autoupdate\\.xml\\?date=(\\d{14})$"));
    const auto m = target.match(QString::fromLatin1(server.lastTarget()));
    ASSERT_TRUE(m.hasMatch()) << c.host.toStdString() << ": " << server.lastTarget().toStdString();
    const QDateTime asked = QDateTime::fromString(m.captured(1), QStringLiteral("yyyyMMddHHmmss"));
    EXPECT_TRUE(asked >= before.addMSecs(-before.time().msec()) && asked <= after)
        << m.captured(1).toStdString();
  }
  EXPECT_EQ(server.requests(), 2);
}

// Every field of the time differs from the others, so a swapped month and minute or day and hour
// in the format changes the expected text; a given scheme and port are kept and the trailing slash
// is dropped.
TEST(UpdateAddress, MonthsAndMinutesInTheirPlaces) {
  const QDateTime at(QDate(2026, 1, 2), QTime(3, 45, 6));
  EXPECT_EQ(UpdateAddress("kelvo.example", at),
            "http://kelvo.example/autoupdate/autoupdate.xml?date=20260102034506");
  EXPECT_EQ(UpdateAddress("https://kelvo.example:8443/", at),
            "https://kelvo.example:8443/autoupdate/autoupdate.xml?date=20260102034506");
}

// Each part is compared as a zero-padded text, so 12 becomes "0012" and beats "0009", but a
// five-digit part is not padded further: "9999" still sorts after "10000".
TEST_F(UpdateCheck, IsNewerVersionComparesPaddedTexts) {
  const struct {
    std::array<std::uint32_t, 4> file;
    const char* offered;
    bool newer;
  } cases[] = {
      {{1, 0, 0, 12}, "1.0.0.12", false},
      {{1, 0, 0, 12}, "1.0.0.9", false},  // 0012 sorts after 0009
      {{1, 0, 0, 12}, "1.0.1.0", true},
      {{1, 0, 0, 12}, "1.0.0.13", true},
      {{1, 0, 0, 12}, "2.0.0.0", true},
      {{1, 0, 0, 12}, "0.9.9.99", false},
      {{1, 0, 0, 12}, "1.0.x.13", true},     // a part that is no number is 0
      {{1, 0, 0, 12}, "1.0.0.12.5", false},  // the rest after the third dot is one part
      {{0, 0, 0, 5}, "7", true},             // no dot: the whole text is the build
      {{1, 0, 0, 12}, "13", false},
      {{1, 0, 0, 0}, "1.1", true},           // 1.0.0.1
      {{1, 0, 0, 12}, "1.0.0.10000", true},  // five digits
      {{1, 0, 0, 10000}, "1.0.0.10001", true},
      {{1, 0, 0, 10000}, "1.0.0.10000", false},
      {{1, 0, 0, 10000}, "1.0.0.9999", true},  // still texts: "9999" sorts after "10000"
  };
  for (const auto& c : cases) {
    ElfLayout layout;
    layout.version = c.file;
    writeFile(path("Other"), elfFile(layout));
    // An empty address is enough here because only IsNewerVersion is called, and it reads the file
    // in the program folder.
    const TCmAutoUpdateWarning w(QString(), 3, &closeForUpdate, options());
    EXPECT_EQ(w.IsNewerVersion("Other", c.offered), c.newer)
        << c.file[0] << '.' << c.file[1] << '.' << c.file[2] << '.' << c.file[3] << " against "
        << c.offered;
  }
  // A file without a version, and a missing file with or without an extension, never count as
  // older.
  writeFile(path("Plain"), "no version here");
  const TCmAutoUpdateWarning w(QString(), 3, &closeForUpdate, options());
  EXPECT_FALSE(w.IsNewerVersion("Plain", "9.9.9.9"));
  EXPECT_FALSE(w.IsNewerVersion("Missing", "9.9.9.9"));
  EXPECT_FALSE(w.IsNewerVersion("Missing.exe", "9.9.9.9"));
  // A file named as listed, extension included, is the one read.
  writeFile(path("Plain.exe"), elfFile());
  // The name is used as given, so the version found depends on which of the two files is named.
  EXPECT_TRUE(w.IsNewerVersion("Plain.exe", "1.0.0.13"));
  EXPECT_FALSE(w.IsNewerVersion("Plain", "1.0.0.13"));
}

// Each case gets a fresh server and dialog script, and the user answers No. Only the first newer
// entry whose module id parses as 3 is asked about. A .exe extension in any case is dropped from
// the executable's name, but the rest of the name must match in case. Element names must match in
// case, and nested elements are ignored.
TEST_F(UpdateCheck, AsksOnlyForTheFirstNewerEntryOfThisModule) {
  writeFile(path("Plain"), "no version here");
  const struct {
    const char* name;
    QByteArray body;
    const char* asked;  // nullptr: no question
  } cases[] = {
      {"equal version", list(program("3", "1.0.0.12")), nullptr},
      {"older build", list(program("3", "1.0.0.9")), nullptr},
      {"newer release", list(program("3", "1.0.1.0")), "1.0.1.0"},
      {"five-digit build", list(program("3", "1.0.0.10000")), "1.0.0.10000"},
      {"another module", list(program("4", "9.0.0.0")), nullptr},
      {"another module first", list(program("4", "9.0.0.0") + program("3", "1.0.2.0")), "1.0.2.0"},
      {"two entries, the first older", list(program("3", "1.0.0.9") + program("3", "1.0.2.0")),
       "1.0.2.0"},
      {"two entries, both newer", list(program("3", "1.0.1.0") + program("3", "1.0.5.0")),
       "1.0.1.0"},
      {"no version", list(program("3", "")), nullptr},
      {"id not a number", list(program("3x", "9.0.0.0")), nullptr},
      {"id with zeros and blanks", list(program(" 03 ", "1.0.1.0")), "1.0.1.0"},
      // The list names the Windows executables; the program here has no extension.
      {"name with .exe", list(program("3", "1.0.1.0", "Acessos.exe")), "1.0.1.0"},
      {"name with .EXE", list(program("3", "1.0.1.0", "Acessos.EXE")), "1.0.1.0"},
      {"name in other case", list(program("3", "1.0.1.0", "acessos.exe")), nullptr},
      {"name with another extension", list(program("3", "1.0.1.0", "Acessos.dll")), nullptr},
      {"extension only", list(program("3", "1.0.1.0", ".exe")), nullptr},
      {"executable missing", list(program("3", "9.0.0.0", "Missing")), nullptr},
      {"executable without a version", list(program("3", "9.0.0.0", "Plain")), nullptr},
      {"names compared with case",
       list("<programa><Codigo>3</Codigo><versao>9.0.0.0</versao>"
            "<executavel>Acessos</executavel></programa>"),
       nullptr},
      {"other elements and nesting ignored",
       list("<programa><extra><codigo>4</codigo></extra><codigo>3</codigo>"
            "<versao>1.0.3.0</versao><executavel>Acessos</executavel></programa>"),
       "1.0.3.0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LocalHttpServer server(c.body);
    ScriptedDialogs dialogs;
    if (c.asked) dialogs.expectMessage(kQuestion, MsgButton::No);
    check(server.host());
    // Every case makes exactly one request, whether or not a question follows.
    EXPECT_EQ(server.requests(), 1);
    if (c.asked) {
      ASSERT_EQ(dialogs.shown().size(), 1u);
      EXPECT_EQ(dialogs.shown()[0].text,
                QStringLiteral("Uma nova versão (") + c.asked +
                    ") deste software está disponivel para download.\nDeseja atualizar agora?");
    }
    EXPECT_FALSE(closeForUpdate);
    EXPECT_TRUE(started.isEmpty());
  }
}

// With Yes, the updater in the program folder is started and the program is told to close, even
// when startUpdater reports that the updater did not start.
TEST_F(UpdateCheck, YesStartsTheUpdaterAndClosesEvenWhenItCannotStart) {
  for (bool starts : {true, false}) {
    SCOPED_TRACE(starts);
    closeForUpdate = false;
    started.clear();
    updaterStarts = starts;
    LocalHttpServer server(list(program("3", "1.0.1.0")));
    ScriptedDialogs dialogs;
    dialogs.expectMessage(kQuestion, MsgButton::Yes).expectMessage(kClosing, MsgButton::Ok);
    check(server.host());
    ASSERT_EQ(dialogs.shown().size(), 2u);
    const pf::MessageRequest& question = dialogs.shown()[0];
    EXPECT_EQ(question.title, QStringLiteral("Aviso para atualização automática"));
    EXPECT_EQ(question.kind, pf::MsgKind::Confirmation);
    EXPECT_EQ(question.buttons, (std::vector<MsgButton>{MsgButton::Yes, MsgButton::No}));
    const pf::MessageRequest& closing = dialogs.shown()[1];
    EXPECT_EQ(closing.text, kClosing);
    EXPECT_EQ(closing.title, QStringLiteral("Aviso de encerramento de sistema"));
    EXPECT_EQ(closing.kind, pf::MsgKind::Warning);
    EXPECT_EQ(closing.buttons, std::vector<MsgButton>{MsgButton::Ok});
    EXPECT_EQ(started, QStringList{path("Auto.exe")});
    EXPECT_TRUE(closeForUpdate);
  }
}

// With a 500 ms transfer timeout, bad bodies, error and redirect statuses, a hang-up and a server
// that never answers must each end within 3 s. None of them may show a question that leads to
// closing.
TEST_F(UpdateCheck, FailuresEndSilentlyAndBounded) {
  const QByteArray newer = list(program("3", "1.0.1.0"));
  const struct {
    const char* name;
    QByteArray body;
    LocalHttpServer::Mode mode;
    int status;
  } cases[] = {
      {"empty body", {}, LocalHttpServer::Mode::Reply, 200},
      {"blanks only", "  \n", LocalHttpServer::Mode::Reply, 200},
      {"not XML", "versao=1.0.1.0", LocalHttpServer::Mode::Reply, 200},
      {"malformed", "<programas><programa><codigo>3</versao></programas>",
       LocalHttpServer::Mode::Reply, 200},
      {"truncated after a newer entry",
       "<programas>" + program("3", "1.0.1.0") + "<programa><codigo>4",
       LocalHttpServer::Mode::Reply, 200},
      {"content after the list", newer + "<programas/>", LocalHttpServer::Mode::Reply, 200},
      {"not found", newer, LocalHttpServer::Mode::Reply, 404},
      {"server error", newer, LocalHttpServer::Mode::Reply, 500},
      {"redirect", newer, LocalHttpServer::Mode::Reply, 302},
      {"hang-up", {}, LocalHttpServer::Mode::Hangup, 0},
      {"never answers", newer, LocalHttpServer::Mode::Silent, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LocalHttpServer server(c.body, c.mode, c.status);
    ScriptedDialogs dialogs;
    QElapsedTimer clock;
    clock.start();
    check(server.host(), 500);
    EXPECT_LT(clock.elapsed(), 3000);
    EXPECT_EQ(server.requests(), 1);
    EXPECT_FALSE(closeForUpdate);
  }
  // Nothing listening at all.
  int port = 0;
  {
    // The server is destroyed at the end of this scope, so its port has no listener when the check
    // connects; host() is "address:port", and the part after the colon is the port.
    LocalHttpServer gone;
    port = gone.host().section(u':', 1).toInt();
  }
  ScriptedDialogs dialogs;
  check(QStringLiteral("127.0.0.1:%1").arg(port), 500);
  EXPECT_FALSE(closeForUpdate);
}

// The check against FullBacklog's host must end within 2 s although the transfer timeout is 10 s,
// so connecting is bounded on its own.
TEST_F(UpdateCheck, ConnectingGivesUpLongBeforeTheTransferTimeOut) {
  FullBacklog host;
  ScriptedDialogs dialogs;
  QElapsedTimer clock;
  clock.start();
  check(host.host(), 10000);
  EXPECT_LT(clock.elapsed(), 2000);
  EXPECT_FALSE(closeForUpdate);
}

TEST(RunElevated, StartsTheProgramWithoutWaiting) {
  app();
  QTemporaryDir dir;
  const QString updater = QDir(dir.path()).filePath("Auto.exe");
  // The script touches a file in its working directory, so the file appearing beside it shows the
  // updater runs in its own folder; RunElevated has returned true before that.
  writeFile(updater, "#!/bin/sh\ntouch started\n");
  // Without the owner's execute bit the script cannot be run at all.
  QFile::setPermissions(updater, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  EXPECT_TRUE(RunElevated(nullptr, updater, QString()));
  // It runs in its own folder.
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return QFile::exists(QDir(dir.path()).filePath("started")); }, 5000));

  const QString plain = QDir(dir.path()).filePath("Plain.exe");
  writeFile(plain, "not a program");
  // A file that is not a program, and one that does not exist, both make RunElevated return false.
  EXPECT_FALSE(RunElevated(nullptr, plain, QString()));
  EXPECT_FALSE(RunElevated(nullptr, QDir(dir.path()).filePath("Missing.exe"), QString()));
}

class UpdateThread : public UpdateCheck {
 protected:
  // The thread, the queued question and the shutdown callback all need a running QCoreApplication.
  void SetUp() override {
    UpdateCheck::SetUp();
    app();
  }

  // Starts the check of module 3 against `host` on the update thread.
  QPointer<TThreadAutoUpdate> start(const QString& host, int transferTimeoutMs = 3000) {
    return TThreadAutoUpdate::Start(
        &closeForUpdate,
        [this, host, o = options(transferTimeoutMs)](const std::atomic<bool>& stop) mutable {
          o.stop = &stop;
          CheckForUpdate(&closeForUpdate, 3, host, o);
        },
        [this] {
          ++shutdowns;
          // Records whether the shutdown ran on the application's thread, which owns the window.
          shutdownOnUiThread = QThread::currentThread() == app().thread();
        });
  }

  int shutdowns = 0;
  bool shutdownOnUiThread = false;
};

// The work runs on another thread with a nice value one higher than the UI thread's, and no higher
// than the maximum of 19. The UI thread keeps its priority. The thread deletes itself when done,
// and without an accepted update there is no shutdown.
TEST_F(UpdateThread, RunsOneStepBelowNormalAndFreesItself) {
  const int uiNice = threadNice();
  std::atomic<int> workNice{-100};
  std::atomic<bool> onOtherThread{false};
  QPointer<TThreadAutoUpdate> thread = TThreadAutoUpdate::Start(
      &closeForUpdate,
      [&](const std::atomic<bool>&) {
        workNice = threadNice();
        onOtherThread = QThread::currentThread() != app().thread();
      },
      [this] { ++shutdowns; });
  EXPECT_TRUE(QTest::qWaitFor([&] { return thread.isNull(); }, 5000));
  EXPECT_TRUE(onOtherThread);
  EXPECT_EQ(workNice, uiNice < 19 ? uiNice + 1 : uiNice);
  EXPECT_EQ(threadNice(), uiNice);
  EXPECT_EQ(shutdowns, 0);
}

// An accepted update calls the shutdown exactly once, and on the UI thread, even though the check
// ran on the worker.
TEST_F(UpdateThread, AnAcceptedUpdateShutsDownOnTheUiThread) {
  LocalHttpServer server(list(program("3", "1.0.1.0")));
  ScriptedDialogs dialogs;
  dialogs.expectMessage(kQuestion, MsgButton::Yes).expectMessage(kClosing, MsgButton::Ok);
  QPointer<TThreadAutoUpdate> thread = start(server.host());
  EXPECT_TRUE(QTest::qWaitFor([&] { return thread.isNull(); }, 5000));
  EXPECT_TRUE(closeForUpdate);
  EXPECT_EQ(started, QStringList{path("Auto.exe")});
  EXPECT_EQ(shutdowns, 1);
  EXPECT_TRUE(shutdownOnUiThread);
}

TEST_F(UpdateThread, ADeclinedUpdateLeavesTheProgramRunning) {
  LocalHttpServer server(list(program("3", "1.0.1.0")));
  ScriptedDialogs dialogs;
  dialogs.expectMessage(kQuestion, MsgButton::No);
  QPointer<TThreadAutoUpdate> thread = start(server.host());
  EXPECT_TRUE(QTest::qWaitFor([&] { return thread.isNull(); }, 5000));
  EXPECT_FALSE(closeForUpdate);
  EXPECT_EQ(shutdowns, 0);
}

// A timer ticking every 10 ms on the UI thread keeps advancing while the worker waits on a server
// that never answers, so the wait does not block the event loop; the 400 ms timeout then ends the
// thread.
TEST_F(UpdateThread, ASilentServerDoesNotHoldUpTheWindow) {
  LocalHttpServer server({}, LocalHttpServer::Mode::Silent);
  ScriptedDialogs dialogs;
  int ticks = 0;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
  timer.start(10);
  QPointer<TThreadAutoUpdate> thread = start(server.host(), 400);
  EXPECT_TRUE(QTest::qWaitFor([&] { return server.requests() == 1; }, 5000));
  const int ticksWhileWaiting = ticks;
  EXPECT_TRUE(QTest::qWaitFor([&] { return ticks > ticksWhileWaiting + 3; }, 5000));
  EXPECT_FALSE(thread.isNull());  // still waiting for the answer
  EXPECT_TRUE(QTest::qWaitFor([&] { return thread.isNull(); }, 5000));
  EXPECT_FALSE(closeForUpdate);
  EXPECT_EQ(shutdowns, 0);
}

// Despite a 10 s transfer timeout, cancelling must return within 2 s.
TEST_F(UpdateThread, CancelEndsAWaitingCheckAtOnce) {
  LocalHttpServer server({}, LocalHttpServer::Mode::Silent);
  ScriptedDialogs dialogs;
  QPointer<TThreadAutoUpdate> thread = start(server.host(), 10000);
  EXPECT_TRUE(QTest::qWaitFor([&] { return server.requests() == 1; }, 5000));
  QElapsedTimer clock;
  clock.start();
  thread->cancelAndWait();
  EXPECT_LT(clock.elapsed(), 2000);
  EXPECT_TRUE(QTest::qWaitFor([&] { return thread.isNull(); }, 5000));
  EXPECT_EQ(shutdowns, 0);
}

// The question is posted to this thread, which is busy waiting in cancelAndWait().
TEST_F(UpdateThread, CancelAnswersAPendingQuestionWithoutShowingIt) {
  LocalHttpServer server(list(program("3", "1.0.1.0")));
  ScriptedDialogs dialogs;
  QPointer<TThreadAutoUpdate> thread = start(server.host());
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // A busy wait with yield instead of qWaitFor, so that this thread's event loop does not run and
  // handle the posted question before cancelAndWait.
  while (server.requests() == 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::yield();
  ASSERT_EQ(server.requests(), 1);
  thread->cancelAndWait();
  EXPECT_TRUE(dialogs.shown().empty());
  EXPECT_FALSE(closeForUpdate);
  EXPECT_TRUE(started.isEmpty());
  EXPECT_TRUE(QTest::qWaitFor([&] { return thread.isNull(); }, 5000));
  EXPECT_EQ(shutdowns, 0);
}
