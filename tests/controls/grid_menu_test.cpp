// The record grid's menu (font, colour, shown columns, export), the spreadsheet export
// compared byte by byte, and the column settings file.

#include "GridFixture.h"

#include "XlsBytes.h"
#include "support/ScriptedDialogs.h"

#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/FormatSettings.h"

#include <QColorDialog>
#include <QDir>
#include <QFontDialog>
#include <QTemporaryDir>

using grid_test::GridFixture;
using testing_support::ScriptedDialogs;
using namespace xls_bytes;

namespace {

// Tests the record grid's popup menu, its spreadsheet export and the column settings file it keeps
// per window and grid. GridMenu adds a temporary directory to the shared fixture; exports are
// saved there, and GridSettings also points the grids' settings folder into it. In GridSettings,
// newGrid builds a grid in a fresh window, and form.reset() destroys that window. The tests expect
// the settings file to be written by then and read by the next grid that saves settings.
// ScriptedDialogs answers the font, colour and save-file dialogs in the order they are expected.
// The expected export bytes come from sheet() as row, column and byte cells; cp turns a UTF-8
// literal into the Latin-1 bytes the file is compared against.
QByteArray cp(const char* utf8) { return QString::fromUtf8(utf8).toLatin1(); }

// A number with a fraction as the fields show it.
QByteArray shown(int whole, int fraction) {
  // Builds the text from the current decimal separator, so shown(10, 5) is "10,5" under a comma
  // and "10.5" under a point; the fraction is a plain int, so 5 and not 50.
  return QString("%1%2%3")
      .arg(whole)
      .arg(pf::formatSettings().decimalSeparator)
      .arg(fraction)
      .toLatin1();
}

class GridMenu : public GridFixture {
 protected:
  void SetUp() override {
    GridFixture::SetUp();
    // Every test here writes into the directory, so a failed creation stops the test at once.
    ASSERT_TRUE(dir.isValid());
  }
  // A QTemporaryDir removes itself and its files when the fixture is destroyed.
  QTemporaryDir dir;
};

TEST_F(GridMenu, TheMenuOffersFontColourOneEntryPerColumnAndTheExport) {
  grid->Columns().Add("ID", "Código");
  grid->Columns().Add("NOME", "Nome");
  // NAO_EXISTE names no field of the dataset, and the menu below has no entry for it.
  grid->Columns().Add("NAO_EXISTE", "Nada");
  showGrid();
  clickCell(0, 0);
  const QStringList all{
      "Alterar Fonte", "Alterar Cor", "-", "Código", "Nome", "-", "Exportar Excel (*.xls)..."};
  // The returned list is the menu as it was shown, before "Nome" is chosen and its column is
  // hidden.
  EXPECT_EQ(rightClickAndChoose("Nome"), all);
  EXPECT_FALSE(grid->Columns()[1]->Visible());
  EXPECT_TRUE(grid->isColumnHidden(1));
  // The entry of a hidden column is there, unchecked; choosing it shows the column again.
  grid->BuildInternalMenu();
  const QList<QAction*> actions = grid->InternalPopupMenu()->actions();
  ASSERT_EQ(actions.size(), all.size());
  EXPECT_TRUE(actions[3]->isChecked());
  EXPECT_FALSE(actions[4]->isChecked());
  rightClickAndChoose("Nome");
  EXPECT_TRUE(grid->Columns()[1]->Visible());
  EXPECT_FALSE(grid->isColumnHidden(1));

  // Without CanHideColumns, the column entries and their separator both go.
  grid->setCanHideColumns(false);
  EXPECT_EQ(rightClickAndChoose({}),
            (QStringList{"Alterar Fonte", "Alterar Cor", "-", "Exportar Excel (*.xls)..."}));
  // Without data there are no column entries either.
  grid->setCanHideColumns(true);
  people->close();
  // With the dataset closed, both separators stay but nothing lies between them.
  EXPECT_EQ(rightClickAndChoose({}),
            (QStringList{"Alterar Fonte", "Alterar Cor", "-", "-", "Exportar Excel (*.xls)..."}));
}

TEST_F(GridMenu, AUserMenuGetsTheExportEntryOnce) {
  QMenu own;
  own.addAction("Imprimir");
  // The second call must not add a second export entry to the same menu.
  grid->setPopupMenu(&own);
  grid->setPopupMenu(&own);
  QStringList captions;
  for (QAction* a : own.actions()) captions << (a->isSeparator() ? "-" : a->text());
  EXPECT_EQ(captions, (QStringList{"Imprimir", "-", "Exportar Excel (*.xls)..."}));
  EXPECT_EQ(grid->PopupMenu(), &own);
}

TEST_F(GridMenu, FontAndColourGoToTheSelectedColumnThroughTheirDialogs) {
  grid->Columns().Add("ID");
  grid->Columns().Add("NOME");
  showGrid();
  // The click selects column 1, so the font and colour apply to that column only.
  clickCell(1, 1);
  const int lineBefore = grid->MyRowHeight();
  QFont big = grid->font();
  big.setPointSize(big.pointSize() * 3);
  ScriptedDialogs dialogs;
  dialogs
      .expectDialog("FontDialog",
                    [&](QDialog& d) {
                      static_cast<QFontDialog&>(d).setCurrentFont(big);
                      return int(QDialog::Accepted);
                    })
      .expectDialog("ColorDialog",
                    [&](QDialog& d) {
                      static_cast<QColorDialog&>(d).setCurrentColor(Qt::yellow);
                      return int(QDialog::Accepted);
                    })
      .expectDialog("ColorDialog", [&](QDialog& d) {
        static_cast<QColorDialog&>(d).setCurrentColor(Qt::green);
        return int(QDialog::Rejected);
      });
  rightClickAndChoose("Alterar Fonte");
  EXPECT_EQ(grid->Columns()[1]->Font().pointSize(), big.pointSize());
  EXPECT_NE(grid->Columns()[0]->Font().pointSize(), big.pointSize());
  // The rows grow to the bigger font.
  EXPECT_GT(grid->MyRowHeight(), lineBefore);
  EXPECT_EQ(grid->rowHeight(0), grid->MyRowHeight());
  rightClickAndChoose("Alterar Cor");
  EXPECT_EQ(grid->Columns()[1]->Color(), QColor(Qt::yellow));
  EXPECT_EQ(grid->model()->index(0, 1).data(Qt::BackgroundRole).value<QColor>(),
            QColor(Qt::yellow));
  rightClickAndChoose("Alterar Cor");
  EXPECT_EQ(grid->Columns()[1]->Color(), QColor(Qt::yellow));
  // Every scripted dialog was consumed in order.
  EXPECT_TRUE(dialogs.done());
}

// A hidden column leaves its spreadsheet column empty; a blob exports whole, a float as
// it is shown; the chosen ".Xls" stays.
TEST_F(GridMenu, TheExportWritesTheVisibleColumnsInTheirPlacesRecordByRecord) {
  // The note mixes accented text, a CR LF pair and a long run of x, so the blob must go out whole
  // and in the single-byte code page.
  const QString note =
      QString::fromUtf8("Primeira linha da observação\r\nsegunda: ") + QString(300, u'x');
  tmp_.exec({"update PESSOA set OBS = '" + note + "' where ID = 1"});
  reopen("select P.ID, P.NOME, P.SALARIO, P.OBS from PESSOA P where P.ID <= 3 order by P.ID");
  grid->Columns().Add("ID", "Código");
  // The hidden NOME keeps its spreadsheet column 1, which stays empty in every row.
  grid->Columns().Add("NOME", "Nome")->setVisible(false);
  grid->Columns().Add("SALARIO", "Salário");
  grid->Columns().Add("OBS", "Observação");
  showGrid();
  // The export walks every record; afterwards the dataset must be back on ID 2.
  ASSERT_TRUE(people->locate("ID", 2));
  // The mixed-case ".Xls" extension is kept as typed, and no ".xls" file is added beside it.
  const QString target = dir.filePath("pessoas.Xls");
  ScriptedDialogs dialogs;
  dialogs.expectSaveFile(target);
  rightClickAndChoose(TCmDBGrid::ExportCaption());
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"pessoas.Xls"});
  // Row 0 holds the captions, rows 1 to 3 the records. Record 2 has no note, so its cell is empty,
  // and its salary 21 has no fraction to show.
  EXPECT_EQ(fileBytes(target), sheet({
                                   {0, 0, cp("Código")},
                                   {0, 2, cp("Salário")},
                                   {0, 3, cp("Observação")},
                                   {1, 0, "1"},
                                   {1, 2, shown(10, 5)},
                                   {1, 3, pf::toCp1252(note)},
                                   {2, 0, "2"},
                                   {2, 2, "21"},
                                   {2, 3, ""},
                                   {3, 0, "3"},
                                   {3, 2, shown(31, 5)},
                                   {3, 3, "nota"},
                               }));
  EXPECT_EQ(people->fieldByName("ID")->asInteger(), 2);
  // The export must re-enable the dataset's controls when it ends.
  EXPECT_FALSE(people->controlsDisabled());
}

