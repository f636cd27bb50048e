/*
 * Checks the navigating record form in two parts: plain TClsNavDBForm objects for the tool bar,
 * shortcut menu, own transaction, options menu and gender-dependent hints, and a units form opened
 * by the NavFormTest fixture that is then driven by keys. The fixture's UNIDADE table starts with
 * Metro (ID 1) and Litro (ID 2). Each modal dialog or question is scripted on ScriptedDialogs
 * before the key that raises it. The save, delete and cancel paths are told apart by comparing
 * committed(), which another connection sees, with inTransaction(trNavDBForm), which only the
 * form's transaction sees. navState reduces the enabled state to a string that each step compares
 * against an expected row.
 */
#include "NavFormFixture.h"

#include "controls/CmButtons.h"
#include "controls/CmCommon.h"
#include "data/CmSQLGlobals.h"
#include "forms/CmSqlSearchForm.h"
#include "platform/Transaction.h"
#include "recordforms/CmLogHistory.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QTest>

using recordforms_test::NavFormTest;
using recordforms_test::TfrmNavUnidade;
using testing_support::ScriptedDialogs;

namespace {

// Counts every row of USUARIO_LOG, the change log that the save and delete paths write. It is run
// both inside the form's transaction and as committed data.
const QString kLogCount = QStringLiteral("select count(*) from USUARIO_LOG");

// The enabled state of the buttons and items the navigation rules switch.
std::string navState(const TfrmNavUnidade& form) {
  std::string out;
  // The order is fixed, and every expected string depends on it: new, modify, delete, first,
  // prior, next, last, then after a space search, update, history and the order-by submenu. For
  // example, "+++--++ ++++" means first and prior are off and everything else is on.
  const QWidget* buttons[] = {form.bbtNew,   form.bbtModify, form.bbtDelete, form.bbtFirst,
                              form.bbtPrior, form.bbtNext,   form.bbtLast};
  for (const QWidget* b : buttons) out += b->isEnabled() ? '+' : '-';
  out += ' ';
  const QAction* items[] = {form.mnuSearch, form.mnuUpdate, form.mnuHistory,
                            form.mnuOrderBy->menuAction()};
  // The submenu's enabled state is read from its menuAction(), the same action the options menu
  // lists.
  for (const QAction* item : items) out += item->isEnabled() ? '+' : '-';
  return out;
}

// The window a closed modal one leaves gets the keys again.
void activate(QWidget& form) {
  // After a scripted modal closes, the form is made active again and the test waits for it, so
  // later key clicks reach the form; the wait fails the test if that never happens.
  QApplication::setActiveWindow(&form);
  EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
}

// For each button, checks the name, caption, size (76 wide for the worded ones, 28 for the arrows,
// 24 high for all), flatness, parent, position in Tool's layout, and the key of its twin action in
// POPUP_SHORTCUT.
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
  // qobject_cast gives null if Tool's layout is not a QHBoxLayout; the ASSERT stops the test
  // before indexOf would use it.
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
    // index++ requires the seven buttons to take layout slots 0 to 6 in table order.
    EXPECT_EQ(tool->indexOf(c.button), index++);
    EXPECT_EQ(c.item->shortcut(), c.keys);
    EXPECT_TRUE(form.POPUP_SHORTCUT->actions().contains(c.item));
  }
  // pnlButtons must come last in the layout, after the seven buttons.
  EXPECT_EQ(tool->indexOf(form.pnlButtons), tool->count() - 1);
}

TEST(NavDBFormClass, OwnTransactionIsTheActiveOne) {
  TClsNavDBForm form;
  EXPECT_EQ(form.ActiveTransaction(), form.trNavDBForm);
  // The parameter list is compared as a whole, so its order counts as well as its contents.
  EXPECT_EQ(form.trNavDBForm->params(), (QStringList{"read_committed", "rec_version", "nowait"}));
  EXPECT_EQ(form.trNavDBForm->defaultAction(), pf::TransactionAction::RollbackRetaining);
}

