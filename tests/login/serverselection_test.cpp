/*
 * Drives ServerSelectionRules. It reads DATABASENAME from the CONNECTION section of an ini file,
 * connects, stores the name that worked and asks whether to retry when a connection fails. The
 * fixture points the database at a throw-away database and replaces two hooks: versionCheck
 * records every name it is given and refuses when refuse_ is set, and showWindow stands in for the
 * selection window. Conectar returns whether the window should close, not whether the connection
 * succeeded, so answering No to the retry question also yields true.
 */
#include "login/ServerSelection.h"

#include "support/ScriptedDialogs.h"
#include "support/SilentServer.h"
#include "support/TestDb.h"

#include "platform/Database.h"
#include "platform/IniFile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

using pf::MsgButton;
using testing_support::ScriptedDialogs;
using testing_support::TempDatabase;

namespace {

// The retry question; a known failure reason follows it on the lines after.
const char* kRetry = "Não foi possível conectar o banco de dados, deseja tentar novamente?";

class ServerSelection : public ::testing::Test {
 protected:
  void SetUp() override {
    ini_ = QDir(dir_.path()).filePath("connection.ini");
    db_.setParams(tmp_.connectParams());
  }
  ServerSelectionRules rules() {
    ServerSelectionRules r(&db_, ini_);
    // Records each name offered for a connection and answers according to refuse_.
    r.versionCheck = [this](const QString& name) {
      checked_ << name;
      return !refuse_;
    };
    return r;
  }
  QString stored() const { return pf::IniFile(ini_).readString("CONNECTION", "DATABASENAME"); }
  // Writes bytes directly, without IniFile, to feed files IniFile would never produce.
  void writeRaw(const QByteArray& bytes) {
    QFile f(ini_);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }

  TempDatabase tmp_;
  QTemporaryDir dir_;
  QString ini_;
  pf::Database db_;
  QStringList checked_;
  bool refuse_ = false;
};

}  // namespace

TEST_F(ServerSelection, MissingFileOpensTheWindowEmptyAndStoresTheConnectedName) {
  ScriptedDialogs none;
  ServerSelectionRules r = rules();
  // Starts from a value the field cannot hold, so an empty result proves the callback ran and read
  // nothing.
  QString fieldAtShow = "unset";
  r.showWindow = [&] {
    fieldAtShow = r.ReadDatabaseName();
    EXPECT_TRUE(r.Conectar(tmp_.name()));
  };
  // With no stored name there is no failure and so no question: the window opens at once.
  EXPECT_TRUE(r.SelectServer());
  EXPECT_EQ(fieldAtShow, QString());
  EXPECT_TRUE(db_.connected());
  EXPECT_EQ(stored(), tmp_.name());
  EXPECT_EQ(checked_, QStringList({tmp_.name()}));  // checked before connecting
}

TEST_F(ServerSelection, StoredNameThatFailsAsksAndYesOpensTheWindowWithIt) {
  pf::IniFile(ini_).writeString("CONNECTION", "DATABASENAME", "/no/such/base.fdb");
  ScriptedDialogs dialogs;
  dialogs.expectMessage(kRetry, MsgButton::Yes);
  ServerSelectionRules r = rules();
  QString fieldAtShow;
  r.showWindow = [&] { fieldAtShow = r.ReadDatabaseName(); };
  // Yes reopens the window, but the callback does not connect, so selection still fails.
  EXPECT_FALSE(r.SelectServer());
  EXPECT_EQ(fieldAtShow, QStringLiteral("/no/such/base.fdb"));
  EXPECT_EQ(dialogs.shown()[0].defaultButton, MsgButton::No);
  EXPECT_EQ(dialogs.shown()[0].title, QStringLiteral("Confirmar"));

  ScriptedDialogs no;
  no.expectMessage(kRetry, MsgButton::No);
  bool shown = false;
  r.showWindow = [&] { shown = true; };
  // The same rules object is reused; No ends selection without showing the window.
  EXPECT_FALSE(r.SelectServer());
  EXPECT_FALSE(shown);
}

TEST_F(ServerSelection, TypedNames) {
  ServerSelectionRules r = rules();
  {
    ScriptedDialogs dialogs;
    dialogs.expectMessage("Digite o Servidor.").expectMessage(kRetry, MsgButton::Yes);
    // A blank name is refused before the version check and then asks whether to retry. Yes keeps
    // the window open, so Conectar returns false.
    EXPECT_FALSE(r.Conectar("   "));  // stays in the window
    EXPECT_TRUE(checked_.isEmpty());
  }
  {
    ScriptedDialogs dialogs;
    dialogs.expectMessage(kRetry, MsgButton::No);
    // No closes the window although nothing connected.
    EXPECT_TRUE(r.Conectar("/no/such/base.fdb"));  // No closes the window
    EXPECT_FALSE(db_.connected());
  }
  {
    refuse_ = true;
    ScriptedDialogs dialogs;
    dialogs.expectMessage(kRetry, MsgButton::No);
    EXPECT_TRUE(r.Conectar(" " + tmp_.name()));
    // The leading blank reaches the version check untrimmed.
    EXPECT_EQ(checked_.last(), " " + tmp_.name());  // checked as typed
    EXPECT_FALSE(db_.connected());
    EXPECT_EQ(stored(), QString());  // refused by the version check: never stored
  }
}

