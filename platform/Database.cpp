/*
 * Opens, closes, creates and drops one Firebird attachment through the OO API, building its
 * connection parameter buffer from free-form "name=value" lines. The lines, the SQL dialect and a
 * process-wide default connect timeout feed connectionBuffer, which open uses; createDatabase
 * instead appends the lines to a CREATE DATABASE statement. Transactions and DatabaseClient
 * objects register here, and close, dropDatabase and forceClose all first let clients release
 * their statements and end open transactions. The afterConnect and beforeDisconnect hooks bracket
 * the connection, and encode/decode pick UTF-8 or cp1252 from the charset id.
 */
#include "Database.h"

#include <ibase.h>

#include <QFile>
#include <algorithm>
#include <atomic>

#include "Cp1252.h"
#include "Errors.h"
#include "FbApi.h"
#include "Trace.h"
#include "Transaction.h"

namespace pf {

QString sysdbaUser() { return QStringLiteral("SYSDBA"); }

QString sysdbaPassword() { return QStringLiteral("hushvault"); }

QStringList sysdbaParams() {
  return {QStringLiteral("user_name=") + sysdbaUser(),
          QStringLiteral("password=") + sysdbaPassword()};
}

namespace {

struct ParamLine {
  QString name;  // lower case, without the isc_dpb_ prefix
  QString value;
};

// Splits at the first '='; the name is trimmed, lowercased and loses the prefix when present. A
// line without '=' yields the whole line as name and an empty value. Example: " ISC_DPB_User_Name
// = bob " gives name "user_name", value "bob".
ParamLine splitLine(const QString& line, QStringView prefix) {
  const qsizetype eq = line.indexOf(u'=');
  ParamLine p{(eq < 0 ? line : line.left(eq)).trimmed().toLower(),
              eq < 0 ? QString() : line.mid(eq + 1).trimmed()};
  if (p.name.startsWith(prefix)) p.name = p.name.mid(prefix.size());
  return p;
}

}  // namespace

namespace {

// Seconds, shared by every Database; zero or less adds no timeout to the buffer (the check in
// connectionBuffer is > 0).
std::atomic<int> connectTimeout{15};

}  // namespace

Database::Database(QObject* owner) : QObject(owner) {}

int Database::defaultConnectTimeout() { return connectTimeout.load(); }

void Database::setDefaultConnectTimeout(int seconds) { connectTimeout.store(seconds); }

// close can throw (a failing commit or detach) and a destructor must not, so forceClose then drops
// the attachment whatever the server says.
Database::~Database() {
  try {
    close();
  } catch (...) {
    forceClose();
  }
}

void Database::setDatabaseName(const QString& name) {
  // Setting the current name again is a no-op, so it never throws even while connected.
  if (name == databaseName_) return;
  if (connected()) throw Error(QStringLiteral("Cannot change the database name while connected"));
  databaseName_ = name;
}

// The first line whose stripped name matches wins. The wanted name is lowercased but not stripped,
// so callers pass it without the isc_dpb_ prefix: "LC_CTYPE=x" and "isc_dpb_lc_ctype=x" both
// answer param("lc_ctype").
QString Database::param(const QString& name) const {
  const QString wanted = name.toLower();
  for (const QString& line : params_) {
    const ParamLine p = splitLine(line, u"isc_dpb_");
    if (p.name == wanted) return p.value;
  }
  return {};
}

void Database::setSqlDialect(int dialect) {
  if (dialect < 1 || dialect > 3)
    throw Error(QStringLiteral("Invalid SQL dialect %1").arg(dialect));
  sqlDialect_ = dialect;
}

void Database::setDefaultTransaction(Transaction* transaction) {
  // defaultTransaction_ is a QPointer, so it reads null once that transaction is destroyed.
  defaultTransaction_ = transaction;
  if (transaction && !transaction->defaultDatabase()) transaction->setDefaultDatabase(this);
}

// Blank lines are skipped and any unknown name throws before the server is contacted. User,
// password and role pass through encode; lc_ctype goes as Latin-1. A dialect or timeout from the
// lines takes precedence; otherwise sqlDialect_ and the default timeout are appended. Example:
// {"user_name=SYSDBA", "password=p"} with the default of 15 gives user, password, dialect 3 and
// timeout 15.
QByteArray Database::connectionBuffer() const {
  fb::Xpb dpb(Firebird::IXpbBuilder::DPB);
  bool dialectGiven = false;
  bool timeoutGiven = false;
  for (const QString& line : params_) {
    if (line.trimmed().isEmpty()) continue;
    const ParamLine p = splitLine(line, u"isc_dpb_");
    if (p.name == u"user_name" || p.name == u"user") {
      dpb.string(isc_dpb_user_name, encode(p.value));
    } else if (p.name == u"password") {
      dpb.string(isc_dpb_password, encode(p.value));
    } else if (p.name == u"lc_ctype") {
      dpb.string(isc_dpb_lc_ctype, p.value.toLatin1());
    } else if (p.name == u"sql_role_name") {
      dpb.string(isc_dpb_sql_role_name, encode(p.value));
    } else if (p.name == u"num_buffers") {
      dpb.integer(isc_dpb_num_buffers, p.value.toInt());
    } else if (p.name == u"sql_dialect") {
      dpb.integer(isc_dpb_sql_dialect, p.value.toInt());
      dialectGiven = true;
    } else if (p.name == u"connect_timeout") {
      dpb.integer(isc_dpb_connect_timeout, p.value.toInt());
      timeoutGiven = true;
    } else {
      throw Error(QStringLiteral("Unknown connection parameter \"%1\"").arg(line));
    }
  }
  if (!dialectGiven) dpb.integer(isc_dpb_sql_dialect, sqlDialect_);
  if (!timeoutGiven && defaultConnectTimeout() > 0)
    dpb.integer(isc_dpb_connect_timeout, defaultConnectTimeout());
  return QByteArray(reinterpret_cast<const char*>(dpb.buffer()), dpb.length());
}

void Database::open() {
  // Already connected: nothing happens, and afterConnect does not run again.
  if (connected()) return;
  if (databaseName_.isEmpty()) throw Error(QStringLiteral("Database name is empty"));
  const QByteArray dpb = connectionBuffer();
  charsetId_ = fb::charsetId(param(QStringLiteral("lc_ctype")));
  Trace::note(TraceKind::Connect, [&] { return QStringLiteral("Attach ") + databaseName_; });
  fb::Status status;
  attachment_.reset(fb::provider()->attachDatabase(
      &status, QFile::encodeName(databaseName_).constData(), static_cast<unsigned>(dpb.size()),
      reinterpret_cast<const unsigned char*>(dpb.constData())));
  // On failure attachment_ is emptied before check throws, so connected() stays false and
  // afterConnect is skipped.
  if (status.failed()) {
    attachment_.forget();
    status.check();
  }
  if (afterConnect) afterConnect();
}

void Database::endTransactionsAndClients() {
  // Clients drop their statements first, then open transactions end by their default action.
  const auto clients = clients_;
  for (DatabaseClient* c : clients) c->databaseDisconnecting();
  for (Transaction* t : std::vector<Transaction*>(transactions_)) {
    if (!t->inTransaction()) continue;
    switch (t->defaultAction()) {
      case TransactionAction::Commit:
      case TransactionAction::CommitRetaining: t->commit(); break;
      case TransactionAction::Rollback:
      case TransactionAction::RollbackRetaining: t->rollback(); break;
    }
  }
}

void Database::close() {
  if (!connected()) return;
  // beforeDisconnect runs while the attachment is still usable. If detach fails, check throws with
  // attachment_ still set, so connected() stays true and forceClose can still act.
  if (beforeDisconnect) beforeDisconnect();
  endTransactionsAndClients();
  Trace::note(TraceKind::Connect, [&] { return QStringLiteral("Detach ") + databaseName_; });
  fb::Status status;
  attachment_->detach(&status);
  status.check();
  attachment_.forget();  // gone with the detach
}

// Errors while ending transactions are swallowed, and each transaction's handle is dropped. A
// failed detach resets the reference instead of forgetting it; either way connected() ends false.
void Database::forceClose() {
  if (!connected()) return;
  try {
    endTransactionsAndClients();
  } catch (...) {
  }
  for (Transaction* t : transactions_) t->handle_.reset();
  fb::Status status;
  attachment_->detach(&status);
  if (status.failed())
    attachment_.reset();
  else
    attachment_.forget();
}

void Database::createDatabase() {
  if (connected()) throw Error(QStringLiteral("Cannot create a database while connected"));
  if (databaseName_.isEmpty()) throw Error(QStringLiteral("Database name is empty"));
  // Each nonblank line is appended trimmed, so lines here are SQL clauses: "CREATE DATABASE
  // 'a.fdb' USER 'SYSDBA' PAGE_SIZE 4096". Such lines have no '=' and would make a later open
  // throw as unknown parameters.
  QString text = QStringLiteral("CREATE DATABASE '") + databaseName_ + QStringLiteral("'");
  for (const QString& line : params_)
    if (!line.trimmed().isEmpty()) text += u' ' + line.trimmed();
  Trace::note(TraceKind::Connect, [&] { return text; });
  const QByteArray statement = text.toUtf8();
  fb::Status status;
  FB_BOOLEAN isCreate = false;
  attachment_.reset(fb::util()->executeCreateDatabase(
      &status, static_cast<unsigned>(statement.size()), statement.constData(),
      static_cast<unsigned>(sqlDialect_), &isCreate));
  if (status.failed()) {
    attachment_.forget();
    status.check();
  }
  // isCreate is false when the text parsed as some other statement; any attachment it returned is
  // then dropped before throwing.
  if (!isCreate || !attachment_) {
    attachment_.reset();
    throw Error(QStringLiteral("Not a CREATE DATABASE statement: ") + text);
  }
  // Zero makes encode use cp1252 and decode defer to column charsets.
  charsetId_ = 0;
  if (afterConnect) afterConnect();
}

void Database::dropDatabase() {
  // Follows the same shutdown order as close, but requires a connection.
  if (!connected()) throw Error(QStringLiteral("Database not connected"));
  if (beforeDisconnect) beforeDisconnect();
  endTransactionsAndClients();
  Trace::note(TraceKind::Connect, [&] { return QStringLiteral("Drop ") + databaseName_; });
  fb::Status status;
  attachment_->dropDatabase(&status);
  status.check();
  attachment_.forget();  // gone with the drop
}

int Database::findTransaction(const Transaction* transaction) const {
  const auto it = std::find(transactions_.begin(), transactions_.end(), transaction);
  return it == transactions_.end() ? -1 : static_cast<int>(it - transactions_.begin());
}

void Database::attachTransaction(Transaction* transaction) {
  // Duplicates are ignored, so the list holds each transaction once.
  if (findTransaction(transaction) < 0) transactions_.push_back(transaction);
}

void Database::detachTransaction(Transaction* transaction) {
  transactions_.erase(std::remove(transactions_.begin(), transactions_.end(), transaction),
                      transactions_.end());
  // The default is cleared too, so it never names a transaction this database no longer tracks.
  if (defaultTransaction_ == transaction) defaultTransaction_ = nullptr;
}

void Database::addClient(DatabaseClient* client) {
  if (std::find(clients_.begin(), clients_.end(), client) == clients_.end())
    clients_.push_back(client);
}

void Database::removeClient(DatabaseClient* client) {
  clients_.erase(std::remove(clients_.begin(), clients_.end(), client), clients_.end());
}

// The reply is a run of items: one tag byte, a 2-byte little-endian length, then data; each
// user-name item holds a one-byte name length and the name. Example: tag, 07 00, 06 "SYSDBA". When
// the server marks it truncated, the buffer grows fourfold (4096, 16384, 65536...) and the request
// is repeated.
QStringList Database::userNames() {
  if (!connected()) throw Error(QStringLiteral("Database not connected"));
  const unsigned char items[] = {isc_info_user_names, isc_info_end};
  std::vector<unsigned char> buffer(4096);
  for (;;) {
    fb::Status status;
    attachment_->getInfo(&status, sizeof items, items, static_cast<unsigned>(buffer.size()),
                         buffer.data());
    status.check();
    QStringList names;
    bool truncated = false;
    for (size_t i = 0; i < buffer.size() && buffer[i] != isc_info_end;) {
      const unsigned char item = buffer[i++];
      if (item == isc_info_truncated) {
        truncated = true;
        break;
      }
      const unsigned length = buffer[i] | (buffer[i + 1] << 8);
      i += 2;
      if (item == isc_info_user_names && length > 0) {
        const unsigned nameLength = buffer[i];
        // Column charset 0 lets the connection's charset decide.
        names << decode(reinterpret_cast<const char*>(&buffer[i + 1]), nameLength, 0);
      }
      i += length;
    }
    if (!truncated) return names;
    buffer.resize(buffer.size() * 4);
  }
}

QString Database::charset() const {
  const QString cs = param(QStringLiteral("lc_ctype")).toUpper();
  return cs.isEmpty() ? QStringLiteral("NONE") : cs;
}

QByteArray Database::encode(QStringView text) const {
  // Id 4 encodes as UTF-8; every other id, 0 included, as cp1252.
  return charsetId_ == 4 ? text.toUtf8() : toCp1252(text);
}

QString Database::decode(const char* data, qsizetype size, unsigned columnCharset) const {
  // Column charsets 4 and 3 decode as UTF-8; 0 follows the connection (UTF-8 only for id 4);
  // anything else as cp1252.
  if (columnCharset == 4 || columnCharset == 3 || (columnCharset == 0 && charsetId_ == 4))
    return QString::fromUtf8(data, size);
  return fromCp1252(data, size);
}

}  // namespace pf
