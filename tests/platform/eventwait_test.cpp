#include "platform/EventWait.h"

#include <gtest/gtest.h>

#include <qpa/qwindowsysteminterface.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

class QtApp final : public ::testing::Environment {
 public:
  void SetUp() override {
    static int argc = 1;
    static char name[] = "eventwait_tests";
    static char* argv[] = {name, nullptr};
    app_ = std::make_unique<QApplication>(argc, argv);
  }
  void TearDown() override { app_.reset(); }

 private:
  std::unique_ptr<QApplication> app_;
};

const auto* const environment = ::testing::AddGlobalTestEnvironment(new QtApp);

}  // namespace

TEST(EventWait, EndsOnTheSignalOrTheTimeLimit) {
  QTimer source;
  source.setSingleShot(true);

  QElapsedTimer clock;
  clock.start();
  pf::EventWait wait(5000);
  wait.endOn(&source, &QTimer::timeout);
  source.start(30);
  EXPECT_TRUE(wait.wait());
  EXPECT_LT(clock.elapsed(), 2000);

  // No signal: the time limit ends it, not much before nor long after.
  clock.restart();
  EXPECT_FALSE(pf::waitForSignal(&source, &QTimer::timeout, 100));
  EXPECT_GE(clock.elapsed(), 90);
  EXPECT_LT(clock.elapsed(), 2000);

  // A signal that came before the wait began ends it at once.
  pf::EventWait early(5000);
  early.endOn(&source, &QTimer::timeout);
  source.start(0);
  QCoreApplication::processEvents();
  QTest::qWait(20);
  clock.restart();
  EXPECT_TRUE(early.wait());
  EXPECT_LT(clock.elapsed(), 50);
}

TEST(EventWait, EndsWhenTheConditionHolds) {
  int checks = 0;
  bool flag = false;
  QTimer::singleShot(60, [&] { flag = true; });
  QElapsedTimer clock;
  clock.start();
  EXPECT_TRUE(pf::waitUntil(
      [&] {
        ++checks;
        return flag;
      },
      5000, 10));
  EXPECT_LT(clock.elapsed(), 2000);
  EXPECT_GE(checks, 2);  // checked at the start and again later, not in a busy loop

  EXPECT_TRUE(pf::waitUntil([] { return true; }, 0));
  EXPECT_FALSE(pf::waitUntil([] { return false; }, 50, 10));
}

TEST(EventWait, UserInputWaitsUntilTheWaitIsOver) {
  QLineEdit edit;
  edit.show();
  QApplication::setActiveWindow(&edit);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&edit));
  edit.setFocus();
  QWindow* window = edit.windowHandle();

  // The key arrives the way the window system delivers it, while the wait runs.
  QTimer::singleShot(10, [window] {
    QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(
        window, QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(
        window, QEvent::KeyRelease, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
  });
  QString seenInside;
  EXPECT_FALSE(pf::waitUntil(
      [&] {
        seenInside = edit.text();
        return false;
      },
      200, 20));
  EXPECT_EQ(seenInside, QString());
  EXPECT_EQ(edit.text(), QString());
  // Afterwards it is delivered, not lost.
  EXPECT_TRUE(QTest::qWaitFor([&] { return edit.text() == QStringLiteral("x"); }));
}
