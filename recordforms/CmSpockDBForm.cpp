/*
 * Runs the database side of a record form. It hooks the active dataset's beforePost, afterPost and
 * afterScroll callbacks, keeping the ones already there and calling them as well. The main
 * registered dataset opens at once and the others on the next event-loop turn, while busy_ makes
 * commands wait through WaitWhileBusy; closing counts down only this form's own opens and hands
 * each dataset back its transaction. Every post and delete writes a change-log row inside a named
 * savepoint on the form's transaction, so a failed post takes its log row with it, and commits and
 * rollbacks retain the transaction context. A scroll in browse state restarts a single-shot timer,
 * so RecordChanged runs once after the cursor settles.
 */
#include "CmSpockDBForm.h"

#include "CmFindWindows.h"
#include "CmLogText.h"

#include "controls/CmArea.h"
#include "controls/CmFieldDataLink.h"
#include "data/CmDataSet.h"
#include "data/CmIBSQL.h"
#include "data/CmSQLGlobals.h"
#include "login/CmDBDataModule.h"
#include "platform/BusyCursor.h"
#include "platform/Database.h"
#include "platform/Dialogs.h"
#include "platform/Errors.h"
#include "platform/EventWait.h"
#include "platform/ExceptionHook.h"
#include "platform/Sql.h"

#include <QAction>
#include <QScopedValueRollback>

#include <algorithm>
#include <climits>

// ---- the form -----------------------------------------------------------------

namespace {

// The default delay, in milliseconds, from the last scroll to RecordChanged;
// setIntervalRecordChange changes it.
constexpr int kRecordChangeMs = 280;

// Forms that share a transaction (a child form and its owner) keep savepoints apart.
QString newSavepointName() {
  // The counter is shared by every form in the process: the first form gets "ACESSOS_LOG_1", the
  // next "ACESSOS_LOG_2".
  static int serial = 0;
  return QStringLiteral("ACESSOS_LOG_%1").arg(++serial);
}

bool editing(pf::DataSetState state) {
  return state == pf::DataSetState::Edit || state == pf::DataSetState::Insert;
}

TCmDataSet* cmDataSet(pf::DataSet* dataSet) { return qobject_cast<TCmDataSet*>(dataSet); }

}  // namespace

// The statements the save path runs for every record, each prepared once: the change
// log's savepoint and the generator read of a new record.
struct TClsSpockDBForm::SavepointStatements {
  // The SQL text is fixed once here; runSavepointSql binds the database and the transaction again
  // on each run.
  explicit SavepointStatements(const QString& savepoint) {
    set.setSql(QStringLiteral("SAVEPOINT ") + savepoint);
    release.setSql(QStringLiteral("RELEASE SAVEPOINT ") + savepoint + QStringLiteral(" ONLY"));
    undo.setSql(QStringLiteral("ROLLBACK TO SAVEPOINT ") + savepoint);
  }
  pf::Sql set, release, undo;
  TCmIBSQL generator;
};

TClsSpockDBForm::TClsSpockDBForm(QWidget* owner)
    : TClsSpockForm(owner), CMEVALUATE(new TCmEvaluate(this)), savepointName_(newSavepointName()) {
  CMEVALUATE->setObjectName(QStringLiteral("CMEVALUATE"));
  // By default the form commits and rolls back its own transaction after each command.
  allowCommitRollBack_ = true;
  recordTimer_ = new TCmTimer(this);
  recordTimer_->setObjectName(QStringLiteral("RecordChangeTimer"));
  recordTimer_->setSingleShot(true);
  recordTimer_->setInterval(kRecordChangeMs);
  connect(recordTimer_, &QTimer::timeout, this, [this] { recordTimerFired(); });
  connect(AtivarEmpresa1, &QAction::triggered, this, [this] { AtivarEmpresa1Click(); });
}

TClsSpockDBForm::~TClsSpockDBForm() { unhook(); }

