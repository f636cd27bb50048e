/*
 * Owns the program's database connection, its main transaction and two side transactions: one for
 * parameter reads and writes through stored procedures, and one for user log inserts. On
 * construction it registers itself as the single instance and as the application exception
 * handler. AfterConstruction then publishes the SQL globals and runs the connect and login steps.
 * Each error that reaches the handler is recorded as an exception or a database error, written to
 * an INI file named after the time under Log, and shown, with one dialog at most at a time. The
 * destructor writes entries still pending before it deletes the statements, the connection and the
 * transactions.
 */
#include "CmDBDataModule.h"

#include <QApplication>
#include <QDialog>
#include <QMainWindow>
#include <QScopedValueRollback>
#include <QSet>
#include <QSysInfo>
#include <algorithm>

#include "controls/KelvoPicClip.h"
#include "data/CmIBSQL.h"
#include "data/CmSQLGlobals.h"
#include "login/CmAppGlobals.h"
#include "platform/Database.h"
#include "platform/Dialogs.h"
#include "platform/Errors.h"
#include "platform/ExceptionHook.h"
#include "platform/FormatSettings.h"
#include "platform/IniFile.h"
#include "platform/Transaction.h"
#include "validation/CmErrorHandler.h"

namespace {

// A QPointer goes null by itself when the module is destroyed, so Instance never returns a deleted
// object.
QPointer<TClsDBDataModule>& instance() {
  static QPointer<TClsDBDataModule> module;
  return module;
}

QStringList transactionParams() { return pf::Transaction::readCommittedParams(); }

// Each transaction gets its own name and uses dbMain as its database.
pf::Transaction* makeTransaction(const QString& name, pf::Database* database, QObject* owner) {
  auto* transaction = new pf::Transaction(owner);
  transaction->setObjectName(name);
  transaction->setParams(transactionParams());
  transaction->setDefaultDatabase(database);
  transaction->setDefaultAction(pf::TransactionAction::RollbackRetaining);
  transaction->setAutoStopAction(pf::AutoStopAction::CommitRetaining);
  return transaction;
}

pf::Database* makeDatabase(QObject* owner) {
  auto* database = new pf::Database(owner);
  database->setObjectName(QStringLiteral("dbMain"));
  database->setSqlDialect(3);
  database->setParams(pf::sysdbaParams());
  return database;
}

TCmIBSQL* makeStatement(const QString& name, pf::Database* database, pf::Transaction* transaction,
                        QObject* owner) {
  auto* sql = new TCmIBSQL(owner);
  sql->setObjectName(name);
  sql->setDatabase(database);
  sql->setTransaction(transaction);
  return sql;
}

TCmSQLGlobals* makeGlobals(QObject* owner) {
  auto* globals = new TCmSQLGlobals(owner);
  globals->setObjectName(QStringLiteral("CmSQLGlobals"));
  globals->DataAtual().setMascara(QStringLiteral("dd/mm/yyyy"));
  globals->IsSupervisor = false;
  globals->UsuarioID = 0;
  globals->ModuloID = 0;
  return globals;
}

// Only the letters a to z change; stored keys were written that way.
QString upperAscii(QString text) {
  // Only ASCII letters move, by 32: "usuário" becomes "USUáRIO", because á is outside a to z.
  for (QChar& c : text)
    if (c >= u'a' && c <= u'z') c = QChar(c.unicode() - 32);
  return text;
}

// The text no stored value can be: a failure to read a parameter.
QString unreadableParam() { return QString(QChar(0xFF)); }

// A message box taller than the screen would hide its button.
QString displayText(const QString& message) {
  constexpr qsizetype kMaxShown = 4000;
  // A 5000-character message shows its first 4000 characters followed by "...".
  if (message.size() <= kMaxShown) return message;
  return message.left(kMaxShown) + QStringLiteral("...");
}

// A section of its own for every entry: one written before under the same name (an entry
// of the same second, or another run's) gets a number after it.
// `taken` holds the file's sections, upper-cased (profile names ignore case).
QString freeSection(QSet<QString>& taken, const QString& name) {
  QString section = name;
  // With "ERROR(0)" taken, the name becomes "ERROR(0) (2)", then "ERROR(0) (3)"; names are
  // compared in upper case.
  for (int n = 2; taken.contains(section.toUpper()); ++n)
    section = name + QStringLiteral(" (%1)").arg(n);
  // Recorded at once, so a second entry of the same call with the same name also gets a number.
  taken.insert(section.toUpper());
  return section;
}

QSet<QString> sectionsOf(const pf::IniFile& ini) {
  QSet<QString> names;
  for (const QString& section : ini.sections()) names.insert(section.toUpper());
  return names;
}

void warnLogFailure(const char* what) {
  // current_exception holds an error only inside a catch block, and each caller here calls this
  // from one.
  qWarning("%s: %s", what, qUtf8Printable(exceptionMessage(std::current_exception())));
}

}  // namespace

