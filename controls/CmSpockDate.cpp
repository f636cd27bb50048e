/*
 * A date editor on the Spock edit base, where rules_ converts between the typed digits, the
 * display layout and the storage layout. When bound, DataChange shows the field through
 * FieldToDisplay and UpdateData writes the parsed date back into the field. When unbound,
 * DataChange parses the typed text again and shows it normalised. Only string, date and date-time
 * fields are accepted; any other type raises an error. Typed characters are filtered by
 * DateKeyAccepted, and the paste, cut, undo and redo shortcuts are swallowed.
 */
#include "CmSpockDate.h"

#include "platform/DataSet.h"
#include "platform/Errors.h"
#include "platform/ExceptionHook.h"

#include <QKeyEvent>

#include <exception>

TCmSpockDate::TCmSpockDate(QWidget* parent) : TCmSpockCustom(parent) {}

// Layouts ------------------------------------------------------------------------------

void TCmSpockDate::ApplyEditMask() {
  const QString mask = rules_.EditMask();
  // The current and wanted masks are compared first, so an unchanged mask is not set again.
  if (EditMask() != mask) setEditMask(mask);
}

void TCmSpockDate::RemoveEditMask() {
  if (!EditMask().isEmpty()) setEditMask(QString());
}

void TCmSpockDate::setDisplayFormat(TCmDisplayFormat format) {
  if (format == rules_.DisplayFormat) return;
  if (Bound()) {
    rules_.DisplayFormat = format;
    // A bound editor leaves the redisplay in the new layout to the link's Reset.
    FieldDataLink().Reset();
    return;
  }
  // An unbound editor keeps its date in the new layout.
  const QDate date = Date();
  // Both the date and whether anything was typed are read from the current display, so they must
  // be taken before the layout changes.
  const bool typed = !GetDigitsText().isEmpty();
  rules_.DisplayFormat = format;
  UpdateLock lock(*this);
  if (hasFocus()) ApplyEditMask();
  // With no digits typed, the empty layout is shown instead of a date.
  ShowEditText(typed ? rules_.FormatDisplay(!date.isValid(), date, Focused())
                     : rules_.FormatDisplay(true, {}, Focused()));
}

void TCmSpockDate::setStorageFormat(TCmStorageFormat format) {
  if (format == rules_.StorageFormat) return;
  rules_.StorageFormat = format;
  if (Bound()) FieldDataLink().Reset();
}

bool TCmSpockDate::AcceptsField(const pf::Field& field) const {
  switch (field.dataType()) {
    case pf::FieldType::String:
    case pf::FieldType::Date:
    case pf::FieldType::DateTime: return true;
    default: return false;
  }
}

void TCmSpockDate::checkField(const pf::Field& field) const {
  if (!AcceptsField(field))
    throw pf::Error(
        InvalidFieldTypeMessage(field.fieldName(), field.dataSet()->objectName(), objectName()));
}

// Texts --------------------------------------------------------------------------------

void TCmSpockDate::ShowEditText(const QString& text) {
  // The text counts as unchanged when it is equal, or when neither text has digits and either the
  // new text is empty or a mask is present. With a mask, only the modified flag is then cleared.
  const bool same =
      text == displayText() || (::GetDigitsText(text).isEmpty() && GetDigitsText().isEmpty() &&
                                (text.isEmpty() || !inputMask().isEmpty()));
  if (same && !inputMask().isEmpty()) {
    setModified(false);
    return;
  }
  TCmSpockCustom::ShowEditText(text);
}

QString TCmSpockDate::GetDigitsText() const { return ::GetDigitsText(displayText()); }

QString TCmSpockDate::GetTrimmedText() const { return DateTrimmedText(displayText()); }

QString TCmSpockDate::FieldToDisplay(const pf::Field& field) const {
  checkField(field);
  // String fields hold the date in the storage layout, so their text is converted instead of read
  // as a date.
  if (field.dataType() == pf::FieldType::String)
    return rules_.StorageToDisplay(field.isNull(), field.asString(), Focused());
  return rules_.FormatDisplay(field.isNull(), field.asDateTime().date(), Focused());
}

QString TCmSpockDate::GetFieldText() const {
  const pf::Field* field = GetField();
  return field ? FieldToDisplay(*field) : QString();
}

// Value --------------------------------------------------------------------------------

QDate TCmSpockDate::Date() const {
  if (GetDigitsText().isEmpty()) return {};
  return rules_.ParseDisplay(displayText());
}

