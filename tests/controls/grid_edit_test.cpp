// Keys of the record grid and its in-place editor: Enter as Tab over the visible columns,
// on to the next record and appending after the last one; the edit button beside the
// editor and Ctrl+Enter.

#include "GridFixture.h"

#include "controls/CmButtons.h"
#include "controls/CmDBGridParts.h"
#include "platform/FormatSettings.h"

using grid_test::GridFixture;
using grid_test::kPeople;

namespace {

class GridKeys : public GridFixture {
 protected:
  void SetUp() override {
    GridFixture::SetUp();
    grid->Columns().Add("NOME", "Nome", 160);
    grid->Columns().Add("CIDADE", "Cidade", 120);
    grid->Columns().Add("SALARIO", "Salário", 100);
  }
  // The open editor; closed ones may linger until they are deleted.
  TCmGridEditor* editor() const {
    for (auto* found : grid->findChildren<TCmGridEditor*>())
      if (found->isVisible()) return found;
    return nullptr;
  }
  QPoint current() const { return {grid->currentIndex().row(), grid->currentIndex().column()}; }
};

TEST_F(GridKeys, EnterMovesLikeTabOnToTheNextRecordAndAppendsAfterTheLast) {
  showGrid();
  clickCell(0, 0);
  QTest::keyClick(grid, Qt::Key_Return);
  EXPECT_EQ(current(), QPoint(0, 1));
  QTest::keyClick(grid, Qt::Key_Enter);
  EXPECT_EQ(current(), QPoint(0, 2));
  QTest::keyClick(grid, Qt::Key_Return);
  EXPECT_EQ(current(), QPoint(1, 0));
  EXPECT_EQ(people->recNo(), 2);
  // A hidden column is passed over.
  grid->Columns()[1]->setVisible(false);
  QTest::keyClick(grid, Qt::Key_Return);
  EXPECT_EQ(current(), QPoint(1, 2));
  EXPECT_EQ(editor(), nullptr);
  // On the last cell of the last record Enter appends.
  people->last();
  QTest::keyClick(grid, Qt::Key_Return);
  EXPECT_EQ(people->state(), pf::DataSetState::Insert);
  EXPECT_EQ(grid->model()->rowCount(), kPeople + 1);
  EXPECT_EQ(current(), QPoint(kPeople, 0));
  people->cancel();
  EXPECT_EQ(grid->model()->rowCount(), kPeople);
  // A read-only grid does not append.
  grid->setReadOnly(true);
  people->last();
  QTest::keyClick(grid, Qt::Key_Return);
  EXPECT_EQ(people->state(), pf::DataSetState::Browse);
  EXPECT_EQ(current(), QPoint(kPeople - 1, 2));
}

TEST_F(GridKeys, EnterInTheEditorWritesMovesOnWithTheEditorOpenAndAppendsAtTheEnd) {
  showGrid();
  people->last();
  clickCell(kPeople - 1, 1);
  QTest::keyClick(grid, Qt::Key_F2);
  ASSERT_NE(editor(), nullptr);
  QTest::keyClick(editor(), Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(editor(), "Recife");
  QTest::keyClick(editor(), Qt::Key_Return);
  EXPECT_EQ(current(), QPoint(kPeople - 1, 2));
  ASSERT_NE(editor(), nullptr);
  EXPECT_EQ(people->state(), pf::DataSetState::Edit);
  EXPECT_EQ(people->fieldByName("CIDADE")->asString(), "Recife");
  // In a float field "." and "," both give the decimal separator.
  QTest::keyClick(editor(), Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(editor(), "1.2,5");
  const QChar separator = pf::formatSettings().decimalSeparator;
  EXPECT_EQ(editor()->text(), QString("1") + separator + "2" + separator + "5");
  editor()->clear();
  QTest::keyClicks(editor(), QString("7") + separator + "25");
  QTest::keyClick(editor(), Qt::Key_Return);
  // The record was posted and a new one appended, with the editor on its first column.
  EXPECT_EQ(people->state(), pf::DataSetState::Insert);
  EXPECT_EQ(current(), QPoint(kPeople, 0));
  ASSERT_NE(editor(), nullptr);
  QTest::keyClick(editor(), Qt::Key_Escape);
  EXPECT_EQ(editor(), nullptr);
  people->cancel();
  people->close();
  people->open();
  ASSERT_TRUE(people->locate("ID", kPeople));
  EXPECT_EQ(people->fieldByName("CIDADE")->asString(), "Recife");
  EXPECT_DOUBLE_EQ(people->fieldByName("SALARIO")->asFloat(), 7.25);
}

TEST_F(GridKeys, ARefusedValueKeepsTheEditorOnItsCell) {
  showGrid();
  clickCell(4, 2);
  QTest::keyClick(grid, Qt::Key_F2);
  ASSERT_NE(editor(), nullptr);
  QTest::keyClick(editor(), Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(editor(), "abc");
  QTest::keyClick(editor(), Qt::Key_Return);
  EXPECT_EQ(handled.size(), 1);
  EXPECT_EQ(current(), QPoint(4, 2));
  ASSERT_NE(editor(), nullptr);
  EXPECT_EQ(editor()->text(), "abc");
  // Corrected, it is written and Enter moves on.
  QTest::keyClick(editor(), Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(editor(), "12");
  QTest::keyClick(editor(), Qt::Key_Return);
  EXPECT_EQ(current(), QPoint(5, 0));
  EXPECT_EQ(handled.size(), 1);
  ASSERT_TRUE(people->locate("ID", 5));
  EXPECT_DOUBLE_EQ(people->fieldByName("SALARIO")->asFloat(), 12.0);
}

TEST_F(GridKeys, TheEditButtonSitsBesideTheEditorOfItsColumnAndRunsTheClickEvent) {
  grid->Columns()[1]->setHasEditButton(true);
  int clicks = 0;
  grid->OnEditButtonClick = [&](TCmDBGrid&) { ++clicks; };
  showGrid();
  TCmSpeedButton* button = grid->EditButtonProps().Button();
  clickCell(0, 0);
  QTest::keyClick(grid, Qt::Key_F2);
  ASSERT_NE(editor(), nullptr);
  EXPECT_FALSE(button->isVisible());
  QTest::keyClick(editor(), Qt::Key_Escape);

  clickCell(0, 1);
  QTest::keyClick(grid, Qt::Key_F2);
  ASSERT_NE(editor(), nullptr);
  ASSERT_TRUE(button->isVisible());
  const QRect cellRect = grid->visualRect(grid->model()->index(0, 1));
  const QRect edit = editor()->geometry();
  EXPECT_EQ(edit.width(), cellRect.width() - 20);
  EXPECT_EQ(button->geometry(), QRect(edit.right() + 1, edit.top(), 20, grid->MyRowHeight()));
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_EQ(clicks, 1);
  // Ctrl+Enter clicks it too, in the editor and in the grid.
  QTest::keyClick(editor(), Qt::Key_Return, Qt::ControlModifier);
  EXPECT_EQ(clicks, 2);
  QTest::keyClick(editor(), Qt::Key_Escape);
  EXPECT_FALSE(button->isVisible());
  QTest::keyClick(grid, Qt::Key_Return, Qt::ControlModifier);
  EXPECT_EQ(clicks, 3);
  EXPECT_EQ(current(), QPoint(0, 1));
  clickCell(0, 0);
  QTest::keyClick(grid, Qt::Key_Return, Qt::ControlModifier);
  EXPECT_EQ(clicks, 3);
}

TEST(GridEditButton, TheKindSetsTheButtonsFontColourAndAGlyphMakesItCustom) {
  TCmDBGrid grid;
  TGridEditButton& props = grid.EditButtonProps();
  struct Case {
    TGridButtonKind kind;
    QColor colour;
  } cases[] = {
      {TGridButtonKind::bkRed, QColor(255, 0, 0)},
      {TGridButtonKind::bkYellow, QColor(255, 255, 0)},
      {TGridButtonKind::bkBlue, QColor(0, 0, 255)},
      {TGridButtonKind::bkBlack, QColor(0, 0, 0)},
      {TGridButtonKind::bkGreen, QColor(0, 255, 0)},
  };
  for (const Case& c : cases) {
    props.setButtonKind(c.kind);
    EXPECT_EQ(props.Button()->palette().color(QPalette::ButtonText), c.colour);
  }
  EXPECT_TRUE(props.Button()->font().bold());
  EXPECT_TRUE(props.Button()->font().underline());
  EXPECT_EQ(props.Button()->width(), 20);
  QImage glyph(16, 16, QImage::Format_ARGB32);
  glyph.fill(Qt::green);
  props.setGlyph(glyph);
  EXPECT_EQ(props.ButtonKind(), TGridButtonKind::bkCustom);
  // A custom kind leaves the colour as it was.
  props.setButtonKind(TGridButtonKind::bkCustom);
  EXPECT_EQ(props.Button()->palette().color(QPalette::ButtonText), QColor(0, 255, 0));
}

}  // namespace