// Inactive when there is no active dataset.
pf::DataSetState TClsSpockDBForm::State() const {
  pf::DataSet* dataSet = GetActiveDataSet();
  return dataSet ? dataSet->state() : pf::DataSetState::Inactive;
}

// false always leaves edit mode; true enters it only when the dataset is in Edit or Insert, so in
// browse state true changes only the flag.
void TClsSpockDBForm::SetAreaActive(bool value) {
  areaActive_ = value;
  if (!value)
    LeaveEditMode();
  else if (pf::DataSet* dataSet = GetActiveDataSet(); dataSet && editing(dataSet->state()))
    EnterEditMode();
}

quint32 TClsSpockDBForm::IntervalRecordChange() const {
  return static_cast<quint32>(recordTimer_->interval());
}

void TClsSpockDBForm::setIntervalRecordChange(quint32 ms) {
  // QTimer takes an int, so larger values are clamped: 4294967295 becomes 2147483647.
  recordTimer_->setInterval(static_cast<int>(std::min<quint32>(ms, INT_MAX)));
}

// One switch covers evaluation and posting together; CheckKeyField can turn posting off by itself
// through SetEnabledPost.
void TClsSpockDBForm::setEnabledEvaluate(bool value) {
  enabledEvaluate_ = value;
  enabledPost_ = value;
}

// Each dataset is recorded with its current transaction so that CloseData can give it back; its
// open count starts at 0. The first entry is the main dataset that OpenData opens at once.
void TClsSpockDBForm::RegisterDataSets(const std::vector<pf::DataSet*>& dataSets) {
  for (pf::DataSet* dataSet : dataSets) {
    TCmDataSet* sql = cmDataSet(dataSet);
    registry_.push_back({dataSet, sql ? sql->transaction() : nullptr, 0});
  }
}

QString TClsSpockDBForm::OrderParamKey() const {
  // Example: "frmCadastroClientes" gives "frmCadastroClien" plus "OI", that is
  // "frmCadastroClienOI".
  return objectName().left(16) + QStringLiteral("OI");
}

void TClsSpockDBForm::AtivarEmpresa1Click() {
  if (mnuAtivaEmpresa->isEnabled()) mnuAtivaEmpresa->trigger();
}

// ---- hooking the active dataset -------------------------------------------------

void TClsSpockDBForm::hook(pf::DataSet* dataSet) {
  hooked_ = dataSet;
  savedBeforePost_ = dataSet->beforePost;
  savedAfterPost_ = dataSet->afterPost;
  savedAfterScroll_ = dataSet->afterScroll;
  dataSet->beforePost = [this](pf::DataSet& d) { DataSetBeforePost(d); };
  dataSet->afterPost = [this](pf::DataSet& d) { DataSetAfterPost(d); };
  dataSet->afterScroll = [this](pf::DataSet& d) { afterScroll(d); };
}

// The destructor calls this, so the dataset does not keep callbacks that point at the destroyed
// form.
void TClsSpockDBForm::unhook() {
  if (hooked_) {
    hooked_->beforePost = std::move(savedBeforePost_);
    hooked_->afterPost = std::move(savedAfterPost_);
    hooked_->afterScroll = std::move(savedAfterScroll_);
  }
  hooked_ = nullptr;
  savedBeforePost_ = savedAfterPost_ = savedAfterScroll_ = nullptr;
}

void TClsSpockDBForm::SetActiveDataSource(pf::DataSource* value) {
  unhook();
  activeSource_ = value;
  if (value && value->dataSet()) hook(value->dataSet());
  if (pf::DataSet* dataSet = GetActiveDataSet()) {
    CMEVALUATE->setDataSet(dataSet);
    // The dataset is registered only when there is no page area or the page area changes pages
    // automatically.
    if (!ActivePageArea || ActivePageArea->AutoChangePages()) RegisterDataSets({dataSet});
  }
}

pf::DataSet* TClsSpockDBForm::GetActiveDataSet() const {
  return activeSource_ ? activeSource_->dataSet() : nullptr;
}

