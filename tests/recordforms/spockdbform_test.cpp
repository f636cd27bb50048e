/*
 * Drives the record form through its keyboard shortcuts, dataset moves and lifecycle calls, and
 * checks the database from two sides: inTransaction reads through the form's own transaction,
 * while committed reads only what another connection can already see. A ScriptedDialogs instance
 * answers the findings window and the messages, so no user is needed. A test that expects no
 * window checks that the shown list stays empty. afterFormsAfterPost chains a check after the
 * form's afterPost handler, to sample the state between the post and the commit that follows it.
 * Most tests open the form through openForm. Those about the deferred opening of secondary
 * datasets build TfrmUnidade directly and call ShowPlaced or ShowModal themselves.
 */
#include "RecordFormFixture.h"

#include "controls/CmArea.h"
#include "data/CmSQLGlobals.h"
#include "platform/Errors.h"
#include "platform/ExceptionHook.h"

#include <qpa/qwindowsysteminterface.h>
#include <QAction>
#include <QApplication>
#include <QMetaProperty>
#include <QPushButton>
#include <QTest>
#include <QWindow>

using recordforms_test::RecordFormTest;
using recordforms_test::TfrmUnidade;
using testing_support::ScriptedDialogs;

namespace {

// Row count of the log table. Each save path below is judged by how many log rows its form's
// transaction sees, against how many are already committed.
const QString kLogCount = QStringLiteral("select count(*) from USUARIO_LOG");

// Wraps the handler the form installed, so a test looks at the moment after the post.
void afterFormsAfterPost(pf::DataSet& dataSet, std::function<void()> look) {
  // The handler is copied before it is replaced, so the new lambda calls the form's handler rather
  // than itself, and look runs only after that handler has returned.
  pf::DataSet::Event formsHandler = dataSet.afterPost;
  dataSet.afterPost = [formsHandler, look](pf::DataSet& d) {
    formsHandler(d);
    look();
  };
}

TEST_F(RecordFormTest, OneNewUnitTravelsTheWholeSavePath) {
  ScriptedDialogs dialogs;
  auto form = openForm();
  // Kept so later queries can read through the form's transaction, and to show that this
  // transaction is still open after the save.
  pf::Transaction* tr = form->ActiveTransaction();

  form->edtNome->setFocus();
  // Ctrl+N is the new-record shortcut. The asserts show that it enters insert state and activates
  // the area.
  keys(form.get(), Qt::Key_N, Qt::ControlModifier);
  ASSERT_EQ(form->State(), pf::DataSetState::Insert);
  EXPECT_TRUE(form->AreaActive());
  EXPECT_EQ(form->dsUnidade->fieldByName("ID")->asInteger(), 3);  // from GEN_UNIDADE_ID
  type(form->edtNome, QStringLiteral("Quilograma"));

  // No SIGLA: a warning, which the user accepts.
  QStringList shownFindings;
  // Accepting the warnings-only window lets the save go on. Its entries are copied out so the
  // checks run after the dialog has gone.
  dialogs.expectDialog("ClsErrorsForm", [&](QDialog& d) {
    auto& window = static_cast<TClsErrorsForm&>(d);
    EXPECT_EQ(window.OwnerForm(), form.get());
    for (const auto& entry : window.WarningEntries()) shownFindings << entry.Text;
    EXPECT_TRUE(window.ErrorEntries().empty());
    return int(QDialog::Accepted);
  });
  // At the end of the post: written in the form's transaction, seen by nobody else.
  QVariant logInTransaction, logCommitted, rowCommitted;
  // Sampled before the commit that ends the save, so the log row exists only inside the form's
  // transaction and the new unit is not yet visible elsewhere.
  afterFormsAfterPost(*form->dsUnidade, [&] {
    logInTransaction = inTransaction(tr, kLogCount);
    logCommitted = committed(kLogCount);
    rowCommitted = committed("select count(*) from UNIDADE where ID = 3");
  });
  // Ctrl+G saves. This one key press runs the findings window, the post, the log insert and the
  // commit.
  keys(form.get(), Qt::Key_G, Qt::ControlModifier);

  EXPECT_EQ(shownFindings, QStringList{"[Aviso] - < UNIDADE > - Sigla não informada"});
  EXPECT_EQ(logInTransaction.toInt(), 1);
  EXPECT_EQ(logCommitted.toInt(), 0);
  EXPECT_EQ(rowCommitted.toInt(), 0);
  // Committed retaining: the other connection sees both, the transaction goes on.
  EXPECT_EQ(committed("select NOME from UNIDADE where ID = 3").toString(), "Quilograma");
  EXPECT_EQ(committed(kLogCount).toInt(), 1);
  // The log row's identifying columns are joined into one string: user 1, module 3, table ID 3,
  // then the form's object name and its caption.
  EXPECT_EQ(committed("select USUARIOID || '/' || MODULOID || '/' || TABLEID || '/' || FORMNAME "
                      "|| '/' || TELA from USUARIO_LOG")
                .toString(),
            "1/3/3/frmCadastroDeUnidades/Cadastro de Unidades");
  // An insert lists each field it set as old>>new, and both sides hold the new value.
  EXPECT_EQ(committed("select LOG from USUARIO_LOG").toString(),
            "Registro Inserido|ID:3>>3|NOME:Quilograma>>Quilograma.");
  EXPECT_TRUE(tr->inTransaction());
  // After the save the form is back in browse state, with the area, evaluation, posting and the OK
  // button all switched off.
  EXPECT_EQ(form->State(), pf::DataSetState::Browse);
  EXPECT_FALSE(form->AreaActive());
  EXPECT_FALSE(form->EnabledEvaluate());
  EXPECT_FALSE(form->EnabledPost());
  EXPECT_FALSE(form->bbtOk->isEnabled());
}

TEST_F(RecordFormTest, AChangeWithoutFindingsIsSavedWithoutTheWindow) {
  ScriptedDialogs dialogs;
  auto form = openForm();
  form->edtNome->setFocus();
  // Ctrl+L edits the current record, which is ID 1 on a freshly opened form.
  keys(form.get(), Qt::Key_L, Qt::ControlModifier);
  ASSERT_EQ(form->State(), pf::DataSetState::Edit);
  type(form->edtNome, QStringLiteral("Metro linear"));
  // No dialog is scripted for this save, because a change with no findings must not open the
  // window.
  keys(form.get(), Qt::Key_G, Qt::ControlModifier);

  EXPECT_EQ(committed("select NOME from UNIDADE where ID = 1").toString(), "Metro linear");
  EXPECT_EQ(committed("select TABLEID from USUARIO_LOG").toInt(), 1);
  // An edit logs only the fields that changed, here NOME from its old value to the new one.
  EXPECT_EQ(committed("select LOG from USUARIO_LOG").toString(),
            "Modificado:|NOME:Metro>>Metro linear.");
  EXPECT_FALSE(form->AreaActive());
}

// What the gate refuses stays in edit state, silently, with nothing written.
TEST_F(RecordFormTest, TheGateRefusesSilently) {
  // windowResult is what the scripted findings window returns, or -1 for the case where no save is
  // attempted.
  struct Case {
    const char* name;
    QString nome, sigla;
    int windowResult;  // -1: no save, the window must not show
  };
  const Case cases[] = {
      {"post of a control while saving is off", "Grama", "g", -1},
      {"an error closes the window with Fechar", "", "g", QDialog::Rejected},
      {"a warning answered with No", "Grama", "", QDialog::Rejected},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedDialogs dialogs;
    auto form = openForm();
    form->edtNome->setFocus();
    keys(form.get(), Qt::Key_N, Qt::ControlModifier);
    type(form->edtNome, c.nome);
    type(form->edtSigla, c.sigla);
    // In cases that save, the window shows a Yes button only when a name was typed. The empty name
    // is an error, which can only be closed.
    if (c.windowResult >= 0) {
      dialogs.expectDialog("ClsErrorsForm", [&](QDialog& d) {
        auto& window = static_cast<TClsErrorsForm&>(d);
        EXPECT_EQ(window.bbtYes->isVisibleTo(&window), c.nome != "");
        return c.windowResult;
      });
      keys(form.get(), Qt::Key_G, Qt::ControlModifier);
    } else {
      // A move posts what a data-aware control changed; EnabledPost is off.
      ASSERT_FALSE(form->EnabledPost());
      EXPECT_THROW(form->dsUnidade->first(), pf::Abort);
    }
    EXPECT_TRUE(dialogs.shown().empty());
    // A refusal leaves everything as it was: insert state, area active, the typed name kept, no
    // log row, and still the 2 committed units.
    EXPECT_EQ(form->State(), pf::DataSetState::Insert);
    EXPECT_TRUE(form->AreaActive());
    EXPECT_FALSE(form->EnabledEvaluate());
    EXPECT_EQ(form->edtNome->text(), c.nome);
    EXPECT_EQ(inTransaction(form->ActiveTransaction(), kLogCount).toInt(), 0);
    EXPECT_EQ(committed("select count(*) from UNIDADE").toInt(), 2);
  }
}

TEST_F(RecordFormTest, APostOutsideEditModeIsLoggedButNotValidated) {
  ScriptedDialogs dialogs;
  auto form = openForm();
  // The form is browsing, not in its edit mode, so the change typed below is posted by a move
  // instead of by a save.
  ASSERT_FALSE(form->AreaActive());
  // Typing puts the record into edit state; the empty name would be an error.
  type(form->edtNome, QString());
  ASSERT_EQ(form->State(), pf::DataSetState::Edit);
  // The move posts the empty name without the findings window, yet the post is still logged in the
  // form's transaction.
  form->dsUnidade->next();

  EXPECT_TRUE(dialogs.shown().empty());
  EXPECT_EQ(inTransaction(form->ActiveTransaction(),
                          "select count(*) from UNIDADE where NOME "
                          "is null")
                .toInt(),
            1);
  EXPECT_EQ(inTransaction(form->ActiveTransaction(), kLogCount).toInt(), 1);
  // Nothing commits it but the form's next commit.
  EXPECT_EQ(committed(kLogCount).toInt(), 0);
  // CommitWork is the form's commit. Only after it does the other connection see the log row.
  form->CommitWork();
  EXPECT_EQ(committed(kLogCount).toInt(), 1);
}

TEST_F(RecordFormTest, TheLogOfAControlsPostThatFailedIsNeverCommitted) {
  ScriptedDialogs dialogs;
  auto form = openForm();
  // The post from the move fails in the database, and the form stays in edit state.
  type(form->edtNome, QStringLiteral("Litro"));  // taken by record 2
  EXPECT_THROW(form->dsUnidade->next(), pf::DatabaseError);
  ASSERT_EQ(form->State(), pf::DataSetState::Edit);
  // Cancelling drops the failed edit. The commit that follows must not carry the log row written
  // for it.
  form->dsUnidade->cancel();
  form->CommitWork();
  EXPECT_EQ(committed(kLogCount).toInt(), 0);
}

TEST_F(RecordFormTest, NewRecordTakesItsIdFromTheTablesGenerator) {
  struct Case {
    const char* name;
    bool useGenerator;
    QString tableName;
    QVariant id;
  };
  // With the generator on, UNIDADE yields 3 and a table with no generator yields 0. With the
  // generator off, the ID stays null.
  const Case cases[] = {
      {"the generator of the table", true, "UNIDADE", 3},
      {"a table without a generator", true, "UNIDADES_VELHAS", 0},
      {"without the generator", false, "UNIDADE", QVariant()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedDialogs dialogs;
    auto form = openForm();
    form->dsUnidade->setLoading(true);
    form->dsUnidade->setTableName(c.tableName);
    form->setUseIDPrimaryKey(c.useGenerator);
    form->NewRecord();
    ASSERT_EQ(form->State(), pf::DataSetState::Insert);
    EXPECT_EQ(form->dsUnidade->fieldByName("ID")->value(), c.id);
    // A failed statement leaves the transaction usable.
    EXPECT_TRUE(form->ActiveTransaction()->inTransaction());
    form->CancelRecord();
  }
}

TEST_F(RecordFormTest, RecordCommandsNeedOpenedDataAndSpock) {
  ScriptedDialogs dialogs;
  auto form = openForm();
  // With SetDisableSpock(false), NewRecord does nothing and the state stays Browse.
  form->SetDisableSpock(false);
  form->NewRecord();
  EXPECT_EQ(form->State(), pf::DataSetState::Browse);
  form->SetDisableSpock(true);
  // With that switch back on but the data marked as not opened, new, edit and delete all do
  // nothing: still browsing, still 2 rows, no log row.
  form->setDataOpened(false);
  form->NewRecord();
  form->EditRecord();
  form->DeleteRecord();
  EXPECT_EQ(form->State(), pf::DataSetState::Browse);
  EXPECT_EQ(form->dsUnidade->recordCount(), 2);
  EXPECT_EQ(inTransaction(form->ActiveTransaction(), kLogCount).toInt(), 0);
}

TEST_F(RecordFormTest, ACommandWaitsForTheSecondaryDataSets) {
  ScriptedDialogs dialogs;
  TfrmUnidade form(module_->dbMain);
  QStringList order;
  // Both handlers append to order, so the test can see that the secondary dataset opens before the
  // new record starts.
  form.dsUsuario->afterOpen = [&](pf::DataSet&) { order << "secondary opened"; };
  form.dsUnidade->onNewRecord = [&](pf::DataSet&) { order << "new record"; };
  form.ShowPlaced();
  // ShowPlaced returns while the form is still busy. The main dataset is open with its controls
  // disabled, and the secondary one is not open yet.
  ASSERT_TRUE(form.Busy());
  EXPECT_TRUE(form.dsUnidade->active());
  EXPECT_FALSE(form.dsUsuario->active());
  EXPECT_TRUE(form.dsUnidade->controlsDisabled());

  // Triggered while busy, the command waits for the deferred opening and then runs.
  form.bbtNew1->trigger();

  EXPECT_EQ(order, (QStringList{"secondary opened", "new record"}));
  EXPECT_FALSE(form.Busy());
  EXPECT_FALSE(form.dsUnidade->controlsDisabled());
  EXPECT_FALSE(form.dsUsuario->controlsDisabled());
  // The secondary dataset ends up on the form's transaction, with its controls enabled again.
  EXPECT_EQ(form.dsUsuario->transaction(), form.ActiveTransaction());
  EXPECT_EQ(form.State(), pf::DataSetState::Insert);
}

TEST_F(RecordFormTest, TheUserCannotCloseTheFormWhileACommandWaits) {
  ScriptedDialogs dialogs;
  TfrmUnidade form(module_->dbMain);
  // Shown and made the active window first, so the key events below are delivered to this form.
  form.show();
  QApplication::setActiveWindow(&form);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  form.ShowPlaced();
  ASSERT_TRUE(form.Busy());
  // Ctrl+R ("Sai&r") pressed while the command waits for the secondary datasets.
  QWindow* window = form.windowHandle();
  // Asynchronous delivery queues the key events instead of handling them now. They are processed
  // only when the event loop next runs.
  for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease})
    QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(
        window, type, Qt::Key_R, Qt::ControlModifier);
  bool visibleAtNewRecord = false;
  // Records whether the form was still on screen when the command reached the new record.
  form.dsUnidade->onNewRecord = [&](pf::DataSet&) { visibleAtNewRecord = form.isVisible(); };

