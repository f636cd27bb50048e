// The list of a Spock edit: look-ups between shown entries and stored values, and the
// drop-down window under the edit, driven by real keys and clicks with the focus in the
// edit.

#include "controls/CmSpockList.h"
#include "controls/CmThinWrappers.h"

#include "platform/Errors.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <stdexcept>

namespace {

using enum TListDataType;

// The smallest edit a list can serve: a line edit with common properties.
class HostEdit final : public QLineEdit, public CommonPropertiesHolder {
 public:
  // The edit itself is handed to the common-properties base, so the properties the list reads
  // belong to this same widget.
  explicit HostEdit(QWidget* parent) : QLineEdit(parent), CommonPropertiesHolder(this) {}
  // As a member, the list is built after both bases, so CommonProperties() is ready when the list
  // takes it. It is destroyed with the edit, which the last popup test depends on.
  TCmSpockList list{this, CommonProperties()};
};

// The codes are "01", "2" and "10" when split at " - ". "01" lets an integer look-up of " 1" match
// entry 0. Putting "10" after "2" keeps the text order different from the numeric order.
const QStringList kNumbers{"01 - Um", "2 - Dois", "10 - Dez"};

// ---------------------------------------------------------------------------------------
// Look-ups

TEST(SpockListLookups, DefaultsOfANewList) {
  // A list over a plain line edit, with nothing set, shows its defaults. With no popup built yet,
  // ItemIndex reports -1, which means nothing is highlighted.
  QLineEdit edit;
  TCommonProperties common(&edit);
  TCmSpockList list(&edit, common);
  EXPECT_EQ(list.Control(), &edit);
  EXPECT_TRUE(list.Items().isEmpty());
  EXPECT_TRUE(list.Values().isEmpty());
  EXPECT_FALSE(list.MapValues());
  EXPECT_TRUE(list.Separator().isEmpty());
  EXPECT_EQ(list.Width(), 0);
  // Height is the greatest height of the drop-down. The popup height test uses 43 as that limit,
  // capping the popup at min(rows + 4, 43).
  EXPECT_EQ(list.Height(), 43);
  EXPECT_TRUE(list.TrimValue());
  EXPECT_EQ(list.ListDataType(), stString);
  EXPECT_EQ(list.MapDataType(), stString);
  EXPECT_FALSE(list.IsOpen());
  EXPECT_EQ(list.Popup(), nullptr);
  EXPECT_EQ(list.ItemIndex(), -1);
}

// One item look-up: the entries, the separator that splits off each entry's code, how codes
// compare, and whether the typed text is trimmed. The expected index is -1 for no match, and the
// name is printed if the case fails.
struct ItemCase {
  const char* name;
  QStringList items;
  QString separator;
  TListDataType type;
  bool trim;
  QString text;
  int expected;
};

TEST(SpockListLookups, ItemLookupFindsTheFirstEntryWhoseCodeMatches) {
  const QStringList letters{"A - Alfa", "B - Bravo", "b - bravo"};
  // Integer codes are compared as numbers. " 1" is trimmed to 1, and "01" also reads 1, so the
  // answer is index 0. Text that cannot be read as a number counts as 0. So "x" matches the
  // unreadable code "A" at index 0, or "0 - Zero" at index 3, because 1, 2 and 10 are not 0.
  // String codes keep letter case, so "b" finds index 2 and not 1. A separator of only blanks
  // never splits an entry.
  const ItemCase cases[] = {
      {"integer codes, 2", kNumbers, " - ", stInteger, true, "2", 1},
      {"integer codes, 10", kNumbers, " - ", stInteger, true, "10", 2},
      {"integer codes, 1 reads 01", kNumbers, " - ", stInteger, true, " 1", 0},
      {"integer codes, no such code", kNumbers, " - ", stInteger, true, "3", -1},
      {"unreadable text meets unreadable code",
       {"A - Alfa", "2 - Dois"},
       " - ",
       stInteger,
       true,
       "x",
       0},
      {"unreadable text meets code 0", kNumbers + QStringList{"0 - Zero"}, " - ", stInteger, true,
       "x", 3},
      {"string, case kept", letters, " - ", stString, true, "b", 2},
      {"string, trimmed both sides", letters, " - ", stString, true, " B ", 1},
      {"string, untrimmed", letters, " - ", stString, false, " B ", -1},
      {"entry without separator has an empty code",
       {"Nada", "A - Alfa"},
       " - ",
       stString,
       true,
       "",
       0},
      {"no separator: whole entry", letters, "", stString, true, "B - Bravo", 1},
      {"blank separator: whole entry", {"A   B", "A"}, "   ", stString, true, "A   B", 0},
      {"blank separator: no split", {"A   B"}, "   ", stString, true, "A", -1},
      {"empty list", {}, " - ", stString, true, "A", -1},
  };
  // One list is reused for every case. Each case sets all four properties, so nothing carries over
  // from the case before it.
  QLineEdit edit;
  TCommonProperties common(&edit);
  TCmSpockList list(&edit, common);
  for (const ItemCase& c : cases) {
    list.setItems(c.items);
    list.setSeparator(c.separator);
    list.setListDataType(c.type);
    list.setTrimValue(c.trim);
    EXPECT_EQ(list.ItemLookup(c.text), c.expected) << c.name;
  }
}

TEST(SpockListLookups, ValueLookupComparesByMapDataType) {
  struct Case {
    QStringList values;
    TListDataType type;
    QString text;
    int expected;
  };
  // Stored values compare by MapDataType, and string compares ignore letter case. Under stInteger,
  // "007" and " 7" both read 7, giving index 1. "y" and "x" both read 0, so "x" at index 1 matches
  // and "1" does not.
  const Case cases[] = {
      {{"T", "F"}, stString, "F", 1},
      {{"T", "F"}, stString, "f", 1},  // letter case does not count
      {{"T", "F"}, stString, "X", -1},
      {{"1", "007", "9"}, stInteger, " 7", 1},
      {{"1", "x"}, stInteger, "y", 1},  // both unreadable: 0
      {{}, stString, "", -1},
  };
  QLineEdit edit;
  TCommonProperties common(&edit);
  TCmSpockList list(&edit, common);
  for (const Case& c : cases) {
    list.setValues(c.values);
    list.setMapDataType(c.type);
    EXPECT_EQ(list.ValueLookup(c.text), c.expected) << c.text.toStdString();
  }
}

TEST(SpockListLookups, StoredValueAndShownItemTranslateBetweenEntriesAndValues) {
  QLineEdit edit;
  TCommonProperties common(&edit);
  TCmSpockList list(&edit, common);
  // Entries and values pair up by index: "Yes" goes with "T" and "No" with "F".
  list.setItems({"Yes", "No"});
  list.setValues({"T", "F"});
  EXPECT_EQ(list.StoredValue("No"), "F");
  // TrimValue is on by default, so " Yes " finds "Yes".
  EXPECT_EQ(list.StoredValue(" Yes "), "T");
  // ShownItem goes the other way, and value look-up ignores case, so "f" finds "F" at index 1 and
  // returns entry 1.
  EXPECT_EQ(list.ShownItem("f"), "No");
  // An unknown value gives an empty string. An unknown entry, as with "Maybe" next, throws
  // pf::Error instead.
  EXPECT_EQ(list.ShownItem("X"), "");
  EXPECT_THROW(list.StoredValue("Maybe"), pf::Error);
  // An entry without a value of its own is refused, not read past the values.
  list.setItems({"Yes", "No", "Maybe"});
  // "Maybe" is now entry 2, but there are only two values (indices 0 and 1).
  EXPECT_THROW(list.StoredValue("Maybe"), pf::Error);
  // A value without an entry shows nothing.
  list.setItems({"Yes"});
  // "F" is value 1, but the items now hold only entry 0.
  EXPECT_EQ(list.ShownItem("F"), "");
}

// ---------------------------------------------------------------------------------------
// The drop-down

class SpockListPopup : public ::testing::Test {
 protected:
  // A real active window with the edit focused is needed, because the keys, the clicks and the
  // focus-out that the list reacts to all go through the edit. The second edit gives the focus
  // somewhere to go.
  void SetUp() override {
    auto* layout = new QVBoxLayout(&window);
    edit = new HostEdit(&window);
    edit->setObjectName("edtLista");
    other = new QLineEdit(&window);
    other->setObjectName("edtOutro");
    layout->addWidget(edit);
    layout->addWidget(other);
    layout->addStretch();
    window.resize(300, 200);
    window.show();
    QApplication::setActiveWindow(&window);
    // Activation is asynchronous on most platforms. Without these waits, the later focus checks
    // could race the window manager.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    edit->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return edit->hasFocus(); }));
  }

