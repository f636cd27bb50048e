/*
 * A numeric edit whose text follows a TFloatLayout: bound to an integer, float, currency or BCD
 * field it shows the field's value, and unbound it keeps its own value_ and null_ flag. The layout
 * setters store a setting and most of them ask the link to show the value again. DataChange shows
 * the edit form, without thousands separators, while the edit is focused and can modify, and the
 * formatted form otherwise. UpdateData writes the text back only while the record is being edited,
 * and KeyPress lets a key through only when it keeps the text a valid number of the layout.
 */
#include "CmSpockFloat.h"

#include "platform/DataSet.h"
#include "platform/Errors.h"
#include "platform/FormatSettings.h"

#include <algorithm>

namespace {

constexpr char16_t kEscape = 27;

QChar decimalSeparator() { return pf::formatSettings().decimalSeparator; }

// Copies the text and removes every thousands separator, e.g. "1,234.50" becomes "1234.50" when
// the separator is a comma; the focused edit form is built with this.
QString withoutThousands(const QString& text) {
  return QString(text).remove(pf::formatSettings().thousandSeparator);
}

// Small, ordinary and large integer types count as Integer; every other type, Currency and BCD
// included, counts as Float, which is what lets KeyPress accept the decimal separator.
TFloatFieldKind kindOf(const pf::Field& field) {
  switch (field.dataType()) {
    case pf::FieldType::SmallInt:
    case pf::FieldType::Integer:
    case pf::FieldType::LargeInt: return TFloatFieldKind::Integer;
    default: return TFloatFieldKind::Float;
  }
}

}  // namespace