// The options menu must list exactly these six actions in this order, with separator N3 just
// before the order-by submenu.
TEST(NavDBFormClass, OptionsMenuAndHiddenItems) {
  TClsNavDBForm form;
  const QList<QAction*> options = form.mnuOptions->actions();
  const QList<QAction*> expected = {
      form.mnuAtivaEmpresa, form.mnuSearch, form.mnuUpdate,
      form.mnuHistory,      form.N3,        form.mnuOrderBy->menuAction()};
  EXPECT_EQ(options, expected);
  // The search caption carries 23 trailing spaces, and the comparison includes them.
  EXPECT_EQ(form.mnuSearch->text(), "&Pesquisar..." + QString(23, u' '));
  EXPECT_EQ(form.mnuSearch->shortcut(), QKeySequence(Qt::Key_F2));
  EXPECT_EQ(form.mnuUpdate->text(), "&Atualizar");
  EXPECT_EQ(form.mnuUpdate->shortcut(), QKeySequence(Qt::Key_F5));
  EXPECT_EQ(form.mnuHistory->text(), "&Histórico do registro...");
  EXPECT_EQ(form.mnuHistory->shortcut(), QKeySequence(Qt::Key_F6));
  EXPECT_TRUE(form.N3->isSeparator());
  EXPECT_EQ(form.mnuOrderBy->title(), "Ordenar por");

  const QList<QAction*> shortcuts = form.POPUP_SHORTCUT->actions();
  // N2 marks where the items this class adds begin in POPUP_SHORTCUT; if it is missing, the ASSERT
  // stops the mid() below from taking a wrong slice.
  const qsizetype n2 = shortcuts.indexOf(form.N2);
  ASSERT_GE(n2, 0);
  EXPECT_TRUE(form.N2->isSeparator());
  const QList<QAction*> ours = {form.bbtNew1,     form.bbtModify1, form.bbtDelete1,
                                form.bbtFirst1,   form.bbtPrior1,  form.bbtNext1,
                                form.bbtLast1,    form.bbtSearch1, form.bbtUpdate1,
                                form.GravarNovo1, form.Pesquisar1, form.HistorioRegistro1};
  // Everything after N2 must be exactly these twelve actions, in order, with nothing extra.
  EXPECT_EQ(shortcuts.mid(n2 + 1), ours);
  // The search action on the shortcut menu answers Ctrl+P, while its twin Pesquisar1 and mnuSearch
  // answer F2.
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

// Ctrl+Right goes to the next record, Ctrl+Up to the first, Ctrl+Down to the last and Ctrl+Left to
// the prior one; with two rows, next and last both land on Litro.
TEST_F(NavFormTest, WalksTheRecordsWithTheKeys) {
  ScriptedDialogs dialogs;
  auto form = openNav();
  // Right after opening, the focus is on the new button, and first is off because the dataset is
  // at its beginning.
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

// The two genders change the article and adjective forms in the hints ("um novo"/"uma nova",
// "do"/"da", "primeiro"/"primeira"), so each is checked on a fresh form.
TEST(NavDBFormClass, HintsFollowTheGender) {
  struct Case {
    TKelvoGender gender;
    QString sing;
    std::vector<QString> hints;  // new, modify, delete, first, prior, next, last
  };
  const Case cases[] = {
      {TKelvoGender::gnMale,
       "Produto",
       {"Incluir Registro|Inclui um novo Produto <Ctrl+N>",
        "Alterar Registro|Altera os dados do Produto <Ctrl+L>",
        "Excluir Registro|Exclui o Produto atual <Ctrl+E>",
        "Primeiro Registro|Vai para o primeiro Produto <Ctrl+\"seta p/ cima\">",
        "Registro Anterior|Vai para o Produto anterior <Ctrl+\"seta esquerda\">",
        "Próximo Registro|Vai para o próximo Produto <Ctrl+\"seta direita\">",
        "Último Registro|Vai para o último Produto <Ctrl+\"seta p/ abaixo\">"}},
      {TKelvoGender::gnFemale,
       "Unidade",
       {"Incluir Registro|Inclui uma nova Unidade <Ctrl+N>",
        "Alterar Registro|Altera os dados da Unidade <Ctrl+L>",
        "Excluir Registro|Exclui a Unidade atual <Ctrl+E>",
        "Primeiro Registro|Vai para a primeira Unidade <Ctrl+ \"seta p/ cima\">",
        "Registro Anterior|Vai para a Unidade anterior <Ctrl+\"seta esquerda\">",
        "Próximo Registro|Vai para a próxima Unidade <Ctrl+\"seta direita\">",
        "Último Registro|Vai para a última Unidade <Ctrl+\"seta p/ baixo\">"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sing.toStdString());
    TClsNavDBForm form;
    // The plural is passed as the singular plus "s"; it is the plural that appears in the
    // "Cadastro de ..." texts of search and update.
    form.SetCaptions(c.sing, c.sing + "s", c.gender);
    const TCmButton* buttons[] = {form.bbtNew,   form.bbtModify, form.bbtDelete, form.bbtFirst,
                                  form.bbtPrior, form.bbtNext,   form.bbtLast};
    // Button i is paired with hint i in the order written on the hints field.
    for (size_t i = 0; i < c.hints.size(); ++i) EXPECT_EQ(ControlHint(buttons[i]), c.hints[i]);
    EXPECT_EQ(ItemHint(form.mnuSearch),
              "Pesquisar Registros|Pesquisa no Cadastro de " + c.sing + "s <Ctrl+P>");
    EXPECT_EQ(
        ItemHint(form.mnuUpdate),
        "Atualizar Registros|Atualiza todos os registros no Cadastro de " + c.sing + "s <F5>");
    // The status bar shows the long part, the tool tip the short one.
    EXPECT_EQ(form.bbtNew->toolTip(), "Incluir Registro");
    EXPECT_EQ(form.mnuSearch->toolTip(), "Pesquisar Registros");
  }
}

// Ctrl+N, typing, Ctrl+G on the navigating form: the same save path, and afterwards
// the tool bar is back and "&Novo" holds the focus.
TEST_F(NavFormTest, ANewRecordIsSavedAndTheFocusReturnsToNew) {
  ScriptedDialogs dialogs;
  auto form = openNav();
  // Opening leaves the form at the beginning of two records.
  EXPECT_EQ(navState(*form), "+++--++ ++++");
  keys(form.get(), Qt::Key_N, Qt::ControlModifier);
  // Ctrl+N puts the dataset into Insert; the next ID is 3, one past the two fixture rows.
  ASSERT_EQ(form->State(), pf::DataSetState::Insert);
  EXPECT_EQ(form->dsUnidade->fieldByName("ID")->asInteger(), 3);
  // While inserting, all seven navigation buttons and the four items are off, and only OK and
  // cancel are on.
  EXPECT_EQ(navState(*form), "------- ----");
  EXPECT_TRUE(form->bbtOk->isEnabled());
  EXPECT_TRUE(form->bbtCancel->isEnabled());
  form->edtNome->setFocus();
  type(form->edtNome, QStringLiteral("Quilograma"));
  // Scripts an accepting answer in case the errors dialog opens during the save.
  dialogs.expectDialog("ClsErrorsForm", [](QDialog&) { return int(QDialog::Accepted); });
  // Just after the post: row and log line in the form's transaction, nobody else sees them.
  pf::DataSet::Event formsAfterPost = form->dsUnidade->afterPost;
  QString atPost;
  form->dsUnidade->afterPost = [&](pf::DataSet& d) {
    formsAfterPost(d);
    atPost = QStringLiteral("%1/%2 %3/%4")
                 .arg(inTransaction(form->trNavDBForm, "select count(*) from UNIDADE").toString(),
                      inTransaction(form->trNavDBForm, kLogCount).toString(),
                      committed("select count(*) from UNIDADE").toString(),
                      committed(kLogCount).toString());
  };
  keys(form.get(), Qt::Key_G, Qt::ControlModifier);

  // At that moment the form's transaction sees 3 rows and 1 log line, while committed data still
  // shows 2 rows and no log line.
  EXPECT_EQ(atPost, "3/1 2/0");
  EXPECT_EQ(form->State(), pf::DataSetState::Browse);
  EXPECT_FALSE(form->AreaActive());
  EXPECT_EQ(QApplication::focusWidget(), form->bbtNew);
  EXPECT_FALSE(form->bbtOk->isEnabled());
  EXPECT_EQ(committed("select NOME from UNIDADE where ID = 3").toString(), "Quilograma");
  // The log line holds the insert entry with each field's before>>after values, then the screen
  // caption and the form name, joined by '/'.
  EXPECT_EQ(committed("select LOG || '/' || TELA || '/' || FORMNAME from USUARIO_LOG").toString(),
            "Registro Inserido|ID:3>>3|Nome:Quilograma>>Quilograma./Cadastro de Unidades/"
            "frmCadastroDeUnidades");
  // The transaction is still open after the save committed its work.
  EXPECT_TRUE(form->trNavDBForm->inTransaction());
}

TEST_F(NavFormTest, DeleteAsksAndAnEmptyDataSetSendsTheFocusToNew) {
  ScriptedDialogs dialogs;
  auto form = openNav();
  form->bbtDelete->setFocus();
  const QString question = QStringLiteral("Deseja realmente excluir este registro?");
  // The first answer is No, so neither the row nor the log changes.
  dialogs.expectQuestion(question, pf::MsgButton::No, pf::MsgIcon::Stop, pf::MsgButton::No);
  keys(form.get(), Qt::Key_E, Qt::ControlModifier);
  EXPECT_EQ(committed("select count(*) from UNIDADE").toInt(), 2);
  EXPECT_EQ(committed(kLogCount).toInt(), 0);

  // Each Yes deletes the current record, and the next one becomes current: Metro first, then
  // Litro.
  for (const char* name : {"Metro", "Litro"}) {
    EXPECT_EQ(form->edtNome->text(), name);
    dialogs.expectQuestion(question, pf::MsgButton::Yes, pf::MsgIcon::Stop, pf::MsgButton::No);
    keys(form.get(), Qt::Key_E, Qt::ControlModifier);
  }
  // done() confirms every scripted question was asked.
  EXPECT_TRUE(dialogs.done());
  EXPECT_TRUE(form->dsUnidade->isEmpty());
  // Only "&Novo" and the refresh stay; the focus left the disabled "&Excluir".
  EXPECT_EQ(navState(*form), "+------ -+--");
  EXPECT_EQ(QApplication::focusWidget(), form->bbtNew);
  EXPECT_EQ(committed("select count(*) from UNIDADE").toInt(), 0);
  // Each delete writes one log line listing all fields of the removed row; list() joins these
  // lines in ID order with '/'.
  EXPECT_EQ(
      committed("select list(LOG, '/') from (select LOG from USUARIO_LOG order by ID)").toString(),
      "Excluído:|ID:1|Nome:Metro|Sigla:m./Excluído:|ID:2|Nome:Litro|Sigla:l.");
}

// The rows of the navigation table, with the focus moves they make.
TEST_F(NavFormTest, MoveButtonsFollowThePositionAndHandTheFocusOn) {
  ScriptedDialogs dialogs;
  auto form = openNav();
  EXPECT_EQ(navState(*form), "+++--++ ++++");  // at the beginning
  form->bbtNext->setFocus();
  // With the focus on next, Ctrl+Right reaches Litro, the last of two, and all moves are still on.
  keys(form.get(), Qt::Key_Right, Qt::ControlModifier);  // on the last record, not past it
  EXPECT_EQ(navState(*form), "+++++++ ++++");
  // A second Ctrl+Right goes past the end, which turns next and last off.
  keys(form.get(), Qt::Key_Right, Qt::ControlModifier);  // past it: the end
  EXPECT_EQ(navState(*form), "+++++-- ++++");
  // The focus had been on the now-disabled next button, so it is handed to prior.
  EXPECT_EQ(QApplication::focusWidget(), form->bbtPrior);
  keys(form.get(), Qt::Key_Left, Qt::ControlModifier);
  // Two Ctrl+Left presses go from Litro to Metro and then before the first record.
  keys(form.get(), Qt::Key_Left, Qt::ControlModifier);  // before the first: the beginning
  EXPECT_EQ(navState(*form), "+++--++ ++++");
  // The mirror case: prior has turned off, so the focus moves to next.
  EXPECT_EQ(QApplication::focusWidget(), form->bbtNext);
  form->bbtLast->setFocus();
  // Ctrl+Down from the last button reaches the end at once and sends the focus to prior, just as
  // stepping did.
  keys(form.get(), Qt::Key_Down, Qt::ControlModifier);
  EXPECT_EQ(navState(*form), "+++++-- ++++");
  EXPECT_EQ(QApplication::focusWidget(), form->bbtPrior);
  // Moves do nothing while editing: the buttons and their keys are off.
  keys(form.get(), Qt::Key_L, Qt::ControlModifier);
  keys(form.get(), Qt::Key_Up, Qt::ControlModifier);
  EXPECT_EQ(form->State(), pf::DataSetState::Edit);
  // Ctrl+Up is ignored while editing, so the record stays Litro.
  EXPECT_EQ(form->edtNome->text(), "Litro");
}

// With a single row, the freshly opened form shows the same state as at the start of two rows:
// first and prior off, next and last on.
TEST_F(NavFormTest, AFreshOneRecordDataSetIsAtTheBeginning) {
  ScriptedDialogs dialogs;
  db_.exec({"delete from UNIDADE where ID = 2"});
  auto form = openNav();
  EXPECT_EQ(navState(*form), "+++--++ ++++");
}

// Emptying a button's owner commands removes it from the automatic enabling: modify stays on and
// last stays off as set, while next, still controlled, turns off on insert.
TEST_F(NavFormTest, ButtonsWithoutDoControlKeepTheirState) {
  ScriptedDialogs dialogs;
  // The form is built directly, not through openNav, so its buttons can be changed before it is
  // shown.
  auto form = std::make_unique<TfrmNavUnidade>(module_->dbMain);
  form->bbtModify->CommonProperties().setOwnerCommands({});
  form->bbtLast->CommonProperties().setOwnerCommands({});
  form->bbtLast->setEnabled(false);
  show(*form);
  // Waits until the form is no longer Busy, meaning its opening has finished.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !form->Busy(); }));
  EXPECT_TRUE(form->bbtModify->isEnabled());  // as built
  EXPECT_FALSE(form->bbtLast->isEnabled());
  keys(form.get(), Qt::Key_N, Qt::ControlModifier);
  ASSERT_TRUE(form->AreaActive());
  EXPECT_TRUE(form->bbtModify->isEnabled());
  EXPECT_FALSE(form->bbtNext->isEnabled());
}

TEST_F(NavFormTest, SaveAndNewOnlyStartsARecordAfterASave) {
  ScriptedDialogs dialogs;
  auto form = openNav();
  // Browse mode: "&Gravar" is off, nothing happens.
  keys(form.get(), Qt::Key_Space, Qt::ControlModifier);
  EXPECT_EQ(form->State(), pf::DataSetState::Browse);
  EXPECT_FALSE(form->AreaActive());

  // A refused save: no record written, no new one started.
  keys(form.get(), Qt::Key_L, Qt::ControlModifier);
  form->edtNome->setFocus();
  type(form->edtNome, QString());
  // Rejecting the errors dialog cancels the save; the record stays in Edit, ID 1 is still Metro
  // when committed, and the transaction holds no log line.
  dialogs.expectDialog("ClsErrorsForm", [](QDialog&) { return int(QDialog::Rejected); });
  keys(form.get(), Qt::Key_Space, Qt::ControlModifier);
  EXPECT_EQ(form->State(), pf::DataSetState::Edit);
  EXPECT_TRUE(form->AreaActive());
  EXPECT_EQ(committed("select NOME from UNIDADE where ID = 1").toString(), "Metro");
  EXPECT_EQ(inTransaction(form->trNavDBForm, kLogCount).toInt(), 0);

  // Accepted: saved, and a new record is being inserted.
  type(form->edtNome, QStringLiteral("Metro linear"));
  // With a name present, Ctrl+Space commits the change and immediately starts inserting ID 3.
  keys(form.get(), Qt::Key_Space, Qt::ControlModifier);
  EXPECT_EQ(committed("select NOME from UNIDADE where ID = 1").toString(), "Metro linear");
  EXPECT_EQ(form->State(), pf::DataSetState::Insert);
  EXPECT_TRUE(form->AreaActive());
  EXPECT_EQ(form->dsUnidade->fieldByName("ID")->asInteger(), 3);
  // Every scripted dialog was used.
  EXPECT_TRUE(dialogs.done());
}

TEST_F(NavFormTest, ClosingWithChangesAsksAndNoKeepsTheWindow) {
  ScriptedDialogs dialogs;
  auto form = openNav();
  keys(form.get(), Qt::Key_L, Qt::ControlModifier);
  form->edtNome->setFocus();
  type(form->edtNome, QStringLiteral("Metro linear"));
  const QString question = QStringLiteral("Deseja realmente abandonar as alterações?");
  // Answering No to the close question keeps the window visible, still in Edit and with the typed
  // text.
  dialogs.expectQuestion(question, pf::MsgButton::No, pf::MsgIcon::Question, pf::MsgButton::No);
  form->close();
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(form->State(), pf::DataSetState::Edit);
  EXPECT_TRUE(form->AreaActive());
  EXPECT_EQ(form->edtNome->text(), "Metro linear");

  // Yes closes the form, drops the edit and closes the dataset; nothing is committed or logged.
  dialogs.expectQuestion(question, pf::MsgButton::Yes, pf::MsgIcon::Question, pf::MsgButton::No);
  form->close();
  EXPECT_FALSE(form->isVisible());
  EXPECT_FALSE(form->AreaActive());
  EXPECT_FALSE(form->dsUnidade->active());
  EXPECT_EQ(committed("select NOME from UNIDADE where ID = 1").toString(), "Metro");
  EXPECT_EQ(committed(kLogCount).toInt(), 0);
}

// The ordering chosen at opening: the stored index for this user and module, else the
// first ordering; items only for the orderings the dataset can show.
TEST_F(NavFormTest, OrderingComesFromTheStoredChoice) {
  // Items are named OrderN by their position in the semicolon list, and an entry naming a field
  // the dataset lacks gets no item. A stored " 1 " is read as 1. A stored "7" is kept as the index
  // even past the list, with nothing checked and records in default order. An unreadable "x1"
  // falls back to 0. With no list, the index is -1 or the stored number, and no item is shown.
  struct Case {
    const char* name;
    QString orderFields;
    QString stored;  // empty: nothing stored
    int index;
    QString checked;  // the checked item; empty: none
    QStringList items;
    QString firstName;
  } cases[] = {
      {"first by default",
       "UNIDADE.ID;UNIDADE.NOME;UNIDADE.SIGLA desc",
       "",
       0,
       "Order0",
       {"Order0", "Order1"},  // a descending entry names no field of the dataset
       "Metro"},
      {"stored",
       "UNIDADE.ID;UNIDADE.NOME;UNIDADE.SIGLA desc",
       " 1 ",
       1,
       "Order1",
       {"Order0", "Order1"},
       "Litro"},
      {"stored beyond the list",
       "UNIDADE.ID;UNIDADE.NOME",
       "7",
       7,
       "",
       {"Order0", "Order1"},
       "Metro"},
      {"unreadable", "UNIDADE.ID;UNIDADE.NOME", "x1", 0, "Order0", {"Order0", "Order1"}, "Metro"},
      {"no orderings", "", "", -1, "", {}, "Metro"},
      {"no orderings, stored", "", "1", 1, "", {}, "Metro"},
      {"field the dataset lacks", "UNIDADE.PESO;NOME", "", 0, "", {"Order1"}, "Metro"},
  };
  // The user and module from the globals, with OrderParamKey, form the key under which the choice
  // is stored.
  const TCmSQLGlobals* globals = TCmSQLGlobals::Instance();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto form = std::make_unique<TfrmNavUnidade>(module_->dbMain);
    form->setOrderFields(c.orderFields);
    // Set before show, so the form reads it while opening.
    module_->SetParam(form->OrderParamKey(), c.stored, globals->Usuario,
                      QString::number(globals->ModuloID));
    show(*form);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form->Busy(); }));
    EXPECT_EQ(form->OrderFieldsIndex(), c.index);
    QStringList items, checked;
    for (const QAction* item : form->mnuOrderBy->actions()) {
      items << item->objectName();
      if (item->isChecked()) checked << item->objectName();
    }
    EXPECT_EQ(items, c.items);
    EXPECT_EQ(checked.join(u','), c.checked);
    // The submenu is hidden only when no ordering list was given.
    EXPECT_EQ(form->mnuOrderBy->menuAction()->isVisible(), !c.orderFields.isEmpty());
    EXPECT_EQ(form->edtNome->text(), c.firstName);
    if (!c.items.isEmpty()) {
      // The first item's caption is the field's label padded with seven spaces: "ID" for Order0,
      // and "Nome" when the PESO entry was dropped.
      EXPECT_EQ(form->mnuOrderBy->actions().first()->text(),
                c.items.first() == "Order0" ? "ID" + QString(7, u' ') : "Nome" + QString(7, u' '));
    }
    // Each case closes its form before the next case builds a new one.
    form->close();
  }
}

