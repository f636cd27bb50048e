// The find window itself over the caller's dataset: the ways out and where each leaves
// the caller, and the registration of a new record.

#include "FindFormDriver.h"
#include "FindFormFixture.h"
#include "RegistrationForm.h"

using findform_test::FindDb;
using findform_test::RegistroCliente;
using findform_test::runFindForm;
using testing_support::ScriptedDialogs;

namespace {

class FindForm : public FindDb {
 protected:
  // Runs the find form with NOME and CIDADE as its columns and returns whether the user confirmed.
  // registration is the dialog class behind btCad, which these tests see visible only when one is
  // passed.
  bool run(TCmDataSet& ds, const std::function<void(TClsFindForm&)>& work,
           ScriptedDialogs* dialogs = nullptr, const QMetaObject* registration = nullptr) {
    return runFindForm<TClsFindForm>(&ds, "NOME;CIDADE", work, registration, dialogs);
  }
  // Scrolls to the row as the user would, and clicks it.
  static void clickRow(TCmDBGrid* grid, int row) {
    // Column 1 so the click lands on a data cell. scrollTo comes first because visualRect gives no
    // usable cell for a row off screen.
    const QModelIndex index = grid->model()->index(row, 1);
    grid->scrollTo(index);
    const QRect cell = grid->visualRect(index);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
  }
};

// Clicking a row moves the caller's dataset at once. Only OK and Ctrl+Enter keep it there; every
// other way out puts it back on the start record, ID 20.
TEST_F(FindForm, OnlyOkKeepsTheRecordChosenInTheList) {
  struct {
    const char* what;
    std::function<void(TClsFindForm&)> leave;
    bool confirmed;
    int end;
  } const cases[] = {
      {"&OK", [](TClsFindForm& f) { QTest::mouseClick(f.btOk, Qt::LeftButton); }, true, 4},
      {"Ctrl+Enter",
       [](TClsFindForm& f) { QTest::keyClick(f.grdBrowse, Qt::Key_Return, Qt::ControlModifier); },
       true, 4},
      {"&Fechar", [](TClsFindForm& f) { QTest::mouseClick(f.btCancel, Qt::LeftButton); }, false,
       20},
      {"Escape", [](TClsFindForm& f) { QTest::keyClick(f.grdBrowse, Qt::Key_Escape); }, false, 20},
      // The close button is a way out without confirming too.
      {"close button", [](TClsFindForm& f) { f.close(); }, false, 20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto ds = clientes();
    ds->setCurrentID(20);
    const bool confirmed = run(*ds, [&](TClsFindForm& form) {
      EXPECT_EQ(form.windowTitle(), "Localizar Clientes");
      EXPECT_EQ(form.grdBrowse->DataSet(), ds.get());
      EXPECT_FALSE(form.btCad->isVisible());
      // StartID is the record the dataset was on when the form opened, restored on any unconfirmed
      // exit.
      EXPECT_EQ(form.StartID(), 20);
      clickRow(form.grdBrowse, 3);
      EXPECT_EQ(id(*ds), 4);
      c.leave(form);
      EXPECT_FALSE(form.isVisible());
    });
    EXPECT_EQ(confirmed, c.confirmed);
    EXPECT_EQ(id(*ds), c.end);
  }
}

// The registration dialog is driven through the script. Registering moves the list to the new
// record, 301, while closing it leaves the list on row 4. Either way OK then confirms.
TEST_F(FindForm, RegistrationReopensTheListOnTheNewRecordOrWhereItWas) {
  // Static so that the dialog, which the form creates, can reach the test database.
  RegistroCliente::database = db_.get();
  struct {
    const char* what;
    bool registers;
    int end;
  } const cases[] = {
      {"registered", true, 301},
      {"nothing registered", false, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto ds = clientes();
    ScriptedDialogs dialogs;
    const bool confirmed = run(
        *ds,
        [&](TClsFindForm& form) {
          ASSERT_TRUE(form.btCad->isVisible());
          clickRow(form.grdBrowse, 3);
          dialogs.expectDialog("RegistroCliente", [&](QDialog& d) {
            auto& registration = static_cast<RegistroCliente&>(d);
            EXPECT_EQ(registration.parentWidget(), &form);
            registration.show();
            if (c.registers)
              registration.Register(301, "Zélia O'Hara", "RIO");
            else
              registration.close();
            // The dialog's result is returned as if it had run modally, which tells the form
            // whether a record was registered.
            return registration.result();
          });
          QTest::mouseClick(form.btCad, Qt::LeftButton);
          EXPECT_EQ(ds->recordCount(), findform_test::kClientes + (c.registers ? 1 : 0));
          EXPECT_EQ(id(*ds), c.end);
          QTest::mouseClick(form.btOk, Qt::LeftButton);
        },
        &dialogs, &RegistroCliente::staticMetaObject);
    EXPECT_TRUE(confirmed);
    EXPECT_EQ(id(*ds), c.end);
    // The dataset is freed before the rollback, which removes the new record so the next case
    // starts from the same count.
    ds.reset();
    db_->defaultTransaction()->rollbackRetaining();
  }
}

}  // namespace
