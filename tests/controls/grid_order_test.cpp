// Title clicks on the record grid: the selected title, and the ordering that reorders the
// dataset itself (a reopen of the SQL dataset, a sort of the memory one) while the user
// stays on the record they were on.

#include "GridFixture.h"

#include "controls/CmDBGridParts.h"
#include "platform/MemoryData.h"

#include <QSignalSpy>

#include <stdexcept>

using grid_test::GridFixture;
using grid_test::kPeople;

namespace {

class GridOrder : public GridFixture {
 protected:
  void SetUp() override {
    GridFixture::SetUp();
    grid->setActiveOrderBy(true);
    grid->OnAfterOrderBy = [this](TCmDBGrid&) { ++ordered; };
  }
  // The dataset's ID at each of the first `count` rows of the grid.
  QStringList firstIds(int count) const {
    QStringList ids;
    for (int row = 0; row < count; ++row) ids << cell(row, 0);
    return ids;
  }
  int ordered = 0;
};

TEST_F(GridOrder, TitleClicksReorderTheDataSetFlipTheDirectionAndKeepTheRecord) {
  showGrid();
  ASSERT_TRUE(people->locate("ID", 150));
  struct Step {
    int column;
    bool ascending;
    const char* orderBy;
    const char* firstName;
    const char* secondName;
  } steps[] = {
      {1, true, "PESSOA.NOME ASC", "João Araújo", "O'Brien"},
      {1, false, "PESSOA.NOME DESC", "Ângela Éboli", "Zuleica Conceição"},
      {1, true, "PESSOA.NOME ASC", "João Araújo", "O'Brien"},
      // Another title starts ascending.
      {2, true, "PESSOA.CIDADE ASC", nullptr, nullptr},
      {2, false, "PESSOA.CIDADE DESC", nullptr, nullptr},
  };
  int clicks = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.orderBy);
    clickTitle(s.column);
    ++clicks;
    EXPECT_EQ(grid->OrderByAsc(), s.ascending);
    EXPECT_EQ(grid->OrderByField(), people->fields(s.column)->fieldName());
    EXPECT_EQ(people->OrderByFields(), s.orderBy);
    // The alias of the select, the direction, and the rows in that order on screen.
    const QString clause = QString::fromUtf8(s.orderBy).replace("PESSOA.", "P.");
    EXPECT_TRUE(people->selectSql().endsWith(" order by " + clause))
        << people->selectSql().toStdString();
    ASSERT_EQ(grid->model()->rowCount(), kPeople);
    if (s.firstName) {
      EXPECT_EQ(cell(0, 1), QString::fromUtf8(s.firstName));
      EXPECT_EQ(cell(1, 1), QString::fromUtf8(s.secondName));
    } else {
      const QString first = cell(0, 2), last = cell(kPeople - 1, 2);
      EXPECT_EQ(first, QString::fromUtf8(s.ascending ? "Brasília" : "São Paulo"));
      EXPECT_EQ(last, QString::fromUtf8(s.ascending ? "São Paulo" : "Brasília"));
    }
    // Still on the same record, and the grid's current row is that record's row.
    EXPECT_EQ(people->fieldByName("ID")->asInteger(), 150);
    EXPECT_EQ(grid->currentIndex().row(), people->currentViewRow());
    EXPECT_EQ(cell(grid->currentIndex().row(), 0), "150");
    EXPECT_EQ(ordered, clicks);
  }
  EXPECT_FALSE(people->controlsDisabled());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_TRUE(handled.isEmpty()) << handled.join('\n').toStdString();
}

// The search window makes its columns again after each ordering: the title-click event
// that follows gets the column as it is then, not the one that was clicked and is gone.
TEST_F(GridOrder, TheTitleClickEventGetsTheColumnAsItIsAfterTheOrdering) {
  showGrid();
  grid->OnAfterOrderBy = [this](TCmDBGrid& g) {
    ++ordered;
    g.Columns().RebuildColumns();
  };
  QStringList seen;
  grid->OnTitleClick = [&](TCmDBGrid& g, TCmColumn& column) {
    EXPECT_EQ(&column, g.Columns()[2]);
    seen << column.FieldName() + "@" + QString::number(column.Index());
  };
  clickTitle(2);
  clickTitle(2);
  EXPECT_EQ(seen, (QStringList{"CIDADE@2", "CIDADE@2"}));
  EXPECT_EQ(ordered, 2);
  EXPECT_FALSE(grid->OrderByAsc());
}

