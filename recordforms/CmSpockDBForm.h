#pragma once

#include "data/CmTimer.h"
#include "forms/CmSpockForm.h"
#include "platform/DataSet.h"
#include "platform/DataSource.h"
#include "platform/Database.h"
#include "platform/Transaction.h"
#include "validation/CmErrorsForm.h"
#include "validation/CmEvaluate.h"

#include <QPointer>
#include <QString>

#include <memory>
#include <vector>

namespace pf {
class Sql;
}

// A form that edits one dataset (the active dataset) and the other datasets of its
// screen: it opens them on its own transaction when shown and gives them back when
// closed, gates every post behind the validation and the consistency window, writes a
// change-log row in the record's transaction, and offers the record commands that the
// button forms call and application forms override.
class TClsSpockDBForm : public TClsSpockForm, public ActiveDataSetOwner {
  Q_OBJECT
  Q_PROPERTY(pf::DataSet* ActiveDataSet READ GetActiveDataSet)
  Q_PROPERTY(pf::DataSource* ActiveDataSource READ ActiveDataSource WRITE SetActiveDataSource)
  Q_PROPERTY(pf::Transaction* ActiveTransaction READ ActiveTransaction WRITE setActiveTransaction)
  Q_PROPERTY(bool AllowCommit_RollBack READ AllowCommit_RollBack WRITE setAllowCommit_RollBack)
  Q_PROPERTY(bool CanPost READ GetCanPost)
  Q_PROPERTY(pf::DataSetState State READ State)
  Q_PROPERTY(bool AreaActive READ AreaActive WRITE SetAreaActive)
  Q_PROPERTY(QString Fields READ Fields WRITE setFields)
  Q_PROPERTY(quint32 IntervalRecordChange READ IntervalRecordChange WRITE setIntervalRecordChange)
  Q_PROPERTY(bool EnabledEvaluate READ EnabledEvaluate WRITE setEnabledEvaluate)
  Q_PROPERTY(bool EnabledPost READ EnabledPost WRITE setEnabledPost)
  Q_PROPERTY(bool UseIDPrimaryKey READ UseIDPrimaryKey WRITE setUseIDPrimaryKey)
  Q_PROPERTY(QString OrderFields READ OrderFields WRITE setOrderFields)
  Q_PROPERTY(int OrderFieldsIndex READ OrderFieldsIndex WRITE setOrderFieldsIndex)

 public:
  // One dataset of the screen and the transaction it had when it was registered.
  struct TRegisteredDataSet {
    QPointer<pf::DataSet> DataSet;
    QPointer<pf::Transaction> Transaction;
    int OpenedCounted = 0;  // the counted opens this form made
  };

  explicit Q_INVOKABLE TClsSpockDBForm(QWidget* owner = nullptr);
  ~TClsSpockDBForm() override;

  TCmEvaluate* CMEVALUATE;

  pf::DataSet* ActiveDataSet() const override { return GetActiveDataSet(); }
  pf::DataSource* ActiveDataSource() const { return activeSource_.data(); }
  pf::Transaction* ActiveTransaction() const { return activeTransaction_.data(); }
  void setActiveTransaction(pf::Transaction* transaction) { activeTransaction_ = transaction; }
  bool AllowCommit_RollBack() const { return allowCommitRollBack_; }
  void setAllowCommit_RollBack(bool value) { allowCommitRollBack_ = value; }
  bool CanPost() { return GetCanPost(); }
  pf::DataSetState State() const;
  bool AreaActive() const { return areaActive_; }
  // Stores the value, then leaves edit mode, or enters it while the dataset edits.
  void SetAreaActive(bool value);
  const QString& Fields() const { return fields_; }
  void setFields(const QString& value) { fields_ = value; }
  quint32 IntervalRecordChange() const;
  void setIntervalRecordChange(quint32 ms);
  bool EnabledEvaluate() const { return enabledEvaluate_; }
  // Sets EnabledPost to the same value.
  void setEnabledEvaluate(bool value);
  bool EnabledPost() const { return enabledPost_; }
  void setEnabledPost(bool value) { enabledPost_ = value; }
  bool UseIDPrimaryKey() const { return useIDPrimaryKey_; }
  void setUseIDPrimaryKey(bool value) { useIDPrimaryKey_ = value; }
  const QString& OrderFields() const { return orderFields_; }
  void setOrderFields(const QString& value) { orderFields_ = value; }
  int OrderFieldsIndex() const { return orderFieldsIndex_; }
  void setOrderFieldsIndex(int value) { orderFieldsIndex_ = value; }

