/*
 * Rules behind the upgrade guard, plus the helpers it uses. UpgradeGuardRules uses a caller-owned
 * database connection: it counts user attachments, lists the others from MON$ATTACHMENTS through
 * its own transaction, and ends one by deleting its row. RunBackup and TakeBackup drive the
 * server's backup service into a file beside the database. ResolveHostName and HostNameLookups
 * turn connection addresses into computer names on background threads. Results come back as a
 * signal tagged with a listing number.
 */
#include "UpgradeGuard.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <QCoreApplication>
#include <QThread>
#include <memory>

#include "data/CmIBSQL.h"
#include "platform/Dialogs.h"
#include "platform/EventWait.h"
#include "platform/Services.h"
#include "platform/Transaction.h"

DatabaseLocation SplitDatabaseName(const QString& name) {
  const qsizetype colon = name.indexOf(u':');
  if (colon < 0) return {QString(), name};
  // "srv:/db/x.gdb" gives server "srv" and path "/db/x.gdb"; only the first colon splits.
  return {name.left(colon), name.mid(colon + 1)};
}

QString BackupFileNameFor(const QString& path, const QDateTime& when) {
  // The stamp has minute precision, so two backups of one database within the same minute get the
  // same name.
  return path + u'-' + when.toString(QStringLiteral("yyyy-MM-dd-HH-mm")) + QStringLiteral(".gbk");
}

QString ResolveHostName(const QString& address) {
  const QString ip = address.section(u'/', 0, 0).trimmed();
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  if (inet_pton(AF_INET, ip.toLatin1().constData(), &sa.sin_addr) != 1) return {};
  char host[NI_MAXHOST] = {};
  // NI_NAMEREQD makes an address without a name fail here instead of coming back as its numeric
  // form.
  if (getnameinfo(reinterpret_cast<sockaddr*>(&sa), sizeof sa, host, sizeof host, nullptr, 0,
                  NI_NAMEREQD) != 0)
    return {};
  return QString::fromLocal8Bit(host).trimmed();
}

class UpgradeGuardRules::Impl {
 public:
  pf::Transaction transaction;
  TCmIBSQL sql;
};

UpgradeGuardRules::UpgradeGuardRules(pf::Database* database)
    : database_(database), impl_(std::make_unique<Impl>()) {
  impl_->transaction.setParams(pf::Transaction::readCommittedParams());
  impl_->transaction.setDefaultDatabase(database);
  impl_->sql.setDatabase(database);
  impl_->sql.setTransaction(&impl_->transaction);
}

UpgradeGuardRules::~UpgradeGuardRules() {
  try {
    // Errors while committing are swallowed so destruction never throws.
    if (impl_->transaction.inTransaction()) impl_->transaction.commit();
  } catch (...) {
  }
}

bool UpgradeGuardRules::CanUpgrade(const QString& backupFileName, bool skipBackup) {
  // One entry per user attachment, this program's own included.
  const qsizetype entries = database_->userNames().size();
  // With three entries, two other users are reported.
  if (entries > 1) {
    pf::showMessage(QStringLiteral("Processo não pode continuar pois existem usuários conectados "
                                   "a Base de Dados.\r\nExiste(m) ") +
                    QString::number(entries - 1) + QStringLiteral(" usuário(s) conectados."));
    return false;
  }
  // A missing backup blocks the upgrade only when the user asked for one.
  if (backupFileName.isEmpty() && !skipBackup) {
    pf::showMessage(QStringLiteral(
        "Backup não efetuado. Não será possível efetuar a atualização do banco de dados."));
    return false;
  }
  return true;
}

void UpgradeGuardRules::restartTransaction() {
  // A new transaction starts for each listing or delete, so the monitoring tables are read afresh
  // instead of from an older snapshot.
  if (impl_->transaction.inTransaction()) impl_->transaction.commit();
  impl_->transaction.startTransaction();
}

void UpgradeGuardRules::CommitTransaction() {
  if (impl_->transaction.inTransaction()) impl_->transaction.commit();
}