TEST_F(GridOrder, ClicksDoNotOrderWithoutActiveOrderByOrOnAColumnWithoutField) {
  grid->Columns().Add("ID");
  grid->Columns().Add("NOME");
  grid->Columns().Add("NAO_EXISTE", "Sem campo");
  showGrid();
  const QString select = people->selectSql();
  clickTitle(2);
  EXPECT_EQ(ordered, 0);
  EXPECT_TRUE(grid->OrderByField().isEmpty());
  grid->setActiveOrderBy(false);
  int titleClicks = 0;
  grid->OnTitleClick = [&](TCmDBGrid&, TCmColumn&) { ++titleClicks; };
  clickTitle(1);
  EXPECT_EQ(ordered, 0);
  EXPECT_EQ(titleClicks, 1);
  EXPECT_EQ(people->selectSql(), select);
  EXPECT_EQ(cell(0, 1), QString::fromUtf8("João Araújo"));
  EXPECT_EQ(cell(3, 1), QString::fromUtf8("Zuleica Conceição"));
}

// A value typed but not posted is not dropped by the reopen.
TEST_F(GridOrder, APendingEditIsPostedBeforeTheReopen) {
  showGrid();
  ASSERT_TRUE(people->locate("ID", 200));
  people->edit();
  people->fieldByName("NOME")->setText("Aaron");
  clickTitle(1);
  EXPECT_EQ(people->state(), pf::DataSetState::Browse);
  EXPECT_EQ(cell(0, 1), "Aaron");
  EXPECT_EQ(people->fieldByName("ID")->asInteger(), 200);
  people->close();
  people->open();
  ASSERT_TRUE(people->locate("ID", 200));
  EXPECT_EQ(people->fieldByName("NOME")->asString(), "Aaron");
}

TEST_F(GridOrder, AnOrderingErrorIsSwallowedWithTheControlsAndTheCursorBack) {
  showGrid();
  people->beforeOpen = [](pf::DataSet&) { throw std::runtime_error("sem conexão"); };
  clickTitle(1);
  EXPECT_FALSE(people->active());
  EXPECT_FALSE(people->controlsDisabled());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_TRUE(handled.isEmpty()) << handled.join('\n').toStdString();
  EXPECT_EQ(ordered, 0);
  EXPECT_EQ(grid->model()->rowCount(), 0);
  // The grid follows the dataset again once it opens.
  people->beforeOpen = nullptr;
  people->open();
  EXPECT_EQ(grid->model()->rowCount(), kPeople);
  EXPECT_EQ(cell(0, 1), QString::fromUtf8("João Araújo"));
}

// MODULO is also the end of USUARIO_MODULO: the order must use M, the alias of MODULO.
TEST_F(GridOrder, AJoinedSelectIsOrderedThroughTheAliasOfTheWholeTableName) {
  reopen(
      "select UM.ID, M.MODULO, UM.USUARIOID from USUARIO_MODULO UM, MODULO M "
      "where M.ID = UM.MODULOID");
  showGrid();
  ASSERT_EQ(people->findField("MODULO")->origin(), "MODULO.MODULO");
  clickTitle(1);
  ASSERT_TRUE(people->active());
  EXPECT_TRUE(people->selectSql().endsWith(" order by M.MODULO ASC"))
      << people->selectSql().toStdString();
  EXPECT_EQ((QStringList{cell(0, 1), cell(1, 1), cell(2, 1)}),
            (QStringList{"Acessos", "Estoque", "Vendas"}));
  clickTitle(1);
  EXPECT_EQ((QStringList{cell(0, 1), cell(1, 1), cell(2, 1)}),
            (QStringList{"Vendas", "Estoque", "Acessos"}));
  EXPECT_EQ(ordered, 2);
}

