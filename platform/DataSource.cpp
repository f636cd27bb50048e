/*
 * DataSource forwards a dataset's notifications to its links and to its own callbacks. DataLink
 * follows its source and that source's dataset to work out whether it is active and editing, and
 * turns each event into a call to one of its virtual steps. Links add and remove themselves
 * directly in the source's links_ vector. A callback may detach links while a loop is running, so
 * every loop walks a copy and checks that each link is still in the live list before calling it.
 */
#include "DataSource.h"

#include "Errors.h"

#include <algorithm>

namespace pf {

// ---- DataSource ---------------------------------------------------------------

DataSource::DataSource(QObject* owner) : QObject(owner) {}

DataSource::~DataSource() {
  if (dataSet_) dataSet_->detachSource(this);
  dataSet_ = nullptr;
  // The list is emptied before the links hear of it, so no link's sourceGone finds itself still
  // listed.
  const auto links = links_;
  links_.clear();
  for (DataLink* l : links) l->sourceGone();
}

// Re-targeting passes through inactive, so a link bound to fields of the old dataset
// lets them go before it looks at the new one.
void DataSource::setDataSet(DataSet* dataSet) {
  if (dataSet == dataSet_) return;
  if (dataSet_) {
    dataSet_->detachSource(this);
    dataSet_ = nullptr;
    // With dataSet_ already null, every link reports inactive before the new dataset is looked at.
    updateLinkStates();
  }
  dataSet_ = dataSet;
  if (dataSet_) dataSet_->attachSource(this);
  updateLinkStates();
}

void DataSource::setEnabled(bool value) {
  if (value == enabled_) return;
  enabled_ = value;
  updateLinkStates();
}

DataSetState DataSource::state() const {
  // A disabled source reports Inactive even while its dataset is open.
  return dataSet_ && enabled_ ? dataSet_->state() : DataSetState::Inactive;
}

void DataSource::edit() {
  if (autoEdit_ && dataSet_ && dataSet_->state() == DataSetState::Browse) dataSet_->edit();
}

void DataSource::updateLinkStates() {
  const auto links = links_;
  for (DataLink* l : links)
    if (std::find(links_.begin(), links_.end(), l) != links_.end()) l->updateState();
  const DataSetState now = state();
  // onStateChange fires only on a change of state, so repeated updates with no change stay silent.
  if (now != lastState_) {
    lastState_ = now;
    if (onStateChange) onStateChange(*this);
  }
}

void DataSource::notify(DataEvent event, Field* field, int info, bool controlsDisabled) {
  const auto links = links_;
  const auto alive = [this](DataLink* l) {
    return std::find(links_.begin(), links_.end(), l) != links_.end();
  };
  // UpdateState passes even through a disabled source, since it is what moves links to inactive;
  // visual links skip it while controls are disabled.
  if (event == DataEvent::UpdateState) {
    for (DataLink* l : links)
      if (alive(l) && (!controlsDisabled || !l->visualControl())) l->updateState();
    const DataSetState now = state();
    if (now != lastState_) {
      lastState_ = now;
      if (onStateChange) onStateChange(*this);
    }
    return;
  }
  // Every other event stops at a disabled source.
  if (!enabled_) return;
  for (DataLink* l : links)
    if (alive(l)) l->notify(event, field, info);
  switch (event) {
    case DataEvent::FieldChange:
    case DataEvent::RecordChange:
      if (onDataChange) onDataChange(*this, field);
      break;
    case DataEvent::DataSetChange:
    case DataEvent::DataSetScroll:
    case DataEvent::LayoutChange:
      if (onDataChange) onDataChange(*this, nullptr);
      break;
    case DataEvent::UpdateRecord:
      if (onUpdateData) onUpdateData(*this);
      break;
    default: break;
  }
}

Field* fieldProperty(const DataSet& dataSet, const QObject* control, const QString& name) {
  if (Field* f = dataSet.findField(name)) return f;
  // A control named "grid" gives "grid: Field 'X' not found"; an unnamed or null control gives
  // just the field text.
  const QString owner = control && !control->objectName().isEmpty()
                            ? control->objectName() + QStringLiteral(": ")
                            : QString();
  throw Error(owner + QStringLiteral("Field '%1' not found").arg(name));
}

// ---- DataLink -----------------------------------------------------------------

DataLink::~DataLink() {
  if (source_) std::erase(source_->links_, this);
}

void DataLink::setDataSource(DataSource* source) {
  if (source == source_) return;
  if (source_) {
    std::erase(source_->links_, this);
    source_ = nullptr;
    updateState();
  }
  source_ = source;
  if (source_) source_->links_.push_back(this);
  updateState();
}

DataSet* DataLink::dataSet() const { return source_ ? source_->dataSet() : nullptr; }

void DataLink::setReadOnly(bool value) {
  if (value == readOnly_) return;
  readOnly_ = value;
  updateState();
}

bool DataLink::edit() {
  if (!readOnly_ && source_) source_->edit();
  // The result is editing_ as set by any state update during the edit; a read-only link always
  // returns false.
  return editing_;
}

void DataLink::updateRecord() {
  // While updating_ is set, FieldChange and RecordChange do not reach this link, so the control is
  // not reloaded while it writes its own value. The flag is also reset when an exception passes
  // through.
  updating_ = true;
  try {
    updateData();
  } catch (...) {
    updating_ = false;
    throw;
  }
  updating_ = false;
}

void DataLink::sourceGone() {
  source_ = nullptr;
  updateState();
}

void DataLink::updateState() {
  const DataSet* ds = dataSet();
  const bool nowActive = source_ && source_->enabled() && ds && ds->active();
  if (nowActive != active_) {
    active_ = nowActive;
    activeChanged();
  }
  // ds is non-null whenever active_ is true, so the short-circuit protects these reads.
  const bool nowEditing =
      active_ && !readOnly_ &&
      (ds->state() == DataSetState::Edit || ds->state() == DataSetState::Insert);
  if (nowEditing != editing_) {
    editing_ = nowEditing;
    editingChanged();
  }
}

void DataLink::notify(DataEvent event, Field* field, int info) {
  // UpdateState is handled even for an inactive link, because it is how the link becomes active.
  if (event == DataEvent::UpdateState) {
    updateState();
    return;
  }
  if (!active_) return;
  switch (event) {
    case DataEvent::FieldChange:
      if (!updating_) recordChanged(field);
      break;
    case DataEvent::RecordChange:
      if (!updating_) recordChanged(nullptr);
      break;
    case DataEvent::DataSetChange: dataSetChanged(); break;
    case DataEvent::DataSetScroll: dataSetScrolled(info); break;
    case DataEvent::LayoutChange: layoutChanged(); break;
    case DataEvent::UpdateRecord: updateRecord(); break;
    case DataEvent::CheckBrowseMode: checkBrowseMode(); break;
    default: break;
  }
}

}  // namespace pf