  form.bbtNew1->trigger();

  EXPECT_TRUE(visibleAtNewRecord);
  EXPECT_EQ(form.State(), pf::DataSetState::Insert);
  // The key is not lost: it closes the form afterwards.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !form.isVisible(); }));
}

TEST_F(RecordFormTest, ClosingStoresTheOrderingAndGivesTheDataSetsBack) {
  // Runs once with no ordering (-1) and once with index 2. Each value must be stored exactly as
  // given.
  for (int index : {-1, 2}) {
    SCOPED_TRACE(index);
    ScriptedDialogs dialogs;
    // Another user of a dataset of the screen holds it open on its own transaction.
    TCmDataSet shared;
    shared.setDatabase(module_->dbMain);
    shared.setTransaction(module_->trMain);
    shared.setSelectSql(QStringLiteral("select ID from UNIDADE"));
    // The outside user's open is the first count, so the form's own opening raises it to 2.
    shared.OpenCounted();
    auto form = std::make_unique<TfrmUnidade>(module_->dbMain);
    // Joining the registry makes the form move this dataset onto its transaction and count its own
    // openings.
    form->RegisterDataSets({&shared});
    form->ShowPlaced();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form->Busy(); }));
    EXPECT_EQ(shared.transaction(), form->ActiveTransaction());
    EXPECT_EQ(shared.OpenCount(), 2);
    // Placed again while open (brought forward): opened again, counted again.
    form->ShowPlaced();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form->Busy(); }));
    EXPECT_EQ(shared.OpenCount(), 3);
    form->setOrderFieldsIndex(index);

    // Closing stores the ordering index as a parameter for ADMIN and closes the form's own
    // datasets. The shared one is only counted down by the form's two openings: it stays open,
    // gets its own transaction back, and has its controls enabled.
    form->close();

    EXPECT_EQ(module_->GetParam("frmCadastroDeUniOI", "ADMIN", "3"), QString::number(index));
    EXPECT_FALSE(form->dsUnidade->active());
    EXPECT_EQ(form->dsUnidade->OpenCount(), 0);
    EXPECT_EQ(form->dsUnidade->transaction(), nullptr);
    EXPECT_FALSE(form->dsUsuario->active());
    EXPECT_TRUE(shared.active());
    EXPECT_EQ(shared.OpenCount(), 1);
    EXPECT_EQ(shared.transaction(), module_->trMain);
    EXPECT_FALSE(shared.controlsDisabled());
  }
}

