/*
 * Drives the form classes with real key and mouse events and checks where focus, pages and clicks
 * end up. It covers Enter acting as Tab, explicit default buttons, page turning in the active page
 * area, arrow moves by rows, the Escape, Ctrl+R and Ctrl+Shift+M shortcuts, and posted form
 * messages. Helper forms hold named line edits, placed by layout or at fixed coordinates. Every
 * test shows and activates its window before sending keys.
 */
#include "forms/CmCustomDialog.h"
#include "forms/CmSQLMonitorForm.h"
#include "forms/CmSpockForm.h"

#include "controls/CmArea.h"
#include "controls/CmCommon.h"
#include "controls/CmSpockEdit.h"
#include "controls/CmSpockMemo.h"
#include "platform/FormMessages.h"

#include "FormsTestSupport.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Keys are sent to the focus widget, and setFocus only gives real focus once the window is active,
// so this waits for activation. A failed ASSERT here returns from this helper only, so the calling
// test records the failure but goes on.
void showAndActivate(QWidget& w) {
  w.show();
  QApplication::setActiveWindow(&w);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
}

QLineEdit* edit(QWidget* parent, const char* name, int x = 0, int y = 0) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(QString::fromLatin1(name));
  e->setGeometry(x, y, 60, 18);
  return e;
}

QString focusedName(const QWidget& form) {
  const QWidget* f = form.focusWidget();
  return f ? f->objectName() : QStringLiteral("<none>");
}

// topLevelWidgets also lists hidden top-level widgets, so a closed monitor still counts until it
// is actually deleted.
std::vector<TClsSQLMonitorForm*> openMonitors() {
  std::vector<TClsSQLMonitorForm*> found;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* m = qobject_cast<TClsSQLMonitorForm*>(w)) found.push_back(m);
  return found;
}

// Three edits, a memo and a button, one below the other.
class StackForm : public TClsForm {
 public:
  // The parentless widgets are reparented by the layout in the order added, which gives the focus
  // chain edt1, edt2, edt3, memo, btn that the Enter cases rely on.
  StackForm() {
    auto* layout = new QVBoxLayout(ClientArea());
    for (const char* name : {"edt1", "edt2", "edt3"}) {
      auto* e = new QLineEdit;
      e->setObjectName(QString::fromLatin1(name));
      layout->addWidget(e);
    }
    memo = new QPlainTextEdit;
    memo->setObjectName(QStringLiteral("memo"));
    layout->addWidget(memo);
    button = new QPushButton(QStringLiteral("Botão"));
    button->setObjectName(QStringLiteral("btn"));
    layout->addWidget(button);
  }
  QPlainTextEdit* memo;
  QPushButton* button;
};

QWidget* child(QWidget& form, const char* name) {
  return form.findChild<QWidget*>(QString::fromLatin1(name));
}

}  // namespace

TEST(FormKeys, EnterActsAsTab) {
  StackForm form;
  showAndActivate(form);
  QSignalSpy clicked(form.button, &QPushButton::clicked);

  // Each case focuses `from`, presses Return with `mods` and expects focus on `to`. Shift reverses
  // the direction, and Ctrl only leaves a memo, so Ctrl+Enter in edt2 stays put.
  struct Case {
    const char* from;
    Qt::KeyboardModifiers mods;
    const char* to;
  } cases[] = {
      {"edt1", Qt::NoModifier, "edt2"},
      {"edt2", Qt::ShiftModifier, "edt1"},
      {"edt3", Qt::NoModifier, "memo"},
      {"memo", Qt::ControlModifier, "btn"},  // Ctrl+Enter leaves a memo
      {"memo", Qt::ControlModifier | Qt::ShiftModifier, "edt3"},
      {"edt2", Qt::ControlModifier, "edt2"},  // Ctrl+Enter elsewhere: nothing
  };
  for (const Case& c : cases) {
    child(form, c.from)->setFocus();
    QTest::keyClick(form.focusWidget(), Qt::Key_Return, c.mods);
    EXPECT_EQ(focusedName(form), QString::fromLatin1(c.to)) << c.from << " " << int(c.mods);
  }
  // btn was reached by Ctrl+Enter from the memo, yet arriving at a button by Enter must not click
  // it.
  EXPECT_EQ(clicked.count(), 0);

  // The memo keeps the Enter for its line break.
  form.memo->setFocus();
  QTest::keyClicks(form.memo, QStringLiteral("a"));
  QTest::keyClick(form.memo, Qt::Key_Return);
  QTest::keyClicks(form.memo, QStringLiteral("b"));
  EXPECT_EQ(form.memo->toPlainText(), QStringLiteral("a\nb"));
  EXPECT_EQ(focusedName(form), QStringLiteral("memo"));

  // A focused button is clicked, not left.
  form.button->setFocus();
  QTest::keyClick(form.button, Qt::Key_Return);
  EXPECT_EQ(clicked.count(), 1);
  EXPECT_EQ(focusedName(form), QStringLiteral("btn"));
}

