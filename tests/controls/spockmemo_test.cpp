// The multi-line Spock edit over the family's core: its field, keys, colours and lines,
// and the clipboard rule of both shells through keys and the context menu.
#include "ControlsFixture.h"

#include "controls/CmSpockEdit.h"
#include "controls/CmSpockMemo.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QSignalSpy>

namespace controls_test {
namespace {

// The fixture supplies the users dataset and its source. Here the memo is bound to OBSERVACAO next
// to a plain edit.
class SpockMemo : public ControlsFixture {
 protected:
  void SetUp() override {
    ControlsFixture::SetUp();
    users->open();
    form.resize(400, 260);
    memo = new TCmSpockMemo(&form);
    memo->setObjectName("CmSpockMemo1");
    memo->setGeometry(60, 40, 200, 80);
    other = new QLineEdit(&form);
    other->setObjectName("edtOutro");
    other->move(60, 200);
    memo->setDataSource(&usersSource);
    memo->setDataField("observacao");
    showAndActivate(form);
    // Each test starts with the focus outside the memo, so focusing the memo goes through a real
    // focus change.
    leave();
  }
  // The focus moves by tabbing, the same path a user takes.
  void focusMemo() { tabTo(memo); }
  void leave() { tabTo(other); }
  pf::Field* field(const char* name) const { return users->fieldByName(name); }