// An expression has no source column: the order text is empty and the title gets the
// flat mark.
TEST_F(GridOrder, AColumnWithoutOriginReopensWithoutNewOrderAndShowsTheFlatMark) {
  reopen("select P.ID, P.SALARIO * 2 as DOBRO from PESSOA P order by P.ID");
  showGrid();
  ASSERT_TRUE(people->findField("DOBRO")->origin().isEmpty());
  ASSERT_TRUE(people->locate("ID", 30));
  clickTitle(1);
  auto* header = static_cast<TCmDBGridHeader*>(grid->horizontalHeader());
  EXPECT_EQ(header->Mark(1), TCmDBGridHeader::OrderMark::Flat);
  EXPECT_EQ(header->Mark(0), TCmDBGridHeader::OrderMark::None);
  EXPECT_TRUE(people->OrderByFields().isEmpty());
  ASSERT_TRUE(people->active());
  EXPECT_EQ(cell(0, 0), "1");
  EXPECT_EQ(people->fieldByName("ID")->asInteger(), 30);
  EXPECT_EQ(ordered, 1);
}

TEST_F(GridOrder, AMemoryDataSetIsSortedAndGoesToItsFirstRecord) {
  pf::MemoryData memory;
  memory.addField("ID", pf::FieldType::Integer);
  memory.addField("NOME", pf::FieldType::String, 30);
  memory.open();
  const char* names[] = {"carla", "Bruno", "ana", "Élcio", "Davi"};
  for (int i = 0; i < 5; ++i) {
    memory.append();
    memory.fieldByName("ID")->setAsInteger(i + 1);
    memory.fieldByName("NOME")->setText(QString::fromUtf8(names[i]));
    memory.post();
  }
  source.setDataSet(&memory);
  showGrid();
  memory.last();
  const auto column = [&] {
    QStringList out;
    for (int row = 0; row < grid->model()->rowCount(); ++row) out << cell(row, 1);
    return out;
  };
  clickTitle(1);
  EXPECT_EQ(column().join(','), QString::fromUtf8("ana,Bruno,carla,Davi,Élcio"));
  EXPECT_EQ(memory.recNo(), 1);
  EXPECT_EQ(grid->currentIndex().row(), 0);
  EXPECT_EQ(grid->horizontalHeader()->model()->headerData(1, Qt::Horizontal).toString(), "NOME");
  clickTitle(1);
  EXPECT_EQ(column().join(','), QString::fromUtf8("Élcio,Davi,carla,Bruno,ana"));
  EXPECT_EQ(ordered, 2);
  EXPECT_FALSE(memory.controlsDisabled());
  source.setDataSet(people.get());
}

TEST_F(GridOrder, TheSelectedTitleTogglesAndMovesBetweenSelectableColumns) {
  grid->Columns().Add("ID");
  grid->Columns().Add("NOME")->setCanSelectTitle(true);
  grid->Columns().Add("CIDADE")->setCanSelectTitle(true);
  showGrid();
  auto* header = static_cast<TCmDBGridHeader*>(grid->horizontalHeader());
  struct Step {
    int column;
    QStringList selected;
  } steps[] = {
      {1, {"NOME"}}, {2, {"CIDADE"}},
      {2, {}},       {0, {}},  // a column that cannot be selected changes nothing
      {1, {"NOME"}}, {0, {"NOME"}},
  };
  for (const Step& s : steps) {
    clickTitle(s.column);
    EXPECT_EQ(grid->SelCols(), s.selected) << s.column;
    for (int c = 0; c < 3; ++c)
      EXPECT_EQ(header->TitleSelected(c), s.selected.contains(grid->Columns()[c]->FieldName()));
  }
}

