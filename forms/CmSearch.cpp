/*
 * Holds four groups of helpers. LocateNext and LocatePrior look through a dataset's view rows,
 * forward or backward, for a row whose fields hold given values, wrapping around at the end. Text
 * helpers cut a select statement into its parts and add conditions to it. TSqlSearchFilters keeps
 * one filter per visible field: Attach builds the entries, Store, Add, Remove and Reset change
 * them, and FilterText and FilteredSelect turn the active ones into SQL. The last helpers serve
 * the search window: they turn typed cells into a request, mark typed text for bold and read field
 * lists.
 */
#include "CmSearch.h"

#include "data/CmSqlFormat.h"
#include "platform/Errors.h"

namespace {

// ---- record search ----------------------------------------------------------

struct SearchKey {
  pf::Field* field;
  QString value;
};

bool isText(const pf::Field& field) {
  return field.dataType() == pf::FieldType::String || field.dataType() == pf::FieldType::Memo;
}

std::vector<SearchKey> searchKeys(pf::DataSet& dataSet, const QString& fieldNames,
                                  const QVariant& values, pf::LocateOptions options) {
  const QStringList names = fieldNames.split(u';', Qt::SkipEmptyParts);
  // A single value is compared against every field: fields "NOME;CPF" with the value "ANA" test
  // both fields against "ANA".
  const bool list =
      values.typeId() == QMetaType::QVariantList || values.typeId() == QMetaType::QStringList;
  const QVariantList each = list ? values.toList() : QVariantList();
  // A list longer than the field list has its extra values ignored.
  if (list && each.size() < names.size())
    throw pf::Error(QStringLiteral("Fewer search values than fields"));
  std::vector<SearchKey> keys;
  for (qsizetype i = 0; i < names.size(); ++i) {
    pf::Field* field = dataSet.fieldByName(names[i].trimmed());
    QString value = (list ? each[i] : values).toString();
    // Only text fields get an uppercase key, matching the uppercase field text that fieldMatches
    // compares it with.
    if (options.testFlag(pf::LocateOption::CaseInsensitive) && isText(*field))
      value = value.toUpper();
    keys.push_back({field, value});
  }
  return keys;
}

bool fieldMatches(const SearchKey& key, pf::LocateOptions options) {
  // Memo fields are compared by their full string, other fields by their display text.
  QString text = key.field->dataType() == pf::FieldType::Memo ? key.field->asString()
                                                              : key.field->displayText();
  if (options.testFlag(pf::LocateOption::CaseInsensitive)) text = text.toUpper();
  // A partial key matches anywhere in the text, so "ANA" matches "MARIANA".
  return options.testFlag(pf::LocateOption::PartialKey) ? text.contains(key.value)
                                                        : text == key.value;
}

bool rowMatches(pf::DataSet& dataSet, int row, const std::vector<SearchKey>& keys,
                pf::LocateOptions options, bool anyField) {
  pf::ActiveRow read(dataSet, row);
  for (const SearchKey& key : keys) {
    const bool match = fieldMatches(key, options);
    // With anyField, a single matching key is enough; otherwise every key must match. With no keys
    // the row matches only when anyField is false.
    if (anyField && match) return true;
    if (!anyField && !match) return false;
  }
  return !anyField;
}

bool locate(pf::DataSet& dataSet, int step, const QString& fieldNames, const QVariant& values,
            pf::LocateOptions options, bool& wrapped, bool anyField) {
  pf::ControlsDisabled quiet(dataSet);
  wrapped = false;
  // A pending edit is posted as the first move would post it; rows then stay put.
  dataSet.checkBrowseMode();
  const std::vector<SearchKey> keys = searchKeys(dataSet, fieldNames, values, options);
  const int count = dataSet.viewRowCount();
  const int start = dataSet.currentViewRow();
  // An empty view or no current row returns false with wrapped false.
  if (count == 0 || start < 0) return false;

  // The rows after the start up to the end, then from the other end back to it.
  int found = -1;
  // Example with 5 rows, current row 3 and step 1: rows 4, then 0, 1 and 2 after wrapping, and row
  // 3 last. With step -1 the order is 2, 1, 0, then 4.
  for (int row = start + step; row >= 0 && row < count; row += step)
    if (rowMatches(dataSet, row, keys, options, anyField)) {
      found = row;
      break;
    }
  if (found < 0) {
    // Wrapped is set once the end is reached, even when the second pass finds nothing.
    wrapped = true;
    for (int row = step > 0 ? 0 : count - 1; row != start; row += step)
      if (rowMatches(dataSet, row, keys, options, anyField)) {
        found = row;
        break;
      }
  }
  if (found >= 0) {
    // The dataset moves through the row's bookmark; when no row is found it stays where it was.
    dataSet.gotoBookmark(dataSet.viewRowBookmark(found));
    return true;
  }
  // Nothing else matched: the starting row may be the only match.
  return rowMatches(dataSet, start, keys, options, anyField);
}

// ---- SQL of the filter ------------------------------------------------------

bool isBlank(QChar c) { return c.isSpace(); }

QString joinedValues(const QStringList& values, const QString& separator) {
  return values.join(separator);
}

}  // namespace

