// Grabs the child form over the conversions of a unit, editing an item, to a PNG file.
#include "ChildFormFixture.h"

#include <QDir>
#include <QTest>

namespace {

class ChildFormShots : public recordforms_test::ChildFormTest {};

TEST_F(ChildFormShots, ConversionsOfAUnit) {
  testing_support::ScriptedDialogs dialogs;
  const QString folder = qEnvironmentVariable("ACESSOS_SHOTS");
  QDir().mkpath(folder);
  // No window manager under Xvfb: the forms are driven without being activated.
  recordforms_test::TfrmNavUnidade owner(module_->dbMain);
  owner.ShowPlaced();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !owner.Busy(); }));
  recordforms_test::TfrmConversao child(module_->dbMain, 1, &owner);
  child.ShowPlaced();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !child.Busy(); }));
  ASSERT_EQ(child.State(), pf::DataSetState::Edit);
  QTest::keyClicks(child.edtDescricao, QStringLiteral(" (cm)"));
  EXPECT_TRUE(child.grab().save(folder + "/child_form_edit.png"));
  child.close();
}

}  // namespace