TEST(FormKeys, EnterGoesToAnExplicitDefaultButtonOnly) {
  TClsCustomDialog dialog;
  auto* e1 = edit(dialog.pnArea, "e1");
  auto* e2 = edit(dialog.pnArea, "e2", 0, 30);
  showAndActivate(dialog);
  QSignalSpy ok(dialog.btnOK, &QPushButton::clicked);
  // No button is marked default yet, so Enter in e1 just tabs to e2 and OK stays unclicked.
  e1->setFocus();
  QTest::keyClick(e1, Qt::Key_Return);
  EXPECT_EQ(dialog.focusWidget(), e2);
  EXPECT_EQ(ok.count(), 0);

  // Once OK is made default explicitly, Enter in an edit clicks it instead of tabbing, and the
  // focus stays on e2.
  dialog.btnOK->setDefault(true);
  QTest::keyClick(e2, Qt::Key_Return);
  EXPECT_EQ(ok.count(), 1);
  EXPECT_EQ(dialog.focusWidget(), e2);
}

namespace {

// A page control before and after which sit edits; pages hold two edits each.
class PagedForm : public TClsForm {
 public:
  // Each page's two edits are named from the page number and the part, so page 1 holds p1a and
  // p1b. The edits before and after sit outside the page area.
  explicit PagedForm(int pageCount) {
    auto* layout = new QVBoxLayout(ClientArea());
    layout->addWidget(edit(nullptr, "before"));
    pages = new TCmPageArea;
    pages->setObjectName(QStringLiteral("pages"));
    pages->setAutoChangePages(true);
    for (int p = 0; p < pageCount; ++p) {
      auto* page = new QWidget;
      auto* l = new QVBoxLayout(page);
      for (const char* part : {"a", "b"}) {
        auto* e = new QLineEdit;
        e->setObjectName(QStringLiteral("p%1%2").arg(p).arg(QString::fromLatin1(part)));
        l->addWidget(e);
      }
      pages->addTab(page, QStringLiteral("Página %1").arg(p));
    }
    layout->addWidget(pages);
    layout->addWidget(edit(nullptr, "after"));
    // Marks these pages as the form's active page area, the one Enter and the Ctrl+keypad keys
    // turn in the tests below.
    ActivePageArea = pages;
    // Tabbing back from the first page lands on the edit before, not on the tabs.
    pages->setFocusPolicy(Qt::NoFocus);
    pages->tabBar()->setFocusPolicy(Qt::NoFocus);
    resize(500, 300);
  }
  TCmPageArea* pages;
};

}  // namespace

