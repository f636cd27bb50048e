/*
 * Manages one Firebird transaction on its default database's attachment. The text parameter lines
 * become a transaction parameter buffer, the transaction is started on the attachment, and it is
 * ended by a hard or retaining commit or rollback. Before any end, each registered client gets
 * transactionEnding. The ending_ flag keeps checkAutoStop from starting a second end while clients
 * close during that notice. The destructor notifies clients, rolls back and detaches from the
 * database.
 */
#include "Transaction.h"

#include <ibase.h>

#include <algorithm>

#include "Database.h"
#include "Errors.h"
#include "FbApi.h"
#include "Trace.h"

namespace pf {

namespace {

// The name is lower case without the isc_tpb_ prefix, so it matches the name that parameterBuffer
// has already lowered and stripped.
struct TpbFlag {
  const char16_t* name;
  unsigned char tag;
};

// Parameters that carry no value. They are searched only after the lock_read, lock_write and
// lock_timeout cases, which take a value.
constexpr TpbFlag kFlags[] = {
    {u"consistency", isc_tpb_consistency},
    {u"concurrency", isc_tpb_concurrency},
    {u"shared", isc_tpb_shared},
    {u"protected", isc_tpb_protected},
    {u"exclusive", isc_tpb_exclusive},
    {u"wait", isc_tpb_wait},
    {u"nowait", isc_tpb_nowait},
    {u"read", isc_tpb_read},
    {u"write", isc_tpb_write},
    {u"ignore_limbo", isc_tpb_ignore_limbo},
    {u"read_committed", isc_tpb_read_committed},
    {u"autocommit", isc_tpb_autocommit},
    {u"rec_version", isc_tpb_rec_version},
    {u"no_rec_version", isc_tpb_no_rec_version},
    {u"restart_requests", isc_tpb_restart_requests},
    {u"no_auto_undo", isc_tpb_no_auto_undo},
    {u"verb_time", isc_tpb_verb_time},
    {u"commit_time", isc_tpb_commit_time},
};

// Gives text for trace messages only. A value outside the enum gives an empty string.
QString actionName(TransactionAction action) {
  switch (action) {
    case TransactionAction::Rollback: return QStringLiteral("Rollback");
    case TransactionAction::Commit: return QStringLiteral("Commit");
    case TransactionAction::RollbackRetaining: return QStringLiteral("Rollback retaining");
    case TransactionAction::CommitRetaining: return QStringLiteral("Commit retaining");
  }
  return {};
}

}  // namespace

Transaction::Transaction(QObject* owner) : QObject(owner) {}

// Errors from clients are swallowed so the destructor never throws. If the rollback fails, the
// handle is reset. If it succeeds, the handle is forgotten, because the rollback has released it.
Transaction::~Transaction() {
  if (handle_) {
    try {
      notifyClients(false);
    } catch (...) {
    }
    fb::Status status;
    handle_->rollback(&status);
    if (status.failed())
      handle_.reset();
    else
      handle_.forget();  // gone with the rollback
  }
  if (database_) database_->detachTransaction(this);
}

void Transaction::setDefaultDatabase(Database* database) {
  if (database == database_) return;
  // An active transaction keeps its database. Detaching from the old database and attaching to the
  // new one keeps each Database's list of transactions in step with database_.
  if (inTransaction())
    throw Error(QStringLiteral("Cannot change the database of an active transaction"));
  if (database_) database_->detachTransaction(this);
  database_ = database;
  if (database_) database_->attachTransaction(this);
}

// Each line is trimmed and blank lines are skipped. For example, " ISC_TPB_Lock_Write = customers
// " becomes the name lock_write with the Latin-1 string CUSTOMERS. Any other unknown name throws
// and quotes the raw line.
QByteArray Transaction::parameterBuffer() const {
  fb::Xpb tpb(Firebird::IXpbBuilder::TPB);
  for (const QString& raw : params_) {
    QString line = raw.trimmed();
    if (line.isEmpty()) continue;
    const qsizetype eq = line.indexOf(u'=');
    QString name = (eq < 0 ? line : line.left(eq)).trimmed().toLower();
    const QString value = eq < 0 ? QString() : line.mid(eq + 1).trimmed();
    if (name.startsWith(u"isc_tpb_")) name = name.mid(8);
    if (name == u"lock_read" || name == u"lock_write") {
      tpb.string(name == u"lock_read" ? isc_tpb_lock_read : isc_tpb_lock_write,
                 value.toUpper().toLatin1());
      continue;
    }
    if (name == u"lock_timeout") {
      // A value that is not a number converts to 0.
      tpb.integer(isc_tpb_lock_timeout, value.toInt());
      continue;
    }
    const auto* flag = std::find_if(std::begin(kFlags), std::end(kFlags),
                                    [&](const TpbFlag& f) { return name == f.name; });
    if (flag == std::end(kFlags))
      throw Error(QStringLiteral("Unknown transaction parameter \"%1\"").arg(raw));
    tpb.tag(flag->tag);
  }
  return QByteArray(reinterpret_cast<const char*>(tpb.buffer()), tpb.length());
}

void Transaction::startTransaction() {
  if (inTransaction()) throw Error(QStringLiteral("Transaction is already active"));
  if (!database_) throw Error(QStringLiteral("Transaction has no database"));
  if (!database_->connected()) throw Error(QStringLiteral("Database not connected"));
  // With no parameter lines, an empty buffer of size 0 is passed instead of one built by
  // parameterBuffer.
  const QByteArray tpb = params_.isEmpty() ? QByteArray() : parameterBuffer();
  fb::Status status;
  handle_.reset(database_->attachment()->startTransaction(
      &status, static_cast<unsigned>(tpb.size()),
      reinterpret_cast<const unsigned char*>(tpb.constData())));
  // The handle is forgotten before check() throws, so inTransaction() stays false after a failed
  // start.
  if (status.failed()) {
    handle_.forget();
    status.check();
  }
  Trace::note(TraceKind::Transaction, [&] {
    return QStringLiteral("Start transaction %1 (%2)").arg(objectName(), params_.join(u' '));
  });
}

void Transaction::notifyClients(bool retaining) {
  // The loop runs over a copy, so a client may call removeClient from inside transactionEnding
  // without breaking the iteration.
  const auto clients = clients_;
  for (TransactionClient* c : clients) c->transactionEnding(retaining);
}

void Transaction::endTransaction(TransactionAction action) {
  if (!inTransaction()) throw Error(QStringLiteral("Transaction is not active"));
  const bool retaining = action == TransactionAction::CommitRetaining ||
                         action == TransactionAction::RollbackRetaining;
  // If a client throws, the flag is cleared and the error rethrown before the handle is touched,
  // so the transaction stays active.
  ending_ = true;
  try {
    notifyClients(retaining);
  } catch (...) {
    ending_ = false;
    throw;
  }
  ending_ = false;
  Trace::note(TraceKind::Transaction,
              [&] { return actionName(action) + QStringLiteral(" ") + objectName(); });
  fb::Status status;
  switch (action) {
    case TransactionAction::Commit: handle_->commit(&status); break;
    case TransactionAction::Rollback: handle_->rollback(&status); break;
    case TransactionAction::CommitRetaining: handle_->commitRetaining(&status); break;
    case TransactionAction::RollbackRetaining: handle_->rollbackRetaining(&status); break;
  }
  // On failure check() throws before the handle is forgotten, so inTransaction() stays true. A
  // retaining end keeps the handle in every case.
  status.check();
  if (!retaining) handle_.forget();  // released by a successful commit or rollback
}

void Transaction::commit() { endTransaction(TransactionAction::Commit); }
void Transaction::rollback() { endTransaction(TransactionAction::Rollback); }
void Transaction::commitRetaining() { endTransaction(TransactionAction::CommitRetaining); }
void Transaction::rollbackRetaining() { endTransaction(TransactionAction::RollbackRetaining); }

void Transaction::setActive(bool value) {
  // Deactivating ends the transaction with defaultAction_.
  if (value && !inTransaction())
    startTransaction();
  else if (!value && inTransaction())
    endTransaction(defaultAction_);
}

void Transaction::checkAutoStop() {
  // Nothing happens during an end, with no transaction, with the None action, or while any client
  // still reports clientActive().
  if (ending_ || !inTransaction() || autoStopAction_ == AutoStopAction::None) return;
  if (std::any_of(clients_.begin(), clients_.end(),
                  [](const TransactionClient* c) { return c->clientActive(); }))
    return;
  switch (autoStopAction_) {
    case AutoStopAction::None: break;
    case AutoStopAction::Rollback: rollback(); break;
    case AutoStopAction::Commit: commit(); break;
    case AutoStopAction::RollbackRetaining: rollbackRetaining(); break;
    case AutoStopAction::CommitRetaining: commitRetaining(); break;
  }
}

void Transaction::addClient(TransactionClient* client) {
  // A client that is already present is not added again, so removeClient's erase-remove drops at
  // most one entry.
  if (std::find(clients_.begin(), clients_.end(), client) == clients_.end())
    clients_.push_back(client);
}

void Transaction::removeClient(TransactionClient* client) {
  clients_.erase(std::remove(clients_.begin(), clients_.end(), client), clients_.end());
}

}  // namespace pf
