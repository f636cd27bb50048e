#pragma once
// A multi-line text bound to a field: typing puts the dataset into edit state, the
// text goes back to the field when the record is posted or the memo loses the focus.

#include "CmCommon.h"
#include "CmFieldDataLink.h"

#include <QPlainTextEdit>

enum class TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };

class TCmDBMemo : public QPlainTextEdit, public CommonPropertiesOwner, public FieldDataLinkOwner {
  Q_OBJECT
 public:
  explicit TCmDBMemo(QWidget* parent = nullptr);

  TCommonProperties& CommonProperties() override { return commonProperties_; }
  TCmFieldDataLink& FieldDataLink() override { return link_; }

  pf::DataSource* DataSource() const { return link_.dataSource(); }
  void setDataSource(pf::DataSource* source) { link_.setDataSource(source); }
  // Stored upper-cased.
  const QString& DataField() const { return link_.FieldName(); }
  void setDataField(const QString& name) { link_.setFieldName(name.toUpper()); }
  pf::Field* Field() const { return link_.Field(); }
  // The link's read-only flag: typing never edits the dataset. (The widget itself is
  // read-only whenever the link does not edit.)
  bool ReadOnly() const { return link_.readOnly(); }
  void setReadOnly(bool value) { link_.setReadOnly(value); }
  // Typed and pasted text is converted to this case.
  TEditCharCase CharCase() const { return charCase_; }
  void setCharCase(TEditCharCase value) { charCase_ = value; }

 protected:
  virtual void DataChange();
  virtual void EditingChange();
  virtual void UpdateData();

  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void insertFromMimeData(const QMimeData* source) override;

 private:
  QString cased(const QString& text) const;
  void showText(const QString& text);
  void setWidgetReadOnly(bool value);

  TCommonProperties commonProperties_;
  TCmFieldDataLink link_;
  TEditCharCase charCase_ = TEditCharCase::ecNormal;
  bool focused_ = false;
  bool showing_ = false;  // the text is being set from the field
};