TEST(FormKeys, EnterTurnsPagesOfTheActivePageArea) {
  // Fields are the start page, the focused control, Shift or not, a tab to hide (-1 for none), the
  // auto-change switch, and the expected page and focus. E.g. Enter on p0b with tab 1 hidden skips
  // page 1 and lands on p2a. From p1b with tab 2 hidden there is no later visible page, so the
  // page stays 1 and focus goes to after.
  struct Case {
    const char* name;
    int page;
    const char* from;
    bool shift;
    int hiddenTab;  // -1: all visible
    bool autoChange;
    int pageAfter;
    const char* to;
  } cases[] = {
      {"last control turns forward", 0, "p0b", false, -1, true, 1, "p1a"},
      {"first control turns back", 1, "p1a", true, -1, true, 0, "p0b"},
      {"middle control just tabs", 1, "p1a", false, -1, true, 1, "p1b"},
      {"last visible page tabs on", 2, "p2b", false, -1, true, 2, "after"},
      {"hidden tab stops the turn", 1, "p1b", false, 2, true, 1, "after"},
      {"hidden tab is stepped over", 0, "p0b", false, 1, true, 2, "p2a"},
      {"page 0 tabs back", 0, "p0a", true, -1, true, 0, "before"},
      {"switched off", 0, "p0b", false, -1, false, 0, "after"},
  };
  for (const Case& c : cases) {
    // A fresh form per case, so a hidden tab or switched-off auto-change never leaks into the next
    // case.
    PagedForm form(3);
    form.pages->setAutoChangePages(c.autoChange);
    if (c.hiddenTab >= 0) form.pages->setTabVisible(c.hiddenTab, false);
    // The page is chosen before showing, so `from` is on the visible page when it takes focus.
    form.pages->setCurrentIndex(c.page);
    showAndActivate(form);
    child(form, c.from)->setFocus();
    QTest::keyClick(form.focusWidget(), Qt::Key_Return,
                    c.shift ? Qt::ShiftModifier : Qt::NoModifier);
    EXPECT_EQ(form.pages->currentIndex(), c.pageAfter) << c.name;
    EXPECT_EQ(focusedName(form), QString::fromLatin1(c.to)) << c.name;
  }
}

TEST(FormKeys, CtrlKeypadPlusAndMinusTurnPages) {
  PagedForm form(3);
  // With page 1 hidden, Ctrl+keypad plus steps 0 to 2, then wraps from 2 to 0, and minus wraps
  // from 0 back to 2. Focus sits on "before", outside the pages, so the keys act from anywhere in
  // the form.
  form.pages->setTabVisible(1, false);
  showAndActivate(form);
  child(form, "before")->setFocus();
  const auto keypadCtrl = Qt::ControlModifier | Qt::KeypadModifier;
  QTest::keyClick(form.focusWidget(), Qt::Key_Plus, keypadCtrl);
  EXPECT_EQ(form.pages->currentIndex(), 2);
  QTest::keyClick(form.focusWidget(), Qt::Key_Plus, keypadCtrl);
  EXPECT_EQ(form.pages->currentIndex(), 0);
  QTest::keyClick(form.focusWidget(), Qt::Key_Minus, keypadCtrl);
  EXPECT_EQ(form.pages->currentIndex(), 2);
  // Without the keypad it is an ordinary key.
  QTest::keyClick(form.focusWidget(), Qt::Key_Minus, Qt::ControlModifier);
  EXPECT_EQ(form.pages->currentIndex(), 2);
}

namespace {

// Name and top-left corner of one edit, in ClientArea coordinates.
struct Spot {
  const char* name;
  int x, y;
};

// Edits at fixed places; "cur" is the focused one.
class GridForm : public TClsForm {
 public:
  // Resized first so every spot fits. Edits are created in list order, which also makes list order
  // the tab order that breaks ties.
  explicit GridForm(std::initializer_list<Spot> spots) {
    resize(500, 400);
    for (const Spot& s : spots) edit(ClientArea(), s.name, s.x, s.y);
  }
};

}  // namespace

