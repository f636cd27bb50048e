// The locate window over the caller's own dataset, run as the lookup edits run it and
// worked with real keys and clicks.

#include "FindFormDriver.h"
#include "FindFormFixture.h"

#include "forms/CmLocateForm.h"
#include "platform/Errors.h"
#include "platform/MemoryData.h"

#include <QLabel>

using findform_test::FindDb;
using findform_test::runFindForm;
using findform_test::typeAndEnter;

namespace {

class LocateForm : public FindDb {
 protected:
  // Runs the locate window over `ds` listing `fields`.
  bool run(TCmDataSet& ds, const QString& fields,
           const std::function<void(TClsLocateForm&)>& work) {
    return runFindForm<TClsLocateForm>(&ds, fields, work);
  }
  static QString message(const TClsLocateForm& form) { return form.pnlMessage->Text(); }
};

TEST_F(LocateForm, TextsUnderTwoColumnsAreFoundInOneRowAndEnterKeepsTheFocus) {
  auto ds = clientes();
  ASSERT_EQ(id(*ds), 1);
  const bool confirmed = run(*ds, "NOME;CIDADE", [&](TClsLocateForm& form) {
    ASSERT_EQ(form.grdInput->ColCount(), 2);
    EXPECT_EQ(form.grdInput->Cells(0, 0), "NOME");
    EXPECT_EQ(form.grdInput->Cells(1, 0), "CIDADE");
    form.grdInput->Editor(0)->setFocus();
    QTest::keyClicks(form.grdInput->Editor(0), "jo");
    typeAndEnter(form.grdInput, 1, "belem");
    // João Araújo is in RIO; Joana Souza in BELEM.
    EXPECT_EQ(id(*ds), findform_test::kJoana);
    EXPECT_EQ(QApplication::focusWidget(), form.grdInput->Editor(1));
    EXPECT_TRUE(form.pnlMessage->isHidden());

    // The only match is the current row: found again, after passing the end.
    QTest::keyClick(form.grdInput->Editor(1), Qt::Key_Return);
    EXPECT_EQ(id(*ds), findform_test::kJoana);
    EXPECT_EQ(message(form), "Atingido o fim dos registros, continuando do início");
    EXPECT_TRUE(form.pnlMessage->imgFimRegistro->isVisibleTo(form.pnlMessage));
    EXPECT_FALSE(form.pnlMessage->imgNaoEncontrado->isVisibleTo(form.pnlMessage));

    // Backward from there: the beginning is passed.
    QTest::mouseClick(form.CmButton1, Qt::LeftButton);
    EXPECT_EQ(message(form), "Atingido o início dos registros, continuando do final");
    QTest::keyClick(form.grdInput->Editor(1), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_TRUE(form.isVisible());  // Ctrl+Enter in the input is no confirmation
    QTest::mouseClick(form.btOk, Qt::LeftButton);
  });
  EXPECT_TRUE(confirmed);
  EXPECT_EQ(id(*ds), findform_test::kJoana);
}

TEST_F(LocateForm, SearchEdgeCases) {
  auto ds = clientes();
  ds->setCurrentID(50);
  run(*ds, "NOME;CIDADE", [&](TClsLocateForm& form) {
    // Blanks only count as nothing typed; the cell is emptied.
    typeAndEnter(form.grdInput, 0, "   ");
    EXPECT_EQ(form.grdInput->Cells(0, 1), "");
    EXPECT_EQ(id(*ds), 50);
    EXPECT_TRUE(form.pnlMessage->isHidden());

    // Surrounding blanks are trimmed before the search; letter case does not count.
    typeAndEnter(form.grdInput, 0, "  cONCEIÇÃO ");
    EXPECT_EQ(form.grdInput->Cells(0, 1), "cONCEIÇÃO");
    EXPECT_EQ(id(*ds), findform_test::kConceicao);
    EXPECT_EQ(message(form), "Atingido o fim dos registros, continuando do início");

    // No match: the cursor stays, the not-found message and image.
    typeAndEnter(form.grdInput, 1, "RIO");
    EXPECT_EQ(id(*ds), findform_test::kConceicao);
    EXPECT_EQ(message(form), "Texto não encontrado");
    EXPECT_TRUE(form.pnlMessage->imgNaoEncontrado->isVisibleTo(form.pnlMessage));
    EXPECT_FALSE(form.pnlMessage->imgFimRegistro->isVisibleTo(form.pnlMessage));

    // A match ahead: no message; "&Limpar" empties the texts and the message line.
    QTest::mouseClick(form.btClear, Qt::LeftButton);
    EXPECT_EQ(form.grdInput->Texts(), QStringList({"", ""}));
    typeAndEnter(form.grdInput, 0, "o'brien");
    EXPECT_EQ(id(*ds), findform_test::kObrien);
    EXPECT_TRUE(form.pnlMessage->isHidden());
    QTest::mouseClick(form.btCancel, Qt::LeftButton);
  });
}

TEST_F(LocateForm, TheMessageLineDoesNotHideTheCurrentRecord) {
  auto ds = clientes();
  run(*ds, "NOME;CIDADE", [&](TClsLocateForm& form) {
    // Found below the rows shown: the list scrolls it to its last row.
    typeAndEnter(form.grdInput, 0, "MÜLLER");
    ASSERT_EQ(id(*ds), findform_test::kAngela);
    ASSERT_TRUE(form.pnlMessage->isHidden());
    ASSERT_TRUE(findform_test::currentRowInView(form.grdBrowse));
    // Then the line appears under the shorter list.
    typeAndEnter(form.grdInput, 1, "RIO");
    EXPECT_EQ(message(form), "Texto não encontrado");
    EXPECT_TRUE(findform_test::currentRowInView(form.grdBrowse));
  });
}

TEST_F(LocateForm, ArrowsInTheInputMoveTheRecordAndKeepTheFocus) {
  auto ds = clientes();
  ds->setCurrentID(10);
  run(*ds, "NOME", [&](TClsLocateForm& form) {
    QLineEdit* cell = form.grdInput->Editor(0);
    cell->setFocus();
    QTest::keyClicks(cell, "ab");
    QTest::keyClick(cell, Qt::Key_Down);
    QTest::keyClick(cell, Qt::Key_Down);
    EXPECT_EQ(id(*ds), 12);
    QTest::keyClick(cell, Qt::Key_Up);
    EXPECT_EQ(id(*ds), 11);
    EXPECT_EQ(QApplication::focusWidget(), cell);
    EXPECT_EQ(cell->text(), "ab");
    // With a modifier the arrow is no move.
    QTest::keyClick(cell, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(id(*ds), 11);
  });
}

TEST_F(LocateForm, AnExcludeListHidesItsFieldsAndEveryOtherColumnGetsAnInput) {
  auto ds = clientes();
  ds->fieldByName("NASC")->setDisplayLabel("Nascimento");
  run(*ds, "@NOME;CPF", [&](TClsLocateForm& form) {
    EXPECT_EQ(form.ColumnList(), QStringList({"ID", "CIDADE", "NASC", "SALDO"}));
    QStringList shown;
    for (int i = 0; i < form.grdBrowse->Columns().Count(); ++i)
      if (!form.grdBrowse->isColumnHidden(i)) shown << form.grdBrowse->Columns()[i]->FieldName();
    EXPECT_EQ(shown, form.ColumnList());
    ASSERT_EQ(form.grdInput->ColCount(), 4);
    EXPECT_EQ(form.grdInput->Cells(2, 0), "Nascimento");
    EXPECT_EQ(form.grdInput->columnWidth(1), form.grdBrowse->columnWidth(3));
    // Choosing an input column chooses its column in the record grid.
    form.grdInput->Editor(2)->setFocus();
    EXPECT_EQ(form.grdBrowse->SelectedColumn()->FieldName(), "NASC");
    // A date by its display text.
    typeAndEnter(form.grdInput, 2, "05/01/1980");
    EXPECT_EQ(id(*ds), 4);
  });
}

TEST_F(LocateForm, CloseReturnsToTheStartAndOkKeepsTheChoiceBothWithTheOrdering) {
  struct {
    const char* what;
    bool confirm;
    int end;
  } const cases[] = {
      {"Fechar", false, 20},
      {"OK", true, findform_test::kAngela},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto ds = clientes();
    ds->setCurrentID(20);
    const bool confirmed = run(*ds, "NOME;CIDADE", [&](TClsLocateForm& form) {
      // Ordered by name, descending: the input still follows the columns.
      findform_test::clickTitle(form.grdBrowse, "NOME");
      findform_test::clickTitle(form.grdBrowse, "NOME");
      EXPECT_EQ(ds->OrderByFields(), "CLIENTE.NOME DESC");
      EXPECT_EQ(form.ColumnList(), QStringList({"NOME", "CIDADE"}));
      EXPECT_EQ(form.grdInput->ColCount(), 2);
      EXPECT_TRUE(
          form.grdBrowse->isColumnHidden(form.grdBrowse->Columns().ColumnByField("CPF")->Index()));
      typeAndEnter(form.grdInput, 0, "ngela m");
      EXPECT_EQ(id(*ds), findform_test::kAngela);
      QTest::mouseClick(c.confirm ? form.btOk : form.btCancel, Qt::LeftButton);
    });
    EXPECT_EQ(confirmed, c.confirm);
    EXPECT_EQ(ds->OrderByFields(), "CLIENTE.ID");
    EXPECT_EQ(ids(*ds).mid(0, 3), QList<int>({1, 2, 3}));
    EXPECT_EQ(id(*ds), c.end);
  }
}

TEST_F(LocateForm, DoubleClickChoosesUnlessATitleWasJustClicked) {
  auto ds = clientes();
  const bool confirmed = run(*ds, "NOME;CIDADE", [&](TClsLocateForm& form) {
    findform_test::clickTitle(form.grdBrowse, "NOME");
    ASSERT_TRUE(form.CmTimer->isActive());
    findform_test::doubleClickCell(form.grdBrowse, 2, "NOME");
    EXPECT_TRUE(form.isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form.CmTimer->isActive(); }, 2000));
    findform_test::doubleClickCell(form.grdBrowse, 2, "NOME");
    EXPECT_FALSE(form.isVisible());
  });
  EXPECT_TRUE(confirmed);
  // Ordered by name the third row is "Cliente 002".
  EXPECT_EQ(id(*ds), 2);

  // Over an empty dataset a double click closes.
  auto none = clientes("select * from CLIENTE where ID < 0");
  EXPECT_FALSE(run(*none, "NOME", [&](TClsLocateForm& form) {
    QTest::mouseDClick(form.grdBrowse->viewport(), Qt::LeftButton, {}, QPoint(20, 5));
    EXPECT_FALSE(form.isVisible());
  }));
}

TEST_F(LocateForm, CtrlEnterOnTheGridConfirms) {
  auto ds = clientes();
  EXPECT_TRUE(run(*ds, "NOME", [&](TClsLocateForm& form) {
    const QRect cell = form.grdBrowse->visualRect(form.grdBrowse->model()->index(3, 1));
    QTest::mouseClick(form.grdBrowse->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(QApplication::focusWidget(), form.grdBrowse);
    QTest::keyClick(form.grdBrowse, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_FALSE(form.isVisible());
  }));
  EXPECT_EQ(id(*ds), 4);
}

TEST_F(LocateForm, HighlightMarksTheTypedTextInItsColumnOnly) {
  auto ds = clientes();
  run(*ds, "NOME;CIDADE", [&](TClsLocateForm& form) {
    QTest::keyClicks(form.grdInput->Editor(0), "AN");
    ASSERT_TRUE(form.grdBrowse->CellHighlight());
    const auto marks = [&](const char* field, const QString& text) {
      return findform_test::highlightMarks(form.grdBrowse, field, text);
    };
    EXPECT_EQ(marks("NOME", "Ana Banana"), "^^...^^^^.");
    EXPECT_EQ(marks("CIDADE", "ANA"), "...");
  });
}

TEST_F(LocateForm, LookupFunctionAndOtherDataSets) {
  auto ds = clientes();
  testing_support::ScriptedDialogs dialogs;
  dialogs.expectDialog("ClsLocateForm", [](QDialog& d) {
    EXPECT_EQ(d.windowTitle(), "Clientes");
    return int(QDialog::Rejected);
  });
  LocateLookUpFunction()(ds.get(), "NOME", "Clientes", nullptr, QVariant());
  EXPECT_TRUE(dialogs.done());

  pf::MemoryData memory;
  try {
    TClsFindForm::Execute(&memory, "NOME", "Clientes", &TClsLocateForm::staticMetaObject);
    ADD_FAILURE() << "no error";
  } catch (const pf::Error& e) {
    EXPECT_EQ(e.message(), "LocateForm needs CmDataSet");
  }
}

}  // namespace