void TCmSpockDate::setDate(const QDate& date) {
  const QDate value = date.isValid() ? date : QDate();
  // An invalid date is normalised to a null QDate, so it compares equal to an editor showing no
  // date.
  if (value == Date()) return;
  UpdateLock lock(*this);
  if (Bound()) {
    TCmFieldDataLink& link = FieldDataLink();
    // The record is put in edit before the text changes, and it is marked modified so UpdateRecord
    // writes the new text to the field.
    link.Edit();
    ShowEditText(rules_.FormatDisplay(!value.isValid(), value, Focused()));
    link.setModified();
    link.UpdateRecord();
  } else {
    ShowEditText(rules_.FormatDisplay(false, value, Focused()));
  }
}

bool TCmSpockDate::IsNull() const {
  if (Bound()) return TCmSpockCustom::IsNull();
  return !Date().isValid();
}

// The link's steps ---------------------------------------------------------------------

void TCmSpockDate::DataChange() {
  {
    UpdateLock lock(*this);
    if (Bound()) {
      if (const pf::Field* field = GetField()) {
        const QString shown = FieldToDisplay(*field);
        ApplyEditMask();
        ShowEditText(shown);
        TCmFieldDataLink& link = FieldDataLink();
        // Outside a focused, modifiable edit, a pending change of the record being edited stays
        // flagged on the editor.
        const bool editForm = Focused() && link.CanModify();
        if (!editForm && link.Editing() && link.Modified()) setEditModified(true);
      } else {
        RemoveEditMask();
        ShowEditText(QString());
      }
    } else {
      QString typed;
      if (hasFocus()) {
        const QString digits = GetDigitsText();
        ApplyEditMask();
        // While focused, the typed digits are spread again into the masked layout.
        ShowEditText(rules_.SpreadDigits(digits));
        typed = displayText();
      } else {
        typed = displayText();
        RemoveEditMask();
      }
      // Nothing typed is no date, also where every part has a default.
      bool ok = false;
      const QDate date =
          ::GetDigitsText(typed).isEmpty() ? QDate() : rules_.ParseDisplay(typed, &ok);
      ShowEditText(rules_.FormatDisplay(!ok, date, Focused()));
      // Digits that do not form a date clear the editor; an impossible date such as the 31st of
      // February, for example, does not stay shown.
      if (!ok && !GetDigitsText().isEmpty()) Clear();
    }
  }
  UpdateLookUp();
  if (OnDataChange) OnDataChange(this);
}

void TCmSpockDate::UpdateData() {
  // A record that is not being edited takes nothing; the exit shows the field again.
  if (!Bound() || !FieldDataLink().Editing()) return;
  pf::Field* field = GetField();
  if (!field) return;
  UpdateLock lock(*this);
  checkField(*field);
  bool ok = false;
  const QDate date = rules_.ParseDisplay(displayText(), &ok);
  // An impossible date clears the editor and the field.
  if (!ok && !GetDigitsText().isEmpty()) Clear();
  ValidateEdit();
  const bool typed = !GetDigitsText().isEmpty();
  try {
    // No digits clears the field to null, a string field gets the storage layout, and a date-time
    // field gets the date at midnight.
    if (!typed)
      field->clear();
    else if (field->dataType() == pf::FieldType::String)
      field->setText(rules_.FormatStorage(!date.isValid(), date));
    else if (field->dataType() == pf::FieldType::Date)
      field->setValue(date);
    else
      field->setValue(QDateTime(date, QTime(0, 0)));
  } catch (const pf::Abort&) {
    // pf::Abort passes through without clearing the refused write.
    throw;
  } catch (...) {
    // Refused: nothing of the typed date stays in the editor or the field; the error goes
    // on to the exit, which keeps the focus here.
    const std::exception_ptr error = std::current_exception();
    ClearRefusedWrite();
    std::rethrow_exception(error);
  }
}

// Keys ---------------------------------------------------------------------------------

void TCmSpockDate::KeyPress(QChar& key) {
  TCmSpockCustom::KeyPress(key);
  // The base handles the key first; a key it kept is then dropped unless the date rules accept it.
  if (!key.isNull() && !DateKeyAccepted(key)) key = QChar();
}

// Ctrl+V, Ctrl+X and the undo keys are characters the editor does not take; the context
// menu still pastes. Copying and selecting change nothing and go straight to the widget.
void TCmSpockDate::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::Copy) || event->matches(QKeySequence::SelectAll)) {
    QLineEdit::keyPressEvent(event);
    return;
  }
  const bool control = event->modifiers() & Qt::ControlModifier;
  // Only a Control chord is swallowed, so a paste shortcut without Control, such as Shift+Insert
  // where it matches Paste, still reaches the base.
  if (control && (event->matches(QKeySequence::Paste) || event->matches(QKeySequence::Cut) ||
                  event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo))) {
    event->accept();
    return;
  }
  TCmSpockCustom::keyPressEvent(event);
}