TEST_F(NavFormTest, ChoosingAnOrderingReopensOnTheSameRecordAndIsStored) {
  ScriptedDialogs dialogs;
  auto form = openNav();
  keys(form.get(), Qt::Key_Right, Qt::ControlModifier);
  ASSERT_EQ(form->edtNome->text(), "Litro");
  form->OrderItem(1)->trigger();  // by name: Litro, Metro
  EXPECT_EQ(form->OrderFieldsIndex(), 1);
  EXPECT_TRUE(form->OrderItem(1)->isChecked());
  EXPECT_FALSE(form->OrderItem(0)->isChecked());
  // Choosing entry 1 reorders the dataset by UNIDADE.NOME.
  EXPECT_EQ(form->dsUnidade->OrderByFields(), "UNIDADE.NOME");
  EXPECT_EQ(form->edtNome->text(), "Litro");
  // By name, Litro comes first, yet after being found again neither end is flagged, so Next then
  // reaches Metro.
  EXPECT_EQ(navState(*form), "+++++++ ++++");  // found again: not at either end
  keys(form.get(), Qt::Key_Right, Qt::ControlModifier);
  EXPECT_EQ(form->edtNome->text(), "Metro");

  // While editing the submenu is off: a click changes nothing.
  keys(form.get(), Qt::Key_L, Qt::ControlModifier);
  form->OrderItem(0)->trigger();
  EXPECT_EQ(form->OrderFieldsIndex(), 1);
  EXPECT_TRUE(form->OrderItem(1)->isChecked());
  EXPECT_FALSE(form->OrderItem(0)->isChecked());
  // CancelRecord is called directly instead of pressing Esc, so no cancel question is asked, and
  // the area is switched off before closing.
  form->CancelRecord();
  form->SetAreaActive(false);

  form->close();
  const TCmSQLGlobals* globals = TCmSQLGlobals::Instance();
  // Closing stores the chosen index "1" under this key for the current user and module.
  EXPECT_EQ(
      module_->GetParam("frmCadastroDeUniOI", globals->Usuario, QString::number(globals->ModuloID)),
      "1");
}

