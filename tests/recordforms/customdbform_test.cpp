#include "RecordFormFixture.h"

#include "controls/CmCommon.h"
#include "platform/Errors.h"
#include "platform/ExceptionHook.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

using recordforms_test::RecordFormTest;
using recordforms_test::TfrmUnidade;
using testing_support::ScriptedDialogs;

namespace {

const QString kLogCount = QStringLiteral("select count(*) from USUARIO_LOG");
const QString kCancelQuestion = QStringLiteral("Deseja realmente cancelar as alterações?");

TEST(CustomDBFormClass, CommandBarAboveTheStatusBar) {
  TClsCustomDBForm form;
  EXPECT_EQ(form.bbtOk->text(), "&Gravar");
  EXPECT_EQ(form.bbtCancel->text(), "C&ancelar");
  for (QPushButton* b : {form.bbtOk, form.bbtCancel}) {
    EXPECT_EQ(b->size(), QSize(86, 24));
    EXPECT_TRUE(b->isFlat());
    EXPECT_FALSE(b->isEnabled());
    EXPECT_EQ(b->parentWidget(), form.pnlOkCancel);
  }
  EXPECT_EQ(form.Command->height(), 26);
  EXPECT_EQ(form.pnlOkCancel->width(), 172);
  auto* root = qobject_cast<QVBoxLayout*>(form.layout());
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->indexOf(form.Command) + 1, root->indexOf(form.bvlSepBottom));
  EXPECT_EQ(form.bbtOk1->shortcut(), QKeySequence("Ctrl+G"));
  EXPECT_EQ(form.bbtCancel1->shortcut(), QKeySequence("Ctrl+A"));
  EXPECT_TRUE(form.POPUP_SHORTCUT->actions().contains(form.bbtOk1));
  EXPECT_TRUE(form.POPUP_SHORTCUT->actions().contains(form.bbtCancel1));
}

TEST(CustomDBFormClass, HintsFollowTheGender) {
  struct Case {
    TKelvoGender gender;
    QString sing;
    QString okHint;
  };
  const Case cases[] = {
      {TKelvoGender::gnFemale, "Unidade", "Gravar Registro|Grava os dados na Unidade <Ctrl+G>"},
      {TKelvoGender::gnMale, "Usuário", "Gravar Registro|Grava os dados no Usuário <Ctrl+G>"},
  };
  for (const Case& c : cases) {
    TClsCustomDBForm form;
    form.SetCaptions(c.sing, c.sing + "s", c.gender);
    EXPECT_EQ(ControlHint(form.bbtOk), c.okHint);
    EXPECT_EQ(ControlHint(form.bbtCancel), "Cancelar|Cancela a operação <Ctrl+A>");
    EXPECT_EQ(ControlHint(form.bbtClose), "Abandonar|Sai do Cadastro de " + c.sing + "s <Ctrl+R>");
  }
}

TEST_F(RecordFormTest, CancelAsksAndKeepsOrThrowsAwayTheChanges) {
  struct Case {
    const char* name;
    int key;
    Qt::KeyboardModifiers modifiers;
    pf::MsgButton answer;
  };
  const Case cases[] = {
      {"Ctrl+A answered No", Qt::Key_A, Qt::ControlModifier, pf::MsgButton::No},
      {"Esc answered Yes", Qt::Key_Escape, Qt::NoModifier, pf::MsgButton::Yes},
      {"Ctrl+A answered Yes", Qt::Key_A, Qt::ControlModifier, pf::MsgButton::Yes},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedDialogs dialogs;
    auto form = openForm();
    form->edtNome->setFocus();
    keys(form.get(), Qt::Key_L, Qt::ControlModifier);
    type(form->edtNome, QStringLiteral("Metro quadrado"));
    dialogs.expectQuestion(kCancelQuestion, c.answer, pf::MsgIcon::Question, pf::MsgButton::No);
    // The edit has the focus and claims Ctrl+A for itself; the form's item wins.
    keys(form.get(), c.key, c.modifiers);
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].title, "Confirmar");
    const bool yes = c.answer == pf::MsgButton::Yes;
    EXPECT_EQ(form->State(), yes ? pf::DataSetState::Browse : pf::DataSetState::Edit);
    EXPECT_EQ(form->AreaActive(), !yes);
    EXPECT_EQ(form->edtNome->text(), yes ? "Metro" : "Metro quadrado");
    EXPECT_TRUE(form->isVisible());
  }
}