// Each scroll in browse state restarts the delay, so a quick series of scrolls yields a single
// RecordChanged after the last one; the saved callback runs in every state.
void TClsSpockDBForm::afterScroll(pf::DataSet& dataSet) {
  if (State() == pf::DataSetState::Browse) {
    recordTimer_->stop();
    recordTimer_->start();
  }
  if (savedAfterScroll_) savedAfterScroll_(dataSet);
}

void TClsSpockDBForm::recordTimerFired() {
  recordTimer_->stop();
  pf::DataSet* dataSet = GetActiveDataSet();
  if (dataSet && dataSet->active()) pf::guarded([this] { RecordChanged(); });
}

// ---- showing and opening ----------------------------------------------------------

void TClsSpockDBForm::ShowPlaced() {
  // A placed form opens its data after showing; ShowModal opens before, because the modal call
  // returns only once the form is closed.
  TClsSpockForm::ShowPlaced();
  openOnShow();
}

int TClsSpockDBForm::ShowModal() {
  openOnShow();
  return TClsSpockForm::ShowModal();
}

void TClsSpockDBForm::openOnShow() {
  TClsDBDataModule* module = TClsDBDataModule::Instance();
  if (!module || !module->dbMain->connected()) {
    pf::warning(
        QStringLiteral("Você não está conectado ao servidor! Saia e entre no sistema novamente!"));
    return;
  }
  // The flag is set before OpenData so that commands run during the opening are allowed; a failed
  // opening clears it and passes the exception on.
  dataOpened_ = true;
  try {
    OpenData();
  } catch (...) {
    dataOpened_ = false;
    throw;
  }
  // Every opening ends with the form out of edit mode.
  SetAreaActive(false);
}

// from = 1 reaches only the secondary datasets; from = 0 reaches all of them, the main one
// included.
void TClsSpockDBForm::setControlsEnabled(size_t from, bool enabled) {
  for (size_t i = from; i < registry_.size(); ++i) {
    if (pf::DataSet* dataSet = registry_[i].DataSet)
      enabled ? dataSet->enableControls() : dataSet->disableControls();
  }
}

void TClsSpockDBForm::OpenData() {
  // Without a transaction the message is shown and the opening goes on, giving the datasets a null
  // transaction.
  if (!activeTransaction_)
    pf::showMessage(QStringLiteral("Transação não definida."));
  else if (!activeTransaction_->inTransaction())
    activeTransaction_->startTransaction();
  if (registry_.empty() || !registry_.front().DataSet)
    throw pf::Error(QStringLiteral("Form %1 has no registered dataset").arg(objectName()));
  TRegisteredDataSet& main = registry_.front();
  // The main dataset's controls stay disabled after a successful opening; OpenSecondaryDataSets
  // enables them again together with the others.
  main.DataSet->disableControls();
  try {
    if (TCmDataSet* dataSet = cmDataSet(main.DataSet)) {
      if (dataSet->active()) dataSet->close();
      dataSet->setTransaction(activeTransaction_);
      dataSet->OpenCounted();
      ++main.OpenedCounted;
    }
  } catch (...) {
    // The controls are not left dead behind a failed opening.
    main.DataSet->enableControls();
    throw;
  }
  // busy_ stays set until the secondary opening has run on the next event-loop turn.
  busy_ = true;
  QTimer::singleShot(0, this, [this] { runSecondaryOpening(); });
}

void TClsSpockDBForm::runSecondaryOpening() {
  {
    // openingSecondary_ is restored when this block ends, also when the opening throws; busy_ is
    // then cleared and the signal emitted.
    const QScopedValueRollback opening(openingSecondary_, true);
    pf::guarded([this] { OpenSecondaryDataSets(); });
  }
  busy_ = false;
  emit SecondaryDataSetsOpened();
}

