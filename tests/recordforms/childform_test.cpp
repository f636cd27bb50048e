/*
 * Tests the child record form class on its own (its command column, its hints by gender, and the
 * transaction it takes from an owner), then a child form over the conversions of one unit opened
 * from a navigating owner form. The child is always editing: it opens on the first item, or
 * inserts into an empty list, and "&Adicionar" posts the item and starts the next insert. Its
 * posts and USUARIO_LOG lines go into the owner's transaction. inTransaction reads that
 * transaction, and committed proves that nothing reaches other connections until the owner's
 * CommitWork. ScriptedDialogs scripts every question and dialog the form may show.
 */
#include "ChildFormFixture.h"

#include "recordforms/CmLogHistory.h"

#include "controls/CmButtons.h"
#include "controls/CmCommon.h"
#include "platform/ExceptionHook.h"
#include "platform/Trace.h"
#include "validation/CmErrorsForm.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QVBoxLayout>

#include <functional>

using recordforms_test::ChildFormTest;
using recordforms_test::TfrmConversao;
using testing_support::ScriptedDialogs;

namespace {

// One text per log line, as TABLEID/FORMNAME/TELA/LOG in ID order; the tests compare it where a
// single line exists.
const QString kLog = QStringLiteral(
    "select TABLEID || '/' || FORMNAME || '/' || TELA || '/' || LOG from USUARIO_LOG order by ID");
const QString kLogCount = QStringLiteral("select count(*) from USUARIO_LOG");
const QString kCancelQuestion = QStringLiteral("Deseja realmente cancelar as alterações?");
const QString kDeleteQuestion = QStringLiteral("Deseja realmente excluir este registro?");

// A left click on the button, as the user gives it.
void click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

// ---- the class ----------------------------------------------------------------------

TEST(NavChildDBFormClass, CommandColumnBesideTheControls) {
  // Built with no owner and no database, so only layout, captions and defaults can be checked.
  TClsNavChildDBForm form;
  struct Case {
    TCmButton* button;
    QString name;
    QString caption;
  };
  // Each command button is checked for name, caption, a 64x40 size and its place inside the button
  // panel.
  const Case cases[] = {
      {form.bbtOk, "bbtOk", "&Adicionar"},
      {form.bbtCancel, "bbtCancel", "&Cancelar"},
      {form.bbtClose, "bbtClose", "Sai&r"},
      {form.bbtDelete, "bbtDelete", "&Excluir"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name.toStdString());
    EXPECT_EQ(c.button->objectName(), c.name);
    EXPECT_EQ(c.button->text(), c.caption);
    EXPECT_EQ(c.button->size(), QSize(64, 40));
    EXPECT_TRUE(form.pnlButtons->isAncestorOf(c.button));
  }
  // 66 pixels leaves one pixel on each side of a 64-pixel button.
  EXPECT_EQ(form.pnlButtons->width(), 66);
  EXPECT_TRUE(form.pnlButtons->isAncestorOf(form.bvlVertButtons));
  EXPECT_EQ(form.bbtDelete->parentWidget(), form.pnlDelete);
  EXPECT_TRUE(form.bbtOptions->isHidden());
  // From the top: add, cancel, then "Sai&r" in the place of the hidden "&Opções".
  EXPECT_LT(form.bbtOk->y(), form.bbtCancel->y());
  // "Sai&r" takes the slot of the hidden "&Opções" button, so the two share one y.
  EXPECT_EQ(form.bbtClose->y(), form.bbtOptions->y());
  EXPECT_GE(form.bbtClose->y(), form.bbtCancel->y() + form.bbtCancel->height());

  // The tool panel fills the form and holds the descendant's controls.
  auto* root = qobject_cast<QVBoxLayout*>(form.layout());
  ASSERT_NE(root, nullptr);
  // A stretch of 1 makes the tool panel take all the height the button rows leave.
  EXPECT_EQ(root->stretch(root->indexOf(form.Tool)), 1);
  EXPECT_EQ(form.ClientArea()->parentWidget(), form.Tool);
  EXPECT_FALSE(form.ClientArea()->font().bold());

  EXPECT_EQ(form.HistricodoRegistro1->text(), "Histórico do Registro...");
  EXPECT_EQ(form.HistricodoRegistro1->shortcut(), QKeySequence(Qt::Key_F6));
  EXPECT_TRUE(form.POPUP_SHORTCUT->actions().contains(form.HistricodoRegistro1));

  // Without an owner the child disables Spock, offers no commit or rollback and has no
  // transaction.
  EXPECT_TRUE(form.DisableSpock());
  EXPECT_FALSE(form.AllowCommit_RollBack());
  EXPECT_EQ(form.OwnerForm(), nullptr);
  EXPECT_EQ(form.ActiveTransaction(), nullptr);
}

TEST(NavChildDBFormClass, SwitchingDisableSpockNeverCoversCancel) {
  // The menu item is made visible first so that its enabled state can be observed.
  TClsNavChildDBForm form;
  form.mnuAtivaEmpresa->setVisible(true);
  // The sequence repeats false on purpose: no switch, repeated or not, may move "Sai&r" over the
  // cancel button.
  for (const bool value : {false, true, false, false}) {
    form.SetDisableSpock(value);
    // The menu item is enabled exactly when Spock is not disabled.
    EXPECT_EQ(form.mnuAtivaEmpresa->isEnabled(), !value);
    EXPECT_EQ(form.bbtClose->y(), form.bbtOptions->y());
  }
}

TEST(NavChildDBFormClass, HintsFollowTheGender) {
  struct Case {
    TKelvoGender gender;
    QString sing;
    QString plur;
    QString ok;
    QString remove;
  };
  // Hints are "title|text" pairs; the feminine case uses "na"/"a", the masculine "no"/"o", and the
  // exit hint and window title use the plural.
  const Case cases[] = {
      {TKelvoGender::gnFemale, "Conversão", "Conversões",
       "Gravar Registro|Grava os dados na Conversão",
       "Excluir Registro|Exclui a Conversão atual <Ctrl+E>"},
      {TKelvoGender::gnMale, "Item", "Itens", "Gravar Registro|Grava os dados no Item",
       "Excluir Registro|Exclui o Item atual <Ctrl+E>"},
  };
  for (const Case& c : cases) {
    TClsNavChildDBForm form;
    // SetCaptions takes the singular, the plural and the gender that choose the wording.
    form.SetCaptions(c.sing, c.plur, c.gender);
    EXPECT_EQ(ControlHint(form.bbtOk), c.ok);
    EXPECT_EQ(ControlHint(form.bbtDelete), c.remove);
    EXPECT_EQ(ControlHint(form.bbtCancel), "Cancelar|Cancela a operação");
    EXPECT_EQ(ControlHint(form.bbtClose), "Abandonar|Sai do cadastro de " + c.plur);
    EXPECT_EQ(form.windowTitle(), "Cadastro de " + c.plur);
  }
}

TEST(NavChildDBFormClass, OwnedByARecordFormItRunsOnItsTransaction) {
  TClsNavDBForm owner;
  TClsNavChildDBForm child(&owner);
  EXPECT_EQ(child.OwnerForm(), &owner);
  // A child owned by a navigating form runs on the owner's trNavDBForm and still may not commit or
  // roll back.
  EXPECT_EQ(child.ActiveTransaction(), owner.trNavDBForm);
  EXPECT_FALSE(child.AllowCommit_RollBack());

  QWidget plain;
  // A plain widget as owner is not a record form, so the child gets neither owner nor transaction.
  TClsNavChildDBForm loose(&plain);
  EXPECT_EQ(loose.OwnerForm(), nullptr);
  EXPECT_EQ(loose.ActiveTransaction(), nullptr);
}

// ---- always editing -------------------------------------------------------------------

TEST_F(ChildFormTest, OpensInsertingIntoAnEmptyListAndEditingOtherwise) {
  ScriptedDialogs dialogs;
  auto owner = openNav();
  struct Case {
    int unidade;
    pf::DataSetState state;
    int id;
    QString descricao;
  };
  // Unit 1 has Centimetro (ID 1), so the child edits it; unit 2 has no items, so the child inserts
  // and draws ID 3.
  const Case cases[] = {
      {1, pf::DataSetState::Edit, 1, "Centimetro"},
      {2, pf::DataSetState::Insert, 3, ""},  // its ID from GEN_CONVERSAO_ID
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.unidade);
    auto child = openChild(owner.get(), c.unidade);
    EXPECT_EQ(child->State(), c.state);
    EXPECT_TRUE(child->AreaActive());
    EXPECT_EQ(child->dsConversao->fieldByName("ID")->asInteger(), c.id);
    EXPECT_EQ(child->edtDescricao->text(), c.descricao);
    // Either way the child's dataset runs on the owner's transaction.
    EXPECT_EQ(child->dsConversao->transaction(), owner->ActiveTransaction());
  }
}

