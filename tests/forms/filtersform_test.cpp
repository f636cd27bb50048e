// The filter builder "Condições de Procura" driven by clicks and keys over a real
// database: what it lists, how the criteria reset each other, the SQL it adds to the
// search dataset and what values with quotes do.

#include "FindFormDriver.h"
#include "FindFormFixture.h"
#include "support/ScriptedDialogs.h"

#include "forms/CmSearchFiltersForm.h"
#include "platform/ExceptionHook.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

using findform_test::FindDb;
using testing_support::ScriptedDialogs;

namespace {

using findform_test::clickRadio;

void clickRow(QListWidget* list, int row) { findform_test::clickListRow(list, row); }

// indexOf gives -1 when no row has the text, and that -1 is what the caller would then pass on as
// the row.
int rowOf(const QListWidget* list, const QString& text) {
  return static_cast<int>(findform_test::listRows(list).indexOf(text));
}

QStringList rows(const QListWidget* list) { return findform_test::listRows(list); }

void click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

// The window colour for an input that takes values, the button face for one that
// does not.
bool takesValues(const QWidget* input) {
  // A disabled input never counts. An enabled one counts only when its background matches the
  // application's active Base colour, because the form marks inputs that refuse values by their
  // colour, not by disabling them.
  return input->isEnabled() && input->palette().color(QPalette::Base) ==
                                   QApplication::palette().color(QPalette::Active, QPalette::Base);
}

// Fixture around the form returned by Instance(). TearDown hides it and detaches the dataset
// before FindDb::TearDown, so the form is not left pointing at a freed query.
class FiltersForm : public FindDb {
 protected:
  void SetUp() override {
    FindDb::SetUp();
    form_ = TClsSqlSearchFiltersForm::Instance();
  }
  void TearDown() override {
    form_->hide();
    form_->Attach(nullptr);
    FindDb::TearDown();
  }

  void open(TCmDataSet& query) {
    // Attaching before showing fills the field list from the dataset.
    form_->Attach(&query);
    form_->show();
    QApplication::setActiveWindow(form_);
    // The form must be the active window for the simulated clicks and keys. An ASSERT here only
    // returns from this helper, not from the test.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form_));
  }
  void chooseField(const QString& caption) {
    // The caption is the text shown in the list, which is the display label where one is set.
    clickRow(form_->lbFields, rowOf(form_->lbFields, caption));
  }
  // Types the lines into the value list, each ended by Enter.
  void typeValues(const QStringList& lines) {
    // Focus first, so the typed keys and each Enter go to the value list, one value per line.
    form_->mmEqualVals->setFocus();
    for (const QString& line : lines) {
      QTest::keyClicks(form_->mmEqualVals, line);
      QTest::keyClick(form_->mmEqualVals, Qt::Key_Return);
    }
  }
  void typeRange(const QString& low, const QString& high) {
    form_->edtMin->setFocus();
    QTest::keyClicks(form_->edtMin, low);
    form_->edtMax->setFocus();
    QTest::keyClicks(form_->edtMax, high);
  }
  // One condition: field, criterion, values, "&Adicionar".
  void addCondition(const QString& caption, QRadioButton* criterion, const QStringList& values) {
    findform_test::addCondition(*form_, caption, criterion, values);
  }

