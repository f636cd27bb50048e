#include "PermTreeFixture.h"

#include <QDir>
#include <QTest>

namespace permtree_test {
namespace {

// Writes the check tree of a supervisor editing a subordinate to ACESSOS_SHOTS.
TEST_F(PermTreeTest, Screenshot) {
  const QString folder = qEnvironmentVariable("ACESSOS_SHOTS");
  open(2, 3);
  view_->toggle(node("1:1"));
  view_->resize(360, 300);
  view_->expandAll();
  view_->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(view_.get()));
  QDir().mkpath(folder);
  const QString file = QDir(folder).filePath(QStringLiteral("permission_tree.png"));
  EXPECT_TRUE(view_->grab().save(file)) << file.toStdString();
}

}  // namespace
}  // namespace permtree_test
