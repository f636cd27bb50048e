/*
 * Drives the login dialog TClsLogin against a temporary database built from the fixture's user
 * schema, using real key and mouse events and scripting every message box or nested dialog through
 * ScriptedDialogs. The fixture builds a data module on that database and points the
 * remembered-user store at a servers.ini in a temporary folder. It also sets ApplicationModuleId
 * to 3, the same module number each window is built with. Some tests drive a window they create
 * themselves. Others go through RunLogin, which opens the window on its own, so the test reaches
 * it inside an expectDialog callback. The checks read back the session globals, the attempt
 * counter, the main transaction's state, stored password hashes and the remembered-user settings.
 */
#include "LoginDlgFixture.h"

#include "login/CmAppGlobals.h"
#include "login/CmLogin.h"
#include "login/CmLoginConfirmUser.h"
#include "login/KelvoHash.h"
#include "login/LoginRules.h"

#include "support/ScriptedDialogs.h"

#include "data/CmIBSQL.h"
#include "data/CmSQLGlobals.h"
#include "platform/Database.h"
#include "platform/Transaction.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using logindlg_test::EncodeLaunchUserName;
using testing_support::ScriptedDialogs;
using testing_support::TempDatabase;

namespace {

// Every rejected attempt shows this message, and the scripted dialogs match it by exact text, so
// it must keep the window's wording.
const char* kIncorrect = "Login Incorreto.";

// Keys of a keyboard layout other than the test's own: each brings its character.
void typeText(QWidget* edit, const QString& text) {
  // Each character goes as a separate click with Qt::Key_unknown, so the line edit gets the
  // character only through the event text; the tests use this for letters that have no key code on
  // the test's layout.
  for (const QChar c : text)
    QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Each test gets a fresh temporary database, temporary folder and data module, so stored passwords
// and remembered names never carry over between tests.
class LoginWindow : public ::testing::Test {
 protected:
  // The schema must exist before moduleOn builds the module on tmp_, and the remembered-user path
  // must be set before any window reads it on show.
  void SetUp() override {
    tmp_.exec(logindlg_test::userSchema());
    module_ = logindlg_test::moduleOn(tmp_);
    remembered_ = QDir(dir_.path()).filePath("servers.ini");
    setRememberedUserFile(remembered_);
    // Matches the module number 3 passed to every TClsLogin in window(); the successful login
    // later reports ModuloID 3 for this reason.
    ApplicationModuleId = 3;
  }
  // Clears the global remembered-user path so no later test writes into this test's folder, which
  // QTemporaryDir deletes along with the fixture.
  void TearDown() override { setRememberedUserFile(QString()); }

  // A successful login fills these session globals; a failed one must leave UsuarioID at 0.
  TCmSQLGlobals& session() { return *module_->CmSQLGlobals; }
  // Every window shares the fixture's dbMain, trMain and session, so a second window sees what the
  // first one stored.
  std::unique_ptr<TClsLogin> window() {
    return std::make_unique<TClsLogin>(module_->dbMain, module_->trMain, module_->CmSQLGlobals, 3);
  }
  // Types the credentials into a shown window and presses "&Login".
  static void attempt(TClsLogin& w, const QString& user, const QString& password) {
    w.edtUser->setText(user);
    w.edtPass->setText(password);
    QTest::mouseClick(w.btnLogin, Qt::LeftButton);
  }
  // Runs in its own transaction rather than trMain, so reading the hash never changes the main
  // transaction state that the tests assert on.
  QString storedPassword(int id) {
    TCmIBSQL sql;
    sql.setDatabase(module_->dbMain);
    pf::Transaction tr;
    tr.setDefaultDatabase(module_->dbMain);
    tr.startTransaction();
    sql.setTransaction(&tr);
    // The id is an int, so the substituted text can only be digits.
    sql.ExecSQL(QStringLiteral("select SENHA from USUARIO where ID = %1").arg(id));
    // Trimming turns a blank-filled value into an empty string, which the first-password tests
    // check with isEmpty().
    const QString value = sql.field(0).asString().trimmed();
    sql.close();
    tr.commit();
    return value;
  }
  // Passed to RunLogin as the connection file; it sits in the temporary folder so no real settings
  // are read.
  QString runLoginIni() const { return QDir(dir_.path()).filePath("connection.ini"); }

  TempDatabase tmp_;
  QTemporaryDir dir_;
  std::unique_ptr<TClsDBDataModule> module_;
  QString remembered_;
};

}  // namespace

TEST_F(LoginWindow, ControlsAsTheUserSeesThem) {
  auto w = window();
  EXPECT_EQ(w->windowTitle(), QStringLiteral("Login"));
  EXPECT_FALSE(w->windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_EQ(w->btnLogin->text(), QStringLiteral("&Login"));
  EXPECT_EQ(w->btnCancel->text(), QStringLiteral("&Cancelar"));
  EXPECT_EQ(w->chbRemember->text(), QStringLiteral("Lembrar Usuário"));
  EXPECT_EQ(w->CancelButton(), w->btnCancel);
  EXPECT_EQ(w->edtPass->echoMode(), QLineEdit::Password);
  EXPECT_EQ(w->edtPass->maxLength(), 10);
  w->show();
  EXPECT_EQ(logindlg_test::tabOrder(*w),
            QStringList({"edtUser", "edtPass", "chbRemember", "btnLogin", "btnCancel"}));
  // Thirteen lowercase characters are typed one key at a time: the field keeps only the first ten
  // and upper-cases them, so "xyz" is dropped.
  QTest::keyClicks(w->edtUser, QStringLiteral("super12345xyz"));
  EXPECT_EQ(w->edtUser->text(), QStringLiteral("SUPER12345"));  // upper case, 10 at most
  // The counter starts at 1 before any press of Login; one failure raises it to 2, as the next
  // test checks.
  EXPECT_EQ(w->Attempts(), 1);
  EXPECT_TRUE(module_->trMain->inTransaction());  // started on show
  w->reject();
  EXPECT_FALSE(module_->trMain->inTransaction());  // committed on close
}

TEST_F(LoginWindow, EachFailureIsCountedAndShownAndSuccessFillsTheSession) {
  // Each row must fail in the same way: one incorrect-login message, the window still open, and
  // focus back in the password field.
  struct Case {
    const char* what;
    QString user;
    QString password;
  } failures[] = {
      {"not found", "NINGUEM", "segredo"},
      {"outside the module", "FORA", "segredo"},
      {"supervisor outside the module", "ORFAO", "segredo"},
      {"wrong password", "SUPER", "errada"},
      {"case of the password", "SUPER", "SEGREDO"},
      {"deactivated", "INATIVO", "segredo"},
      {"apostrophe", "O'BRIEN", "segredo"},
      {"SQL punctuation", "A';--\"", "x' or '1'='1"},
  };
  // A new window for each case keeps the counter at exactly 2 after its single failure.
  for (const Case& c : failures) {
    SCOPED_TRACE(c.what);
    auto w = window();
    w->show();
    ScriptedDialogs dialogs;
    // The quote and comment rows must also end in this message, with no database error, and must
    // change no stored row.
    dialogs.expectMessage(kIncorrect);
    attempt(*w, c.user, c.password);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->Attempts(), 2);
    EXPECT_EQ(w->focusWidget(), w->edtPass);
    EXPECT_EQ(session().UsuarioID, 0);
    w->reject();
  }
  EXPECT_EQ(storedPassword(2), PasswordHash("segredo"));  // nothing stored was touched

  // Nothing is scripted here, because the successful login of SUB shows no message.
  auto w = window();
  w->show();
  ScriptedDialogs none;
  attempt(*w, "SUB", "segredo");
  EXPECT_FALSE(w->isVisible());
  EXPECT_TRUE(w->Result());
  EXPECT_EQ(w->result(), QDialog::Accepted);
  EXPECT_EQ(session().Usuario, QStringLiteral("SUB"));
  EXPECT_EQ(session().UsuarioID, 3);
  EXPECT_EQ(session().FirstName, QStringLiteral("Nome3"));
  EXPECT_EQ(session().LastName, QStringLiteral("Sobre3"));
  EXPECT_FALSE(session().IsSupervisor);
  EXPECT_EQ(session().Modulo, QStringLiteral("USUÁRIOS"));
  EXPECT_EQ(session().ModuloID, 3);
  // The user's modules come back as strings of their ids; SUB belongs only to module 3.
  EXPECT_EQ(session().UserModules, QStringList({"3"}));
  // Accepting the window also commits the transaction that was started on show.
  EXPECT_FALSE(module_->trMain->inTransaction());
}

TEST_F(LoginWindow, ThirdFailureClosesTheWindowAndTheLoginFails) {
  ScriptedDialogs dialogs;
  // RunLogin opens the window modally under the object name ClsLogin; the callback drives it and
  // returns its result as the exec value.
  dialogs.expectDialog("ClsLogin", [](QDialog& d) {
    auto& w = static_cast<TClsLogin&>(d);
    w.show();
    // The first two failures leave the window open; the third one closes it with a false Result().
    for (int i = 1; i <= 3; ++i) {
      EXPECT_TRUE(w.isVisible()) << i;
      attempt(w, "SUPER", "errada");
    }
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(w.Result());
    return w.result();
  });
  // One message for each of the three failures, consumed after the dialog script starts.
  for (int i = 0; i < 3; ++i) dialogs.expectMessage(kIncorrect);
  EXPECT_FALSE(RunLogin(*module_, {"prog"}, runLoginIni()));
  EXPECT_EQ(session().UsuarioID, 0);
  EXPECT_TRUE(session().Usuario.isEmpty());
  EXPECT_FALSE(module_->trMain->inTransaction());
}

TEST_F(LoginWindow, CancelLeavesNobodyLoggedIn) {
  ScriptedDialogs dialogs;
  dialogs.expectDialog("ClsLogin", [](QDialog& d) {
    auto& w = static_cast<TClsLogin&>(d);
    w.show();
    w.edtUser->setText("SUPER");
    w.edtPass->setText("segredo");
    QTest::keyClick(w.edtPass, Qt::Key_Escape);  // Esc is the cancel button
    EXPECT_FALSE(w.isVisible());
    return w.result();
  });
  // The credentials are valid, but Esc rejects the window before any check, so RunLogin fails and
  // nobody is set.
  EXPECT_FALSE(RunLogin(*module_, {"prog"}, runLoginIni()));
  EXPECT_EQ(session().UsuarioID, 0);
}

TEST_F(LoginWindow, FirstPasswordIsChosenCheckedAndFromThenOnRequired) {
  // This dialog opens when NOVATO, whose stored password is blank, logs in; that user's id is 7.
  auto chooseFirstPassword = [](QDialog& d) {
    auto& c = static_cast<TClsLoginConfirmUser&>(d);
    EXPECT_EQ(c.windowTitle(), QStringLiteral("Cadastrar Senha Usuário"));
    c.show();
    EXPECT_EQ(c.edtUsuario->text(), QStringLiteral("NOVATO"));
    EXPECT_TRUE(c.edtUsuario->isReadOnly());
    EXPECT_EQ(c.edtPassword->echoMode(), QLineEdit::Password);
    EXPECT_EQ(c.edtConfirm->maxLength(), 10);
    EXPECT_EQ(logindlg_test::tabOrder(c),
              QStringList({"edtPassword", "edtConfirm", "btnOK", "btnCancel"}));
    EXPECT_EQ(c.focusWidget(), c.edtPassword);
    struct Try {
      const char* password;
      const char* confirm;
      bool closes;
    } tries[] = {{"ab", "ab", false}, {"abc", "ABC", false}, {"abc", "abc", true}};
    for (const Try& t : tries) {
      c.edtPassword->setText(t.password);
      c.edtConfirm->setText(t.confirm);
      QTest::mouseClick(c.btnOK, Qt::LeftButton);
      EXPECT_EQ(c.isVisible(), !t.closes) << t.password << "/" << t.confirm;
    }
    EXPECT_TRUE(c.Confirmed);
    return c.result();
  };
  {
    auto w = window();
    w->show();
    ScriptedDialogs dialogs;
    // The messages are queued in the same order as the first two tries that trigger them.
    dialogs.expectDialog("ClsLoginConfirmUser", chooseFirstPassword)
        .expectMessage("A senha deve ter no mínimo 3 caracteres.")
        .expectMessage("A senha de confirmação está incorreta.");
    attempt(*w, "NOVATO", "ignorada");  // the typed password is not looked at
    EXPECT_TRUE(w->Result());
    EXPECT_EQ(session().UsuarioID, 7);
  }
  // The chosen password is stored as PasswordHash of the text, not as the text itself.
  EXPECT_EQ(storedPassword(7), PasswordHash("abc"));

  // From now on the typed password counts: "ignorada" fails, and "abc" then succeeds in the same
  // window.
  auto w = window();
  w->show();
  ScriptedDialogs dialogs;
  dialogs.expectMessage(kIncorrect);
  attempt(*w, "NOVATO", "ignorada");
  EXPECT_FALSE(w->Result());
  ScriptedDialogs none;
  attempt(*w, "NOVATO", "abc");
  EXPECT_TRUE(w->Result());
}

TEST_F(LoginWindow, DeactivatedUserWithABlankPasswordIsRefusedWithoutChoosingOne) {
  // Deactivates NOVATO while the stored password is still blank.
  tmp_.exec({"update USUARIO set DESATIVADO = 'T' where ID = 7"});
  auto w = window();
  w->show();
  ScriptedDialogs dialogs;  // no first-password dialog
  dialogs.expectMessage(kIncorrect);
  // Typed in lowercase; the user field upper-cases it to NOVATO.
  QTest::keyClicks(w->edtUser, QStringLiteral("novato"));
  QTest::keyClicks(w->edtPass, QStringLiteral("abc"));
  QTest::mouseClick(w->btnLogin, Qt::LeftButton);
  EXPECT_FALSE(w->Result());
  EXPECT_EQ(w->Attempts(), 2);
  EXPECT_EQ(session().UsuarioID, 0);
  // The blank password stays blank because the first-password dialog never opened.
  EXPECT_TRUE(storedPassword(7).isEmpty());
}

TEST_F(LoginWindow, FirstPasswordRefusesCharactersOutsideTheCodePage) {
  auto w = window();
  w->show();
  ScriptedDialogs dialogs;
  dialogs
      .expectDialog("ClsLoginConfirmUser",
                    [](QDialog& d) {
                      auto& c = static_cast<TClsLoginConfirmUser&>(d);
                      c.show();
                      // These letters reach the field only through typeText; on OK the dialog
                      // refuses them with the scripted message and stays open.
                      typeText(c.edtPassword, QString::fromUtf8("ЖЖЖ"));
                      typeText(c.edtConfirm, QString::fromUtf8("ЖЖЖ"));
                      QTest::mouseClick(c.btnOK, Qt::LeftButton);
                      EXPECT_TRUE(c.isVisible()) << "the dialog stays open";
                      c.edtPassword->clear();
                      c.edtConfirm->clear();
                      QTest::keyClicks(c.edtPassword, QStringLiteral("???"));
                      QTest::keyClicks(c.edtConfirm, QStringLiteral("???"));
                      QTest::mouseClick(c.btnOK, Qt::LeftButton);
                      return c.result();
                    })
      .expectMessage(QStringLiteral("A senha contém caracteres que não são aceitos."));
  // The typed password is empty, and the blank stored password still leads to the dialog.
  attempt(*w, "NOVATO", "");
  EXPECT_TRUE(w->Result());
  EXPECT_EQ(storedPassword(7), PasswordHash("???"));

  // The password that was refused never opens the account, though it would hash alike.
  auto again = window();
  again->show();
  ScriptedDialogs refused;
  refused.expectMessage(kIncorrect);
  again->edtUser->setText("NOVATO");
  // Typed the same way as in the refused first-password attempt.
  typeText(again->edtPass, QString::fromUtf8("ЖЖЖ"));
  QTest::mouseClick(again->btnLogin, Qt::LeftButton);
  EXPECT_FALSE(again->Result());
}

TEST_F(LoginWindow, CancelledFirstPasswordIsAFailedAttempt) {
  auto w = window();
  w->show();
  ScriptedDialogs dialogs;
  dialogs
      .expectDialog("ClsLoginConfirmUser",
                    [](QDialog& d) {
                      auto& c = static_cast<TClsLoginConfirmUser&>(d);
                      c.show();
                      c.edtPassword->setText("abc");
                      c.edtConfirm->setText("abc");
                      // Cancelling discards a valid, matching pair.
                      QTest::mouseClick(c.btnCancel, Qt::LeftButton);
                      EXPECT_FALSE(c.Confirmed);
                      return c.result();
                    })
      .expectMessage(kIncorrect);
  // The cancelled choice counts as a failure: the message is shown, the counter reaches 2 and
  // nothing is stored.
  attempt(*w, "NOVATO", "");
  EXPECT_FALSE(w->Result());
  EXPECT_EQ(w->Attempts(), 2);
  EXPECT_TRUE(storedPassword(7).isEmpty());
}

TEST_F(LoginWindow, RememberedUser) {
  // REMEMBER is compared as a string: when it is missing, empty or "True", the box is checked and
  // USER is shown; "False" or any other value clears the box and shows no name.
  struct Case {
    const char* what;
    QVariant remember;  // invalid: missing
    QVariant user;
    bool checked;
    QString shown;
  } cases[] = {
      {"nothing stored", {}, {}, true, ""}, {"REMEMBER missing", {}, "SUPER", true, "SUPER"},
      {"True", "True", "SUB", true, "SUB"}, {"empty", "", "SUB", true, "SUB"},
      {"False", "False", "SUB", false, ""}, {"anything else", "yes", "SUB", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Removing the file keeps keys written by the previous case from leaking into this one.
    QFile::remove(remembered_);
    {
      // QSettings writes its changes by the time it is destroyed, so the block ends before the
      // window reads the file.
      QSettings s(remembered_, QSettings::IniFormat);
      if (c.remember.isValid()) s.setValue("REMEMBER", c.remember);
      if (c.user.isValid()) s.setValue("USER", c.user);
    }
    auto w = window();
    w->show();
    EXPECT_EQ(w->chbRemember->isChecked(), c.checked);
    EXPECT_EQ(w->edtUser->text(), c.shown);
    // Focus goes to the password field when a name is filled in, and to the user field otherwise.
    EXPECT_EQ(w->focusWidget(), c.shown.isEmpty() ? w->edtUser : w->edtPass);
    w->reject();
  }

  // Cleared box: the name is still stored, and the next start shows none.
  {
    auto w = window();
    w->show();
    w->chbRemember->setChecked(false);
    ScriptedDialogs none;
    attempt(*w, "SUPER", "segredo");
    ASSERT_TRUE(w->Result());
  }
  {
    // After the login with the box cleared, USER still holds SUPER and REMEMBER holds the string
    // "False".
    QSettings s(remembered_, QSettings::IniFormat);
    EXPECT_EQ(s.value("USER").toString(), QStringLiteral("SUPER"));
    EXPECT_EQ(s.value("REMEMBER").toString(), QStringLiteral("False"));
  }
  auto w = window();
  w->show();
  EXPECT_FALSE(w->chbRemember->isChecked());
  EXPECT_TRUE(w->edtUser->text().isEmpty());
  // Checking the box again before SUB's successful login makes the next window show SUB.
  w->chbRemember->setChecked(true);
  ScriptedDialogs none;
  attempt(*w, "SUB", "segredo");
  ASSERT_TRUE(w->Result());
  auto next = window();
  next->show();
  EXPECT_EQ(next->edtUser->text(), QStringLiteral("SUB"));
  next->reject();
}

TEST_F(LoginWindow, LaunchArgument) {
  // The argument is the second command-line item given to RunLogin; loggedInAs is the UsuarioID
  // that must result.
  struct Case {
    const char* what;
    QString argument;
    int loggedInAs;  // 0: the window opens
  } cases[] = {
      {"supervisor", EncodeLaunchUserName("SUPER"), 2},
      {"accents pass unchanged", EncodeLaunchUserName("JOÃOÇÊ"), 9},
      {"twelve characters cut to ten", EncodeLaunchUserName("ABCDEFGHIJKL"), 8},
      {"deactivated", EncodeLaunchUserName("INATIVO"), 0},
      {"unknown", EncodeLaunchUserName("NINGUEM"), 0},
      {"outside the module", EncodeLaunchUserName("FORA"), 0},
      {"not encoded", "SUPER", 0},
      {"a thousand characters", QString(1000, u'x'), 0},
      {"quotes", EncodeLaunchUserName("A';--\""), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The loop reuses the fixture's session, so each case starts from nobody logged in.
    session().UsuarioID = 0;
    session().Usuario.clear();
    ScriptedDialogs dialogs;
    bool windowShown = false;
    // The window is scripted only for arguments that must not log in; rejecting it makes RunLogin
    // return false.
    if (!c.loggedInAs) {
      dialogs.expectDialog("ClsLogin", [&](QDialog& d) {
        windowShown = true;
        d.show();
        d.reject();
        return d.result();
      });
    }
    EXPECT_EQ(RunLogin(*module_, {"prog", c.argument}, runLoginIni()), c.loggedInAs != 0);
    EXPECT_EQ(session().UsuarioID, c.loggedInAs);
    EXPECT_EQ(windowShown, c.loggedInAs == 0);
    EXPECT_FALSE(module_->trMain->inTransaction());  // the launch path has its own
  }
  // Neither the direct logins nor the rejected windows wrote a user name into the remembered-user
  // file.
  EXPECT_EQ(QSettings(remembered_, QSettings::IniFormat).value("USER"), QVariant());
}
