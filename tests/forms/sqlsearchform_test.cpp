// The search window of the record forms, run as their search command runs it and
// worked with real keys and clicks: its own copy of the caller's select, the texts
// typed under the columns, the filter builder, and what reaches the caller.

#include "FindFormDriver.h"
#include "FindFormFixture.h"
#include "RegistrationForm.h"

#include "forms/CmSearchFiltersForm.h"
#include "forms/CmSqlSearchForm.h"
#include "platform/ExceptionHook.h"

#include <QLabel>

using findform_test::clickTitle;
using findform_test::FindDb;
using findform_test::RegistroCliente;
using findform_test::retype;
using findform_test::runFindForm;
using findform_test::typeAndEnter;
using testing_support::ScriptedDialogs;

namespace {

// Fixture over the FindDb test database; its helpers run the search window and read back what it
// shows.
class SqlSearchForm : public FindDb {
 protected:
  // Runs the form as the record forms' search command does, handing it to work while it is shown;
  // the result tells whether a record was confirmed. The registration meta-object and the scripted
  // dialogs are passed on in the order runFindForm takes them.
  bool run(TCmDataSet& ds, const QString& fields,
           const std::function<void(TClsSqlSearchForm&)>& work, ScriptedDialogs* dialogs = nullptr,
           const QMetaObject* registration = nullptr) {
    return runFindForm<TClsSqlSearchForm>(&ds, fields, work, registration, dialogs);
  }
  static QString message(const TClsSqlSearchForm& form) { return form.pnlMessage->Text(); }
  // Which image the message line shows: "wrap", "not found" or "".
  static QString image(const TClsSqlSearchForm& form) {
    // A hidden line gives an empty string; a shown line with exactly one image visible gives that
    // image's name, and any other combination gives "both".
    const TSearchMessageLine* line = form.pnlMessage;
    if (line->isHidden()) return {};
    const bool wrap = line->imgFimRegistro->isVisibleTo(line);
    const bool notFound = line->imgNaoEncontrado->isVisibleTo(line);
    return wrap && !notFound ? "wrap" : notFound && !wrap ? "not found" : "both";
  }
  // Field names of the grid columns that are not hidden, in column order, which is what the user
  // sees.
  static QStringList shownColumns(const TCmDBGrid* grid) {
    QStringList out;
    for (int i = 0; i < grid->Columns().Count(); ++i)
      if (!grid->isColumnHidden(i)) out << grid->Columns()[i]->FieldName();
    return out;
  }
};

// Alt + the button's letter, typed where the focus is; the button clicks once its
// pressed look is over.
void pressShortcut(QAbstractButton* button, Qt::Key letter) {
  // Alt+letter goes to whatever holds the focus, so the shortcut works from any widget. The button
  // first looks pressed and clicks only when isDown turns false, which is awaited for up to two
  // seconds.
  QTest::keyClick(QApplication::focusWidget(), letter, Qt::AltModifier);
  EXPECT_TRUE(button->isDown());
  EXPECT_TRUE(QTest::qWaitFor([&] { return !button->isDown(); }, 2000));
}

// Texts of the message line for wrapping forward, wrapping backward and finding nothing.
const QString kForward = QStringLiteral("Atingido o fim dos registros, continuando do início");
const QString kBackward = QStringLiteral("Atingido o início dos registros, continuando do final");
const QString kNotFound = QStringLiteral("Texto não encontrado");

TEST_F(SqlSearchForm, ListsItsOwnUpperCaseCopyOfTheCallersSelect) {
  auto ds = clientes(
      "select c.id, c.nome, c.cidade from CLIENTE c where c.nome <> 'Cliente 002' and c.id <= 5");
  // The caller sits on 3 while the copy opens on its first row, 1; the caller is still on 3 at the
  // end.
  ds->setCurrentID(3);
  run(*ds, "NOME;CIDADE", [&](TClsSqlSearchForm& form) {
    EXPECT_EQ(form.grdBrowse->DataSet(), form.Query);
    // The copy's SQL starts with the caller's statement upper-cased, and the form may append to
    // it, hence startsWith.
    EXPECT_TRUE(form.Query->selectSql().startsWith(
        "SELECT C.ID, C.NOME, C.CIDADE FROM CLIENTE C WHERE C.NOME <> 'Cliente 002' AND "
        "C.ID <= 5"))
        << form.Query->selectSql().toStdString();
    // The copy is ordered by the id, qualified with the table name.
    EXPECT_EQ(form.Query->OrderByFields(), "CLIENTE.ID");
    // The literal keeps its case: the copy leaves out the row the caller leaves out.
    EXPECT_EQ(ids(*form.Query), QList<int>({1, 3, 4, 5}));
    EXPECT_EQ(id(*form.Query), 1);
    EXPECT_EQ(form.Label1->text(),
              "Digite os desejados nas respectivas colunas e clique em 'Próximo' ou 'Anterior'");
    EXPECT_EQ(form.CmButton1->text(), "Fil&trar");
    // No registration form was given, so the register button stays hidden.
    EXPECT_FALSE(form.btCad->isVisible());
    EXPECT_EQ(form.CmStatusBar1->PanelText(0), "Tecle Ctrl+Enter para confirmar");
  });
  EXPECT_EQ(id(*ds), 3);
  // The caller's statement keeps its lower case, so only the copy was changed.
  EXPECT_TRUE(ds->selectSql().startsWith("select c.id"));
}

TEST_F(SqlSearchForm, ColumnsTakeTheCallersLooksAndTheFieldList) {
  // Each case holds the field list given to the form and the columns it must show. A leading "@"
  // names the fields to leave out, so all the others appear, hidden ones included; an empty list
  // keeps the caller's visible fields, here all but CIDADE and SALDO.
  struct {
    const char* fields;
    QStringList columns;
  } const cases[] = {
      {"NOME;CIDADE", {"NOME", "CIDADE"}},
      // Every field not named is shown, those the caller hides too.
      {"@NOME;CPF", {"ID", "CIDADE", "NASC", "SALDO"}},
      {"", {"ID", "NOME", "CPF", "NASC"}},  // the caller's own choice
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fields);
    auto ds = clientes();
    // Looks set on the caller that the copy must take over: a label, two hidden fields and a
    // get-text handler.
    ds->fieldByName("NASC")->setDisplayLabel("Nascimento");
    ds->fieldByName("CIDADE")->setVisible(false);
    ds->fieldByName("SALDO")->setVisible(false);
    // Formats the stored digits as xxx.xxx.xxx-xx, so 00000000001 becomes 000.000.000-01, as
    // checked below.
    ds->fieldByName("CPF")->onGetText = [](pf::Field& f, QString& text, bool) {
      const QString d = f.asString();
      text = d.left(3) + '.' + d.mid(3, 3) + '.' + d.mid(6, 3) + '-' + d.mid(9);
    };
    run(*ds, c.fields, [&](TClsSqlSearchForm& form) {
      EXPECT_EQ(form.ColumnList(), c.columns);
      EXPECT_EQ(shownColumns(form.grdBrowse), c.columns);
      // The input grid has one column per shown list column, titled and sized like it.
      ASSERT_EQ(form.grdInput->ColCount(), c.columns.size());
      for (int i = 0; i < form.grdInput->ColCount(); ++i) {
        EXPECT_EQ(form.grdInput->Cells(i, 0), form.grdBrowse->Columns()[i]->TitleCaption());
        EXPECT_EQ(form.grdInput->columnWidth(i), form.grdBrowse->columnWidth(i));
      }
      if (const qsizetype nasc = c.columns.indexOf("NASC"); nasc >= 0) {
        // Header row 0 of the input shows the caller's label rather than the field name.
        EXPECT_EQ(form.grdInput->Cells(static_cast<int>(nasc), 0), "Nascimento");
      }
      // The caller's get-text handler shows and finds the copy's values.
      if (const qsizetype cpf = c.columns.indexOf("CPF"); cpf >= 0) {
        EXPECT_EQ(form.Query->fieldByName("CPF")->displayText(), "000.000.000-01");
        // Typing the formatted text finds row 7, so the search compares displayed text rather than
        // stored digits.
        typeAndEnter(form.grdInput, static_cast<int>(cpf), "000.000.000-07");
        EXPECT_EQ(id(*form.Query), 7);
      }
    });
  }
}