TEST_F(ServerSelection, NameWithSurroundingBlanksIsStoredAsTyped) {
  TempDatabase server(TempDatabase::Kind::Server);
  pf::Database db;
  db.setParams(server.connectParams());
  ServerSelectionRules r(&db, ini_);
  const QString padded = " " + server.name();  // the client trims the host part
  ScriptedDialogs none;
  // ConnectTo succeeds here with no dialog scripted, and the padded name is written to the file.
  EXPECT_TRUE(r.ConnectTo(padded));
  QFile file(ini_);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_TRUE(file.readAll().contains("DATABASENAME=" + padded.toLatin1()));  // as typed
  // Reading a profile value trims it, as the other programs of the suite do.
  EXPECT_EQ(pf::IniFile(ini_).readString("CONNECTION", "DATABASENAME"), padded.trimmed());
}

// An empty or unreadable file yields no name, so the window opens without a question. The huge but
// readable name is tried, fails and asks the question instead.
TEST_F(ServerSelection, BadFilesAndBadTargetsEndInTheQuestion) {
  struct Case {
    const char* what;
    QByteArray content;
  } files[] = {
      {"empty", QByteArray()},
      {"garbage", QByteArray("\x00\xFF\xFE\x01[[[\n=\x80\x81", 11)},
      {"long line", "[CONNECTION]\r\nDATABASENAME=" + QByteArray(100000, 'x') + "\r\n"},
  };
  for (const Case& c : files) {
    writeRaw(c.content);
    ScriptedDialogs dialogs;
    // Only the long line gets as far as a connection attempt.
    if (QByteArray(c.what) == "long line") dialogs.expectMessage(kRetry, MsgButton::No);
    ServerSelectionRules r = rules();
    bool shown = false;
    r.showWindow = [&] { shown = true; };
    EXPECT_FALSE(r.SelectServer()) << c.what;
    EXPECT_EQ(shown, QByteArray(c.what) != "long line") << c.what;
  }

  const QString notADatabase = QDir(dir_.path()).filePath("text.fdb");
  {
    QFile f(notADatabase);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("this is not a database\n");
  }
  for (const QString& target : {notADatabase, QStringLiteral("127.0.0.2:/srv/base.fdb")}) {
    ScriptedDialogs dialogs;
    dialogs.expectMessage(kRetry, MsgButton::No);
    ServerSelectionRules r = rules();
    EXPECT_TRUE(r.Conectar(target));
    EXPECT_FALSE(db_.connected());
  }
  QFile f(notADatabase);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), QByteArray("this is not a database\n"));  // nothing damaged
}

TEST_F(ServerSelection, ServerThatNeverAnswersIsGivenUpAndTheQuestionSaysWhy) {
  testing_support::SilentServer silent;
  ASSERT_NE(silent.port(), 0);
  struct Timeout {
    // Sets a 2-second connect time-out for this test and restores 15 on scope exit, even when an
    // assertion returns early.
    Timeout() { pf::Database::setDefaultConnectTimeout(2); }
    ~Timeout() { pf::Database::setDefaultConnectTimeout(15); }
  } shortTimeout;
  // Uses the host/port:path form aimed at the silent server's port.
  pf::IniFile(ini_).writeString("CONNECTION", "DATABASENAME",
                                QStringLiteral("127.0.0.1/%1:/srv/base.fdb").arg(silent.port()));

  ScriptedDialogs dialogs;
  dialogs.expectMessage(kRetry, MsgButton::No);
  ServerSelectionRules r = rules();
  QElapsedTimer clock;
  clock.start();
  EXPECT_FALSE(r.SelectServer());
  EXPECT_LT(clock.elapsed(), 10000) << "given up after the time-out, not the system's minutes";
  ASSERT_EQ(dialogs.shown().size(), 1u);
  const QStringList lines = dialogs.shown()[0].text.split(u'\n');
  ASSERT_GE(lines.size(), 2);
  EXPECT_EQ(lines[0], QString::fromUtf8(kRetry));
  EXPECT_FALSE(lines[1].trimmed().isEmpty()) << "the client's reason on a line of its own";
  // connectFailure() holds the reason shown: everything after the first line of the message,
  // compared after trimming.
  EXPECT_EQ(r.connectFailure().trimmed(), dialogs.shown()[0].text.section(u'\n', 1));
}

TEST_F(ServerSelection, RetryQuestionWithoutAKnownReasonIsTheQuestionAlone) {
  ServerSelectionRules r = rules();
  // With no failure recorded, the question stands with no reason appended.
  EXPECT_EQ(r.RetryQuestion(), QString::fromUtf8(kRetry));
  ScriptedDialogs dialogs;
  dialogs.expectMessage("Digite o Servidor.").expectMessage(kRetry, MsgButton::Yes);
  // Plants a stale reason to show that the blank-name path does not append it.
  r.setConnectFailure("stale reason");
  EXPECT_FALSE(r.Conectar("   "));
  EXPECT_EQ(dialogs.shown().at(1).text, QString::fromUtf8(kRetry)) << "a blank name has none";
}