std::vector<ConnectionRow> UpgradeGuardRules::ListConnections() {
  restartTransaction();
  TCmIBSQL& sql = impl_->sql;
  sql.ExecSQL(QStringLiteral(
      "select * from MON$ATTACHMENTS where MON$ATTACHMENT_ID <> current_connection"));
  std::vector<ConnectionRow> rows;
  const int system = sql.fieldIndex(QStringLiteral("MON$SYSTEM_FLAG"));
  for (; !sql.eof(); sql.next()) {
    // The server's own workers (garbage collector, cache writer) are nobody to end.
    if (system >= 0 && sql.field(system).asInteger() == 1) continue;
    // computerName stays empty here; it is filled later by the name lookups.
    rows.push_back({QString(), sql.fieldByName(QStringLiteral("MON$REMOTE_ADDRESS")).asString(),
                    sql.fieldByName(QStringLiteral("MON$REMOTE_PROCESS")).asString(),
                    sql.fieldByName(QStringLiteral("MON$ATTACHMENT_ID")).asString()});
  }
  sql.close();
  impl_->transaction.commit();
  return rows;
}

void UpgradeGuardRules::EndConnection(const QString& attachmentId) {
  bool ok = false;
  const qint64 id = attachmentId.trimmed().toLongLong(&ok);
  // "12" or " 12 " ends attachment 12; text that is not a number, zero, or a negative number does
  // nothing.
  if (!ok || id <= 0) return;
  // The user count is taken before the delete so the wait below can tell when it drops.
  const qsizetype usersBefore = database_->userNames().size();
  restartTransaction();
  TCmIBSQL& sql = impl_->sql;
  sql.setSql(
      QStringLiteral("delete from MON$ATTACHMENTS where MON$ATTACHMENT_ID = :CURRENT_CONNECTION"));
  sql.param(QStringLiteral("CURRENT_CONNECTION")).setInteger(id);
  sql.execQuery();
  sql.close();
  impl_->transaction.commit();
  // The server ends the attachment on its own time: wait for it (bounded) so that the
  // listing and the count that follow no longer show it.
  pf::waitUntil([&] { return database_->userNames().size() < usersBefore; }, kEndConnectionWaitMs,
                20);
}

void UpgradeGuardRules::RunBackup(const QString& databaseName, const QString& file,
                                  const std::function<void(const QString&)>& onLine) {
  const DatabaseLocation where = SplitDatabaseName(databaseName);
  pf::BackupService backup;
  backup.serverName = where.server;
  backup.userName = pf::sysdbaUser();
  backup.password = pf::sysdbaPassword();
  backup.databaseName = where.path;
  backup.backupFile = file;
  backup.verbose = true;
  backup.attach();
  backup.serviceStart();
  while (!backup.eof()) {
    const QString line = backup.getNextLine();
    // A line is passed on only while output remains, so the read that reaches the end does not
    // reach the callback.
    if (onLine && !backup.eof()) onLine(line);
    // Events are pumped only when an application object exists, which keeps the UI responsive and
    // still lets the function run without one.
    if (QCoreApplication::instance()) QCoreApplication::processEvents();
  }
  backup.detach();
}

QString UpgradeGuardRules::TakeBackup(const QString& databaseName, const QDateTime& when,
                                      const std::function<void(const QString&)>& onLine) {
  // The file name uses only the path part, so the server writes the backup on its own file system.
  const QString file = BackupFileNameFor(SplitDatabaseName(databaseName).path, when);
  try {
    RunBackup(databaseName, file, onLine);
  } catch (...) {
    return {};  // no message: the guard then refuses the upgrade
  }
  return file;
}

QThread* HostNameLookups::lookup(int listing, int row, const QString& address) {
  // The result string is shared between the worker lambda and the finished handler, and it
  // outlives both.
  auto name = std::make_shared<QString>();
  QThread* thread =
      QThread::create([resolve = resolver, address, name] { *name = resolve(address); });
  // Queued to this object's thread; Qt drops it when this object is gone by then.
  connect(thread, &QThread::finished, this,
          [this, listing, row, name] { emit resolved(listing, row, *name); });
  connect(thread, &QThread::finished, thread, &QObject::deleteLater);
  thread->start(QThread::LowPriority);
  return thread;
}
