#pragma once

#include "CmFindForm.h"
#include "CmSearchInput.h"

#include "controls/AreaClients.h"

class QLabel;

// The locate window of the lookup edits and the profile copy: over the caller's own
// dataset, the user types texts under the columns, jumps to the next or previous row
// holding them (wrapping around) and confirms; the dataset stays on the chosen row.
class TClsLocateForm : public TClsFindForm {
  Q_OBJECT
 public:
  explicit Q_INVOKABLE TClsLocateForm(QWidget* owner = nullptr);
  ~TClsLocateForm() override;

  QWidget* pnlTop;
  QLabel* Label1;
  TSearchInputGrid* grdInput;
  QWidget* pnlButtons;
  TCmButton* btClear;
  TCmButton* CmButton1;
  TCmButton* btLocate;
  TSearchMessageLine* pnlMessage;

  // The field of each input column.
  const QStringList& ColumnList() const { return columnList_; }

  void btLocateClick();
  void CmButton1Click();
  void btClearClick();
  bool KeyDown(QKeyEvent* event) override;

  // Shows which columns the field list names and gives each an input column.
  void SetUpColumns();

 protected:
  void FormShow() override;

 private:
  void search(bool forward);
  void moveBy(int distance);
  void inputColumnSelected(int col);

  QStringList columnList_;
};

// What an area hands its lookup edits: runs Execute with the form class the edit
// gives (the locate window when none), without registration.
TLookUpFunction LocateLookUpFunction();
