// What the record grid paints: alternating records, the highlighted current row, the
// focused column's title, second lines; and that painting and scrolling the view never
// move, fire or post the dataset, while only a change of the rows resets the view.

#include "GridFixture.h"

#include "controls/CmDBGridModel.h"

#include <QScrollBar>
#include <QSignalSpy>

using grid_test::GridFixture;
using grid_test::kPeople;

namespace {

// The colour a cell is painted with, read near its right edge (past a left-aligned text).
QColor cellColour(const TCmDBGrid& grid, const QImage& image, int row, int column) {
  // Reads three pixels in from the cell's right edge, on its vertical middle, so a left-aligned
  // text rarely covers the sampled pixel; the image must use the same coordinates as visualRect,
  // those of the viewport.
  const QRect r = grid.visualRect(grid.model()->index(row, column));
  return image.pixelColor(r.right() - 3, r.center().y());
}

// Whether any pixel of the rectangle differs from `background`: something is drawn there.
bool drawnIn(const QImage& image, const QRect& rect, const QColor& background) {
  // The bounds are inclusive and the scan stops at the first differing pixel; an empty rectangle
  // has bottom above top, so the loops never run and the answer is false.
  for (int y = rect.top(); y <= rect.bottom(); ++y)
    for (int x = rect.left(); x <= rect.right(); ++x)
      if (image.pixelColor(x, y) != background) return true;
  return false;
}

// Record 1 (view row 0) takes the alternate colour, so records 1, 3 and 5 are alternate and 2, 4
// and 6 plain; the locate makes record 4 (view row 3) current.
TEST_F(GridFixture, OddRecordsTakeTheAlternateColourAndTheCurrentRowIsHighlighted) {
  grid->Columns().Add("ID", "ID", 60);
  grid->Columns().Add("CIDADE", "Cidade", 200);
  grid->setRowAlternate(true);
  grid->setColor(Qt::white);
  showGrid();
  ASSERT_TRUE(people->locate("ID", 4));
  // The alternate colour is the grid's default RowAlternateColor, which the next check confirms.
  const QColor alternate(0xEA, 0xEA, 0xEA), plain(Qt::white);
  const QColor highlight = grid->palette().color(QPalette::Highlight);
  EXPECT_EQ(grid->RowAlternateColor(), alternate);
  // Each case pairs a setting of editingSelectRow with the colours expected in the city column,
  // which is never the current column here.
  struct Case {
    bool editingSelectRow;
    QColor records[6];  // records 1 to 6, the city column; record 4 is the current one
  } cases[] = {
      {true, {alternate, plain, alternate, highlight, alternate, plain}},
      // Only the current cell (the ID column) is highlighted then.
      {false, {alternate, plain, alternate, plain, alternate, plain}},
  };
  for (const Case& c : cases) {
    grid->setEditingSelectRow(c.editingSelectRow);
    // The image is painted again after each setting, so every case reads what that setting draws.
    const QImage image = painted();
    for (int row = 0; row < 6; ++row)
      EXPECT_EQ(cellColour(*grid, image, row, 1), c.records[row])
          << "record " << row + 1 << " editingSelectRow " << c.editingSelectRow;
    // In both cases the current cell itself, row 3 of the ID column, is highlighted; only the rest
    // of the row differs.
    EXPECT_EQ(cellColour(*grid, image, 3, 0), highlight);
  }
  // Without RowAlternate every record has the grid's colour.
  grid->setRowAlternate(false);
  // With alternation off, records 1 and 3, which were alternate before, come out in the grid's
  // plain white.
  const QImage image = painted();
  EXPECT_EQ(cellColour(*grid, image, 0, 1), plain);
  EXPECT_EQ(cellColour(*grid, image, 2, 1), plain);
}

// The click selects record 2 and the control-click adds record 5, which also becomes current.
TEST_F(GridFixture, RecordsSelectedInAMultiSelectGridKeepTheSelectionColours) {
  grid->Columns().Add("ID", "ID", 60);
  grid->Columns().Add("CIDADE", "Cidade", 200);
  grid->setRowAlternate(true);
  grid->setColor(Qt::white);
  grid->setOptions(grid->Options() | TGridOption::dgMultiSelect);
  showGrid();
  clickCell(1, 1);
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ControlModifier, cellPoint(4, 1));
  EXPECT_EQ(people->recNo(), 5);
  // The expected selection is the bookmarks of view rows 1 and 4, in the order they were clicked.
  const QList<pf::Bookmark> selected{people->viewRowBookmark(1), people->viewRowBookmark(4)};
  EXPECT_EQ(grid->SelectedRows(), selected);
  // A move by code keeps what the user selected.
  ASSERT_TRUE(people->locate("ID", 8));
  EXPECT_EQ(grid->SelectedRows(), selected);
  const QColor alternate(0xEA, 0xEA, 0xEA), plain(Qt::white);
  const QColor highlight = grid->palette().color(QPalette::Highlight);
  const QImage image = painted();
  // Records 2 and 5 stay highlighted as selected, record 8 is highlighted as current after the
  // locate, and the others keep their alternating colours (record 4 is even, so plain).
  const QColor records[8] = {alternate, highlight, alternate, plain,
                             highlight, plain,     alternate, highlight};
  for (int row = 0; row < 8; ++row)
    EXPECT_EQ(cellColour(*grid, image, row, 1), records[row]) << "record " << row + 1;
}

