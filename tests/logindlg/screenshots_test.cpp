// Grabs the connection and login windows to PNG files.
#include "LoginDlgFixture.h"

#include "login/CmAppGlobals.h"
#include "login/CmLogin.h"
#include "login/CmLoginConfirmUser.h"
#include "login/CmLoginServer.h"
#include "login/LoginRules.h"
#include "versioning/CmBackupAuth.h"
#include "versioning/CmControlVersion.h"

#include "support/ScriptedDialogs.h"

#include "controls/CmCommon.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

using testing_support::TempDatabase;

namespace {

QString shotsFolder() { return qEnvironmentVariable("ACESSOS_SHOTS"); }

// grab() renders the widget to a pixmap; a failed save reports the target file path.
void save(QWidget& w, const char* name) {
  const QString file = QDir(shotsFolder()).filePath(QString::fromLatin1(name) + ".png");
  EXPECT_TRUE(w.grab().save(file)) << file.toStdString();
}

// Waiting for exposure and then processing events lets the widget paint before it is captured.
void grab(QWidget& w, const char* name) {
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  QCoreApplication::processEvents();
  save(w, name);
}

}  // namespace

TEST(Screenshots, ConnectionAndLoginWindows) {
  QDir().mkpath(shotsFolder());
  // Turns on focus tracking, so the status-bar hint follows the focused control in the pictures.
  TCmFocusController::Instance().setTracking(true);
  QTemporaryDir dir;
  TempDatabase tmp(TempDatabase::Kind::Server);
  tmp.exec(logindlg_test::userSchema());
  auto module = logindlg_test::moduleOn(tmp);

  // Registering a VersionClass shows the create-database button in the server window; it is
  // cleared right after the picture.
  VersionClass = [](QObject* owner) { return new QObject(owner); };
  ServerSelectionRules rules(module->dbMain, QDir(dir.path()).filePath("connection.ini"));
  rules.WriteDatabaseName(QStringLiteral("servidor:C:\\dados\\base.fdb"));
  {
    TClsLoginServer server(rules);
    grab(server, "server_selection");
    server.reject();
  }
  VersionClass = nullptr;

  setRememberedUserFile(QDir(dir.path()).filePath("servers.ini"));
  // A remembered SUPER makes the login picture show a filled-in name with the box checked.
  SaveRememberedUser(QStringLiteral("SUPER"), true);
  {
    TClsLogin login(module->dbMain, module->trMain, module->CmSQLGlobals, 3);
    grab(login, "login");
    login.reject();
  }
  // Resets the global path before the temporary folder goes away.
  setRememberedUserFile(QString());
  {
    TClsLoginConfirmUser first(QStringLiteral("NOVATO"));
    first.show();
    // Text is typed so the masked password appears in the picture.
    first.edtPassword->setText(QStringLiteral("abc"));
    grab(first, "first_password");
  }
  {
    TClsBackupAuth question;
    grab(question, "backup_question");
  }

  logindlg_test::BackupWindowWatch watch;
  watch.onClosing = [](QWidget& w) { save(w, "backup_progress"); };
  module.reset();  // the guard counts every other attachment
  auto db = tmp.connect();
  auto other1 = tmp.connect();
  auto other2 = tmp.connect();
  TClsControlVersion guard;
  guard.Database = db.get();
  testing_support::ScriptedDialogs dialogs;
  // Two other attachments, other1 and other2, are open, so the guard reports two users.
  dialogs.expectMessage(QStringLiteral("Existe(m) 2 usuário(s) conectados."));
  guard.show();
  QTest::mouseClick(guard.btnOK, Qt::LeftButton);
  // Waits up to 10 s until the list holds both rows and the second row's first column is filled.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return guard.CmListView->topLevelItemCount() == 2 &&
               !guard.CmListView->topLevelItem(1)->text(0).isEmpty();
      },
      10000));
  guard.CmListView->setCurrentItem(guard.CmListView->topLevelItem(0));
  grab(guard, "upgrade_guard");
  // The watch saw the backup window exactly once and saved it just before it closed.
  EXPECT_EQ(watch.shown, 1);
  guard.reject();
}
