// The Spock text edit's list and lookup kinds on fields of a real dataset, its width
// and Escape rules, and the label over it.
#include "ControlsFixture.h"

#include "controls/CmLabel.h"
#include "controls/CmPanel.h"
#include "controls/CmSpockEdit.h"
#include "controls/CmSpockMemo.h"
#include "controls/CmThinWrappers.h"
#include "support/ScriptedDialogs.h"

#include <QClipboard>
#include <QDialog>
#include <QLineEdit>

namespace controls_test {
namespace {

// The edit is 100×21 at (60,40) and the panel is 150×21 but not attached, so tests can set the
// kind and bindings before show(); other, at y = 200, is the target for moving the focus away.
class SpockKinds : public ControlsFixture {
 protected:
  void SetUp() override {
    ControlsFixture::SetUp();
    users->open();
    form.resize(500, 300);
    edit = new TCmSpockEdit(&form);
    edit->setObjectName("edtSupervisor");
    edit->setGeometry(60, 40, 100, 21);
    panel = new TCmPanel(&form);
    panel->resize(150, 21);
    other = new QLineEdit(&form);
    other->setObjectName("edtOutro");
    other->move(60, 200);
  }
  // Showing the form and then leaving puts the focus outside the edit, so each test starts with
  // the edit unfocused.
  void show() {
    showAndActivate(form);
    leave();
  }
  // Tabbing moves the focus the way a user would, so the edit's focus-in and focus-out handling
  // runs.
  void focusEdit() { tabTo(edit); }
  void leave() { tabTo(other); }
  void bind(const char* field) {
    edit->setDataSource(&usersSource);
    edit->setDataField(field);
  }
  pf::Field* field(const char* name) const { return users->fieldByName(name); }