TCmSpockFloat::TCmSpockFloat(QWidget* parent) : TCmSpockCustom(parent) {
  setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

// Layout -------------------------------------------------------------------------------

TFloatLayout TCmSpockFloat::Layout() const {
  // layout_ holds only the user's settings; FieldKind is filled in on each call, so it is Unbound
  // when there is no data source or no field.
  TFloatLayout layout = layout_;
  const pf::Field* field = Bound() ? GetField() : nullptr;
  layout.FieldKind = field ? kindOf(*field) : TFloatFieldKind::Unbound;
  return layout;
}

QString TCmSpockFloat::FormatValue(bool isNull, double value) const {
  return ::FormatValue(Layout(), isNull, value, Focused());
}

// The link's Reset is asked to show the field's value again in the new layout.
void TCmSpockFloat::reshow() { FieldDataLink().Reset(); }

void TCmSpockFloat::setDecimalPlaces(int places) {
  // Out-of-range values are pinned, e.g. 300 becomes 255 and -1 becomes 0.
  layout_.DecimalPlaces = std::clamp(places, 0, 255);
  reshow();
}

void TCmSpockFloat::setIntegerPlaces(int places) {
  layout_.IntegerPlaces = std::clamp(places, 0, 255);
}

void TCmSpockFloat::setRightZeros(bool value) {
  layout_.RightZeros = value;
  reshow();
}

void TCmSpockFloat::setLeftZeros(bool value) {
  layout_.LeftZeros = value;
  reshow();
}

void TCmSpockFloat::setUseSeparator(bool value) {
  layout_.UseSeparator = value;
  reshow();
}

void TCmSpockFloat::setZeroEmpty(bool value) {
  layout_.ZeroEmpty = value;
  reshow();
}

void TCmSpockFloat::setNullEmpty(bool value) {
  layout_.NullEmpty = value;
  reshow();
}

void TCmSpockFloat::setEditKind(TCmEditKind kind) {
  if (kind != TCmEditKind::ekList) TCmSpockCustom::setEditKind(kind);
}

bool TCmSpockFloat::AcceptsField(const pf::Field& field) const {
  switch (field.dataType()) {
    case pf::FieldType::SmallInt:
    case pf::FieldType::Integer:
    case pf::FieldType::LargeInt:
    case pf::FieldType::Float:
    case pf::FieldType::Currency:
    case pf::FieldType::BCD: return true;
    default: return false;
  }
}

// Value --------------------------------------------------------------------------------

double TCmSpockFloat::FloatValue() const {
  // Unbound returns the edit's own value; bound without a field returns 0.
  if (!Bound()) return value_;
  const pf::Field* field = GetField();
  return field ? field->asCurrency() : 0;
}

void TCmSpockFloat::setFloatValue(double value) {
  null_ = false;
  // The text is formatted before the value is stored, and while focused it goes in without
  // thousands separators so it matches the edit form DataChange shows.
  const QString shown = ::FormatValue(Layout(), false, value, Focused());
  if (Bound())
    FieldDataLink().Edit();  // also while focused: the exit then writes the value
  else
    value_ = value;
  SetText(Focused() ? withoutThousands(shown) : shown);
}

bool TCmSpockFloat::IsNull() const { return Bound() ? TCmSpockCustom::IsNull() : null_; }

void TCmSpockFloat::setIsNull(bool value) {
  // True empties the edit; false gives a null edit the value 0 and leaves a non-null one alone.
  if (value)
    Clear();
  else if (IsNull())
    setFloatValue(0);
  // Runs last, so an unbound edit's flag equals the argument whatever Clear or setFloatValue set
  // before it.
  if (!Bound()) null_ = value;
}

// An emptied editor holds null: an unbound one shows empty again when re-shown.
void TCmSpockFloat::Clear() {
  value_ = 0;
  null_ = true;
  TCmSpockCustom::Clear();
}

// Texts --------------------------------------------------------------------------------

QString TCmSpockFloat::GetFieldText() const {
  const pf::Field* field = GetField();
  if (!field) return QString();
  return FormatValue(field->isNull(), field->asCurrency());
}

QString TCmSpockFloat::GetTrimmedText() const {
  return FloatTrimmedText(Layout(), IsNull(), text(), Focused());
}

void TCmSpockFloat::DataChange() {
  {
    // Held across every ShowEditText below, so the text the edit shows itself is not written back
    // to the field.
    UpdateLock lock(*this);
    if (Bound()) {
      if (!EditMask().isEmpty()) setEditMask(QString());
      if (const pf::Field* field = GetField()) {
        if (!AcceptsField(*field))
          throw pf::Error(InvalidFieldTypeMessage(field->fieldName(),
                                                  field->dataSet()->objectName(), objectName()));
        TCmFieldDataLink& link = FieldDataLink();
        // The edit form is used only while focused and the link can modify; a read-only or
        // unfocused edit shows the formatted text.
        const bool editForm = Focused() && link.CanModify();
        const QString shown = GetFieldText();
        ShowEditText(editForm ? withoutThousands(shown) : shown);
        // A record already holding a pending change keeps the edit marked modified after the text
        // is replaced.
        if (!editForm && link.Editing() && link.Modified()) setEditModified(true);
      } else {
        ShowEditText(QString());
      }
    } else {
      // Unbound: focused shows the edit form; null with NullEmpty empties; otherwise the shown
      // text is parsed and formatted again, so "1234.5" with two decimal places and separators can
      // come back as "1,234.50".
      const TFloatLayout layout = Layout();
      if (Focused()) {
        ShowEditText(FloatEditText(layout, null_, value_));
      } else if (null_ && layout.NullEmpty) {
        Clear();
      } else {
        value_ = ParseText(text());
        ShowEditText(::FormatValue(layout, null_, value_, false));
      }
    }
  }
  // Runs after the lock is released.
  UpdateLookUp();
  if (OnDataChange) OnDataChange(this);
}

void TCmSpockFloat::UpdateData() {
  // A record that is not being edited takes nothing; the exit shows the field again.
  if (!Bound() || !FieldDataLink().Editing()) return;
  UpdateLock lock(*this);
  pf::Field* field = GetField();
  if (!field) return;
  // An abort passes through untouched; any other failure from the mask check or the field's
  // setText leaves the field and edit through ClearRefusedWrite.
  try {
    ValidateEdit();
    field->setText(FloatStoreText(Layout(), text()));
  } catch (const pf::Abort&) {
    throw;
  } catch (...) {
    ClearRefusedWrite();
  }
}

// Keys and focus -----------------------------------------------------------------------

void TCmSpockFloat::KeyPress(QChar& key) {
  const QChar typed = key;
  const QChar decimal = decimalSeparator();
  // The bound field's valid characters are set on each key press: signs and digits, plus the
  // decimal separator for float fields only.
  if (pf::Field* field = Bound() ? GetField() : nullptr) {
    QString chars = QStringLiteral("+-0123456789");
    if (kindOf(*field) == TFloatFieldKind::Float) chars += decimal;
    field->setValidChars(chars);
  }
  // Both comma and period become the decimal separator, e.g. a typed '.' becomes ',' when that is
  // the separator; with no decimal places both are dropped.
  if (key == u',' || key == u'.') {
    if (layout_.DecimalPlaces <= 0) {
      key = QChar();
      return;
    }
    key = decimal;
  }
  TCmSpockCustom::KeyPress(key);
  if (key.isNull()) return;
  // Control characters skip the layout check; with a selection the check sees the typed key
  // replacing the selected range.
  if (key.unicode() >= 32) {
    const bool selected = hasSelectedText();
    const int start = selected ? selectionStart() : cursorPosition();
    const int length = selected ? int(selectedText().size()) : 0;
    if (!IsValidInput(Layout(), text(), start, length, key)) {
      key = QChar();
      return;
    }
  }
  if (key == kEscape) {
    // A bound editor's Escape went to the link already.
    PlatformReset();
    key = QChar();
    return;
  }
  if (key != typed) {
    // The widget gets the key as typed: the separator goes in here.
    insert(QString(key));
    key = QChar();
  }
}

bool TCmSpockFloat::DoExit() {
  // An unbound edit the user changed is null exactly when its text is blank.
  if (!Bound() && isModified()) null_ = text().trimmed().isEmpty();
  return TCmSpockCustom::DoExit();
}
