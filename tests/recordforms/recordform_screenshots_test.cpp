// Grabs the units forms, browsing and editing, to PNG files.
#include "NavFormFixture.h"

#include "controls/CmSpockEdit.h"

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

// The navigating form with its area: tool bar, edits and command bar.
TEST_F(RecordFormShots, AreaFormBrowsingAndEditing) {
  testing_support::ScriptedDialogs dialogs;
  const QString folder = qEnvironmentVariable("ACESSOS_SHOTS");
  QDir().mkpath(folder);
  recordforms_test::TfrmAreaUnidade form(module_->dbMain);
  form.resize(600, 240);
  form.ShowPlaced();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !form.Busy(); }));
  form.bbtNext1->trigger();
  EXPECT_TRUE(form.grab().save(folder + "/nav_form_browse.png"));
  form.bbtModify1->trigger();
  ASSERT_TRUE(form.edtNome->isEnabled());
  form.edtNome->setFocus();
  form.edtNome->end(false);
  QTest::keyClicks(form.edtNome, QStringLiteral(" quadrado"));
  ASSERT_TRUE(form.bbtOk->isEnabled());
  EXPECT_TRUE(form.grab().save(folder + "/nav_form_edit.png"));
}

}  // namespace
