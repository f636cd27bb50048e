/*
 * Checks how the database module records, writes and shows exceptions. The module has no
 * connection, a clock the test sets and a temporary log root. HandleApplicationException keeps
 * each exception or database error in memory and writes it as an INI section to a file under
 * Log/EXCEPTION or Log/DBA, named after the clock's current second. A plain exception is shown in
 * a message box and a database error in the error dialog. Entries landing in an existing file get
 * a numbered suffix on their section, and entries that could not be written are written at
 * destruction.
 */
#include "DbModuleFixture.h"

#include "platform/ExceptionHook.h"
#include "validation/CmErrorHandler.h"

#include "platform/Database.h"
#include "platform/Errors.h"
#include "platform/IniFile.h"

#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QPushButton>
#include <QSet>

#include <gtest/gtest.h>

using dbmodule_test::databaseError;
using testing_support::ScriptedDialogs;

namespace {

// The 100 ms past the second leave room for later entries in the same second: 100 + 800 = 900 ms
// is still the same file.
const QDateTime kMoment(QDate(2026, 12, 11), QTime(10, 0, 0, 100));

class LogsTest : public ::testing::Test {
 protected:
  // Now reads clock_, so a test moves time by assigning clock_. The database name is set without
  // connecting so that it appears as SERVERNAME.
  void SetUp() override {
    module_ = TClsDataModule::Create<TClsDBDataModule>();
    module_->LogRoot = root_.path();
    module_->Now = [this] { return clock_; };
    module_->dbMain->setDatabaseName(QStringLiteral("srv01:/dados/kelvo.fdb"));
  }

  // Sorted by name, which for these timestamp names is time order.
  QStringList files(const QString& folder) const {
    return QDir(root_.filePath(folder)).entryList(QDir::Files, QDir::Name);
  }
  pf::IniFile log(const QString& folder, const QString& file) const {
    return pf::IniFile(root_.filePath(folder + u'/' + file));
  }
  // Each database error opens the error dialog; the drive checks it shows the newest.
  void expectErrorDialog(ScriptedDialogs& dialogs, int newestIndex) {
    dialogs.expectDialog(QStringLiteral("ClsErrorHandler"), [newestIndex](QDialog& d) {
      EXPECT_EQ(static_cast<TClsErrorHandler&>(d).CurrentIndex(), newestIndex);
      return int(QDialog::Accepted);
    });
  }

