#pragma once

#include "CmCustomDBForm.h"

#include <QString>

class QAction;
class QActionGroup;
class QMenu;
class TCmButton;

// A menu item's hint, "short|long" as a control's: the short part is its tool tip, the
// long part its status tip.
void setItemHint(QAction* item, const QString& hint);
QString ItemHint(const QAction* item);

// The complete record editor: its own transaction, the tool bar with "&Novo",
// "A&lterar", "&Excluir" and the four move buttons, the options menu with search,
// refresh, record history and an ordering remembered per user, their shortcuts, and
// the rules that enable each command by the edit mode and the position in the dataset.
class TClsNavDBForm : public TClsCustomDBForm {
  Q_OBJECT
 public:
  explicit Q_INVOKABLE TClsNavDBForm(QWidget* owner = nullptr);
  ~TClsNavDBForm() override;

  // The form's own transaction: read committed, record versions, no wait; it ends by a
  // rollback keeping its context unless told otherwise.
  pf::Transaction* trNavDBForm;

  TCmButton* bbtNew;
  TCmButton* bbtModify;
  TCmButton* bbtDelete;
  TCmButton* bbtFirst;
  TCmButton* bbtPrior;
  TCmButton* bbtNext;
  TCmButton* bbtLast;

  QAction* mnuSearch;
  QAction* mnuUpdate;
  QAction* mnuHistory;
  QAction* N3;
  // Filled when the data opens: one radio item per ordering the dataset can show.
  QMenu* mnuOrderBy;

  // The hidden shortcut items.
  QAction* N2;
  QAction* bbtNew1;
  QAction* bbtModify1;
  QAction* bbtDelete1;
  QAction* bbtFirst1;
  QAction* bbtPrior1;
  QAction* bbtNext1;
  QAction* bbtLast1;
  QAction* bbtSearch1;
  QAction* bbtUpdate1;
  QAction* GravarNovo1;
  QAction* Pesquisar1;
  QAction* HistorioRegistro1;

  void DoAtivaEmpresa() override;
  void SetCaptions(const QString& sing, const QString& plur, TKelvoGender gender) override;
  void OpenSecondaryDataSets() override;
  void OpenData() override;
  void EnterEditMode() override;
  void LeaveEditMode() override;
  void UpdateNavigation() override;
  void FormClose(TCloseAction& action) override;

  // The "Ordenar por" item of an ordering index; null when it has none.
  QAction* OrderItem(int index) const;

 protected:
  void bbtOkClick() override;
  void bbtCancelClick() override;

  virtual void bbtNewClick();
  virtual void bbtModifyClick();
  virtual void bbtDeleteClick();
  virtual void bbtFirstClick();
  virtual void bbtPriorClick();
  virtual void bbtNextClick();
  virtual void bbtLastClick();
  virtual void mnuSearchClick();
  virtual void mnuUpdateClick();
  virtual void mnuHistoryClick();
  // Save, and when the save left edit mode, a new record.
  virtual void GravarNovo1Click();
  // Selects the ordering of an "Ordenar por" item.
  virtual void OrderClick(QAction* item);

 private:
  void prepareOrdering();
  void orderAfterFirstOpening();
  void fillOrderMenu();
  // Checks the item and gives its ordering to the dataset, without reopening it.
  void chooseOrdering(QAction* item);
  void reopenOrdered();
  void moveTo(void (pf::DataSet::*move)());
  void focusNewAfterEdit();

  QActionGroup* orderGroup_;
  bool orderingPending_ = false;
};
