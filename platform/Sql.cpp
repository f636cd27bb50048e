/*
 * Runs one SQL statement through the Firebird object API. setSql rewrites named parameters into
 * positional markers, and prepare reads the statement type and its input and output metadata.
 * prepare also lays out a single row buffer whose layout is described by the Column offsets.
 * execQuery binds the current parameter values into an input message, building new bind metadata
 * only when the bound type signature changes, and then either opens a cursor and fetches the first
 * row or executes once into the row buffer. SqlField reads typed values straight from that shared
 * row_ by column offset, and SqlParam writes into paramValues_, so both depend on their Sql
 * keeping the same prepared layout. Database and Transaction call back into the statement, which
 * frees its handles on disconnect and closes its cursor when the transaction ends.
 */
#include "Sql.h"

#include "Errors.h"
#include "FbApi.h"
#include "SqlParams.h"
#include "Trace.h"

#include <ibase.h>

#include <cmath>
#include <cstring>

namespace pf {

namespace {

constexpr qint64 kJulianOffset = 2400001;  // Julian day of Firebird's day 0 (17 Nov 1858)
// Longest byte count a bound VARYING parameter may carry: bindInput rejects longer text and caps
// its rounded length at this value.
constexpr unsigned kMaxVarying = 32765;
// Chunk size for blob segment writes, and also the size of the stack buffer that readBlob fills.
constexpr unsigned kSegment = 32768;

// Maps the code from IStatement::getType to SqlType; any code not listed here becomes Unknown.
SqlType typeFromServer(unsigned t) {
  switch (t) {
    case isc_info_sql_stmt_select: return SqlType::Select;
    case isc_info_sql_stmt_insert: return SqlType::Insert;
    case isc_info_sql_stmt_update: return SqlType::Update;
    case isc_info_sql_stmt_delete: return SqlType::Delete;
    case isc_info_sql_stmt_ddl: return SqlType::DDL;
    case isc_info_sql_stmt_get_segment: return SqlType::GetSegment;
    case isc_info_sql_stmt_put_segment: return SqlType::PutSegment;
    case isc_info_sql_stmt_exec_procedure: return SqlType::ExecProcedure;
    case isc_info_sql_stmt_start_trans: return SqlType::StartTransaction;
    case isc_info_sql_stmt_commit: return SqlType::Commit;
    case isc_info_sql_stmt_rollback: return SqlType::Rollback;
    case isc_info_sql_stmt_select_for_upd: return SqlType::SelectForUpdate;
    case isc_info_sql_stmt_set_generator: return SqlType::SetGenerator;
    case isc_info_sql_stmt_savepoint: return SqlType::SavePoint;
    default: return SqlType::Unknown;
  }
}

// An integer type with a negative scale is a fixed-point decimal (Numeric). A blob with subtype 1
// is read as text (Memo), and a blob with any other subtype as raw bytes.
ColumnKind kindOf(unsigned type, int subType, int scale) {
  switch (type) {
    case SQL_TEXT: return ColumnKind::FixedString;
    case SQL_VARYING: return ColumnKind::String;
    case SQL_BLOB: return subType == 1 ? ColumnKind::Memo : ColumnKind::Blob;
    case SQL_SHORT: return scale < 0 ? ColumnKind::Numeric : ColumnKind::SmallInt;
    case SQL_LONG: return scale < 0 ? ColumnKind::Numeric : ColumnKind::Integer;
    case SQL_INT64: return scale < 0 ? ColumnKind::Numeric : ColumnKind::LargeInt;
    case SQL_FLOAT: return ColumnKind::Float;
    case SQL_DOUBLE:
    case SQL_D_FLOAT: return ColumnKind::Double;
    case SQL_TIMESTAMP: return ColumnKind::DateTime;
    case SQL_TYPE_DATE: return ColumnKind::Date;
    case SQL_TYPE_TIME: return ColumnKind::Time;
    case SQL_BOOLEAN: return ColumnKind::Boolean;
    default: return ColumnKind::Unknown;
  }
}

// Times are held in tenths of a millisecond, hence the divide and multiply by 10. Reading drops
// any sub-millisecond part, e.g. 36000005 becomes 3600000 ms, which is 01:00:00.
QDate toDate(ISC_DATE d) { return QDate::fromJulianDay(d + kJulianOffset); }
QTime toTime(ISC_TIME t) { return QTime::fromMSecsSinceStartOfDay(static_cast<int>(t / 10)); }
ISC_DATE fromDate(const QDate& d) { return static_cast<ISC_DATE>(d.toJulianDay() - kJulianOffset); }
ISC_TIME fromTime(const QTime& t) { return static_cast<ISC_TIME>(t.msecsSinceStartOfDay()) * 10; }

// A scale of 0 or more returns the integer unchanged as qint64. A negative scale divides by a
// power of ten into a double, e.g. raw 12345 with scale -2 gives 123.45.
QVariant scaled(qint64 v, int scale) {
  if (scale >= 0) return QVariant::fromValue(v);
  return QVariant(static_cast<double>(v) / std::pow(10.0, -scale));
}

// Formats a scaled integer exactly, without going through double. The digits of the magnitude are
// left-padded with zeros until at least one digit stands before the point, and the point is then
// inserted -scale places from the right. E.g. v = -5, scale = -2: "5" becomes "005", then "0.05",
// and the sign gives "-0.05".
QString decimalText(qint64 v, int scale) {
  if (scale >= 0) return QString::number(v);
  const bool negative = v < 0;
  // Negating through quint64 keeps the magnitude of the minimum qint64 representable.
  QString digits = QString::number(negative ? -static_cast<quint64>(v) : static_cast<quint64>(v));
  while (digits.size() <= -scale) digits.prepend(u'0');
  digits.insert(digits.size() + scale, u'.');
  return negative ? u'-' + digits : digits;
}

// Reads a value of type T at a message-buffer offset through memcpy, so the offset need not be
// aligned for T.
template <typename T>
T load(const unsigned char* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// Writes a value the same way as load reads it, with no alignment assumption.
template <typename T>
void store(unsigned char* p, T v) {
  std::memcpy(p, &v, sizeof v);
}

// SQL_* type, length and charset one bound value is sent as.
struct BindType {
  unsigned type;
  unsigned length;
  unsigned charset;
};

}  // namespace

QString Column::origin() const {
  // Both parts are required: a column that has a relation but no field name still yields an empty
  // string.
  if (field.isEmpty() || relation.isEmpty()) return {};
  return relation + u'.' + field;
}

// ---- SqlField ----------------------------------------------------------------

const Column& SqlField::column() const { return sql_->columns_.at(index_); }

// The null indicator is a short at nullOffset in row_, and any nonzero value means NULL. It
// describes the row most recently placed in row_ by execQuery or next.
bool SqlField::isNull() const {
  const Column& c = column();
  return load<short>(&sql_->row_[c.nullOffset]) != 0;
}

QVariant SqlField::value() const { return sql_->readValue(index_); }

// Text and integer columns are formatted directly from row_. CHAR is decoded over its full
// declared length, and VARCHAR over its two-byte length prefix. Scaled integers go through
// decimalText, so NUMERIC values keep their exact digits with no double rounding.
QString SqlField::asString() const {
  const Column& c = column();
  if (isNull()) return {};
  const unsigned char* p = &sql_->row_[c.offset];
  switch (c.type) {
    case SQL_TEXT:
      return sql_->database_->decode(reinterpret_cast<const char*>(p), c.length, c.charset);
    case SQL_VARYING:
      return sql_->database_->decode(reinterpret_cast<const char*>(p + 2), load<unsigned short>(p),
                                     c.charset);
    case SQL_SHORT: return decimalText(load<short>(p), c.scale);
    case SQL_LONG: return decimalText(load<ISC_LONG>(p), c.scale);
    case SQL_INT64: return decimalText(load<ISC_INT64>(p), c.scale);
    default: break;
  }
  // All other types go through value(). A byte-array result, from a binary blob, is decoded with
  // charset id 0.
  const QVariant v = value();
  if (v.typeId() == QMetaType::QByteArray) {
    const QByteArray b = v.toByteArray();
    return sql_->database_->decode(b.constData(), b.size(), 0);
  }
  return v.toString();
}

namespace {
// Integer columns scaled by their decimal places, read straight from the row.
bool readScaled(const Column& c, const unsigned char* p, qint64& raw) {
  switch (c.type) {
    case SQL_SHORT: raw = load<short>(p); return true;
    case SQL_LONG: raw = load<ISC_LONG>(p); return true;
    case SQL_INT64: raw = load<ISC_INT64>(p); return true;
    default: return false;
  }
}
}  // namespace

// A NULL reads as 0, so only isNull() can tell NULL from zero.
qint64 SqlField::asInt64() const {
  if (isNull()) return 0;
  const Column& c = column();
  qint64 raw;
  if (readScaled(c, &sql_->row_[c.offset], raw)) {
    if (c.scale >= 0) return raw;
    // Scaled values are rounded half away from zero by llround, e.g. raw 12350 with scale -2 is
    // 123.5 and returns 124.
    return std::llround(static_cast<double>(raw) / std::pow(10.0, -c.scale));
  }
  const QVariant v = value();
  // A double from value() is rounded, not truncated; other variants use QVariant's own conversion.
  if (v.typeId() == QMetaType::Double) return std::llround(v.toDouble());
  return v.toLongLong();
}

// Integer and floating types are read straight from row_; only the remaining types fall through to
// value() and QVariant's conversion.
double SqlField::asDouble() const {
  if (isNull()) return 0;
  const Column& c = column();
  const unsigned char* p = &sql_->row_[c.offset];
  qint64 raw;
  if (readScaled(c, p, raw))
    return c.scale >= 0 ? static_cast<double>(raw)
                        : static_cast<double>(raw) / std::pow(10.0, -c.scale);
  if (c.type == SQL_DOUBLE || c.type == SQL_D_FLOAT) return load<double>(p);
  if (c.type == SQL_FLOAT) return load<float>(p);
  return value().toDouble();
}

QDate SqlField::asDate() const {
  if (isNull()) return {};
  const Column& c = column();
  const unsigned char* p = &sql_->row_[c.offset];
  // A TIMESTAMP stores its date in its first four bytes, so both DATE and TIMESTAMP read the date
  // directly.
  if (c.type == SQL_TYPE_DATE || c.type == SQL_TIMESTAMP) return toDate(load<ISC_DATE>(p));
  return asDateTime().date();
}

QTime SqlField::asTime() const {
  if (isNull()) return {};
  const Column& c = column();
  const unsigned char* p = &sql_->row_[c.offset];
  if (c.type == SQL_TYPE_TIME) return toTime(load<ISC_TIME>(p));
  // A TIMESTAMP keeps its time in the four bytes after the date, hence p + 4.
  if (c.type == SQL_TIMESTAMP) return toTime(load<ISC_TIME>(p + 4));
  return asDateTime().time();
}

// A DATE becomes midnight of that day, and a TIME is attached to 30 Dec 1899. Everything else,
// NULL included, goes through QVariant::toDateTime, so NULL gives an invalid QDateTime.
QDateTime SqlField::asDateTime() const {
  const QVariant v = value();
  switch (v.typeId()) {
    case QMetaType::QDate: return QDateTime(v.toDate(), QTime(0, 0));
    case QMetaType::QTime: return QDateTime(QDate(1899, 12, 30), v.toTime());
    default: return v.toDateTime();
  }
}

bool SqlField::asBoolean() const { return value().toBool(); }

QByteArray SqlField::asBytes() const {
  const QVariant v = value();
  // Text values (CHAR, VARCHAR and text blobs) are re-encoded through the database's encoding
  // rather than returned as the stored bytes.
  if (v.typeId() == QMetaType::QString) return sql_->database_->encode(v.toString());
  return v.toByteArray();
}

// ---- SqlParam ----------------------------------------------------------------

const QString& SqlParam::name() const { return sql_->paramNames_.at(index_); }

// Values are stored once per name, so a name used at several markers is bound at each of them from
// this one value. Nothing reaches the server until execQuery.
void SqlParam::setValue(const QVariant& value) { sql_->paramValues_.at(index_) = value; }

QVariant SqlParam::value() const { return sql_->paramValues_.at(index_); }

// ---- Sql ---------------------------------------------------------------------

Sql::Sql(QObject* owner) : QObject(owner) {}

// Errors from freeing server handles are swallowed because a destructor must not throw. The
// QPointer members are null if their object is already destroyed.
Sql::~Sql() {
  try {
    freeHandle();
  } catch (...) {
  }
  if (database_) database_->removeClient(this);
  if (transaction_) transaction_->removeClient(this);
}

// The prepared statement is freed first because its handle belongs to the old attachment. The
// database's default transaction is adopted only when no transaction is set yet.
void Sql::setDatabase(Database* database) {
  if (database == database_) return;
  freeHandle();
  if (database_) database_->removeClient(this);
  database_ = database;
  if (database_) {
    database_->addClient(this);
    if (!transaction_ && database_->defaultTransaction())
      setTransaction(database_->defaultTransaction());
  }
}

// Only an open cursor is closed here; the prepared handle is kept.
void Sql::setTransaction(Transaction* transaction) {
  if (transaction == transaction_) return;
  close();
  if (transaction_) transaction_->removeClient(this);
  transaction_ = transaction;
  if (transaction_) transaction_->addClient(this);
}

// With paramCheck on, paramPositions_ holds the name at each marker in order, and paramNames_
// holds the names that paramValues_ is indexed by. Every value is reset to null.
void Sql::setSql(const QString& text) {
  freeHandle();
  text_ = text;
  if (paramCheck_) {
    ParsedSql parsed = parseNamedParams(text);
    serverText_ = std::move(parsed.text);
    paramPositions_ = std::move(parsed.positions);
    paramNames_ = std::move(parsed.names);
  } else {
    serverText_ = text;
    paramPositions_.clear();
    paramNames_.clear();
  }
  paramValues_.assign(paramNames_.size(), QVariant());
}

// Re-parses the stored text under the new mode, which also unprepares the statement.
void Sql::setParamCheck(bool value) {
  if (value == paramCheck_) return;
  paramCheck_ = value;
  setSql(QString(text_));
}

int Sql::paramIndex(const QString& name) const {
  // Upper-cases the argument, so it matches only names stored in upper case; -1 when absent.
  return static_cast<int>(paramNames_.indexOf(name.toUpper()));
}

SqlParam Sql::param(const QString& name) {
  const int i = paramIndex(name);
  if (i < 0) throw Error(QStringLiteral("Parameter \"%1\" not found").arg(name));
  return SqlParam(this, i);
}

int Sql::fieldIndex(const QString& name) const {
  // Linear, case-insensitive search over the aliases; when aliases repeat, the first column wins.
  for (size_t i = 0; i < columns_.size(); ++i)
    if (columns_[i].name.compare(name, Qt::CaseInsensitive) == 0) return static_cast<int>(i);
  return -1;
}

SqlField Sql::field(int index) const {
  if (index < 0 || index >= fieldCount())
    throw Error(QStringLiteral("Field index %1 out of range").arg(index));
  return SqlField(this, index);
}

SqlField Sql::field(const QString& name) const {
  const int i = fieldIndex(name);
  if (i < 0) throw Error(QStringLiteral("Field \"%1\" not found").arg(name));
  return SqlField(this, i);
}

// Starts the transaction on demand, so callers need not start it before executing.
Transaction* Sql::ensureReady() {
  if (!database_) throw Error(QStringLiteral("Statement has no database"));
  if (!database_->connected()) throw Error(QStringLiteral("Database not connected"));
  if (!transaction_) throw Error(QStringLiteral("Statement has no transaction"));
  if (!transaction_->inTransaction()) transaction_->startTransaction();
  return transaction_;
}

void Sql::prepare() {
  // ensureReady runs before the prepared() check, so an already-prepared statement still gets its
  // transaction started.
  Transaction* tra = ensureReady();
  if (prepared()) return;
  if (serverText_.trimmed().isEmpty()) throw Error(QStringLiteral("Empty SQL statement"));
  Trace::note(TraceKind::Prepare, [&] { return text_; });
  const QByteArray bytes = database_->encode(serverText_);
  fb::Status status;
  // Prepared in the database's SQL dialect with metadata prefetch, so the type and metadata calls
  // below are answered from the prepare.
  auto* stmt = database_->attachment()->prepare(
      &status, tra->handle(), static_cast<unsigned>(bytes.size()), bytes.constData(),
      static_cast<unsigned>(database_->sqlDialect()),
      Firebird::IStatement::PREPARE_PREFETCH_METADATA);
  status.check();
  // Ownership moves to statement_ first, so the catch below can release it through freeHandle if
  // reading the metadata fails.
  statement_.reset(stmt);
  try {
    type_ = typeFromServer(stmt->getType(&status));
    status.check();
    inMeta_.reset(stmt->getInputMetadata(&status));
    status.check();
    outMeta_.reset(stmt->getOutputMetadata(&status));
    status.check();
    const unsigned inCount = inMeta_->getCount(&status);
    // Each positional marker must correspond to one parsed name position; any mismatch fails the
    // prepare.
    if (inCount != static_cast<unsigned>(paramPositions_.size()))
      throw Error(QStringLiteral("The statement has %1 parameter markers, %2 named parameters")
                      .arg(inCount)
                      .arg(paramPositions_.size()));
    const unsigned count = outMeta_->getCount(&status);
    columns_.clear();
    columns_.reserve(count);
    for (unsigned i = 0; i < count; ++i) {
      Column c;
      // Metadata names are decoded with a fixed charset id rather than the charset of each column.
      auto text = [&](const char* s) { return database_->decode(s, qstrlen(s), 4); };
      c.name = text(outMeta_->getAlias(&status, i));
      c.field = text(outMeta_->getField(&status, i));
      c.relation = text(outMeta_->getRelation(&status, i));
      // Clearing bit 0 removes the nullable flag from the type code, so switches on SQL_*
      // constants match nullable and non-nullable columns alike.
      c.type = outMeta_->getType(&status, i) & ~1u;
      c.subType = outMeta_->getSubType(&status, i);
      c.scale = outMeta_->getScale(&status, i);
      c.length = outMeta_->getLength(&status, i);
      c.charset = outMeta_->getCharSet(&status, i);
      c.nullable = outMeta_->isNullable(&status, i);
      // These offsets index into row_, the single output buffer that every fetch overwrites.
      c.offset = outMeta_->getOffset(&status, i);
      c.nullOffset = outMeta_->getNullOffset(&status, i);
      c.kind = kindOf(c.type, c.subType, c.scale);
      // One check after all of a column's getters; a failure in any of them throws here.
      status.check();
      columns_.push_back(std::move(c));
    }
    // Zero-filled to the whole output message length; it is empty for a statement without output.
    row_.assign(outMeta_->getMessageLength(&status), 0);
    status.check();
  } catch (...) {
    freeHandle();
    throw;
  }
}

// Binds in three passes. First it picks a wire type per marker from the QVariant's type, or from
// the declared type for NULL. Then it rebuilds bind metadata only if the resulting type, length
// and charset signature differs from the last bind. Finally it writes values and null indicators
// into input_. A QString bound to an integer column is therefore sent as text for the server to
// convert.
void Sql::bindInput() {
  if (paramPositions_.isEmpty()) return;
  fb::Status status;
  const auto n = static_cast<unsigned>(paramPositions_.size());
  std::vector<BindType> types(n);
  std::vector<unsigned> signature;
  signature.reserve(n * 3);
  std::vector<QByteArray> bytes(n);
  for (unsigned i = 0; i < n; ++i) {
    // Each marker's value is looked up by name, so repeated names share one value.
    const QVariant& v = paramValues_[paramNames_.indexOf(paramPositions_[i])];
    const unsigned original = inMeta_->getType(&status, i) & ~1u;
    BindType& t = types[i];
    if (!v.isValid() || v.isNull()) {
      // NULL keeps the declared type, length and charset, since there is no value to decide them.
      t = {original, inMeta_->getLength(&status, i), inMeta_->getCharSet(&status, i)};
    } else {
      switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        // All integer widths are sent as a 64-bit integer.
        case QMetaType::UShort: t = {SQL_INT64, 8, 0}; break;
        case QMetaType::Double:
        case QMetaType::Float: t = {SQL_DOUBLE, 8, 0}; break;
        case QMetaType::QDateTime: t = {SQL_TIMESTAMP, 8, 0}; break;
        case QMetaType::QDate: t = {SQL_TYPE_DATE, 4, 0}; break;
        case QMetaType::QTime: t = {SQL_TYPE_TIME, 4, 0}; break;
        case QMetaType::Bool: t = {SQL_BOOLEAN, 1, 0}; break;
        case QMetaType::QByteArray:
          bytes[i] = v.toByteArray();
          // Bytes go to a blob column as a new blob; otherwise they are sent as VARCHAR with a
          // fixed charset id instead of the connection's.
          t = original == SQL_BLOB ? BindType{SQL_BLOB, 8, 0} : BindType{SQL_VARYING, 0, 1};
          break;
        default:
          // Any other type, QString included, is sent as text in the connection's charset, or as a
          // new blob for a blob column.
          bytes[i] = database_->encode(v.toString());
          t = original == SQL_BLOB
                  ? BindType{SQL_BLOB, 8, 0}
                  : BindType{SQL_VARYING, 0, static_cast<unsigned>(database_->charsetId())};
          break;
      }
      if (t.type == SQL_VARYING) {
        // The limit is checked first. The length is then rounded up to the next multiple of 64
        // above the size, so 0 bytes gives 64, 100 gives 128 and 32765 is capped at 32765.
        if (static_cast<unsigned>(bytes[i].size()) > kMaxVarying)
          throw Error(
              QStringLiteral("Value of parameter \"%1\" is too long").arg(paramPositions_[i]));
        // Rounded up so that repeated executions can reuse the bound metadata.
        t.length = std::min(kMaxVarying, (static_cast<unsigned>(bytes[i].size()) / 64 + 1) * 64);
      }
    }
    // Three entries per marker, so a change in any marker's type, length or charset forces new
    // metadata.
    signature.insert(signature.end(), {t.type, t.length, t.charset});
  }
  // A single check for all the getType, getLength and getCharSet calls above.
  status.check();

