#pragma once

#include "CmNavDBForm.h"

class TCmArea;

// The navigating record form with one area filling its client space, bound to the
// form's active data source: the controls placed in `Area` follow the edit state, and
// its lookup edits open the locate window.
class TClsAreaDBForm : public TClsNavDBForm {
  Q_OBJECT
 public:
  explicit Q_INVOKABLE TClsAreaDBForm(QWidget* owner = nullptr);

  TCmArea* Area;

  void SetActiveDataSource(pf::DataSource* value) override;
};
