// The Spock text edit bound to fields of a real dataset: what it shows focused and not,
// what typing and leaving write, its colours, keys, clipboard and companions.
#include "ControlsFixture.h"

#include "controls/CmSpockEdit.h"
#include "platform/Errors.h"
#include "support/ScriptedDialogs.h"

#include <QClipboard>
#include <QLineEdit>

namespace controls_test {
namespace {

class SpockEdit : public ControlsFixture {
 protected:
  void SetUp() override {
    ControlsFixture::SetUp();
    users->open();
    form.resize(400, 200);
    edit = new TCmSpockEdit(&form);
    edit->setObjectName("edtNome");
    edit->move(60, 40);
    other = new QLineEdit(&form);
    other->setObjectName("edtOutro");
    other->move(60, 120);
    edit->setDataSource(&usersSource);
    edit->setDataField("primeiro_nome");
    showAndActivate(form);
    leave();
  }
  void focusEdit() { tabTo(edit); }
  void leave() { tabTo(other); }
  pf::Field* field(const char* name) const { return users->fieldByName(name); }

  QWidget form;
  TCmSpockEdit* edit = nullptr;
  QLineEdit* other = nullptr;
};

TEST_F(SpockEdit, ShowsTheFieldAndWritesTypedTextOnLeaving) {
  EXPECT_EQ(edit->DataField(), "PRIMEIRO_NOME");
  EXPECT_EQ(edit->text(), "Ana");
  EXPECT_TRUE(edit->isReadOnly());  // browsing: a key asks the dataset to edit first
  focusEdit();
  EXPECT_EQ(edit->selectedText(), "Ana");
  QTest::keyClick(edit, Qt::Key_End);
  QTest::keyClicks(edit, "lice");
  EXPECT_EQ(users->state(), pf::DataSetState::Edit);
  EXPECT_EQ(edit->text(), "Analice");
  EXPECT_EQ(field("PRIMEIRO_NOME")->asString(), "Ana");  // not before leaving
  leave();
  EXPECT_EQ(field("PRIMEIRO_NOME")->asString(), "Analice");
  users->post();
  commit();
  EXPECT_EQ(committed("select PRIMEIRO_NOME from USUARIO where ID = 1").toString(), "Analice");
  EXPECT_TRUE(handled.isEmpty());
}

TEST_F(SpockEdit, ThePostWritesWhatIsTypedWhileTheEditKeepsTheFocus) {
  focusEdit();
  QTest::keyClicks(edit, "Beatriz");
  users->post();
  EXPECT_EQ(field("PRIMEIRO_NOME")->asString(), "Beatriz");
  users->next();
  EXPECT_EQ(edit->text(), "Bruno");
}

TEST_F(SpockEdit, FollowsTheRecordAndItsChangesByCode) {
  users->next();
  EXPECT_EQ(edit->text(), "Bruno");
  users->edit();
  field("PRIMEIRO_NOME")->setAsString("Bia");
  EXPECT_EQ(edit->text(), "Bia");
  users->cancel();
  EXPECT_EQ(edit->text(), "Bruno");
  usersSource.setDataSet(nullptr);
  EXPECT_EQ(edit->text(), "");
}

TEST_F(SpockEdit, FocusColoursComeAndGoAndTheSavedPairIsRestored) {
  edit->setColor(Qt::yellow);
  edit->setFontColor(Qt::darkGreen);
  edit->setFocusColor(Qt::cyan);
  edit->setFocusFontColor(Qt::red);
  focusEdit();
  EXPECT_EQ(edit->Color(), QColor(Qt::cyan));
  EXPECT_EQ(edit->FontColor(), QColor(Qt::red));
  edit->setFocusColor(Qt::magenta);  // applies at once while focused
  EXPECT_EQ(edit->Color(), QColor(Qt::magenta));
  leave();
  EXPECT_EQ(edit->Color(), QColor(Qt::yellow));
  EXPECT_EQ(edit->FontColor(), QColor(Qt::darkGreen));
}

// A container disabling an insert-only control sets its colour first, then Enabled,
// then the font colour; enabling restores the colour saved on disabling.
TEST_F(SpockEdit, DisabledColoursSaveAndRestoreInTheContainersOrder) {
  edit->setDisabledColor(Qt::lightGray);
  edit->setDisabledFontColor(Qt::darkBlue);
  edit->setColor(Qt::white);
  edit->setFontColor(Qt::black);

  edit->setColor(Qt::gray);  // the container's colour for a disabled insert-only control
  edit->setEnabled(false);
  EXPECT_EQ(edit->Color(), QColor(Qt::lightGray));
  EXPECT_EQ(edit->FontColor(), QColor(Qt::darkBlue));
  edit->setFontColor(Qt::darkGray);  // the container's font colour, set last
  EXPECT_EQ(edit->FontColor(), QColor(Qt::darkGray));
  edit->setDisabledColor(Qt::darkYellow);  // applies at once while disabled
  EXPECT_EQ(edit->Color(), QColor(Qt::darkYellow));

  edit->setEnabled(false);  // no change: nothing saved again
  edit->setEnabled(true);
  EXPECT_EQ(edit->Color(), QColor(Qt::gray));
  EXPECT_EQ(edit->FontColor(), QColor(Qt::black));

  // A disabled parent does not change the edit's own Enabled.
  form.setEnabled(false);
  EXPECT_EQ(edit->Color(), QColor(Qt::gray));
  form.setEnabled(true);

  // Disabling the focused edit takes the focus away: it shows the disabled colours and
  // gets back those it had before the focus.
  edit->setFocusColor(Qt::cyan);
  focusEdit();
  edit->setEnabled(false);
  EXPECT_FALSE(edit->hasFocus());
  EXPECT_EQ(edit->Color(), QColor(Qt::darkYellow));
  edit->setEnabled(true);
  EXPECT_EQ(edit->Color(), QColor(Qt::gray));
}

}  // namespace
}  // namespace controls_test
