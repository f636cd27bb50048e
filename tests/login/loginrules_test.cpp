/*
 * Checks the login rules in two layers. The first covers helpers that need no database:
 * launch-name decoding and lookup, the first-password check, the remembered user kept in a
 * settings file, and the attempt counter. The Login fixture then builds a throw-away database with
 * USUARIO, MODULO and USUARIO_MODULO, with rows chosen so that each trips one rule. Each test
 * builds a fresh LoginRules for module 3 over that database, its default transaction and a session
 * object that FillSession and LoginWithLaunchName write into.
 */
#include "login/LoginRules.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QSettings>
#include <QTemporaryDir>

#include "data/CmIBSQL.h"
#include "data/CmSQLGlobals.h"
#include "login/KelvoHash.h"
#include "platform/IniFile.h"
#include "support/ScriptedDialogs.h"
#include "support/TestDb.h"
#include "support/UserTables.h"

using testing_support::ScriptedDialogs;
using testing_support::TempDatabase;

// Decoding lowers every character by one code except accented letters: 'B' becomes 'A', '2'
// becomes '1' and '!' (0x21) becomes a space (0x20).
TEST(LaunchName, Decoding) {
  struct Case {
    QString encoded;
    QString decoded;
  } cases[] = {
      {"bcd", "abc"}, {"BENJO", "ADMIN"}, {"Çê", "Çê"},  // accented letters pass unchanged
      {"b2!", "a1 "},                                    // digits and punctuation are lowered too
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeLaunchUserName(c.encoded), c.decoded);
}

TEST(LaunchName, ModuleThirteenReadsTheAutologinUser) {
  QTemporaryDir dir;
  const QString ini = QDir(dir.path()).filePath("connection.ini");
  pf::IniFile(ini).writeString("AUTOLOGIN", "USER", "CFNUP");
  // Module 13 returns the stored USER exactly as written, still encoded, just as other modules
  // return their argument undecoded.
  EXPECT_EQ(LaunchName(13, {"prog", ini}, ini), QStringLiteral("CFNUP"));
  // The file read is the one named in the arguments: a path that does not exist gives an empty
  // name even though the ini passed last exists.
  EXPECT_EQ(LaunchName(13, {"prog", "/no/such/file"}, ini), QString());
  EXPECT_EQ(LaunchName(13, {"prog"}, ini), QString());
  EXPECT_EQ(LaunchName(3, {"prog", "BENJO"}, ini), QStringLiteral("BENJO"));
  EXPECT_EQ(LaunchName(3, {"prog"}, ini), QString());
}

TEST(FirstPassword, Checks) {
  EXPECT_EQ(CheckNewPassword("ab", "ab"),
            QStringLiteral("A senha deve ter no mínimo 3 caracteres."));
  // The confirmation is compared case-sensitively.
  EXPECT_EQ(CheckNewPassword("abc", "ABC"),
            QStringLiteral("A senha de confirmação está incorreta."));
  EXPECT_EQ(CheckNewPassword("abc", "abc"), QString());
  // Every character must have a Windows-1252 byte; a literal "?" is one.
  const QString refused = QStringLiteral(
      "A senha contém caracteres que não são aceitos. Use apenas letras, números e símbolos "
      "comuns.");
  // Each of these has a character with no Windows-1252 byte. In the last one, € maps to 0x80 but
  // U+0080 itself does not.
  for (const char* p : {"日本語", "abcЖ", "a€\u0080"})
    EXPECT_EQ(CheckNewPassword(QString::fromUtf8(p), QString::fromUtf8(p)), refused) << p;
  // These are accepted because every character maps, so the refusal cannot come from spotting '?'
  // in the converted bytes.
  for (const char* p : {"???", "ação€", "Ñandú"})
    EXPECT_EQ(CheckNewPassword(QString::fromUtf8(p), QString::fromUtf8(p)), QString()) << p;
}

