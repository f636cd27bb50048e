/*
 * Tests the focus controller singleton and the status bar that works with it. When an arrow key
 * goes down on a focused button, the controller posts a CM_ARROWONBUTTON event to the window. When
 * the focus moves, it shows the control's hint in a status bar of the active window. Each status
 * bar adds itself to the controller's list when built and leaves it when destroyed; the first bar
 * of a form shows the hint. HintPanelIndex and simple mode choose where the text goes. The
 * Tracking guard switches hint tracking for one scope and restores the earlier setting.
 */
#include "forms/FormsTestSupport.h"

#include "controls/CmCommon.h"
#include "controls/CmStatusBar.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

namespace {

// An ASSERT inside this void helper returns only from the helper, so the calling test goes on even
// if the window never becomes active.
void showAndActivate(QWidget& w) {
  w.show();
  QApplication::setActiveWindow(&w);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
}

// Switches the controller's tracking for one test and back afterwards.
class Tracking {
 public:
  // Saves the current setting before switching, so the destructor can restore it when the scope
  // ends, even if a check in the test fails first.
  explicit Tracking(bool on) : saved_(TCmFocusController::Instance().Tracking()) {
    TCmFocusController::Instance().setTracking(on);
  }
  ~Tracking() { TCmFocusController::Instance().setTracking(saved_); }

 private:
  bool saved_;
};

// A push button that logs the keys it receives, and keeps them (no focus moves).
class KeyButton : public QPushButton {
 public:
  using QPushButton::QPushButton;
  std::vector<int> keys;

 protected:
  // Accepts every key, so nothing passes on to the parents. The plain QPushButton in the next test
  // behaves the other way.
  void keyPressEvent(QKeyEvent* event) override {
    keys.push_back(event->key());
    event->accept();
  }
};

// A window that logs the arrow messages posted to it.
class ArrowWindow : public QWidget {
 public:
  std::vector<quint32> arrows;

 protected:
  // Handles CM_ARROWONBUTTON itself: it logs the key, or 0 if the event is not a
  // TArrowOnButtonEvent, and returns true so QWidget::event never sees it. Every other event goes
  // to the base class.
  bool event(QEvent* event) override {
    if (event->type() == CM_ARROWONBUTTON) {
      const auto* arrow = dynamic_cast<const TArrowOnButtonEvent*>(event);
      arrows.push_back(arrow ? arrow->key() : 0);
      return true;
    }
    return QWidget::event(event);
  }
};

}  // namespace

TEST(FocusController, OneArrowMessagePerKeyDownOnAButtonAndTheButtonStillGetsTheKey) {
  ArrowWindow window;
  auto* layout = new QVBoxLayout(&window);
  auto* button = new KeyButton("&Ok");
  auto* edit = new QLineEdit;
  layout->addWidget(button);
  layout->addWidget(edit);
  showAndActivate(window);
  button->setFocus();

  // Through the window, as the platform delivers typed keys.
  QWindow* handle = window.windowHandle();
  // Keys sent to the window handle go through the application's normal delivery to the focused
  // widget, as typed keys do.
  QTest::keyClick(handle, Qt::Key_Left);
  QTest::keyClick(handle, Qt::Key_Up);
  QTest::keyClick(handle, Qt::Key_Right);
  QTest::keyClick(handle, Qt::Key_Down);
  // A held key: each key-down counts, the key-up none.
  QTest::keyPress(handle, Qt::Key_Down);
  QTest::keyPress(handle, Qt::Key_Down);
  QTest::keyRelease(handle, Qt::Key_Down);
  QTest::keyClick(handle, Qt::Key_A);  // no arrow
  // The arrow events are posted, not sent, so they must be delivered before the log is read.
  QCoreApplication::sendPostedEvents(&window, CM_ARROWONBUTTON);
  EXPECT_EQ(window.arrows,
            (std::vector<quint32>{kVkLeft, kVkUp, kVkRight, kVkDown, kVkDown, kVkDown}));
  EXPECT_EQ(button->keys, (std::vector<int>{Qt::Key_Left, Qt::Key_Up, Qt::Key_Right, Qt::Key_Down,
                                            Qt::Key_Down, Qt::Key_Down, Qt::Key_A}));

  // Arrows on another control post nothing.
  window.arrows.clear();
  edit->setFocus();
  QTest::keyClick(handle, Qt::Key_Left);
  QTest::keyClick(edit, Qt::Key_Down);
  QCoreApplication::sendPostedEvents(&window, CM_ARROWONBUTTON);
  // With the line edit focused, neither a key sent through the window nor one sent straight to the
  // edit posts anything.
  EXPECT_TRUE(window.arrows.empty());
}