// F2 opens the SQL search window over the form's dataset; what the user confirms there
// becomes the form's record.
TEST_F(NavFormTest, SearchKeyOpensTheSearchWindowOverTheFormsDataSet) {
  ScriptedDialogs dialogs;
  auto form = openNav();
  bool shown = false;
  // The handler acts as the user: it shows the search window, checks its title and that it
  // searches dsUnidade's two rows, moves down to Litro and clicks OK, then returns the dialog's
  // own result.
  dialogs.expectDialog("ClsSqlSearchForm", [&](QDialog& d) {
    auto* search = qobject_cast<TClsSqlSearchForm*>(&d);
    EXPECT_NE(search, nullptr);
    // Returning early when the cast fails keeps the handler from using a null pointer.
    if (!search) return int(QDialog::Rejected);
    shown = true;
    d.show();
    QApplication::setActiveWindow(&d);
    EXPECT_TRUE(QTest::qWaitForWindowActive(&d));
    EXPECT_EQ(d.windowTitle(), "Pesquisar Unidades");
    EXPECT_EQ(search->DataSet(), form->dsUnidade);
    EXPECT_EQ(search->Query->recordCount(), 2);
    search->grdBrowse->setFocus();
    QTest::keyClick(search->grdBrowse, Qt::Key_Down);
    EXPECT_EQ(search->Query->fieldByName("NOME")->asString(), "Litro");
    QTest::mouseClick(search->btOk, Qt::LeftButton);
    return d.result();
  });
  keys(form.get(), Qt::Key_F2);
  EXPECT_TRUE(shown);
  EXPECT_TRUE(dialogs.done());
  activate(*form);
  EXPECT_EQ(form->edtNome->text(), "Litro");
  // bbtFirst being on shows that the navigation state was recomputed for Litro.
  EXPECT_TRUE(form->bbtFirst->isEnabled());  // the navigation followed

  // Closed without a choice: the form stays where it was. Ctrl+P and the menu item too.
  for (QAction* item : {static_cast<QAction*>(nullptr), form->mnuSearch}) {
    dialogs.expectDialog("ClsSqlSearchForm", [](QDialog& d) {
      // Rejecting sets the result that the form receives, and the form stays on Litro.
      d.reject();
      return d.result();
    });
    if (item)
      item->trigger();
    else
      keys(form.get(), Qt::Key_P, Qt::ControlModifier);
    EXPECT_TRUE(dialogs.done());
    activate(*form);
    EXPECT_EQ(form->edtNome->text(), "Litro");
  }

  // While editing, the search is off: F2 opens nothing.
  keys(form.get(), Qt::Key_L, Qt::ControlModifier);
  keys(form.get(), Qt::Key_F2);
  EXPECT_EQ(form->State(), pf::DataSetState::Edit);
}

