// Grabs the numeric and date editors at rest and focused.
#include "controls/CmSpockDate.h"
#include "controls/CmSpockFloat.h"
#include "datasets/Locale.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTest>

namespace {

// Builds one captioned editor on the form: a fixed 110×21 box at the given corner, with its label
// created, captioned and sized to the caption text before the editor is handed back.
template <class Editor>
Editor* placed(QWidget* form, const char* name, const QString& caption, int left, int top) {
  auto* e = new Editor(form);
  e->setObjectName(name);
  e->setGeometry(left, top, 110, 21);
  e->CreateCmLabel();
  e->CmLabel()->setText(caption);
  e->CmLabel()->adjustSize();
  e->setCmLabel(nullptr);
  e->setCmLabel(e->CmLabel());
  return e;
}

}  // namespace

TEST(SpockNumDateShots, EditorsAtRestAndFocused) {
  const testing_support::BrazilianLocale locale;
  const QDir folder(qEnvironmentVariable("ACESSOS_SHOTS"));
  QWidget form;
  form.setWindowTitle("Valores");
  form.resize(400, 130);
  form.setFocusPolicy(Qt::StrongFocus);  // takes the focus for the shot at rest
  auto* price = placed<TCmSpockFloat>(&form, "edtPreco", "Preço", 10, 30);
  price->setFloatValue(1234567.5);
  auto* amount = placed<TCmSpockFloat>(&form, "edtQuantidade", "Quantidade", 140, 30);
  amount->setDecimalPlaces(0);
  amount->setFloatValue(42);
  auto* empty = placed<TCmSpockFloat>(&form, "edtDesconto", "Desconto", 270, 30);
  auto* day = placed<TCmSpockDate>(&form, "edtData", "Data", 10, 90);
  day->setDate(QDate(2024, 12, 25));
  auto* month = placed<TCmSpockDate>(&form, "edtMes", "Mês", 140, 90);
  month->setDisplayFormat(TCmDisplayFormat::dfMMAAAA);
  month->setDate(QDate(2024, 2, 1));
  auto* blank = placed<TCmSpockDate>(&form, "edtVencimento", "Vencimento", 270, 90);
  // All six editors share one focus colour, so each focused shot shows the highlight on the editor
  // that holds the focus.
  for (TCmSpockCore* e :
       std::initializer_list<TCmSpockCore*>{price, amount, empty, day, month, blank})
    e->setFocusColor(QColor(255, 255, 204));
  form.show();
  // Focus only reaches a widget in the active window, so the shots wait for activation; otherwise
  // setFocus would leave every editor looking unfocused.
  QApplication::setActiveWindow(&form);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));

  struct Shot {
    QWidget* focus;
    const char* file;
  };
  // The rest shot comes last, after the focused ones: focus then moves off the editors onto the
  // form itself, which can take it through its StrongFocus policy.
  const Shot shots[] = {
      {price, "spock_float_focus.png"},    {empty, "spock_float_null_focus.png"},
      {day, "spock_date_focus.png"},       {blank, "spock_date_null_focus.png"},
      {nullptr, "spock_numdate_rest.png"},
  };
  for (const Shot& s : shots) {
    if (s.focus)
      s.focus->setFocus(Qt::TabFocusReason);
    else
      form.setFocus(Qt::TabFocusReason);
    // Lets the focus change and its repaint run before the grab, so the image shows the new state
    // and not the previous one.
    QCoreApplication::processEvents();
    // A failed save stops the test and names the file that could not be written.
    ASSERT_TRUE(form.grab().save(folder.filePath(s.file))) << s.file;
  }
}