TEST_F(SqlSearchForm, TypedTextsJumpToTheRowsHoldingThemWithTheirMessages) {
  auto ds = clientes();
  run(*ds, "NOME;CIDADE", [&](TClsSqlSearchForm& form) {
    TCmDataSet& query = *form.Query;
    QLineEdit* nome = form.grdInput->Editor(0);
    QLineEdit* cidade = form.grdInput->Editor(1);
    EXPECT_EQ(QApplication::focusWidget(), nome);  // "&Limpar" ran on show

    // Blanks only are nothing typed: the cell is emptied and nothing moves.
    typeAndEnter(form.grdInput, 0, "   ");
    EXPECT_EQ(nome->text(), "");
    EXPECT_EQ(id(query), 1);
    EXPECT_EQ(image(form), "");

    // Trimmed in place, letter case aside; a match ahead shows no message.
    typeAndEnter(form.grdInput, 0, " joÃO ");
    EXPECT_EQ(nome->text(), "joÃO");
    EXPECT_EQ(id(query), findform_test::kJoao);
    EXPECT_EQ(image(form), "");
    EXPECT_EQ(QApplication::focusWidget(), nome);

    // The only match is the current row: found again, after passing the end.
    QTest::keyClick(nome, Qt::Key_Return);
    EXPECT_EQ(id(query), findform_test::kJoao);
    EXPECT_EQ(message(form), kForward);
    EXPECT_EQ(image(form), "wrap");

    // Backward: past the beginning to the last match, then the one before it.
    retype(form.grdInput, 0, "ana");
    // CmButton2 runs the backward search, and the focus returns to the name input afterwards.
    QTest::mouseClick(form.CmButton2, Qt::LeftButton);
    EXPECT_EQ(id(query), findform_test::kAnaPaula);
    EXPECT_EQ(message(form), kBackward);
    EXPECT_EQ(QApplication::focusWidget(), nome);
    QTest::mouseClick(form.CmButton2, Qt::LeftButton);
    EXPECT_EQ(id(query), findform_test::kJoana);
    EXPECT_EQ(image(form), "");
    // btLocate searches forward again, from kJoana to kAnaPaula without passing the end.
    QTest::mouseClick(form.btLocate, Qt::LeftButton);
    EXPECT_EQ(id(query), findform_test::kAnaPaula);
    EXPECT_EQ(image(form), "");

    // Both texts in one row: none. The cursor stays, the focus returns to the input.
    typeAndEnter(form.grdInput, 1, "rio");
    EXPECT_EQ(id(query), findform_test::kAnaPaula);
    EXPECT_EQ(message(form), kNotFound);
    EXPECT_EQ(image(form), "not found");
    EXPECT_EQ(QApplication::focusWidget(), cidade);
    // The line under the list does not hide the current record.
    EXPECT_TRUE(findform_test::currentRowInView(form.grdBrowse));

    // "&Limpar" empties the texts and the message line and focuses the input.
    QTest::mouseClick(form.btClear, Qt::LeftButton);
    EXPECT_EQ(form.grdInput->Texts(), QStringList({"", ""}));
    EXPECT_EQ(image(form), "");
    EXPECT_TRUE(form.grdInput->InputFocused());

    // A quote and accents are plain text.
    typeAndEnter(form.grdInput, 0, "o'b");
    EXPECT_EQ(id(query), findform_test::kObrien);
    EXPECT_EQ(message(form), kForward);
    // A text with an accented capital still finds kAngela's row.
    retype(form.grdInput, 0, "MÜLLER");
    QTest::keyClick(nome, Qt::Key_Return);
    EXPECT_EQ(id(query), findform_test::kAngela);

    // Nothing typed: the command does nothing, the focus stays in the grid.
    QTest::mouseClick(form.btClear, Qt::LeftButton);
    // Clicks the list's second row to put the focus in the grid, where the shortcut is then
    // pressed.
    const QModelIndex second = form.grdBrowse->model()->index(1, 0);
    form.grdBrowse->scrollTo(second);
    const QRect cell = form.grdBrowse->visualRect(second);
    QTest::mouseClick(form.grdBrowse->viewport(), Qt::LeftButton, {}, cell.center());
    const int row = id(query);
    ASSERT_EQ(QApplication::focusWidget(), form.grdBrowse);
    // Alt+P with no text typed leaves both the row and the focus as they were.
    pressShortcut(form.btLocate, Qt::Key_P);
    EXPECT_EQ(id(query), row);
    EXPECT_EQ(QApplication::focusWidget(), form.grdBrowse);
    EXPECT_EQ(image(form), "");
    // With a text it searches and focuses the input.
    form.grdInput->setCells(1, 1, "belem");
    pressShortcut(form.btLocate, Qt::Key_P);
    EXPECT_NE(id(query), row);
    // The lower-case "belem" finds the upper-case BELEM.
    EXPECT_EQ(query.fieldByName("CIDADE")->asString(), "BELEM");
    EXPECT_TRUE(form.grdInput->InputFocused());

    // The caller is untouched until a record is confirmed.
    EXPECT_EQ(id(*ds), 1);
    // Cancelling leaves the caller on its row 1.
    QTest::mouseClick(form.btCancel, Qt::LeftButton);
  });
  EXPECT_EQ(id(*ds), 1);
}

