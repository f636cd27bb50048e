#pragma once
// What an area asks of the controls and links inside it: the lookup edits take the
// area's lookup function and form class, and the field data links tell which control
// shows a field (a page area brings that control's page forward when the field is to
// take the focus).

#include <QString>
#include <QVariant>

#include <functional>

struct QMetaObject;
class QWidget;

namespace pf {
class DataSet;
class Field;
}  // namespace pf

// Runs a lookup dialog of the form class over the lookup dataset, listing the fields
// `showFields` under `caption`, and leaves the dataset on the record the user picked.
// `extra` is never set by this program.
using TLookUpFunction = std::function<void(pf::DataSet* lookUpDataSet, const QString& showFields,
                                           const QString& caption, const QMetaObject* formClass,
                                           const QVariant& extra)>;

// Implemented by the lookup edits. An area hands its lookup function and form class to
// each edit inside it that is of the lookup kind, on every activation and deactivation.
class SpockLookUpClient {
 public:
  virtual ~SpockLookUpClient() = default;
  // The edit runs a lookup dialog (its kind is ekLookup).
  virtual bool IsLookUpKind() const = 0;
  virtual void setLookUpFunction(const TLookUpFunction& function) = 0;
  virtual void setLookUpFormClass(const QMetaObject* formClass) = 0;

 protected:
  SpockLookUpClient() = default;
  SpockLookUpClient(const SpockLookUpClient&) = default;
  SpockLookUpClient& operator=(const SpockLookUpClient&) = default;
};

// Implemented by the data links that bind one field to one control.
class FieldControlLink {
 public:
  virtual ~FieldControlLink() = default;
  // The bound field; null while none is bound.
  virtual pf::Field* Field() const = 0;
  // The control that shows the field and takes the focus for it.
  virtual QWidget* Control() const = 0;

 protected:
  FieldControlLink() = default;
  FieldControlLink(const FieldControlLink&) = default;
  FieldControlLink& operator=(const FieldControlLink&) = default;
};
