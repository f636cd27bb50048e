// The record grid over a real dataset: what it shows, how its cursor and the dataset's
// follow each other, and that showing rows never touches the dataset.

#include "GridFixture.h"

#include "controls/CmDBGridModel.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QSignalSpy>

#include <stdexcept>

using grid_test::GridFixture;
using grid_test::kPeople;

namespace {

TEST_F(GridFixture, ShowsEveryRowWithAColumnPerVisibleField) {
  showGrid();
  ASSERT_EQ(grid->model()->rowCount(), kPeople);
  ASSERT_EQ(grid->Columns().Count(), 5);
  EXPECT_TRUE(grid->Columns().DefaultColumns());
  EXPECT_EQ(grid->Columns()[1]->Field(), people->findField("NOME"));
  EXPECT_EQ(grid->model()->headerData(1, Qt::Horizontal).toString(), "NOME");
  EXPECT_EQ(cell(0, 1), QString::fromUtf8("João Araújo"));
  EXPECT_EQ(cell(1, 1), "O'Brien");
  EXPECT_EQ(cell(2, 2), QString::fromUtf8("São Paulo"));
  EXPECT_EQ(cell(kPeople - 1, 0), "300");
  EXPECT_EQ(people->recNo(), 1);
}

TEST_F(GridFixture, ColumnsBoundByNameWithTitlesWidthsAndVisibility) {
  grid->Columns().Add("NOME", "Nome", 180);
  TCmColumn* city = grid->Columns().Add("CIDADE", "Cidade");
  TCmColumn* missing = grid->Columns().Add("NAO_EXISTE", "Nada");
  showGrid();
  EXPECT_FALSE(grid->Columns().DefaultColumns());
  ASSERT_EQ(grid->model()->columnCount(), 3);
  EXPECT_EQ(grid->model()->headerData(0, Qt::Horizontal).toString(), "Nome");
  EXPECT_EQ(grid->columnWidth(0), 180);
  EXPECT_EQ(city->Field(), people->findField("CIDADE"));
  EXPECT_EQ(missing->Field(), nullptr);
  EXPECT_EQ(cell(1, 0), "O'Brien");
  EXPECT_EQ(cell(1, 2), "");
  city->setVisible(false);
  EXPECT_TRUE(grid->isColumnHidden(1));
  // Reopening binds the columns to the new fields.
  people->close();
  EXPECT_EQ(grid->model()->rowCount(), 0);
  people->open();
  EXPECT_EQ(city->Field(), people->findField("CIDADE"));
  EXPECT_EQ(grid->model()->rowCount(), kPeople);
  EXPECT_TRUE(grid->isColumnHidden(1));
}

TEST_F(GridFixture, AClickMovesTheDataSetAndTheDataSetMovesTheCurrentRow) {
  showGrid();
  clickCell(5, 1);
  EXPECT_EQ(people->recNo(), 6);
  EXPECT_EQ(grid->currentIndex().row(), 5);
  EXPECT_EQ(grid->currentIndex().column(), 1);
  ASSERT_TRUE(people->locate("ID", 250));
  EXPECT_EQ(grid->currentIndex().row(), 249);
  EXPECT_EQ(grid->currentIndex().column(), 1);
  people->first();
  EXPECT_EQ(grid->currentIndex().row(), 0);
  // Arrow keys move the dataset too.
  QTest::keyClick(grid, Qt::Key_Down);
  QTest::keyClick(grid, Qt::Key_Down);
  EXPECT_EQ(people->recNo(), 3);
}

}  // namespace

namespace {

// A click on another row posts the record being edited; when the post fails the record
// stays in edit and the view goes back to it.
TEST_F(GridFixture, AClickElsewhereThatCannotPostLeavesTheViewOnTheRecordInEdit) {
  showGrid();
  ASSERT_TRUE(people->locate("ID", 3));
  people->edit();
  people->fieldByName("CIDADE")->setText("Recife");
  people->beforePost = [](pf::DataSet&) { throw std::runtime_error("cidade bloqueada"); };
  clickCell(8, 1);
  EXPECT_EQ(handled, QStringList{"cidade bloqueada"});
  EXPECT_EQ(people->state(), pf::DataSetState::Edit);
  EXPECT_EQ(people->fieldByName("ID")->asInteger(), 3);
  EXPECT_TRUE(QTest::qWaitFor([&] { return grid->currentIndex().row() == 2; }));
  EXPECT_EQ(cell(2, 2), "Recife");
  // Once it can post, the next click moves on.
  people->beforePost = nullptr;
  clickCell(8, 1);
  EXPECT_EQ(people->state(), pf::DataSetState::Browse);
  EXPECT_EQ(people->fieldByName("ID")->asInteger(), 9);
  EXPECT_EQ(grid->currentIndex().row(), 8);
  EXPECT_EQ(cell(2, 2), "Recife");
}

}  // namespace

namespace {

TEST_F(GridFixture, AnEmptyDataSetShowsNoRowsOrdersAndAppendsItsFirstRecordOnEnter) {
  reopen("select P.ID, P.NOME, P.CIDADE from PESSOA P where P.ID < 0 order by P.ID");
  grid->setActiveOrderBy(true);
  showGrid();
  EXPECT_EQ(grid->model()->rowCount(), 0);
  EXPECT_EQ(grid->CurrentRow(), -1);
  painted();
  clickTitle(1);
  EXPECT_TRUE(people->active());
  EXPECT_EQ(people->OrderByFields(), "PESSOA.NOME ASC");
  EXPECT_TRUE(handled.isEmpty()) << handled.join('\n').toStdString();
  QTest::keyClick(grid, Qt::Key_Return);
  EXPECT_EQ(people->state(), pf::DataSetState::Insert);
  EXPECT_EQ(grid->model()->rowCount(), 1);
  EXPECT_EQ(grid->currentIndex().row(), 0);
  people->cancel();
  EXPECT_EQ(grid->model()->rowCount(), 0);
  // Typing starts the first record too, the key in the editor of the first column.
  QTest::keyClick(grid, 'R');
  EXPECT_EQ(people->state(), pf::DataSetState::Insert);
  auto* editor = grid->findChild<QLineEdit*>("InplaceEditor");
  ASSERT_NE(editor, nullptr);
  EXPECT_TRUE(editor->isVisible());
  EXPECT_EQ(editor->text(), "R");
  EXPECT_EQ(grid->currentIndex(), grid->model()->index(0, 0));
  QTest::keyClick(editor, Qt::Key_Escape);
  people->cancel();
  // A read-only grid starts nothing.
  grid->setReadOnly(true);
  QTest::keyClick(grid, Qt::Key_Return);
  QTest::keyClick(grid, 'R');
  EXPECT_EQ(people->state(), pf::DataSetState::Browse);
  EXPECT_EQ(grid->model()->rowCount(), 0);
}

}  // namespace
