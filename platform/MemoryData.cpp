/*
 * Adds emptying and multi-field sorting to an in-memory table whose records, fields and events
 * come from its base class. compareValues orders two values by the field's type, with nulls first.
 * sortOnFields extracts the sort keys once, sorts an array of row indexes stably and hands that
 * permutation to reorderRecords. It then resets the position and sends a DataSetChange event.
 */
#include "MemoryData.h"

#include "Errors.h"

#include <QDateTime>

#include <algorithm>

namespace pf {

namespace {

// Both an invalid QVariant and a null one count as null.
bool isNullValue(const QVariant& v) { return !v.isValid() || v.isNull(); }

// -1, 0 or 1; a null sorts before every value.
int compareValues(const Field& f, const QVariant& a, const QVariant& b, bool caseInsensitive) {
  const bool na = isNullValue(a);
  const bool nb = isNullValue(b);
  if (na || nb) return na == nb ? 0 : na ? -1 : 1;
  if (f.isString()) {
    const Qt::CaseSensitivity cs = caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
    // Texts are read in place: converting each one for every comparison is costly.
    const auto text = [](const QVariant& v) {
      // A QString value is read in place without conversion.
      return v.typeId() == QMetaType::QString ? *static_cast<const QString*>(v.constData())
                                              : v.toString();
    };
    const int c = text(a).compare(text(b), cs);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
  }
  switch (f.dataType()) {
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::LargeInt: {
      const qint64 x = a.toLongLong(), y = b.toLongLong();
      return x < y ? -1 : x > y ? 1 : 0;
    }
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::BCD: {
      const double x = a.toDouble(), y = b.toDouble();
      return x < y ? -1 : x > y ? 1 : 0;
    }
    case FieldType::Date: return a.toDate() < b.toDate() ? -1 : a.toDate() > b.toDate() ? 1 : 0;
    case FieldType::Time: return a.toTime() < b.toTime() ? -1 : a.toTime() > b.toTime() ? 1 : 0;
    case FieldType::DateTime: {
      const QDateTime x = a.toDateTime(), y = b.toDateTime();
      return x < y ? -1 : x > y ? 1 : 0;
    }
    // false sorts before true.
    case FieldType::Boolean: return int(a.toBool()) - int(b.toBool());
    default: {
      // Any other type is compared by its bytes.
      const QByteArray x = a.toByteArray(), y = b.toByteArray();
      return x < y ? -1 : x > y ? 1 : 0;
    }
  }
}

}  // namespace

void MemoryData::internalOpen() {
  // Opening a memory table with no fields is refused.
  if (fieldCount() == 0) throw Error(QStringLiteral("Memory table has no fields"));
}

void MemoryData::emptyTable() {
  checkActive();
  // Any pending edit is cancelled before the records are cleared.
  cancel();
  clearRecords();
  dataEvent(DataEvent::DataSetChange);
}

void MemoryData::sortOnFields(const QString& fieldNames, bool caseInsensitive, bool descending) {
  checkBrowseMode();
  std::vector<const Field*> keys;
  for (const QString& name : fieldNames.split(u';', Qt::SkipEmptyParts))
    keys.push_back(fieldByName(name.trimmed()));
  // An empty name list leaves the order alone and sends no event.
  if (keys.empty()) return;
  // Keys taken out once: case-folded texts compare as plain ones.
  const int rows = recordCount();
  const size_t width = keys.size();
  // Keys are stored row by row: row r, key k sits at r * width + k.
  std::vector<QVariant> sortKeys(static_cast<size_t>(rows) * width);
  for (int r = 0; r < rows; ++r) {
    for (size_t k = 0; k < width; ++k) {
      const QVariant& v = recordValues(r)[keys[k]->index()];
      // Folded texts compare as plain ones, so case-insensitive comparison is not needed in the
      // sort.
      sortKeys[r * width + k] = caseInsensitive && keys[k]->isString() && !isNullValue(v)
                                    ? QVariant(v.toString().toCaseFolded())
                                    : v;
    }
  }
  std::vector<int> order(static_cast<size_t>(rows));
  for (int r = 0; r < rows; ++r) order[r] = r;
  // A stable sort keeps rows with equal keys in their previous order, in both directions.
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    for (size_t k = 0; k < width; ++k) {
      const int c =
          compareValues(*keys[k], sortKeys[a * width + k], sortKeys[b * width + k], false);
      if (c != 0) return descending ? c > 0 : c < 0;
    }
    return false;
  });
  reorderRecords(order);
  setInitialPosition();
  dataEvent(DataEvent::DataSetChange);
}

}  // namespace pf
