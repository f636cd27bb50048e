#include "NavFormFixture.h"

#include "controls/CmButtons.h"
#include "controls/CmCommon.h"
#include "platform/Transaction.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QTest>

using recordforms_test::NavFormTest;
using recordforms_test::TfrmNavUnidade;
using testing_support::ScriptedDialogs;

namespace {

TEST(NavDBFormClass, ToolBarButtonsAndTheirShortcutItems) {
  TClsNavDBForm form;
  struct Case {
    TCmButton* button;
    QString name;
    QString caption;
    int width;
    QAction* item;
    QKeySequence keys;
  };
  const Case cases[] = {
      {form.bbtNew, "bbtNew", "&Novo", 76, form.bbtNew1, QKeySequence("Ctrl+N")},
      {form.bbtModify, "bbtModify", "A&lterar", 76, form.bbtModify1, QKeySequence("Ctrl+L")},
      {form.bbtDelete, "bbtDelete", "&Excluir", 76, form.bbtDelete1, QKeySequence("Ctrl+E")},
      {form.bbtFirst, "bbtFirst", "", 28, form.bbtFirst1, QKeySequence("Ctrl+Up")},
      {form.bbtPrior, "bbtPrior", "", 28, form.bbtPrior1, QKeySequence("Ctrl+Left")},
      {form.bbtNext, "bbtNext", "", 28, form.bbtNext1, QKeySequence("Ctrl+Right")},
      {form.bbtLast, "bbtLast", "", 28, form.bbtLast1, QKeySequence("Ctrl+Down")},
  };
  auto* tool = qobject_cast<QHBoxLayout*>(form.Tool->layout());
  ASSERT_NE(tool, nullptr);
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name.toStdString());
    EXPECT_EQ(c.button->objectName(), c.name);
    EXPECT_EQ(c.button->text(), c.caption);
    EXPECT_EQ(c.button->size(), QSize(c.width, 24));
    EXPECT_TRUE(c.button->isFlat());
    EXPECT_EQ(c.button->parentWidget(), form.Tool);
    EXPECT_EQ(tool->indexOf(c.button), index++);
    EXPECT_EQ(c.item->shortcut(), c.keys);
    EXPECT_TRUE(form.POPUP_SHORTCUT->actions().contains(c.item));
  }
  EXPECT_EQ(tool->indexOf(form.pnlButtons), tool->count() - 1);
}

TEST(NavDBFormClass, OwnTransactionIsTheActiveOne) {
  TClsNavDBForm form;
  EXPECT_EQ(form.ActiveTransaction(), form.trNavDBForm);
  EXPECT_EQ(form.trNavDBForm->params(), (QStringList{"read_committed", "rec_version", "nowait"}));
  EXPECT_EQ(form.trNavDBForm->defaultAction(), pf::TransactionAction::RollbackRetaining);
}

TEST(NavDBFormClass, OptionsMenuAndHiddenItems) {
  TClsNavDBForm form;
  const QList<QAction*> options = form.mnuOptions->actions();
  const QList<QAction*> expected = {
      form.mnuAtivaEmpresa, form.mnuSearch, form.mnuUpdate,
      form.mnuHistory,      form.N3,        form.mnuOrderBy->menuAction()};
  EXPECT_EQ(options, expected);
  EXPECT_EQ(form.mnuSearch->text(), "&Pesquisar..." + QString(23, u' '));
  EXPECT_EQ(form.mnuSearch->shortcut(), QKeySequence(Qt::Key_F2));
  EXPECT_EQ(form.mnuUpdate->text(), "&Atualizar");
  EXPECT_EQ(form.mnuUpdate->shortcut(), QKeySequence(Qt::Key_F5));
  EXPECT_EQ(form.mnuHistory->text(), "&Histórico do registro...");
  EXPECT_EQ(form.mnuHistory->shortcut(), QKeySequence(Qt::Key_F6));
  EXPECT_TRUE(form.N3->isSeparator());
  EXPECT_EQ(form.mnuOrderBy->title(), "Ordenar por");

  const QList<QAction*> shortcuts = form.POPUP_SHORTCUT->actions();
  const qsizetype n2 = shortcuts.indexOf(form.N2);
  ASSERT_GE(n2, 0);
  EXPECT_TRUE(form.N2->isSeparator());
  const QList<QAction*> ours = {form.bbtNew1,     form.bbtModify1, form.bbtDelete1,
                                form.bbtFirst1,   form.bbtPrior1,  form.bbtNext1,
                                form.bbtLast1,    form.bbtSearch1, form.bbtUpdate1,
                                form.GravarNovo1, form.Pesquisar1, form.HistorioRegistro1};
  EXPECT_EQ(shortcuts.mid(n2 + 1), ours);
  const std::pair<QAction*, QKeySequence> keys[] = {
      {form.bbtSearch1, QKeySequence("Ctrl+P")},
      {form.bbtUpdate1, QKeySequence(Qt::Key_F5)},
      {form.GravarNovo1, QKeySequence("Ctrl+Space")},
      {form.Pesquisar1, QKeySequence(Qt::Key_F2)},
      {form.HistorioRegistro1, QKeySequence(Qt::Key_F6)},
  };
  for (const auto& [item, key] : keys)
    EXPECT_EQ(item->shortcut(), key) << item->objectName().toStdString();
}

TEST_F(NavFormTest, WalksTheRecordsWithTheKeys) {
  ScriptedDialogs dialogs;
  auto form = openNav();
  EXPECT_EQ(QApplication::focusWidget(), form->bbtNew);
  EXPECT_EQ(form->dsUnidade->fieldByName("NOME")->asString(), "Metro");
  EXPECT_FALSE(form->bbtFirst->isEnabled());
  EXPECT_TRUE(form->bbtNext->isEnabled());
  keys(form.get(), Qt::Key_Right, Qt::ControlModifier);
  EXPECT_EQ(form->edtNome->text(), "Litro");
  EXPECT_TRUE(form->bbtFirst->isEnabled());
  keys(form.get(), Qt::Key_Up, Qt::ControlModifier);
  EXPECT_EQ(form->edtNome->text(), "Metro");
  keys(form.get(), Qt::Key_Down, Qt::ControlModifier);
  EXPECT_EQ(form->edtNome->text(), "Litro");
  keys(form.get(), Qt::Key_Left, Qt::ControlModifier);
  EXPECT_EQ(form->edtNome->text(), "Metro");
}

}  // namespace
