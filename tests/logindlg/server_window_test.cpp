/*
 * Tests server selection. SelectServer reads DATABASENAME from the CONNECTION section of
 * connection.ini and tries to connect to it. If that fails, it asks whether to retry before
 * opening TClsLoginServer. The fixture's module skips its own connect steps, so dbMain stays
 * closed until select() runs. VersionClass records the owner of each version object it creates,
 * and the CheckVersion hook logs every name it checks and refuses while refuse_ is set. The tests
 * script the question and the window through ScriptedDialogs, then check the connection, the names
 * checked and the bytes of the ini file.
 */
#include "LoginDlgFixture.h"

#include "login/CmAppGlobals.h"
#include "login/CmLoginServer.h"

#include "support/ScriptedDialogs.h"
#include "support/SilentServer.h"

#include "app/dtmUserVersion.h"
#include "controls/CmCommon.h"
#include "controls/CmStatusBar.h"
#include "platform/Database.h"
#include "platform/IniFile.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <stdexcept>

using pf::MsgButton;
using testing_support::ScriptedDialogs;
using testing_support::TempDatabase;

namespace {

// The retry question: Yes keeps or opens the window, and No ends the selection with select()
// returning false.
const char* kRetry = "Não foi possível conectar o banco de dados, deseja tentar novamente?";

// A module whose construction leaves dbMain alone: the test runs server selection.
std::unique_ptr<TClsDBDataModule> bareModule() {
  // Both steps return true without doing anything, so creating the module neither connects nor
  // logs in.
  TConnectSteps steps;
  steps.SelectServer = [](TClsDBDataModule&) { return true; };
  steps.RunLogin = [](TClsDBDataModule&) { return true; };
  return TClsDataModule::Create<TClsDBDataModule>(nullptr, steps);
}

class ServerWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    ini_ = QDir(dir_.path()).filePath("connection.ini");
    module_ = bareModule();
    // Gives dbMain the temporary database's parameters, so connecting to that database's name can
    // succeed.
    module_->dbMain->setParams(tmp_.connectParams());
    // Names each version object and records its owner, so a test can tell which object, such as
    // the window, owned it.
    VersionClass = [this](QObject* owner) {
      auto* version = new QObject(owner);
      version->setObjectName("version");
      owners_ << owner;
      return version;
    };
    hooks_.ConnectionIni = ini_;
    // While the check runs, the object passed in must be the one published in CurrentVersion;
    // TearDown expects that global to be cleared afterwards.
    hooks_.CheckVersion = [this](QObject* version, const QString& name) {
      EXPECT_EQ(version, CurrentVersion);
      checked_ << name;
      return !refuse_;
    };
  }
  void TearDown() override {
    VersionClass = nullptr;
    EXPECT_EQ(CurrentVersion, nullptr);  // freed after every check
  }

  QString stored() const { return pf::IniFile(ini_).readString("CONNECTION", "DATABASENAME"); }
  void store(const QString& name) {
    pf::IniFile(ini_).writeString("CONNECTION", "DATABASENAME", name);
  }
  // Returns the raw bytes, or an empty array when the file cannot be opened, so a test can compare
  // them with what it wrote.
  QByteArray iniBytes() const {
    QFile f(ini_);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  bool select() { return SelectServer(*module_, hooks_); }

  TempDatabase tmp_;
  QTemporaryDir dir_;
  QString ini_;
  std::unique_ptr<TClsDBDataModule> module_;
  TServerSelectionHooks hooks_;
  QList<QObject*> owners_;
  QStringList checked_;
  bool refuse_ = false;
};

// Shows the dialog that ScriptedDialogs hands in and returns it as the server window.
TClsLoginServer& shown(QDialog& d) {
  auto& w = static_cast<TClsLoginServer&>(d);
  w.show();
  return w;
}

}  // namespace