TEST_F(RecordFormTest, ClosingCommitsWhatTheFormLeftPending) {
  ScriptedDialogs dialogs;
  auto form = openForm();
  type(form->edtSigla, QStringLiteral("mt"));
  form->dsUnidade->next();  // posted outside edit mode, not committed
  // Closing commits the edit that the move posted, so another connection sees SIGLA mt.
  form->close();
  EXPECT_EQ(committed("select SIGLA from UNIDADE where ID = 1").toString(), "mt");
}

TEST_F(RecordFormTest, RefreshReopensEachDataSetOnItsRecordAndSkipsOneThatFails) {
  ScriptedDialogs dialogs;
  auto form = openForm();
  TCmDataSet broken, after;
  for (TCmDataSet* d : {&broken, &after}) {
    d->setDatabase(module_->dbMain);
    d->setSelectSql(QStringLiteral("select ID from USUARIO"));
  }
  form->close();
  // Registered while the form is closed, so the next ShowPlaced opens them along with the form's
  // own datasets.
  form->RegisterDataSets({&broken, &after});
  form->ShowPlaced();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !form->Busy(); }));
  // The current record is ID 2, the one the refresh must come back to.
  form->dsUnidade->last();
  // broken will now fail when reopened, and after is closed by hand. The refresh must skip the
  // first and still reopen the second, which follows it.
  broken.setSelectSql(QStringLiteral("select ID from NENHUMA_TABELA"));
  after.close();
  // Changed and committed through the other connection, so only a reopen shows the new name.
  scalar(other_.get(), other_->defaultTransaction(),
         "update UNIDADE set NOME = 'Litro novo' where ID = 2");
  other_->defaultTransaction()->commitRetaining();

  form->RefreshData();

  EXPECT_EQ(form->dsUnidade->fieldByName("ID")->asInteger(), 2);
  EXPECT_EQ(form->edtNome->text(), "Litro novo");
  EXPECT_FALSE(broken.active());
  EXPECT_FALSE(broken.controlsDisabled());
  EXPECT_TRUE(after.active());
  EXPECT_TRUE(form->dsUsuario->active());
}