TEST(FocusController, AButtonThatPassesTheArrowOnStillPostsOnce) {
  // A plain button ignores Up and Down, so the key travels on to its parents.
  ArrowWindow window;
  auto* layout = new QVBoxLayout(&window);
  auto* button = new QPushButton("&Ok");
  layout->addWidget(button);
  showAndActivate(window);
  button->setFocus();
  QTest::keyClick(window.windowHandle(), Qt::Key_Up);
  QCoreApplication::sendPostedEvents(&window, CM_ARROWONBUTTON);
  // The plain button passes Up on to its parents, and the window still gets exactly one event for
  // it.
  EXPECT_EQ(window.arrows, (std::vector<quint32>{kVkUp}));
}

namespace {

// A window with a status bar (two panels: 0 and 1) and two edits with hints.
struct HintWindow {
  QWidget window;
  TCmStatusBar* bar;
  // The edits are made without a parent; adding them to the layout puts them under the window,
  // which then owns them.
  QLineEdit* first = new QLineEdit;
  QLineEdit* second = new QLineEdit;

  explicit HintWindow(const QString& name) {
    window.setObjectName(name);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(first);
    layout->addWidget(second);
    bar = new TCmStatusBar(&window);
    layout->addWidget(bar);
    bar->AddPanel(60, "p0");
    bar->AddPanel(100, "p1");
    bar->setSimpleText("s");
    // The first edit's hint has a short and a long part split by "|"; the bar shows the long part.
    setControlHint(first, name + " curto|" + name + " longo");
    setControlHint(second, name + " só");
  }
};

}  // namespace

// Only the active form's bar takes a new hint. An inactive form's bar keeps the last text it got,
// and panel 0 is never touched.
TEST(FocusController, OnlyTheStatusBarOfTheActiveFormShowsTheHint) {
  const Tracking tracking(true);
  HintWindow a("A"), b("B");
  showAndActivate(a.window);
  a.first->setFocus();
  EXPECT_EQ(a.bar->PanelText(1), "A longo");
  EXPECT_EQ(b.bar->PanelText(1), "p1");
  a.second->setFocus();
  EXPECT_EQ(a.bar->PanelText(1), "A só");  // no "|": the whole hint

  showAndActivate(b.window);
  b.first->setFocus();
  EXPECT_EQ(b.bar->PanelText(1), "B longo");
  EXPECT_EQ(a.bar->PanelText(1), "A só");
  EXPECT_EQ(a.bar->PanelText(0), "p0");
}

// The bar added later to the same form stays empty while the first bar exists. Deleting the first
// bar also takes it out of the controller's list.
TEST(FocusController, TheFirstRegisteredBarOfTheFormWinsUntilItGoes) {
  const Tracking tracking(true);
  HintWindow a("A");
  auto* later = new TCmStatusBar(&a.window);
  a.window.layout()->addWidget(later);
  later->AddPanel(50);
  later->AddPanel(50);
  showAndActivate(a.window);
  a.first->setFocus();
  EXPECT_EQ(a.bar->PanelText(1), "A longo");
  EXPECT_EQ(later->PanelText(1), "");
  // Destroyed, the first bar unregisters; the other takes over.
  delete a.bar;
  a.second->setFocus();
  EXPECT_EQ(later->PanelText(1), "A só");
}