TEST(RememberedUser, DefaultsAndRoundTrip) {
  QTemporaryDir dir;
  setRememberedUserFile(QDir(dir.path()).filePath("servers.ini"));
  // A missing REMEMBER key counts as checked, and USER is read whenever remembering is on.
  RememberedUser r = LoadRememberedUser();  // REMEMBER missing: checked, no user
  EXPECT_TRUE(r.remember);
  EXPECT_TRUE(r.user.isEmpty());
  rememberedUserSettings()->setValue("USER", "ANA");
  EXPECT_EQ(LoadRememberedUser().user, QStringLiteral("ANA"));  // still missing REMEMBER
  SaveRememberedUser("BETO", false);
  EXPECT_EQ(rememberedUserSettings()->value("USER").toString(), QStringLiteral("BETO"));
  // The flag is stored as the text "False", not as a number.
  EXPECT_EQ(rememberedUserSettings()->value("REMEMBER").toString(), QStringLiteral("False"));
  r = LoadRememberedUser();
  EXPECT_FALSE(r.remember);
  EXPECT_TRUE(r.user.isEmpty());  // the next start shows an empty name
  SaveRememberedUser("BETO", true);
  EXPECT_EQ(LoadRememberedUser().user, QStringLiteral("BETO"));
  rememberedUserSettings()->setValue("REMEMBER", "yes");
  // An unrecognised value such as "yes" reads as false, not as the missing-key default.
  EXPECT_FALSE(LoadRememberedUser().remember);
  // Clears the file setting so later tests do not read a file in the folder that is deleted when
  // dir goes out of scope.
  setRememberedUserFile(QString());
}

// Each failure shows the same message. The count lives in the LoginAttempts object, so the third
// failure on one object refuses while a fresh object starts again.
TEST(LoginAttempts, ThirdFailureRefuses) {
  ScriptedDialogs dialogs;
  dialogs.expectMessage("Login Incorreto.")
      .expectMessage("Login Incorreto.")
      .expectMessage("Login Incorreto.");
  LoginAttempts a;
  EXPECT_EQ(a.record(false), LoginAttempts::Outcome::TryAgain);
  EXPECT_EQ(a.record(false), LoginAttempts::Outcome::TryAgain);
  EXPECT_EQ(a.record(false), LoginAttempts::Outcome::Refused);
  LoginAttempts b;
  EXPECT_EQ(b.record(true), LoginAttempts::Outcome::LoggedIn);
}

namespace {

// Seeds users for module 3. The USUARIO columns run: ID, name, SENHA digest, first and last name,
// a null, a T/F flag, supervisor ID, another null and the deactivated flag.
class Login : public ::testing::Test {
 protected:
  void SetUp() override {
    const QString pass = PasswordHash("segredo");
    tmp_.exec({
        testing_support::usuarioTable(),
        "create table MODULO (ID integer not null primary key, MODULO varchar(30))",
        "create table USUARIO_MODULO (USUARIOID integer not null, MODULOID integer not null, "
        "TUDO char(1), primary key (USUARIOID, MODULOID))",
        "insert into MODULO values (3, 'USUÁRIOS')",
        "insert into USUARIO values (1, 'ADMIN', '', 'Administrador', 'Sistema', null, 'T', 1, null, null)",
        "insert into USUARIO values (2, 'SUPER', '" + pass +
            "', 'Sara', 'Um', null, 'T', 1, null, 'F')",
        "insert into USUARIO values (3, 'SUB', '" + pass +
            "', 'Sub', 'Dois', null, 'T', 2, null, 'F')",
        "insert into USUARIO values (4, 'FORA', '" + pass +
            "', 'Fora', 'X', null, 'T', 1, null, 'F')",
        "insert into USUARIO values (5, 'ORFAO', '" + pass +
            "', 'Orfao', 'Y', null, 'T', 4, null, 'F')",
        "insert into USUARIO values (6, 'INATIVO', '" + pass +
            "', 'In', 'Ativo', null, 'T', 1, null, 'T')",
        "insert into USUARIO values (7, 'MINUSCULA', '" + pass.toLower() +
            "', 'M', 'N', null, 'T', 1, null, 'F')",
        "insert into USUARIO values (8, 'NOVATO', '  ', 'No', 'Vato', null, 'F', 1, null, 'T')",
        "insert into USUARIO values (9, 'ABCDEFGHIJ', '" + pass +
            "', 'Dez', 'Letras', null, 'F', 1, null, 'F')",
        "insert into USUARIO values (10, 'PERGUNTA', '" + PasswordHash("???") +
            "', 'Per', 'Gunta', null, 'T', 1, null, 'F')",
        "insert into USUARIO_MODULO values (1, 3, null)",
        "insert into USUARIO_MODULO values (2, 3, null)",
        "insert into USUARIO_MODULO values (2, 1, 'S')",
        "insert into USUARIO_MODULO values (3, 3, null)",
        "insert into USUARIO_MODULO values (5, 3, null)",  // supervisor FORA is not in 3
        "insert into USUARIO_MODULO values (6, 3, null)",
        "insert into USUARIO_MODULO values (7, 3, null)",
        "insert into USUARIO_MODULO values (8, 3, null)",
        "insert into USUARIO_MODULO values (9, 3, null)",
        "insert into USUARIO_MODULO values (10, 3, null)",
    });
    db_ = tmp_.connect();
    // trMain_ is handed to LoginRules and FillSession; the launch-name test checks that its active
    // state is left as found.
    trMain_ = db_->defaultTransaction();
  }
  // Builds a new object per check, so kept() state never carries over between cases.
  LoginRules rules() { return LoginRules(db_.get(), trMain_, &session_, 3); }
  // Reads SENHA straight from the table to see what a login path wrote, without going through
  // LoginRules.
  QString storedPassword(int id) {
    TCmIBSQL sql;
    sql.setDatabase(db_.get());
    sql.ExecSQL(QStringLiteral("select SENHA from USUARIO where ID = %1").arg(id));
    return sql.field(0).asString();
  }