TEST_F(RecordFormTest, DeleteLogsAndCommitsOrTakesTheLogBack) {
  ScriptedDialogs dialogs;
  // The trigger refuses to delete ID 1 by raising a database exception, which the second delete
  // below runs into.
  db_.exec({"create exception E_UNIDADE 'Unidade em uso'",
            "create trigger UNIDADE_BD for UNIDADE before delete as begin "
            "if (old.ID = 1) then exception E_UNIDADE; end"});
  auto form = openForm();
  // Deleting ID 2 succeeds and commits at once: one unit is left, and the log lists the deleted
  // record's fields.
  form->dsUnidade->last();
  form->DeleteRecord();
  EXPECT_EQ(committed("select count(*) from UNIDADE").toInt(), 1);
  EXPECT_EQ(committed("select TABLEID || ':' || LOG from USUARIO_LOG").toString(),
            "2:Excluído:|ID:2|NOME:Litro|SIGLA:l.");

  form->dsUnidade->first();
  // After the failed delete the row is still there, and the transaction holds only the earlier log
  // row, so the failed delete's own log was taken back.
  EXPECT_THROW(form->DeleteRecord(), pf::DatabaseError);
  EXPECT_EQ(form->dsUnidade->recordCount(), 1);
  EXPECT_EQ(inTransaction(form->ActiveTransaction(), kLogCount).toInt(), 1);
  form->CommitWork();
  EXPECT_EQ(committed(kLogCount).toInt(), 1);
}