// Switching tracking off stops the bar from being updated, but the application's focusChanged
// signal still reaches other listeners. The three focus moves in the block each count once,
// whether tracking is on or off.
TEST(FocusController, TrackingOffLeavesTheBarsAndOtherListenersAlone) {
  HintWindow a("A");
  showAndActivate(a.window);
  a.second->setFocus();
  int otherListener = 0;
  const QMetaObject::Connection other =
      QObject::connect(qApp, &QApplication::focusChanged, [&] { ++otherListener; });
  {
    const Tracking tracking(true);
    EXPECT_TRUE(TCmFocusController::Instance().Tracking());
    a.first->setFocus();
    EXPECT_EQ(a.bar->PanelText(1), "A longo");
    // With tracking off, moving the focus leaves the last hint on the bar.
    TCmFocusController::Instance().setTracking(false);
    EXPECT_FALSE(TCmFocusController::Instance().Tracking());
    a.second->setFocus();
    EXPECT_EQ(a.bar->PanelText(1), "A longo");
    TCmFocusController::Instance().setTracking(true);
    // Switching it on again while it is already on has no visible effect; the next focus move
    // shows the new hint.
    TCmFocusController::Instance().setTracking(true);
    setControlHint(a.first, "novo|novo longo");
    a.first->setFocus();
    EXPECT_EQ(a.bar->PanelText(1), "novo longo");
  }
  // The tracking never stood in the way of the others.
  EXPECT_EQ(otherListener, 3);
  QObject::disconnect(other);
}

TEST(StatusBar, HintPanelIndexDecidesWhereTheHintGoes) {
  const Tracking tracking(true);
  // Index -1 never shows the hint. An index past the panels shows nothing in panel mode, but
  // simple mode still puts the long part in the simple text. An empty long part shows the whole
  // "Curto|" in a panel but an empty simple text.
  struct Case {
    const char* name;
    qint32 index;
    bool simple;
    QString hint;
    QString panel0, panel1, simpleText;
  } cases[] = {
      {"second panel", 1, false, "Curto|Longo", "p0", "Longo", "s"},
      {"first panel", 0, false, "Curto|Longo", "Longo", "p1", "s"},
      {"no bar in the hint", 1, false, "Inteiro", "p0", "Inteiro", "s"},
      {"empty long part", 1, false, "Curto|", "p0", "Curto|", "s"},
      {"empty hint", 1, false, "", "p0", "", "s"},
      {"index -1 never shows", -1, false, "Curto|Longo", "p0", "p1", "s"},
      {"index -1 in simple mode", -1, true, "Curto|Longo", "p0", "p1", "s"},
      {"index past the panels", 2, false, "Curto|Longo", "p0", "p1", "s"},
      {"simple mode", 1, true, "Curto|Longo", "p0", "p1", "Longo"},
      {"simple mode, index past the panels", 5, true, "Curto|Longo", "p0", "p1", "Longo"},
      {"simple mode, empty long part", 1, true, "Curto|", "p0", "p1", ""},
  };
  for (const Case& c : cases) {
    // Each case gets a fresh window, so nothing from an earlier case is left on its bar.
    HintWindow w("W");
    w.bar->setHintPanelIndex(c.index);
    w.bar->setSimplePanel(c.simple);
    setControlHint(w.second, c.hint);
    showAndActivate(w.window);
    w.second->setFocus();
    EXPECT_EQ(w.bar->PanelText(0), c.panel0) << c.name;
    EXPECT_EQ(w.bar->PanelText(1), c.panel1) << c.name;
    EXPECT_EQ(w.bar->SimpleText(), c.simpleText) << c.name;
  }
}

// Neither losing the focus nor ShowHint with no control clears the last hint.
TEST(StatusBar, WithoutAnActiveControlNothingChanges) {
  const Tracking tracking(true);
  HintWindow w("W");
  showAndActivate(w.window);
  w.first->setFocus();
  ASSERT_EQ(w.bar->PanelText(1), "W longo");
  w.first->clearFocus();
  ASSERT_EQ(QApplication::focusWidget(), nullptr);
  EXPECT_EQ(w.bar->PanelText(1), "W longo");
  w.bar->ShowHint(nullptr);
  EXPECT_EQ(w.bar->PanelText(1), "W longo");
}

TEST(StatusBar, RegistersForItsLifetime) {
  // A reference to the controller's live list, so the sizes read later reflect bars made and
  // destroyed since.
  const auto& bars = TCmFocusController::Instance().StatusBars();
  const size_t before = bars.size();
  {
    TCmStatusBar bar;
    EXPECT_EQ(bars.size(), before + 1);
    EXPECT_EQ(bars.back(), &bar);
    // A new bar shows hints in panel 1 unless told otherwise.
    EXPECT_EQ(bar.HintPanelIndex(), 1);
  }
  EXPECT_EQ(bars.size(), before);
}