TClsDBDataModule::TClsDBDataModule(QObject* owner, TConnectSteps steps)
    : TClsDataModule(owner, true),
      dbMain(makeDatabase(this)),
      trMain(makeTransaction(QStringLiteral("trMain"), dbMain, this)),
      CmSQLGlobals(makeGlobals(this)),
      trPARAMETROS(makeTransaction(QStringLiteral("trPARAMETROS"), dbMain, this)),
      PARAMETROS(makeStatement(QStringLiteral("PARAMETROS"), dbMain, trPARAMETROS, this)),
      trIBSQLLOG(makeTransaction(QStringLiteral("trIBSQLLOG"), dbMain, this)),
      IBSQLLOG(makeStatement(QStringLiteral("IBSQLLOG"), dbMain, trIBSQLLOG, this)),
      PicClip(new TKelvoPicClip(this)),
      PicClip1(new TKelvoPicClip(this)),
      steps_(std::move(steps)) {
  setObjectName(QStringLiteral("ClsDBDataModule"));
  // Routes the application's uncaught errors to HandleApplicationException for as long as this
  // module is the registered one.
  instance() = this;
  setApplicationExceptionHandler(
      [this](std::exception_ptr error) { HandleApplicationException(error); });
  // Work on dbMain with no transaction of its own runs in trMain.
  dbMain->setDefaultTransaction(trMain);
  PicClip->setObjectName(QStringLiteral("PicClip"));
  PicClip1->setObjectName(QStringLiteral("PicClip1"));
}

TClsDBDataModule::~TClsDBDataModule() {
  // A failed write only warns, so the destructor never throws, and both lists are cleared either
  // way.
  try {
    WriteExceptionLog();
  } catch (...) {
    warnLogFailure("Exception log not written");
  }
  exceptions_.clear();
  try {
    WriteDatabaseErrorLog();
  } catch (...) {
    warnLogFailure("Database error log not written");
  }
  databaseErrors_.clear();
  // The handler and the instance are cleared only when this module is still the registered one; a
  // module registered after it keeps both.
  if (instance() == this) {
    setApplicationExceptionHandler({});
    instance() = nullptr;
  }
  // Statements first, then the connection, which ends its open transactions.
  delete IBSQLLOG;
  delete PARAMETROS;
  delete dbMain;
  delete trIBSQLLOG;
  delete trPARAMETROS;
  delete trMain;
  delete CmSQLGlobals;
}

// Null before construction and after destruction.
TClsDBDataModule* TClsDBDataModule::Instance() { return instance().data(); }

void TClsDBDataModule::AfterConstruction() {
  TClsDataModule::AfterConstruction();
  // The globals are published before the connect steps run.
  TCmSQLGlobals::Publish(CmSQLGlobals);
  ConnectAndLogin();
}

// It owns no dataset of its own, so nothing gets bound.
void TClsDBDataModule::AttachDataSets() { TClsDataModule::AttachDataSets(); }