  bool DataOpened() const { return dataOpened_; }
  bool PrePosted() const { return prePosted_; }
  // The secondary datasets are still being opened.
  bool Busy() const { return busy_; }
  TCmTimer* RecordChangeTimer() const { return recordTimer_; }

  // Appends each dataset with its current transaction; duplicates are kept.
  void RegisterDataSets(const std::vector<pf::DataSet*>& dataSets);
  const std::vector<TRegisteredDataSet>& Registry() const { return registry_; }

  // Both open the data: ShowPlaced after showing the form, ShowModal before its loop.
  void ShowPlaced() override;
  int ShowModal() override;
  void FormClose(TCloseAction& action) override;

  // The record commands, the hooks of the save path and the edit-mode switch, in
  // their fixed order.
  virtual void DataSetBeforePost(pf::DataSet& dataSet);
  virtual void DataSetAfterPost(pf::DataSet& dataSet);
  virtual void OpenSecondaryDataSets();
  virtual void CheckKeyField(QWidget* keyControl, QWidget* returnControl, bool autoPost);
  virtual pf::DataSet* GetActiveDataSet() const;
  virtual bool GetCanPost();
  virtual void SetActiveDataSource(pf::DataSource* value);
  virtual void OpenData();
  virtual void CloseData();
  virtual void NewRecord();
  virtual void EditRecord();
  virtual void SaveRecord();
  virtual void EnterEditMode();
  virtual void LeaveEditMode();
  virtual void CancelRecord();
  virtual void RefreshData();
  virtual void DeleteRecord();
  virtual void SearchRecords();
  virtual void AfterEvaluate();
  virtual void UpdateNavigation();
  virtual void CommitWork();
  virtual void RollbackWork();
  virtual void RecordChanged();
  virtual void AfterDataOpened();
  virtual void BuildPostLog(QString& text);
  virtual void BuildDeleteLog(QString& text);

  // The key under which CloseData stores the ordering choice.
  QString OrderParamKey() const;

 signals:
  // The deferred opening of the secondary datasets ended (also on an error).
  void SecondaryDataSetsOpened();

 protected:
  // A child form logs under its owner's screen, name and record.
  void setLogOwner(TClsSpockDBForm* owner) { logOwner_ = owner; }
  void setDataOpened(bool value) { dataOpened_ = value; }
  void setPrePosted(bool value) { prePosted_ = value; }
  // Lets a command run only after the secondary datasets are open.
  void WaitWhileBusy();
  void AtivarEmpresa1Click();

 private:
  void hook(pf::DataSet* dataSet);
  void unhook();
  void afterScroll(pf::DataSet& dataSet);
  void recordTimerFired();
  void openOnShow();
  void runSecondaryOpening();
  void setControlsEnabled(size_t from, bool enabled);
  void writeLog(const QString& text);
  int nextGeneratorValue(const QString& tableName);

  // The change-log row and what the gate wrote lie behind a savepoint until the post
  // is done, so a post that fails takes them back with it.
  void openLogSavepoint();
  void releaseLogSavepoint();
  void undoLogSavepoint();
  void undoLogAfterFailure() noexcept;
  struct SavepointStatements;
  // Runs one of the savepoint statements, prepared once and kept.
  void runSavepointSql(pf::Sql SavepointStatements::*statement);

  QPointer<pf::DataSource> activeSource_;
  QPointer<pf::DataSet> hooked_;
  pf::DataSet::Event savedBeforePost_;
  pf::DataSet::Event savedAfterPost_;
  pf::DataSet::Event savedAfterScroll_;
  QPointer<pf::Transaction> activeTransaction_;
  std::vector<TRegisteredDataSet> registry_;
  TCmTimer* recordTimer_ = nullptr;
  QString fields_;
  QString orderFields_;
  int orderFieldsIndex_ = -1;
  bool allowCommitRollBack_ = false;
  bool areaActive_ = false;
  bool enabledEvaluate_ = false;
  bool enabledPost_ = false;
  bool useIDPrimaryKey_ = false;
  bool dataOpened_ = false;
  bool prePosted_ = false;
  bool busy_ = false;
  bool openingSecondary_ = false;
  bool inBeforePost_ = false;
  bool savepointOpen_ = false;
  QString savepointName_;
  QPointer<pf::Transaction> savepointTransaction_;
  std::unique_ptr<SavepointStatements> savepointSql_;
  QPointer<TClsSpockDBForm> logOwner_;
};