  QWidget form;
  TCmSpockEdit* edit = nullptr;
  TCmPanel* panel = nullptr;
  QLineEdit* other = nullptr;
  // The scripted dialogs answer the messages and dialogs that a test expects; done() reports
  // whether every expected one came.
  testing_support::ScriptedDialogs dialogs;
};

// ---------------------------------------------------------------------------------------
// Width, companions, Escape

TEST_F(SpockKinds, WidthFollowsTheFieldsDisplayWidthUnlessTheLabelIsWider) {
  // The USUARIO field is given a display width of 10, which decides the edit's width when no wider
  // label is attached.
  field("USUARIO")->setDisplayWidth(10);
  struct Case {
    int labelWidth;  // 0: no label
    int width;
  };
  // With no label, or with a 30-pixel label, the width comes from the field (69); an 80-pixel
  // label is wider than that and makes the edit 85.
  for (const Case c : {Case{0, 69}, Case{30, 69}, Case{80, 85}}) {
    TCmSpockEdit sized(&form);
    if (c.labelWidth) {
      auto* label = new TCmLabel(&form);
      label->resize(c.labelWidth, 13);
      sized.setCmLabel(label);
    }
    sized.setDataSource(&usersSource);
    // The lower-case name is stored as the field's upper-case name.
    sized.setDataField("usuario");
    EXPECT_EQ(sized.DataField(), "USUARIO");
    EXPECT_EQ(sized.width(), c.width) << c.labelWidth;
    if (c.labelWidth) {
      // Binding the edit sets the label's text to the field's label, here its name.
      EXPECT_EQ(sized.CmLabel()->text(), "USUARIO");
    }
    // The label is parented to form rather than to the stack edit, so it is deleted here to leave
    // no label behind for the next case.
    delete sized.CmLabel();
  }
}

TEST_F(SpockKinds, CompanionsOnAnotherParentAreRefused) {
  QWidget elsewhere;
  auto* ownPanel = new TCmPanel(&form);
  edit->setCmPanel(ownPanel);
  // A panel on another parent is refused, and the panel already attached stays.
  edit->setCmPanel(new TCmPanel(&elsewhere));
  EXPECT_EQ(edit->CmPanel(), ownPanel);
  // The panel sits 4 px right of the edit, at x = 60 + 100 + 4 = 164, with the edit's y of 40 and
  // height of 21.
  EXPECT_EQ(ownPanel->geometry(), QRect(164, 40, ownPanel->width(), 21));
  // The button on another parent is refused, and because no button was attached before, none is
  // attached now.
  auto* button = new TCmSpeedButton(&elsewhere);
  edit->setCmSpeedButton(button);
  EXPECT_EQ(edit->CmSpeedButton(), nullptr);
}

TEST_F(SpockKinds, CompanionsAreMadeWithUniqueNamesBesideTheEdit) {
  show();
  std::vector<TCmSpockEdit*> edits;
  for (int i = 0; i < 2; ++i) {
    // Each edit is made without a parent; setParent afterwards is what makes its label.
    auto* made = new TCmSpockEdit;
    made->setGeometry(60, 100 + 40 * i, 80, 21);
    made->setParent(&form);  // a parent makes the label
    made->CreateCmPanel();
    made->CreateCmSpeedButton();
    // A panel is already attached at this point, so this call adds nothing, and the form ends with
    // three panels.
    made->CreateCmPanel();  // one is attached: nothing more
    edits.push_back(made);
  }
  for (int i = 0; i < 2; ++i) {
    const TCmSpockEdit* made = edits[i];
    const QString n = QString::number(i + 1);
    ASSERT_TRUE(made->CmLabel() && made->CmPanel() && made->CmSpeedButton());
    EXPECT_EQ(made->CmLabel()->objectName(), "CmLabel" + n);
    EXPECT_EQ(made->CmLabel()->text(), "CmLabel" + n);
    // The label sits at the edit's x, with its bottom 2 px above the edit's top.
    EXPECT_EQ(made->CmLabel()->pos(), QPoint(60, made->y() - made->CmLabel()->height() - 2));
    EXPECT_EQ(made->CmPanel()->objectName(), "CmPanel" + n);
    EXPECT_EQ(made->CmPanel()->Caption(), "CmPanel" + n);
    // Each panel starts 4 px right of the edit, at x = 60 + 80 + 4 = 144.
    EXPECT_EQ(made->CmPanel()->geometry().topLeft(), QPoint(60 + 80 + 4, made->y()));
    EXPECT_EQ(made->CmPanel()->height(), made->height());
    EXPECT_EQ(made->CmSpeedButton()->objectName(), "CmSpeedButton" + n);
    // The button is a square whose side is the edit's height, placed 2 px left of the edit: x = 60
    // − height − 2.
    EXPECT_EQ(made->CmSpeedButton()->geometry(),
              QRect(60 - made->height() - 2, made->y(), made->height(), made->height()));
  }
  EXPECT_EQ(form.findChildren<TCmPanel*>().size(), 3);  // the fixture's own panel and two
}

TEST_F(SpockKinds, TheTitleLabelSitsInsideTheTopOfTheEdit) {
  edit->setObjectName("edtNome2");
  show();
  const int height = edit->height();
  TCmStaticField& title = edit->StaticField();
  EXPECT_FALSE(title.Visible());
  title.setVisible(true);
  TCmLabel* label = title.Label();
  // For the object name edtNome2, the title's text reads "edtNomeTitle".
  EXPECT_EQ(label->text(), "edtNomeTitle");
  EXPECT_EQ(label->parentWidget(), edit);
  EXPECT_TRUE(label->isVisible());
  // Showing the title makes the edit taller by the label's height and pushes the text down by the
  // same top margin; hiding it undoes both.
  EXPECT_EQ(edit->height(), height + label->height());
  EXPECT_EQ(edit->textMargins().top(), label->height());
  title.setVisible(false);
  EXPECT_EQ(edit->height(), height);
  EXPECT_EQ(edit->textMargins().top(), 0);
  EXPECT_FALSE(label->isVisible());
}

TEST_F(SpockKinds, EnterMovesOnOnlyWithEnterToNext) {
  auto* next = new QLineEdit(&form);
  next->setObjectName("edtProximo");
  next->move(200, 40);
  QWidget::setTabOrder(edit, next);
  QWidget::setTabOrder(next, other);
  show();
  struct Case {
    bool enterToNext;
    Qt::KeyboardModifiers modifiers;
    QWidget* focus;
  };
  // The cases are: Enter with EnterToNext, which moves to next; Shift+Enter, which moves back, so
  // only leaving the edit is checked; Enter without EnterToNext, which stays; and Ctrl+Enter,
  // which stays. In every case the text stays "abc".
  const Case cases[] = {
      {true, Qt::NoModifier, next},
      {true, Qt::ShiftModifier, nullptr},  // back to what comes before the edit
      {false, Qt::NoModifier, edit},
      {true, Qt::ControlModifier, edit},  // the command, never a line
  };
  for (const Case& c : cases) {
    edit->setEnterToNext(c.enterToNext);
    focusEdit();
    edit->setText("abc");
    QTest::keyClick(edit, Qt::Key_Return, c.modifiers);
    if (c.focus)
      EXPECT_EQ(QApplication::focusWidget(), c.focus);
    else
      EXPECT_NE(QApplication::focusWidget(), edit);
    EXPECT_EQ(edit->text(), "abc");
  }
}

// Escape on key-down when the typed text differs from the field; otherwise on the key's
// character. Either way the field's value comes back, selected.
TEST_F(SpockKinds, EscapeBeforeAndAfterTheKeysCharacter) {
  bind("PRIMEIRO_NOME");
  show();
  QStringList characters;
  // OnKeyPress sees Escape as character 27, and each one it sees is counted.
  edit->OnKeyPress = [&](QObject*, QChar& key) {
    if (key == QChar(27)) characters << "esc";
  };
  struct Case {
    const char* name;
    QString typed;
    bool backToField;
    int characters;
  };
  // Typing "xy" gives "Anaxy", which differs from the field, so Escape acts on key-down and no
  // character arrives; typing and then deleting "x" leaves "Ana", so the character does arrive,
  // once.
  const Case cases[] = {
      {"typed text differs", "xy", false, 0},
      {"typed back to the field's text", "x", true, 1},
  };
  for (const Case& c : cases) {
    characters.clear();
    focusEdit();
    QTest::keyClick(edit, Qt::Key_End);
    QTest::keyClicks(edit, c.typed);
    if (c.backToField)
      for (int i = 0; i < c.typed.size(); ++i) QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_EQ(edit->text(), "Ana") << c.name;
    EXPECT_EQ(edit->selectedText(), "Ana") << c.name;
    EXPECT_EQ(characters.size(), c.characters) << c.name;
    leave();
    // The field still holds "Ana" after leaving, and the cancel returns the dataset to browsing
    // for the next case.
    EXPECT_EQ(field("PRIMEIRO_NOME")->asString(), "Ana") << c.name;
    users->cancel();
  }
}

// Delete and Shift+Insert both change the text, so each one must first move the dataset from
// Browse to Edit; the cancel brings back Browse before the next key.
TEST_F(SpockKinds, DeleteAndShiftInsertEditTheDataset) {
  bind("PRIMEIRO_NOME");
  show();
  QGuiApplication::clipboard()->setText("Bia");
  for (const auto& [key, modifiers] :
       {std::pair{Qt::Key_Delete, Qt::NoModifier}, std::pair{Qt::Key_Insert, Qt::ShiftModifier}}) {
    focusEdit();
    ASSERT_EQ(users->state(), pf::DataSetState::Browse);
    QTest::keyClick(edit, key, modifiers);
    EXPECT_EQ(users->state(), pf::DataSetState::Edit);
    users->cancel();
  }
}

// N takes only integers, so the 'a' is dropped, "1a2" shows as "12", and 12 is written on leaving.
TEST_F(SpockKinds, ARefusedCharacterIsDropped) {
  codes->open();
  codes->insert();
  codes->fieldByName("ID")->setValue(1);
  codes->post();
  edit->setDataSource(&codesSource);
  edit->setDataField("N");
  show();
  focusEdit();
  QTest::keyClicks(edit, "1a2");
  EXPECT_EQ(edit->text(), "12");
  leave();
  EXPECT_EQ(codes->fieldByName("N")->asInteger(), 12);
}

// ---------------------------------------------------------------------------------------
// List kind

TEST_F(SpockKinds, MappedValuesShowTheEntryAndStoreTheValue) {
  edit->setEditKind(TCmEditKind::ekList);
  edit->SpockList()->setItems({"Yes", "No"});
  edit->SpockList()->setValues({"T", "F"});
  // With mapped values an entry is shown and its value is stored: T shows "Yes" and F shows "No".
  edit->SpockList()->setMapValues(true);
  bind("SUPERVISOR");
  int errors = 0;
  edit->OnUpdateError = [&](QObject* sender) {
    EXPECT_EQ(sender, edit);
    ++errors;
  };
  show();
  EXPECT_EQ(edit->text(), "Yes");  // T
  users->next();
  EXPECT_EQ(edit->text(), "No");  // F
  focusEdit();
  EXPECT_EQ(edit->text(), "No");

  // Focusing selects the shown "No", so the typed "Yes" replaces it and T is stored.
  QTest::keyClicks(edit, "Yes");
  leave();
  EXPECT_EQ(field("SUPERVISOR")->asString(), "T");
  EXPECT_EQ(errors, 0);

  // A text that is no entry clears the field and reports it.
  focusEdit();
  // "Talvez" is no entry, so leaving nulls the field, clears the text and calls OnUpdateError
  // once.
  QTest::keyClicks(edit, "Talvez");
  leave();
  EXPECT_TRUE(field("SUPERVISOR")->isNull());
  EXPECT_EQ(edit->text(), "");
  EXPECT_EQ(errors, 1);
  EXPECT_TRUE(handled.isEmpty());
}

TEST_F(SpockKinds, ASeparatedTextSplitsIntoCodeAndDescription) {
  edit->setEditKind(TCmEditKind::ekList);
  edit->SpockList()->setItems({"01 - Um", "2 - Dois", "10 - Dez"});
  edit->SpockList()->setSeparator(" - ");
  edit->setCmPanel(panel);
  bind("ULTIMO_NOME");
  show();
  // Unfocused, the whole text goes to the field at once, code only.
  edit->SetText("2 - Dois");
  EXPECT_EQ(edit->text(), "2");
  EXPECT_EQ(panel->Caption(), "Dois");
  EXPECT_EQ(field("ULTIMO_NOME")->asString(), "2");
  users->cancel();
  // The separator at the first character is no split.
  edit->SetText(" - x");
  EXPECT_EQ(edit->text(), " - x");
  users->cancel();
  // Typing a code shows its description; an emptied text empties the panel.
  focusEdit();
  // "10" matches "10 - Dez"; one Backspace leaves "1", which no entry's code equals, so the panel
  // is empty, and a second Backspace empties both.
  QTest::keyClicks(edit, "10");
  EXPECT_EQ(panel->Caption(), "Dez");
  QTest::keyClick(edit, Qt::Key_Backspace);
  EXPECT_EQ(panel->Caption(), "");  // the code 1 is no entry
  QTest::keyClick(edit, Qt::Key_Backspace);
  EXPECT_EQ(panel->Caption(), "");
}

// A blank separator is none for the list's look-ups but still splits the edit's text.
TEST_F(SpockKinds, ABlankSeparatorStillSplitsTheText) {
  // The separator is three spaces: ItemLookup compares whole entries, so "B" gives −1, while
  // SetText still splits the text into "B" and "Bravo".
  edit->setEditKind(TCmEditKind::ekList);
  edit->SpockList()->setItems({"A   Alfa", "B   Bravo"});
  edit->SpockList()->setSeparator("   ");
  edit->setCmPanel(panel);
  show();
  edit->SetText("B   Bravo");
  EXPECT_EQ(edit->text(), "B");
  EXPECT_EQ(panel->Caption(), "Bravo");
  EXPECT_EQ(edit->SpockList()->ItemLookup("B"), -1);
  EXPECT_EQ(edit->SpockList()->ItemLookup("B   Bravo"), 1);
}

TEST_F(SpockKinds, CtrlEnterDropsTheListUnderTheEditAndItsKeysPickAndRestore) {
  edit->setEditKind(TCmEditKind::ekList);
  edit->SpockList()->setItems({"01 - Um", "2 - Dois", "10 - Dez"});
  edit->SpockList()->setSeparator(" - ");
  // With integer data the typed "2" selects index 1, as the existing comment below states.
  edit->SpockList()->setListDataType(TListDataType::stInteger);
  edit->SpockList()->setHeight(500);
  edit->setCmPanel(panel);
  bind("ULTIMO_NOME");
  QStringList events;
  edit->OnDropDown = [&](QObject*) { events << "drop"; };
  edit->OnCloseUp = [&](QObject*) { events << "close"; };
  show();
  // The list reaches to the panel's right edge.
  EXPECT_EQ(edit->SpockList()->Width(), panel->x() + panel->width() - edit->x());

  focusEdit();
  QTest::keyClicks(edit, "2");
  QTest::keyClick(edit, Qt::Key_Return, Qt::ControlModifier);
  ASSERT_TRUE(edit->ListShowing());
  EXPECT_EQ(events, QStringList{"drop"});
  EXPECT_EQ(edit->SpockList()->ItemIndex(), 1);  // the code 2, not 01 or 10
  TCmSpockForm* popup = edit->SpockList()->Popup();
  // The popup opens 2 px below the edit's bottom and lines up with its left edge, while the edit
  // keeps the focus.
  EXPECT_EQ(popup->geometry().topLeft(), edit->mapToGlobal(QPoint(0, edit->height() + 2)));
  EXPECT_EQ(popup->width(), edit->SpockList()->Width());
  EXPECT_TRUE(edit->hasFocus());

  // Arrows copy entries into the edit; Escape gives back the text of the opening.
  QTest::keyClick(edit, Qt::Key_Down);
  EXPECT_EQ(edit->text(), "10");
  EXPECT_EQ(panel->Caption(), "Dez");
  QTest::keyClick(edit, Qt::Key_Up);
  QTest::keyClick(edit, Qt::Key_Up);
  EXPECT_EQ(edit->text(), "01");
  QTest::keyClick(edit, Qt::Key_Escape);
  EXPECT_FALSE(edit->ListShowing());
  EXPECT_EQ(edit->text(), "2");
  EXPECT_EQ(events, (QStringList{"drop", "close"}));

  // Ctrl+Enter closes an open list; Enter takes the highlighted entry.
  QTest::keyClick(edit, Qt::Key_Return, Qt::ControlModifier);
  QTest::keyClick(edit, Qt::Key_Return, Qt::ControlModifier);
  EXPECT_FALSE(edit->ListShowing());
  // The list opens on "2", Down moves to "10", and Enter takes that entry and closes the list.
  QTest::keyClick(edit, Qt::Key_Return, Qt::ControlModifier);
  QTest::keyClick(edit, Qt::Key_Down);
  QTest::keyClick(edit, Qt::Key_Return);
  EXPECT_FALSE(edit->ListShowing());
  EXPECT_EQ(edit->text(), "10");
  EXPECT_TRUE(edit->hasFocus());

  // Another control taking the focus takes the highlighted entry.
  QTest::keyClick(edit, Qt::Key_Return, Qt::ControlModifier);
  QTest::keyClick(edit, Qt::Key_Up);
  QTest::mouseClick(other, Qt::LeftButton);
  EXPECT_FALSE(edit->ListShowing());
  EXPECT_EQ(edit->text(), "2");
  EXPECT_EQ(field("ULTIMO_NOME")->asString(), "2");
  EXPECT_TRUE(handled.isEmpty());
}

// ---------------------------------------------------------------------------------------
// Lookup kind

class SpockLookUp : public SpockKinds {
 protected:
  // codes gets a record with ID 1 so that a bound N field has a row to write to; the lower-case
  // field names are stored in upper case, and each lookup adds its found flag to founds.
  void SetUp() override {
    SpockKinds::SetUp();
    codes->open();
    codes->insert();
    codes->fieldByName("ID")->setValue(1);
    codes->post();
    edit->setEditKind(TCmEditKind::ekLookup);
    edit->setCmPanel(panel);
    edit->setLookUpDataSet(users.get());
    edit->setLookUpKeyField("id");
    edit->setLookUpResultField("primeiro_nome");
    edit->setLookUpShowFields("usuario;primeiro_nome");
    edit->setLookUpCaption("Usuários");
    edit->OnChangeLookUp = [this](QObject*, bool found) { founds << found; };
  }
  // A lookup function that positions the dataset on the user of this ID.
  void pickUser(int id) {
    // The function records the dataset's name, the show fields, the caption and the form class's
    // name, checks that the fifth argument is unset, and locates the given ID, which acts as the
    // user's choice.
    edit->setLookUpFunction([this, id](pf::DataSet* dataSet, const QString& showFields,
                                       const QString& caption, const QMetaObject* formClass,
                                       const QVariant& fifth) {
      calls << QString("%1|%2|%3|%4")
                   .arg(dataSet->objectName(), showFields, caption, formClass->className());
      EXPECT_FALSE(fifth.isValid());
      dataSet->locate("ID", id);
    });
    // QDialog is used only as a form class; only its class name is checked.
    edit->setLookUpFormClass(&QDialog::staticMetaObject);
  }
  QStringList calls;
  QList<bool> founds;
};

// With no function, Ctrl+Enter shows one message; with a function but no form class it shows
// another; the function is never called.
TEST_F(SpockLookUp, WithoutFunctionOrFormClassItSaysSo) {
  show();
  focusEdit();
  dialogs.expectMessage("Property LookUpFunction not Assigned");
  QTest::keyClick(edit, Qt::Key_Return, Qt::ControlModifier);
  edit->setLookUpFunction([&](auto...) { calls << "called"; });
  dialogs.expectMessage("Property LookUpFormClass not Assigned");
  QTest::keyClick(edit, Qt::Key_Return, Qt::ControlModifier);
  EXPECT_TRUE(calls.isEmpty());
  EXPECT_TRUE(dialogs.done());
}

TEST_F(SpockLookUp, TheChosenKeyGoesToTheFieldAndThePanelShowsItsResult) {
  edit->setDataSource(&codesSource);
  edit->setDataField("N");
  pickUser(2);
  QStringList order;
  edit->OnInitDialog = [&](QObject*) { order << "init"; };
  edit->OnCloseDialog = [&](QObject*) { order << "close"; };
  edit->OnCtrlEnter = [&](QObject*) { order << "ctrl+enter"; };
  show();
  EXPECT_EQ(panel->Caption(), "");
  focusEdit();
  QTest::keyClick(edit, Qt::Key_Return, Qt::ControlModifier);
  // The show fields arrive in upper case, and the dataset is named USUARIO.
  EXPECT_EQ(calls, QStringList{"USUARIO|USUARIO;PRIMEIRO_NOME|Usuários|QDialog"});
  EXPECT_EQ(order, (QStringList{"ctrl+enter", "init", "close"}));
  // The chosen ID 2 is written to N and shown as text, the panel shows its result "Bruno", and the
  // lookup reports found.
  EXPECT_EQ(codes->fieldByName("N")->asInteger(), 2);
  EXPECT_EQ(edit->text(), "2");
  EXPECT_EQ(panel->Caption(), "Bruno");
  EXPECT_EQ(founds.back(), true);

  // Typing another key and leaving searches it; an unknown key empties the panel.
  QTest::keyClick(edit, Qt::Key_Backspace);
  QTest::keyClicks(edit, "3");
  leave();
  EXPECT_EQ(panel->Caption(), "Carla");
  focusEdit();
  QTest::keyClicks(edit, "9");
  leave();
  EXPECT_EQ(panel->Caption(), "");
  EXPECT_EQ(founds.back(), false);
  EXPECT_TRUE(handled.isEmpty());
}

TEST_F(SpockLookUp, UnboundItTakesTheKeyAsTextAndSearchesByTheKeysType) {
  pickUser(3);
  show();
  focusEdit();
  QTest::keyClick(edit, Qt::Key_Return, Qt::ControlModifier);
  EXPECT_EQ(edit->text(), "3");
  EXPECT_EQ(panel->Caption(), "Carla");
  struct Case {
    QString text;
    QString shown;
  };
  // The surrounding spaces in " 1 " still find "Ana"; "x" is no integer key and shows nothing; "2"
  // shows "Bruno".
  for (const Case& c : {Case{" 1 ", "Ana"}, Case{"x", ""}, Case{"2", "Bruno"}}) {
    edit->setText(c.text);
    edit->UpdateLookUp();
    EXPECT_EQ(panel->Caption(), c.shown) << c.text.toStdString();
  }
  // A text equal to the positioned key shows the result without moving.
  users->first();
  edit->setText("1");
  edit->UpdateLookUp();
  EXPECT_EQ(users->fieldByName("ID")->asInteger(), 1);
  EXPECT_EQ(panel->Caption(), "Ana");
}

TEST_F(SpockLookUp, OpeningTheLookUpDataSetShowsTheResultAndChainsItsHandler) {
  users->close();
  int previous = 0;
  // The dataset's own afterOpen handler must still run once the lookup edit adds its own work on
  // opening.
  users->afterOpen = [&](pf::DataSet&) { ++previous; };
  auto* lookUp = new TCmSpockEdit(&form);
  lookUp->setEditKind(TCmEditKind::ekLookup);
  auto* ownPanel = new TCmPanel(&form);
  lookUp->setCmPanel(ownPanel);
  lookUp->setLookUpKeyField("ID");
  lookUp->setLookUpResultField("USUARIO");
  lookUp->setLookUpDataSet(users.get());
  // The text is set before the dataset opens, so opening it shows ID 3's USUARIO, "CARLA".
  lookUp->setText("3");
  users->open();
  EXPECT_EQ(previous, 1);
  EXPECT_EQ(ownPanel->Caption(), "CARLA");
  // Another dataset, then none: the handler goes back each time.
  lookUp->setLookUpDataSet(codes.get());
  users->close();
  users->open();
  EXPECT_EQ(previous, 2);
  lookUp->setLookUpDataSet(users.get());
  delete lookUp;
  users->close();
  users->open();
  EXPECT_EQ(previous, 3);
}

// ---------------------------------------------------------------------------------------
// The label over a real edit

TEST_F(SpockKinds, TheLabelSearchesWithAnEditorOfTheEditsClass) {
  field("PRIMEIRO_NOME")->setDisplayLabel("Nome");
  bind("PRIMEIRO_NOME");
  auto* label = new TCmLabel("Nome", &form);
  edit->setCmLabel(label);
  auto* memo = new TCmSpockMemo(&form);
  memo->setGeometry(200, 100, 100, 60);
  auto* memoLabel = new TCmLabel("Obs", &form);
  memo->setCmLabel(memoLabel);
  memo->setDataSource(&usersSource);
  memo->setDataField("OBSERVACAO");
  show();
  // Only the edit's label offers a search, because the memo's class has no locate editor.
  EXPECT_TRUE(label->CanLocate());
  EXPECT_FALSE(memoLabel->CanLocate());  // no editor of the memo's class
  // The dialog's title uses the display label "Nome", and its editor is an unbound TCmSpockEdit;
  // typing "car" and Enter moves the dataset to Carla.
  dialogs.expectDialog("dlgLocate", [](QDialog& dialog) {
    EXPECT_EQ(dialog.windowTitle(), "Procurar por <Nome>");
    auto* editor = dialog.findChild<QLineEdit*>("edtLocate");
    EXPECT_TRUE(qobject_cast<TCmSpockEdit*>(editor));
    // Without the editor the dialog is rejected, so the steps below never use a null pointer.
    if (!editor) return int(QDialog::Rejected);
    EXPECT_FALSE(static_cast<TCmSpockEdit*>(editor)->Bound());
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
    editor->setFocus();
    QTest::keyClicks(editor, "car");
    QTest::keyClick(editor, Qt::Key_Return);
    return dialog.result();
  });
  QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(3, 3));
  EXPECT_EQ(field("PRIMEIRO_NOME")->asString(), "Carla");
  EXPECT_EQ(edit->text(), "Carla");
  // While the edit's dataset edits, no search is offered.
  users->edit();
  EXPECT_FALSE(label->CanLocate());
  users->cancel();
  EXPECT_TRUE(dialogs.done());
}

}  // namespace
}  // namespace controls_test
