/*
 * Ties one widget to one field of a pf::DataLink's dataset and turns the link's notifications into
 * events fired to its owner. The field is looked up again when the name, the active state or the
 * layout changes. editing_ follows the dataset's edit state only while the field can be modified,
 * and modified_ marks typed changes until updateData fires OnUpdateData or a record change drops
 * them.
 */
#include "CmFieldDataLink.h"

TCmFieldDataLink::TCmFieldDataLink(QWidget* control) : control_(control) { setVisualControl(true); }

void TCmFieldDataLink::setFieldName(const QString& name) {
  if (name == fieldName_) return;
  fieldName_ = name;
  UpdateField();
}

void TCmFieldDataLink::UpdateField() {
  if (active() && !fieldName_.isEmpty()) {
    // Forgotten first: setting the field always reports a record change.
    field_ = nullptr;
    const pf::DataSet& data = *dataSet();
    SetField(control_ ? pf::fieldProperty(data, control_, fieldName_)
                      : data.fieldByName(fieldName_));
  } else {
    SetField(nullptr);
  }
}

void TCmFieldDataLink::SetField(pf::Field* field) {
  if (field != field_) {
    field_ = field;
    // Whether the link may edit depends on the field.
    SetEditing(editing() && CanModify());
  }
  // Runs even for an unchanged field, so setting the name again or a layout change always
  // redisplays.
  recordChanged(field_);
}

void TCmFieldDataLink::SetEditing(bool value) {
  if (value == editing_) return;
  editing_ = value;
  modified_ = false;
  fire(OnEditingChange);
}

void TCmFieldDataLink::setModified() { modified_ = true; }

bool TCmFieldDataLink::CanModify() const { return !readOnly() && field_ && field_->canModify(); }

bool TCmFieldDataLink::Edit() {
  pf::DataLink::edit();
  return editing_;
}

void TCmFieldDataLink::Reset() { recordChanged(nullptr); }

void TCmFieldDataLink::activeChanged() {
  UpdateField();
  fire(OnActiveChange);
}

void TCmFieldDataLink::layoutChanged() { UpdateField(); }

void TCmFieldDataLink::dataSetChanged() {
  pf::DataLink::dataSetChanged();
  fire(OnDataSetChanged);
}

void TCmFieldDataLink::dataSetScrolled(int distance) {
  pf::DataLink::dataSetScrolled(distance);
  fire(OnDataSetScrolled);
}

void TCmFieldDataLink::editingChanged() { SetEditing(editing() && CanModify()); }

void TCmFieldDataLink::recordChanged(pf::Field* field) {
  // A change of another field is ignored; null stands for the whole record.
  if (field && field != field_) return;
  fire(OnDataChange);
  modified_ = false;
}

void TCmFieldDataLink::updateData() {
  // Nothing is written back unless something was typed since the last record change.
  if (!modified_) return;
  if (field_) fire(OnUpdateData);
  modified_ = false;
}

void TCmFieldDataLink::focusControl(pf::Field*& field) {
  pf::DataLink::focusControl(field);
  if (!field || field != field_ || !control_) return;
  QWidget* w = control_;
  if (!w->isEnabled() || !w->isVisible() || w->focusPolicy() == Qt::NoFocus) return;
  // Cleared once this widget has taken the focus.
  field = nullptr;
  w->setFocus(Qt::OtherFocusReason);
}

TCmFieldDataLink* FindFieldDataLink(QWidget* control) {
  auto* owner = dynamic_cast<FieldDataLinkOwner*>(control);
  return owner ? &owner->FieldDataLink() : nullptr;
}
