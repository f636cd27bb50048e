// The field data link against real datasets: look-up, events, the editing and
// modified flags, and what reaches the record.
#include "ControlsFixture.h"

#include "controls/CmDBMemo.h"
#include "controls/CmFieldDataLink.h"
#include "platform/Errors.h"

#include <QLineEdit>
#include <QVBoxLayout>

namespace controls_test {
namespace {

// A link that counts its look-ups and records its events in order.
class RecordingLink final : public TCmFieldDataLink {
 public:
  // Each handler appends one tag to events, so a test can compare the exact order of the link's
  // callbacks. The editing and active handlers read the state when they run, so their tag gives
  // the state after the change.
  explicit RecordingLink(QWidget* control = nullptr) : TCmFieldDataLink(control) {
    OnDataChange = [this] { events << "data"; };
    OnDataSetChanged = [this] { events << "dataset"; };
    OnUpdateData = [this] { events << "update"; };
    OnEditingChange = [this] { events << (Editing() ? "editing" : "browsing"); };
    OnDataSetScrolled = [this] { events << "scrolled"; };
    OnActiveChange = [this] { events << (active() ? "active" : "inactive"); };
  }
  // Returns the tags logged since the last call and leaves the log empty, so each check sees only
  // the events of the steps before it. Tests also call it alone, to drop the events of their
  // setup.
  QStringList take() { return std::exchange(events, {}); }
  int lookups = 0;
  QStringList events;