bool TClsDBDataModule::ConnectAndLogin() {
  bool connected = false;
  loggedIn_ = false;
  try {
    // A missing step counts as a failure: without SelectServer there is no connection, and without
    // RunLogin there is no login.
    connected = steps_.SelectServer && steps_.SelectServer(*this);
    loggedIn_ = connected && steps_.RunLogin && steps_.RunLogin(*this);
  } catch (...) {
    // An error here cannot wait for the event loop: it is shown now and the program ends.
    HandleApplicationException(std::current_exception());
    loggedIn_ = false;
  }
  // Any failure, including a thrown one, calls AbortApplication when it is set.
  if (!loggedIn_ && steps_.AbortApplication) steps_.AbortApplication();
  return loggedIn_;
}

QString TClsDBDataModule::GetParam(const QString& key, const QString& user, const QString& module) {
  try {
    // Starts the transaction only when none is running; the commit after the read ends it.
    if (!trPARAMETROS->inTransaction()) trPARAMETROS->startTransaction();
    PARAMETROS->ExecuteProcedure(
        QStringLiteral("GETPARAMS"),
        {QString(), upperAscii(user), upperAscii(module), upperAscii(key), 0, 0});
    const QString value = PARAMETROS->fieldByName(QStringLiteral("VALOR")).asString();
    trPARAMETROS->commit();
    return value;
  } catch (...) {
    try {
      if (trPARAMETROS->inTransaction()) trPARAMETROS->rollback();
    } catch (...) {
    }
    // Any failure, even a failing rollback, returns the unreadable marker, so a caller can tell a
    // read error from an empty value.
    return unreadableParam();
  }
}

bool TClsDBDataModule::SetParam(const QString& key, const QString& value, const QString& user,
                                const QString& module) {
  try {
    if (!trPARAMETROS->inTransaction()) trPARAMETROS->startTransaction();
    PARAMETROS->ExecuteProcedure(
        QStringLiteral("SETPARAMS"),
        {QString(), upperAscii(user), upperAscii(module), upperAscii(key), 0, 0, value});
    trPARAMETROS->commit();
    return true;
  } catch (...) {
    try {
      if (trPARAMETROS->inTransaction()) trPARAMETROS->rollback();
    } catch (...) {
    }
    // False on any failure; the rollback's own errors are ignored.
    return false;
  }
}

void TClsDBDataModule::WriteUserLog(pf::Transaction* transaction, const QString& screenTitle,
                                    const QString& formName, const QString& logText, int recordId) {
  // "Clientes - Alteração" is stored as "Clientes": only the text before the first " - " is kept.
  const qsizetype dash = screenTitle.indexOf(QStringLiteral(" - "));
  // Both cut to their columns (varchar 255), so a long caption never fails the save.
  const QString tela = (dash >= 0 ? screenTitle.left(dash) : screenTitle).left(255);
  const QString log = logText.left(255);
  // A null transaction means trIBSQLLOG, started here when needed and committed at the end; a
  // transaction passed in is never committed here.
  const bool ownTransaction = transaction == nullptr;
  if (ownTransaction) {
    transaction = trIBSQLLOG;
    if (!transaction->inTransaction()) transaction->startTransaction();
  }
  // Blank log text inserts nothing, but a transaction of its own is still committed.
  if (!log.trimmed().isEmpty()) {
    IBSQLLOG->close();
    IBSQLLOG->setDatabase(transaction->defaultDatabase());
    IBSQLLOG->setTransaction(transaction);
    IBSQLLOG->setSql(QStringLiteral(
        "insert into USUARIO_LOG (USUARIOID,MODULOID,TABLEID,FORMNAME,TELA,LOG) values "
        "(:USUARIOID,:MODULOID,:TABLEID,:FORMNAME,:TELA,:LOG)"));
    IBSQLLOG->prepare();
    IBSQLLOG->param(QStringLiteral("USUARIOID")).setInteger(CmSQLGlobals->UsuarioID);
    IBSQLLOG->param(QStringLiteral("MODULOID")).setInteger(CmSQLGlobals->ModuloID);
    // A recordId of zero or less stores TABLEID as null.
    if (recordId > 0)
      IBSQLLOG->param(QStringLiteral("TABLEID")).setInteger(recordId);
    else
      IBSQLLOG->param(QStringLiteral("TABLEID")).setNull();
    IBSQLLOG->param(QStringLiteral("FORMNAME")).setString(formName);
    IBSQLLOG->param(QStringLiteral("TELA")).setString(tela);
    IBSQLLOG->param(QStringLiteral("LOG")).setString(log);
    IBSQLLOG->execQuery();
  }
  if (ownTransaction) transaction->commit();
}

