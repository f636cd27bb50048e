// The program as a process: how it ends on SIGTERM and SIGINT, and its exit status.
#include "support/TestDb.h"

#include "platform/Database.h"
#include "platform/Sql.h"
#include "platform/Transaction.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>

using testing_support::readCommittedParams;
using testing_support::sysdbaPassword;
using testing_support::testServer;

namespace {

// The program copied into a folder of its own, beside a connection.ini that names a
// demonstration database: on the test server, or embedded in the program's process.
class ProgramProcess : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new QTemporaryDir;
    ASSERT_TRUE(folder_->isValid());
    // The server may run as another user: let it write here.
    QFile::setPermissions(folder_->path(), QFileDevice::Permissions(0x7777));
    database_ = testServer() + u':' + QDir(folder_->path()).filePath("acessos.fdb");
    QProcess tool;
    tool.start(QStringLiteral(ACESSOS_DB), {"create", database_, "--demo"});
    ASSERT_TRUE(tool.waitForFinished(120000));
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    embedded_ = QDir(folder_->path()).filePath("embutido.fdb");
    tool.start(QStringLiteral(ACESSOS_DB), {"create", embedded_, "--demo"});
    ASSERT_TRUE(tool.waitForFinished(120000));
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    program_ = QDir(folder_->path()).filePath("Acessos");
    ASSERT_TRUE(QFile::copy(QStringLiteral(ACESSOS_PROGRAM), program_));
  }

  static void useDatabase(const QString& name) {
    QFile ini(QDir(folder_->path()).filePath("connection.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ini.write(("[CONNECTION]\r\nDATABASENAME=" + name + "\r\n").toUtf8());
  }

  static void TearDownTestSuite() {
    try {
      pf::Database db;
      db.setDatabaseName(database_);
      db.setParams(params());
      db.open();
      db.dropDatabase();
    } catch (...) {
    }
    delete folder_;
    folder_ = nullptr;
  }

  static QStringList params() {
    return {"user_name=SYSDBA", "password=" + sysdbaPassword(), "lc_ctype=WIN1252"};
  }

  // Starts the program with a launch argument, its settings kept in the test's folder.
  void start(QProcess& p, const QString& launch) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("HOME", folder_->path());
    env.insert("XDG_CONFIG_HOME", QDir(folder_->path()).filePath("config"));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program_, {launch});
    ASSERT_TRUE(p.waitForStarted(10000));
  }

  // Waits until the process has the embedded database's file open: its engine and
  // the engine's threads run in the program.
  static bool waitForEmbeddedAttachment(const QProcess& p) {
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(p.processId()));
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 60000 && p.state() == QProcess::Running) {
      for (const QFileInfo& fd : fds.entryInfoList(QDir::Files | QDir::System))
        if (fd.symLinkTarget() == embedded_) return true;
      QThread::msleep(100);  // polls the process's files; no signal to wait for
    }
    return false;
  }

  // Waits until the process holds a transaction on the server database: the main
  // window has opened its users, or the login window has started its transaction.
  static bool waitForWork(const QProcess& p) {
    pf::Database db;
    db.setDatabaseName(database_);
    db.setParams(params());
    db.open();
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 60000 && p.state() == QProcess::Running) {
      pf::Transaction tr;
      tr.setParams(readCommittedParams());
      tr.setDefaultDatabase(&db);
      pf::Sql sql;
      sql.setDatabase(&db);
      sql.setTransaction(&tr);
      sql.setSql(QStringLiteral("select count(*) from MON$TRANSACTIONS T join MON$ATTACHMENTS A "
                                "on A.MON$ATTACHMENT_ID = T.MON$ATTACHMENT_ID "
                                "where A.MON$REMOTE_PID = %1")
                     .arg(p.processId()));
      sql.execQuery();
      const int transactions = sql.field(0).asInteger();
      sql.close();
      tr.commit();
      if (transactions > 0) return true;
      QThread::msleep(100);  // polls a server table; no signal to wait for
    }
    return false;
  }

  static QTemporaryDir* folder_;
  static QString database_;
  static QString embedded_;
  static QString program_;
};

QTemporaryDir* ProgramProcess::folder_ = nullptr;
QString ProgramProcess::database_;
QString ProgramProcess::embedded_;
QString ProgramProcess::program_;

// Each character raised by one code, as the suite's launcher passes a user name.
QString launchName(const QString& user) {
  QString encoded;
  for (QChar c : user) encoded += QChar(c.unicode() + 1);
  return encoded;
}

}  // namespace

TEST_F(ProgramProcess, TermAndIntEndTheProgramAsClosingItsWindowDoes) {
  const struct {
    const char* name;
    int signal;
    const char* user;
    bool embedded;
    int exitCode;  // 0: a normal end; 1: no login
  } cases[] = {
      {"SIGTERM, main window", SIGTERM, "MARCIA", false, 0},
      {"SIGINT, main window", SIGINT, "ROBERTO", false, 0},
      {"SIGTERM, login window", SIGTERM, "NINGUEM", false, 1},  // an unknown launch name
      {"SIGINT, login window", SIGINT, "NINGUEM", false, 1},
      // The embedded engine's threads must not be interrupted by the signal either.
      {"SIGTERM, embedded database", SIGTERM, "MARCIA", true, 0},
      {"SIGINT, embedded database", SIGINT, "MARCIA", true, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    useDatabase(c.embedded ? embedded_ : database_);
    QProcess p;
    start(p, launchName(QString::fromLatin1(c.user)));
    ASSERT_TRUE(c.embedded ? waitForEmbeddedAttachment(p) : waitForWork(p))
        << p.readAll().toStdString();
    ::kill(static_cast<pid_t>(p.processId()), c.signal);
    const bool ended = p.waitForFinished(20000);
    EXPECT_TRUE(ended) << "still running after the signal";
    if (!ended) {
      p.kill();
      p.waitForFinished(10000);
      continue;
    }
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), c.exitCode) << p.readAll().toStdString();
  }
}
