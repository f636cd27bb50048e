// The thin wrappers carry common properties: containers find them, and a hook sees each
// key before the control acts on it.

#include "controls/CmListView.h"
#include "controls/CmThinWrappers.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <functional>
#include <memory>

namespace {

// Each row drives one pass of the hook test: make builds an unparented control that the test then
// owns, and key is one that changes what state reads, so the hook can show that it ran before the
// change.
struct Wrapper {
  const char* name;
  std::function<QWidget*()> make;
  Qt::Key key;
  // What the key changes in the control.
  std::function<QString(QWidget*)> state;
};

// Reads the display text of the current index. With row 0 made current by fillItems, Down moves it
// from "um" to "dois".
QString currentText(QAbstractItemView* view) { return view->currentIndex().data().toString(); }

// Gives a list or tree two items with the first one current, so Down has somewhere to move. Any
// widget that is neither a QListWidget nor a QTreeWidget is left as it is.
void fillItems(QWidget* w) {
  if (auto* list = qobject_cast<QListWidget*>(w)) {
    list->addItems({"um", "dois"});
    list->setCurrentRow(0);
  } else if (auto* tree = qobject_cast<QTreeWidget*>(w)) {
    tree->setColumnCount(1);
    for (const char* text : {"um", "dois"})
      tree->addTopLevelItem(new QTreeWidgetItem(QStringList{QString::fromUtf8(text)}));
    tree->setCurrentItem(tree->topLevelItem(0));
  }
}

// Editors use Key_A, which types a character into empty text. Item views use Key_Down, which moves
// the current item.
const Wrapper kWrappers[] = {
    {"TCmMemo", [] { return new TCmMemo; }, Qt::Key_A,
     [](QWidget* w) { return static_cast<TCmMemo*>(w)->toPlainText(); }},
    {"TCmRichEdit", [] { return new TCmRichEdit; }, Qt::Key_A,
     [](QWidget* w) { return static_cast<TCmRichEdit*>(w)->toPlainText(); }},
    {"TCmListBox", [] { return new TCmListBox; }, Qt::Key_Down,
     [](QWidget* w) { return currentText(static_cast<QAbstractItemView*>(w)); }},
    {"TCmTreeView", [] { return new TCmTreeView; }, Qt::Key_Down,
     [](QWidget* w) { return currentText(static_cast<QAbstractItemView*>(w)); }},
    {"TCmListView", [] { return new TCmListView; }, Qt::Key_Down,
     [](QWidget* w) { return currentText(static_cast<QAbstractItemView*>(w)); }},
};

TEST(ThinWrappers, CarryCommonPropertiesThatHookTheirKeys) {
  for (const Wrapper& wrapper : kWrappers) {
    SCOPED_TRACE(wrapper.name);
    std::unique_ptr<QWidget> control(wrapper.make());
    // The name in the table is compared with the meta-object's class name, so a wrapper that
    // reports an inherited class name fails here.
    EXPECT_STREQ(control->metaObject()->className(), wrapper.name);
    fillItems(control.get());
    control->show();
    // The window is exposed, activated and focused before the key click, so the control receives
    // the key as it would on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(control.get()));
    control->activateWindow();
    control->setFocus();

    // The common properties must be found from the bare control and must point back to it. The
    // owner commands must be exactly ocDoControl.
    TCommonProperties* common = FindCommonProperties(control.get());
    ASSERT_NE(common, nullptr);
    EXPECT_EQ(common->Control(), control.get());
    EXPECT_EQ(common->OwnerCommands(), TOwnerCommands(TOwnerCommand::ocDoControl));

    const QString before = wrapper.state(control.get());
    QStringList seen;
    // The hook records the state at each key press. Because it runs before the control handles the
    // key, the state it records is the one from before.
    common->AddMessageHook([&](QEvent* event) {
      if (event->type() == QEvent::KeyPress) seen << wrapper.state(control.get());
    });
    QTest::keyClick(control.get(), wrapper.key);
    // If seen holds exactly before, the hook ran once and ran ahead of the control. The changed
    // state shows the key still reached the control afterwards.
    EXPECT_EQ(seen, QStringList{before});
    EXPECT_NE(wrapper.state(control.get()), before);
  }
}

// The multi-line ones hand Escape on to their form, whose cancel answers it.
TEST(ThinWrappers, EscapeInAMultiLineControlReachesTheForm) {
  // Only the multi-line wrappers are listed here.
  const struct {
    const char* name;
    std::function<QWidget*()> make;
  } cases[] = {
      {"TCmMemo", [] { return new TCmMemo; }},
      {"TCmRichEdit", [] { return new TCmRichEdit; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh dialog per case keeps the rejected count of each case at zero until Escape is
    // pressed.
    QDialog form;
    // The layout reparents the control to form, so destroying form at the end of each pass also
    // deletes the control.
    QWidget* control = c.make();
    (new QVBoxLayout(&form))->addWidget(control);
    QSignalSpy rejected(&form, &QDialog::rejected);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    control->setFocus();
    QTest::keyClick(control, Qt::Key_Escape);
    // Exactly one rejected signal means Escape passed from the control to the dialog's cancel
    // once.
    EXPECT_EQ(rejected.count(), 1);
  }
}

}  // namespace
