#pragma once
// The numeric Spock edit: a number in a fixed layout (integer digits, thousands
// separators, decimal places), shown with separators at rest and without them while
// focused, taking only keys that keep the text a number of that layout.

#include "CmEditRules.h"
#include "CmSpockEdit.h"

class TCmSpockFloat : public TCmSpockCustom {
  Q_OBJECT
 public:
  explicit TCmSpockFloat(QWidget* parent = nullptr);

  // Every layout change shows the value again.
  int DecimalPlaces() const { return layout_.DecimalPlaces; }
  virtual void setDecimalPlaces(int places);
  // 0: no limit.
  int IntegerPlaces() const { return layout_.IntegerPlaces; }
  void setIntegerPlaces(int places);
  bool RightZeros() const { return layout_.RightZeros; }
  virtual void setRightZeros(bool value);
  bool LeftZeros() const { return layout_.LeftZeros; }
  virtual void setLeftZeros(bool value);
  bool UseSeparator() const { return layout_.UseSeparator; }
  virtual void setUseSeparator(bool value);
  bool ZeroEmpty() const { return layout_.ZeroEmpty; }
  virtual void setZeroEmpty(bool value);
  bool NullEmpty() const { return layout_.NullEmpty; }
  virtual void setNullEmpty(bool value);
  // Kept; nothing reads it.
  bool FormatOnEditing() const { return formatOnEditing_; }
  void setFormatOnEditing(bool value) { formatOnEditing_ = value; }

  // Bound: the field's value as a currency amount (0 without a field).
  virtual double FloatValue() const;
  virtual void setFloatValue(double value);
  bool IsNull() const override;
  virtual void setIsNull(bool value);

  // The list kind is not taken.
  void setEditKind(TCmEditKind kind) override;

  // The layout as it applies to the bound field.
  TFloatLayout Layout() const;
  QString FormatValue(bool isNull, double value) const;

  QString GetFieldText() const override;
  QString GetTrimmedText() const override;
  void DataChange() override;
  void UpdateData() override;
  void Clear() override;
  void CreateCmPanel() override {}

 protected:
  bool AcceptsField(const pf::Field& field) const override;
  void KeyPress(QChar& key) override;
  bool DoExit() override;

 private:
  void reshow();

  TFloatLayout layout_;
  bool formatOnEditing_ = false;
  double value_ = 0;
  bool null_ = true;
};