// Now, when set, replaces the clock for every log time and file name.
QDateTime TClsDBDataModule::now() const { return Now ? Now() : QDateTime::currentDateTime(); }

QString TClsDBDataModule::ComputerName() { return QSysInfo::machineHostName().left(255); }

QString TClsDBDataModule::OpenFormsText() {
  // Without a QApplication there are no widgets to list, so the text is empty.
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return QString();
  QString text;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    // Only dialogs and main windows are listed, each title followed by '|', as in
    // "Clientes|Pesquisa|".
    if (qobject_cast<QDialog*>(widget) || qobject_cast<QMainWindow*>(widget))
      text += widget->windowTitle() + u'|';
  }
  return text;
}

QString TClsDBDataModule::DateTimeText(const QDateTime& value) {
  const pf::FormatSettings& fs = pf::formatSettings();
  // Built from the short date format and the long time format of the format settings, separated by
  // a space.
  return pf::formatDateTime(fs.shortDateFormat + u' ' + fs.longTimeFormat, value);
}

QString TClsDBDataModule::ExceptionLogFolder() const {
  // An empty LogRoot means the program's own folder.
  const QString root = LogRoot.isEmpty() ? QCoreApplication::applicationDirPath() : LogRoot;
  return root + QStringLiteral("/Log/EXCEPTION/");
}

QString TClsDBDataModule::DatabaseLogFolder() const {
  const QString root = LogRoot.isEmpty() ? QCoreApplication::applicationDirPath() : LogRoot;
  return root + QStringLiteral("/Log/DBA/");
}

QString TClsDBDataModule::logFileName() const {
  // The name changes only once per second, so writes within the same second share one file, which
  // freeSection allows for.
  return pf::formatDateTime(u"yyyymmdd_hhmmss", now()) + QStringLiteral(".INI");
}

void TClsDBDataModule::AddException(const TLogError& entry) {
  // Kept after writing, so a later failure to write can still be retried from the list.
  exceptions_.push_back(entry);
  WriteExceptionLog();
}

void TClsDBDataModule::AddDatabaseError(const TLogErrorDataBase& entry) {
  databaseErrors_.push_back(entry);
  WriteDatabaseErrorLog();
}

void TClsDBDataModule::WriteExceptionLog() {
  // With nothing pending, no file is opened.
  if (std::all_of(exceptions_.begin(), exceptions_.end(),
                  [](const TLogError& e) { return e.Written; }))
    return;
  pf::IniFile ini(ExceptionLogFolder() + logFileName());
  const QString forms = OpenFormsText();
  QSet<QString> taken = sectionsOf(ini);
  for (TLogError& entry : exceptions_) {
    if (entry.Written) continue;
    // All pending entries of one call go into one file named at the time of writing; each section
    // carries its own entry's time.
    const QString section =
        freeSection(taken, QStringLiteral("OCORRENCIA EM ") + DateTimeText(entry.DateTime));
    ini.writeString(section, QStringLiteral("COMPUTERNAME"), entry.ComputerName);
    ini.writeString(section, QStringLiteral("MESSAGE"), entry.Message);
    // The list of open windows is taken when the log is written, not when the error happened.
    ini.writeString(section, QStringLiteral("FORMS"), forms);
    entry.Written = true;
  }
}

