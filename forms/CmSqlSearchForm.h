#pragma once

#include "CmFindForm.h"
#include "CmSearchInput.h"

class QLabel;

// The search window of the record forms: its own copy of the caller's select (in
// upper case), texts typed under the columns to jump to the next or previous row that
// holds them, and the filter builder to narrow the list. On "&OK" the caller's dataset
// goes to the chosen record.
class TClsSqlSearchForm : public TClsFindForm {
  Q_OBJECT
 public:
  explicit Q_INVOKABLE TClsSqlSearchForm(QWidget* owner = nullptr);
  ~TClsSqlSearchForm() override;

  TCmButton* CmButton1;
  QWidget* pnlInput;
  QLabel* Label1;
  TSearchInputGrid* grdInput;
  QWidget* pnlSearchButtons;
  TCmButton* btClear;
  TCmButton* CmButton2;
  TCmButton* btLocate;
  TSearchMessageLine* pnlMessage;
  TCmDataSet* Query;

  // The field of each input column: the grid's visible columns.
  const QStringList& ColumnList() const { return columnList_; }

  void btOkClick() override;
  void btCadClick() override;
  void btLocateClick();
  void CmButton2Click();
  void btClearClick();
  void CmButton1Click();
  void FormClose(TCloseAction& action) override;
  bool KeyDown(QKeyEvent* event) override;

  // Query's fields take the caller's looks and the field list's choice.
  void SetUpColumns();

 protected:
  void FormShow() override;
  pf::DataSet* BrowsedDataSet() const override { return Query; }

 private:
  void copyParams();
  void search(bool forward);
  void moveBy(int distance);
  void inputColumnSelected(int col);
  void locateCaller();

  QStringList columnList_;
};

// The select text in upper case, except quoted literals and identifiers.
QString UpperCaseSelect(const QString& text);