  // The list is the member of the HostEdit, so it lives and dies with the edit.
  TCmSpockList& list() { return edit->list; }

  // Items and text are set before DropDown, so the opening sees them. They decide the first
  // highlight and the text that Escape puts back.
  void open(const QStringList& items, const QString& text = {}) {
    list().setItems(items);
    edit->setText(text);
    list().DropDown();
    // Showing the window must not move the activation away from the edit's window.
    QCoreApplication::processEvents();
    // These ASSERTs inside a void helper end only the helper; the calling test keeps running after
    // a failure is recorded.
    ASSERT_TRUE(list().IsOpen());
    ASSERT_EQ(QApplication::focusWidget(), edit);
  }

  // The popup goes once the event loop has had its turn.
  bool popupGone(const QPointer<TCmSpockForm>& popup) {
    // A QPointer becomes null only when the object is destroyed, so this waits for deletion, not
    // just hiding. qWaitFor keeps the event loop running and returns false after its default
    // timeout.
    return QTest::qWaitFor([&] { return popup.isNull(); });
  }

  QPoint rowCentre(int row) {
    // The centre is in the list box viewport's coordinates, which is what mouse events sent to the
    // viewport expect. Tests that use it raise Height to 500, so all three rows are visible
    // without scrolling.
    return list().ListBox()->visualRect(list().ListBox()->model()->index(row, 0)).center();
  }