TEST_F(GridMenu, WithSecondLinesEachColumnIsFollowedByItsSecondLineField) {
  reopen("select P.ID, P.NOME, P.CIDADE, P.SALARIO from PESSOA P where P.ID <= 2 order by P.ID");
  grid->Columns().Add("NOME", "Nome")->setSecondLine("CIDADE");
  grid->Columns().Add("SALARIO", "Salário");
  grid->Columns().Add("ID", "Código");
  showGrid();
  ScriptedDialogs dialogs;
  // The name is given without an extension; the file is expected under "linhas.xls".
  dialogs.expectSaveFile(dir.filePath("linhas"));
  EXPECT_EQ(grid->ExportToExcel(), TXlsExportResult::Written);
  // Each grid column takes two spreadsheet columns, the second for its second-line field, headed
  // by the field name. So NOME is 0 and CIDADE 1, SALARIO is 2 with 3 left empty, and ID is 4.
  EXPECT_EQ(fileBytes(dir.filePath("linhas.xls")), sheet({
                                                       {0, 0, "Nome"},
                                                       {0, 1, "CIDADE"},
                                                       {0, 2, cp("Salário")},
                                                       {0, 4, cp("Código")},
                                                       {1, 0, cp("João Araújo")},
                                                       {1, 1, cp("Brasília")},
                                                       {1, 2, shown(10, 5)},
                                                       {1, 4, "1"},
                                                       {2, 0, "O'Brien"},
                                                       {2, 1, "Curitiba"},
                                                       {2, 2, "21"},
                                                       {2, 4, "2"},
                                                   }));
}