TEST_F(ChildFormTest, AddingAnItemLogsItUnderTheOwnerAndStartsTheNext) {
  ScriptedDialogs dialogs;
  auto owner = openNav();
  // Moves the owner to its last unit, Litro (ID 2), before the child is opened for unit 2.
  owner->dsUnidade->last();  // Litro, without conversions
  auto child = openChild(owner.get(), 2);
  pf::Transaction* tr = owner->ActiveTransaction();

  type(child->edtDescricao, QStringLiteral("Mililitro"));
  type(child->edtFator, QStringLiteral("1000"));
  click(child->bbtOk);

  // Posted and logged in the owner's transaction, which the child does not commit.
  EXPECT_EQ(inTransaction(tr,
                          "select ID || ':' || UNIDADEID || ':' || DESCRICAO || ':' || FATOR "
                          "from CONVERSAO where UNIDADEID = 2")
                .toString(),
            "3:2:Mililitro:1000");
  // TABLEID is the owner's unit ID and the form name and screen title are the owner's; each typed
  // field is listed as old>>new.
  EXPECT_EQ(inTransaction(tr, kLog).toString(),
            "2/frmCadastroDeUnidades/Cadastro de Unidades/"
            "Item Inserido:|Descrição:Mililitro>>Mililitro|Fator:1000>>1000.");
  // The second connection sees neither the item nor the line: the child never commits.
  EXPECT_EQ(committed("select count(*) from CONVERSAO where UNIDADEID = 2").toInt(), 0);
  EXPECT_EQ(committed(kLogCount).toInt(), 0);

  // The next item is under way.
  EXPECT_EQ(child->State(), pf::DataSetState::Insert);
  EXPECT_TRUE(child->AreaActive());
  // Evaluate and Post stay off on the fresh insert until something is typed.
  EXPECT_FALSE(child->EnabledEvaluate());
  EXPECT_FALSE(child->EnabledPost());
  // The next insert has already drawn ID 4 from the generator.
  EXPECT_EQ(child->dsConversao->fieldByName("ID")->asInteger(), 4);
  EXPECT_EQ(child->edtDescricao->text(), "");
  EXPECT_EQ(child->dsConversao->recordCount(), 1);

  // The owner's commit carries the item and its line.
  owner->CommitWork();
  EXPECT_EQ(committed("select DESCRICAO from CONVERSAO where ID = 3").toString(), "Mililitro");
  EXPECT_EQ(committed(kLogCount).toInt(), 1);
}

