#pragma once

namespace pf {
class DataSet;
}

// A window that edits one dataset: the record forms. Windows that open or inspect
// them (the consistency window, the registration button of the find windows) ask it.
class ActiveDataSetOwner {
 public:
  virtual ~ActiveDataSetOwner() = default;
  virtual pf::DataSet* ActiveDataSet() const = 0;

 protected:
  ActiveDataSetOwner() = default;
  ActiveDataSetOwner(const ActiveDataSetOwner&) = default;
  ActiveDataSetOwner& operator=(const ActiveDataSetOwner&) = default;
};