void TClsSpockDBForm::OpenSecondaryDataSets() {
  setControlsEnabled(1, false);
  try {
    for (size_t i = 1; i < registry_.size(); ++i) {
      TRegisteredDataSet& entry = registry_[i];
      TCmDataSet* dataSet = cmDataSet(entry.DataSet);
      // An entry that is not a TCmDataSet is neither opened nor counted.
      if (!dataSet) continue;
      if (dataSet->active()) dataSet->close();
      dataSet->setTransaction(activeTransaction_);
      dataSet->OpenCounted();
      ++entry.OpenedCounted;
    }
  } catch (...) {
    setControlsEnabled(0, true);
    throw;
  }
  // Enabling from 0 also brings back the main dataset's controls left off by OpenData;
  // AfterDataOpened runs only after a successful opening.
  setControlsEnabled(0, true);
  AfterDataOpened();
}

void TClsSpockDBForm::WaitWhileBusy() {
  // The opening itself may run commands: it must not wait for its own end.
  while (busy_ && !openingSecondary_)
    pf::waitForSignal(this, &TClsSpockDBForm::SecondaryDataSetsOpened, 1000);
}

// The chosen ordering is stored under the user and module before anything else, and a pending
// secondary opening is awaited before the datasets close.
void TClsSpockDBForm::CloseData() {
  TClsDBDataModule* module = TClsDBDataModule::Instance();
  const TCmSQLGlobals* globals = TCmSQLGlobals::Instance();
  if (module && globals)
    module->SetParam(OrderParamKey(), QString::number(orderFieldsIndex_), globals->Usuario,
                     QString::number(globals->ModuloID));
  WaitWhileBusy();
  setControlsEnabled(0, false);
  try {
    for (TRegisteredDataSet& entry : registry_) {
      TCmDataSet* dataSet = cmDataSet(entry.DataSet);
      if (!dataSet) continue;
      // Only what this form opened is counted down: a dataset it never opened keeps
      // the opens of its other users.
      for (; entry.OpenedCounted > 0; --entry.OpenedCounted) dataSet->CloseCounted();
      // A dataset still active after this form's opens are counted down is reopened on its
      // original transaction.
      const bool stillOpen = dataSet->active();
      dataSet->close();
      dataSet->setTransaction(entry.Transaction);
      if (stillOpen) dataSet->open();
    }
  } catch (...) {
    setControlsEnabled(0, true);
    throw;
  }
  setControlsEnabled(0, true);
}

void TClsSpockDBForm::FormClose(TCloseAction& action) {
  TClsSpockForm::FormClose(action);
  // Only caHide and caFree commit and close the data, in that order; any other action leaves the
  // data as it is.
  if (action != TCloseAction::caHide && action != TCloseAction::caFree) return;
  // The window closes whatever fails here; the failure goes to the handler.
  if (allowCommitRollBack_) pf::guarded([this] { CommitWork(); });
  pf::guarded([this] { CloseData(); });
}

// ---- the save path ------------------------------------------------------------------

void TClsSpockDBForm::DataSetBeforePost(pf::DataSet& dataSet) {
  // The savepoint opens before the saved callback and the checks, so every failure below rolls
  // back to it; the log row is written last, only after all checks have passed.
  undoLogSavepoint();  // what an earlier post that failed left behind
  openLogSavepoint();
  try {
    // While the flag is set, CommitWork and RollbackWork called from the saved callback leave the
    // savepoint of this post alone.
    const QScopedValueRollback inBeforePost(inBeforePost_, true);
    if (savedBeforePost_) savedBeforePost_(dataSet);
    // The posting and evaluation switches apply only while the area is active; the checks need an
    // Edit or Insert state and a successful CanPost.
    if (GetActiveDataSet() && areaActive_) {
      if (!enabledPost_) pf::abort();
      if (enabledEvaluate_) {
        if (!editing(State())) pf::abort();
        if (!CanPost()) pf::abort();
      }
    }
    QString text;
    BuildPostLog(text);
    writeLog(text);
  } catch (...) {
    undoLogAfterFailure();
    throw;
  }
}

