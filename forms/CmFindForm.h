#pragma once

#include "CmForm.h"

#include "controls/CmButtons.h"
#include "controls/CmDBGrid.h"
#include "controls/CmStatusBar.h"
#include "data/CmDataSet.h"
#include "data/CmTimer.h"
#include "platform/DataSource.h"

#include <QPointer>
#include <QStringList>

class QFrame;
class QVBoxLayout;

// The find window: lists the rows of a dataset, lets the user confirm one ("&OK"),
// close ("&Fechar") or register a new record ("&Cadastrar"), and leaves the dataset on
// the chosen record with the ordering it had. The base of the search and locate windows.
class TClsFindForm : public TClsForm {
  Q_OBJECT
 public:
  explicit Q_INVOKABLE TClsFindForm(QWidget* owner = nullptr);
  ~TClsFindForm() override;

  // Runs a window of `formClass` (this class or a descendant) modally over `dataSet`,
  // listing `fields` ("A;B", or "@A;B" for all but those) under `caption`; with a
  // registration form class the window offers "&Cadastrar". True when the user
  // confirmed. The window is freed in every case.
  static bool Execute(pf::DataSet* dataSet, const QString& fields, const QString& caption,
                      const QMetaObject* formClass,
                      const QMetaObject* registrationFormClass = nullptr);

  QFrame* pnlLeft;
  TCmButton* btOk;
  TCmButton* btCancel;
  TCmButton* btCad;
  QWidget* pnlClient;
  TCmDBGrid* grdBrowse;
  pf::DataSource* Source;
  TCmStatusBar* CmStatusBar1;
  TCmTimer* CmTimer;

  // What Execute sets before the window is shown.
  void Prepare(TCmDataSet* dataSet, const QString& fields,
               const QMetaObject* registrationFormClass);
  // The caller's dataset.
  TCmDataSet* DataSet() const { return dataSet_; }
  const QString& Fields() const { return fields_; }
  const QStringList& FieldList() const { return fieldList_; }
  bool ExcludeMode() const { return excludeMode_; }
  const QMetaObject* RegistrationFormClass() const { return registrationFormClass_; }
  // The caller's ID when the window was shown, and its ordering when it was run.
  int StartID() const { return startId_; }
  const QString& SavedOrderBy() const { return savedOrderBy_; }

  virtual void btOkClick();
  virtual void btCancelClick();
  virtual void btCadClick();
  virtual void grdBrowseDblClick();

  // Puts the saved ordering back and reopens the caller's dataset on its current ID;
  // runs once, at the latest when the window goes.
  void RestoreDataSet();

  bool KeyDown(QKeyEvent* event) override;
  void done(int result) override;

 protected:
  void showEvent(QShowEvent* event) override;
  // The first show: start ID and field list.
  virtual void FormShow();
  // The dataset the grid shows and the registration button reopens.
  virtual pf::DataSet* BrowsedDataSet() const { return dataSet_; }
  // Where descendants put their panels around the grid.
  QVBoxLayout* ClientLayout() const { return clientLayout_; }
  // A title click happened in the last half second.
  bool TitleJustClicked() const { return CmTimer->isActive(); }
  // The record the caller goes to when it is reopened at the end, instead of the one it
  // is on: a record it did not hold before (registered meanwhile). -1: none.
  void setChosenID(int id) { chosenId_ = id; }
  // The result the window is closing with, for FormClose.
  int closingResult() const { return closingResult_; }

 private:
  QPointer<TCmDataSet> dataSet_;
  QString fields_;
  QStringList fieldList_;
  bool excludeMode_ = false;
  const QMetaObject* registrationFormClass_ = nullptr;
  int startId_ = -1;
  int chosenId_ = -1;
  QString savedOrderBy_;
  QVBoxLayout* clientLayout_;
  int closingResult_ = QDialog::Rejected;
  bool shown_ = false;
  bool restored_ = false;
};