 protected:
  // Counts every look-up before running the base one, so lookups tells how often the link searched
  // for its field.
  void UpdateField() override {
    ++lookups;
    TCmFieldDataLink::UpdateField();
  }
};

using FieldLink = ControlsFixture;

// The link has a field only with a source and an open dataset. Opening the dataset gives "data"
// before "active". An unknown name throws pf::Error whose message starts with the control's object
// name.
TEST_F(FieldLink, FindsItsFieldWhenActiveAndNamesTheControlForAnUnknownOne) {
  QWidget control;
  control.setObjectName("edtNome");
  RecordingLink link(&control);
  link.setFieldName("PRIMEIRO_NOME");
  EXPECT_EQ(link.Field(), nullptr);  // no source yet
  link.setDataSource(&usersSource);
  EXPECT_EQ(link.Field(), nullptr);  // closed dataset
  // Drops the events of naming the field and setting the source, so only those of the open are
  // compared.
  link.take();
  users->open();
  ASSERT_EQ(link.Field(), users->fieldByName("PRIMEIRO_NOME"));
  EXPECT_EQ(link.take(), QStringList({"data", "active"}));

  // FAIL is reached only if setFieldName returns instead of throwing.
  try {
    link.setFieldName("NOPE");
    FAIL() << "an unknown field was accepted";
  } catch (const pf::Error& e) {
    EXPECT_EQ(e.message(), "edtNome: Field 'NOPE' not found");
  }
  // After the failed look-up the link holds no field at all, not the one it had before.
  EXPECT_EQ(link.Field(), nullptr);
  // Without a control the dataset's look-up names the dataset.
  RecordingLink bare;
  bare.setDataSource(&usersSource);
  try {
    bare.setFieldName("NOPE");
    FAIL() << "an unknown field was accepted";
  } catch (const pf::Error& e) {
    EXPECT_EQ(e.message(), "USUARIO: Field 'NOPE' not found");
  }

  users->close();
  // Closing the dataset leaves the link with no field.
  EXPECT_EQ(bare.Field(), nullptr);
}

// Naming the current field again costs neither a look-up nor an event. A different name costs
// exactly one look-up and one "data" event.
TEST_F(FieldLink, RenamingToTheSameNameLooksNothingUp) {
  users->open();
  RecordingLink link;
  link.setDataSource(&usersSource);
  link.setFieldName("USUARIO");
  // Taken after the first naming, so later checks count only the look-ups that come after it.
  const int lookups = link.lookups;
  link.take();
  link.setFieldName("USUARIO");
  EXPECT_EQ(link.lookups, lookups);
  EXPECT_TRUE(link.events.isEmpty()) << link.events.join(", ").toStdString();
  link.setFieldName("ULTIMO_NOME");
  EXPECT_EQ(link.lookups, lookups + 1);
  EXPECT_EQ(link.Field()->fieldName(), "ULTIMO_NOME");
  EXPECT_EQ(link.take(), QStringList({"data"}));
}

// With the dataset in edit state, a change to another field raises no event on the link; a change
// to its own field raises one "data".
TEST_F(FieldLink, OnlyItsOwnFieldsChangeReShowsTheControl) {
  users->open();
  RecordingLink link;
  link.setDataSource(&usersSource);
  link.setFieldName("PRIMEIRO_NOME");
  users->edit();
  link.take();
  users->fieldByName("ULTIMO_NOME")->setAsString("Outro");
  EXPECT_TRUE(link.events.isEmpty()) << link.events.join(", ").toStdString();
  users->fieldByName("PRIMEIRO_NOME")->setAsString("Outra");
  EXPECT_EQ(link.take(), QStringList({"data"}));
  // Drops the pending changes to both names.
  users->cancel();
}

// Each dataset step raises a fixed sequence of events on the link.
TEST_F(FieldLink, EventsFollowTheDataset) {
  users->open();
  RecordingLink link;
  link.setDataSource(&usersSource);
  link.setFieldName("USUARIO");
  link.take();

  users->next();
  // Moving to the next record gives three events, "scrolled" last.
  EXPECT_EQ(link.take(), QStringList({"data", "dataset", "scrolled"}));
  users->first();
  // Going back with first() gives no "scrolled".
  EXPECT_EQ(link.take(), QStringList({"data", "dataset"}));
  users->edit();
  EXPECT_TRUE(link.Editing());
  // The editing change is reported before the data change.
  EXPECT_EQ(link.take(), QStringList({"editing", "data"}));
  users->cancel();
  EXPECT_FALSE(link.Editing());
  // Leaving edit state reports browsing first, then the data and dataset changes.
  EXPECT_EQ(link.take(), QStringList({"browsing", "data", "dataset"}));
  users->close();
  // Closing sends one last "data" before "inactive".
  EXPECT_EQ(link.take(), QStringList({"data", "inactive"}));
}

// CanModify turns false when the field is read-only and when the link is read-only, and each case
// changes what Edit does to the dataset.
TEST_F(FieldLink, EditingNeedsAFieldThatCanBeModified) {
  users->open();
  RecordingLink link;
  link.setDataSource(&usersSource);
  link.setFieldName("USUARIO");
  EXPECT_TRUE(link.CanModify());

  // Edit asks the source even for a field that cannot be modified, but the link does
  // not edit it.
  users->fieldByName("USUARIO")->setReadOnly(true);
  EXPECT_FALSE(link.CanModify());
  // Edit returns false, yet the check below shows that the dataset has already entered edit state.
  EXPECT_FALSE(link.Edit());
  EXPECT_EQ(users->state(), pf::DataSetState::Edit);
  EXPECT_FALSE(link.Editing());
  users->cancel();
  users->fieldByName("USUARIO")->setReadOnly(false);

  // A read-only link does not ask.
  link.setReadOnly(true);
  EXPECT_FALSE(link.CanModify());
  EXPECT_FALSE(link.Edit());
  // Unlike a read-only field, a read-only link leaves the dataset in browse state.
  EXPECT_EQ(users->state(), pf::DataSetState::Browse);
  link.setReadOnly(false);
  EXPECT_TRUE(link.Edit());
  EXPECT_EQ(users->state(), pf::DataSetState::Edit);
  users->cancel();

  // A field named while the dataset already edits: the link edits at once.
  RecordingLink late;
  late.setDataSource(&usersSource);
  users->edit();
  EXPECT_FALSE(late.Editing());
  late.setFieldName("USUARIO");
  // The link takes the dataset's edit state as soon as it finds its field.
  EXPECT_TRUE(late.Editing());
  users->cancel();
}

// The typed text goes to the record only while the link is modified: reset, a record
// change of the field and the end of editing all forget it.
TEST_F(FieldLink, LeavingEditModeForgetsTheTypedTextSoALaterPostDoesNotWriteIt) {
  users->open();
  QString typed;
  RecordingLink link;
  // Replaces the recording handler, so this link logs no events. Whatever typed holds is written
  // to the field when the link updates its data.
  link.OnUpdateData = [&] { link.Field()->setAsString(typed); };
  link.setDataSource(&usersSource);
  link.setFieldName("PRIMEIRO_NOME");

  // Stands in for a user typing: the link enters edit, the text is set, and the link is marked
  // modified.
  const auto type = [&](const QString& text) {
    ASSERT_TRUE(link.Edit());
    typed = text;
    link.setModified();
  };
  type("Velho");
  link.setReadOnly(true);  // the link stops editing, the dataset still edits
  EXPECT_EQ(users->state(), pf::DataSetState::Edit);
  EXPECT_FALSE(link.Modified());
  link.setReadOnly(false);
  users->fieldByName("ULTIMO_NOME")->setAsString("Mudado");
  // The post writes ULTIMO_NOME, but PRIMEIRO_NOME keeps "Ana" in the database, because leaving
  // edit mode through read-only cleared the modified flag.
  users->post();
  commit();
  EXPECT_EQ(committed("select PRIMEIRO_NOME from USUARIO where ID = 1").toString(), "Ana");
  EXPECT_EQ(committed("select ULTIMO_NOME from USUARIO where ID = 1").toString(), "Mudado");

  type("Cancelado");
  // Cancel also clears the flag, so the edit and post that follow leave the field at "Ana".
  users->cancel();
  EXPECT_FALSE(link.Modified());
  users->edit();
  users->post();
  EXPECT_EQ(users->fieldByName("PRIMEIRO_NOME")->asString(), "Ana");

  type("Reposto");
  // Reset clears the flag while the dataset stays in edit state, so the post below writes nothing
  // from the link.
  link.Reset();
  EXPECT_FALSE(link.Modified());
  users->post();
  EXPECT_EQ(users->fieldByName("PRIMEIRO_NOME")->asString(), "Ana");

  // Only text typed and then posted while the link stays modified reaches the record.
  type("Novo");
  users->post();
  commit();
  EXPECT_EQ(committed("select PRIMEIRO_NOME from USUARIO where ID = 1").toString(), "Novo");
}

// While the memo is read-only, printable keys, Return and Backspace neither start an edit nor
// change its text. Once it is writable, typing starts an edit, and cancel shows the record's text
// again.
TEST_F(FieldLink, TypingIntoAControlOfAReadOnlyLinkDoesNotEdit) {
  users->open();
  QWidget form;
  auto* memo = new TCmDBMemo(&form);
  auto* other = new QLineEdit(&form);
  auto* layout = new QVBoxLayout(&form);
  layout->addWidget(memo);
  layout->addWidget(other);
  memo->setDataSource(&usersSource);
  // The name is given in lower case here, and the memo still shows the field's text below.
  memo->setDataField("observacao");
  memo->setReadOnly(true);
  showAndActivate(form);
  memo->setFocus();
  QTest::keyClicks(memo, "xyz");
  QTest::keyClick(memo, Qt::Key_Return);
  QTest::keyClick(memo, Qt::Key_Backspace);
  EXPECT_EQ(users->state(), pf::DataSetState::Browse);
  EXPECT_EQ(memo->toPlainText(), "primeira\nsegunda");

  memo->setReadOnly(false);
  QTest::keyClicks(memo, "xyz");
  EXPECT_EQ(users->state(), pf::DataSetState::Edit);
  EXPECT_TRUE(memo->toPlainText().contains("xyz"));
  users->cancel();
  // After cancel the memo shows the record's text again, without the typed "xyz".
  EXPECT_EQ(memo->toPlainText(), "primeira\nsegunda");
}

TEST_F(FieldLink, AFieldAskedToBeFocusedFocusesItsControlWhenItCan) {
  users->open();
  QWidget form;
  auto* layout = new QVBoxLayout(&form);
  auto* other = new QLineEdit;
  auto* memo = new TCmDBMemo;
  layout->addWidget(other);
  layout->addWidget(memo);
  memo->setDataSource(&usersSource);
  memo->setDataField("OBSERVACAO");
  showAndActivate(form);
  other->setFocus();

  users->edit();
  users->fieldByName("OBSERVACAO")->focusControl();
  // Waits for the focus instead of checking it at once, so a focus change that arrives later still
  // passes.
  EXPECT_TRUE(QTest::qWaitFor([&] { return memo->hasFocus(); }));

  other->setFocus();
  // Neither a field without a control nor a disabled control takes the focus from the line edit.
  users->fieldByName("USUARIO")->focusControl();  // another field
  memo->setEnabled(false);
  users->fieldByName("OBSERVACAO")->focusControl();  // cannot take the focus
  EXPECT_TRUE(other->hasFocus());
  users->cancel();
}

// A source moved to another open dataset takes the field of the new one.
TEST_F(FieldLink, ANewDatasetOrSourceIsLookedUpAgain) {
  users->open();
  codes->open();
  RecordingLink link;
  link.setDataSource(&usersSource);
  link.setFieldName("ID");
  ASSERT_EQ(link.Field(), users->fieldByName("ID"));
  link.take();
  // Pointing the source at another dataset makes the link report the old one inactive and the new
  // one active, each with a "data", and it finds the field again in the new dataset.
  usersSource.setDataSet(codes.get());
  EXPECT_EQ(link.Field(), codes->fieldByName("ID"));
  EXPECT_EQ(link.take(), QStringList({"data", "inactive", "data", "active"}));

  pf::DataSource other;
  other.setDataSet(users.get());
  // A new source on the first dataset gives the same four events and the field of that dataset.
  link.setDataSource(&other);
  EXPECT_EQ(link.Field(), users->fieldByName("ID"));
  EXPECT_EQ(link.take(), QStringList({"data", "inactive", "data", "active"}));
}

}  // namespace
}  // namespace controls_test