TEST_F(ServerWindow, ControlsAsTheUserSeesThem) {
  ServerSelectionRules rules(module_->dbMain, ini_);
  TClsLoginServer w(rules);
  EXPECT_EQ(w.windowTitle(), QStringLiteral("Login"));
  EXPECT_FALSE(w.windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_EQ(w.lblServidor->text(), QStringLiteral("Servidor:"));
  EXPECT_EQ(w.btCreateDB->text(), QStringLiteral("Criar Banco de Dados..."));
  EXPECT_EQ(w.btConectar->text(), QStringLiteral("C&onectar"));
  EXPECT_EQ(w.btCancelar->text(), QStringLiteral("&Cancelar"));
  EXPECT_EQ(ControlHint(w.edtServidor),
            QStringLiteral("<nome servidor>:<caminho do bando de dados>"));
  EXPECT_EQ(ControlHint(w.btConectar), QStringLiteral("Conectar-se ao banco de dados"));
  EXPECT_EQ(ControlHint(w.btCancelar), QStringLiteral("Cancelar Conexão"));
  EXPECT_EQ(w.CancelButton(), w.btCancelar);
  w.show();
  EXPECT_TRUE(w.btCreateDB->isVisible());  // a version class is registered
  EXPECT_EQ(logindlg_test::tabOrder(w),
            QStringList({"edtServidor", "btCreateDB", "btConectar", "btCancelar"}));
  w.reject();

  // Without a registered VersionClass, the create-database button stays hidden.
  VersionClass = nullptr;
  TClsLoginServer without(rules);
  without.show();
  EXPECT_FALSE(without.btCreateDB->isVisible());
  without.reject();
}

// The focused control's hint shows whole in the status bar, the longest one included.
TEST_F(ServerWindow, HintsShowWholeInTheStatusBar) {
  TCmFocusController::Instance().setTracking(true);
  ServerSelectionRules rules(module_->dbMain, ini_);
  TClsLoginServer w(rules);
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  // Activating the window lets the edit take focus, which the focus controller then reports to the
  // status bar.
  QApplication::setActiveWindow(&w);
  ASSERT_TRUE(QTest::qWaitFor([&] { return w.edtServidor->hasFocus(); }));
  QLabel* panel = w.Info->Panel(1);
  for (QWidget* control :
       std::initializer_list<QWidget*>{w.edtServidor, w.btCreateDB, w.btConectar, w.btCancelar}) {
    ASSERT_TRUE(QTest::qWaitFor([&] { return control->hasFocus(); }))
        << control->objectName().toStdString();
    EXPECT_EQ(panel->text(), ControlHint(control));
    // The panel must be at least as wide as the text's pixel advance, so no hint is cut off.
    EXPECT_GE(panel->contentsRect().width(), panel->fontMetrics().horizontalAdvance(panel->text()))
        << panel->text().toStdString();
    // Tab moves focus to the next control in the tab order checked by the previous test.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  }
  w.reject();
}

TEST_F(ServerWindow, MissingFileOpensTheWindowEmptyAndStoresTheConnectedName) {
  ScriptedDialogs dialogs;
  dialogs.expectDialog("ClsLoginServer", [&](QDialog& d) {
    TClsLoginServer& w = shown(d);
    EXPECT_TRUE(w.edtServidor->text().isEmpty());
    EXPECT_TRUE(w.lblServerName->text().isEmpty());
    EXPECT_EQ(w.focusWidget(), w.edtServidor);
    // The temporary database's name is typed; connecting closes the window, and the name goes
    // through the version check once.
    QTest::keyClicks(w.edtServidor, tmp_.name());
    QTest::mouseClick(w.btConectar, Qt::LeftButton);
    EXPECT_FALSE(w.isVisible());
    return w.result();
  });
  EXPECT_TRUE(select());
  EXPECT_TRUE(module_->dbMain->connected());
  EXPECT_EQ(checked_, QStringList({tmp_.name()}));
  ASSERT_EQ(owners_.size(), 1);
  EXPECT_EQ(owners_[0]->objectName(), QStringLiteral("ClsLoginServer"));  // owned by the window
  // The name is written to the ini file only after the connection succeeds.
  EXPECT_EQ(stored(), tmp_.name());
}

TEST_F(ServerWindow, StoredNameConnectsWithoutTheWindow) {
  store(tmp_.name());
  ScriptedDialogs none;
  // A stored name that connects opens no window and asks no question.
  EXPECT_TRUE(select());
  EXPECT_TRUE(module_->dbMain->connected());
}

TEST_F(ServerWindow, StoredNameThatFailsAsksAndYesOpensTheWindowWithIt) {
  store("/no/such/base.fdb");
  ScriptedDialogs dialogs;
  dialogs.expectMessage(kRetry, MsgButton::Yes).expectDialog("ClsLoginServer", [](QDialog& d) {
    TClsLoginServer& w = shown(d);
    EXPECT_EQ(w.edtServidor->text(), QStringLiteral("/no/such/base.fdb"));
    EXPECT_EQ(w.lblServerName->text(), QStringLiteral("/no/such/base.fdb"));
    QTest::mouseClick(w.btCancelar, Qt::LeftButton);
    EXPECT_FALSE(w.isVisible());
    return w.result();
  });
  // Cancelling the window makes select() fail, and the stored name stays unchanged.
  EXPECT_FALSE(select());
  EXPECT_EQ(stored(), QStringLiteral("/no/such/base.fdb"));

  ScriptedDialogs no;
  no.expectMessage(kRetry, MsgButton::No);  // No: no window, the program ends
  EXPECT_FALSE(select());
}

TEST_F(ServerWindow, TypedNamesThatCannotBeUsed) {
  const QString notADatabase = QDir(dir_.path()).filePath("text.fdb");
  {
    QFile f(notADatabase);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("this is not a database\n");
  }
  ScriptedDialogs dialogs;
  dialogs.expectDialog("ClsLoginServer", [&](QDialog& d) {
    TClsLoginServer& w = shown(d);
    // The blank name gets the type-a-server message; the other tries fail to connect or fail the
    // version check, and each is answered Yes.
    struct Try {
      QString typed;
      bool refused;
    } tries[] = {{"   ", false},
                 {notADatabase, false},
                 {"127.0.0.2:/srv/base.fdb", false},  // no server answers there
                 {tmp_.name(), true}};                // refused by the version check
    for (const Try& t : tries) {
      // refuse_ is still true after the loop, so the final click with the real name is refused
      // too; that is why the name is checked twice.
      refuse_ = t.refused;
      w.edtServidor->setText(t.typed);
      QTest::mouseClick(w.btConectar, Qt::LeftButton);
      EXPECT_TRUE(w.isVisible()) << t.typed.toStdString();  // Yes: stay
      EXPECT_EQ(w.focusWidget(), w.edtServidor);
    }
    w.edtServidor->setText(tmp_.name());
    QTest::mouseClick(w.btConectar, Qt::LeftButton);  // No: the window closes
    EXPECT_FALSE(w.isVisible());
    return w.result();
  });
  // Messages are queued in order: the blank-name message, retry questions answered Yes for the
  // loop, and one answered No for the final click.
  dialogs.expectMessage("Digite o Servidor.").expectMessage(kRetry, MsgButton::Yes);
  for (int i = 0; i < 3; ++i) dialogs.expectMessage(kRetry, MsgButton::Yes);
  dialogs.expectMessage(kRetry, MsgButton::No);
  EXPECT_FALSE(select());
  EXPECT_FALSE(module_->dbMain->connected());
  EXPECT_FALSE(checked_.contains("   "));  // blanks never reach the version check
  EXPECT_EQ(checked_.count(tmp_.name()), 2);
  EXPECT_FALSE(QFile::exists(ini_));  // nothing was stored
  // A connection attempt to a file that is not a database leaves its bytes untouched.
  QFile f(notADatabase);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), QByteArray("this is not a database\n"));
}

