// Grabs the filter builder, the search window and the locate window to PNG files.
#include "FindFormFixture.h"

#include "forms/CmSearchFiltersForm.h"

#include <QDir>
#include <QLineEdit>
#include <QTest>

namespace {

using findform_test::FindDb;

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

}  // namespace