// Red is the default focus title colour here: only the column holding the current cell shows it,
// and a column gets its own colour back when the cursor leaves.
TEST_F(GridFixture, TheFocusedColumnsTitleTakesFocusTitleColorUntilItIsLeft) {
  grid->Columns().Add("ID");
  grid->Columns().Add("NOME");
  grid->Columns().Add("CIDADE");
  showGrid();
  // The title's own colour is what a left column returns to; it must differ from red for the
  // comparisons to tell the two apart.
  const QColor own = grid->Columns()[1]->OriginalTitleFontColor();
  ASSERT_NE(own, QColor(Qt::red));
  const auto titleColours = [&] {
    QList<QColor> out;
    for (int c = 0; c < 3; ++c) out << grid->Columns()[c]->TitleFontColor();
    return out;
  };
  clickCell(2, 1);
  EXPECT_EQ(titleColours(), (QList<QColor>{own, Qt::red, own}));
  // The model reports the same colour through ForegroundRole, which is what the header paints
  // with.
  EXPECT_EQ(grid->model()->headerData(1, Qt::Horizontal, Qt::ForegroundRole).value<QColor>(),
            QColor(Qt::red));
  QTest::keyClick(grid, Qt::Key_Right);
  EXPECT_EQ(titleColours(), (QList<QColor>{own, own, Qt::red}));
  // A new focus title colour shows on the next move: after two Left presses column 0 takes blue,
  // and the columns left earlier keep their own colour.
  grid->setFocusTitleColor(Qt::blue);
  QTest::keyClick(grid, Qt::Key_Left);
  QTest::keyClick(grid, Qt::Key_Left);
  EXPECT_EQ(titleColours(), (QList<QColor>{Qt::blue, own, own}));
  // Whole-row selection has no focused column.
  grid->setOptions(grid->Options() | TGridOption::dgRowSelect);
  // In row selection a Right press changes no title, so column 0 keeps blue.
  QTest::keyClick(grid, Qt::Key_Right);
  EXPECT_EQ(titleColours(), (QList<QColor>{Qt::blue, own, own}));
}

// A column with a second line turns the grid read-only and multi-line, makes each row two text
// lines high and feeds the other field through SecondLineRole.
TEST_F(GridFixture, ASecondLineMakesTheGridReadOnlyTwoLinesHighAndDrawsTheOtherField) {
  grid->Columns().Add("NOME", "Nome", 200)->setSecondLine("CIDADE");
  grid->Columns().Add("SALARIO", "Salário", 100);
  grid->setColor(Qt::white);
  showGrid();
  EXPECT_TRUE(grid->ReadOnly());
  EXPECT_TRUE(grid->MultiLine());
  EXPECT_EQ(grid->Columns()[0]->SecondLineField(), people->findField("CIDADE"));
  EXPECT_EQ(grid->rowHeight(0), 2 * grid->MyRowHeight());
  EXPECT_EQ(grid->model()->index(0, 0).data(TCmDBGridModel::SecondLineRole).toString(),
            QString::fromUtf8("Brasília"));
  EXPECT_EQ(grid->model()->index(2, 0).data(TCmDBGridModel::SecondLineRole).toString(),
            QString::fromUtf8("São Paulo"));
  EXPECT_FALSE(grid->model()->flags(grid->model()->index(0, 0)) & Qt::ItemIsEditable);
  // Row 1 is not current: white cells, text on both lines of the name, one of the salary.
  const QImage image = painted();
  const QRect name = grid->visualRect(grid->model()->index(1, 0));
  const QRect salary = grid->visualRect(grid->model()->index(1, 1));
  // One text line's height splits each cell into an upper band for the column's field and a lower
  // band for the second line.
  const int line = grid->MyRowHeight();
  // The bands are cut two pixels short on the right, and the lower one also at the bottom, so
  // lines drawn on the cell's edges are not taken for text.
  EXPECT_TRUE(drawnIn(image, QRect(name.left(), name.top(), name.width() - 2, line), Qt::white));
  EXPECT_TRUE(
      drawnIn(image, QRect(name.left(), name.top() + line, name.width() - 2, line - 2), Qt::white));
  EXPECT_TRUE(
      drawnIn(image, QRect(salary.left(), salary.top(), salary.width() - 2, line), Qt::white));
  // The salary column has no second line, so its lower band stays white.
  EXPECT_FALSE(drawnIn(
      image, QRect(salary.left(), salary.top() + line, salary.width() - 2, line - 2), Qt::white));
  // The row height never shrinks below the font's needs; a smaller value is raised.
  grid->setMyRowHeight(3);
  EXPECT_GT(grid->MyRowHeight(), 3);
  EXPECT_EQ(grid->rowHeight(0), 2 * grid->MyRowHeight());
}

