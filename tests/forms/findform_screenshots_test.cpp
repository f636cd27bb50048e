// Grabs the filter builder, the search window and the locate window to PNG files.
#include "FindFormDriver.h"
#include "FindFormFixture.h"

#include "forms/CmLocateForm.h"
#include "forms/CmSearchFiltersForm.h"
#include "forms/CmSqlSearchForm.h"

#include <QDir>
#include <QLineEdit>
#include <QTest>

namespace {

using findform_test::FindDb;
using findform_test::typeAndEnter;

void grab(QWidget& w, const char* name) {
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  QCoreApplication::processEvents();
  const QString file =
      QDir(qEnvironmentVariable("ACESSOS_SHOTS")).filePath(QString::fromLatin1(name) + ".png");
  ASSERT_TRUE(w.grab().save(file)) << file.toStdString();
}

class FindScreenshots : public FindDb {};

TEST_F(FindScreenshots, FilterBuilder) {
  auto query = clientes("SELECT C.ID, C.NOME AS NOME, C.CPF, C.CIDADE, C.NASC FROM CLIENTE C");
  query->fieldByName("NASC")->setDisplayLabel("Nascimento");
  TClsSqlSearchFiltersForm* form = TClsSqlSearchFiltersForm::Instance();
  form->Attach(query.get());
  form->show();
  // Two conditions listed, the second one chosen.
  form->lbFields->setCurrentRow(3);
  form->rbEqual->click();
  form->mmEqualVals->setPlainText("RIO\nBELEM");
  form->CmButton1->click();
  form->lbFields->setCurrentRow(1);
  form->rbLike->click();
  form->mmEqualVals->setPlainText("ana\njo");
  form->CmButton1->click();
  form->lbFilters->setCurrentRow(1);
  grab(*form, "filter_builder");
  form->hide();
  form->Attach(nullptr);
}

// Texts typed under two columns, bold in their cells; the third search passed the end.
TEST_F(FindScreenshots, SearchWindow) {
  auto ds = clientes();
  ds->fieldByName("NASC")->setDisplayLabel("Nascimento");
  findform_test::runFindForm<TClsSqlSearchForm>(
      ds.get(), "NOME;CPF;CIDADE;NASC", [&](TClsSqlSearchForm& form) {
        form.resize(720, 440);
        form.grdInput->Editor(2)->setFocus();
        QTest::keyClicks(form.grdInput->Editor(2), "e");
        typeAndEnter(form.grdInput, 0, "an");
        QTest::keyClick(form.grdInput->Editor(0), Qt::Key_Return);
        QTest::keyClick(form.grdInput->Editor(0), Qt::Key_Return);
        grab(form, "search_window");
      });
}

// Over the caller's own rows: a text found, then a second one that no row holds with it.
TEST_F(FindScreenshots, LocateWindow) {
  auto ds = clientes();
  findform_test::runFindForm<TClsLocateForm>(ds.get(), "NOME;CIDADE", [&](TClsLocateForm& form) {
    form.resize(820, 400);
    typeAndEnter(form.grdInput, 0, "MÜLLER");
    typeAndEnter(form.grdInput, 1, "rio");
    grab(form, "locate_window");
  });
}

}  // namespace