  // The window owns both edits as Qt children, so the raw pointers need no delete. A test that
  // deletes the edit itself sets the pointer to null.
  QWidget window;
  HostEdit* edit = nullptr;
  QLineEdit* other = nullptr;
};

TEST_F(SpockListPopup, OpensUnderTheEditAsABorderlessWindowOnTopWithoutTheFocus) {
  open(kNumbers, "2");
  TCmSpockForm* popup = list().Popup();
  ASSERT_NE(popup, nullptr);
  EXPECT_TRUE(popup->isVisible());
  EXPECT_TRUE(popup->isWindow());
  EXPECT_TRUE(popup->windowFlags() & Qt::FramelessWindowHint);
  EXPECT_TRUE(popup->windowFlags() & Qt::WindowStaysOnTopHint);
  const QPoint editBottomLeft = edit->mapToGlobal(QPoint(0, edit->height()));
  // The popup's top-left is 2 pixels below the edit's bottom-left corner, both in global
  // coordinates.
  EXPECT_EQ(popup->geometry().topLeft(), editBottomLeft + QPoint(0, 2));
  // Width defaults to 0, and the popup then takes the edit's width.
  EXPECT_EQ(popup->width(), edit->width());
  // The list box fills the whole popup.
  EXPECT_EQ(list().ListBox()->geometry(), popup->rect());
  EXPECT_EQ(list().ListBox()->count(), 3);
  EXPECT_EQ(QApplication::focusWidget(), edit);
  EXPECT_EQ(QApplication::activeWindow(), &window);
  // The text of the opening is left alone.
  EXPECT_EQ(edit->text(), "2");
}

TEST_F(SpockListPopup, AGivenWidthWins) {
  list().setWidth(210);
  open(kNumbers);
  EXPECT_EQ(list().Popup()->width(), 210);
}

// The popup height is the rows plus 4, capped at Height. With 15-pixel rows, for example, 10
// entries need 154 pixels, so the popup is 43 high and scrolls. 2 entries need 34 and fit, and 0
// entries give 4.
TEST_F(SpockListPopup, HeightIsTheRowsUpToTheGreatestHeight) {
  struct Case {
    int entries;
    int greatest;
  };
  for (const Case c : {Case{10, 43}, Case{2, 43}, Case{0, 43}, Case{10, 500}, Case{1, 10}}) {
    QStringList items;
    for (int i = 0; i < c.entries; ++i) items << QString::number(i);
    list().setHeight(c.greatest);
    open(items);
    const int row = QFontMetrics(edit->font()).height();
    TCmListBox* box = list().ListBox();
    // sizeHintForRow needs a row to exist, so an empty list counts its rows as 0 pixels high.
    const int rowHeight = c.entries ? box->sizeHintForRow(0) : 0;
    EXPECT_GE(rowHeight, c.entries ? row : 0);
    const int expected = std::min(c.entries * rowHeight + 4, c.greatest);
    EXPECT_EQ(list().Popup()->height(), expected) << c.entries << " in " << c.greatest;
    // What does not fit scrolls.
    EXPECT_EQ(box->verticalScrollBar()->maximum() > 0, c.entries * rowHeight + 4 > c.greatest)
        << c.entries << " in " << c.greatest;
    // Closing after each case means every open in this loop starts from a closed list.
    list().CloseUp();
  }
}

TEST_F(SpockListPopup, ArrowsMoveTheHighlightAndCopyTheEntryIntoTheEdit) {
  open(kNumbers, "x");
  // No separator is set, so the opening highlights the first entry whatever the text is.
  EXPECT_EQ(list().ItemIndex(), 0);
  // The key goes to the edit, not the popup: the list follows arrows pressed while the focus stays
  // in the edit.
  QTest::keyClick(edit, Qt::Key_Down);
  EXPECT_EQ(list().ItemIndex(), 1);
  EXPECT_EQ(edit->text(), "2 - Dois");
  // The copied entry is left selected, so typing replaces it.
  EXPECT_EQ(edit->selectedText(), "2 - Dois");
  QTest::keyClick(edit, Qt::Key_Down);
  QTest::keyClick(edit, Qt::Key_Down);  // stays on the last
  EXPECT_EQ(list().ItemIndex(), 2);
  EXPECT_EQ(edit->text(), "10 - Dez");
  QTest::keyClick(edit, Qt::Key_Up);
  EXPECT_EQ(edit->text(), "2 - Dois");
  EXPECT_TRUE(list().IsOpen());
  EXPECT_EQ(QApplication::focusWidget(), edit);
}

TEST_F(SpockListPopup, EnterTakesTheHighlightedEntryAndCloses) {
  open(kNumbers, "x");
  QPointer<TCmSpockForm> popup = list().Popup();
  QTest::keyClick(edit, Qt::Key_Down);
  // Overwriting the text after the arrow shows that Enter takes the highlighted entry, not
  // whatever the edit holds.
  edit->setText("typed over");
  QTest::keyClick(edit, Qt::Key_Return);
  EXPECT_EQ(edit->text(), "2 - Dois");
  EXPECT_FALSE(list().IsOpen());
  // Popup() is null at once, while the window object itself is deleted later.
  EXPECT_EQ(list().Popup(), nullptr);
  EXPECT_TRUE(popupGone(popup));
  EXPECT_EQ(QApplication::focusWidget(), edit);
}

TEST_F(SpockListPopup, EscapeRestoresTheTextOfTheOpeningAfterSeveralArrows) {
  open(kNumbers, "opening");
  // Three Downs stop on entry 2, and the Up goes back to entry 1.
  for (int i = 0; i < 3; ++i) QTest::keyClick(edit, Qt::Key_Down);
  QTest::keyClick(edit, Qt::Key_Up);
  ASSERT_EQ(edit->text(), "2 - Dois");
  QTest::keyClick(edit, Qt::Key_Escape);
  EXPECT_EQ(edit->text(), "opening");
  EXPECT_FALSE(list().IsOpen());
}

TEST_F(SpockListPopup, EscapeRestoresTheTextEvenWithNothingHighlighted) {
  list().setSeparator(" - ");
  open(kNumbers, "2");
  // With " - " as the separator, the opening text "2" is looked up as a code and highlights entry
  // 1.
  EXPECT_EQ(list().ItemIndex(), 1);  // the typed code's entry
  QTest::keyClicks(edit, "7");       // "27" matches no code
  // The test calls HighlightTyped with the edit's text to re-run the look-up. "27" then matches
  // nothing and clears the highlight.
  list().HighlightTyped(edit->text());
  ASSERT_EQ(list().ItemIndex(), -1);
  QTest::keyClick(edit, Qt::Key_Escape);
  // Escape puts back the text from the opening ("2"), not the typed "27".
  EXPECT_EQ(edit->text(), "2");
  EXPECT_FALSE(list().IsOpen());
}

TEST_F(SpockListPopup, OpeningHighlightsTheTypedCodeOnlyWithASeparator) {
  struct Case {
    QString separator;
    QString text;
    int highlight;
  };
  for (const Case& c :
       {Case{"", "10", 0}, Case{" - ", "10", 2}, Case{" - ", "7", -1}, Case{" - ", "", -1}}) {
    list().setSeparator(c.separator);
    open(kNumbers, c.text);
    EXPECT_EQ(list().ItemIndex(), c.highlight) << c.separator.toStdString() << c.text.toStdString();
    list().CloseUp();
  }
}

TEST_F(SpockListPopup, AnEmptyListOpensWithoutHighlightAndChangesNothing) {
  for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape, Qt::Key_Down}) {
    open({}, "kept");
    EXPECT_EQ(list().ItemIndex(), -1);
    QTest::keyClick(edit, key);
    EXPECT_EQ(edit->text(), "kept");
    // Return and Escape close the empty list, and Down leaves it open. None of the three changes
    // the text.
    EXPECT_EQ(list().IsOpen(), key == Qt::Key_Down);
    list().CloseUp();
  }
  open({}, "kept");
  // A click in the empty viewport, where there is no row, closes the list and writes nothing.
  QTest::mouseClick(list().ListBox()->viewport(), Qt::LeftButton, {}, QPoint(5, 1));
  EXPECT_EQ(edit->text(), "kept");
  EXPECT_FALSE(list().IsOpen());
}