TEST(FormKeys, ArrowsMoveByRowsOfTwentyPixels) {
  // An edit up to 20 px below another shares its row. So cur at y 100 shares a row with near (115)
  // and a (120), and Down goes on to far and b. row (150) and lower (170) form one row, where
  // lower lines up with cur at x 10. row1 (130) beats row2 (170) despite x 400. Within a row, r is
  // 50 px from cur's x 200 and l is 180, so r wins. Equal distances of 100 go to the earlier in
  // tab order.
  struct Case {
    const char* name;
    std::vector<Spot> spots;
    Qt::Key key;
    const char* to;
  } cases[] = {
      {"15 pixels is the same row",
       {{"cur", 10, 100}, {"near", 10, 115}, {"far", 300, 140}},
       Qt::Key_Down,
       "far"},
      {"20 pixels is still the same row",
       {{"cur", 10, 100}, {"a", 10, 120}, {"b", 10, 145}},
       Qt::Key_Down,
       "b"},
      {"20 pixels off the target row still belongs to it",
       {{"cur", 10, 100}, {"row", 300, 150}, {"lower", 10, 170}},
       Qt::Key_Down,
       "lower"},
      {"nearest row wins over a nearer column",
       {{"cur", 10, 100}, {"row1", 400, 130}, {"row2", 10, 170}},
       Qt::Key_Down,
       "row1"},
      {"closest column within the row",
       {{"cur", 200, 100}, {"l", 20, 150}, {"r", 250, 160}},
       Qt::Key_Down,
       "r"},
      {"tie goes to the earlier in tab order",
       {{"cur", 200, 100}, {"first", 300, 150}, {"second", 100, 150}},
       Qt::Key_Down,
       "first"},
      {"up looks above", {{"up", 10, 40}, {"cur", 10, 100}, {"down", 10, 160}}, Qt::Key_Up, "up"},
      {"nothing further: focus stays", {{"up", 10, 40}, {"cur", 10, 100}}, Qt::Key_Down, "cur"},
  };
  for (const Case& c : cases) {
    // Built empty and filled per case, so each case has only its own edits, in its own order.
    GridForm form({});
    for (const Spot& s : c.spots) edit(form.ClientArea(), s.name, s.x, s.y);
    showAndActivate(form);
    child(form, "cur")->setFocus();
    QTest::keyClick(form.focusWidget(), c.key);
    EXPECT_EQ(focusedName(form), QString::fromLatin1(c.to)) << c.name;
  }
}

TEST(FormKeys, ArrowsSkipWhatCannotBeATargetAndStayInLists) {
  GridForm form({{"cur", 10, 100}, {"target", 300, 200}});
  // The button, check box, disabled, hidden and click-focus-only edits all sit at y 150, the row
  // just below cur and at its x. Yet Down passes over every one of them to target at (300, 200).
  auto* button = new QPushButton(form.ClientArea());
  button->setGeometry(10, 150, 60, 20);
  auto* check = new QCheckBox(form.ClientArea());
  check->setGeometry(10, 150, 60, 20);
  auto* disabled = edit(form.ClientArea(), "disabled", 10, 150);
  disabled->setEnabled(false);
  auto* hidden = edit(form.ClientArea(), "hidden", 10, 150);
  hidden->hide();
  auto* noTab = edit(form.ClientArea(), "noTab", 10, 150);
  noTab->setFocusPolicy(Qt::ClickFocus);
  auto* list = new QListWidget(form.ClientArea());
  list->setObjectName(QStringLiteral("list"));
  list->setGeometry(200, 20, 100, 60);
  list->addItems({QStringLiteral("um"), QStringLiteral("dois")});
  list->setCurrentRow(0);
  showAndActivate(form);

  child(form, "cur")->setFocus();
  QTest::keyClick(form.focusWidget(), Qt::Key_Down);
  EXPECT_EQ(focusedName(form), QStringLiteral("target"));

  // Inside a list the arrow stays with the list: its row goes from 0 to 1 and the focus does not
  // leave it.
  list->setFocus();
  QTest::keyClick(list, Qt::Key_Down);
  EXPECT_EQ(focusedName(form), QStringLiteral("list"));
  EXPECT_EQ(list->currentRow(), 1);

  // With ArrowNavigation off, Down from cur leaves the focus where it is even though target is
  // below.
  form.ArrowNavigation = false;
  child(form, "cur")->setFocus();
  QTest::keyClick(form.focusWidget(), Qt::Key_Down);
  EXPECT_EQ(focusedName(form), QStringLiteral("cur"));
}