// F6 lists the change log of the current record, written under this form's name.
TEST_F(NavFormTest, HistoryKeyListsTheCurrentRecordsLog) {
  ScriptedDialogs dialogs;
  auto form = openNav();
  // Moves to Litro, renames it to "Litro seco" and saves, which writes one modification log line
  // for ID 2.
  keys(form.get(), Qt::Key_Right, Qt::ControlModifier);
  keys(form.get(), Qt::Key_L, Qt::ControlModifier);
  form->edtNome->setFocus();
  type(form->edtNome, QStringLiteral("Litro seco"));
  keys(form.get(), Qt::Key_G, Qt::ControlModifier);
  ASSERT_EQ(form->State(), pf::DataSetState::Browse);

  QStringList listed;
  // The history window receives the form name and the record ID; its USUARIO_LOG dataset is read
  // row by row, joining the user's full name to calcLOG.
  dialogs.expectDialog("ClsLogHistory", [&](QDialog& d) {
    auto& history = static_cast<TClsLogHistory&>(d);
    EXPECT_EQ(history.FormName, "frmCadastroDeUnidades");
    EXPECT_EQ(history.TableID, 2);
    pf::DataSet& log = *history.USUARIO_LOG;
    for (log.first(); !log.eof(); log.next())
      listed << log.fieldByName("NOME_COMPLETO")->asString().trimmed() + " | " +
                    log.fieldByName("calcLOG")->asString();
    return int(QDialog::Accepted);
  });
  keys(form.get(), Qt::Key_F6);
  EXPECT_TRUE(dialogs.done());
  activate(*form);
  ASSERT_EQ(listed.size(), 1);
  // Only the end is compared, since the line starts with the user's name; calcLOG puts "\r\n"
  // where the stored entry has '|'.
  EXPECT_TRUE(listed[0].endsWith("| Modificado:\r\nNome:Litro>>Litro seco."))
      << listed[0].toStdString();

  // Nothing while editing, nor on a record without an ID.
  keys(form.get(), Qt::Key_N, Qt::ControlModifier);
  keys(form.get(), Qt::Key_F6);
  // With the ID set to 0 and the area off, F6 again raises nothing; done() shows no further dialog
  // was scripted or used.
  form->dsUnidade->fieldByName("ID")->setAsInteger(0);
  form->SetAreaActive(false);
  keys(form.get(), Qt::Key_F6);
  EXPECT_TRUE(dialogs.done());
}