void TClsSpockDBForm::DataSetAfterPost(pf::DataSet& dataSet) {
  // Releasing keeps the log row as part of the transaction that the commit will end.
  releaseLogSavepoint();
  if (savedAfterPost_) savedAfterPost_(dataSet);
}

bool TClsSpockDBForm::GetCanPost() {
  TClsErrorsForm::Instance();
  CMEVALUATE->Evaluate();
  AfterEvaluate();
  // With no findings the post goes on; otherwise the errors form decides whether it may.
  if (CMEVALUATE->ErrorList().Count() == 0) return true;
  return TClsErrorsForm::AcceptFindings(*CMEVALUATE, this);
}

void TClsSpockDBForm::writeLog(const QString& text) {
  // A child form logs under its owner: its screen, its name and its record.
  TClsSpockDBForm* owner = logOwner_ ? logOwner_.data() : this;
  pf::DataSet* dataSet = owner->GetActiveDataSet();
  // The ID comes from the log owner's current record; without an active dataset it is 0.
  const int id = dataSet ? dataSet->fieldByName(QStringLiteral("ID"))->asInteger() : 0;
  TClsDBDataModule* module = TClsDBDataModule::Instance();
  if (!module) throw pf::Error(QStringLiteral("No database module to write the change log"));
  // The row is written on this form's active transaction, which for a child form is also its
  // owner's transaction.
  module->WriteUserLog(activeTransaction_, owner->CaptionPrefix + owner->CaptionPlur,
                       owner->objectName(), text, id);
}

// A child form (one that logs under its owner) writes the item prefixes.
void TClsSpockDBForm::BuildPostLog(QString& text) {
  text = PostLogText(GetActiveDataSet(), logOwner_ != nullptr);
}

void TClsSpockDBForm::BuildDeleteLog(QString& text) {
  text = DeleteLogText(GetActiveDataSet(), logOwner_ != nullptr);
}

void TClsSpockDBForm::CheckKeyField(QWidget* keyControl, QWidget* returnControl, bool autoPost) {
  TKeyFieldForm form;
  form.ActiveDataSet = GetActiveDataSet();
  form.GenderCad = GenderCad;
  form.CaptionSing = CaptionSing;
  // The key-field check reaches the form only through these callbacks: it may cancel, leave edit
  // mode, mark an early post and block posting.
  form.CancelRecord = [this] { CancelRecord(); };
  form.SetAreaActive = [this](bool value) { SetAreaActive(value); };
  form.SetPrePosted = [this](bool value) { prePosted_ = value; };
  form.SetEnabledPost = [this](bool value) { enabledPost_ = value; };
  const TCmFieldDataLink* link = keyControl ? FindFieldDataLink(keyControl) : nullptr;
  RunKeyFieldCheck(form, keyControl, link ? link->Field() : nullptr, returnControl, autoPost);
}

// ---- savepoint of the change log ------------------------------------------------------

void TClsSpockDBForm::runSavepointSql(pf::Sql SavepointStatements::*statement) {
  // The statements are created on first use, whether by a savepoint or by a generator read.
  if (!savepointSql_) savepointSql_ = std::make_unique<SavepointStatements>(savepointName_);
  pf::Sql& sql = (*savepointSql_).*statement;
  sql.setDatabase(savepointTransaction_->defaultDatabase());
  sql.setTransaction(savepointTransaction_);
  sql.execQuery();
}

void TClsSpockDBForm::openLogSavepoint() {
  pf::Transaction* transaction = activeTransaction_;
  // Without the form's own transaction the log commits apart from the record anyway.
  if (!transaction || !transaction->inTransaction() || !transaction->defaultDatabase()) return;
  // The transaction is remembered so that the release or undo goes to the one that holds the
  // savepoint, even if the active transaction has changed since.
  savepointTransaction_ = transaction;
  runSavepointSql(&SavepointStatements::set);
  // The flag is set only after the SAVEPOINT statement has succeeded.
  savepointOpen_ = true;
}

