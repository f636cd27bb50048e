/*
 * Shows a coded slice of a string field as a check box through a data link. DataChange reads
 * DataLength characters from the 1-based OffSet and compares them with ValueForTrue and
 * ValueForFalse; UpdateData writes the matching code back into the same slice. A click toggles
 * through Toggle, which puts the record in edit mode and writes it at once, and resets the box
 * when writing fails.
 */
#include "CmCheckBox.h"

#include "platform/Errors.h"
#include "platform/ExceptionHook.h"

#include <algorithm>

TCmCheckBox::TCmCheckBox(QWidget* parent)
    : QCheckBox(parent), commonProperties_(this), link_(this) {
  link_.OnDataChange = [this] { DataChange(); };
  link_.OnEditingChange = [this] { EditingChange(); };
  link_.OnUpdateData = [this] { UpdateData(); };
}

// The field name is stored upper-case; the caption takes the field's display label when the link
// resolves it.
void TCmCheckBox::setDataField(const QString& name) {
  link_.setFieldName(name.toUpper());
  if (const pf::Field* f = link_.Field()) setText(f->displayLabel());
}

void TCmCheckBox::setChecked(bool value) { setState(value ? Qt::Checked : Qt::Unchecked); }

void TCmCheckBox::setState(Qt::CheckState state) {
  // A state set while the link has a data source that is not active is dropped.
  if (link_.dataSource() && !link_.active()) return;
  setCheckState(state);
}

// The field must be a string and long enough for the slice: size 10, offset 3 and length 8 pass,
// since 3+8-1 = 10. The text is padded to the field size so that the slice can be read or replaced
// past the stored value's end.
QString TCmCheckBox::fieldText(const pf::Field& field) const {
  const pf::DataSet* data = field.dataSet();
  const QString where = QStringLiteral(". DataSet: ") + (data ? data->objectName() : QString()) +
                        QStringLiteral(" - Field: ") + field.fieldName() +
                        QStringLiteral(" - Object: ") + objectName();
  if (field.dataType() != pf::FieldType::String)
    throw pf::Error(QStringLiteral("Invalid Field Type") + where);
  if (field.size() < int(offSet_) + int(dataLength_) - 1)
    throw pf::Error(QStringLiteral("Invalid Field Size, OffSet or DataLength property value") +
                    where);
  return field.asString().leftJustified(field.size(), u' ');
}

// A code shorter than DataLength is written padded with spaces, and read back so.
bool TCmCheckBox::sameCode(const QString& code, const QString& value) const {
  const QString padded = value.leftJustified(dataLength_, u' ');
  return code.compare(padded, caseSensitive_ ? Qt::CaseSensitive : Qt::CaseInsensitive) == 0;
}

void TCmCheckBox::DataChange() {
  QString code;
  if (const pf::Field* f = link_.Field()) {
    // An offset below 1 counts as 1. For example, the text "ABYNC" with offset 3 and length 1
    // gives "Y".
    code = fieldText(*f).mid(std::max<int>(offSet_, 1) - 1, dataLength_);
    isNull_ = f->isNull();
  } else {
    isNull_ = true;
  }
  // It stays grayed only when no code matches and AllowGrayed is on; an unbound box is unchecked
  // unless grayed is allowed.
  Qt::CheckState state = Qt::PartiallyChecked;
  if (link_.Field() && sameCode(code, ValueForTrue()))
    state = Qt::Checked;
  else if ((link_.Field() && sameCode(code, ValueForFalse())) || !AllowGrayed())
    state = Qt::Unchecked;
  setCheckState(state);
}

void TCmCheckBox::EditingChange() { readOnly_ = !link_.Editing(); }

void TCmCheckBox::UpdateData() {
  pf::Field* f = link_.Field();
  if (!f) return;
  QString text = fieldText(*f);
  QString code;
  if (checkState() == Qt::Checked)
    code = ValueForTrue();
  else if (checkState() == Qt::PartiallyChecked && AllowGrayed())
    code = QString();
  else
    code = ValueForFalse();
  // A grayed box writes spaces. For example, "AB CD" with offset 3, a checked box and true code
  // "Y" becomes "ABYCD".
  text.replace(std::max<int>(offSet_, 1) - 1, dataLength_, code.leftJustified(dataLength_, u' '));
  f->setAsString(text);
  isNull_ = f->isNull();
}

// A grayed box becomes checked. The record is put in edit mode and marked modified before the
// state changes.
void TCmCheckBox::Toggle() {
  const bool bound = link_.Field() != nullptr;
  if (bound) {
    link_.Edit();
    link_.setModified();
  }
  setCheckState(checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
  if (!bound) return;
  try {
    link_.UpdateRecord();
  } catch (...) {
    // The box shows the field again: what it showed was not written.
    try {
      link_.Reset();
    } catch (...) {
    }
    setFocus(Qt::OtherFocusReason);
    throw;
  }
}

// Replaces Qt's cycle through the states on click with Toggle, run through pf::guarded.
void TCmCheckBox::nextCheckState() {
  pf::guarded([this] { Toggle(); });
}