TEST_F(SqlSearchForm, ArrowsMoveTheListAndCtrlEnterInTheInputConfirms) {
  auto ds = clientes();
  // The caller starts on 40, and only confirming moves it.
  ds->setCurrentID(40);
  const bool confirmed = run(*ds, "NOME;CIDADE", [&](TClsSqlSearchForm& form) {
    QLineEdit* cidade = form.grdInput->Editor(1);
    cidade->setFocus();
    // Choosing an input column chooses the same column of the list.
    EXPECT_EQ(form.grdBrowse->SelectedIndex(), 1);
    QTest::keyClicks(cidade, "re");
    // Down and Up in the input move the list one row at a time, from 1 to 3 and back to 2, while
    // the typed text stays as it is.
    QTest::keyClick(cidade, Qt::Key_Down);
    QTest::keyClick(cidade, Qt::Key_Down);
    EXPECT_EQ(id(*form.Query), 3);
    QTest::keyClick(cidade, Qt::Key_Up);
    EXPECT_EQ(id(*form.Query), 2);
    // Shift+Down does not move the list.
    QTest::keyClick(cidade, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(id(*form.Query), 2);
    EXPECT_EQ(QApplication::focusWidget(), cidade);
    EXPECT_EQ(cidade->text(), "re");
    EXPECT_EQ(id(*ds), 40);

    form.grdInput->Editor(0)->setFocus();
    EXPECT_EQ(form.grdBrowse->SelectedIndex(), 0);
    // Ctrl+Enter in an input confirms and closes the form; the caller then lands on the list's
    // current row, 2.
    QTest::keyClick(form.grdInput->Editor(0), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_FALSE(form.isVisible());
  });
  EXPECT_TRUE(confirmed);
  EXPECT_EQ(id(*ds), 2);
}

TEST_F(SqlSearchForm, TypedTextsAreBoldInEveryCellOfTheirColumn) {
  auto ds = clientes();
  run(*ds, "NOME;CIDADE", [&](TClsSqlSearchForm& form) {
    QTest::keyClicks(form.grdInput->Editor(0), "AN");
    form.grdInput->Editor(1)->setFocus();
    QTest::keyClicks(form.grdInput->Editor(1), "e");
    ASSERT_TRUE(form.grdBrowse->CellHighlight());
    // In the mark strings below, ^ lines up with a character drawn bold. "Ana Banana" marks "An"
    // at 0–1 and "an" at 5–6 and 7–8, whatever the case.
    const auto marks = [&](const char* field, const QString& text) {
      return findform_test::highlightMarks(form.grdBrowse, field, text);
    };
    EXPECT_EQ(marks("NOME", "Ana Banana"), "^^...^^^^.");
    EXPECT_EQ(marks("NOME", "Joana Souza"), "..^^.......");
    // A single letter marks each occurrence: the two E's of RECIFE at 1 and 5, and nothing in RIO.
    EXPECT_EQ(marks("CIDADE", "RECIFE"), ".^...^");
    EXPECT_EQ(marks("CIDADE", "RIO"), "...");
  });
}

TEST_F(SqlSearchForm, LeavingPutsTheCallerOnTheChoiceOrLeavesItWithItsOrdering) {
  struct {
    const char* what;
    // confirm tells whether leaving counts as a choice, doubleClick leaves by a double click
    // instead of a button, and end is the caller's id afterwards.
    bool confirm, doubleClick;
    int end;
  } const cases[] = {
      {"&Fechar", false, false, 20},
      {"&OK", true, false, findform_test::kAngela},
      {"double click", true, true, findform_test::kAngela},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto ds = clientes();
    ds->setCurrentID(20);
    const bool confirmed = run(*ds, "NOME;CIDADE", [&](TClsSqlSearchForm& form) {
      // The titles order the copy, not the caller; the input follows the columns.
      clickTitle(form.grdBrowse, "NOME");
      // A second click on the same title turns the order descending.
      clickTitle(form.grdBrowse, "NOME");
      EXPECT_EQ(form.Query->OrderByFields(), "CLIENTE.NOME DESC");
      EXPECT_EQ(ds->OrderByFields(), "CLIENTE.ID");
      EXPECT_EQ(form.ColumnList(), QStringList({"NOME", "CIDADE"}));
      EXPECT_EQ(shownColumns(form.grdBrowse), QStringList({"NOME", "CIDADE"}));
      typeAndEnter(form.grdInput, 0, "ngela m");
      EXPECT_EQ(id(*form.Query), findform_test::kAngela);
      if (c.doubleClick) {
        // The double click is sent only after the form's timer has stopped, waiting up to two
        // seconds.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !form.CmTimer->isActive(); }, 2000));
        findform_test::doubleClickCell(form.grdBrowse, form.grdBrowse->CurrentRow(), "NOME");
      } else {
        QTest::mouseClick(c.confirm ? form.btOk : form.btCancel, Qt::LeftButton);
      }
      EXPECT_FALSE(form.isVisible());
    });
    EXPECT_EQ(confirmed, c.confirm);
    // Fechar keeps the caller on 20; OK and a double click both move it to kAngela.
    EXPECT_EQ(id(*ds), c.end);
    EXPECT_EQ(ds->OrderByFields(), "CLIENTE.ID");
    // The caller's rows are still in id order, starting 1, 2, 3.
    EXPECT_EQ(ids(*ds).mid(0, 3), QList<int>({1, 2, 3}));
  }
}

TEST_F(SqlSearchForm, FilterConditionsNarrowTheListAndAccumulateWhileItIsOpen) {
  auto ds = clientes();
  ds->fieldByName("CIDADE")->setDisplayLabel("Cidade");
  ScriptedDialogs dialogs;
  const bool confirmed = run(
      *ds, "NOME;CIDADE",
      [&](TClsSqlSearchForm& form) {
        // Queues the builder's script before the click that opens it; the builder lists the fields
        // by their labels.
        findform_test::expectFilterBuilder(dialogs, [](TClsSqlSearchFiltersForm& builder) {
          EXPECT_EQ(findform_test::listRows(builder.lbFields), QStringList({"NOME", "Cidade"}));
          findform_test::addCondition(builder, "Cidade", builder.rbEqual, {"RIO"});
          QTest::mouseClick(builder.bbtOk, Qt::LeftButton);
        });
        QTest::mouseClick(form.CmButton1, Qt::LeftButton);
        // Only the rows with city RIO remain, 75 of them.
        EXPECT_EQ(form.Query->recordCount(), 75);
        // The reopened copy has its columns set up again, and the search runs on it.
        EXPECT_EQ(form.ColumnList(), QStringList({"NOME", "CIDADE"}));
        EXPECT_EQ(form.grdBrowse->Columns().ColumnByField("CIDADE")->TitleCaption(), "Cidade");
        // Among the RIO rows, "o" first matches kJoao.
        typeAndEnter(form.grdInput, 0, "o");
        EXPECT_EQ(id(*form.Query), findform_test::kJoao);

        // Cancelled: nothing changes; the condition is still listed.
        findform_test::expectFilterBuilder(dialogs, [](TClsSqlSearchFiltersForm& builder) {
          EXPECT_EQ(findform_test::listRows(builder.lbFilters), QStringList{"Cidade igual a RIO"});
          QTest::mouseClick(builder.bbtCancel, Qt::LeftButton);
        });
        QTest::mouseClick(form.CmButton1, Qt::LeftButton);
        EXPECT_EQ(form.Query->recordCount(), 75);

        // Removing it from the list does not take back what was applied.
        findform_test::expectFilterBuilder(dialogs, [](TClsSqlSearchFiltersForm& builder) {
          // The RIO narrowing stays applied after its line is removed, so the new NOME condition
          // leaves only kJoao's row.
          findform_test::clickListRow(builder.lbFilters, 0);
          QTest::mouseClick(builder.CmButton2, Qt::LeftButton);
          findform_test::addCondition(builder, "NOME", builder.rbLike, {"jo"});
          QTest::mouseClick(builder.bbtOk, Qt::LeftButton);
        });
        QTest::mouseClick(form.CmButton1, Qt::LeftButton);
        EXPECT_EQ(ids(*form.Query), QList<int>{findform_test::kJoao});
        QTest::mouseClick(form.btOk, Qt::LeftButton);
      },
      &dialogs);
  EXPECT_TRUE(confirmed);
  EXPECT_EQ(id(*ds), findform_test::kJoao);
  // The caller's rows were never filtered.
  EXPECT_EQ(ds->recordCount(), findform_test::kClientes);

  // Closing released the builder: the next window starts over.
  ASSERT_NE(TClsSqlSearchFiltersForm::Existing(), nullptr);
  // The single builder instance survives, but it holds no dataset and no conditions.
  EXPECT_EQ(TClsSqlSearchFiltersForm::Existing()->DataSet(), nullptr);
  EXPECT_EQ(TClsSqlSearchFiltersForm::Existing()->Filters().Count(), 0);
  run(*ds, "NOME", [&](TClsSqlSearchForm& form) {
    EXPECT_EQ(form.Query->recordCount(), findform_test::kClientes);
  });
}

TEST_F(SqlSearchForm, FilterValuesWithQuotesOrStatementsOnlyFindOrMissRows) {
  // Row counts taken beforehand, to show that no statement inside a value ran.
  const int clientesBefore = rowCount("CLIENTE"), usuariosBefore = rowCount("USUARIO");
  struct {
    const char* value;
    QList<int> found;
  } const cases[] = {
      {"O'Brien", {findform_test::kObrien}},
      {"'; delete from USUARIO; --", {}},
      {"' or '' = '", {}},
  };
  // Each value is compared as a plain string: only the row with the quoted name matches, and the
  // others find nothing.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    auto ds = clientes();
    ScriptedDialogs dialogs;
    run(
        *ds, "NOME;CIDADE",
        [&](TClsSqlSearchForm& form) {
          findform_test::expectFilterBuilder(dialogs, [&](TClsSqlSearchFiltersForm& builder) {
            findform_test::addCondition(builder, "NOME", builder.rbEqual, {c.value});
            QTest::mouseClick(builder.bbtOk, Qt::LeftButton);
          });
          QTest::mouseClick(form.CmButton1, Qt::LeftButton);
          // The query still opened, so the quotes did not break the statement.
          ASSERT_TRUE(form.Query->active());
          EXPECT_EQ(ids(*form.Query), c.found);
        },
        &dialogs);
  }
  // Commits so the counts read below see any change the filters might have made.
  db_->defaultTransaction()->commitRetaining();
  EXPECT_EQ(rowCount("CLIENTE"), clientesBefore);
  EXPECT_EQ(rowCount("USUARIO"), usuariosBefore);
}

TEST_F(SqlSearchForm, TheCallersParametersAreCopiedAtEveryOpen) {
  auto ds = clientes("select * from CLIENTE where CIDADE = :CIDADE");
  ds->close();
  // The caller is reopened with RECIFE bound to :CIDADE.
  ds->setParam("CIDADE", "RECIFE");
  ds->open();
  ScriptedDialogs dialogs;
  run(
      *ds, "NOME;CIDADE",
      [&](TClsSqlSearchForm& form) {
        // The copy opened with the same value, giving 75 rows.
        EXPECT_EQ(form.Query->recordCount(), 75);
        findform_test::expectFilterBuilder(dialogs, [](TClsSqlSearchFiltersForm& builder) {
          findform_test::addCondition(builder, "NOME", builder.rbLike, {"a"});
          QTest::mouseClick(builder.bbtOk, Qt::LeftButton);
        });
        QTest::mouseClick(form.CmButton1, Qt::LeftButton);
        // The reopened, filtered copy still carries the parameter, so only RECIFE rows with "a" in
        // the name come back, in this order.
        EXPECT_EQ(ids(*form.Query), QList<int>({findform_test::kConceicao, findform_test::kAngela,
                                                findform_test::kAnaPaula}));
      },
      &dialogs);
}

TEST_F(SqlSearchForm, ParametersThatCannotBeCopiedAreAnInternalError) {
  // The parameter is in the ORDER BY part, which a filter drops from the copy.
  auto ds = clientes(
      "select C.ID, C.NOME, C.CIDADE from CLIENTE C order by iif(C.ID = :PRIMEIRO, 0, 1), C.ID",
      "");
  ds->close();
  ds->setParam("PRIMEIRO", findform_test::kObrien);
  ds->open();
  ScriptedDialogs dialogs;
  QStringList reported;
  // Collects the message of each exception the application handler receives instead of showing it.
  setApplicationExceptionHandler(
      [&](std::exception_ptr error) { reported << exceptionMessage(error); });
  run(
      *ds, "NOME;CIDADE",
      [&](TClsSqlSearchForm& form) {
        EXPECT_EQ(id(*form.Query), findform_test::kObrien);
        const QString before = form.Query->selectSql();
        findform_test::expectFilterBuilder(dialogs, [&](TClsSqlSearchFiltersForm& builder) {
          findform_test::addCondition(builder, "CIDADE", builder.rbEqual, {"RIO"});
          QTest::mouseClick(builder.bbtOk, Qt::LeftButton);
          // OK failed, so the builder is still open and is cancelled by hand.
          EXPECT_TRUE(builder.isVisible());
          QTest::mouseClick(builder.bbtCancel, Qt::LeftButton);
        });
        QTest::mouseClick(form.CmButton1, Qt::LeftButton);
        // The list is the one it was.
        EXPECT_EQ(form.Query->selectSql(), before);
        // The failed filter left the copy unfiltered and on the same row.
        EXPECT_EQ(form.Query->recordCount(), findform_test::kClientes);
        EXPECT_EQ(id(*form.Query), findform_test::kObrien);
      },
      &dialogs);
  // Removes the handler before other tests run.
  setApplicationExceptionHandler(nullptr);
  // Exactly one report was made, carrying the generic internal-error message.
  EXPECT_EQ(reported, QStringList{"Erro interno - Favor entrar em contato com a KelvoSolutions"});
}

TEST_F(SqlSearchForm, ARecordRegisteredHereIsListedChosenAndReachesTheCaller) {
  // The registration form works on this test's database.
  RegistroCliente::database = db_.get();
  auto ds = clientes();
  ds->setCurrentID(20);
  ScriptedDialogs dialogs;
  const bool confirmed = run(
      *ds, "NOME;CIDADE",
      [&](TClsSqlSearchForm& form) {
        // Once a registration form is given, the register button appears below Filtrar.
        ASSERT_TRUE(form.btCad->isVisible());
        EXPECT_LT(form.CmButton1->y(), form.btCad->y());  // "Fil&trar" above it
        // Scripts the registration dialog: it registers id 301 and returns the dialog's result as
        // its outcome.
        dialogs.expectDialog("RegistroCliente", [](QDialog& d) {
          auto& registration = static_cast<RegistroCliente&>(d);
          registration.show();
          registration.Register(301, "Zélia O'Hara", "RIO");
          return registration.result();
        });
        QTest::mouseClick(form.btCad, Qt::LeftButton);
        // The copy is reopened with the new record and placed on it.
        EXPECT_EQ(form.Query->recordCount(), findform_test::kClientes + 1);
        EXPECT_EQ(id(*form.Query), 301);
        EXPECT_EQ(form.ColumnList(), QStringList({"NOME", "CIDADE"}));
        QTest::mouseClick(form.btOk, Qt::LeftButton);
      },
      &dialogs, &RegistroCliente::staticMetaObject);
  EXPECT_TRUE(confirmed);
  // The caller did not hold the new record until it was reopened at the end.
  EXPECT_EQ(id(*ds), 301);
  // The caller's order is unchanged after the reopen.
  EXPECT_EQ(ds->OrderByFields(), "CLIENTE.ID");
}

}  // namespace