void TClsDBDataModule::WriteDatabaseErrorLog() {
  if (std::all_of(databaseErrors_.begin(), databaseErrors_.end(),
                  [](const TLogErrorDataBase& e) { return e.Written; }))
    return;
  pf::IniFile ini(DatabaseLogFolder() + logFileName());
  // The count is the size of the whole list, entries already written included.
  ini.writeString(QStringLiteral("CABECALHO"), QStringLiteral("QUANTIDADE"),
                  QString::number(databaseErrors_.size()));
  const QString forms = OpenFormsText();
  QSet<QString> taken = sectionsOf(ini);
  for (size_t i = 0; i < databaseErrors_.size(); ++i) {
    TLogErrorDataBase& entry = databaseErrors_[i];
    if (entry.Written) continue;
    // Numbered by the entry's place in the list, so an entry keeps its number across writes; a
    // clash in the same file gets a suffix.
    const QString section = freeSection(taken, QStringLiteral("ERROR(%1)").arg(i));
    ini.writeString(section, QStringLiteral("COMPUTERNAME"), entry.ComputerName);
    ini.writeString(section, QStringLiteral("SERVERNAME"), entry.ServerName);
    ini.writeString(section, QStringLiteral("DATETIME"), DateTimeText(entry.DateTime));
    ini.writeString(section, QStringLiteral("MESSAGE"), entry.Message);
    ini.writeString(section, QStringLiteral("SQLCODE"), QString::number(entry.SQLCode));
    ini.writeString(section, QStringLiteral("FORMS"), forms);
    entry.Written = true;
  }
}

void TClsDBDataModule::HandleApplicationException(std::exception_ptr error) noexcept {
  // A null error does nothing.
  if (!error) return;
  bool isAbort = false;
  bool isDatabase = false;
  bool lockConflict = false;
  int sqlCode = 0;
  try {
    // Rethrown only to sort it: an Abort is silent, a DatabaseError gives its code and lock flag,
    // and anything else is a plain exception.
    std::rethrow_exception(error);
  } catch (const pf::Abort&) {
    isAbort = true;
  } catch (const pf::DatabaseError& e) {
    isDatabase = true;
    sqlCode = e.sqlCode();
    lockConflict = e.isLockConflict();
  } catch (...) {
  }
  // An abort is neither logged nor shown.
  if (isAbort) return;
  try {
    const QString message = exceptionMessage(error);
    if (isDatabase) {
      TLogErrorDataBase entry;
      entry.ComputerName = ComputerName();
      entry.DateTime = now();
      entry.Message = message;
      entry.ServerName = dbMain->databaseName();
      entry.SQLCode = sqlCode;
      entry.LockConflict = lockConflict;
      try {
        AddDatabaseError(entry);
      } catch (...) {  // kept in the list; a later write or the destructor retries
        warnLogFailure("Database error log not written");
      }
      // Shown even when writing the log failed.
      showDatabaseErrors();
    } else {
      TLogError entry;
      entry.ComputerName = ComputerName();
      entry.DateTime = now();
      entry.Message = message;
      try {
        AddException(entry);
      } catch (...) {
        warnLogFailure("Exception log not written");
      }
      showException(message);
    }
  } catch (...) {
    // Nothing escapes this noexcept method; a failure here only warns.
    warnLogFailure("Error not shown");
  }
}

void TClsDBDataModule::showDatabaseErrors() {
  // An error raised while an error is on screen is recorded and logged; the open
  // dialog moves to it instead of a second dialog piling up.
  if (displaying_) {
    // The open dialog may already be gone, so the null check stays.
    if (errorDialog_) errorDialog_->ShowNewest();
    return;
  }
  // displaying_ goes back to false when the modal dialog ends, even if it throws.
  const QScopedValueRollback guard(displaying_, true);
  TClsErrorHandler dialog(databaseErrors_);
  errorDialog_ = &dialog;
  dialog.ShowModal();
}

void TClsDBDataModule::showException(const QString& message) {
  // An exception raised while anything is on screen is logged but not shown.
  if (displaying_) return;
  const QScopedValueRollback guard(displaying_, true);
  pf::messageBox(displayText(message), pf::applicationTitle(), pf::MsgKind::Error,
                 {pf::MsgButton::Ok});
}