TEST(FormKeys, CtrlShiftMOpensOneMonitor) {
  StackForm form;
  showAndActivate(form);
  ASSERT_TRUE(openMonitors().empty());
  child(form, "edt1")->setFocus();
  // Opening the monitor can take activation from the form, so the form is made active again. The
  // second press must then find the open monitor rather than add one.
  QTest::keyClick(form.focusWidget(), Qt::Key_M, Qt::ControlModifier | Qt::ShiftModifier);
  form.activateWindow();
  QApplication::setActiveWindow(&form);
  QTest::keyClick(form.focusWidget(), Qt::Key_M, Qt::ControlModifier | Qt::ShiftModifier);
  ASSERT_EQ(openMonitors().size(), 1u);
  TClsSQLMonitorForm* monitor = openMonitors().front();
  EXPECT_TRUE(monitor->isVisible());
  // Logs one statement, so the old monitor holds content that a fresh one must not show.
  monitor->IBSQLMonitorSQL(QStringLiteral("select 1"), QDateTime::currentDateTime());

  // Reopened before the closed one is even deleted: a fresh, empty one.
  monitor->close();
  QTest::keyClick(form.focusWidget(), Qt::Key_M, Qt::ControlModifier | Qt::ShiftModifier);
  // Flushing deferred deletions removes the closed monitor from the top-level list. The one left
  // must be the monitor the last press opened.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_EQ(openMonitors().size(), 1u);
  EXPECT_NE(openMonitors().front(), monitor);
  EXPECT_EQ(openMonitors().front()->CmListView1->topLevelItemCount(), 0);
  EXPECT_TRUE(openMonitors().front()->EventTexts().isEmpty());
  // Deleted here so no monitor is left over, since the test starts by asserting none is open.
  delete openMonitors().front();
}

TEST(SpockForm, EscClosesOnlyWhenComeFromWeb) {
  // A new form per value; Escape hides it only when ComeFromWeb is set.
  for (const bool comeFromWeb : {true, false}) {
    TClsSpockForm form;
    auto* e = edit(form.ClientArea(), "e");
    form.ComeFromWeb = comeFromWeb;
    showAndActivate(form);
    e->setFocus();
    QTest::keyClick(e, Qt::Key_Escape);
    EXPECT_EQ(form.isVisible(), !comeFromWeb) << comeFromWeb;
  }
}

TEST(CustomDialog, EscClicksCancelWhileItIsEnabled) {
  TClsCustomDialog dialog;
  auto* e = edit(dialog.pnArea, "e");
  // The test itself ties Cancel to reject, so a hidden dialog with a Rejected result proves Escape
  // clicked the button.
  QObject::connect(dialog.btnCancel, &QPushButton::clicked, &dialog, &QDialog::reject);
  showAndActivate(dialog);
  e->setFocus();
  dialog.btnCancel->setEnabled(false);
  QTest::keyClick(e, Qt::Key_Escape);
  EXPECT_TRUE(dialog.isVisible());
  dialog.btnCancel->setEnabled(true);
  QTest::keyClick(e, Qt::Key_Escape);
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST(SpockForm, CtrlRClicksCloseOnlyWhileItIsEnabled) {
  TClsSpockForm form;
  auto* e = edit(form.ClientArea(), "e");
  showAndActivate(form);
  QSignalSpy clicked(form.bbtClose, &QPushButton::clicked);
  e->setFocus();
  // Ctrl+R follows the same rule as Escape in the dialog. While Close is disabled there is no
  // click and the form stays; once enabled, one click also hides the form.
  form.bbtClose->setEnabled(false);
  QTest::keyClick(e, Qt::Key_R, Qt::ControlModifier);
  EXPECT_EQ(clicked.count(), 0);
  EXPECT_TRUE(form.isVisible());
  form.bbtClose->setEnabled(true);
  QTest::keyClick(e, Qt::Key_R, Qt::ControlModifier);
  EXPECT_EQ(clicked.count(), 1);
  EXPECT_FALSE(form.isVisible());
}

TEST(SpockForm, DisableSpockDrivesTheCompanyItem) {
  TClsSpockForm form;
  // DisableSpock starts true, and while it is true the company item stays disabled even once made
  // visible. After SetDisableSpock(true), AtivarEmpresa1 is disabled as well.
  EXPECT_TRUE(form.DisableSpock());
  EXPECT_FALSE(form.mnuAtivaEmpresa->isEnabled());
  form.mnuAtivaEmpresa->setVisible(true);
  EXPECT_FALSE(form.mnuAtivaEmpresa->isEnabled());
  form.SetDisableSpock(false);
  EXPECT_TRUE(form.mnuAtivaEmpresa->isEnabled());
  form.SetDisableSpock(true);
  EXPECT_FALSE(form.mnuAtivaEmpresa->isEnabled());
  EXPECT_FALSE(form.AtivarEmpresa1->isEnabled());
  EXPECT_EQ(form.bbtClose1->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_R));
}

