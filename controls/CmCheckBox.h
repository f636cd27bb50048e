#pragma once
// A check box bound to a text field that stores a code for its state ("T"/"F" by
// default): the code may sit anywhere in the text, with the length DataLength.

#include "CmCommon.h"
#include "CmFieldDataLink.h"

#include <QCheckBox>

class TCmCheckBox : public QCheckBox, public CommonPropertiesOwner, public FieldDataLinkOwner {
  Q_OBJECT
 public:
  explicit TCmCheckBox(QWidget* parent = nullptr);

  TCommonProperties& CommonProperties() override { return commonProperties_; }
  TCmFieldDataLink& FieldDataLink() override { return link_; }

  pf::DataSource* DataSource() const { return link_.dataSource(); }
  void setDataSource(pf::DataSource* source) { link_.setDataSource(source); }
  // Stored upper-cased; a field found gives the caption its display label.
  const QString& DataField() const { return link_.FieldName(); }
  void setDataField(const QString& name);
  pf::Field* Field() const { return link_.Field(); }

  // First character position of the code in the field's text, from 1.
  quint16 OffSet() const { return offSet_; }
  void setOffSet(quint16 value) { offSet_ = value; }
  quint16 DataLength() const { return dataLength_; }
  void setDataLength(quint16 value) { dataLength_ = value; }
  // The codes, cut to DataLength characters.
  QString ValueForTrue() const { return valueForTrue_.left(dataLength_); }
  void setValueForTrue(const QString& value) { valueForTrue_ = value.left(dataLength_); }
  QString ValueForFalse() const { return valueForFalse_.left(dataLength_); }
  void setValueForFalse(const QString& value) { valueForFalse_ = value.left(dataLength_); }
  bool CaseSensitive() const { return caseSensitive_; }
  void setCaseSensitive(bool value) { caseSensitive_ = value; }
  // A code that is neither of the two shows the grayed state.
  bool AllowGrayed() const { return isTristate(); }
  void setAllowGrayed(bool value) { setTristate(value); }

  bool Checked() const { return checkState() == Qt::Checked; }
  // Ignored while bound to a data source that is not open: the field decides.
  void setChecked(bool value);
  Qt::CheckState State() const { return checkState(); }
  void setState(Qt::CheckState state);

  // True without a field or while the field is null.
  bool IsNull() const { return isNull_; }
  // True while the link is not editing; the click still works.
  bool ReadOnly() const { return readOnly_; }

  // The click: checked and unchecked swap, grayed becomes checked. A bound box writes
  // the record at once; when that fails it takes the focus and the error goes on.
  void Toggle();

 protected:
  virtual void DataChange();
  virtual void EditingChange();
  virtual void UpdateData();

  void nextCheckState() override;

 private:
  // The field's text padded to its size; checks the field's type and size.
  QString fieldText(const pf::Field& field) const;
  bool sameCode(const QString& code, const QString& value) const;

  TCommonProperties commonProperties_;
  TCmFieldDataLink link_;
  quint16 offSet_ = 1;
  quint16 dataLength_ = 1;
  QString valueForTrue_ = QStringLiteral("T");
  QString valueForFalse_ = QStringLiteral("F");
  bool caseSensitive_ = false;
  bool isNull_ = true;
  bool readOnly_ = true;
};
