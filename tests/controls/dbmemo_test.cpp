// The data-aware memo: typing edits the dataset, leaving or posting writes the text
// back with the suite's line breaks, Escape shows the field again.
#include "ControlsFixture.h"

#include "controls/CmDBMemo.h"
#include "platform/Errors.h"

#include <QLineEdit>
#include <QVBoxLayout>

namespace controls_test {
namespace {

// Each test starts with the users dataset open and the memo bound to its OBSERVACAO field, showing
// the first record; the line edit placed after the memo is the widget that Tab moves the focus to.
class DBMemo : public ControlsFixture {
 protected:
  // The form is shown and activated before the memo takes the focus, so the key clicks in each
  // test reach the memo.
  void SetUp() override {
    ControlsFixture::SetUp();
    users->open();
    auto* layout = new QVBoxLayout(&form);
    layout->addWidget(memo = new TCmDBMemo);
    layout->addWidget(other = new QLineEdit);
    memo->setObjectName("mmoObservacao");
    memo->setDataSource(&usersSource);
    memo->setDataField("OBSERVACAO");
    showAndActivate(form);
    memo->setFocus();
  }
  // Ctrl+End puts the cursor after the last line, not at the end of the current one, so the typed
  // text is appended to the whole value.
  void typeAtEnd(const QString& text) {
    QTest::keyClick(memo, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(memo, text);
  }

  QWidget form;
  TCmDBMemo* memo = nullptr;
  QLineEdit* other = nullptr;
};

// The memo shows the field's breaks as "\n", but the committed value holds "\r\n" after each line,
// including the line added here.
TEST_F(DBMemo, TypingEditsAndThePostWritesTheTextWithItsLineBreaks) {
  EXPECT_EQ(memo->toPlainText(), "primeira\nsegunda");
  EXPECT_TRUE(memo->isReadOnly());  // browsing
  QTest::keyClick(memo, Qt::Key_End, Qt::ControlModifier);
  // This one key both takes the dataset from browsing into Edit and inserts the new line break.
  QTest::keyClick(memo, Qt::Key_Return);
  EXPECT_EQ(users->state(), pf::DataSetState::Edit);
  QTest::keyClicks(memo, "terceira");
  EXPECT_EQ(memo->toPlainText(), "primeira\nsegunda\nterceira");
  users->post();
  commit();
  EXPECT_EQ(committed("select OBSERVACAO from USUARIO where ID = 1").toString(),
            "primeira\r\nsegunda\r\nterceira");
  EXPECT_TRUE(memo->isReadOnly());
}

TEST_F(DBMemo, LeavingWritesTheRecordAndAFailureKeepsTheFocus) {
  typeAtEnd(" mais");
  QTest::keyClick(memo, Qt::Key_Tab);
  EXPECT_TRUE(other->hasFocus());
  EXPECT_EQ(users->fieldByName("OBSERVACAO")->asString(), "primeira\r\nsegunda mais");

  // A throwing validator makes the write on leaving fail. The fixture's handled list receives the
  // error's message, and the focus stays in the memo instead of moving on.
  users->fieldByName("OBSERVACAO")->onValidate = [](pf::Field&) {
    throw pf::Error("Observação recusada");
  };
  memo->setFocus();
  typeAtEnd("!");
  QTest::keyClick(memo, Qt::Key_Tab);
  EXPECT_EQ(handled, QStringList({"Observação recusada"}));
  EXPECT_TRUE(memo->hasFocus());
  // The validator is cleared so that nothing after this point is refused.
  users->fieldByName("OBSERVACAO")->onValidate = nullptr;
}

// Escape restores the field's text and clears the link's modified flag, but the dataset stays in
// Edit. Cancel then drops the second typing. Posting an unrelated field proves that neither typing
// reached the stored value.
TEST_F(DBMemo, EscapeAndCancelShowTheFieldAgainAndForgetTheTypedText) {
  typeAtEnd("xyz");
  QTest::keyClick(memo, Qt::Key_Escape);
  EXPECT_EQ(memo->toPlainText(), "primeira\nsegunda");
  EXPECT_FALSE(memo->FieldDataLink().Modified());
  EXPECT_EQ(users->state(), pf::DataSetState::Edit);

  typeAtEnd("xyz");
  users->cancel();
  EXPECT_EQ(memo->toPlainText(), "primeira\nsegunda");
  users->edit();
  users->fieldByName("ULTIMO_NOME")->setAsString("Mudado");
  users->post();
  commit();
  EXPECT_EQ(committed("select OBSERVACAO from USUARIO where ID = 1").toString(),
            "primeira\r\nsegunda");
}

// The case rule converts keys as they are typed, including a non-ASCII letter sent with its own
// text. Text already in the memo keeps its case when the rule changes.
TEST_F(DBMemo, CharCaseConvertsWhatIsTyped) {
  memo->setCharCase(TEditCharCase::ecUpperCase);
  typeAtEnd("ab");
  QTest::sendKeyEvent(QTest::Click, memo, Qt::Key_Ccedilla, QStringLiteral("ç"), {});
  EXPECT_EQ(memo->toPlainText(), "primeira\nsegundaABÇ");
  memo->setCharCase(TEditCharCase::ecLowerCase);
  typeAtEnd("XY");
  EXPECT_EQ(memo->toPlainText(), "primeira\nsegundaABÇxy");
  // Cancel discards the edit that the typing started.
  users->cancel();
}

}  // namespace
}  // namespace controls_test