namespace {

class ArrowForm : public TClsForm {
 public:
  // Each reported key in arrival order, so tests can check both order and how many reports
  // arrived.
  std::vector<quint16> keys;
  void ButtonArrowKey(quint16 key) override { keys.push_back(key); }
};

}  // namespace

TEST(FormMessages, ArrowOnAButtonReachesTheFormOnceAndTheButtonStillGetsIt) {
  ArrowForm form;
  auto* layout = new QVBoxLayout(form.ClientArea());
  auto* button = new QPushButton(QStringLiteral("A"));
  layout->addWidget(button);
  auto* edt = new QLineEdit;
  layout->addWidget(edt);
  showAndActivate(form);
  // Buttons move the focus on arrows themselves, so it is put back each time.
  button->setFocus();
  QTest::keyClick(button, Qt::Key_Left);
  button->setFocus();
  QTest::keyClick(button, Qt::Key_Right);
  button->setFocus();
  // Posted events are flushed before each check, so reports that travel through the event queue
  // are counted.
  QCoreApplication::processEvents();
  EXPECT_EQ(form.keys, (std::vector<quint16>{kVkLeft, kVkRight}));

  // Down is reported and also moves the focus on to the edit below.
  QTest::keyClick(button, Qt::Key_Down);
  QCoreApplication::processEvents();
  EXPECT_EQ(form.keys.back(), kVkDown);
  EXPECT_EQ(form.focusWidget(), edt);

  // Up pressed in the line edit, not on a button, adds no report, so the count stays at the three
  // from the button.
  QTest::keyClick(edt, Qt::Key_Up);
  QCoreApplication::processEvents();
  EXPECT_EQ(form.keys.size(), 3u);

  // A bare message carries no key.
  QEvent bare(pf::kButtonArrowKey);
  QCoreApplication::sendEvent(&form, &bare);
  EXPECT_EQ(form.keys.back(), 0);
}

TEST(FormMessages, CompanyMessageCallsDoAtivaEmpresa) {
  TClsForm form;
  int calls = 0;
  QObject* sender = nullptr;
  form.OnAtivaEmpresa = [&](QObject* s) {
    ++calls;
    sender = s;
  };
  // postEvent takes ownership of the heap event and only queues it, so processEvents must run
  // before the call can be seen. The form is never shown, yet the message is handled.
  QCoreApplication::postEvent(&form, new QEvent(pf::kFormMessage));
  QCoreApplication::processEvents();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(sender, &form);
}

