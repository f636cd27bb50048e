#pragma once

#include "CmForm.h"
#include "CmSearch.h"

#include "controls/CmButtons.h"
#include "controls/CmThinWrappers.h"
#include "data/CmDataSet.h"

#include <QPointer>

class QGroupBox;
class QLabel;
class QLineEdit;

// "Condições de Procura": per field of the search window's dataset the user asks for
// one of a list of values, none of them, a range or one of a list of texts; "&OK"
// adds the conditions to the dataset's select and reopens it. One window serves the
// whole program; within one search window its conditions accumulate.
class TClsSqlSearchFiltersForm : public TClsForm {
  Q_OBJECT
 public:
  explicit Q_INVOKABLE TClsSqlSearchFiltersForm(QWidget* owner = nullptr);
  ~TClsSqlSearchFiltersForm() override;

  // The program's window, created on first use.
  static TClsSqlSearchFiltersForm* Instance();
  // Whether it was created.
  static TClsSqlSearchFiltersForm* Existing();

  TCmListBox* lbFields;
  QGroupBox* gbCriteria;
  TCmRadioButton* rbRange;
  QLineEdit* edtMin;
  QLabel* le;
  QLabel* lMenorQue;
  QLineEdit* edtMax;
  TCmRadioButton* rbEqual;
  TCmRadioButton* rbLike;
  TCmRadioButton* rbNotEqual;
  TCmMemo* mmEqualVals;
  QLabel* CmLabel2;
  TCmButton* CmButton1;
  TCmButton* CmButton2;
  TCmListBox* lbFilters;
  TCmMemo* mmDescr;
  TCmButton* bbtOk;
  TCmButton* bbtCancel;

  // Another dataset (or none) clears everything first; the same one keeps the
  // conditions. The dataset must be open: its visible fields are listed.
  void Attach(TCmDataSet* dataSet);
  void Clear();
  TCmDataSet* DataSet() const { return dataSet_; }
  const TSqlSearchFilters& Filters() const { return filters_; }
  // The conditions the last "&OK" built.
  const QString& FilterText() const { return filterText_; }

  void lbFieldsClick();
  void lbFiltersClick();
  void CmButton1Click();
  void CmButton2Click();
  void bbtOkClick();

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  int selectedField() const;
  int checkedKind() const;
  void checkKind(int kind);
  void enableInputs(int kind);
  void emptyInputs();
  void enableCriteria(bool on);
  void loadFilter(int index);
  void storeFilter(int index);
  void criterionClicked(TCmRadioButton* button);
  void inputLeft(QWidget* input);
  void rebuildDescriptions();
  QStringList memoLines() const;

  QPointer<TCmDataSet> dataSet_;
  TSqlSearchFilters filters_;
  QString filterText_;
  bool updating_ = false;
};