  QTemporaryDir root_;
  QDateTime clock_ = kMoment;
  std::unique_ptr<TClsDBDataModule> module_;
};

// FORMS lists the open window's title followed by a bar. No DBA file is written for a plain
// exception.
TEST_F(LogsTest, ExceptionIsRecordedLoggedAndShown) {
  QMainWindow main;
  main.setWindowTitle(QStringLiteral("Gerenciador de Usuários"));
  ScriptedDialogs dialogs;
  dialogs.expectMessage(QStringLiteral("Valor inválido"));
  module_->HandleApplicationException(std::make_exception_ptr(pf::Error("Valor inválido")));

  ASSERT_EQ(dialogs.shown().size(), 1u);
  EXPECT_EQ(dialogs.shown()[0].kind, pf::MsgKind::Error);
  EXPECT_EQ(dialogs.shown()[0].buttons, std::vector<pf::MsgButton>{pf::MsgButton::Ok});
  ASSERT_EQ(module_->Exceptions().size(), 1u);
  EXPECT_TRUE(module_->Exceptions()[0].Written);
  EXPECT_EQ(module_->Exceptions()[0].DateTime, kMoment);

  ASSERT_EQ(files("Log/EXCEPTION"), QStringList{"20261211_100000.INI"});
  const pf::IniFile ini = log("Log/EXCEPTION", "20261211_100000.INI");
  const QString section = QStringLiteral("OCORRENCIA EM 11/12/2026 10:00:00");
  EXPECT_EQ(ini.sections(), QStringList{section});
  EXPECT_EQ(ini.keys(section), (QStringList{"COMPUTERNAME", "MESSAGE", "FORMS"}));
  EXPECT_EQ(ini.readString(section, "COMPUTERNAME"), TClsDBDataModule::ComputerName());
  EXPECT_EQ(ini.readString(section, "MESSAGE"), QStringLiteral("Valor inválido"));
  EXPECT_EQ(ini.readString(section, "FORMS"), QStringLiteral("Gerenciador de Usuários|"));
  EXPECT_TRUE(files("Log/DBA").isEmpty());
}

// Two exceptions in the same second share a file, and the second gets a " (2)" section. The next
// second starts a new file, so each entry is in exactly one place.
TEST_F(LogsTest, ExceptionsInOneSecondShareAFileEachInASectionOfItsOwn) {
  ScriptedDialogs dialogs;
  dialogs.expectMessage("first").expectMessage("second").expectMessage("third");
  module_->HandleApplicationException(std::make_exception_ptr(std::runtime_error("first")));
  clock_ = kMoment.addMSecs(800);  // same second
  module_->HandleApplicationException(std::make_exception_ptr(std::runtime_error("second")));
  clock_ = kMoment.addSecs(1);
  module_->HandleApplicationException(std::make_exception_ptr(std::runtime_error("third")));

  EXPECT_EQ(files("Log/EXCEPTION"), (QStringList{"20261211_100000.INI", "20261211_100001.INI"}));
  const pf::IniFile first = log("Log/EXCEPTION", "20261211_100000.INI");
  EXPECT_EQ(first.sections(), (QStringList{"OCORRENCIA EM 11/12/2026 10:00:00",
                                           "OCORRENCIA EM 11/12/2026 10:00:00 (2)"}));
  EXPECT_EQ(first.readString("OCORRENCIA EM 11/12/2026 10:00:00", "MESSAGE"), "first");
  EXPECT_EQ(first.readString("OCORRENCIA EM 11/12/2026 10:00:00 (2)", "MESSAGE"), "second");
  EXPECT_EQ(first.keys("OCORRENCIA EM 11/12/2026 10:00:00 (2)"),
            (QStringList{"COMPUTERNAME", "MESSAGE", "FORMS"}));
  const pf::IniFile second = log("Log/EXCEPTION", "20261211_100001.INI");
  EXPECT_EQ(second.sections(), QStringList{"OCORRENCIA EM 11/12/2026 10:00:01"})
      << "every entry goes to exactly one file";
  EXPECT_EQ(module_->Exceptions().size(), 3u);
}

// Times run from 100 ms to 100 + 199 × 24 = 4876 ms, which spans seconds 0 to 4 and so gives five
// files of about 40 sections each. Comparing the message sets shows that no entry was lost or
// overwritten.
TEST_F(LogsTest, TwoHundredExceptionsInFiveSecondsAreAllKept) {
  ScriptedDialogs dialogs;
  QSet<QString> raised;
  for (int i = 0; i < 200; ++i) {
    const QString message = QStringLiteral("falha %1").arg(i);
    raised << message;
    dialogs.expectMessage(message);
    clock_ = kMoment.addMSecs(i * 24);
    module_->HandleApplicationException(std::make_exception_ptr(pf::Error(message)));
  }
  QSet<QString> logged;
  int sections = 0;
  for (const QString& name : files("Log/EXCEPTION")) {
    const pf::IniFile ini = log("Log/EXCEPTION", name);
    for (const QString& section : ini.sections()) {
      EXPECT_TRUE(section.startsWith("OCORRENCIA EM 11/12/2026 10:00:0")) << section.toStdString();
      logged << ini.readString(section, "MESSAGE");
      ++sections;
    }
  }
  EXPECT_EQ(files("Log/EXCEPTION").size(), 5);
  EXPECT_EQ(sections, 200);
  EXPECT_EQ(logged, raised);
}

// Each module numbers errors from its own list, so both produce ERROR(0). The second one,
// appending to the same file, gets the " (2)" suffix instead of overwriting the first.
TEST_F(LogsTest, TwoRunsLoggingInTheSameSecondKeepBothErrors) {
  auto other = TClsDataModule::Create<TClsDBDataModule>();  // another run of the program
  other->LogRoot = root_.path();
  other->Now = [this] { return clock_; };
  ScriptedDialogs dialogs;
  expectErrorDialog(dialogs, 0);
  expectErrorDialog(dialogs, 0);
  module_->HandleApplicationException(std::make_exception_ptr(databaseError("deste")));
  other->HandleApplicationException(std::make_exception_ptr(databaseError("do outro")));
  ASSERT_EQ(files("Log/DBA"), QStringList{"20261211_100000.INI"});
  const pf::IniFile ini = log("Log/DBA", "20261211_100000.INI");
  EXPECT_EQ(ini.sections(), (QStringList{"CABECALHO", "ERROR(0)", "ERROR(0) (2)"}));
  EXPECT_EQ(ini.readString("ERROR(0)", "MESSAGE"), "deste");
  EXPECT_EQ(ini.readString("ERROR(0) (2)", "MESSAGE"), "do outro");
}

// A file holds only the error raised in its second. ERROR(n) carries the error's position in
// DatabaseErrors, and CABECALHO's QUANTIDADE carries the count so far. A message of several lines
// is joined onto one line with a space. FORMS is empty because no window is open.
TEST_F(LogsTest, DatabaseErrorsAreNumberedByPositionAndCountedInTheHeader) {
  ScriptedDialogs dialogs;
  for (int i = 0; i < 3; ++i) expectErrorDialog(dialogs, i);
  const char* messages[] = {"lock conflict on no wait transaction",
                            "violation of PRIMARY or UNIQUE KEY constraint\n"
                            "on table \"USUARIO\"",
                            "deadlock"};
  const int codes[] = {-901, -803, -913};
  for (int i = 0; i < 3; ++i) {
    clock_ = kMoment.addSecs(i * 60);
    module_->HandleApplicationException(
        std::make_exception_ptr(databaseError(messages[i], codes[i])));
  }

  const QStringList names = files("Log/DBA");
  ASSERT_EQ(names,
            (QStringList{"20261211_100000.INI", "20261211_100100.INI", "20261211_100200.INI"}));
  const pf::IniFile third = log("Log/DBA", names[2]);
  EXPECT_EQ(third.sections(), (QStringList{"CABECALHO", "ERROR(2)"}));
  EXPECT_EQ(third.readString("CABECALHO", "QUANTIDADE"), "3");
  EXPECT_EQ(third.keys("ERROR(2)"),
            (QStringList{"COMPUTERNAME", "SERVERNAME", "DATETIME", "MESSAGE", "SQLCODE", "FORMS"}));
  EXPECT_EQ(third.readString("ERROR(2)", "SERVERNAME"), "srv01:/dados/kelvo.fdb");
  EXPECT_EQ(third.readString("ERROR(2)", "DATETIME"), "11/12/2026 10:02:00");
  EXPECT_EQ(third.readString("ERROR(2)", "MESSAGE"), "deadlock");
  EXPECT_EQ(third.readString("ERROR(2)", "SQLCODE"), "-913");
  EXPECT_EQ(third.readString("ERROR(2)", "FORMS"), "");

  const pf::IniFile second = log("Log/DBA", names[1]);
  EXPECT_EQ(second.readString("CABECALHO", "QUANTIDADE"), "2");
  EXPECT_EQ(second.readString("ERROR(1)", "MESSAGE"),
            "violation of PRIMARY or UNIQUE KEY constraint on table \"USUARIO\"")
      << "a message of several lines stays one value";
  EXPECT_EQ(module_->DatabaseErrors().size(), 3u);
  EXPECT_TRUE(files("Log/EXCEPTION").isEmpty());
}

// Both pf::Abort and a null exception_ptr are dropped: nothing is recorded or shown, and no Log
// folder is created.
TEST_F(LogsTest, AbortIsNeitherShownNorLogged) {
  ScriptedDialogs dialogs;
  module_->HandleApplicationException(std::make_exception_ptr(pf::Abort()));
  module_->HandleApplicationException(nullptr);
  EXPECT_TRUE(module_->Exceptions().empty());
  EXPECT_FALSE(QDir(root_.filePath("Log")).exists());
}

// The installed handler forwards to the module. Once the module is gone the handler is removed,
// and a later call still returns normally.
TEST_F(LogsTest, InstalledHandlerReceivesWhatReachesTheEventLoop) {
  ScriptedDialogs dialogs;
  dialogs.expectMessage("from the loop");
  ASSERT_TRUE(hasApplicationExceptionHandler());
  handleApplicationException(std::make_exception_ptr(std::logic_error("from the loop")));
  EXPECT_EQ(module_->Exceptions().size(), 1u);
  module_.reset();
  EXPECT_FALSE(hasApplicationExceptionHandler());
  EXPECT_EQ(TClsDBDataModule::Instance(), nullptr);
  handleApplicationException(std::make_exception_ptr(std::logic_error("nobody listens")));
}

// The errors are still shown and recorded, but marked unwritten. After the blocker is removed,
// destruction writes every unwritten entry to one file per folder, named after the clock at that
// moment. The sections keep the names from their original times.
TEST_F(LogsTest, UnwritableLogFolderStillShowsAndDestructionWritesWhatIsLeft) {
  // A plain file named Log: neither log folder can be created.
  {
    QFile blocker(root_.filePath("Log"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  }
  ScriptedDialogs dialogs;
  dialogs.expectMessage("disk trouble");
  expectErrorDialog(dialogs, 0);
  dialogs.expectMessage("again");
  module_->HandleApplicationException(std::make_exception_ptr(std::runtime_error("disk trouble")));
  module_->HandleApplicationException(std::make_exception_ptr(databaseError("no table", -204)));
  clock_ = kMoment.addSecs(5);
  module_->HandleApplicationException(std::make_exception_ptr(std::runtime_error("again")));
  ASSERT_EQ(module_->Exceptions().size(), 2u);
  EXPECT_FALSE(module_->Exceptions()[0].Written);
  EXPECT_FALSE(module_->DatabaseErrors()[0].Written);

  ASSERT_TRUE(QFile::remove(root_.filePath("Log")));
  clock_ = kMoment.addSecs(30);
  module_.reset();

  ASSERT_EQ(files("Log/EXCEPTION"), QStringList{"20261211_100030.INI"});
  const pf::IniFile exceptions = log("Log/EXCEPTION", "20261211_100030.INI");
  EXPECT_EQ(exceptions.sections(), (QStringList{"OCORRENCIA EM 11/12/2026 10:00:00",
                                                "OCORRENCIA EM 11/12/2026 10:00:05"}));
  EXPECT_EQ(exceptions.readString("OCORRENCIA EM 11/12/2026 10:00:05", "MESSAGE"), "again");
  ASSERT_EQ(files("Log/DBA"), QStringList{"20261211_100030.INI"});
  const pf::IniFile dba = log("Log/DBA", "20261211_100030.INI");
  EXPECT_EQ(dba.readString("CABECALHO", "QUANTIDADE"), "1");
  EXPECT_EQ(dba.readString("ERROR(0)", "MESSAGE"), "no table");
}

// Only entries still marked unwritten are written at destruction, so nothing is added here.
TEST_F(LogsTest, DestructionWritesNothingWhenAllIsWritten) {
  ScriptedDialogs dialogs;
  dialogs.expectMessage("once");
  module_->HandleApplicationException(std::make_exception_ptr(std::runtime_error("once")));
  clock_ = kMoment.addSecs(10);
  module_.reset();
  EXPECT_EQ(files("Log/EXCEPTION"), QStringList{"20261211_100000.INI"});
  EXPECT_FALSE(QDir(root_.filePath("Log/DBA")).exists());
}

// An empty message is shown and logged as an empty value, not left out: the read returns "" rather
// than its default. A long message is shown cut to 4000 characters but logged in full.
TEST_F(LogsTest, EmptyAndVeryLongMessages) {
  const QString longText = QString(100000, u'x');
  ScriptedDialogs dialogs;
  dialogs.expectMessage("").expectMessage(QString(4000, u'x'));
  expectErrorDialog(dialogs, 0);
  module_->HandleApplicationException(std::make_exception_ptr(pf::Error("")));
  clock_ = kMoment.addSecs(1);
  module_->HandleApplicationException(std::make_exception_ptr(pf::Error(longText)));
  module_->HandleApplicationException(std::make_exception_ptr(databaseError("")));

  ASSERT_EQ(dialogs.shown().size(), 2u);
  EXPECT_EQ(dialogs.shown()[0].text, "");
  EXPECT_LT(dialogs.shown()[1].text.size(), 4100) << "the box stays on the screen";
  const pf::IniFile ini = log("Log/EXCEPTION", "20261211_100001.INI");
  EXPECT_EQ(ini.readString("OCORRENCIA EM 11/12/2026 10:00:01", "MESSAGE"), longText)
      << "the log keeps the whole message";
  EXPECT_EQ(log("Log/EXCEPTION", "20261211_100000.INI")
                .readString("OCORRENCIA EM 11/12/2026 10:00:00", "MESSAGE", "missing"),
            "");
}

// An error raised while the error dialog runs is recorded and logged but opens no second window. A
// database error moves the open dialog to it, and FORMS then lists the dialog's own title.
TEST_F(LogsTest, ErrorsRaisedWhileTheErrorDialogIsOpen) {
  ScriptedDialogs dialogs;
  dialogs.expectDialog(QStringLiteral("ClsErrorHandler"), [this](QDialog& d) {
    auto& dialog = static_cast<TClsErrorHandler&>(d);
    EXPECT_EQ(dialog.CurrentIndex(), 0);
    clock_ = kMoment.addSecs(1);
    // Raised from inside the dialog's event loop: recorded and logged, no second
    // window on top; the open dialog moves to the new database error.
    module_->HandleApplicationException(std::make_exception_ptr(databaseError("second", -902)));
    module_->HandleApplicationException(std::make_exception_ptr(std::runtime_error("paint")));
    EXPECT_EQ(dialog.CurrentIndex(), 1);
    EXPECT_TRUE(dialog.bbtAnterior->isEnabled());
    return int(QDialog::Accepted);
  });
  module_->HandleApplicationException(std::make_exception_ptr(databaseError("first", -901)));

  EXPECT_EQ(module_->DatabaseErrors().size(), 2u);
  EXPECT_EQ(module_->Exceptions().size(), 1u);
  const pf::IniFile dba = log("Log/DBA", "20261211_100001.INI");
  EXPECT_EQ(dba.readString("ERROR(1)", "MESSAGE"), "second");
  const pf::IniFile exc = log("Log/EXCEPTION", "20261211_100001.INI");
  EXPECT_EQ(exc.readString("OCORRENCIA EM 11/12/2026 10:00:01", "FORMS"),
            "Erro no Banco de Dados|");

  // Once the dialog is closed, errors are shown again.
  dialogs.expectMessage("later");
  module_->HandleApplicationException(std::make_exception_ptr(std::runtime_error("later")));
}

}  // namespace