bool LocateNext(pf::DataSet& dataSet, const QString& fieldNames, const QVariant& values,
                pf::LocateOptions options, bool& wrapped, bool anyField) {
  return locate(dataSet, 1, fieldNames, values, options, wrapped, anyField);
}

bool LocatePrior(pf::DataSet& dataSet, const QString& fieldNames, const QVariant& values,
                 pf::LocateOptions options, bool& wrapped, bool anyField) {
  return locate(dataSet, -1, fieldNames, values, options, wrapped, anyField);
}

// ---- select text ------------------------------------------------------------

QString SelectWithoutOrder(const QString& selectText) {
  // The dataset writes its own ordering back as " order by ": either case counts.
  const qsizetype at = selectText.indexOf(QStringLiteral("ORDER"), 0, Qt::CaseInsensitive);
  // Example: "select a from t order by a" gives "select a from t ".
  return at < 0 ? selectText : selectText.left(at);
}

QString SelectWherePart(const QString& selectText) {
  const QString head = SelectWithoutOrder(selectText);
  // The search for WHERE is case-sensitive; the part runs up to the order clause, for example
  // "WHERE x = 1 ".
  const qsizetype at = head.indexOf(QStringLiteral("WHERE"));
  return at < 0 ? QString() : head.mid(at);
}

// Example: for "SELECT C.NOME  AS NOMECLI FROM C" and the field NOMECLI the result is "C.NOME";
// when no "AS " plus the field name appears, the field name itself is used.
QString SelectColumnExpression(const QString& selectText, const QString& fieldName) {
  QString text = SelectWithoutOrder(selectText);
  text.replace(QStringLiteral("  "), QStringLiteral(" "));  // one pass
  const qsizetype at = text.indexOf(QStringLiteral("AS ") + fieldName);
  if (at < 0) return fieldName;
  // The word before the blanks in front of "AS". Line breaks count as blanks: a select
  // list written one item per line must not drag the previous line along.
  qsizetype end = at;
  while (end > 0 && isBlank(text[end - 1])) --end;
  qsizetype begin = end;
  while (begin > 0 && !isBlank(text[begin - 1])) --begin;
  return text.mid(begin, end - begin);
}

// Example: "SELECT * FROM T WHERE A=1 ORDER BY A" with the filter "(B=2)" becomes "SELECT * FROM T
// " + " " + "WHERE A=1 " + " AND (B=2)". The order clause is dropped, the where part moves to the
// end, and " WHERE " is used instead when the statement has none.
QString SelectWithConditions(const QString& selectText, const QString& filterText) {
  const QString head = SelectWithoutOrder(selectText);
  const QString where = SelectWherePart(selectText);
  QString conditions = filterText;
  if (!conditions.isEmpty())
    conditions.prepend(where.trimmed().isEmpty() ? QStringLiteral(" WHERE ")
                                                 : QStringLiteral(" AND "));
  QString rest = head;
  if (!where.isEmpty()) rest.remove(where, Qt::CaseInsensitive);
  return rest + u' ' + where + conditions;
}

// ---- filters ----------------------------------------------------------------