TEST_F(GridMenu, AFailedExportLeavesNoFileShowsNothingAndPutsTheRecordBack) {
  grid->Columns().Add("ID");
  grid->Columns().Add("NOME");
  showGrid();
  ASSERT_TRUE(people->locate("ID", 40));
  // The handler throws on record 120, after record 40 and partway through the walk, so the export
  // fails midway.
  people->fieldByName("NOME")->onGetText = [](pf::Field& f, QString& text, bool) {
    if (f.dataSet()->fieldByName("ID")->asInteger() == 120) throw std::runtime_error("falhou");
    text = f.asString();
  };
  ScriptedDialogs dialogs;
  dialogs.expectSaveFile(dir.filePath("falha.xls"));
  EXPECT_EQ(grid->ExportToExcel(), TXlsExportResult::Failed);
  // A failed export leaves no partial file and shows no dialog. The record goes back to 40, the
  // controls are enabled, and nothing reaches the handled list.
  EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
  EXPECT_TRUE(dialogs.shown().empty());
  EXPECT_EQ(people->fieldByName("ID")->asInteger(), 40);
  EXPECT_FALSE(people->controlsDisabled());
  EXPECT_TRUE(handled.isEmpty());
}

class GridSettings : public GridMenu {
 protected:
  void SetUp() override {
    GridMenu::SetUp();
    TCmDBGrid::setSettingsFolder(dir.filePath("Config"));
    // The expected name joins the folder, the application title, the window's object name and the
    // grid's object name, with ".grd".
    file = dir.filePath("Config/" + pf::applicationTitle() + "frmPessoasgrdPessoas.grd");
  }
  void TearDown() override {
    // The folder is static, so it is reset for the tests that follow.
    TCmDBGrid::setSettingsFolder({});
    GridMenu::TearDown();
  }
  // A new window with a grid over the people; its columns are set up by `columns`.
  void newGrid(bool saveSettings, const std::function<void()>& columns = {}) {
    // Replacing form destroys the previous window and its grid first.
    form = std::make_unique<QWidget>();
    form->setObjectName("frmPessoas");
    form->resize(640, 400);
    grid = new TCmDBGrid(form.get());
    grid->setObjectName("grdPessoas");
    grid->setGeometry(0, 0, 640, 400);
    grid->setSaveColumnSettings(saveSettings);
    // The columns are added before the data source is set and the grid shown.
    if (columns) columns();
    grid->setDataSource(&source);
    showGrid();
  }
  QStringList fieldNames() const {
    QStringList names;
    for (int c = 0; c < grid->Columns().Count(); ++c) names << grid->Columns()[c]->FieldName();
    return names;
  }
  QString file;
};

