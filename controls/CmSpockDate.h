#pragma once
// The date Spock edit: a date typed through a fixed mask (day/month/year, month/year or
// day/month), missing parts completed from defaults or today, two-digit years expanded
// with a pivot; bound to a date or date-time field, or to a text field that keeps the
// date in a compact layout.

#include "CmEditRules.h"
#include "CmSpockEdit.h"

#include <QDate>

class TCmSpockDate : public TCmSpockCustom {
  Q_OBJECT
 public:
  explicit TCmSpockDate(QWidget* parent = nullptr);

  TCmDisplayFormat DisplayFormat() const { return rules_.DisplayFormat; }
  virtual void setDisplayFormat(TCmDisplayFormat format);
  TCmStorageFormat StorageFormat() const { return rules_.StorageFormat; }
  void setStorageFormat(TCmStorageFormat format);
  // Two-digit-year pivot; 0: the last two digits of this year + 20.
  int BaseYear() const { return rules_.BaseYear; }
  void setBaseYear(int year) { rules_.BaseYear = qint16(year); }
  // 0: the first of the month.
  int DefaultDay() const { return rules_.DefaultDay; }
  void setDefaultDay(int day) { rules_.DefaultDay = quint8(day); }
  // 0: this month.
  int DefaultMonth() const { return rules_.DefaultMonth; }
  void setDefaultMonth(int month) { rules_.DefaultMonth = quint8(month); }
  // 0: this year.
  int DefaultYear() const { return rules_.DefaultYear; }
  void setDefaultYear(int year) { rules_.DefaultYear = qint16(year); }
  // The date 0 counts as null.
  bool ZeroEmpty() const { return rules_.ZeroEmpty; }
  void setZeroEmpty(bool value) { rules_.ZeroEmpty = value; }
  bool NullEmpty() const { return rules_.NullEmpty; }
  void setNullEmpty(bool value) { rules_.NullEmpty = value; }
  // Kept; nothing reads it.
  bool UseJoker() const { return useJoker_; }
  void setUseJoker(bool value) { useJoker_ = value; }
  // Today's date for the defaults and the pivot; the clock's when not set.
  void setToday(const QDate& today) { rules_.setToday(today); }

  // The typed date; a null date when none is typed or it is impossible.
  virtual QDate Date() const;
  // Bound: written to the field at once.
  virtual void setDate(const QDate& date);
  // Bound: the field's null state; unbound: nothing typed.
  bool IsNull() const override;

  const TDateRules& Rules() const { return rules_; }
  // The text typed, every "/" removed and trimmed.
  virtual QString GetDigitsText() const;
  // A field's value as shown; a field of another type raises the invalid-field-type error.
  QString FieldToDisplay(const pf::Field& field) const;

  QString GetFieldText() const override;
  QString GetTrimmedText() const override;
  void DataChange() override;
  void UpdateData() override;
  void CreateCmPanel() override {}

 protected:
  // The blanks of the mask count: ParseDisplay reads by position.
  QString EditText() const override { return displayText(); }
  // The masked text again, or an empty text over the blank template, keeps the selection.
  void ShowEditText(const QString& text) override;
  bool AcceptsField(const pf::Field& field) const override;
  void KeyPress(QChar& key) override;
  void keyPressEvent(QKeyEvent* event) override;
  virtual void ApplyEditMask();
  void RemoveEditMask();

 private:
  void checkField(const pf::Field& field) const;

  TDateRules rules_;
  bool useJoker_ = false;
};
