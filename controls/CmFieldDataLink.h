#pragma once
// The binding of one framework control to one field of a dataset reached through a
// data source: it finds the field, tells the control when the value or the editing
// state changes, puts the dataset into edit state when the user starts typing, and
// asks the control to write its value back when the record is posted.

#include "AreaClients.h"
#include "platform/DataSource.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

using TLinkEvent = std::function<void()>;

class TCmFieldDataLink : public pf::DataLink, public FieldControlLink {
 public:
  // `control` looks the field up (its name goes into the not-found error) and takes
  // the focus when its field is asked to.
  explicit TCmFieldDataLink(QWidget* control = nullptr);

  QWidget* Control() const override { return control_; }
  void setControl(QWidget* control) { control_ = control; }

  const QString& FieldName() const { return fieldName_; }
  // A different name looks the field up again; the same name does nothing.
  void setFieldName(const QString& name);
  pf::Field* Field() const override { return field_; }

  // The dataset edits and the field can be modified through this link.
  bool Editing() const { return editing_; }
  bool Modified() const { return modified_; }
  // The control's value differs from the field's: it is written at the next update.
  virtual void setModified();
  // Not read-only, with a field that can be modified.
  bool CanModify() const;
  // Unless read-only, asks the data source to edit; returns Editing().
  bool Edit();
  // The control shows the field's value again and forgets what was typed.
  void Reset();
  // Writes the control's value into the record now, as a post does.
  void UpdateRecord() { updateRecord(); }

  TLinkEvent OnDataChange;
  TLinkEvent OnDataSetChanged;
  TLinkEvent OnUpdateData;
  TLinkEvent OnEditingChange;
  TLinkEvent OnDataSetScrolled;
  TLinkEvent OnActiveChange;

 protected:
  virtual void UpdateField();
  virtual void SetField(pf::Field* field);
  virtual void SetEditing(bool value);

  void activeChanged() override;
  void layoutChanged() override;
  void dataSetChanged() override;
  void dataSetScrolled(int distance) override;
  void editingChanged() override;
  void recordChanged(pf::Field* field) override;
  void updateData() override;
  void focusControl(pf::Field*& field) override;

 private:
  static void fire(const TLinkEvent& event) {
    if (event) event();
  }

  QPointer<QWidget> control_;
  QString fieldName_;
  pf::Field* field_ = nullptr;
  bool editing_ = false;
  bool modified_ = false;
};

// Implemented by the controls bound through a field data link: others reach the link
// through the control (a page area finding the page of a field's control).
class FieldDataLinkOwner {
 public:
  virtual ~FieldDataLinkOwner() = default;
  virtual TCmFieldDataLink& FieldDataLink() = 0;

 protected:
  FieldDataLinkOwner() = default;
  FieldDataLinkOwner(const FieldDataLinkOwner&) = default;
  FieldDataLinkOwner& operator=(const FieldDataLinkOwner&) = default;
};

// The field data link of a bound control; none for any other control.
TCmFieldDataLink* FindFieldDataLink(QWidget* control);
