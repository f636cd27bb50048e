#pragma once
// Record search through a dataset and the conditions of the search filter, without
// windows: the find, search and locate windows show these and forward to them.

#include "platform/DataSet.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

// Searches from the row after (LocateNext) or before (LocatePrior) the current one,
// wrapping once at the end (the beginning); the current row is tested last, so it is
// found when it is the only match. `fieldNames` is ";"-separated; `values` is one value
// (for every field) or a list with one value per field. A field's text is its display
// text (a memo's whole text). With AnyField one matching field is enough. Found: the
// dataset stands on the match; otherwise it stays where it was. `wrapped` tells whether
// the search passed the end (the beginning). The controls hear nothing meanwhile, and
// rows are read in place: only the final move scrolls.
bool LocateNext(pf::DataSet& dataSet, const QString& fieldNames, const QVariant& values,
                pf::LocateOptions options, bool& wrapped, bool anyField = false);
bool LocatePrior(pf::DataSet& dataSet, const QString& fieldNames, const QVariant& values,
                 pf::LocateOptions options, bool& wrapped, bool anyField = false);

// What a filter of one field asks for.
enum TFilterKind {
  fkEqual = 0,      // one of the values
  fkDifferent = 1,  // none of the values
  fkRange = 2,      // values: lower and upper bound
  fkContains = 3,   // contains one of the texts
  fkNone = 4
};

struct TFieldFilter {
  bool Active = false;
  QString FieldName;
  int Kind = fkNone;
  QStringList Values;
};

// One line of the description list and the field (index into Filters) it belongs to.
struct TFilterLine {
  QString Text;
  int FieldIndex = -1;
};

// The conditions of the filter builder: one filter per visible field of the dataset
// it is attached to, in field order.
class TSqlSearchFilters {
 public:
  // Another dataset (or none) clears everything first; the same one keeps the filters.
  void Attach(pf::DataSet* dataSet);
  void Clear();
  pf::DataSet* DataSet() const { return dataSet_; }

  int Count() const { return static_cast<int>(entries_.size()); }
  const TFieldFilter& Filter(int index) const { return entries_.at(index).filter; }
  // The field's display name, as the field list shows it.
  const QString& Caption(int index) const { return entries_.at(index).caption; }
  int IndexOf(const QString& fieldName) const;

  // Stores what the controls hold. A filter left without values becomes inactive with
  // kind fkNone; a range keeps its two bounds even when they are empty.
  void Store(int index, int kind, const QStringList& values);
  // Stores and makes the filter active ("&Adicionar").
  void Add(int index, int kind, const QStringList& values);
  // Makes the filter inactive ("&Remover").
  void Remove(int index);
  // Inactive with kind fkNone; values kept (a radio button that starts over).
  void Reset(int index);

  // One line per active filter with values, in field order.
  std::vector<TFilterLine> Descriptions() const;

  // The conditions joined by " AND "; literals through FormatFieldSql on the fields of
  // the attached dataset, which must be open. `selectText` gives the column expressions.
  QString FilterText(const QString& selectText) const;
  // The select text with the conditions after its WHERE part; its ORDER BY part is
  // dropped (the dataset adds its ordering when it opens). Empty conditions: the text
  // without the ORDER BY part.
  QString FilteredSelect(const QString& selectText) const;

 private:
  struct Entry {
    QString caption;
    TFieldFilter filter;
  };
  pf::DataSet* dataSet_ = nullptr;
  std::vector<Entry> entries_;
};

// The select text up to its ORDER BY part, and its WHERE part.
QString SelectWithoutOrder(const QString& selectText);
QString SelectWherePart(const QString& selectText);
// The expression a field is selected by: the word before "AS " + field, or the field.
QString SelectColumnExpression(const QString& selectText, const QString& fieldName);
// Joins conditions into the select text after its WHERE part (or as a new one).
QString SelectWithConditions(const QString& selectText, const QString& filterText);

// The input row of the search window: trims every typed cell in place and gives the
// fields (";"-joined) and values (one text, or a list in column order) to search for.
// False when every cell is empty. `columnFields` holds the field of each input column.
bool SearchRequest(QStringList& cells, const QStringList& columnFields, QString& fieldNames,
                   QVariant& values);

// Which characters of `text` lie in an occurrence of `typed`, letter case aside;
// overlapping occurrences included. Empty `typed`: none.
QList<bool> HighlightedCharacters(const QString& text, const QString& typed);

// The field list of the find windows: names separated by ";", all but those named when
// it starts with "@".
struct TFieldListText {
  QStringList Fields;
  bool ExcludeMode = false;
};
TFieldListText ParseFieldList(const QString& text);
// Whether a column shows its field: `visible` while the list is empty.
bool FieldListShows(const TFieldListText& fields, const QString& fieldName, bool visible);
