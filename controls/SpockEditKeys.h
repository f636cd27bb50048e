#pragma once
// What the forms' keyboard conventions ask of the Spock edits, the edit family of the
// control library (single-line, numeric, date and the multi-line memo): each of them
// implements this.

class SpockEditKeys {
 public:
  virtual ~SpockEditKeys() = default;
  // The edit's list popup is showing: Up and Down belong to the list.
  virtual bool ListShowing() const = 0;

 protected:
  SpockEditKeys() = default;
  SpockEditKeys(const SpockEditKeys&) = default;
  SpockEditKeys& operator=(const SpockEditKeys&) = default;
};
