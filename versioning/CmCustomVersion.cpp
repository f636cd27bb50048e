/*
 * Brings a Firebird database to the schema levels the program carries. The script lists of
 * ScriptsCommon and then Scripts are merged, with each RESOURCEFILE reference replaced by its
 * embedded SQLFILE text, into one ordered list of versions. CheckVersion reads VERSAO before the
 * run, asks the consent object once before the first outdated version, and runs each outdated
 * script on a fresh connection. It then rereads VERSAO and checks each script's last listed level
 * against it. RunAllScripts runs every version without comparing, for a new database. Before each
 * script, FreeDeadTableIds runs its repair block on the shared default transaction.
 */
#include "CmCustomVersion.h"

#include <QCursor>
#include <QFile>
#include <QGuiApplication>

#include "CmScriptsSQL.h"
#include "UpgradeConsent.h"
#include "platform/BusyCursor.h"
#include "platform/Dialogs.h"
#include "platform/Errors.h"
#include "platform/Sql.h"

namespace {

QStringList transactionParams() { return pf::Transaction::readCommittedParams(); }

// Position of the named transaction in the database's transaction list, or -1; RunScript passes
// these indexes to the script runner.
int findByName(const TCmDatabase& db, const QString& name) {
  for (int i = 0; i < db.transactionCount(); ++i)
    if (db.transactions(i)->objectName() == name) return i;
  return -1;
}

// The first matching type supplies the text; a server SQL error also carries its failing statement
// on a second line, and any other exception falls back to what().
QString errorText(const std::exception& e) {
  if (auto* d = dynamic_cast<const pf::DatabaseError*>(&e)) return d->message();
  if (auto* p = dynamic_cast<const pf::Error*>(&e)) return p->message();
  if (auto* s = dynamic_cast<const EISQLException*>(&e)) {
    QString text = s->Message();
    if (!s->Statement().isEmpty()) text += QStringLiteral("\n") + s->Statement();
    return text;
  }
  return QString::fromLocal8Bit(e.what());
}

const TVersionRow* findRow(const std::vector<TVersionRow>& rows, const QString& name) {
  for (const TVersionRow& r : rows)
    if (r.Script == name) return &r;
  return nullptr;
}

// A table whose creation was cut off while it committed (the process killed inside the
// commit) leaves its pages listed under a relation id that no table has, and the next new
// table gets that same id: its index can then never be made ("cannot create index ...").
// A table made and dropped again takes the id, and its drop clears every page listed under
// it (the dead table's few pages stay allocated, unused). Such a table left by a repair
// that was itself cut off goes first.
const char kFreeDeadTableIds[] = R"(execute block as
  declare N integer = 0;
begin
  if (exists(select 1 from RDB$RELATIONS where RDB$RELATION_NAME = 'VERSAO_ID_LIVRE')) then
    execute statement 'drop table VERSAO_ID_LIVRE' with autonomous transaction;
  while (N < 16 and exists(
           select 1 from RDB$PAGES P
            where P.RDB$RELATION_ID >= (select D.RDB$RELATION_ID from RDB$DATABASE D)
              and not exists(select 1 from RDB$RELATIONS R
                              where R.RDB$RELATION_ID = P.RDB$RELATION_ID))) do
  begin
    execute statement 'create table VERSAO_ID_LIVRE (ID integer)' with autonomous transaction;
    execute statement 'drop table VERSAO_ID_LIVRE' with autonomous transaction;
    N = N + 1;
  end
end)";

}  // namespace

QStringList LoadSqlFile(const QString& name) {
  // Only the embedded resource folder ":/SQLFILE/" is searched.
  QFile file(QStringLiteral(":/SQLFILE/") + name);
  if (!file.open(QIODevice::ReadOnly))
    throw pf::Error(QStringLiteral("Embedded SQLFILE \"%1\" not found").arg(name));
  QString text = QString::fromUtf8(file.readAll());
  // Carriage returns are dropped so CRLF files split into the same lines as LF files.
  text.remove(u'\r');
  return text.split(u'\n');
}

QStringList ResolveScriptSource(const QStringList& script) {
  // Only the first line is checked, and when it names a file the rest of the stored script is
  // ignored.
  if (script.isEmpty() || !script.first().startsWith(u"RESOURCEFILE")) return script;
  const QString line = script.first().trimmed();
  const qsizetype eq = line.indexOf(u'=');
  // "RESOURCEFILE=" is 13 characters: "RESOURCEFILE=a.sql" has size 18 and '=' at 12, so mid(13,
  // 5) gives "a.sql".
  return LoadSqlFile(line.mid(eq + 1, line.size() - 13));
}