TEST_F(GridFixture, PaintingAndScrollingTheViewNeverMoveFireOrPostTheDataSet) {
  grid->Columns().Add("NOME")->setSecondLine("CIDADE");
  grid->Columns().Add("SALARIO");
  grid->Columns().Add("OBS");
  grid->setRowAlternate(true);
  showGrid();
  ASSERT_TRUE(people->locate("ID", 3));
  people->edit();
  people->fieldByName("NOME")->setText("Editada");
  int events = 0;
  const auto count = [&](pf::DataSet&) { ++events; };
  // One counter backs all four hooks, so any scroll or post fired by painting raises events above
  // zero.
  people->beforeScroll = people->afterScroll = people->beforePost = people->afterPost = count;
  QSignalSpy resets(grid->model(), &QAbstractItemModel::modelReset);
  QScrollBar* bar = grid->verticalScrollBar();
  // Without a scroll range the loop below would move nothing and the test would prove nothing.
  ASSERT_GT(bar->maximum(), 0);
  // Steps of 7 seldom land on the maximum, so the bottom is set on its own after the loop, then
  // the top again.
  for (int value = 0; value <= bar->maximum(); value += 7) {
    bar->setValue(value);
    painted();
  }
  bar->setValue(bar->maximum());
  painted();
  bar->setValue(0);
  painted();
  EXPECT_EQ(events, 0);
  EXPECT_EQ(people->state(), pf::DataSetState::Edit);
  EXPECT_TRUE(people->modified());
  EXPECT_EQ(people->fieldByName("ID")->asInteger(), 3);
  EXPECT_EQ(resets.count(), 0);
  // The row being edited shows its edited value, the others their own.
  EXPECT_EQ(cell(2, 0), "Editada");
  EXPECT_EQ(cell(1, 0), "O'Brien");
  people->cancel();
  EXPECT_EQ(cell(2, 0), QString::fromUtf8("Ângela Éboli"));
}

// Moving, locating, editing and posting keep the rows and cause no reset; append, cancel, close
// and open change the row count and each cause exactly one reset.
TEST_F(GridFixture, OnlyAChangeOfTheRowsResetsTheView) {
  showGrid();
  QSignalSpy resets(grid->model(), &QAbstractItemModel::modelReset);
  struct Step {
    const char* what;
    std::function<void()> run;
    int resets;
    int rows;
  } steps[] = {
      {"next", [&] { people->next(); }, 0, kPeople},
      {"locate", [&] { people->locate("ID", 250); }, 0, kPeople},
      {"edit and post",
       [&] {
         people->edit();
         people->fieldByName("CIDADE")->setText("Natal");
         people->post();
       },
       0, kPeople},
      {"append", [&] { people->append(); }, 1, kPeople + 1},
      {"cancel", [&] { people->cancel(); }, 1, kPeople},
      {"close", [&] { people->close(); }, 1, 0},
      {"open", [&] { people->open(); }, 1, kPeople},
  };
  for (const Step& s : steps) {
    // The spy is cleared before each step, so every count covers that step alone.
    resets.clear();
    s.run();
    EXPECT_EQ(resets.count(), s.resets) << s.what;
    EXPECT_EQ(grid->model()->rowCount(), s.rows) << s.what;
    // After close there is no current record, so the current row is checked only on an open
    // dataset with rows.
    if (people->active() && !people->isEmpty()) {
      EXPECT_EQ(grid->currentIndex().row(), people->currentViewRow()) << s.what;
    }
  }
  // The city posted in the third step is still there after close and open: record 250 shows it in
  // view row 249.
  ASSERT_TRUE(people->locate("ID", 250));
  EXPECT_EQ(cell(249, 2), "Natal");
}

}  // namespace
