/*
 * For each test, SetUp opens the PESSOA dataset on the fixture connection and binds a grid to it
 * in a 640×400 window. Exceptions reaching the application handler collect in handled. The helpers
 * click titles and cells at their centres and read model text. Others reopen the data with another
 * select, grab the painted viewport and drive the grid's context menu. TearDown frees the window,
 * and with it the grid, before detaching and freeing the dataset.
 */
#pragma once
// PESSOA with 300 people (accented names, a name with a quote, salaries, notes) in a
// fresh embedded database, open in the framework dataset behind a data source, and a
// grid over it in a window of its own.

#include "support/TestDb.h"

#include "controls/CmDBGrid.h"
#include "data/CmDataSet.h"
#include "platform/ExceptionHook.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <memory>

namespace grid_test {

// Must match the 300 in the loop of the execute block below.
inline constexpr int kPeople = 300;

inline QStringList peopleSchema() {
  // IDs 1 to 300 get zero-padded names, a city by ID mod 3, and salary ID × 10.5. For example, ID
  // 7 is "Pessoa 007" in Brasília (7 mod 3 = 1) earning 73.5. IDs 1 to 4 are then renamed with
  // accents or a doubled quote, and only ID 3 gets a note. MODULO and USUARIO_MODULO link users 10
  // and 11 to modules.
  return {
      "create table PESSOA (ID integer not null primary key, NOME varchar(60), "
      "CIDADE varchar(40), SALARIO double precision, OBS blob sub_type text)",
      "execute block as declare i integer = 1; begin while (i <= 300) do begin "
      "insert into PESSOA (ID, NOME, CIDADE, SALARIO) values (:i, 'Pessoa ' || "
      "lpad(:i, 3, '0'), case mod(:i, 3) when 0 then 'São Paulo' when 1 then 'Brasília' "
      "else 'Curitiba' end, :i * 10.5); i = i + 1; end end",
      "update PESSOA set NOME = 'João Araújo' where ID = 1",
      "update PESSOA set NOME = 'O''Brien' where ID = 2",
      "update PESSOA set NOME = 'Ângela Éboli', OBS = 'nota' where ID = 3",
      "update PESSOA set NOME = 'Zuleica Conceição' where ID = 4",
      "create table MODULO (ID integer not null primary key, MODULO varchar(30))",
      "create table USUARIO_MODULO (ID integer not null primary key, USUARIOID integer, "
      "MODULOID integer)",
      "insert into MODULO values (1, 'Vendas')",
      "insert into MODULO values (2, 'Acessos')",
      "insert into MODULO values (3, 'Estoque')",
      "insert into USUARIO_MODULO values (1, 10, 1)",
      "insert into USUARIO_MODULO values (2, 10, 2)",
      "insert into USUARIO_MODULO values (3, 11, 3)",
  };
}

class GridFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    tmp_.exec(peopleSchema());
    db_ = tmp_.connect();
    people = std::make_unique<TCmDataSet>();
    people->setObjectName("PESSOA");
    people->setDatabase(db_.get());
    people->setSelectSql(
        "select P.ID, P.NOME, P.CIDADE, P.SALARIO, P.OBS from PESSOA P order by P.ID");
    people->setInsertSql(
        "insert into PESSOA (ID, NOME, CIDADE, SALARIO, OBS) "
        "values (:ID, :NOME, :CIDADE, :SALARIO, :OBS)");
    people->setModifySql(
        "update PESSOA set NOME = :NOME, CIDADE = :CIDADE, SALARIO = :SALARIO, OBS = :OBS "
        "where ID = :OLD_ID");
    source.setDataSet(people.get());
    people->open();
    form = std::make_unique<QWidget>();
    form->setObjectName("frmPessoas");
    form->resize(640, 400);
    // The grid is a child of form. TearDown resets form before the source is detached, so the grid
    // goes while its data source still holds the dataset.
    grid = new TCmDBGrid(form.get());
    grid->setObjectName("grdPessoas");
    grid->setGeometry(0, 0, 640, 400);
    grid->setDataSource(&source);
    setApplicationExceptionHandler(
        [this](std::exception_ptr e) { handled << exceptionMessage(e); });
  }
  void TearDown() override {
    setApplicationExceptionHandler({});
    form.reset();
    source.setDataSet(nullptr);
    people.reset();
    db_.reset();
  }

  // Waits for the window to become active so keyboard focus and mouse input reach the grid.
  void showGrid() {
    form->show();
    QApplication::setActiveWindow(form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    grid->setFocus();
  }

  // The middle of a cell and of a title, in the coordinates of the viewports.
  QPoint cellPoint(int row, int column) const {
    return grid->visualRect(grid->model()->index(row, column)).center();
  }
  // sectionViewportPosition already accounts for horizontal scrolling, so the point lands on the
  // title even after columns scroll.
  QPoint titlePoint(int column) const {
    const QHeaderView* header = grid->horizontalHeader();
    return {header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
            header->height() / 2};
  }
  void clickTitle(int column) {
    QTest::mouseClick(grid->horizontalHeader()->viewport(), Qt::LeftButton, {}, titlePoint(column));
  }
  void clickCell(int row, int column) {
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellPoint(row, column));
  }
  QString cell(int row, int column) const {
    return grid->model()->index(row, column).data().toString();
  }
  // The people again, with another select.
  void reopen(const QString& select) {
    people->close();
    people->setSelectSql(select);
    people->open();
  }
  // The grid's cells as they are painted.
  QImage painted() const { return grid->viewport()->grab().toImage(); }

  // Right-clicks the current cell, reads the menu's captions ("-" for a separator) and
  // chooses the entry captioned `choice` (none: the menu is closed).
  QStringList rightClickAndChoose(const QString& choice) {
    // A 10 ms timer inspects the popup from inside the event loop. It records the captions, then
    // clicks the entry matching choice or presses Escape when none matches or choice is empty.
    QStringList shown;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (!menu || !menu->isVisible()) return;
      poll.stop();
      for (QAction* action : menu->actions())
        shown << (action->isSeparator() ? QStringLiteral("-") : action->text());
      for (QAction* action : menu->actions()) {
        if (choice.isEmpty() || action->isSeparator() || action->text() != choice) continue;
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
        return;
      }
      QTest::keyClick(menu, Qt::Key_Escape);
    });
    poll.start();
    // Through the window, as the platform delivers a click: it makes the menu event.
    const QPoint cellAt = grid->CurrentRow() < 0
                              ? QPoint(5, 5)
                              : cellPoint(grid->CurrentRow(), grid->SelectedIndex());
    const QPoint at = grid->viewport()->mapTo(grid->window(), cellAt);
    QTest::mouseClick(grid->window()->windowHandle(), Qt::RightButton, {}, at);
    // Returns only once no popup remains, so the chosen action has run or the menu has been
    // dismissed.
    EXPECT_TRUE(QTest::qWaitFor([] { return !QApplication::activePopupWidget(); }));
    return shown;
  }

  testing_support::TempDatabase tmp_;
  std::unique_ptr<pf::Database> db_;
  std::unique_ptr<TCmDataSet> people;
  pf::DataSource source;
  std::unique_ptr<QWidget> form;
  TCmDBGrid* grid = nullptr;  // owned by the form
  QStringList handled;
};

}  // namespace grid_test
