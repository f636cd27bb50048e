/*
 * Puts Sql behind the DataSet framework. At open, a select statement loads every row into dataset
 * records, and a second work statement runs the insert, modify, delete and refresh texts with
 * record values bound by parameter name. Both statements use the dataset's database and the
 * transaction chosen by activeTransaction, which ready() registers and starts before each use. A
 * MasterDataLink reloads the dataset whenever the master's record changes, copying master fields
 * into parameters of the same name. Database and transaction callbacks close the dataset when the
 * connection or the transaction goes away.
 */
#include "SqlDataSet.h"

#include "Errors.h"
#include "SqlParams.h"

#include <algorithm>

namespace pf {

namespace {

// Float and Double both map to Float, fixed-point Numeric maps to BCD, and unlisted kinds map to
// Unknown.
FieldType fieldTypeOf(ColumnKind kind) {
  switch (kind) {
    case ColumnKind::String:
    case ColumnKind::FixedString: return FieldType::String;
    case ColumnKind::Memo: return FieldType::Memo;
    case ColumnKind::Blob: return FieldType::Blob;
    case ColumnKind::SmallInt: return FieldType::SmallInt;
    case ColumnKind::Integer: return FieldType::Integer;
    case ColumnKind::LargeInt: return FieldType::LargeInt;
    case ColumnKind::Float:
    case ColumnKind::Double: return FieldType::Float;
    case ColumnKind::Numeric: return FieldType::BCD;
    case ColumnKind::Date: return FieldType::Date;
    case ColumnKind::Time: return FieldType::Time;
    case ColumnKind::DateTime: return FieldType::DateTime;
    case ColumnKind::Boolean: return FieldType::Boolean;
    default: return FieldType::Unknown;
  }
}

// A string's size is its byte length divided by bytes per character for two charset ids, e.g.
// length 40 with charset 4 gives 10. A Numeric's size is its number of decimal places, e.g. scale
// -2 gives 2. All other kinds get 0.
int fieldSizeOf(const Column& c) {
  switch (c.kind) {
    case ColumnKind::String:
    case ColumnKind::FixedString: {
      const unsigned perChar = c.charset == 4 ? 4 : c.charset == 3 ? 3 : 1;
      return static_cast<int>(c.length / perChar);
    }
    case ColumnKind::Numeric: return -c.scale;
    default: return 0;
  }
}

}  // namespace

// ---- MasterDataLink -----------------------------------------------------------

void MasterDataLink::activeChanged() {
  if (active()) detail_->masterChanged();
}

// Only a null field, meaning the whole record changed, reloads the detail; changes to a single
// field do not.
void MasterDataLink::recordChanged(Field* field) {
  if (!field && active()) detail_->masterChanged();
}

void MasterDataLink::checkBrowseMode() {
  if (detail_->active()) detail_->checkBrowseMode();
}

// ---- SqlDataSet ---------------------------------------------------------------

SqlDataSet::SqlDataSet(QObject* owner) : DataSet(owner), master_(this) {}

// Leaves both the assigned and the default transaction, since ready() may have registered with
// either.
SqlDataSet::~SqlDataSet() {
  closeQuietly();
  master_.setDataSource(nullptr);
  if (database_) database_->removeClient(this);
  if (transaction_) transaction_->removeClient(this);
  if (Transaction* t = activeTransaction()) t->removeClient(this);
}

// Used in the destructor and in callbacks, where a failure to close must not propagate.
void SqlDataSet::closeQuietly() {
  try {
    close();
  } catch (...) {
  }
}

// Refused while open. The client registration moves to the new database, and both statements
// receive it, which may lead them to adopt its default transaction.
void SqlDataSet::setDatabase(Database* database) {
  if (database == database_) return;
  if (active()) throw Error(QStringLiteral("Cannot change the database of an open dataset"));
  if (Transaction* t = activeTransaction()) t->removeClient(this);
  if (database_) database_->removeClient(this);
  database_ = database;
  if (database_) database_->addClient(this);
  select_.setDatabase(database);
  work_.setDatabase(database);
}

void SqlDataSet::setTransaction(Transaction* transaction) {
  if (transaction == transaction_) return;
  if (active()) throw Error(QStringLiteral("Cannot change the transaction of an open dataset"));
  if (Transaction* t = activeTransaction()) t->removeClient(this);
  // Only the choice is stored; the statements receive it at the next ready().
  transaction_ = transaction;
}

Transaction* SqlDataSet::activeTransaction() const {
  // An explicit transaction wins over the database's default; the result is null when neither
  // exists.
  if (transaction_) return transaction_.data();
  return database_ ? database_->defaultTransaction() : nullptr;
}

void SqlDataSet::setSelectSql(const QString& text) {
  if (active()) close();
  selectSql_ = text;
  select_.setSql(text);
  params_.clear();
  // One null entry for each name the parser finds in the new text.
  for (const QString& name : parseNamedParams(text).names) params_.emplace_back(name, QVariant());
}

QStringList SqlDataSet::paramNames() const {
  QStringList names;
  for (const auto& p : params_) names << p.first;
  return names;
}

bool SqlDataSet::hasParam(const QString& name) const {
  const QString upper = name.toUpper();
  return std::any_of(params_.begin(), params_.end(),
                     [&](const auto& p) { return p.first == upper; });
}

QVariant SqlDataSet::param(const QString& name) const {
  const QString upper = name.toUpper();
  for (const auto& p : params_)
    if (p.first == upper) return p.second;
  throw Error(QStringLiteral("Parameter \"%1\" not found").arg(name));
}

void SqlDataSet::setParam(const QString& name, const QVariant& value) {
  const QString upper = name.toUpper();
  for (auto& p : params_) {
    if (p.first == upper) {
      p.second = value;
      return;
    }
  }
  throw Error(QStringLiteral("Parameter \"%1\" not found").arg(name));
}

void SqlDataSet::setDataSource(DataSource* master) {
  if (master && master->dataSet() == this)
    throw Error(QStringLiteral("Circular data link: a dataset cannot be its own master"));
  master_.setDataSource(master);
}

bool SqlDataSet::canModify() const {
  // Modifiable when not read-only and at least one of the insert, modify or delete texts is
  // non-blank.
  return !readOnly() && !(insertSql_.trimmed().isEmpty() && modifySql_.trimmed().isEmpty() &&
                          deleteSql_.trimmed().isEmpty());
}

// Runs before every statement use. It checks the connection, registers with the active
// transaction, points both statements at it and starts it if needed.
void SqlDataSet::ready() {
  if (!database_) throw Error(QStringLiteral("Database not assigned"));
  if (!database_->connected()) throw Error(QStringLiteral("Database not connected"));
  Transaction* t = activeTransaction();
  if (!t) throw Error(QStringLiteral("Transaction not assigned"));
  t->addClient(this);
  select_.setTransaction(t);
  work_.setTransaction(t);
  if (!t->inTransaction()) t->startTransaction();
}

void SqlDataSet::prepare() {
  ready();
  // The text is reapplied only when it differs, so a matching prepared statement is reused.
  if (select_.sql() != selectSql_) select_.setSql(selectSql_);
  select_.prepare();
}

void SqlDataSet::unprepare() { select_.freeHandle(); }

// With an active master, a parameter named like a master field takes that field's value,
// overwriting what setParam stored. Every parameter is then copied into the select statement.
void SqlDataSet::bindSelect() {
  if (select_.sql() != selectSql_) select_.setSql(selectSql_);
  if (master_.active()) {
    const DataSet* master = master_.dataSet();
    for (auto& p : params_)
      if (const Field* f = master->findField(p.first)) p.second = f->value();
  }
  for (const auto& p : params_) select_.param(p.first).setValue(p.second);
}

// Fills columnSlots_ with each column's field index, -1 for a column no field shows. With
// persistent fields, every non-calculated field must match a column by name or the open fails.
// Otherwise default fields are named after the aliases, with repeats suffixed, so ID, ID become ID
// and ID_1.
void SqlDataSet::createFields() {
  const std::vector<Column>& cols = select_.columns();
  columnSlots_.assign(cols.size(), -1);
  if (hasPersistentDataFields()) {
    for (int i = 0; i < fieldCount(); ++i) {
      Field* f = fields(i);
      if (f->calculated()) continue;
      const int c = select_.fieldIndex(f->fieldName());
      if (c < 0) {
        const QString owner =
            objectName().isEmpty() ? QString() : objectName() + QStringLiteral(": ");
        throw Error(owner + QStringLiteral("Field '%1' not found").arg(f->fieldName()));
      }
      f->setOrigin(cols[c].origin());
      columnSlots_[c] = f->index();
    }
    return;
  }
  QStringList names;
  for (const Column& c : cols) {
    QString name = c.name;
    for (int n = 1; names.contains(name, Qt::CaseInsensitive); ++n)
      name = c.name + u'_' + QString::number(n);
    names << name;
  }
  // Fields made for an earlier open stay when the layout is the same, with their settings.
  bool same = true;
  int defaults = 0;
  for (int i = 0; i < fieldCount(); ++i)
    if (!fields(i)->calculated()) ++defaults;
  // The layout is the same only if the count of non-calculated fields equals the column count and
  // each name finds a field with the same type and fixed-length flag.
  if (defaults != static_cast<int>(cols.size())) same = false;
  for (size_t c = 0; same && c < cols.size(); ++c) {
    const Field* f = findField(names[static_cast<qsizetype>(c)]);
    same = f && !f->calculated() && f->dataType() == fieldTypeOf(cols[c].kind) &&
           f->fixedLength() == (cols[c].kind == ColumnKind::FixedString);
  }
  if (!same) {
    // Otherwise the default fields are rebuilt from scratch, and any settings on the old ones are
    // lost.
    removeDefaultFields();
    for (size_t c = 0; c < cols.size(); ++c)
      addDefaultField(names[static_cast<qsizetype>(c)], fieldTypeOf(cols[c].kind),
                      fieldSizeOf(cols[c]))
          .setFixedLength(cols[c].kind == ColumnKind::FixedString);
  }
  for (size_t c = 0; c < cols.size(); ++c) {
    Field* f = findField(names[static_cast<qsizetype>(c)]);
    f->setOrigin(cols[c].origin());
    columnSlots_[c] = f->index();
  }
}

namespace {

// Marks the dataset as working in its transaction while its statements run.
class Busy {
 public:
  // Restores the previous value rather than false, so nested uses keep the outer setting.
  explicit Busy(bool& flag) : flag_(flag), saved_(flag) { flag_ = true; }
  ~Busy() { flag_ = saved_; }