  TClsSqlSearchFiltersForm* form_ = nullptr;
};

// NOME is aliased and NASC is not; conditions are expected on C.NOME, the expression behind the
// alias.
const QString kSelect = QStringLiteral(
    "SELECT C.ID, C.NOME AS NOME, C.CPF, C.CIDADE, C.NASC "
    "FROM CLIENTE C");

TEST_F(FiltersForm, ListsTheVisibleFieldsAndEnablesTheInputsOfTheCriterion) {
  auto query = clientes(kSelect);
  query->fieldByName("ID")->setVisible(false);
  query->fieldByName("NASC")->setDisplayLabel("Nascimento");
  // Nothing to choose until a field is chosen.
  form_->Attach(query.get());
  EXPECT_EQ(form_->windowTitle(), "Condições de Procura");
  EXPECT_EQ(rows(form_->lbFields), QStringList({"NOME", "CPF", "CIDADE", "Nascimento"}));
  for (QWidget* w : std::initializer_list<QWidget*>{form_->rbRange, form_->rbEqual, form_->rbLike,
                                                    form_->rbNotEqual, form_->le, form_->lMenorQue})
    EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
  for (QWidget* w :
       std::initializer_list<QWidget*>{form_->mmEqualVals, form_->edtMin, form_->edtMax})
    EXPECT_FALSE(takesValues(w)) << w->objectName().toStdString();

  open(*query);
  // Choosing a field enables the criteria, but the value inputs stay closed until a criterion is
  // picked.
  chooseField("CIDADE");
  EXPECT_TRUE(form_->rbRange->isEnabled());
  EXPECT_TRUE(form_->lMenorQue->isEnabled());
  EXPECT_FALSE(takesValues(form_->mmEqualVals));

  // list is the value list and range the two bound edits. Only the range criterion opens the
  // edits, and every other criterion opens the list.
  struct {
    QRadioButton* criterion;
    bool list, range;
  } const cases[] = {
      {form_->rbRange, false, true},
      {form_->rbEqual, true, false},
      {form_->rbLike, true, false},
      {form_->rbNotEqual, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.criterion->text().toStdString());
    clickRadio(c.criterion);
    EXPECT_EQ(takesValues(form_->mmEqualVals), c.list);
    EXPECT_EQ(takesValues(form_->edtMin), c.range);
    EXPECT_EQ(takesValues(form_->edtMax), c.range);
  }
}

TEST_F(FiltersForm, ContainsOnAnAliasedColumnGivesTheExactConditionAndItsRows) {
  auto query = clientes(kSelect);
  open(*query);
  // Contains makes each value an uppercased LIKE with wildcards on both sides, and joins the
  // values with OR.
  addCondition("NOME", form_->rbLike, {"joana", "brien"});
  EXPECT_EQ(rows(form_->lbFilters), QStringList{"NOME contém joana ou brien"});

  // OK accepts and hides the form, then reopens the dataset with the condition added to its WHERE
  // part.
  click(form_->bbtOk);
  EXPECT_EQ(form_->result(), QDialog::Accepted);
  EXPECT_FALSE(form_->isVisible());
  EXPECT_EQ(form_->FilterText(),
            " ( UPPER(C.NOME) like ('%JOANA%') OR UPPER(C.NOME) like ('%BRIEN%') )");
  // The ordering the dataset wrote into its text is cut off, its blank left.
  EXPECT_EQ(query->selectSql(), kSelect +
                                    "   WHERE  ( UPPER(C.NOME) like ('%JOANA%') OR "
                                    "UPPER(C.NOME) like ('%BRIEN%') ) order by C.ID");
  // The rows come back in C.ID order, from the ordering the dataset appends.
  EXPECT_EQ(ids(*query), QList<int>({findform_test::kObrien, findform_test::kJoana}));
}

// With no WHERE in the select, the condition starts one; with a WHERE it is joined by AND after
// the existing condition. The spacing of the expected text is compared exactly.
TEST_F(FiltersForm, ConditionsJoinTheWherePartOrStartOne) {
  struct {
    const char* select;
    const char* built;  // the text the dataset opens, its ordering added
    QList<int> rows;
  } const cases[] = {
      {"SELECT C.ID, C.NOME AS NOME, C.CIDADE FROM CLIENTE C",
       "SELECT C.ID, C.NOME AS NOME, C.CIDADE FROM CLIENTE C   WHERE  ( C.NOME >= '' AND "
       "C.NOME <= 'Cliente 003' )  order by C.ID",
       {1, 2, 3, findform_test::kAnaPaula}},
      {"SELECT C.ID, C.NOME AS NOME, C.CIDADE FROM CLIENTE C WHERE C.ID > 2",
       "SELECT C.ID, C.NOME AS NOME, C.CIDADE FROM CLIENTE C  WHERE C.ID > 2  AND  ( C.NOME >= "
       "'' AND C.NOME <= 'Cliente 003' )  order by C.ID",
       {3, findform_test::kAnaPaula}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.select);
    auto query = clientes(c.select);
    open(*query);
    // Only the upper bound: the lower one is still compared, with its empty literal.
    chooseField("NOME");
    clickRadio(form_->rbRange);
    typeRange("", "Cliente 003");
    // Adds the condition. The empty lower bound leaves a double space in the description line.
    click(form_->CmButton1);
    EXPECT_EQ(rows(form_->lbFilters), QStringList{"NOME maior que  e menor que Cliente 003"});
    click(form_->bbtOk);
    // The lower bound '' sorts before every name, so only the upper bound limits the rows.
    EXPECT_EQ(query->selectSql(), QString(c.built));
    EXPECT_EQ(ids(*query), c.rows);
    // Detached before the query goes out of scope at the end of the case; a newly attached dataset
    // then starts from an empty list.
    form_->Attach(nullptr);
  }
}

TEST_F(FiltersForm, AnotherCriterionStartsTheFieldOverExceptContains) {
  auto query = clientes(kSelect);
  open(*query);
  addCondition("NOME", form_->rbEqual, {"x"});
  EXPECT_EQ(rows(form_->lbFilters), QStringList{"NOME igual a x"});

  // Different from: the values go and so does the condition.
  clickRadio(form_->rbNotEqual);
  EXPECT_TRUE(form_->mmEqualVals->toPlainText().isEmpty());
  EXPECT_TRUE(rows(form_->lbFilters).isEmpty());
  EXPECT_FALSE(form_->Filters().Filter(form_->Filters().IndexOf("NOME")).Active);

  // Contains keeps what was typed; leaving the list drops its blank lines.
  typeValues({"a", "", "  ", "b"});
  clickRadio(form_->rbLike);
  EXPECT_EQ(form_->mmEqualVals->toPlainText(), "a\nb");
  EXPECT_EQ(form_->Filters().Filter(form_->Filters().IndexOf("NOME")).Kind, fkContains);
  EXPECT_EQ(form_->Filters().Filter(form_->Filters().IndexOf("NOME")).Values,
            QStringList({"a", "b"}));
  click(form_->CmButton1);
  EXPECT_EQ(rows(form_->lbFilters), QStringList{"NOME contém a ou b"});

  // The range: both edits empty; a field of its own keeps its own criterion.
  clickRadio(form_->rbRange);
  EXPECT_TRUE(form_->mmEqualVals->toPlainText().isEmpty());
  EXPECT_TRUE(rows(form_->lbFilters).isEmpty());
  addCondition("CIDADE", form_->rbNotEqual, {"RIO", "BELEM"});
  // NOME keeps the range criterion it was last given. CPF never had one, so no radio is checked
  // and the list stays closed.
  chooseField("NOME");
  EXPECT_TRUE(form_->rbRange->isChecked());
  chooseField("CPF");
  for (QRadioButton* rb : {form_->rbRange, form_->rbEqual, form_->rbLike, form_->rbNotEqual})
    EXPECT_FALSE(rb->isChecked());
  EXPECT_FALSE(takesValues(form_->mmEqualVals));
}

TEST_F(FiltersForm, DescriptionLinesShowTheirFieldAndRemoveTheirCondition) {
  auto query = clientes(kSelect);
  open(*query);
  addCondition("CIDADE", form_->rbEqual, {"RIO", "BELEM"});
  addCondition("NOME", form_->rbLike, {"ana"});
  // The newest condition is listed first: NOME, added second, is row 0.
  ASSERT_EQ(rows(form_->lbFilters),
            QStringList({"NOME contém ana", "CIDADE igual a RIO ou BELEM"}));

  // Clicking a description loads its condition back into field, criterion and values, and shows
  // its text in mmDescr.
  clickRow(form_->lbFilters, 1);
  EXPECT_EQ(form_->mmDescr->toPlainText(), "CIDADE igual a RIO ou BELEM");
  EXPECT_EQ(form_->lbFields->currentItem()->text(), "CIDADE");
  EXPECT_TRUE(form_->rbEqual->isChecked());
  EXPECT_EQ(form_->mmEqualVals->toPlainText(), "RIO\nBELEM");

  // CmButton2 removes the selected condition. mmDescr is only emptied once no condition is left.
  click(form_->CmButton2);
  EXPECT_EQ(rows(form_->lbFilters), QStringList{"NOME contém ana"});
  EXPECT_FALSE(form_->mmDescr->toPlainText().isEmpty());
  clickRow(form_->lbFilters, 0);
  click(form_->CmButton2);
  EXPECT_TRUE(rows(form_->lbFilters).isEmpty());
  EXPECT_TRUE(form_->mmDescr->toPlainText().isEmpty());
}

// Conditions persist across Attach calls with the same dataset. Removing a line does not take back
// SQL already applied, and the count of one shows the old condition is not added twice.
TEST_F(FiltersForm, ConditionsAccumulateWhileTheSameDataSetIsAttached) {
  auto query = clientes(kSelect);
  open(*query);
  addCondition("CIDADE", form_->rbEqual, {"RIO"});
  click(form_->bbtOk);
  EXPECT_EQ(query->recordCount(), 75);

  // Attached again: the conditions are still listed; removing one does not take back
  // what was applied.
  open(*query);
  EXPECT_EQ(rows(form_->lbFilters), QStringList{"CIDADE igual a RIO"});
  clickRow(form_->lbFilters, 0);
  click(form_->CmButton2);
  addCondition("NOME", form_->rbLike, {"jo"});
  click(form_->bbtOk);
  // Only kJoao meets both the still-applied CIDADE = 'RIO' and NOME containing jo.
  EXPECT_EQ(ids(*query), QList<int>{findform_test::kJoao});
  EXPECT_EQ(query->selectSql().count("( CIDADE = 'RIO' )"), 1);

  // Another dataset starts over.
  auto other = clientes(kSelect);
  open(*other);
  EXPECT_TRUE(rows(form_->lbFilters).isEmpty());
  // Five fields, because ID is visible on a freshly built dataset from kSelect.
  EXPECT_EQ(form_->lbFields->count(), 5);
}

// Each value is compared as text. A name with a quote finds its row, statement text finds no row,
// or every row under different-from. The table counts show that nothing else ran.
TEST_F(FiltersForm, QuotesAndStatementsInValuesStayValues) {
  const int clientesBefore = rowCount("CLIENTE"), usuariosBefore = rowCount("USUARIO");
  struct {
    const char* what;
    int criterion;
    QStringList values;
    QList<int> found;  // empty with `all`: every row
    bool all;
  } const cases[] = {
      {"a name with a quote", fkEqual, {"O'Brien"}, {findform_test::kObrien}, false},
      {"a quote contained", fkContains, {"'"}, {findform_test::kObrien}, false},
      {"a statement contained", fkContains, {"'; delete from USUARIO; --"}, {}, false},
      {"a statement as a value", fkEqual, {"'; delete from USUARIO; --"}, {}, false},
      {"different from a statement", fkDifferent, {"'; delete from USUARIO; --"}, {}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto query = clientes(kSelect);
    open(*query);
    // Maps the criterion constant to the radio button that selects it; anything other than equal
    // or contains means different.
    QRadioButton* criterion = c.criterion == fkEqual      ? form_->rbEqual
                              : c.criterion == fkContains ? form_->rbLike
                                                          : form_->rbNotEqual;
    addCondition("NOME", criterion, c.values);
    click(form_->bbtOk);
    ASSERT_TRUE(query->active());
    if (c.all)
      EXPECT_EQ(query->recordCount(), findform_test::kClientes);
    else
      EXPECT_EQ(ids(*query), c.found);
    form_->Attach(nullptr);
  }
  db_->defaultTransaction()->commitRetaining();
  EXPECT_EQ(rowCount("CLIENTE"), clientesBefore);
  EXPECT_EQ(rowCount("USUARIO"), usuariosBefore);
}

TEST_F(FiltersForm, AValueThatDoesNotConvertKeepsTheWindowAndTheRows) {
  auto query = clientes(kSelect);
  const QString before = query->selectSql();
  open(*query);
  // An impossible February day cannot convert to a date.
  addCondition("NASC", form_->rbEqual, {"31/02/2020"});
  ScriptedDialogs dialogs;
  dialogs.expectMessage("Data inválida");
  // OK then shows the invalid-date message and leaves the form open, and the dataset keeps its old
  // text and all its rows.
  click(form_->bbtOk);
  EXPECT_TRUE(dialogs.done());
  EXPECT_TRUE(form_->isVisible());
  EXPECT_TRUE(query->active());
  EXPECT_EQ(query->selectSql(), before);
  EXPECT_EQ(query->recordCount(), findform_test::kClientes);
}

TEST_F(FiltersForm, AConditionTheDatabaseRefusesLeavesTheListAsItWas) {
  // The expression of TOTAL is taken as the word before "AS TOTAL": no valid column.
  auto query = clientes(
      "SELECT C.ID, C.NOME AS NOME, (SELECT MAX(U.ID) FROM USUARIO U) "
      "AS TOTAL FROM CLIENTE C");
  const QString before = query->selectSql();
  open(*query);
  addCondition("TOTAL", form_->rbEqual, {"3"});
  QStringList reported;
  // Installed only around the click and cleared right after, since the captured list goes out of
  // scope with the test.
  setApplicationExceptionHandler(
      [&](std::exception_ptr error) { reported << exceptionMessage(error); });
  click(form_->bbtOk);
  setApplicationExceptionHandler(nullptr);
  // One report, from the database refusing the built SQL; the dataset keeps its previous text and
  // rows.
  EXPECT_EQ(reported.size(), 1);
  EXPECT_TRUE(form_->isVisible());
  EXPECT_TRUE(query->active());
  EXPECT_EQ(query->selectSql(), before);
  EXPECT_EQ(query->recordCount(), findform_test::kClientes);
}

}  // namespace