TClsCustomVersion::TClsCustomVersion(QObject* owner)
    : QObject(owner),
      ibsqlObj_(new TCmIBSQLObj(this)),
      defaultTrans_(new TCmTransaction(this)),
      ddlTrans_(new TCmTransaction(this)),
      database_(new TCmDatabase(this)),
      sql_(new TCmIBSQL(this)),
      scriptsCommon_(new TCmScriptsSQL(this)),
      scripts_(new TCmScriptsSQL(this)) {
  ibsqlObj_->setObjectName(QStringLiteral("IBSQLObj"));
  ibsqlObj_->setAutoDDL(true);
  ibsqlObj_->setStatistics(false);
  // Both transactions are read committed and roll back by default, and nothing commits
  // automatically; RunScript and FreeDeadTableIds commit explicitly.
  for (TCmTransaction* tr : {defaultTrans_, ddlTrans_}) {
    tr->setParams(transactionParams());
    tr->setDefaultAction(pf::TransactionAction::Rollback);
    tr->setAutoStopAction(pf::AutoStopAction::None);
  }
  defaultTrans_->setObjectName(QStringLiteral("DefaultTrans"));
  ddlTrans_->setObjectName(QStringLiteral("DDLTrans"));
  database_->setObjectName(QStringLiteral("FDataBase"));
  database_->setParams(pf::sysdbaParams());
  database_->setSqlDialect(3);
  sql_->setObjectName(QStringLiteral("SQL"));
  sql_->setDatabase(database_);
  sql_->setTransaction(defaultTrans_);
  // Rows come in ID order; ReadVersionRows keeps them in that order.
  sql_->setSql(QStringLiteral("select * from VERSAO\norder by ID"));
  scriptsCommon_->setObjectName(QStringLiteral("ScriptsCommon"));
  scripts_->setObjectName(QStringLiteral("Scripts"));
}

// If close throws, forceClose still drops the connection so destruction goes on.
TClsCustomVersion::~TClsCustomVersion() {
  try {
    database_->close();
  } catch (...) {
    database_->forceClose();
  }
}

void TClsCustomVersion::useDatabase(const QString& name) {
  // An open connection is closed first so the new name is used at the next open; both transactions
  // are then bound to this database.
  if (database_->connected()) database_->close();
  database_->setDatabaseName(name);
  defaultTrans_->setDefaultDatabase(database_);
  ddlTrans_->setDefaultDatabase(database_);
  database_->setDefaultTransaction(defaultTrans_);
}

void TClsCustomVersion::MergeScripts(TCmScriptsSQL& Target) const {
  TVersionList merged;
  for (const TCmScriptsSQL* source : {scriptsCommon_, scripts_})
    for (const TVersion& v : source->Versions()) {
      TVersion& copy = merged.Add(v);
      copy.Script = ResolveScriptSource(v.Script);
    }
  Target.setVersions(merged);
}

std::vector<TVersionRow> TClsCustomVersion::ReadVersionRows(const QString& DatabaseName) {
  useDatabase(DatabaseName);
  database_->open();
  std::vector<TVersionRow> rows;
  try {
    if (!defaultTrans_->inTransaction()) defaultTrans_->startTransaction();
    sql_->close();
    sql_->execQuery();
    for (; !sql_->eof(); sql_->next())
      rows.push_back({sql_->fieldByName(QStringLiteral("SCRIPT")).asString().left(200),
                      sql_->fieldByName(QStringLiteral("NUMERO")).asString().left(200)});
    sql_->close();
  } catch (...) {
    database_->close();
    throw;
  }
  database_->close();
  return rows;
}

void TClsCustomVersion::RunScript(const TVersion& version, bool reconnect) {
  // With reconnect, each script starts on a new connection, so state from the previous script's
  // session does not carry over.
  if (reconnect) database_->close();
  if (!database_->connected()) database_->open();
  FreeDeadTableIds();
  ibsqlObj_->setAutoDDL(true);
  // The runner locates the default and DDL transactions by the objectNames set in the constructor.
  ibsqlObj_->setDefaultTransIDX(findByName(*database_, QStringLiteral("DefaultTrans")));
  ibsqlObj_->setDDLTransIDX(findByName(*database_, QStringLiteral("DDLTrans")));
  ibsqlObj_->setQuery(version.Script);
  ibsqlObj_->setDatabase(database_);
  ibsqlObj_->Execute();
  // Both transactions are committed after the script, so everything it did up to its end stays
  // even if a later script fails.
  if (defaultTrans_->inTransaction()) defaultTrans_->commit();
  if (ddlTrans_->inTransaction()) ddlTrans_->commit();
}

