/*
 * Holds the login decisions apart from any window: the login query, the remembered-user store, the
 * new-password rules and the attempt counter. LoginRules reads one user row per check and keeps it
 * in kept_. VerifyCredentials or LoginWithLaunchName must fill kept_ before FillSession copies it
 * into the session, along with the user's module list. An interactive login reads through the
 * caller's transaction, and a launch login through its own read-committed one.
 */
#include "LoginRules.h"

#include <QFileInfo>
#include <QSettings>

#include "KelvoHash.h"
#include "data/CmIBSQL.h"
#include "data/CmSQLGlobals.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/IniFile.h"
#include "platform/Transaction.h"

namespace {

constexpr qsizetype kMaxUserName = 10;

// DecodeLaunchUserName leaves the characters listed here as they are.
const QString kAccented = QStringLiteral("ÀÁÂÃÄÇÈÉÊËÌÍÎÏÑÒÓÔÕÖÙÚÛÜàáâãäçèéêëìíîïñòóôõöùúûü");

QString& rememberedFile() {
  static QString path;
  return path;
}

// A flag column counts as set only when its trimmed text is exactly "T"; "F" or any other text
// reads false.
bool isTrue(const pf::SqlField& f) { return f.asString().trimmed() == u"T"; }

}  // namespace

// A user row is found only when the user is linked to the module in USUARIO_MODULO, and either the
// supervisor is linked too or the user's SUPERVISORID is 1. MODULO carries that module's name.
QString LoginStatement(int moduleId) {
  const QString m = QString::number(moduleId);
  return QStringLiteral(
             "select U.ID, U.PRIMEIRO_NOME, U.ULTIMO_NOME, U.SENHA, U.SUPERVISOR, "
             "U.DESATIVADO,  ( select M.MODULO from MODULO M where M.ID = ") +
         m + QStringLiteral(") as MODULO  from USUARIO U where ") +
         QStringLiteral("   ( U.USUARIO = :USUARIO) and ") +
         QStringLiteral("   (( select count(UM.USUARIOID) from USUARIO_MODULO UM where ") +
         QStringLiteral("UM.USUARIOID = U.ID and UM.MODULOID = ") + m +
         QStringLiteral(" ) >= 1 ) and ") +
         QStringLiteral("(   (( select count(UM2.USUARIOID) from USUARIO_MODULO UM2 where ") +
         QStringLiteral("UM2.USUARIOID = U.SUPERVISORID and UM2.MODULOID = ") + m +
         QStringLiteral(") >= 1 ) or ") + QStringLiteral("    (U.SUPERVISORID = 1)  )");
}

QString DecodeLaunchUserName(const QString& encoded) {
  QString out = encoded;
  for (QChar& c : out)
    if (!kAccented.contains(c)) c = QChar(static_cast<char16_t>(c.unicode() - 1));
  return out;
}

QString LaunchName(int moduleId, const QStringList& arguments, const QString& connectionIni) {
  // value(1) gives the empty text when only the program name was passed.
  const QString first = arguments.value(1);
  if (moduleId == 13) {
    // For module 13 the first argument must name an existing file. The user then comes from the
    // USER key of the AUTOLOGIN section in the connection ini, not from the argument.
    if (first.isEmpty() || !QFileInfo(first).isFile()) return {};
    return pf::IniFile(connectionIni)
        .readString(QStringLiteral("AUTOLOGIN"), QStringLiteral("USER"));
  }
  return first;
}

void setRememberedUserFile(const QString& iniPath) { rememberedFile() = iniPath; }

std::unique_ptr<QSettings> rememberedUserSettings() {
  // When no file is set, the platform's per-user settings store is used.
  if (!rememberedFile().isEmpty())
    return std::make_unique<QSettings>(rememberedFile(), QSettings::IniFormat);
  return std::make_unique<QSettings>(QSettings::UserScope, QStringLiteral("KelvoSolutions"),
                                     QStringLiteral("Servers"));
}

RememberedUser LoadRememberedUser() {
  auto s = rememberedUserSettings();
  const QString remember = s->value(QStringLiteral("REMEMBER")).toString();
  RememberedUser r;
  // A store that has never been written counts as remembering, so the box starts checked on first
  // use.
  r.remember = remember.isEmpty() || remember == u"True";
  if (r.remember) r.user = s->value(QStringLiteral("USER")).toString();
  return r;
}

void SaveRememberedUser(const QString& user, bool remember) {
  auto s = rememberedUserSettings();
  s->setValue(QStringLiteral("USER"), user);
  s->setValue(QStringLiteral("REMEMBER"),
              remember ? QStringLiteral("True") : QStringLiteral("False"));
}

QString CheckNewPassword(const QString& password, const QString& confirmation) {
  // The checks run in this order and the first problem wins: "ab" reports the length, whatever the
  // confirmation.
  if (password.size() < 3) return QStringLiteral("A senha deve ter no mínimo 3 caracteres.");
  // Stored as a digest of its Windows-1252 bytes: any other character would become "?".
  if (!pf::isCp1252(password))
    return QStringLiteral(
        "A senha contém caracteres que não são aceitos. Use apenas letras, números e "
        "símbolos comuns.");
  if (password != confirmation) return QStringLiteral("A senha de confirmação está incorreta.");
  return {};
}

