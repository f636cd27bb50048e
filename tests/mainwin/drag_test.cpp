// Drags made with the mouse, through Qt's own drag loop. The offscreen platform runs
// no drag loop, so this binary runs under an X server (xvfb-run in the test list).
#include "MainWinFixture.h"

#include "support/ScriptedDialogs.h"

#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QTimer>

using mainwin_test::Session;
using testing_support::ScriptedDialogs;

namespace {

class RealDrag : public Session {
 protected:
  void SetUp() override {
    ASSERT_NE(QGuiApplication::platformName(), QStringLiteral("offscreen"))
        << "real drags need an X server: run this binary under xvfb-run";
    Session::SetUp();
  }
  // The whole screen, drag pixmap included, when ACESSOS_SHOTS names a folder.
  static void saveScreen(const QString& name) {
    const QString folder = qEnvironmentVariable("ACESSOS_SHOTS");
    if (folder.isEmpty()) return;
    QDir().mkpath(folder);
    const QString file = QDir(folder).filePath(name + QStringLiteral(".png"));
    EXPECT_TRUE(QGuiApplication::primaryScreen()->grabWindow(0).save(file)) << file.toStdString();
  }
};

// A drag as the mouse makes it: press on a row, move past the drag distance, and
// release over another row inside Qt's own drag loop.
TEST_F(RealDrag, LeavesTheTreeAsTheTransferRulesSay) {
  showAs(1, QStringLiteral("ADMIN"));
  QWidget* viewport = window_->TreeUser->viewport();
  const auto drag = [&](int from, int onto, const QString& shot = QString()) {
    for (int id : {from, onto}) window_->TreeUser->scrollToItem(row(id));  // expands above
    const QPoint start = window_->TreeUser->visualItemRect(row(from)).center();
    const QPoint end = window_->TreeUser->visualItemRect(row(onto)).center();
    QTest::mouseMove(viewport, start);  // the pointer itself: the drag loop starts from it
    bool dropped = false;
    // Runs inside the drag loop that the move below starts.
    QTimer::singleShot(0, viewport, [&] {
      QTest::mouseMove(viewport, (start + end) / 2);
      QTest::mouseMove(viewport, end);
      if (!shot.isEmpty()) saveScreen(shot);
      QTest::mouseRelease(viewport, Qt::LeftButton, {}, end);
      dropped = true;
    });
    QTest::mousePress(viewport, Qt::LeftButton, {}, start);
    // The first move arms the drag, the second one starts it.
    for (int step : {1, 2})
      QTest::mouseMove(viewport, start + QPoint(0, step * (QApplication::startDragDistance() + 2)));
    if (!dropped) QTest::mouseRelease(viewport, Qt::LeftButton, {}, end);
    return dropped;
  };

  // Accepted: BETO goes under SUP2, selected there.
  ASSERT_TRUE(drag(4, 3, QStringLiteral("drag_in_progress"))) << "no drag loop ran";
  saveScreen(QStringLiteral("drag_done"));
  EXPECT_EQ(storedSupervisor(4), 3);
  ASSERT_NE(row(4), nullptr);
  EXPECT_EQ(row(4)->parent(), row(3));
  EXPECT_EQ(childNames(row(3)), QStringList({"BETO"}));
  EXPECT_EQ(childNames(row(2)), QStringList({"SUP3", "ANA"}));
  EXPECT_EQ(window_->TreeUser->currentItem(), row(4));

  // A branch: SUP3 and NETO under him go under SUP2 together.
  ASSERT_TRUE(drag(6, 3));
  EXPECT_EQ(storedSupervisor(6), 3);
  EXPECT_EQ(childNames(row(3)), QStringList({"SUP3", "BETO"}));
  EXPECT_EQ(childNames(row(6)), QStringList({"NETO"}));

  // Refused by the transfer rules: the tree stays as it was.
  {
    ScriptedDialogs dialogs;
    dialogs.expectMessage(QStringLiteral("Atenção! \rO usuário \"Beto B não é um supervisor."));
    ASSERT_TRUE(drag(5, 4));
    EXPECT_EQ(dialogs.shown().size(), 1u);
  }
  EXPECT_EQ(storedSupervisor(5), 2);
  EXPECT_EQ(childNames(row(2)), QStringList({"ANA"}));
  EXPECT_EQ(childNames(row(4)), QStringList());

  // Refused by the drop rule (onto his own subordinate): nothing happens.
  ASSERT_TRUE(drag(6, 7));
  EXPECT_EQ(storedSupervisor(6), 3);
  EXPECT_EQ(childNames(row(3)), QStringList({"SUP3", "BETO"}));
  EXPECT_EQ(childNames(row(6)), QStringList({"NETO"}));
}

}  // namespace