TEST_F(RecordFormTest, TheActiveDataSetIsHookedRegisteredAndGivenItsHandlersBack) {
  ScriptedDialogs dialogs;
  int before = 0, after = 0, scrolled = 0;
  TCmDataSet other;
  other.setDatabase(module_->dbMain);
  other.setSelectSql(QStringLiteral("select ID, NOME from UNIDADE"));
  other.setModifySql(QStringLiteral("update UNIDADE set NOME = :NOME where ID = :OLD_ID"));
  // Counters on the dataset's own handlers, to show that they still run while the form has the
  // dataset hooked, and after the form is gone.
  other.beforePost = [&](pf::DataSet&) { ++before; };
  other.afterPost = [&](pf::DataSet&) { ++after; };
  other.afterScroll = [&](pf::DataSet&) { ++scrolled; };
  pf::DataSource source;
  source.setDataSet(&other);
  {
    TfrmUnidade form(module_->dbMain);
    // A freshly built form already has 2 registry entries.
    ASSERT_EQ(form.Registry().size(), 2u);
    form.SetActiveDataSource(&source);
    // The previous dataset has its own handlers again; the new one is entry 2.
    EXPECT_FALSE(form.dsUnidade->beforePost);
    ASSERT_EQ(form.Registry().size(), 3u);
    EXPECT_EQ(form.Registry()[2].DataSet, &other);
    EXPECT_EQ(form.CMEVALUATE->DataSet(), &other);
    // The same data source again: registered twice.
    form.SetActiveDataSource(&source);
    EXPECT_EQ(form.Registry().size(), 4u);
    // With a page area that does not turn pages, nothing is registered.
    auto* pages = new TCmPageArea(&form);
    form.ActivePageArea = pages;
    form.SetActiveDataSource(&source);
    EXPECT_EQ(form.Registry().size(), 4u);

    // While the dataset is hooked, its own before-post and after-post handlers still run once
    // each.
    other.open();
    other.edit();
    other.post();
    other.next();
    EXPECT_EQ(before, 1);
    EXPECT_EQ(after, 1);
    EXPECT_EQ(scrolled, 2);  // the open and the move
  }
  // With the form destroyed, the handlers still count, reaching 2 each.
  other.edit();
  other.post();
  EXPECT_EQ(before, 2);
  EXPECT_EQ(after, 2);
}