TEST_F(ServerWindow, NameWithSurroundingBlanksIsUsedAndStoredAsTyped) {
  TempDatabase server(TempDatabase::Kind::Server);
  module_->dbMain->setParams(server.connectParams());
  // The padded name goes to the version check and to the ini file exactly as typed.
  const QString padded = "  " + server.name();  // the client trims the host part
  ScriptedDialogs dialogs;
  dialogs.expectDialog("ClsLoginServer", [&](QDialog& d) {
    TClsLoginServer& w = shown(d);
    w.edtServidor->setText(padded);
    QTest::mouseClick(w.btConectar, Qt::LeftButton);
    return w.result();
  });
  EXPECT_TRUE(select());
  EXPECT_EQ(checked_, QStringList({padded}));
  EXPECT_TRUE(iniBytes().contains("DATABASENAME=" + padded.toLatin1()));
  // Closes the connection while this test's server database still exists.
  module_->dbMain->close();
}

TEST_F(ServerWindow, CreatedDatabaseFillsTheFieldAndConnectsNothing) {
  ScriptedDialogs dialogs;
  int opened = 0;
  // The first call returns a result that was not created, which leaves the field alone; the second
  // fills the field with server and path joined by ':'.
  hooks_.CreateDataBase = [&](QWidget* owner) {
    EXPECT_EQ(owner->objectName(), QStringLiteral("ClsLoginServer"));
    ++opened;
    return opened == 1 ? TCreatedDatabase{false, "x", "y"}
                       : TCreatedDatabase{true, "srv", "C:\\dados\\nova.gdb"};
  };
  dialogs.expectDialog("ClsLoginServer", [&](QDialog& d) {
    TClsLoginServer& w = shown(d);
    w.edtServidor->setText("antes");
    QTest::mouseClick(w.btCreateDB, Qt::LeftButton);
    EXPECT_EQ(w.edtServidor->text(), QStringLiteral("antes"));  // closed without creating
    QTest::mouseClick(w.btCreateDB, Qt::LeftButton);
    EXPECT_EQ(w.edtServidor->text(), QStringLiteral("srv:C:\\dados\\nova.gdb"));
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(module_->dbMain->connected());
    // Creating a database neither connects nor runs the version check.
    EXPECT_TRUE(checked_.isEmpty());
    w.reject();
    return w.result();
  });
  EXPECT_FALSE(select());
  EXPECT_EQ(opened, 2);
  // Nothing connected, so nothing was written to the ini file.
  EXPECT_FALSE(QFile::exists(ini_));
}