// F5 reopens the form's datasets on the record they were on and shows what others
// committed meanwhile; while editing it does nothing.
TEST_F(NavFormTest, RefreshKeyShowsOthersCommittedRowsAndKeepsTheRecord) {
  ScriptedDialogs dialogs;
  auto form = openNav();
  keys(form.get(), Qt::Key_Right, Qt::ControlModifier);
  // Another connection commits ID 7 while the form sits on Litro.
  db_.exec({"insert into UNIDADE (ID, NOME, SIGLA) values (7, 'Grama', 'g')"});
  // F5 reopens the dataset with 3 rows, stays on Litro, and flags neither end.
  keys(form.get(), Qt::Key_F5);
  EXPECT_EQ(form->dsUnidade->recordCount(), 3);
  EXPECT_EQ(form->edtNome->text(), "Litro");
  EXPECT_EQ(navState(*form), "+++++++ ++++");

  // While editing, F5 is ignored: the count stays 3 even though ID 7 has since been deleted.
  keys(form.get(), Qt::Key_L, Qt::ControlModifier);
  db_.exec({"delete from UNIDADE where ID = 7"});
  keys(form.get(), Qt::Key_F5);
  EXPECT_EQ(form->State(), pf::DataSetState::Edit);
  EXPECT_EQ(form->dsUnidade->recordCount(), 3);
}