TEST_F(RecordFormTest, RecordChangedRunsOnceAfterTheUserStopsMoving) {
  ScriptedDialogs dialogs;
  auto form = openForm();
  // 280 is the default delay. It is shortened to 20 so that the wait below is short.
  EXPECT_EQ(form->IntervalRecordChange(), 280u);
  form->setIntervalRecordChange(20);
  form->RecordChanges = 0;
  // Three quick moves count nothing yet. Exactly one change is counted once the delay passes after
  // the last move, and the timer then stops.
  form->dsUnidade->next();
  form->dsUnidade->prior();
  form->dsUnidade->next();
  EXPECT_EQ(form->RecordChanges, 0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return form->RecordChanges > 0; }));
  EXPECT_EQ(form->RecordChanges, 1);
  EXPECT_FALSE(form->RecordChangeTimer()->isActive());
}

TEST_F(RecordFormTest, WithoutAConnectionTheFormOpensEmpty) {
  ScriptedDialogs dialogs;
  // The only dialog expected is this warning, shown once by ShowPlaced.
  dialogs.expectMessage("Você não está conectado ao servidor! Saia e entre no sistema novamente!");
  module_->dbMain->close();
  TfrmUnidade form(module_->dbMain);
  form.ShowPlaced();
  ASSERT_EQ(dialogs.shown().size(), 1u);
  EXPECT_EQ(dialogs.shown()[0].title, "Aviso");
  EXPECT_EQ(dialogs.shown()[0].kind, pf::MsgKind::Warning);
  EXPECT_TRUE(form.isVisible());
  EXPECT_FALSE(form.DataOpened());
  EXPECT_FALSE(form.Busy());
  // With no data opened, NewRecord has nothing to insert into, so the state stays Inactive.
  form.NewRecord();
  EXPECT_EQ(form.State(), pf::DataSetState::Inactive);
  // Closing counts down nothing it never opened.
  form.close();
  EXPECT_EQ(form.dsUnidade->OpenCount(), 0);
  EXPECT_EQ(form.dsUsuario->OpenCount(), 0);
}