  // The builder starts from the server's input metadata. For an unchanged non-VARCHAR type it
  // keeps the declared scale, length and charset; otherwise it sets them from the bind type.
  // Setting bit 0 marks every input nullable, so NULL can be sent whatever the column declares.
  if (!bindMeta_ || signature != bindSignature_) {
    fb::Ref<Firebird::IMetadataBuilder> builder(inMeta_->getBuilder(&status));
    status.check();
    for (unsigned i = 0; i < n; ++i) {
      const BindType& t = types[i];
      builder->setType(&status, i, t.type | 1u);
      if (t.type == SQL_BLOB) builder->setSubType(&status, i, 0);
      if (t.type != (inMeta_->getType(&status, i) & ~1u) || t.type == SQL_VARYING) {
        builder->setScale(&status, i, 0);
        builder->setLength(&status, i, t.length);
        builder->setCharSet(&status, i, t.charset);
      }
    }
    // getMetadata is skipped once any builder call has failed, so check() reports that earlier
    // failure.
    fb::Ref<Firebird::IMessageMetadata> meta(status.failed() ? nullptr
                                                             : builder->getMetadata(&status));
    status.check();
    bindMeta_ = std::move(meta);
    bindSignature_ = std::move(signature);
    // input_ is resized only with new metadata; when the signature matches, the old buffer is
    // overwritten in place.
    input_.assign(bindMeta_->getMessageLength(&status), 0);
    status.check();
  }