TEST_F(ChildFormTest, ChangingAnItemLogsOnlyWhatChanged) {
  ScriptedDialogs dialogs;
  auto owner = openNav();
  auto child = openChild(owner.get(), 1);
  ASSERT_EQ(child->State(), pf::DataSetState::Edit);  // Centimetro

  // Only the factor is typed, so the line names only Fator, as 100>>10.
  type(child->edtFator, QStringLiteral("10"));
  click(child->bbtOk);
  EXPECT_EQ(inTransaction(owner->ActiveTransaction(), kLog).toString(),
            "1/frmCadastroDeUnidades/Cadastro de Unidades/Item Modificado:|Fator:100>>10.");
  EXPECT_EQ(
      inTransaction(owner->ActiveTransaction(), "select FATOR from CONVERSAO where ID = 1").toInt(),
      10);
  EXPECT_EQ(child->State(), pf::DataSetState::Insert);

  // "&Adicionar" on an untouched item writes nothing and starts a new one.
  dialogs.expectQuestion(kCancelQuestion, pf::MsgButton::Yes, pf::MsgIcon::Question,
                         pf::MsgButton::No);
  // Answering Yes returns to editing the current item with its stored values, so the next
  // "&Adicionar" finds nothing changed.
  click(child->bbtCancel);
  ASSERT_EQ(child->State(), pf::DataSetState::Edit);
  ASSERT_EQ(child->edtDescricao->text(), "Centimetro");
  click(child->bbtOk);
  // Still 1: the untouched item added no second log line.
  EXPECT_EQ(inTransaction(owner->ActiveTransaction(), kLogCount).toInt(), 1);
  EXPECT_EQ(child->State(), pf::DataSetState::Insert);
}