LoginRules::LoginRules(pf::Database* database, pf::Transaction* trMain, TCmSQLGlobals* session,
                       int moduleId)
    : database_(database), trMain_(trMain), session_(session), moduleId_(moduleId) {}

std::optional<LoginRules::Row> LoginRules::readRow(const QString& userName,
                                                   pf::Transaction* transaction) {
  // Login names have at most 10 characters: a longer one names nobody (and the server
  // would refuse it as a truncation).
  if (userName.size() > kMaxUserName) return std::nullopt;
  TCmIBSQL sql;
  sql.setDatabase(database_);
  sql.setTransaction(transaction);
  sql.setSql(LoginStatement(moduleId_));
  sql.param(QStringLiteral("USUARIO")).setString(userName);  // typed text is never SQL
  sql.execQuery();
  // No matching row, because the user is missing or not linked to the module, gives no row.
  if (sql.eof()) return std::nullopt;
  Row r;
  r.id = sql.fieldByName(QStringLiteral("ID")).asInteger();
  r.firstName = sql.fieldByName(QStringLiteral("PRIMEIRO_NOME")).asString();
  r.lastName = sql.fieldByName(QStringLiteral("ULTIMO_NOME")).asString();
  r.password = sql.fieldByName(QStringLiteral("SENHA")).asString();
  r.supervisor = isTrue(sql.fieldByName(QStringLiteral("SUPERVISOR")));
  r.deactivated = isTrue(sql.fieldByName(QStringLiteral("DESATIVADO")));
  r.moduleName = sql.fieldByName(QStringLiteral("MODULO")).asString();
  return r;
}

void LoginRules::FillSession(const QString& userName, pf::Transaction* transaction) {
  // kept_ must hold the row of a successful login; after a failed check its id is 0 and its module
  // name is empty.
  session_->Usuario = userName;
  session_->UsuarioID = kept_.id;
  session_->FirstName = kept_.firstName;
  session_->LastName = kept_.lastName;
  session_->IsSupervisor = kept_.supervisor;
  session_->Modulo = kept_.moduleName;
  session_->ModuloID = moduleId_;
  session_->UserModules.clear();
  TCmIBSQL sql;
  sql.setDatabase(database_);
  sql.setTransaction(transaction);
  sql.setSql(QStringLiteral(
      "select * from USUARIO_MODULO where USUARIOID = :USUARIOID order by MODULOID"));
  sql.param(QStringLiteral("USUARIOID")).setInteger(kept_.id);
  sql.execQuery();
  // Module ids are stored as text, in the ascending order the query gives.
  for (; !sql.eof(); sql.next())
    session_->UserModules << sql.fieldByName(QStringLiteral("MODULOID")).asString();
}

bool LoginRules::LoginWithLaunchName(const QString& encodedName) {
  const QString name = DecodeLaunchUserName(encodedName).left(kMaxUserName);
  pf::Transaction own;
  own.setParams(pf::Transaction::readCommittedParams());
  own.setDefaultDatabase(database_);
  own.startTransaction();
  bool loggedIn = false;
  try {
    const std::optional<Row> row = readRow(name, &own);
    // A launch login checks no password: any user it finds who is active and has a positive id
    // logs in.
    if (row && row->id > 0 && !row->deactivated) {
      kept_ = *row;
      FillSession(name, &own);
      loggedIn = true;
    }
  } catch (...) {
    // The private transaction is rolled back before the error leaves. Otherwise it is committed,
    // whether or not anyone logged in.
    own.rollback();
    throw;
  }
  own.commit();
  return loggedIn;
}

bool LoginRules::VerifyCredentials(const QString& user, const QString& password,
                                   const FirstPasswordPrompt& firstPassword) {
  if (!trMain_->inTransaction()) trMain_->startTransaction();
  const std::optional<Row> row = readRow(user, trMain_);
  bool ok = false;
  if (row && row->deactivated) {
    kept_ = *row;  // refused whatever the password, a first one included
  } else if (row && row->password.trimmed().isEmpty()) {
    kept_ = *row;
    // Without a prompt, or when the prompt is cancelled, the login fails and nothing is written.
    const std::optional<QString> chosen = firstPassword ? firstPassword(user) : std::nullopt;
    if (chosen) {
      TCmIBSQL sql;
      sql.setDatabase(database_);
      sql.setTransaction(trMain_);
      sql.ExecSQL(QStringLiteral("update USUARIO set  SENHA = '") + PasswordHash(*chosen) +
                  QStringLiteral("' where ID = ") + QString::number(row->id));
      trMain_->commitRetaining();
      ok = true;
    }
  } else if (row) {
    kept_ = *row;
    // A character the code page lacks would hash as "?" and open another password's door.
    ok = pf::isCp1252(password) && PasswordHash(password) == row->password.trimmed();
  }
  if (!ok) {
    // Clearing the id and module name keeps a failed check from leaving a usable user for
    // FillSession.
    kept_.id = 0;
    kept_.moduleName.clear();
  }
  return ok;
}

LoginAttempts::Outcome LoginAttempts::record(bool success) {
  if (success) return Outcome::LoggedIn;
  pf::showMessage(QStringLiteral("Login Incorreto."));
  ++counter_;
  // Failures one to three give TryAgain; the fourth, with counter_ at 4, gives Refused.
  return counter_ > 3 ? Outcome::Refused : Outcome::TryAgain;
}