TEST_F(RecordFormTest, WithoutATransactionTheDataOpensOnTheDatabasesOwn) {
  ScriptedDialogs dialogs;
  dialogs.expectMessage("Transação não definida.");
  TfrmUnidade form(module_->dbMain);
  // With no form transaction, ShowPlaced warns and then opens the data on the database's default
  // transaction, trMain.
  form.setActiveTransaction(nullptr);
  form.ShowPlaced();
  EXPECT_TRUE(form.DataOpened());
  EXPECT_TRUE(form.dsUnidade->active());
  EXPECT_EQ(form.dsUnidade->activeTransaction(), module_->trMain);
}

TEST_F(RecordFormTest, AFailedOpeningLeavesNoDataAndLiveControls) {
  ScriptedDialogs dialogs;
  TfrmUnidade form(module_->dbMain);
  form.dsUnidade->setSelectSql(QStringLiteral("select ID from NENHUMA_TABELA"));
  // The main dataset opens inside ShowPlaced, so its error reaches the caller. The form is left
  // not opened, not busy, and with live controls.
  EXPECT_THROW(form.ShowPlaced(), pf::DatabaseError);
  EXPECT_FALSE(form.DataOpened());
  EXPECT_FALSE(form.Busy());
  EXPECT_FALSE(form.dsUnidade->controlsDisabled());
  form.EditRecord();  // does nothing
}

TEST_F(RecordFormTest, AnErrorOfTheDeferredOpeningReachesTheHandler) {
  ScriptedDialogs dialogs;
  dialogs.expectDialog("ClsErrorHandler", [](QDialog&) { return int(QDialog::Accepted); });
  TfrmUnidade form(module_->dbMain);
  // Only the deferred secondary dataset fails. Its error goes to the error handler window and the
  // module's error list instead of the caller, and the main dataset stays open and enabled.
  form.dsUsuario->setSelectSql(QStringLiteral("select ID from NENHUMA_TABELA"));
  form.ShowPlaced();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !form.Busy(); }));
  EXPECT_EQ(module_->DatabaseErrors().size(), 1u);
  EXPECT_TRUE(form.dsUnidade->active());
  EXPECT_FALSE(form.dsUnidade->controlsDisabled());
  EXPECT_FALSE(form.dsUsuario->controlsDisabled());
}

TEST_F(RecordFormTest, EditModeFollowsAreaActive) {
  ScriptedDialogs dialogs;
  auto form = openForm();
  form->SetDisableSpock(false);
  // In browse state, SetAreaActive(true) activates the area but does not count as entering edit
  // mode.
  form->SetAreaActive(true);  // browsing: not entered
  EXPECT_EQ(form->EditModeEntered, 0);
  EXPECT_TRUE(form->AreaActive());
  form->EditRecord();
  // In edit state it counts once, and mnuAtivaEmpresa stays disabled until the area is turned off
  // again.
  form->SetAreaActive(true);
  EXPECT_EQ(form->EditModeEntered, 1);
  EXPECT_FALSE(form->mnuAtivaEmpresa->isEnabled());
  form->SetAreaActive(false);
  form->mnuAtivaEmpresa->setVisible(true);
  EXPECT_TRUE(form->mnuAtivaEmpresa->isEnabled());
}