TEST_F(ServerWindow, UnreadableConnectionFiles) {
  struct Case {
    const char* what;
    QByteArray content;
    // Only the long line yields a name; connecting to it fails, the retry question is answered
    // Yes, and the window opens holding that name; the other cases open the window empty without
    // asking.
    bool asks;
  } cases[] = {
      {"empty", QByteArray(), false},
      {"garbage", QByteArray("\x00\xFF\xFE\x01[[[\n=\x80\x81", 11), false},
      {"long line", "[CONNECTION]\r\nDATABASENAME=" + QByteArray(100000, 'x') + "\r\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    {
      QFile f(ini_);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
      f.write(c.content);
    }
    ScriptedDialogs dialogs;
    if (c.asks) dialogs.expectMessage(kRetry, MsgButton::Yes);
    dialogs.expectDialog("ClsLoginServer", [&](QDialog& d) {
      TClsLoginServer& w = shown(d);
      EXPECT_EQ(w.edtServidor->text().isEmpty(), !c.asks);
      w.reject();
      return w.result();
    });
    EXPECT_FALSE(select());
    EXPECT_EQ(iniBytes(), c.content);  // left as it was
  }
}

TEST_F(ServerWindow, FailingVersionCheckFreesItsObjectAndAsks) {
  QPointer<QObject> version;
  // The hook throws after recording the object, so the test can check that a failing check still
  // frees it.
  hooks_.CheckVersion = [&](QObject* v, const QString&) -> bool {
    version = v;
    throw std::runtime_error("script failed");
  };
  store(tmp_.name());
  ScriptedDialogs dialogs;
  dialogs.expectMessage(kRetry, MsgButton::No);
  EXPECT_FALSE(select());
  // The version object was deleted and CurrentVersion was reset, even though the check threw.
  EXPECT_TRUE(version.isNull());
  EXPECT_EQ(CurrentVersion, nullptr);
  EXPECT_FALSE(module_->dbMain->connected());
}

TEST_F(ServerWindow, SilentServerFailsTheVersionCheckSoonAndTheQuestionSaysWhy) {
  testing_support::SilentServer silent;
  ASSERT_NE(silent.port(), 0);
  // Sets a 2-second default connect timeout for this test and restores 15 when the scope ends,
  // even if an assertion returns early.
  struct Timeout {
    Timeout() { pf::Database::setDefaultConnectTimeout(2); }
    ~Timeout() { pf::Database::setDefaultConnectTimeout(15); }
  } shortTimeout;
  VersionClass = [](QObject* owner) { return new TdmUserVersion(owner); };
  // A null hook makes selection use the program's own check through TdmUserVersion.
  hooks_.CheckVersion = nullptr;  // the program's own check, which attaches first
  // The host and port come before the ':' and the path after it, so the attach goes to the
  // listener that never answers.
  store(QStringLiteral("127.0.0.1/%1:/srv/base.fdb").arg(silent.port()));

  ScriptedDialogs dialogs;
  dialogs.expectMessage(kRetry, MsgButton::No);
  QElapsedTimer clock;
  clock.start();
  EXPECT_FALSE(select());
  // With the 2-second timeout, the whole selection must end well within 10 s.
  EXPECT_LT(clock.elapsed(), 10000);
  ASSERT_EQ(dialogs.shown().size(), 1u);
  const QString question = dialogs.shown()[0].text;
  // The question holds the retry text, a newline, and then a reason that is not blank.
  EXPECT_TRUE(question.startsWith(QString::fromUtf8(kRetry) + u'\n')) << question.toStdString();
  EXPECT_FALSE(question.section(u'\n', 1).trimmed().isEmpty()) << question.toStdString();
  EXPECT_FALSE(module_->dbMain->connected());
}