void TClsSpockDBForm::releaseLogSavepoint() {
  if (!savepointOpen_) return;
  // The flag is cleared first, so a release that fails is not repeated by a later undo.
  savepointOpen_ = false;
  if (!savepointTransaction_ || !savepointTransaction_->inTransaction()) return;
  runSavepointSql(&SavepointStatements::release);
}

void TClsSpockDBForm::undoLogSavepoint() {
  if (!savepointOpen_) return;
  savepointOpen_ = false;
  if (!savepointTransaction_ || !savepointTransaction_->inTransaction()) return;
  // Rolling back to the savepoint discards the log row written after it; the release then removes
  // the savepoint itself.
  runSavepointSql(&SavepointStatements::undo);
  runSavepointSql(&SavepointStatements::release);
}

// The failure being handled is the one to report, not an error of the undo.
void TClsSpockDBForm::undoLogAfterFailure() noexcept {
  try {
    undoLogSavepoint();
  } catch (...) {
  }
}

// ---- record commands ------------------------------------------------------------------

int TClsSpockDBForm::nextGeneratorValue(const QString& tableName) {
  try {
    TClsDBDataModule* module = TClsDBDataModule::Instance();
    pf::Database* database = activeTransaction_ && activeTransaction_->defaultDatabase()
                                 ? activeTransaction_->defaultDatabase()
                                 : (module ? module->dbMain : nullptr);
    if (!savepointSql_) savepointSql_ = std::make_unique<SavepointStatements>(savepointName_);
    TCmIBSQL& sql = savepointSql_->generator;
    const QString text = QStringLiteral("select gen_id(gen_%s_id, 1) as ID from rdb$database")
                             .replace(QStringLiteral("%s"), tableName);
    sql.close();
    sql.setDatabase(database);
    sql.setTransaction(activeTransaction_);
    // The text is replaced only when the table differs from the previous call.
    if (sql.sql() != text) sql.setSql(text);
    sql.prepare();
    sql.execQuery();
    const int id = sql.fieldByName(QStringLiteral("ID")).asInteger();
    sql.close();
    return id;
  } catch (...) {
    // Prepared again next time.
    if (savepointSql_) savepointSql_->generator.setSql(QString());
    return 0;
  }
}

void TClsSpockDBForm::NewRecord() {
  WaitWhileBusy();
  // New records are allowed only while DisableSpock() returns true.
  if (!DisableSpock()) return;
  pf::DataSet* dataSet = GetActiveDataSet();
  if (!dataSet || !dataSet->active() || !dataOpened_) return;
  dataSet->append();
  if (useIDPrimaryKey_) {
    const TCmDataSet* sql = cmDataSet(dataSet);
    const int id = nextGeneratorValue(sql ? sql->TableName() : QString());
    // When the generator read fails, the new record gets ID 0.
    dataSet->fieldByName(QStringLiteral("ID"))->setAsInteger(id);
  }
  // A new record starts with no early post, so canceling it does not reload the data.
  prePosted_ = false;
}

void TClsSpockDBForm::EditRecord() {
  WaitWhileBusy();
  pf::DataSet* dataSet = GetActiveDataSet();
  if (dataSet && dataSet->active() && dataOpened_) dataSet->edit();
}

void TClsSpockDBForm::SaveRecord() {
  WaitWhileBusy();
  pf::DataSet* dataSet = GetActiveDataSet();
  // Only a dataset with a beforePost callback is posted; the commit below runs even when nothing
  // was posted.
  if (dataSet && dataSet->active() && dataSet->beforePost && dataOpened_) {
    try {
      dataSet->post();
    } catch (...) {
      undoLogAfterFailure();
      throw;
    }
  }
  if (allowCommitRollBack_) CommitWork();
}