// Cancelling by Esc asks, and once the edit is thrown away "&Novo" takes the focus.
TEST_F(NavFormTest, EscapeCancelsAndTheFocusReturnsToNew) {
  ScriptedDialogs dialogs;
  auto form = openNav();
  keys(form.get(), Qt::Key_N, Qt::ControlModifier);
  form->edtNome->setFocus();
  type(form->edtNome, QStringLiteral("Grama"));
  const QString question = QStringLiteral("Deseja realmente cancelar as alterações?");
  // No keeps the insert going and leaves the focus in the name edit.
  dialogs.expectQuestion(question, pf::MsgButton::No, pf::MsgIcon::Question, pf::MsgButton::No);
  keys(form.get(), Qt::Key_Escape);
  EXPECT_EQ(form->State(), pf::DataSetState::Insert);
  EXPECT_EQ(QApplication::focusWidget(), form->edtNome);

  // Yes discards the new record: back to Browse with 2 rows, and nothing committed or logged.
  dialogs.expectQuestion(question, pf::MsgButton::Yes, pf::MsgIcon::Question, pf::MsgButton::No);
  keys(form.get(), Qt::Key_Escape);
  EXPECT_EQ(form->State(), pf::DataSetState::Browse);
  EXPECT_FALSE(form->AreaActive());
  EXPECT_EQ(QApplication::focusWidget(), form->bbtNew);
  EXPECT_EQ(form->dsUnidade->recordCount(), 2);
  EXPECT_EQ(committed("select count(*) from UNIDADE").toInt(), 2);
  EXPECT_EQ(committed(kLogCount).toInt(), 0);
}

}  // namespace
