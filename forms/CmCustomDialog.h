#pragma once

#include "CmHintForm.h"
#include "controls/CmButtons.h"

// The OK/Cancel dialog: descendants fill pnArea and wire the two buttons; Esc clicks
// btnCancel.
class TClsCustomDialog : public TClsHintForm {
  Q_OBJECT
 public:
  explicit Q_INVOKABLE TClsCustomDialog(QWidget* owner = nullptr);

  QWidget* pnArea;
  QFrame* pnlBottom;
  QWidget* pnlButtons;
  TCmButton* btnOK;
  TCmButton* btnCancel;
};