// The company item is off while editing; outside edit mode it is on only when DisableSpock() is
// false.
void TClsSpockDBForm::EnterEditMode() { mnuAtivaEmpresa->setEnabled(false); }

void TClsSpockDBForm::LeaveEditMode() { mnuAtivaEmpresa->setEnabled(!DisableSpock()); }

void TClsSpockDBForm::CancelRecord() {
  WaitWhileBusy();
  pf::DataSet* dataSet = GetActiveDataSet();
  if (dataSet && dataSet->active() && dataOpened_) dataSet->cancel();
  if (!allowCommitRollBack_) return;
  // The rollback retains the context, so the datasets stay open.
  RollbackWork();
  if (prePosted_) {
    // The early post was rolled back: the screen reloads.
    prePosted_ = false;
    RefreshData();
  }
}

void TClsSpockDBForm::RefreshData() {
  WaitWhileBusy();
  // Refresh follows the same DisableSpock() gate as NewRecord, and commits pending work first when
  // the form owns its commits.
  if (!DisableSpock()) return;
  if (allowCommitRollBack_) CommitWork();
  for (TRegisteredDataSet& entry : registry_) {
    pf::DataSet* dataSet = entry.DataSet;
    if (!dataSet) continue;
    const pf::BusyCursor hourglass;
    dataSet->disableControls();
    try {
      dataSet->close();
      dataSet->open();
      // Each reopened dataset returns to the record that was current before the close.
      if (TCmDataSet* sql = cmDataSet(dataSet)) sql->setCurrentID(sql->LastClosedID());
      dataSet->enableControls();
    } catch (...) {
      // A dataset that cannot be reopened stays closed; the others go on.
      try {
        dataSet->close();
      } catch (...) {
      }
      dataSet->enableControls();
    }
  }
}

void TClsSpockDBForm::DeleteRecord() {
  WaitWhileBusy();
  pf::DataSet* dataSet = GetActiveDataSet();
  // Nothing is logged for a delete that cannot happen.
  if (!dataSet || !dataSet->active() || !dataOpened_) return;
  QString text;
  // The log text is built while the record to delete is still current; it is written inside the
  // savepoint before the remove, so a failed remove rolls the row back.
  BuildDeleteLog(text);
  undoLogSavepoint();
  openLogSavepoint();
  try {
    writeLog(text);
    dataSet->remove();
    releaseLogSavepoint();
  } catch (...) {
    undoLogAfterFailure();
    throw;
  }
  if (allowCommitRollBack_) CommitWork();
}

void TClsSpockDBForm::SearchRecords() {
  pf::DataSet* dataSet = GetActiveDataSet();
  const TFindWindows& find = FindWindows();
  // Without an active dataset or a search function nothing is searched.
  if (dataSet && find.Execute)
    find.Execute(dataSet, fields_, QStringLiteral("Pesquisar ") + CaptionPlur, find.SearchFormClass,
                 nullptr);
}

void TClsSpockDBForm::AfterEvaluate() {}

void TClsSpockDBForm::UpdateNavigation() {}

void TClsSpockDBForm::CommitWork() {
  WaitWhileBusy();
  if (!activeTransaction_ || !activeTransaction_->inTransaction()) return;
  // A log row of a post that failed is never committed.
  if (!inBeforePost_) undoLogSavepoint();
  activeTransaction_->commitRetaining();
}

void TClsSpockDBForm::RollbackWork() {
  WaitWhileBusy();
  if (!activeTransaction_ || !activeTransaction_->inTransaction()) return;
  // The rollback discards the savepoint as well, so the flag is only dropped; inside beforePost it
  // stays set for that post's own failure path.
  if (!inBeforePost_) savepointOpen_ = false;
  activeTransaction_->rollbackRetaining();
}

void TClsSpockDBForm::RecordChanged() {}

// By default, opening the data ends with the commands recomputed for the new position.
void TClsSpockDBForm::AfterDataOpened() { UpdateNavigation(); }