TEST_F(ChildFormTest, RefusedValidationKeepsTheItemAndAcceptedWarningsSaveIt) {
  ScriptedDialogs dialogs;
  auto owner = openNav();
  owner->dsUnidade->last();
  auto child = openChild(owner.get(), 2);
  pf::Transaction* tr = owner->ActiveTransaction();

  // No description: an error; the window is closed without OK.
  type(child->edtFator, QStringLiteral("1000"));
  QStringList errors;
  // The errors form lists the validation entries; rejecting it keeps the item unposted and still
  // in insert.
  dialogs.expectDialog("ClsErrorsForm", [&](QDialog& d) {
    for (const auto& entry : static_cast<TClsErrorsForm&>(d).ErrorEntries()) errors << entry.Text;
    return int(QDialog::Rejected);
  });
  click(child->bbtOk);
  EXPECT_EQ(errors, QStringList{"[Erro] - < CONVERSAO > - Falta digitar a descrição"});
  EXPECT_EQ(child->State(), pf::DataSetState::Insert);
  EXPECT_EQ(child->edtFator->text(), "1000");
  EXPECT_FALSE(child->EnabledEvaluate());
  // Still the fixture's two conversions and no log line.
  EXPECT_EQ(inTransaction(tr, "select count(*) from CONVERSAO").toInt(), 2);
  EXPECT_EQ(inTransaction(tr, kLogCount).toInt(), 0);

  // A description and no factor: a warning the user accepts.
  type(child->edtFator, QString());
  type(child->edtDescricao, QStringLiteral("Litro"));
  // An empty factor only warns; accepting the warning posts the item.
  dialogs.expectDialog("ClsErrorsForm", [](QDialog&) { return int(QDialog::Accepted); });
  click(child->bbtOk);
  // The line lists Descrição alone because the factor was left empty.
  EXPECT_EQ(inTransaction(tr, kLog).toString(),
            "2/frmCadastroDeUnidades/Cadastro de Unidades/Item Inserido:|Descrição:Litro>>Litro.");
  EXPECT_EQ(child->State(), pf::DataSetState::Insert);
}

TEST_F(ChildFormTest, MovingToAnotherItemEditsThatItem) {
  ScriptedDialogs dialogs;
  auto owner = openNav();
  auto child = openChild(owner.get(), 1);
  pf::Transaction* tr = owner->ActiveTransaction();
  ASSERT_EQ(child->edtDescricao->text(), "Centimetro");

  // As a grid moves it: the untouched edit ends, the next item is edited.
  child->dsConversao->next();
  EXPECT_EQ(child->State(), pf::DataSetState::Edit);
  EXPECT_EQ(child->dsConversao->fieldByName("ID")->asInteger(), 2);
  EXPECT_EQ(child->edtDescricao->text(), "Milimetro");
  type(child->edtFator, QStringLiteral("999"));
  click(child->bbtOk);
  EXPECT_EQ(inTransaction(tr,
                          "select list(ID || '=' || DESCRICAO || ':' || FATOR, ' ') from "
                          "(select * from CONVERSAO order by ID)")
                .toString(),
            "1=Centimetro:100 2=Milimetro:999");

  // A new item holds its ID from the generator: it is not left by a move.
  EXPECT_THROW(child->dsConversao->first(), pf::Abort);
  EXPECT_EQ(child->State(), pf::DataSetState::Insert);
  dialogs.expectQuestion(kCancelQuestion, pf::MsgButton::Yes, pf::MsgIcon::Question,
                         pf::MsgButton::No);
  // Yes drops the insert and goes back to editing the current row, Milimetro.
  click(child->bbtCancel);
  ASSERT_EQ(child->edtDescricao->text(), "Milimetro");

  // Nor is a touched item: only "&Adicionar" saves it.
  child->dsConversao->first();
  ASSERT_EQ(child->edtDescricao->text(), "Centimetro");
  type(child->edtFator, QStringLiteral("1"));
  // A typed change also blocks the move: the typing stays in the edit, and FATOR stays 100 in the
  // database.
  EXPECT_THROW(child->dsConversao->next(), pf::Abort);
  EXPECT_EQ(child->State(), pf::DataSetState::Edit);
  EXPECT_EQ(child->dsConversao->fieldByName("ID")->asInteger(), 1);
  EXPECT_EQ(child->edtFator->text(), "1");
  EXPECT_EQ(inTransaction(tr, "select FATOR from CONVERSAO where ID = 1").toInt(), 100);
}