TEST_F(RecordFormTest, CancelAndItsKeysDoNothingOutsideAnEdit) {
  ScriptedDialogs dialogs;  // no question may come
  auto form = openForm();
  form->edtNome->setFocus();
  keys(form.get(), Qt::Key_A, Qt::ControlModifier);  // "C&ancelar" is disabled
  keys(form.get(), Qt::Key_G, Qt::ControlModifier);  // so is "&Gravar"
  // In edit mode but with an untouched, browsing dataset the click asks nothing.
  form->bbtCancel->setEnabled(true);
  form->SetAreaActive(true);
  form->bbtCancel->click();
  EXPECT_TRUE(dialogs.shown().empty());
  EXPECT_EQ(form->State(), pf::DataSetState::Browse);
  // Esc without an edit goes to "Sai&r".
  form->bbtCancel->setEnabled(false);
  keys(form.get(), Qt::Key_Escape);
  EXPECT_FALSE(form->isVisible());
  EXPECT_FALSE(form->dsUnidade->active());
}

TEST_F(RecordFormTest, ASaveThatRaisesLeavesValidationOffAndTakesItsLogBack) {
  ScriptedDialogs dialogs;
  std::vector<QString> handled;
  setApplicationExceptionHandler([this, &handled](std::exception_ptr error) {
    handled.push_back(exceptionMessage(error));
    module_->HandleApplicationException(error);
  });
  auto form = openForm();
  form->edtNome->setFocus();
  keys(form.get(), Qt::Key_N, Qt::ControlModifier);
  type(form->edtNome, QStringLiteral("Metro"));  // the unique index refuses it
  type(form->edtSigla, QStringLiteral("m2"));
  dialogs.expectDialog("ClsErrorHandler", [](QDialog&) { return int(QDialog::Accepted); });
  keys(form.get(), Qt::Key_G, Qt::ControlModifier);

  ASSERT_EQ(handled.size(), 1u);
  EXPECT_TRUE(handled[0].contains("IXU_UNIDADE_NOME")) << handled[0].toStdString();
  EXPECT_EQ(module_->DatabaseErrors().size(), 1u);
  EXPECT_FALSE(form->EnabledEvaluate());
  EXPECT_FALSE(form->EnabledPost());
  EXPECT_EQ(form->State(), pf::DataSetState::Insert);
  EXPECT_TRUE(form->AreaActive());
  EXPECT_TRUE(form->bbtOk->isEnabled());
  EXPECT_EQ(inTransaction(form->ActiveTransaction(), kLogCount).toInt(), 0);

  // Mended and saved again: one record, one log row.
  type(form->edtNome, QStringLiteral("Metro quadrado"));
  keys(form.get(), Qt::Key_G, Qt::ControlModifier);
  EXPECT_EQ(form->State(), pf::DataSetState::Browse);
  EXPECT_EQ(committed("select NOME from UNIDADE where ID = 3").toString(), "Metro quadrado");
  EXPECT_EQ(committed(kLogCount).toInt(), 1);
  EXPECT_EQ(handled.size(), 1u);
  setApplicationExceptionHandler(
      [this](std::exception_ptr error) { module_->HandleApplicationException(error); });
}

TEST_F(RecordFormTest, TheSecondOfTwoWritersGetsTheLockConflict) {
  ScriptedDialogs dialogs;
  std::vector<bool> lockConflicts;
  setApplicationExceptionHandler([this, &lockConflicts](std::exception_ptr error) {
    try {
      std::rethrow_exception(error);
    } catch (const pf::DatabaseError& e) {
      lockConflicts.push_back(e.isLockConflict());
    } catch (...) {
      lockConflicts.push_back(false);
    }
    module_->HandleApplicationException(error);
  });
  std::unique_ptr<pf::Database> second = db_.connect();
  // The first writer's save posts; its owner commits later.
  auto first = openForm();
  first->setAllowCommit_RollBack(false);
  first->edtNome->setFocus();
  keys(first.get(), Qt::Key_L, Qt::ControlModifier);
  type(first->edtNome, QStringLiteral("Metro A"));
  keys(first.get(), Qt::Key_G, Qt::ControlModifier);
  ASSERT_EQ(first->State(), pf::DataSetState::Browse);

  auto other = openForm(second.get());
  other->edtNome->setFocus();
  keys(other.get(), Qt::Key_L, Qt::ControlModifier);
  type(other->edtNome, QStringLiteral("Metro B"));
  dialogs.expectDialog("ClsErrorHandler", [](QDialog&) { return int(QDialog::Accepted); });
  keys(other.get(), Qt::Key_G, Qt::ControlModifier);

  EXPECT_EQ(lockConflicts, std::vector<bool>{true});
  EXPECT_EQ(other->State(), pf::DataSetState::Edit);
  EXPECT_TRUE(other->AreaActive());
  EXPECT_EQ(inTransaction(other->ActiveTransaction(),
                          "select count(*) from USUARIO_LOG where LOG starting 'Modificado'")
                .toInt(),
            0);
  first->CommitWork();
  EXPECT_EQ(committed("select NOME from UNIDADE where ID = 1").toString(), "Metro A");
  EXPECT_EQ(committed(kLogCount).toInt(), 1);
  other.reset();
  first.reset();
  setApplicationExceptionHandler(
      [this](std::exception_ptr error) { module_->HandleApplicationException(error); });
}

}  // namespace