void TClsCustomVersion::FreeDeadTableIds() {
  pf::Sql repair;
  repair.setDatabase(database_);
  repair.setTransaction(defaultTrans_);
  repair.setSql(QString::fromLatin1(kFreeDeadTableIds));
  // The repair shares the default transaction and commits it, so it has to run before the script
  // starts its own work on that transaction.
  if (!defaultTrans_->inTransaction()) defaultTrans_->startTransaction();
  repair.execQuery();
  repair.close();
  defaultTrans_->commit();
}

bool TClsCustomVersion::RunAllScripts(const QString& DatabaseName) {
  // Script errors are not turned into false here; they propagate to the caller.
  if (!database_) return false;
  TCmScriptsSQL merged;
  MergeScripts(merged);
  useDatabase(DatabaseName);
  for (const TVersion& v : merged.Versions()) {
    RunScript(v, false);
    // Closed after each version so the next RunScript, which opens only when disconnected, gets a
    // fresh connection.
    database_->close();
  }
  return true;
}

bool TClsCustomVersion::CheckVersion(const QString& DatabaseName) {
  lastError_.clear();
  TCmScriptsSQL merged;
  MergeScripts(merged);
  // Without a consent set, the shared dialog-based one from DefaultUpgradeConsent answers.
  UpgradeConsent& consent = consent_ ? *consent_ : DefaultUpgradeConsent();
  bool updated = false;
  bool ok = false;
  bool failed = false;
  {
    pf::BusyCursor busy;
    try {
      const std::vector<TVersionRow> before = ReadVersionRows(DatabaseName);
      useDatabase(DatabaseName);
      bool pending = true;
      bool upgrade = false;
      // Every version is compared with the level the database had before the run.
      for (const TVersion& v : merged.Versions()) {
        const TVersionRow* row = findRow(before, v.Name);
        // Levels compare as digits with dots removed: VERSAO "1.05" gives 105 and a script "1.1"
        // gives 11, so that version is skipped, while "1.10" gives 110 and would run.
        if (row && VersionNumber(row->Numero) >= VersionNumber(v.Version)) continue;
        if (!database_->connected()) database_->open();
        // The backup question and the upgrade guard are asked only at the first outdated version;
        // a run with nothing outdated asks nothing.
        if (pending) {
          // Declining the backup passes skipBackup, so the guard allows the upgrade without a
          // backup file.
          const bool skipBackup = !consent.AskBackup();
          upgrade = consent.ConfirmUpgrade(*database_, skipBackup);
          pending = false;
        }
        // When the guard refuses, no script runs, and the later comparison with VERSAO reports the
        // levels still missing.
        if (upgrade) {
          // Set before the script runs, so a partial run counts too; the success message is still
          // held back when anything failed.
          updated = true;
          try {
            RunScript(v, true);
          } catch (const EISQLException& e) {
            // The script's name, the refused statement and the server message are shown here, then
            // the exception is rethrown.
            pf::error(ScriptFailedMessage(v.DisplayName(), e.Statement(), e.Message()));
            throw;
          }
        }
        database_->close();
      }

      // The expected level of each script is that of its last version.
      std::vector<TVersionRow> expected;
      // For each script name, later entries overwrite earlier ones: "CORE 1.01" then "CORE 1.02"
      // leave CORE expected at 1.02.
      for (const TVersion& v : merged.Versions()) {
        bool seen = false;
        for (TVersionRow& e : expected)
          if (e.Script == v.Name) e.Numero = v.Version, seen = true;
        if (!seen) expected.push_back({v.Name, v.Version});
      }
      const std::vector<TVersionRow> after = ReadVersionRows(DatabaseName);
      ok = true;
      for (const TVersionRow& e : expected) {
        const TVersionRow* row = findRow(after, e.Script);
        // A missing script stops the check after its message; level mismatches below go on, so
        // each one is reported.
        if (!row) {
          pf::showMessage(MissingScriptMessage(e.Script, e.Numero));
          ok = false;
          break;
        }
        // This compares text exactly, unlike the numeric skip above: "1.1" and "1.10" differ here.
        if (row->Numero != e.Numero) {
          pf::showMessage(IncompatibleLevelMessage(e.Script, e.Numero, row->Script, row->Numero));
          ok = false;
        }
      }
    } catch (const std::exception& e) {
      // The error text is kept for LastError; the connection is closed, or forced closed if
      // closing throws.
      lastError_ = errorText(e);
      failed = true;
      ok = false;
      try {
        database_->close();
      } catch (...) {
        database_->forceClose();
      }
    }
  }
  if (updated && !failed) pf::showMessage(UpdatedMessage());
  return ok;
}