// Only the ordered column's title is cut to leave room for "..." and the mark.
TEST_F(GridOrder, OnlyTheOrderedTitleIsShortenedAndMarked) {
  grid->Columns().Add("NOME", "Nome completo da pessoa", 70);
  grid->Columns().Add("CIDADE", "Cidade de nascimento", 70);
  grid->Columns().Add("SALARIO", "Sal", 70);
  showGrid();
  auto* header = static_cast<TCmDBGridHeader*>(grid->horizontalHeader());
  using Mark = TCmDBGridHeader::OrderMark;
  EXPECT_EQ(header->DisplayedTitle(0, 70), "Nome completo da pessoa");
  EXPECT_EQ(header->Mark(0), Mark::None);
  clickTitle(0);
  const QString cut = header->DisplayedTitle(0, 70);
  EXPECT_TRUE(cut.endsWith("...")) << cut.toStdString();
  EXPECT_TRUE(QString("Nome completo da pessoa").startsWith(cut.chopped(3)));
  const QFontMetrics metrics(grid->Columns()[0]->TitleFont());
  EXPECT_LE(metrics.horizontalAdvance(cut.chopped(3)) + metrics.horizontalAdvance("...") + 14, 70);
  EXPECT_EQ(header->Mark(0), Mark::Ascending);
  EXPECT_EQ(header->DisplayedTitle(1, 70), "Cidade de nascimento");
  EXPECT_EQ(header->Mark(1), Mark::None);
  // A short caption is not cut.
  clickTitle(2);
  EXPECT_EQ(header->DisplayedTitle(2, 70), "Sal");
  EXPECT_EQ(header->Mark(2), Mark::Ascending);
  EXPECT_EQ(header->DisplayedTitle(0, 70), "Nome completo da pessoa");
  clickTitle(2);
  EXPECT_EQ(header->Mark(2), Mark::Descending);
}

}  // namespace

namespace {

// Drags a title by the mouse onto the right part of another one.
void dragTitle(TCmDBGrid& grid, int from, int to) {
  QHeaderView* header = grid.horizontalHeader();
  QWidget* titles = header->viewport();
  const auto at = [&](int section, int part) {
    return QPoint(
        header->sectionViewportPosition(section) + header->sectionSize(section) * part / 4,
        header->height() / 2);
  };
  const QPoint start = at(from, 2), end = at(to, 3);
  QTest::mousePress(titles, Qt::LeftButton, {}, start);
  for (int step = 1; step <= 8; ++step) {
    const QPoint p = start + (end - start) * step / 8;
    QMouseEvent move(QEvent::MouseMove, p, titles->mapToGlobal(p), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(titles, &move);
  }
  QTest::mouseRelease(titles, Qt::LeftButton, {}, end);
}

TEST_F(GridFixture, ADraggedTitleMovesItsColumnUnlessCanMoveColumnsIsOff) {
  grid->Columns().Add("NOME", "Nome", 150);
  grid->Columns().Add("CIDADE", "Cidade", 120);
  grid->Columns().Add("SALARIO", "Salário", 100);
  showGrid();
  const auto order = [&] {
    QStringList names;
    for (int c = 0; c < grid->Columns().Count(); ++c) names << grid->Columns()[c]->FieldName();
    return names;
  };
  grid->setCanMoveColumns(false);
  dragTitle(*grid, 0, 2);
  EXPECT_EQ(order(), (QStringList{"NOME", "CIDADE", "SALARIO"}));
  grid->setCanMoveColumns(true);
  dragTitle(*grid, 0, 2);
  EXPECT_EQ(order(), (QStringList{"CIDADE", "SALARIO", "NOME"}));
  // The view shows the columns in their new order, each with its own cells.
  for (int c = 0; c < 3; ++c) EXPECT_EQ(grid->horizontalHeader()->visualIndex(c), c);
  EXPECT_EQ(cell(1, 2), "O'Brien");
  EXPECT_EQ(cell(1, 0), "Curitiba");
  EXPECT_EQ(grid->columnWidth(2), 150);
}

TEST_F(GridFixture, TheTitlesShowTheHandCursorWhileClicksOrder) {
  EXPECT_NE(grid->horizontalHeader()->cursor().shape(), Qt::PointingHandCursor);
  grid->setActiveOrderBy(true);
  EXPECT_EQ(grid->horizontalHeader()->cursor().shape(), Qt::PointingHandCursor);
  grid->setActiveOrderBy(false);
  EXPECT_EQ(grid->horizontalHeader()->cursor().shape(), Qt::ArrowCursor);
}

}  // namespace
