// Exceptions raised in slots and event overrides go through pf::guarded to the
// application's exception handler instead of through Qt's frames.
#include "platform/Errors.h"
#include "platform/ExceptionHook.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <stdexcept>

namespace {

// Records what reaches the handler and the warnings written meanwhile.
class ExceptionGuard : public ::testing::Test {
 protected:
  void SetUp() override {
    // The handler records each message. When handlerFails_ is set it then throws, so a test can
    // see what guarded does when the handler itself fails.
    setApplicationExceptionHandler([this](std::exception_ptr e) {
      handled_ << exceptionMessage(e);
      if (handlerFails_) throw std::runtime_error("handler broken");
    });
    // The list is static and shared by every test, so it is emptied before each one.
    warnings().clear();
    // A QtMessageHandler is a plain function pointer and cannot capture, hence the static list.
    // Only warnings are kept, and the previous handler is saved so TearDown can restore it.
    previous_ =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
          if (type == QtWarningMsg) warnings() << text;
        });
  }
  void TearDown() override {
    qInstallMessageHandler(previous_);
    // Cleared so that nothing later calls the lambda that captured this fixture after the fixture
    // is gone.
    setApplicationExceptionHandler({});
  }
  static QStringList& warnings() {
    static QStringList list;
    return list;
  }

  QStringList handled_;
  bool handlerFails_ = false;
  QtMessageHandler previous_ = nullptr;
};

// A line edit whose F5 runs a look-up that may raise, as the lookup edits' keys do.
class LookupEdit final : public QLineEdit {
 public:
  std::function<void()> lookup;

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    // Wrapping the whole override keeps an exception from the lookup from leaving through Qt's
    // event dispatch.
    pf::guarded([&] {
      if (event->key() == Qt::Key_F5) {
        lookup();
        // Returning here keeps F5 from being passed on to QLineEdit; every other key is handled as
        // usual.
        return;
      }
      QLineEdit::keyPressEvent(event);
    });
  }
};

// The first click throws from the slot. The handler gets the message, the code after the throw is
// skipped, and a second click still reaches the slot and completes.
TEST_F(ExceptionGuard, ExceptionFromASlotReachesTheHandlerAndTheButtonStillWorks) {
  QPushButton button(QStringLiteral("Gravar"));
  int clicks = 0;
  int finished = 0;
  QObject::connect(&button, &QPushButton::clicked, [&] {
    pf::guarded([&] {
      ++clicks;
      if (clicks == 1) throw pf::DatabaseError(QStringLiteral("lock conflict"), -913, 0, {}, {});
      ++finished;
    });
  });
  button.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&button));

  QTest::mouseClick(&button, Qt::LeftButton);
  EXPECT_EQ(handled_, QStringList{"lock conflict"});
  EXPECT_EQ(finished, 0) << "the work stops at the exception";

  QTest::mouseClick(&button, Qt::LeftButton);
  EXPECT_EQ(clicks, 2);
  EXPECT_EQ(finished, 1);
  // Still one entry, since the second click throws nothing; no warnings means the exception went
  // to the handler alone.
  EXPECT_EQ(handled_.size(), 1);
  EXPECT_TRUE(warnings().isEmpty());
}

TEST_F(ExceptionGuard, ExceptionFromAnEventOverrideReachesTheHandlerAndTypingGoesOn) {
  LookupEdit edit;
  edit.lookup = [] { throw pf::Error(QStringLiteral("Tabela não encontrada")); };
  edit.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));

  QTest::keyClick(&edit, Qt::Key_F5);
  EXPECT_EQ(handled_, QStringList{QStringLiteral("Tabela não encontrada")});
  // Typing after the failed F5 still edits the text, so the widget is left usable.
  QTest::keyClicks(&edit, QStringLiteral("abc"));
  EXPECT_EQ(edit.text(), QStringLiteral("abc"));
}

// pf::abort unwinds out of the lookup, so after stays false, yet guarded neither calls the handler
// nor writes a warning.
TEST_F(ExceptionGuard, TheSilentAbortEndsTheWorkWithoutAWord) {
  LookupEdit edit;
  bool after = false;
  edit.lookup = [&] {
    pf::abort();
    after = true;
  };
  edit.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));

  QTest::keyClick(&edit, Qt::Key_F5);
  EXPECT_FALSE(after);
  EXPECT_TRUE(handled_.isEmpty());
  EXPECT_TRUE(warnings().isEmpty());

  setApplicationExceptionHandler({});  // silent also without a handler
  // guarded returns false whenever the work did not finish, the silent abort included.
  EXPECT_FALSE(pf::guarded([] { pf::abort(); }));
  EXPECT_TRUE(warnings().isEmpty());
}

TEST_F(ExceptionGuard, WithoutAHandlerOrWithAFailingOneTheErrorIsOnlyWarned) {
  // guarded returns true when the work completes.
  EXPECT_TRUE(pf::guarded([] {}));

  handlerFails_ = true;
  EXPECT_FALSE(pf::guarded([] { throw std::logic_error("first"); }));
  EXPECT_EQ(handled_, QStringList{"first"});
  // With a failing handler, both errors end up as warnings: the handler's own first, then the
  // original.
  ASSERT_EQ(warnings().size(), 2);
  EXPECT_TRUE(warnings()[0].contains("handler broken"));
  EXPECT_TRUE(warnings()[1].contains("first"));

  warnings().clear();
  setApplicationExceptionHandler({});
  // Without a handler only the original error is warned. A non-standard exception such as an int
  // is shown as the generic unknown-error text.
  EXPECT_FALSE(pf::guarded([] { throw 42; }));
  ASSERT_EQ(warnings().size(), 1);
  EXPECT_TRUE(warnings()[0].contains(QStringLiteral("Erro desconhecido.")));
}

}  // namespace