  for (unsigned i = 0; i < n; ++i) {
    const QVariant& v = paramValues_[paramNames_.indexOf(paramPositions_[i])];
    unsigned char* data = &input_[bindMeta_->getOffset(&status, i)];
    unsigned char* null = &input_[bindMeta_->getNullOffset(&status, i)];
    status.check();
    if (!v.isValid() || v.isNull()) {
      // -1 in the null indicator sends NULL, and the data bytes keep whatever they held.
      store<short>(null, -1);
      continue;
    }
    store<short>(null, 0);
    switch (types[i].type) {
      case SQL_INT64: store<ISC_INT64>(data, v.toLongLong()); break;
      case SQL_DOUBLE: store<double>(data, v.toDouble()); break;
      case SQL_TIMESTAMP: {
        const QDateTime dt = v.toDateTime();
        store<ISC_DATE>(data, fromDate(dt.date()));
        store<ISC_TIME>(data + 4, fromTime(dt.time()));
        break;
      }
      case SQL_TYPE_DATE: store<ISC_DATE>(data, fromDate(v.toDate())); break;
      case SQL_TYPE_TIME: store<ISC_TIME>(data, fromTime(v.toTime())); break;
      case SQL_BOOLEAN: store<unsigned char>(data, v.toBool() ? 1 : 0); break;
      // The blob is uploaded before execution, and only its id goes into the message.
      case SQL_BLOB: writeBlob(bytes[i], data); break;
      case SQL_VARYING:
        // VARCHAR is a two-byte length followed by the bytes; the bound length was rounded up from
        // this size, so the bytes fit.
        store<unsigned short>(data, static_cast<unsigned short>(bytes[i].size()));
        std::memcpy(data + 2, bytes[i].constData(), static_cast<size_t>(bytes[i].size()));
        break;
      default: break;
    }
  }
}

// Creates a blob in the statement's transaction and writes it in segments of at most kSegment
// bytes, e.g. 70000 bytes as 32768, 32768 and 4464. Writing stops at the first failed segment, and
// on success the blob id is copied into the parameter's slot.
void Sql::writeBlob(const QByteArray& bytes, unsigned char* quad) {
  fb::Status status;
  ISC_QUAD id{};
  fb::Ref<Firebird::IBlob> blob(
      database_->attachment()->createBlob(&status, transaction_->handle(), &id, 0, nullptr));
  status.check();
  for (qsizetype pos = 0; pos < bytes.size() && !status.failed(); pos += kSegment) {
    const auto len = static_cast<unsigned>(std::min<qsizetype>(kSegment, bytes.size() - pos));
    blob->putSegment(&status, len, bytes.constData() + pos);
  }
  if (!status.failed()) blob->close(&status);
  status.check();  // on failure the holder releases the blob
  blob.forget();   // gone with the close
  std::memcpy(quad, &id, sizeof id);
}

// Reads segments until getSegment returns anything other than a full or partial segment. The
// status check after the loop tells the end of the blob apart from an error.
QByteArray Sql::readBlob(const Column&, const unsigned char* quad) const {
  fb::Status status;
  ISC_QUAD id;
  std::memcpy(&id, quad, sizeof id);
  fb::Ref<Firebird::IBlob> blob(
      database_->attachment()->openBlob(&status, transaction_->handle(), &id, 0, nullptr));
  status.check();
  QByteArray out;
  char buffer[kSegment];
  for (;;) {
    unsigned got = 0;
    const int r = blob->getSegment(&status, sizeof buffer, buffer, &got);
    // RESULT_SEGMENT means the segment was larger than the buffer and its rest follows in the next
    // call, so both results append.
    if (r == Firebird::IStatus::RESULT_OK || r == Firebird::IStatus::RESULT_SEGMENT) {
      out.append(buffer, got);
      continue;
    }
    break;
  }
  status.check();  // on failure the holder releases the blob
  // If the close fails, the reference is kept so the holder releases the blob; the data read is
  // still returned.
  blob->close(&status);
  if (!status.failed()) blob.forget();  // gone with the close
  return out;
}

// Builds a QVariant from row_. Text is decoded in the column's charset, scaled integers become
// qint64 or double, FLOAT is widened to double, and TIMESTAMP is split into date and time halves.
// A blob is fetched from the server on every call, as text for subtype 1.
QVariant Sql::readValue(int index) const {
  const Column& c = columns_.at(index);
  if (load<short>(&row_[c.nullOffset]) != 0) return {};
  const unsigned char* p = &row_[c.offset];
  switch (c.type) {
    case SQL_TEXT: return database_->decode(reinterpret_cast<const char*>(p), c.length, c.charset);
    case SQL_VARYING:
      return database_->decode(reinterpret_cast<const char*>(p + 2), load<unsigned short>(p),
                               c.charset);
    case SQL_SHORT: return scaled(load<short>(p), c.scale);
    case SQL_LONG: return scaled(load<ISC_LONG>(p), c.scale);
    case SQL_INT64: return scaled(load<ISC_INT64>(p), c.scale);
    case SQL_FLOAT: return QVariant(static_cast<double>(load<float>(p)));
    case SQL_DOUBLE:
    case SQL_D_FLOAT: return QVariant(load<double>(p));
    case SQL_TIMESTAMP: return QDateTime(toDate(load<ISC_DATE>(p)), toTime(load<ISC_TIME>(p + 4)));
    case SQL_TYPE_DATE: return toDate(load<ISC_DATE>(p));
    case SQL_TYPE_TIME: return toTime(load<ISC_TIME>(p));
    case SQL_BOOLEAN: return QVariant(load<unsigned char>(p) != 0);
    case SQL_BLOB: {
      const QByteArray bytes = readBlob(c, p);
      if (c.subType == 1) return database_->decode(bytes.constData(), bytes.size(), c.charset);
      return bytes;
    }
    default: return {};
  }
}

// Closes any cursor left from the previous run before rebinding. A statement with a cursor then
// fetches row one, so fields are usable at once and eof() shows an empty result; any other
// statement executes once into row_.
void Sql::execQuery() {
  Transaction* tra = ensureReady();
  if (!prepared()) prepare();
  close();
  bindInput();
  Trace::note(TraceKind::Execute, [&] { return text_; });
  fb::Status status;
  const unsigned flags = statement_->getFlags(&status);
  status.check();
  records_ = 0;
  bof_ = true;
  if (flags & Firebird::IStatement::FLAG_HAS_CURSOR) {
    cursor_.reset(statement_->openCursor(&status, tra->handle(), bindMeta_.get(),
                                         input_.empty() ? nullptr : input_.data(), outMeta_.get(),
                                         0));
    // The reference is dropped without a release call before check() throws.
    if (status.failed()) {
      cursor_.forget();
      status.check();
    }
    eof_ = false;
    next();
  } else {
    statement_->execute(&status, tra->handle(), bindMeta_.get(),
                        input_.empty() ? nullptr : input_.data(), outMeta_.get(),
                        row_.empty() ? nullptr : row_.data());
    status.check();
    // Without a cursor, a statement with output columns yields exactly one row already in row_,
    // and one without columns is at eof at once.
    eof_ = columns_.empty();
    records_ = columns_.empty() ? 0 : 1;
  }
}

// Each fetch overwrites row_, so values read from earlier rows are not kept. bof_ stays true only
// for the first row fetched, when records_ is still 0.
bool Sql::next() {
  if (!cursor_) {
    eof_ = true;
    return false;
  }
  if (!status_) status_ = std::make_unique<fb::Status>();
  fb::Status& status = *status_;
  const int r = cursor_->fetchNext(&status, row_.data());
  // eof_ is set before throwing, so callers looping on eof() stop.
  if (status.failed()) {
    eof_ = true;
    const auto failure = std::move(status_);  // a fresh one for the next call
    failure->check();
  }
  if (r == Firebird::IStatus::RESULT_OK) {
    bof_ = records_ == 0;
    ++records_;
    eof_ = false;
    Trace::note(TraceKind::Fetch, [&] { return QStringLiteral("Fetch %1").arg(records_); });
    return true;
  }
  // Any other result, normally end of data, ends iteration by setting eof.
  eof_ = true;
  return false;
}

// The reference is released only if the server close failed. Afterwards the transaction may stop
// on its own, since clientActive() now reports false.
void Sql::close() {
  if (cursor_) {
    fb::Status status;
    cursor_->close(&status);
    if (status.failed())
      cursor_.reset();
    else
      cursor_.forget();  // gone with the close
    eof_ = true;
    if (transaction_) transaction_->checkAutoStop();
  }
}

// The cursor is closed before the statement is freed. Metadata, bind signature and buffers are
// cleared, so the next prepare rebuilds everything, including the bind metadata.
void Sql::freeHandle() {
  close();
  fb::Status status;
  bindMeta_.reset();
  inMeta_.reset();
  outMeta_.reset();
  bindSignature_.clear();
  input_.clear();
  if (statement_) {
    statement_->free(&status);
    if (status.failed())
      statement_.reset();
    else
      statement_.forget();  // gone with the free
  }
  columns_.clear();
  row_.clear();
  type_ = SqlType::Unknown;
}

QString Sql::plan() {
  if (!prepared()) prepare();
  fb::Status status;
  // false asks for the plain plan text rather than the detailed one.
  const char* text = statement_->getPlan(&status, false);
  status.check();
  return text ? QString::fromUtf8(text).trimmed() : QString();
}

qint64 Sql::rowsAffected() {
  // 0 for an unprepared statement; otherwise the server's count for the last execution.
  if (!prepared()) return 0;
  fb::Status status;
  const ISC_UINT64 n = statement_->getAffectedRecords(&status);
  status.check();
  return static_cast<qint64>(n);
}

// All handles go, since they belong to the closing attachment.
void Sql::databaseDisconnecting() { freeHandle(); }

void Sql::transactionEnding(bool retaining) {
  // Only a non-retaining end closes the cursor; the prepared statement stays either way.
  if (!retaining) close();
}

}  // namespace pf