 private:
  bool& flag_;
  bool saved_;
};

}  // namespace

void SqlDataSet::doAfterClose() {
  // The transaction may end on its own once its last dataset closes.
  if (Transaction* t = activeTransaction()) t->checkAutoStop();
  DataSet::doAfterClose();
}

// Loads the whole result at once. Each row becomes a record of fieldCount() slots, each column is
// copied into its mapped slot and calculated fields stay null. The cursor is closed afterwards, so
// an open dataset holds no server cursor.
void SqlDataSet::internalOpen() {
  Busy busy(busy_);
  ready();
  bindSelect();
  select_.execQuery();
  try {
    createFields();
    const int columns = select_.fieldCount();
    const size_t width = static_cast<size_t>(fieldCount());
    while (!select_.eof()) {
      std::vector<QVariant> values(width);
      for (int c = 0; c < columns; ++c)
        if (columnSlots_[c] >= 0) values[columnSlots_[c]] = select_.field(c).value();
      addRecord(std::move(values));
      select_.next();
    }
  } catch (...) {
    // The cursor is also closed on failure before the error is rethrown.
    select_.close();
    throw;
  }
  select_.close();
}

void SqlDataSet::internalClose() { select_.close(); }

// OLD_X takes field X from the old values, and both NEW_X and a plain field name take it from the
// new ones; a name matching no field binds NULL. A prefix whose remainder names no field falls
// through, e.g. OLD_ID with no ID field is next tried as a field named OLD_ID.
void SqlDataSet::bindRecord(Sql& sql, const std::vector<QVariant>& values,
                            const std::vector<QVariant>& old) {
  for (const QString& name : sql.paramNames()) {
    QVariant v;
    const Field* f = nullptr;
    if (name.startsWith(QStringLiteral("OLD_")) && (f = findField(name.mid(4)))) {
      v = old.at(f->index());
    } else if (name.startsWith(QStringLiteral("NEW_")) && (f = findField(name.mid(4)))) {
      v = values.at(f->index());
    } else if ((f = findField(name))) {
      v = values.at(f->index());
    }
    sql.param(name).setValue(v);
  }
}

void SqlDataSet::execute(const QString& text, const std::vector<QVariant>& values,
                         const std::vector<QVariant>& old) {
  Busy busy(busy_);
  ready();
  // The prepared work statement is reused while the text is unchanged.
  if (work_.sql() != text) work_.setSql(text);
  bindRecord(work_, values, old);
  work_.execQuery();
  work_.close();
}

void SqlDataSet::internalPost(bool inserting) {
  const QString& text = inserting ? insertSql_ : modifySql_;
  if (text.trimmed().isEmpty())
    throw Error(inserting ? QStringLiteral("Cannot insert: no insert statement")
                          : QStringLiteral("Cannot modify: no modify statement"));
  execute(text, editValues(), oldValues());
  // With forcedRefresh on and a refresh text, the posted record is reread using its posted values
  // as the key.
  if (forcedRefresh_ && !refreshSql_.trimmed().isEmpty()) {
    std::vector<QVariant> key = editValues();
    readRecord(editValues(), key);
  }
}

void SqlDataSet::internalDelete() {
  if (deleteSql_.trimmed().isEmpty())
    throw Error(QStringLiteral("Cannot delete: no delete statement"));
  // Old and current values are the same record, so OLD_ names and plain names bind alike.
  execute(deleteSql_, currentValues(), currentValues());
}

// Copies results into values by column alias, skipping calculated fields and aliases with no
// field. values is untouched when no row returns, and the result says whether a row did.
bool SqlDataSet::readRecord(std::vector<QVariant>& values, const std::vector<QVariant>& key) {
  Busy busy(busy_);
  ready();
  if (work_.sql() != refreshSql_) work_.setSql(refreshSql_);
  bindRecord(work_, key, key);
  work_.execQuery();
  const bool found = !work_.eof();
  if (found) {
    for (int c = 0; c < work_.fieldCount(); ++c)
      if (const Field* f = findField(work_.columns()[c].name); f && !f->calculated())
        values.at(f->index()) = work_.field(c).value();
  }
  work_.close();
  return found;
}

void SqlDataSet::refreshRecord() {
  checkBrowseMode();
  // Does nothing without a current record or a refresh text. A record no longer found keeps its
  // old values, but listeners are still notified.
  if (currentIndex() < 0 || refreshSql_.trimmed().isEmpty()) return;
  std::vector<QVariant> values = currentValues();
  if (readRecord(values, currentValues())) setCurrentValues(std::move(values));
  dataEvent(DataEvent::RecordChange);
}

void SqlDataSet::internalRefresh() {
  // Rereads only the current record when possible; otherwise the base class refreshes.
  if (currentIndex() >= 0 && !refreshSql_.trimmed().isEmpty()) {
    std::vector<QVariant> values = currentValues();
    if (readRecord(values, currentValues())) setCurrentValues(std::move(values));
    return;
  }
  DataSet::internalRefresh();
}

void SqlDataSet::masterChanged() {
  if (!active()) return;
  // Controls stay disabled through both the close and the reopen.
  ControlsDisabled quiet(*this);
  close();
  open();
}

void SqlDataSet::databaseDisconnecting() {
  closeQuietly();
  // The statement handles are freed too, since they belong to the closing attachment.
  select_.freeHandle();
  work_.freeHandle();
}

void SqlDataSet::transactionEnding(bool retaining) {
  // A retaining end leaves the dataset open, because its records are already loaded.
  if (!retaining) closeQuietly();
}

}  // namespace pf