TEST_F(ChildFormTest, CancelAsksAndGoesBackToEditing) {
  struct Case {
    const char* name;
    int unidade;
    pf::MsgButton answer;
    pf::DataSetState after;
    QString descricao;
  };
  // On unit 1 No keeps "Decimetro", Yes restores Centimetro; on the empty unit 2 Yes restarts a
  // blank insert.
  const Case cases[] = {
      {"No keeps the typing", 1, pf::MsgButton::No, pf::DataSetState::Edit, "Decimetro"},
      {"Yes on an item", 1, pf::MsgButton::Yes, pf::DataSetState::Edit, "Centimetro"},
      {"Yes on an empty list", 2, pf::MsgButton::Yes, pf::DataSetState::Insert, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedDialogs dialogs;
    auto owner = openNav();
    auto child = openChild(owner.get(), c.unidade);
    type(child->edtDescricao, QStringLiteral("Decimetro"));
    dialogs.expectQuestion(kCancelQuestion, c.answer, pf::MsgIcon::Question, pf::MsgButton::No);
    click(child->bbtCancel);
    // Each cancel asks exactly once.
    EXPECT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(child->State(), c.after);
    EXPECT_TRUE(child->AreaActive());
    EXPECT_EQ(child->edtDescricao->text(), c.descricao);
    // Cancelling never writes a log line.
    EXPECT_EQ(inTransaction(owner->ActiveTransaction(), kLogCount).toInt(), 0);
  }
}

TEST_F(ChildFormTest, DeleteLogsTheItemUnderTheOwner) {
  ScriptedDialogs dialogs;
  auto owner = openNav();
  auto child = openChild(owner.get(), 1);
  pf::Transaction* tr = owner->ActiveTransaction();

  // The delete question comes with a stop icon; No deletes nothing.
  dialogs.expectQuestion(kDeleteQuestion, pf::MsgButton::No, pf::MsgIcon::Stop, pf::MsgButton::No);
  click(child->bbtDelete);
  EXPECT_EQ(inTransaction(tr, "select count(*) from CONVERSAO").toInt(), 2);

  // Typed changes do not reach the line: it lists the item as stored.
  type(child->edtFator, QStringLiteral("5"));
  dialogs.expectQuestion(kDeleteQuestion, pf::MsgButton::Yes, pf::MsgIcon::Stop, pf::MsgButton::No);
  click(child->bbtDelete);
  // Only item 2 is left in the owner's transaction.
  EXPECT_EQ(inTransaction(tr, "select list(ID) from CONVERSAO").toString(), "2");
  EXPECT_EQ(inTransaction(tr, kLog).toString(),
            "1/frmCadastroDeUnidades/Cadastro de Unidades/"
            "Item Excluído:|Descrição:Centimetro|Fator:100.");
  // After the delete the child edits the remaining item.
  EXPECT_EQ(child->State(), pf::DataSetState::Edit);  // the item that is left
  EXPECT_EQ(child->edtDescricao->text(), "Milimetro");
  // The delete too waits for the owner's commit.
  EXPECT_EQ(committed("select count(*) from CONVERSAO").toInt(), 2);
}

TEST_F(ChildFormTest, DeletingAnItemNotStoredYetDropsItWithoutALogLine) {
  ScriptedDialogs dialogs;
  auto owner = openNav();
  owner->dsUnidade->last();
  auto child = openChild(owner.get(), 2);
  type(child->edtDescricao, QStringLiteral("Mililitro"));
  dialogs.expectQuestion(kDeleteQuestion, pf::MsgButton::Yes, pf::MsgIcon::Stop, pf::MsgButton::No);
  // An insert that was never posted is only discarded, and a new blank insert follows.
  click(child->bbtDelete);
  EXPECT_EQ(inTransaction(owner->ActiveTransaction(), kLogCount).toInt(), 0);
  EXPECT_EQ(child->State(), pf::DataSetState::Insert);
  EXPECT_EQ(child->edtDescricao->text(), "");
}

TEST_F(ChildFormTest, ADatabaseErrorKeepsTheItemAndTakesItsLogBack) {
  ScriptedDialogs dialogs;
  std::vector<QString> handled;
  // Records each error's message, then passes the error on to the module's handler, which shows
  // the ClsErrorHandler dialog scripted below.
  setApplicationExceptionHandler([this, &handled](std::exception_ptr error) {
    handled.push_back(exceptionMessage(error));
    module_->HandleApplicationException(error);
  });
  auto owner = openNav();
  auto child = openChild(owner.get(), 1);
  pf::Transaction* tr = owner->ActiveTransaction();
  // An item saved before stays.
  type(child->edtFator, QStringLiteral("10"));
  click(child->bbtOk);
  ASSERT_EQ(child->State(), pf::DataSetState::Insert);

  // Milimetro duplicates item 2's description, so the unique index IXU_CONVERSAO refuses the
  // insert.
  type(child->edtDescricao, QStringLiteral("Milimetro"));  // the unique index refuses it
  type(child->edtFator, QStringLiteral("1"));
  dialogs.expectDialog("ClsErrorHandler", [](QDialog&) { return int(QDialog::Accepted); });
  click(child->bbtOk);

  ASSERT_EQ(handled.size(), 1u);
  EXPECT_TRUE(handled[0].contains("IXU_CONVERSAO")) << handled[0].toStdString();
  EXPECT_EQ(child->State(), pf::DataSetState::Insert);
  EXPECT_TRUE(child->AreaActive());
  EXPECT_FALSE(child->EnabledEvaluate());
  EXPECT_EQ(child->edtDescricao->text(), "Milimetro");
  // One line only: the modification saved before stays, and the failed insert's line is taken back
  // with it.
  EXPECT_EQ(inTransaction(tr, kLogCount).toInt(), 1);
  // The refused row is not stored, so there are still two conversions.
  EXPECT_EQ(inTransaction(tr, "select count(*) from CONVERSAO").toInt(), 2);

  // Mended, it saves; the owner commits both items and both lines.
  type(child->edtDescricao, QStringLiteral("Decimetro"));
  click(child->bbtOk);
  owner->CommitWork();
  EXPECT_EQ(
      committed("select list(LOG, ' ') from (select LOG from USUARIO_LOG order by ID)").toString(),
      "Item Modificado:|Fator:100>>10. "
      "Item Inserido:|Descrição:Decimetro>>Decimetro|Fator:1>>1.");
  EXPECT_EQ(committed("select count(*) from CONVERSAO").toInt(), 3);
  // Puts the default handler back so later tests do not call into this test's captured objects.
  setApplicationExceptionHandler({});
}

TEST_F(ChildFormTest, CancelOfTheOwnerTakesTheItemsBack) {
  ScriptedDialogs dialogs;
  auto owner = openNav();
  owner->dsUnidade->last();
  auto child = openChild(owner.get(), 2);
  type(child->edtDescricao, QStringLiteral("Mililitro"));
  type(child->edtFator, QStringLiteral("1000"));
  click(child->bbtOk);
  // The owner's rollback discards both the child's item and its log line.
  owner->RollbackWork();
  EXPECT_EQ(inTransaction(owner->ActiveTransaction(), "select count(*) from CONVERSAO").toInt(), 2);
  EXPECT_EQ(inTransaction(owner->ActiveTransaction(), kLogCount).toInt(), 0);
}

TEST_F(ChildFormTest, ClosingDropsTheItemUnderWayWithoutAQuestion) {
  struct Case {
    const char* name;
    std::function<void(TfrmConversao&)> close;
  };
  // Both ways of closing are run on a typed but unposted change.
  const Case cases[] = {
      {"Sai&r", [](TfrmConversao& child) { click(child.bbtClose); }},
      {"Esc", [](TfrmConversao& child) { QTest::keyClick(child.edtDescricao, Qt::Key_Escape); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // With no expectations, any question the close raises would fail the test.
    ScriptedDialogs dialogs;  // no question may come
    auto owner = openNav();
    auto child = openChild(owner.get(), 1);
    type(child->edtDescricao, QStringLiteral("Decimetro"));
    c.close(*child);
    EXPECT_FALSE(child->isVisible());
    EXPECT_FALSE(child->DataOpened());
    EXPECT_FALSE(child->dsConversao->active());
    // Closing hands the owner's transaction back to the owner: the dataset keeps no reference to
    // it.
    EXPECT_EQ(child->dsConversao->transaction(), nullptr);  // given back
    EXPECT_EQ(
        inTransaction(owner->ActiveTransaction(), "select DESCRICAO from CONVERSAO where ID = 1")
            .toString(),
        "Centimetro");
    EXPECT_EQ(inTransaction(owner->ActiveTransaction(), kLogCount).toInt(), 0);
    // The close neither commits nor rolls back the owner's open transaction.
    EXPECT_TRUE(owner->ActiveTransaction()->inTransaction());
  }
}

TEST_F(ChildFormTest, KeyFieldCheckIsSkippedFromCancel) {
  ScriptedDialogs dialogs;
  auto owner = openNav();
  auto child = openChild(owner.get(), 1);
  // A duplicate would fail the check, so silence proves that the check did not run.
  type(child->edtDescricao, QStringLiteral("Milimetro"));  // a duplicate of item 2
  child->bbtCancel->setFocus();
  // Focus on the cancel button, the button passed as the second argument, makes the check skip.
  child->CheckKeyField(child->edtDescricao, child->bbtCancel, true);
  EXPECT_TRUE(dialogs.shown().empty());

  // Elsewhere the check runs (and finds no Spock edit here).
  child->edtFator->setFocus();
  // With focus elsewhere the check runs and reports that no active dataset was set.
  dialogs.expectMessage("Propriedade ActiveDataSet não foi determinada");
  child->CheckKeyField(child->edtDescricao, child->bbtCancel, true);
  EXPECT_EQ(dialogs.shown().size(), 1u);
  // The failed check leaves the edit in place.
  EXPECT_EQ(child->State(), pf::DataSetState::Edit);
}

TEST_F(ChildFormTest, F6ShowsTheHistoryOfTheOwnersRecord) {
  ScriptedDialogs dialogs;
  auto owner = openNav();
  auto child = openChild(owner.get(), 1);
  type(child->edtFator, QStringLiteral("10"));
  click(child->bbtOk);
  // The change and its log line are committed before the history is opened.
  owner->CommitWork();

  QString formName;
  int tableId = 0;
  dialogs.expectDialog("ClsLogHistory", [&](QDialog& d) {
    auto& w = dynamic_cast<TClsLogHistory&>(d);
    formName = w.FormName;
    tableId = w.TableID;
    return int(QDialog::Accepted);
  });
  child->edtDescricao->setFocus();
  // F6 is the shortcut of the history action; the window is given the owner's form name and the
  // owner unit's ID 1.
  QTest::keyClick(child->edtDescricao, Qt::Key_F6);
  EXPECT_EQ(formName, "frmCadastroDeUnidades");
  EXPECT_EQ(tableId, 1);
}

TEST_F(ChildFormTest, SavingItemAfterItemPreparesItsStatementsOnce) {
  ScriptedDialogs dialogs;
  auto owner = openNav();
  owner->dsUnidade->last();
  auto child = openChild(owner.get(), 2);
  QStringList prepared;
  // Collects the text of every statement prepared while the three items are saved.
  const int listener = pf::Trace::addListener([&](const pf::TraceEvent& e) {
    if (e.kind == pf::TraceKind::Prepare) prepared << e.text;
  });
  // Three items are saved in a row, each one starting the next insert.
  for (const char* name : {"Mililitro", "Centilitro", "Decilitro"}) {
    type(child->edtDescricao, QString::fromUtf8(name));
    type(child->edtFator, QStringLiteral("10"));
    click(child->bbtOk);
  }
  pf::Trace::removeListener(listener);
  EXPECT_EQ(inTransaction(owner->ActiveTransaction(), kLogCount).toInt(), 3);
  // The change-log row and the next item's ID: statements prepared at most once.
  EXPECT_LE(prepared.filter("insert into USUARIO_LOG").size(), 1)
      << prepared.join('\n').toStdString();
  EXPECT_LE(prepared.filter("gen_id(gen_CONVERSAO_id").size(), 1)
      << prepared.join('\n').toStdString();
}

}  // namespace
