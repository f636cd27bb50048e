#pragma once

#include "CmSpockDBForm.h"

#include <memory>

class QAction;
class QFrame;
class TCmButton;
class TClsNavChildDBForm;

// Sends a child form back to inserting or editing whenever its dataset returns to
// browse state (after a save, a cancel, a delete or a scroll).
class TClsAreaChildDataLink final : public pf::DataLink {
 public:
  explicit TClsAreaChildDataLink(TClsNavChildDBForm& form) : form_(form) {}

 protected:
  void dataSetChanged() override;

 private:
  TClsNavChildDBForm& form_;
};

// A small editor of the items of a record (a detail list), opened from another record
// form: it runs on the owner's transaction, leaves the commit to the owner, logs under
// the owner's screen, name and record, and is always editing: "&Adicionar" saves the
// item and starts the next one.
class TClsNavChildDBForm : public TClsSpockDBForm {
  Q_OBJECT
 public:
  explicit Q_INVOKABLE TClsNavChildDBForm(QWidget* owner = nullptr);
  ~TClsNavChildDBForm() override;

  // The right-hand column of the tool panel: its separator, the command buttons from
  // the top and "&Excluir" at the bottom.
  QFrame* bvlVertButtons;
  TCmButton* bbtOk;
  TCmButton* bbtCancel;
  QWidget* pnlDelete;
  TCmButton* bbtDelete;
  QAction* HistricodoRegistro1;

  // The record form this one logs under; null when it is not owned by one.
  TClsSpockDBForm* OwnerForm() const;
  // The dataset is being refreshed by a resume.
  bool Refreshing() const { return refreshing_; }

  // In browse state: refresh the current item when it is a stored one, then start a
  // new item / edit the current one.
  virtual void ResumeInsert();
  virtual void ResumeEdit();

  void SetDisableSpock(bool value) override;
  void SetCaptions(const QString& sing, const QString& plur, TKelvoGender gender) override;
  void CheckKeyField(QWidget* keyControl, QWidget* returnControl, bool autoPost) override;
  void SetActiveDataSource(pf::DataSource* value) override;
  void FormClose(TCloseAction& action) override;

  // Where "Sai&r" stands in the column, by DisableSpock.
  static constexpr int kButtonStep = 40;
  static constexpr int kOptionsTop = 2 * kButtonStep;

 protected:
  virtual void bbtOkClick();
  virtual void bbtCancelClick();
  virtual void bbtDeleteClick();
  virtual void HistricodoRegistro1Click();

 private:
  friend class TClsAreaChildDataLink;
  // Back to inserting or editing, when the dataset browses and the data is open.
  void resumeEditing();
  bool prepareResume();
  void enterEditMode();

  std::unique_ptr<TClsAreaChildDataLink> childLink_;
  bool refreshing_ = false;
};