void TSqlSearchFilters::Attach(pf::DataSet* dataSet) {
  // Attaching the same dataset again keeps the filters; any other dataset, or null, starts over.
  if (dataSet == dataSet_) return;
  Clear();
  dataSet_ = dataSet;
  if (!dataSet) return;
  // Entry indexes follow the dataset's visible fields in order, and every index-taking method
  // relies on them.
  for (int i = 0; i < dataSet->fieldCount(); ++i) {
    const pf::Field* field = dataSet->fields(i);
    if (!field->visible()) continue;
    Entry entry;
    entry.caption = field->displayLabel();
    entry.filter.FieldName = field->fieldName();
    entries_.push_back(std::move(entry));
  }
}

void TSqlSearchFilters::Clear() {
  entries_.clear();
  dataSet_ = nullptr;
}

int TSqlSearchFilters::IndexOf(const QString& fieldName) const {
  for (int i = 0; i < Count(); ++i)
    if (entries_[i].filter.FieldName.compare(fieldName, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

void TSqlSearchFilters::Store(int index, int kind, const QStringList& values) {
  // at() throws std::out_of_range for an index outside the entries.
  TFieldFilter& filter = entries_.at(index).filter;
  filter.Kind = kind;
  if (kind == fkRange)
    filter.Values = {values.value(0), values.value(1)};
  else if (kind == fkNone)
    filter.Values.clear();
  else
    filter.Values = values;
  // Storing no values turns the filter off. A range never gets here, because it always keeps two
  // bounds.
  if (filter.Values.isEmpty()) {
    filter.Active = false;
    filter.Kind = fkNone;
  }
}

void TSqlSearchFilters::Add(int index, int kind, const QStringList& values) {
  Store(index, kind, values);
  // An active filter without values is still skipped by Descriptions and FilterText.
  entries_.at(index).filter.Active = true;
}

void TSqlSearchFilters::Remove(int index) { entries_.at(index).filter.Active = false; }

void TSqlSearchFilters::Reset(int index) {
  // The values stay stored; only the state and the kind are reset.
  TFieldFilter& filter = entries_.at(index).filter;
  filter.Active = false;
  filter.Kind = fkNone;
}

// Each line carries the index of its entry in the filters.
std::vector<TFilterLine> TSqlSearchFilters::Descriptions() const {
  std::vector<TFilterLine> lines;
  for (int i = 0; i < Count(); ++i) {
    const TFieldFilter& f = entries_[i].filter;
    if (!f.Active || f.Values.isEmpty()) continue;
    QString text = entries_[i].caption;
    switch (f.Kind) {
      case fkEqual: text += QStringLiteral(" igual a ") + joinedValues(f.Values, " ou "); break;
      case fkDifferent:
        text += QStringLiteral(" diferente de ") + joinedValues(f.Values, " e ");
        break;
      case fkRange:
        // A range is described when at least one bound is filled.
        if (f.Values.value(0).isEmpty() && f.Values.value(1).isEmpty()) continue;
        text += QStringLiteral(" maior que ") + f.Values.value(0) +
                QStringLiteral(" e menor que ") + f.Values.value(1);
        break;
      case fkContains: text += QStringLiteral(" contém ") + joinedValues(f.Values, " ou "); break;
      default: continue;
    }
    lines.push_back({text, i});
  }
  return lines;
}

// Each filter becomes one parenthesised group, and the groups are joined with AND. Example: equal
// with the values 1 and 2 on the field COD gives " ( X = 1 OR X = 2 ) ", where X is the column
// expression and each value is formatted by FormatFieldSql for the field.
QString TSqlSearchFilters::FilterText(const QString& selectText) const {
  if (!dataSet_) return {};
  QString out;
  for (const Entry& entry : entries_) {
    const TFieldFilter& f = entry.filter;
    if (!f.Active || f.Values.isEmpty() || f.Kind == fkNone) continue;
    const pf::Field& field = *dataSet_->fieldByName(f.FieldName);
    // Conditions use the expression behind the field's alias in the select, when one is found.
    const QString x = SelectColumnExpression(selectText, f.FieldName);
    const auto literal = [&](const QString& v) { return FormatFieldSql(field, v); };
    QString c;
    switch (f.Kind) {
      case fkEqual:
        c = QStringLiteral(" ( ") + x + QStringLiteral(" = ") + literal(f.Values.first());
        for (qsizetype i = 1; i < f.Values.size(); ++i)
          c += QStringLiteral(" OR ") + x + QStringLiteral(" = ") + literal(f.Values[i]);
        c += QStringLiteral(" ) ");
        break;
      case fkDifferent:
        c = QStringLiteral(" ( ") + x + QStringLiteral(" <> ") + literal(f.Values.first());
        for (qsizetype i = 1; i < f.Values.size(); ++i)
          c += QStringLiteral(" AND ") + x + QStringLiteral(" <> ") + literal(f.Values[i]);
        c += QStringLiteral(" ) ");
        break;
      case fkRange:
        if (f.Values.value(0).isEmpty() && f.Values.value(1).isEmpty()) continue;
        c = QStringLiteral(" ( ") + x + QStringLiteral(" >= ") + literal(f.Values.value(0)) +
            QStringLiteral(" AND ") + x + QStringLiteral(" <= ") + literal(f.Values.value(1)) +
            QStringLiteral(" ) ");
        break;
      case fkContains: {
        // Both sides are uppercased, so the text may appear anywhere in the column in any case.
        const auto like = [&](const QString& v) {
          return QStringLiteral("UPPER(") + x + QStringLiteral(") like (") +
                 literal(u'%' + v.toUpper() + u'%') + u')';
        };
        c = QStringLiteral(" ( ") + like(f.Values.first());
        for (qsizetype i = 1; i < f.Values.size(); ++i)
          c += QStringLiteral(" OR ") + like(f.Values[i]);
        c += QStringLiteral(" )");
        break;
      }
      default: continue;
    }
    if (!out.isEmpty()) out += QStringLiteral(" AND ");
    out += c;
  }
  return out;
}

QString TSqlSearchFilters::FilteredSelect(const QString& selectText) const {
  return SelectWithConditions(selectText, FilterText(selectText));
}

// ---- the search window's helpers ---------------------------------------------

bool SearchRequest(QStringList& cells, const QStringList& columnFields, QString& fieldNames,
                   QVariant& values) {
  // Cells are trimmed in place and blank ones are skipped; columnFields needs an entry for each
  // cell. Example: cells "", " ana ", "12" over the fields A, B, C give the field names "B;C" and
  // the values ("ana", "12"). One filled cell gives a plain value instead of a list.
  QStringList fields;
  QVariantList texts;
  for (qsizetype i = 0; i < cells.size(); ++i) {
    cells[i] = cells[i].trimmed();
    if (cells[i].isEmpty()) continue;
    fields << columnFields.at(i);
    texts << cells[i];
  }
  if (fields.isEmpty()) return false;
  fieldNames = fields.join(u';');
  values = texts.size() == 1 ? texts.first() : QVariant(texts);
  return true;
}

QList<bool> HighlightedCharacters(const QString& text, const QString& typed) {
  QList<bool> bold(text.size(), false);
  if (typed.isEmpty()) return bold;
  // Each search starts one character after the last match, so overlapping matches count: "aa" in
  // "aaa" marks all three characters.
  for (qsizetype at = text.indexOf(typed, 0, Qt::CaseInsensitive); at >= 0;
       at = text.indexOf(typed, at + 1, Qt::CaseInsensitive))
    for (qsizetype i = at; i < at + typed.size(); ++i) bold[i] = true;
  return bold;
}

TFieldListText ParseFieldList(const QString& text) {
  TFieldListText fields;
  QString list = text.trimmed();
  if (list.isEmpty()) return fields;
  // A leading @ turns the list into the fields to hide. Example: "@A;B;" gives exclude mode with A
  // and B; the empty item after the last semicolon is dropped.
  fields.ExcludeMode = list.startsWith(u'@');
  if (fields.ExcludeMode) list.remove(0, 1);
  fields.Fields = list.split(u';');
  if (!fields.Fields.isEmpty() && fields.Fields.last().isEmpty()) fields.Fields.removeLast();
  return fields;
}

bool FieldListShows(const TFieldListText& fields, const QString& fieldName, bool visible) {
  // Without a field list the column keeps its own visibility; with one, only being named and the
  // mode count.
  if (fields.Fields.isEmpty()) return visible;
  return fields.Fields.contains(fieldName, Qt::CaseInsensitive) != fields.ExcludeMode;
}
