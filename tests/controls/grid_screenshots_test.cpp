// Grabs the record grid to PNG files: an ordered column with its cut title and mark, a
// selected title, alternating records and the current row; second lines; the editor with
// its button.

#include "GridFixture.h"

#include <QDir>

using grid_test::GridFixture;

namespace {

QString shotFile(const char* name) {
  return QDir(qEnvironmentVariable("ACESSOS_SHOTS")).filePath(QString::fromUtf8(name));
}

TEST_F(GridFixture, ScreenshotOrderedAndSelectedTitles) {
  grid->Columns().Add("ID", "Código", 60);
  grid->Columns().Add("NOME", "Nome completo da pessoa", 120);
  grid->Columns().Add("CIDADE", "Cidade", 120)->setCanSelectTitle(true);
  grid->Columns().Add("SALARIO", "Salário", 90)->setAlignment(Qt::AlignRight);
  grid->setActiveOrderBy(true);
  grid->setRowAlternate(true);
  form->resize(460, 260);
  grid->setGeometry(0, 0, 460, 260);
  showGrid();
  clickTitle(1);
  clickTitle(1);
  clickTitle(2);  // selects the city title and orders by it
  clickTitle(1);  // back to the name, ascending; the city title stays selected
  ASSERT_TRUE(people->locate("ID", 4));
  clickCell(people->currentViewRow(), 2);
  QCoreApplication::processEvents();
  const QString file = shotFile("grid_ordered_selected.png");
  ASSERT_TRUE(form->grab().save(file)) << file.toStdString();
  // The titles three times as large, to see the mark and the sunken title.
  const QPixmap titles = grid->horizontalHeader()->grab();
  const QString zoom = shotFile("grid_titles_zoomed.png");
  ASSERT_TRUE(titles.scaled(titles.size() * 3).save(zoom)) << zoom.toStdString();
}

TEST_F(GridFixture, ScreenshotSecondLines) {
  grid->Columns().Add("NOME", "Nome", 180)->setSecondLine("CIDADE");
  grid->Columns().Add("SALARIO", "Salário", 90)->setAlignment(Qt::AlignRight);
  TCmColumn* notes = grid->Columns().Add("OBS", "Observação", 120);
  notes->setSecondLine("ID");
  notes->setAlignment(Qt::AlignRight);
  grid->setRowAlternate(true);
  form->resize(420, 240);
  grid->setGeometry(0, 0, 420, 240);
  showGrid();
  ASSERT_TRUE(people->locate("ID", 3));
  QCoreApplication::processEvents();
  const QString file = shotFile("grid_second_lines.png");
  ASSERT_TRUE(form->grab().save(file)) << file.toStdString();
}

TEST_F(GridFixture, ScreenshotEditorWithItsButton) {
  grid->Columns().Add("NOME", "Nome", 160);
  grid->Columns().Add("CIDADE", "Cidade", 140)->setHasEditButton(true);
  grid->EditButtonProps().setButtonKind(TGridButtonKind::bkBlue);
  form->resize(340, 160);
  grid->setGeometry(0, 0, 340, 160);
  showGrid();
  clickCell(1, 1);
  QTest::keyClick(grid, Qt::Key_F2);
  QCoreApplication::processEvents();
  const QString file = shotFile("grid_edit_button.png");
  ASSERT_TRUE(form->grab().save(file)) << file.toStdString();
}

}  // namespace