  TempDatabase tmp_;
  std::unique_ptr<pf::Database> db_;
  pf::Transaction* trMain_ = nullptr;
  TCmSQLGlobals session_;
};

}  // namespace

TEST_F(Login, FailureTable) {
  struct Case {
    const char* user;
    const char* password;
    bool ok;
  } cases[] = {
      {"SUPER", "segredo", true},
      {"SUB", "segredo", true},         // supervisor in the module
      {"NINGUEM", "segredo", false},    // not found
      {"FORA", "segredo", false},       // outside the module
      {"ORFAO", "segredo", false},      // supervisor outside the module
      {"SUPER", "errada", false},       // wrong password
      {"SUPER", "SEGREDO", false},      // case counts
      {"INATIVO", "segredo", false},    // deactivated with a stored password
      {"MINUSCULA", "segredo", false},  // a lower-case stored digest never matches
      {"O'BRIEN", "x", false},          // an apostrophe is text like any other
      {"'; drop table USUARIO; --", "x", false},
      {"PERGUNTA", "???", true},
      {"PERGUNTA", "日本語", false},  // would hash as "???"
  };
  // The quoted names must be treated as plain names, find no user and leave the table intact.
  for (const Case& c : cases) {
    LoginRules r = rules();
    EXPECT_EQ(r.VerifyCredentials(c.user, c.password, {}), c.ok) << c.user << "/" << c.password;
    if (!c.ok) {
      EXPECT_EQ(r.kept().id, 0) << c.user;
    }
  }
  EXPECT_EQ(storedPassword(2), PasswordHash("segredo"));  // nothing was damaged
}

TEST_F(Login, SupervisorLeavingTheModuleLocksOutHisUsers) {
  // With SUPER's module-3 row gone, SUB is refused although his own row remains: the supervisor
  // must be in the module too.
  tmp_.exec({"delete from USUARIO_MODULO where USUARIOID = 2 and MODULOID = 3"});
  LoginRules r = rules();
  EXPECT_FALSE(r.VerifyCredentials("SUB", "segredo", {}));
}

