#include "CmFindWindows.h"

#include "forms/CmFindForm.h"
#include "forms/CmLocateForm.h"
#include "forms/CmSqlSearchForm.h"

TFindWindows& FindWindows() {
  // The search command opens the SQL search window; lookups open the locate window.
  static TFindWindows windows{&TClsFindForm::Execute, &TClsSqlSearchForm::staticMetaObject,
                              &TClsLocateForm::staticMetaObject};
  return windows;
}
