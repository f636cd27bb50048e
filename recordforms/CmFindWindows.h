#pragma once
// How the record forms reach the find windows: the find window's class-level run and
// the classes of the search window and the locate window. They start as the program's
// own windows; a caller may replace them (while Execute is unset, the search command
// and the areas' lookups do nothing).

#include <QString>

#include <functional>

struct QMetaObject;
namespace pf {
class DataSet;
}

// Runs a find window of `formClass` over the dataset, listing `fields` under `caption`;
// with a registration form class the window offers to register a record. True when the
// user confirmed a record (the dataset is left on it).
using TFindExecute =
    std::function<bool(pf::DataSet* dataSet, const QString& fields, const QString& caption,
                       const QMetaObject* formClass, const QMetaObject* registrationFormClass)>;

struct TFindWindows {
  TFindExecute Execute;
  const QMetaObject* SearchFormClass = nullptr;
  const QMetaObject* LocateFormClass = nullptr;
};

// The one set of find windows of the program.
TFindWindows& FindWindows();
