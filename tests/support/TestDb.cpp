/*
 * Creates, connects to and drops throw-away Firebird databases as SYSDBA, with the password and
 * server taken from the environment or built-in defaults. The constructor creates the file in a
 * temporary folder, connect() and exec() reuse its name and connection parameters, and the
 * destructor drops it before the folder goes.
 */
#include "TestDb.h"

#include <QDir>
#include <QFile>
#include <stdexcept>

#include <ibase.h>

#include "platform/FbApi.h"
#include "platform/Sql.h"

namespace testing_support {

QString sysdbaPassword() {
  const QByteArray v = qgetenv("ACESSOS_SYSDBA_PASSWORD");
  return v.isEmpty() ? QStringLiteral("hushvault") : QString::fromLocal8Bit(v);
}

QString testServer() {
  const QByteArray v = qgetenv("ACESSOS_TEST_SERVER");
  return v.isEmpty() ? QStringLiteral("127.0.0.1") : QString::fromLocal8Bit(v);
}

QStringList readCommittedParams() { return pf::Transaction::readCommittedParams(); }

void setForcedWrites(const QString& name, bool on) {
  pf::fb::Xpb dpb(Firebird::IXpbBuilder::DPB);
  dpb.string(isc_dpb_user_name, "SYSDBA");
  dpb.string(isc_dpb_password, sysdbaPassword().toLatin1());
  // The attachment itself applies the setting through its DPB and is detached without other use.
  dpb.integer(isc_dpb_force_write, on ? 1 : 0);
  pf::fb::Status status;
  Firebird::IAttachment* attachment = pf::fb::provider()->attachDatabase(
      &status, QFile::encodeName(name).constData(), dpb.length(), dpb.buffer());
  status.check();
  attachment->detach(&status);
  // A successful detach releases the interface; it is released here only when the detach fails.
  if (status.failed()) attachment->release();
  status.check();
}

TempDatabase::TempDatabase(Kind kind, const QString& charset) : charset_(charset) {
  if (!dir_.isValid()) throw std::runtime_error("cannot create a temporary folder");
  // The server may run as another user: let it write here.
  QFile::setPermissions(
      dir_.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                       QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther |
                       QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup);
  path_ = QDir(dir_.path()).filePath(QStringLiteral("test.fdb"));
  // Kind::Server yields "host:path" so the server opens the file; embedded uses the bare path.
  name_ = kind == Kind::Server ? testServer() + u':' + path_ : path_;
  pf::Database db;
  db.setDatabaseName(name_);
  db.setParams(
      {QStringLiteral("USER 'SYSDBA'"), QStringLiteral("PASSWORD '%1'").arg(sysdbaPassword()),
       QStringLiteral("PAGE_SIZE 4096"), QStringLiteral("DEFAULT CHARACTER SET %1").arg(charset_)});
  db.createDatabase();
  db.close();
}

TempDatabase::~TempDatabase() {
  // Errors are swallowed because a destructor must not throw; dir_ is destroyed after this body,
  // so the drop runs while the folder still exists.
  try {
    pf::Database db;
    db.setDatabaseName(name_);
    db.setParams(connectParams());
    db.open();
    db.dropDatabase();
  } catch (...) {
  }
}

QStringList TempDatabase::connectParams() const {
  // The connection character set is WIN1252, whatever charset the database was created with.
  return {QStringLiteral("user_name=SYSDBA"), QStringLiteral("password=") + sysdbaPassword(),
          QStringLiteral("lc_ctype=WIN1252")};
}

std::unique_ptr<pf::Database> TempDatabase::connect() const {
  auto db = std::make_unique<pf::Database>();
  db->setDatabaseName(name_);
  db->setParams(connectParams());
  // The transaction is made the default before open() and started only after it, since starting
  // needs a live connection.
  auto* tr = new pf::Transaction(db.get());
  tr->setParams(readCommittedParams());
  db->setDefaultTransaction(tr);
  db->open();
  tr->startTransaction();
  return db;
}

void TempDatabase::exec(const QStringList& statements) const {
  auto db = connect();
  pf::Sql sql;
  sql.setDatabase(db.get());
  sql.setParamCheck(false);
  for (const QString& s : statements) {
    sql.setSql(s);
    sql.execQuery();
    // Each statement is made permanent while the same transaction stays open, so later statements
    // see earlier schema changes.
    db->defaultTransaction()->commitRetaining();
  }
  db->defaultTransaction()->commit();
}

}  // namespace testing_support