TEST(FormKeys, SpockControlsKeepTheirKeys) {
  GridForm form({{"above", 10, 40}, {"below", 10, 200}});
  auto* memo = new TCmSpockMemo(form.ClientArea());
  memo->setObjectName(QStringLiteral("memo"));
  memo->setGeometry(10, 100, 100, 60);
  auto* spock = new TCmSpockEdit(form.ClientArea());
  spock->setObjectName(QStringLiteral("spock"));
  spock->setGeometry(200, 120, 60, 18);
  spock->setEditKind(TCmEditKind::ekList);
  spock->SpockList()->setItems({QStringLiteral("Um"), QStringLiteral("Dois")});
  showAndActivate(form);

  // Enter and the arrows stay in the memo, Ctrl+Enter is its command.
  int commands = 0;
  memo->OnCtrlEnter = [&](QObject*) { ++commands; };
  memo->setFocus();
  QTest::keyClick(memo, Qt::Key_Return);
  QTest::keyClick(memo, Qt::Key_Down);
  QTest::keyClick(memo, Qt::Key_Return, Qt::ControlModifier);
  EXPECT_EQ(focusedName(form), QStringLiteral("memo"));
  // Only the plain Return became text. Down neither moved the focus nor typed anything, and
  // Ctrl+Enter ran the command without a line break.
  EXPECT_EQ(memo->toPlainText(), QStringLiteral("\n"));
  EXPECT_EQ(commands, 1);

  // The open list takes the arrows; closed, they move the focus.
  spock->setFocus();
  // Ctrl+Enter on this list-kind edit opens its list instead of moving on.
  QTest::keyClick(spock, Qt::Key_Return, Qt::ControlModifier);
  ASSERT_TRUE(spock->ListShowing());
  QTest::keyClick(spock, Qt::Key_Down);
  EXPECT_EQ(focusedName(form), QStringLiteral("spock"));
  EXPECT_EQ(spock->text(), QStringLiteral("Dois"));
  // Return closes the list and, unlike Enter in other edits, keeps the focus on spock.
  QTest::keyClick(spock, Qt::Key_Return);
  EXPECT_FALSE(spock->ListShowing());
  EXPECT_EQ(focusedName(form), QStringLiteral("spock"));
  // Escape gives back the text of the opening.
  QTest::keyClick(spock, Qt::Key_Return, Qt::ControlModifier);
  QTest::keyClick(spock, Qt::Key_Up);
  EXPECT_EQ(spock->text(), QStringLiteral("Um"));
  // The open list takes this Escape for itself, so the form is not affected.
  QTest::keyClick(spock, Qt::Key_Escape);
  EXPECT_FALSE(spock->ListShowing());
  EXPECT_EQ(spock->text(), QStringLiteral("Dois"));
  EXPECT_TRUE(form.isVisible());
  // With the list closed, Down leaves spock for below at y 200, the next row down.
  QTest::keyClick(spock, Qt::Key_Down);
  EXPECT_EQ(focusedName(form), QStringLiteral("below"));
}

TEST(FormKeys, CtrlEnterDropsAComboDown) {
  TClsForm form;
  auto* layout = new QVBoxLayout(form.ClientArea());
  auto* combo = new QComboBox;
  combo->addItems({QStringLiteral("Um"), QStringLiteral("Dois")});
  layout->addWidget(combo);
  layout->addWidget(new QLineEdit);
  showAndActivate(form);
  combo->setFocus();
  // Ctrl+Enter on a plain combo box opens its popup instead of moving on. Closing the popup leaves
  // the focus on the combo.
  QTest::keyClick(combo, Qt::Key_Return, Qt::ControlModifier);
  EXPECT_TRUE(combo->view()->isVisible());
  combo->hidePopup();
  EXPECT_EQ(form.focusWidget(), combo);
}