TEST_F(Login, FirstPasswordIsChosenThenRequired) {
  // NOVATO is deactivated: refused as on the normal path, and never asked for a password.
  bool askedDeactivated = false;
  EXPECT_FALSE(rules().VerifyCredentials("NOVATO", "", [&](const QString&) {
    askedDeactivated = true;
    return std::optional<QString>("nova123");
  }));
  EXPECT_FALSE(askedDeactivated);
  // The blank stored password is left untouched.
  EXPECT_TRUE(storedPassword(8).trimmed().isEmpty());
  // Reactivates NOVATO so the first-password path is reached.
  tmp_.exec({"update USUARIO set DESATIVADO = 'F' where ID = 8"});

  LoginRules cancelled = rules();
  // An empty optional stands for a cancelled prompt: login fails and SENHA stays blank.
  EXPECT_FALSE(cancelled.VerifyCredentials(
      "NOVATO", "", [](const QString&) { return std::optional<QString>(); }));
  EXPECT_TRUE(storedPassword(8).trimmed().isEmpty());

  LoginRules r = rules();
  QString asked;
  // The typed password is not looked at on this path.
  EXPECT_TRUE(r.VerifyCredentials("NOVATO", "whatever", [&](const QString& u) {
    asked = u;
    return std::optional<QString>("nova123");
  }));
  EXPECT_EQ(asked, QStringLiteral("NOVATO"));
  // The chosen password is stored as its digest, in the upper case PasswordHash returns.
  EXPECT_EQ(storedPassword(8), PasswordHash("nova123"));
  // From here on NOVATO takes the normal path and the typed password counts.
  EXPECT_TRUE(rules().VerifyCredentials("NOVATO", "nova123", {}));
  EXPECT_FALSE(rules().VerifyCredentials("NOVATO", "whatever", {}));
}

TEST_F(Login, SessionIsFilledWithTheUsersModules) {
  LoginRules r = rules();
  ASSERT_TRUE(r.VerifyCredentials("SUPER", "segredo", {}));
  // FillSession reads the user again through trMain_ and writes into session_, the object given to
  // the constructor.
  r.FillSession("SUPER", trMain_);
  EXPECT_EQ(session_.Usuario, QStringLiteral("SUPER"));
  EXPECT_EQ(session_.UsuarioID, 2);
  EXPECT_EQ(session_.FirstName, QStringLiteral("Sara"));
  EXPECT_EQ(session_.LastName, QStringLiteral("Um"));
  EXPECT_TRUE(session_.IsSupervisor);
  // Modulo is the MODULO name for the ID passed to the constructor. UserModules lists the user's
  // USUARIO_MODULO rows, here modules 1 and 3.
  EXPECT_EQ(session_.Modulo, QStringLiteral("USUÁRIOS"));
  EXPECT_EQ(session_.ModuloID, 3);
  EXPECT_EQ(session_.UserModules, QStringList({"1", "3"}));
}

TEST_F(Login, LaunchNameLogsInWithoutPassword) {
  struct Case {
    QString encoded;
    bool ok;
    int id;
  } cases[] = {
      {"TVQFS", true, 2},               // SUPER raised by one
      {"JOBUJWP", false, 0},            // INATIVO: deactivated
      {"OJOHVFN", false, 0},            // NINGUEM: unknown
      {"BCDEFGHIJKLM", true, 9},        // 12 characters: cut to ABCDEFGHIJ
      {QString(1000, u'B'), false, 0},  // 1,000 characters: cut to 10, no such user
  };
  for (const Case& c : cases) {
    // A fresh session per case, so UsuarioID stays 0 unless that case logged in.
    TCmSQLGlobals session;
    LoginRules r(db_.get(), trMain_, &session, 3);
    // The state before the call is captured so the check holds whether or not trMain_ was already
    // active.
    const bool trMainWasActive = trMain_->inTransaction();
    // Only the first 20 characters go into the failure message, keeping the 1,000-character case
    // readable.
    EXPECT_EQ(r.LoginWithLaunchName(c.encoded), c.ok) << c.encoded.left(20).toStdString();
    EXPECT_EQ(session.UsuarioID, c.id);
    EXPECT_EQ(trMain_->inTransaction(), trMainWasActive);  // trMain untouched
  }
}
