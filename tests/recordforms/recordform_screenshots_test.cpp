// Grabs the units form, browsing and editing, to PNG files.
#include "RecordFormFixture.h"

#include <QDir>
#include <QPushButton>
#include <QTest>

namespace {

class RecordFormShots : public recordforms_test::RecordFormTest {};

TEST_F(RecordFormShots, UnitsFormBrowsingAndEditing) {
  testing_support::ScriptedDialogs dialogs;
  const QString folder = qEnvironmentVariable("ACESSOS_SHOTS");
  QDir().mkpath(folder);
  // No window manager under Xvfb: the form is driven without being activated.
  recordforms_test::TfrmUnidade form(module_->dbMain);
  form.ShowPlaced();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !form.Busy(); }));
  EXPECT_TRUE(form.grab().save(folder + "/record_form_browse.png"));
  form.bbtModify1->trigger();
  QTest::keyClicks(form.edtNome, QStringLiteral(" linear"));
  ASSERT_TRUE(form.bbtOk->isEnabled());
  EXPECT_TRUE(form.grab().save(folder + "/record_form_edit.png"));
}

}  // namespace