TEST_F(SpockListPopup, TheMouseHighlightsAndAClickTakesTheEntryAndCloses) {
  list().setHeight(500);
  open(kNumbers, "x");
  QWidget* rows = list().ListBox()->viewport();
  // This is a hover move with no buttons pressed, built by hand and sent straight to the viewport.
  QMouseEvent move(QEvent::MouseMove, rowCentre(2), rows->mapToGlobal(rowCentre(2)), Qt::NoButton,
                   Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(rows, &move);
  EXPECT_EQ(list().ItemIndex(), 2);
  EXPECT_EQ(edit->text(), "x");  // moving only highlights
  // The clicked row wins over the hovered one: row 1 is taken although row 2 was highlighted.
  QTest::mouseClick(rows, Qt::LeftButton, {}, rowCentre(1));
  EXPECT_EQ(edit->text(), "2 - Dois");
  EXPECT_FALSE(list().IsOpen());
  EXPECT_EQ(QApplication::focusWidget(), edit);
}

TEST_F(SpockListPopup, ARightClickOrAReleaseWithoutPressTakesNothing) {
  list().setHeight(500);
  open(kNumbers, "x");
  QWidget* rows = list().ListBox()->viewport();
  // Neither a right click nor a left release with no press before it picks a row, and the list
  // stays open.
  QTest::mouseClick(rows, Qt::RightButton, {}, rowCentre(1));
  QTest::mouseRelease(rows, Qt::LeftButton, {}, rowCentre(2));
  EXPECT_EQ(edit->text(), "x");
  EXPECT_TRUE(list().IsOpen());
}

TEST_F(SpockListPopup, FocusLeavingTheEditTakesTheHighlightedEntry) {
  open(kNumbers, "x");
  // Two Downs highlight entry 2, "10 - Dez".
  QTest::keyClick(edit, Qt::Key_Down);
  QTest::keyClick(edit, Qt::Key_Down);
  QTest::mouseClick(other, Qt::LeftButton);
  // The click and the explicit setFocus both aim the focus at the other edit, and the wait
  // confirms it has moved.
  other->setFocus(Qt::MouseFocusReason);
  ASSERT_TRUE(QTest::qWaitFor([&] { return other->hasFocus(); }));
  EXPECT_EQ(edit->text(), "10 - Dez");
  EXPECT_FALSE(list().IsOpen());
}

TEST_F(SpockListPopup, ThePopupNeverTakesTheKeyboardFocus) {
  list().setHeight(500);
  open(kNumbers, "x");
  TCmSpockForm* popup = list().Popup();
  EXPECT_EQ(popup->focusPolicy(), Qt::NoFocus);
  EXPECT_EQ(list().ListBox()->focusPolicy(), Qt::NoFocus);
  EXPECT_TRUE(popup->testAttribute(Qt::WA_ShowWithoutActivating));
  // A press without a release leaves the focus in the edit and the list open. Taking an entry
  // waits for the release, as the click test shows.
  QTest::mousePress(list().ListBox()->viewport(), Qt::LeftButton, {}, rowCentre(2));
  EXPECT_EQ(QApplication::focusWidget(), edit);
  EXPECT_TRUE(list().IsOpen());
  // After the press, keys still reach the edit and the window stays active.
  QTest::keyClick(edit, Qt::Key_Up);
  EXPECT_EQ(QApplication::focusWidget(), edit);
  EXPECT_EQ(QApplication::activeWindow(), &window);
}

TEST_F(SpockListPopup, TheCloseUpHandlerRunsOnceAfterEveryClosingAndMayThrow) {
  int closed = 0;
  // The handler checks that the list already counts as closed when it runs. Its exception does not
  // get out of the key click, or the test would stop before counting.
  list().setCloseUpHandler([&] {
    ++closed;
    EXPECT_FALSE(list().IsOpen());
    throw std::runtime_error("handler");
  });
  open(kNumbers);
  QTest::keyClick(edit, Qt::Key_Return);
  EXPECT_EQ(closed, 1);
  // CloseUp on a list that is already closed does not run the handler again.
  list().CloseUp();  // closed already
  EXPECT_EQ(closed, 1);
  open(kNumbers);
  QTest::keyClick(edit, Qt::Key_Escape);
  EXPECT_EQ(closed, 2);
  EXPECT_FALSE(list().IsOpen());
}

TEST_F(SpockListPopup, PickedTextsGoThroughTheEditsSetTextHandler) {
  QStringList set;
  list().setSetTextHandler([&](const QString& text) {
    set << text;
    // The handler writes only the first two characters. This shows the list passes its text to the
    // handler rather than setting the edit itself.
    edit->setText(text.left(2));
  });
  open(kNumbers, "x");
  QTest::keyClick(edit, Qt::Key_Down);
  QTest::keyClick(edit, Qt::Key_Escape);
  // Exactly two calls: the entry from the Down, then the opening "x" on Escape. Opening the list
  // makes no call.
  EXPECT_EQ(set, QStringList({"2 - Dois", "x"}));
}

TEST_F(SpockListPopup, ADisabledOrHiddenEditClosesTheListAtOnce) {
  int closed = 0;
  list().setCloseUpHandler([&] { ++closed; });
  edit->setEnabled(false);
  list().setItems(kNumbers);
  // A disabled edit refuses to open, but the close-up handler still runs once.
  list().DropDown();
  EXPECT_FALSE(list().IsOpen());
  EXPECT_EQ(closed, 1);
  edit->setEnabled(true);
  open(kNumbers);
  // Hiding the edit closes the open list and runs the handler a second time.
  edit->hide();
  EXPECT_FALSE(list().IsOpen());
  EXPECT_EQ(closed, 2);
}

TEST_F(SpockListPopup, OpeningTwiceKeepsOneWindowAndEachOpeningShowsTheCurrentItems) {
  open(kNumbers);
  TCmSpockForm* first = list().Popup();
  list().DropDown();
  EXPECT_EQ(list().Popup(), first);
  // findChildren searches every descendant, so the popup hangs under the window and a second
  // DropDown made no new one.
  EXPECT_EQ(window.findChildren<TCmSpockForm*>().size(), 1);
  list().CloseUp();
  // Reopening fills the list box from the items as they are now.
  open({"A", "B"});
  EXPECT_EQ(list().ListBox()->count(), 2);
}

TEST_F(SpockListPopup, DestroyingTheEditWithTheListOpenTakesTheWindowAlong) {
  open(kNumbers);
  QPointer<TCmSpockForm> popup = list().Popup();
  // The popup is gone as soon as the edit is deleted, with no event loop turn in between.
  delete edit;
  // The pointer is set to null so nothing after this touches the deleted edit.
  edit = nullptr;
  EXPECT_TRUE(popup.isNull());
}

}  // namespace