  QDialog form;
  TCmSpockMemo* memo = nullptr;
  QLineEdit* other = nullptr;
};

TEST_F(SpockMemo, ShowsTheLinesOfTheFieldAndWritesTypedLinesWithCrLf) {
  // DataField returns the name upper-cased, though it was set in lower case.
  EXPECT_EQ(memo->DataField(), "OBSERVACAO");
  EXPECT_EQ(memo->toPlainText(), "primeira\nsegunda");
  // The widget shows line feeds, while Lines() gives the same text with CR LF breaks.
  EXPECT_EQ(memo->Lines().Text(), "primeira\r\nsegunda");
  EXPECT_TRUE(memo->isReadOnly());  // browsing: a key asks the dataset to edit first
  focusMemo();
  // Ctrl+End puts the cursor after "segunda" before the new line is typed.
  QTest::keyClick(memo, Qt::Key_End, Qt::ControlModifier);
  QTest::keyClick(memo, Qt::Key_Return);
  QTest::keyClicks(memo, "terceira");
  EXPECT_EQ(users->state(), pf::DataSetState::Edit);
  EXPECT_EQ(field("OBSERVACAO")->asString(), "primeira\r\nsegunda");  // not before leaving
  leave();
  // Leaving the memo writes its lines, with CR LF, into the field.
  EXPECT_EQ(field("OBSERVACAO")->asString(), "primeira\r\nsegunda\r\nterceira");
  users->post();
  commit();
  EXPECT_EQ(committed("select OBSERVACAO from USUARIO where ID = 1").toString(),
            "primeira\r\nsegunda\r\nterceira");
  // Moving on shows the next record without writing anything back.
  users->next();
  EXPECT_EQ(memo->toPlainText(), "");
  EXPECT_EQ(users->state(), pf::DataSetState::Browse);
  EXPECT_TRUE(handled.isEmpty());
}

TEST_F(SpockMemo, CtrlEnterIsTheCommandAndEnterToNextDoesNotApply) {
  int commands = 0;
  // Ctrl+Enter calls OnCtrlEnter with the memo as the sender.
  memo->OnCtrlEnter = [&](QObject* sender) {
    EXPECT_EQ(sender, memo);
    ++commands;
  };
  memo->setEnterToNext(true);
  focusMemo();
  QTest::keyClick(memo, Qt::Key_End, Qt::ControlModifier);
  QTest::keyClick(memo, Qt::Key_Return, Qt::ControlModifier);
  EXPECT_EQ(commands, 1);
  // Ctrl+Enter adds no line to the text.
  EXPECT_EQ(memo->toPlainText(), "primeira\nsegunda");
  QTest::keyClick(memo, Qt::Key_Return);
  EXPECT_TRUE(memo->hasFocus());
  // EnterToNext is on, yet a plain Enter still adds a line break and the focus stays in the memo.
  EXPECT_EQ(memo->toPlainText(), "primeira\nsegunda\n");
  // Tab leaves the memo instead of going into the text.
  QTest::keyClick(memo, Qt::Key_Tab);
  EXPECT_FALSE(memo->hasFocus());
  // The trailing break is written as CR LF when Tab leaves the memo.
  EXPECT_EQ(field("OBSERVACAO")->asString(), "primeira\r\nsegunda\r\n");
}

// Escape re-shows the field's value; the memo's window then gets it as its dialog key.
TEST_F(SpockMemo, EscapeDiscardsTypedTextAndReachesTheWindow) {
  focusMemo();
  QTest::keyClick(memo, Qt::Key_End, Qt::ControlModifier);
  QTest::keyClicks(memo, " mais");
  ASSERT_EQ(memo->toPlainText(), "primeira\nsegunda mais");
  QSignalSpy rejected(&form, &QDialog::rejected);
  QTest::keyClick(memo, Qt::Key_Escape);
  EXPECT_EQ(memo->toPlainText(), "primeira\nsegunda");
  // After Escape the whole text is selected. QTextCursor::selectedText puts U+2029 where each line
  // break is, so only the lengths are compared.
  EXPECT_EQ(memo->textCursor().selectedText().size(), QString("primeira\nsegunda").size());
  // The dialog rejects exactly once.
  EXPECT_EQ(rejected.count(), 1);
  EXPECT_EQ(field("OBSERVACAO")->asString(), "primeira\r\nsegunda");
}

TEST_F(SpockMemo, SharesTheColoursCompanionsAndListOfTheFamily) {
  memo->setColor(Qt::yellow);
  memo->setFocusColor(Qt::cyan);
  memo->setFocusFontColor(Qt::red);
  TCmLabel* label = new TCmLabel("Observação", &form);
  memo->setCmLabel(label);
  EXPECT_EQ(label->FocusControl(), memo);
  // The label sits at the memo's left edge, 2 pixels above it: y = 40 - label height - 2.
  EXPECT_EQ(label->pos(), QPoint(60, 40 - label->height() - 2));
  focusMemo();
  EXPECT_EQ(memo->Color(), QColor(Qt::cyan));
  // While focused, the memo takes the focus colour and focus font colour, and its label takes the
  // same font colour.
  EXPECT_EQ(memo->FontColor(), QColor(Qt::red));
  EXPECT_EQ(label->FontColor(), QColor(Qt::red));
  leave();
  EXPECT_EQ(memo->Color(), QColor(Qt::yellow));
  // On leaving, the memo goes back to its own colour and the label's font colour becomes QColor(0,
  // 0, 128).
  EXPECT_EQ(label->FontColor(), QColor(0, 0, 128));

  // The label keeps its offset when the memo moves.
  const QPoint offset = label->pos() - memo->pos();
  memo->move(80, 60);
  EXPECT_EQ(label->pos(), memo->pos() + offset);

  // A label on another parent is refused.
  QWidget elsewhere;
  TCmLabel* stranger = new TCmLabel("x", &elsewhere);
  // This label has a different parent, so the memo keeps the label it had.
  memo->setCmLabel(stranger);
  EXPECT_EQ(memo->CmLabel(), label);

  memo->setEnabled(false);
  memo->setDisabledColor(Qt::lightGray);
  // A disabled colour set while the memo is already disabled shows at once.
  EXPECT_EQ(memo->Color(), QColor(Qt::lightGray));
  memo->setEnabled(true);
  EXPECT_EQ(memo->Color(), QColor(Qt::yellow));
}

TEST_F(SpockMemo, MemoFieldsShowTheirTextAndStringFieldsLimitTheTyping) {
  // The codes dataset gives a memo field M and a five-character string field C5.
  codes->open();
  codes->insert();
  codes->fieldByName("ID")->setValue(1);
  codes->fieldByName("M")->setAsString("um\r\ndois");
  codes->post();
  auto* codesMemo = new TCmSpockMemo(&form);
  codesMemo->setGeometry(60, 130, 200, 60);
  codesMemo->show();
  codesMemo->setDataSource(&codesSource);
  codesMemo->setDataField("M");
  EXPECT_EQ(codesMemo->toPlainText(), "um\ndois");  // not the field's display word

  // Five characters, a line break counting two.
  codesMemo->setDataField("C5");
  // A string field's size becomes the memo's MaxLength.
  EXPECT_EQ(codesMemo->MaxLength(), 5);
  memo = codesMemo;
  focusMemo();
  QTest::keyClicks(memo, "abc");
  QTest::keyClick(memo, Qt::Key_Return);
  QTest::keyClicks(memo, "de");
  // "abc" plus a CR LF break fills all five characters, so "de" is refused.
  EXPECT_EQ(memo->Lines().Text(), "abc\r\n");
  QGuiApplication::clipboard()->setText("xyz");
  // Backspace removes the two-character break, leaving 3. Only "xy" of the pasted "xyz" then fits.
  QTest::keyClick(memo, Qt::Key_Backspace);
  QTest::keyClick(memo, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(memo->Lines().Text(), "abcxy");
  leave();
  // Leaving writes the five characters into C5.
  EXPECT_EQ(codes->fieldByName("C5")->asString(), "abcxy");
  EXPECT_TRUE(handled.isEmpty());
}

TEST_F(SpockMemo, TypedAndPastedTextTakesTheCharCase) {
  memo->setCharCase(TEditCharCase::ecUpperCase);
  focusMemo();
  QTest::keyClick(memo, Qt::Key_End, Qt::ControlModifier);
  QTest::keyClicks(memo, " um");
  QGuiApplication::clipboard()->setText("dois\ntres");
  QTest::keyClick(memo, Qt::Key_V, Qt::ControlModifier);
  // Only the first pasted line, "dois", goes in, and both it and the typed " um" are upper-cased.
  EXPECT_EQ(memo->toPlainText(), "primeira\nsegunda UMDOIS");
  // The clipboard is cleared so later tests do not see this text.
  QGuiApplication::clipboard()->clear();
}

// ---------------------------------------------------------------------------------------
// Lines

class MemoLines : public ::testing::Test {
 protected:
  // The memo is declared before the reference, so it is built before Lines() is called on it.
  TCmSpockMemo memo;
  TCmMemoStrings& lines = memo.Lines();
};

TEST_F(MemoLines, CountGetAndText) {
  struct Case {
    QString text;
    int count;
    QStringList got;
  };
  // A final break does not start a line, so "a\r\n" has one line. "a\nb\r\n\r\n" has three: a, b
  // and an empty line.
  const Case cases[] = {
      {"", 0, {}},
      {"a", 1, {"a"}},
      {"a\r\n", 1, {"a"}},
      {"a\r\nb", 2, {"a", "b"}},
      {"a\nb\r\n\r\n", 3, {"a", "b", ""}},  // bare line feeds become CR LF
  };
  for (const Case& c : cases) {
    lines.setText(c.text);
    EXPECT_EQ(lines.Count(), c.count) << c.text.toStdString();
    for (int i = 0; i < c.got.size(); ++i) EXPECT_EQ(lines.Get(i), c.got[i]);
    // Indices past the end or below zero give an empty string.
    EXPECT_EQ(lines.Get(c.count + 5), "");
    EXPECT_EQ(lines.Get(-1), "");
    // The pattern finds any line feed with something other than CR before it.
    EXPECT_FALSE(lines.Text().contains(QRegularExpression("[^\r]\n")));
  }
}

TEST_F(MemoLines, PutInsertAndDelete) {
  struct Case {
    const char* name;
    QString text;
    std::function<void(TCmMemoStrings&)> change;
    QString expected;
  };
  // Insert accepts indices from 0 up to Count. Insert(2) after "a\r\nb" appends "\r\nx" with no
  // trailing break, while "a\r\n" has a Count of 1, so Insert(2) there does nothing. Deleting the
  // last line keeps the break before it.
  const Case cases[] = {
      {"put replaces a line", "a\r\nb", [](auto& l) { l.Put(1, "B"); }, "a\r\nB"},
      {"put past the end does nothing", "a", [](auto& l) { l.Put(3, "x"); }, "a"},
      {"insert before a line", "a\r\nb", [](auto& l) { l.Insert(1, "x"); }, "a\r\nx\r\nb"},
      {"insert into an empty memo", "", [](auto& l) { l.Insert(0, "x"); }, "x\r\n"},
      {"insert after the last line", "a\r\nb", [](auto& l) { l.Insert(2, "x"); }, "a\r\nb\r\nx"},
      {"add after a last line break", "a\r\n", [](auto& l) { l.Add("x"); }, "a\r\nx\r\n"},
      {"one past a last empty line does nothing", "a\r\n", [](auto& l) { l.Insert(2, "x"); },
       "a\r\n"},
      {"far past the end does nothing", "a", [](auto& l) { l.Insert(5, "x"); }, "a"},
      {"negative does nothing", "a", [](auto& l) { l.Insert(-1, "x"); }, "a"},
      {"delete a line with its break", "a\r\nb\r\nc", [](auto& l) { l.Delete(1); }, "a\r\nc"},
      {"delete the last line up to its end", "a\r\nb", [](auto& l) { l.Delete(1); }, "a\r\n"},
      {"delete past the end does nothing", "a", [](auto& l) { l.Delete(4); }, "a"},
      {"clear", "a\r\nb", [](auto& l) { l.Clear(); }, ""},
  };
  for (const Case& c : cases) {
    lines.setText(c.text);
    c.change(lines);
    EXPECT_EQ(lines.Text(), c.expected) << c.name;
  }
}

TEST_F(MemoLines, TypedLineBreaksMakeLines) {
  // Return and Shift+Return both give a CR LF line break.
  for (const Qt::KeyboardModifiers modifiers : {Qt::NoModifier, Qt::ShiftModifier}) {
    lines.Clear();
    QTest::keyClicks(&memo, "a");
    QTest::keyClick(&memo, Qt::Key_Return, modifiers);
    QTest::keyClicks(&memo, "b");
    EXPECT_EQ(lines.Count(), 2);
    EXPECT_EQ(lines.Get(1), "b");
    EXPECT_EQ(lines.Text(), "a\r\nb");
  }
}

TEST_F(MemoLines, TheSameTextTwiceChangesNothingAndLongLinesComeWhole) {
  QSignalSpy changed(&memo, &QPlainTextEdit::textChanged);
  lines.setText("a\nb");
  const int once = changed.count();
  EXPECT_GT(once, 0);
  // After "a\nb" is turned into CR LF, "a\r\nb" is the same text, and setting it emits no
  // textChanged.
  lines.setText("a\r\nb");
  EXPECT_EQ(changed.count(), once);
  const QString longLine(5000, u'x');
  lines.setText(longLine + "\r\nfim");
  // A 5000-character line comes back as one line.
  EXPECT_EQ(lines.Get(0), longLine);
  lines.BeginUpdate();
  lines.BeginUpdate();
  lines.Add("z");
  lines.EndUpdate();
  // Updates stay off until the EndUpdate that matches the outer BeginUpdate.
  EXPECT_FALSE(memo.updatesEnabled());
  lines.EndUpdate();
  EXPECT_TRUE(memo.updatesEnabled());
  // The long line, "fim" and "z" make three lines.
  EXPECT_EQ(lines.Count(), 3);
}

// ---------------------------------------------------------------------------------------
// Clipboard: both shells, by key and by the context menu

class Clipboard : public ControlsFixture {
 protected:
  // No shell is made here: each test creates its own widget and deletes it.
  void SetUp() override {
    ControlsFixture::SetUp();
    users->open();
    form.resize(400, 260);
    other = new QLineEdit(&form);
    other->move(10, 200);
  }
  void TearDown() override {
    QGuiApplication::clipboard()->clear();
    ControlsFixture::TearDown();
  }

  // Opens the widget's context menu and triggers the action of that name.
  static void fromMenu(QWidget* widget, const char* action) {
    // The event is sent with a keyboard reason at (5, 5) inside the widget, and the menu it opens
    // is then looked for as the active popup.
    QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(5, 5),
                            widget->mapToGlobal(QPoint(5, 5)));
    QCoreApplication::sendEvent(widget, &event);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    // The action is found by its object name, such as "edit-paste".
    QAction* found = menu->findChild<QAction*>(QLatin1String(action));
    ASSERT_NE(found, nullptr) << action;
    EXPECT_TRUE(found->isEnabled()) << action;
    found->trigger();
    // Closing the menu keeps it from being found on the next call.
    menu->close();
  }

  QWidget form;
  QLineEdit* other = nullptr;
};

TEST_F(Clipboard, PasteTakesTheFirstLineAndLeavesItOnTheClipboard) {
  struct Shell {
    const char* name;
    std::function<QWidget*(QWidget*)> make;
    std::function<QString(QWidget*)> text;
  };
  // Both shells are tested through a constructor and a way to read their text; the memo reads its
  // Lines() with CR LF.
  const Shell shells[] = {
      {"edit", [](QWidget* p) { return new TCmSpockEdit(p); },
       [](QWidget* w) { return static_cast<TCmSpockEdit*>(w)->text(); }},
      {"memo", [](QWidget* p) { return new TCmSpockMemo(p); },
       [](QWidget* w) { return static_cast<TCmSpockMemo*>(w)->Lines().Text(); }},
  };
  for (const Shell& shell : shells) {
    for (const bool byMenu : {false, true}) {
      for (const QString& copied : {QString("um\r\ndois\r\ntres"), QString("um\ndois")}) {
        SCOPED_TRACE(std::string(shell.name) + (byMenu ? " menu " : " key ") +
                     copied.toStdString());
        QWidget* widget = shell.make(&form);
        // Both shells share TCmSpockCore, which carries the data binding.
        auto* core = dynamic_cast<TCmSpockCore*>(widget);
        widget->setGeometry(10, 40, 200, 60);
        widget->show();
        core->setDataSource(&usersSource);
        core->setDataField("ULTIMO_NOME");
        showAndActivate(form);
        widget->setFocus();
        // The field starts as "Alves" while the dataset browses.
        ASSERT_EQ(shell.text(widget), "Alves");
        ASSERT_EQ(users->state(), pf::DataSetState::Browse);
        QGuiApplication::clipboard()->setText(copied);
        if (byMenu)
          fromMenu(widget, "edit-paste");
        else
          QTest::keyClick(widget, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(shell.text(widget), "um");  // the selected text replaced
        // The paste replaces the clipboard's content with the single line it took.
        EXPECT_EQ(QGuiApplication::clipboard()->text(), "um");
        // The paste puts the browsing dataset into Edit.
        EXPECT_EQ(users->state(), pf::DataSetState::Edit);
        other->setFocus();
        EXPECT_EQ(users->fieldByName("ULTIMO_NOME")->asString(), "um");
        // Cancel returns the dataset to browsing for the next round, and deleting the widget
        // leaves one shell at a time.
        users->cancel();
        delete widget;
      }
    }
  }
  EXPECT_TRUE(handled.isEmpty());
}

// Cut and undo change the text: from browsing, the dataset edits first, by key or menu.
TEST_F(Clipboard, CutAndUndoEditTheDatasetFirst) {
  struct Step {
    const char* name;
    bool byMenu;
  };
  const Step steps[] = {{"cut key", false}, {"cut menu", true}};
  for (const bool memoShell : {false, true}) {
    for (const Step& step : steps) {
      SCOPED_TRACE(std::string(memoShell ? "memo " : "edit ") + step.name);
      QWidget* widget =
          memoShell ? static_cast<QWidget*>(new TCmSpockMemo(&form)) : new TCmSpockEdit(&form);
      auto* core = dynamic_cast<TCmSpockCore*>(widget);
      widget->setGeometry(10, 40, 200, 60);
      widget->show();
      core->setDataSource(&usersSource);
      core->setDataField("ULTIMO_NOME");
      showAndActivate(form);
      widget->setFocus();
      if (step.byMenu)
        fromMenu(widget, "edit-cut");
      else
        QTest::keySequence(widget, QKeySequence(QKeySequence::Cut));
      EXPECT_EQ(users->state(), pf::DataSetState::Edit);
      // The cut puts the field's whole text, "Alves", on the clipboard.
      EXPECT_EQ(QGuiApplication::clipboard()->text(), "Alves");
      // Undo from browsing: the dataset edits again.
      users->cancel();
      ASSERT_EQ(users->state(), pf::DataSetState::Browse);
      // Undo from browsing puts the dataset into Edit again.
      QTest::keySequence(widget, QKeySequence(QKeySequence::Undo));
      EXPECT_EQ(users->state(), pf::DataSetState::Edit);
      users->cancel();
      delete widget;
    }
  }
  EXPECT_TRUE(handled.isEmpty());
}

}  // namespace
}  // namespace controls_test