TEST_F(GridSettings, TheFileLivesInConfigBesideTheProgramUnderTheThreeNames) {
  EXPECT_EQ(grid->SettingsFileName(), file);
  TCmDBGrid::setSettingsFolder({});
  // An empty folder falls back to Config beside the executable.
  EXPECT_EQ(TCmDBGrid::SettingsFolder(), QCoreApplication::applicationDirPath() + "/Config");
}

TEST_F(GridSettings, WithoutSaveColumnSettingsNoFileIsReadOrWritten) {
  newGrid(false, [&] { grid->Columns().Add("NOME", "Nome", 150); });
  form.reset();
  // With saving off, not even the Config folder is created.
  EXPECT_FALSE(QFileInfo::exists(dir.filePath("Config")));
  // A file left by another grid is not read either.
  newGrid(true, [&] { grid->Columns().Add("CIDADE", "Cidade"); });
  form.reset();
  ASSERT_TRUE(QFileInfo::exists(file));
  const QByteArray written = fileBytes(file);
  // A grid with saving off keeps its own NOME column, ignores the file left by the CIDADE grid and
  // leaves its bytes untouched.
  newGrid(false, [&] { grid->Columns().Add("NOME"); });
  EXPECT_EQ(fieldNames(), QStringList{"NOME"});
  form.reset();
  EXPECT_EQ(fileBytes(file), written);
}

TEST_F(GridSettings, TheColumnsComeBackAsTheyWereLeft) {
  newGrid(true, [&] {
    grid->Columns().Add("ID", "Código", 50);
    grid->Columns().Add("NOME", "Nome", 150)->setCanSelectTitle(true);
    grid->Columns().Add("CIDADE", "Cidade", 90)->setHasEditButton(true);
    grid->Columns().Add("SALARIO", "Salário", 80)->setVisible(false);
  });
  const QColor own = grid->Columns()[2]->TitleFontColor();
  clickCell(0, 2);  // the focused title turns red; the file keeps its own colour
  ASSERT_EQ(grid->Columns()[2]->TitleFontColor(), QColor(Qt::red));
  grid->Columns()[1]->setSecondLine("CIDADE");
  // Moving ID from index 0 to index 3 puts it last; the other three each shift one place left.
  grid->Columns().Move(0, 3);
  grid->Columns()[1]->setColor(Qt::yellow);
  form.reset();
  ASSERT_TRUE(QFileInfo::exists(file));

  // The saved columns replace those built here, so OBS does not appear.
  newGrid(true, [&] { grid->Columns().Add("OBS"); });
  ASSERT_EQ(fieldNames(), (QStringList{"NOME", "CIDADE", "SALARIO", "ID"}));
  const TCmDBGridColumns& c = grid->Columns();
  EXPECT_EQ(c[0]->TitleCaption(), "Nome");
  EXPECT_EQ(c[0]->Width(), 150);
  EXPECT_TRUE(c[0]->CanSelectTitle());
  EXPECT_EQ(c[0]->SecondLine(), "CIDADE");
  EXPECT_EQ(c[0]->SecondLineField(), people->findField("CIDADE"));
  EXPECT_TRUE(c[1]->HasEditButton());
  EXPECT_EQ(c[1]->Color(), QColor(Qt::yellow));
  // The colour saved is the title's own colour, not the red shown while the column had focus.
  EXPECT_EQ(c[1]->OriginalTitleFontColor(), own);
  EXPECT_FALSE(c[2]->Visible());
  EXPECT_TRUE(grid->isColumnHidden(2));
  EXPECT_EQ(c[3]->TitleCaption(), QString::fromUtf8("Código"));
  EXPECT_EQ(grid->columnWidth(3), 50);
  EXPECT_TRUE(grid->MultiLine());
  EXPECT_TRUE(grid->ReadOnly());
  EXPECT_EQ(cell(1, 0), "O'Brien");
}

TEST_F(GridSettings, ABrokenFileLeavesTheGridAsLoaded) {
  ASSERT_TRUE(QDir().mkpath(dir.filePath("Config")));
  for (const QByteArray& content :
       {QByteArray("{ not json"), QByteArray("{\"Columns\": [1, 2]}")}) {
    QFile broken(file);
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write(content);
    broken.close();
    newGrid(true, [&] { grid->Columns().Add("NOME", "Nome"); });
    // In both cases the grid keeps the column it was built with, and nothing is reported to
    // handled.
    EXPECT_EQ(fieldNames(), QStringList{"NOME"}) << content.toStdString();
    EXPECT_TRUE(handled.isEmpty());
    form.reset();
  }
}

}  // namespace
