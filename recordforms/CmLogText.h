#pragma once
// The change-log texts a record form writes to USUARIO_LOG for an insert, a change and a
// delete, and the key-field check the record forms offer their descendants.
//
// A record form composes its texts with PostLogText and DeleteLogText (its BuildPostLog
// and BuildDeleteLog) and hands them to WriteUserLog. Entries are separated by "|", which
// the history window turns into line breaks:
//   insert  "Registro Inserido|Nome:Ana>>Ana."        (child form: "Item Inserido:...")
//   change  "Modificado:|Nome:Ana>>Bia|Idade:>>30."   (child form: "Item Modificado:...")
//   delete  "Excluído:|Nome:Bia|Idade:30."            (child form: "Item Excluído:...")

#include "forms/CmForm.h"

#include <QString>
#include <QVariant>

#include <functional>

class QWidget;
namespace pf {
class DataSet;
class Field;
}  // namespace pf

// The text of a value of `field` in a change-log line: empty for null; dates in the short
// date format, times in the long time format, date-times as both (the time left out at
// midnight); floats, currency and decimals in the general format with the decimal
// separator ("1234,5"); booleans "True"/"False"; memos and blobs their contents.
QString LogValueText(const pf::Field& field, const QVariant& value);

// The line of the insert or change being posted on `dataSet` (the form's active dataset,
// in insert or edit state). Fields are listed in dataset order, visible fields only:
// on an insert each one whose old and new texts are both non-empty (a new record's old
// values are its values), otherwise each one whose old value differs from its new value.
// Empty, and so no row is written, when no field is listed or when there is no open
// dataset. `childForm`: the form is a child form owned by a record form.
QString PostLogText(const pf::DataSet* dataSet, bool childForm);

// The line of the record about to be deleted: each visible field whose old value has a
// non-empty text, then "." (a record without one logs the prefix and "."). Empty when
// there is no open dataset.
QString DeleteLogText(const pf::DataSet* dataSet, bool childForm);

// What the key-field check needs of its record form.
struct TKeyFieldForm {
  pf::DataSet* ActiveDataSet = nullptr;
  TKelvoGender GenderCad = TKelvoGender::gnMale;
  QString CaptionSing;
  // The form's CancelRecord, and its AreaActive, PrePosted and EnabledPost writers.
  std::function<void()> CancelRecord;
  std::function<void(bool)> SetAreaActive;
  std::function<void(bool)> SetPrePosted;
  std::function<void(bool)> SetEnabledPost;
};

// The check of a key edit that the user leaves. `keyField` is the edit's field (null when
// `keyControl` is not a field-bound edit). When the record is new, or the key's value
// changed, an empty key (with `autoPost`) or a duplicate of the dataset's unique keys asks
// whether to try again: Yes focuses the key edit, No cancels the record, leaves edit mode
// and focuses `returnControl`. Otherwise, with `autoPost`, the record is posted early
// through the form's post gate (which writes its change-log row) and put back into edit
// state. Errors of the post and of the duplicate query propagate.
void RunKeyFieldCheck(const TKeyFieldForm& form, QWidget* keyControl, pf::Field* keyField,
                      QWidget* returnControl, bool autoPost);