TEST_F(RecordFormTest, ShowModalOpensTheDataBeforeItsLoop) {
  ScriptedDialogs dialogs;
  TfrmUnidade form(module_->dbMain);
  // Runs while the modal loop is up. The data is already opened, and the secondary dataset
  // finishes opening during the loop.
  dialogs.expectDialog("frmCadastroDeUnidades", [&](QDialog&) {
    EXPECT_TRUE(form.DataOpened());
    EXPECT_TRUE(form.dsUnidade->active());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !form.Busy(); }));
    EXPECT_TRUE(form.dsUsuario->active());
    return int(QDialog::Accepted);
  });
  form.ShowModal();

  // An opening that fails raises before the window would be shown.
  TfrmUnidade broken(module_->dbMain);
  broken.dsUnidade->setSelectSql(QStringLiteral("select ID from NENHUMA_TABELA"));
  EXPECT_THROW(broken.ShowModal(), pf::DatabaseError);
  EXPECT_FALSE(broken.DataOpened());
}

TEST_F(RecordFormTest, AChildFormLogsUnderItsOwner) {
  ScriptedDialogs dialogs;
  auto owner = openForm();
  owner->dsUnidade->last();  // ID 2
  auto child = std::make_unique<TfrmUnidade>(module_->dbMain);
  child->setObjectName(QStringLiteral("frmItens"));
  child->SetCaptions(QStringLiteral("Item"), QStringLiteral("Itens"), TKelvoGender::gnMale);
  // The log row takes the owner's form name, caption and current ID (2) as TABLEID, although the
  // child edits ID 1. The child's singular caption, Item, prefixes the log text.
  child->setLogOwner(owner.get());
  child->setActiveTransaction(owner->ActiveTransaction());
  // The child shares the owner's transaction and may not commit, so the owner's CommitWork commits
  // both the edit and its log.
  child->setAllowCommit_RollBack(false);
  child->ShowPlaced();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !child->Busy(); }));
  child->EditRecord();
  child->dsUnidade->fieldByName("SIGLA")->setAsString(QStringLiteral("M"));
  child->SaveRecord();
  owner->CommitWork();

  EXPECT_EQ(
      committed("select TABLEID || '/' || FORMNAME || '/' || TELA || '/' || LOG from USUARIO_LOG")
          .toString(),
      "2/frmCadastroDeUnidades/Cadastro de Unidades/Item Modificado:|SIGLA:m>>M.");
  EXPECT_EQ(committed("select SIGLA from UNIDADE where ID = 1").toString(), "M");
}

TEST(SpockDBFormClass, PublishesItsPropertiesInOrder) {
  const QMetaObject& meta = TClsSpockDBForm::staticMetaObject;
  QStringList names;
  // Starting at propertyOffset lists only the properties this class declares itself, in
  // declaration order.
  for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i)
    names << meta.property(i).name();
  EXPECT_EQ(names, (QStringList{"ActiveDataSet", "ActiveDataSource", "ActiveTransaction",
                                "AllowCommit_RollBack", "CanPost", "State", "AreaActive", "Fields",
                                "IntervalRecordChange", "EnabledEvaluate", "EnabledPost",
                                "UseIDPrimaryKey", "OrderFields", "OrderFieldsIndex"}));
  TClsSpockDBForm form;
  EXPECT_TRUE(form.AllowCommit_RollBack());
  EXPECT_FALSE(form.EnabledEvaluate());
  EXPECT_FALSE(form.EnabledPost());
  EXPECT_FALSE(form.UseIDPrimaryKey());
  EXPECT_EQ(form.OrderFieldsIndex(), -1);
  EXPECT_EQ(form.State(), pf::DataSetState::Inactive);
  // Turning EnabledEvaluate on also turns EnabledPost on.
  form.setEnabledEvaluate(true);
  EXPECT_TRUE(form.EnabledPost());
  EXPECT_EQ(form.findChild<TCmEvaluate*>("CMEVALUATE"), form.CMEVALUATE);
}

}  // namespace