TEST(FormKeys, EnterInAMultiLineControlIsALineBreakEvenWithADefaultButton) {
  // Runs once with a QPlainTextEdit and once with a QTextEdit. In both, with OK as default, Return
  // types a line break, OK is not clicked and the focus stays put.
  for (const bool plain : {true, false}) {
    TClsCustomDialog dialog;
    auto* layout = new QVBoxLayout(dialog.pnArea);
    QWidget* memo = plain ? static_cast<QWidget*>(new QPlainTextEdit) : new QTextEdit;
    layout->addWidget(memo);
    dialog.btnOK->setDefault(true);
    QSignalSpy ok(dialog.btnOK, &QPushButton::clicked);
    showAndActivate(dialog);
    memo->setFocus();
    QTest::keyClicks(memo, QStringLiteral("a"));
    QTest::keyClick(memo, Qt::Key_Return);
    QTest::keyClicks(memo, QStringLiteral("b"));
    const QString text = plain ? static_cast<QPlainTextEdit*>(memo)->toPlainText()
                               : static_cast<QTextEdit*>(memo)->toPlainText();
    EXPECT_EQ(text, QStringLiteral("a\nb")) << plain;
    EXPECT_EQ(ok.count(), 0) << plain;
    EXPECT_EQ(dialog.focusWidget(), memo) << plain;
  }
}

namespace {

// The names of the focusable controls in the order Tab visits them from `first`.
QStringList tabOrderFrom(QWidget& form, QWidget* first, int count) {
  QStringList names;
  first->setFocus();
  // Each Tab goes to whatever holds focus after the last one, so the list is the real chain.
  // Callers ask for five names over four controls, so the fifth shows the wrap.
  for (int i = 0; i < count; ++i) {
    names << focusedName(form);
    QTest::keyClick(form.focusWidget(), Qt::Key_Tab);
  }
  return names;
}

}  // namespace

TEST(FormKeys, TheBaseWindowsButtonsComeAfterTheFields) {
  {
    TClsCustomDialog dialog;
    auto* layout = new QVBoxLayout(dialog.pnArea);
    for (const char* name : {"e1", "e2"}) layout->addWidget(edit(nullptr, name));
    showAndActivate(dialog);
    // The dialog's own OK and Cancel follow the fields added to pnArea in the chain, then Tab
    // wraps to e1.
    EXPECT_EQ(tabOrderFrom(dialog, child(dialog, "e1"), 5),
              (QStringList{"e1", "e2", "btnOK", "btnCancel", "e1"}));
    // Enter on the fields walks them; OK is not clicked on the way.
    QSignalSpy ok(dialog.btnOK, &QPushButton::clicked);
    child(dialog, "e1")->setFocus();
    QTest::keyClick(dialog.focusWidget(), Qt::Key_Return);
    EXPECT_EQ(focusedName(dialog), QStringLiteral("e2"));
    EXPECT_EQ(ok.count(), 0);
  }
  {
    TClsSpockForm form;
    auto* layout = new QVBoxLayout(form.ClientArea());
    for (const char* name : {"e1", "e2"}) layout->addWidget(edit(nullptr, name));
    showAndActivate(form);
    EXPECT_EQ(tabOrderFrom(form, child(form, "e1"), 5),
              (QStringList{"e1", "e2", "bbtOptions", "bbtClose", "e1"}));
  }
}

TEST(SpockForm, OptionsShowsNothingWhenItsMenuHasNoItems) {
  TClsSpockForm form;
  showAndActivate(form);
  QTest::mouseClick(form.bbtOptions, Qt::LeftButton);
  EXPECT_FALSE(form.mnuOptions->isVisible());
  form.mnuOptions->addSeparator();
  QTest::mouseClick(form.bbtOptions, Qt::LeftButton);
  EXPECT_FALSE(form.mnuOptions->isVisible());

  // Once mnuAtivaEmpresa is visible the menu has an item. The click then opens it at the button's
  // bottom-left corner in global coordinates.
  form.mnuAtivaEmpresa->setVisible(true);
  QTest::mouseClick(form.bbtOptions, Qt::LeftButton);
  // The popup may show only after the click returns, so this waits for it.
  ASSERT_TRUE(QTest::qWaitFor([&] { return form.mnuOptions->isVisible(); }));
  EXPECT_EQ(form.mnuOptions->pos(),
            form.bbtOptions->mapToGlobal(QPoint(0, form.bbtOptions->height())));
  form.mnuOptions->hide();
}
