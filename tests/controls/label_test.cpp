// The caption label above an edit: focus colours and position through the edit's
// message hook, the field caption, the search by the edit's field and the zoom window.
#include "ControlsFixture.h"

#include "controls/CmLabel.h"
#include "controls/CmPanel.h"
#include "support/ScriptedDialogs.h"

#include <QDialog>
#include <QLineEdit>

namespace controls_test {
namespace {

// A bound edit that keeps a reference to its caption label, as the Spock edits do.
class LabelledEdit final : public QLineEdit,
                           public CommonPropertiesOwner,
                           public FieldDataLinkOwner,
                           public CmLabelHolder {
  Q_OBJECT
 public:
  explicit LabelledEdit(QWidget* parent = nullptr)
      : QLineEdit(parent), common_(this), link_(this) {}
  TCommonProperties& CommonProperties() override { return common_; }
  TCmFieldDataLink& FieldDataLink() override { return link_; }
  TCmLabel* CmLabel() const override { return label_; }
  // Storing the label and then calling setFocusControl links both ways in one call. The
  // re-targeting test expects the label to clear this reference on its old holder when it moves to
  // another control. A null label only clears the reference.
  void setCmLabel(TCmLabel* label) override {
    label_ = label;
    if (label) label->setFocusControl(this);
  }
  void bind(pf::DataSource* source, const QString& field) {
    link_.setDataSource(source);
    link_.setFieldName(field);
  }

 private:
  TCommonProperties common_;
  TCmFieldDataLink link_;
  // QPointer turns null when the label is destroyed, so CmLabel() answers nullptr once the label
  // is deleted, as the outlive test expects.
  QPointer<TCmLabel> label_;
};

// Two edits with a label above the second, placed by hand as the forms place them.
class LabelForm : public QWidget {
 public:
  LabelForm() {
    resize(400, 300);
    first = new QLineEdit(this);
    first->setGeometry(10, 10, 120, 21);
    edit = new LabelledEdit(this);
    edit->setGeometry(10, 80, 120, 21);
    label = new TCmLabel("Nome", this);
    // The label sits at the edit's x, 16 pixels above it (64 = 80 - 16). The movement test expects
    // this offset to be kept as the edit moves.
    label->setGeometry(10, 64, 60, 14);
    edit->setCmLabel(label);
  }
  QLineEdit* first;
  LabelledEdit* edit;
  TCmLabel* label;
};

using Label = ControlsFixture;

TEST_F(Label, TakesTheFocusFontColourWhileItsControlHasTheFocus) {
  LabelForm form;
  TCmLabel* label = form.label;
  EXPECT_EQ(label->FocusFontColor(), QColor(Qt::red));
  EXPECT_TRUE(label->Transparent());
  // The normal colour is set before any focus, so darkBlue is what the label must restore on
  // focus-out.
  label->setFontColor(Qt::darkBlue);
  showAndActivate(form);
  form.first->setFocus();

  // Tab moves focus from first to edit because Qt's default tab order follows creation order, and
  // first is created before edit in LabelForm.
  QTest::keyClick(form.first, Qt::Key_Tab);
  ASSERT_TRUE(form.edit->hasFocus());
  EXPECT_EQ(label->FontColor(), QColor(Qt::red));
  QTest::keyClick(form.edit, Qt::Key_Tab);
  ASSERT_FALSE(form.edit->hasFocus());
  EXPECT_EQ(label->FontColor(), QColor(Qt::darkBlue));

  // A colour changed between focus periods is the one restored.
  label->setFontColor(Qt::darkGreen);
  // The colour was changed while the edit was unfocused, so darkGreen is the value saved at this
  // focus-in and the one expected back when focus leaves.
  form.edit->setFocus();
  EXPECT_EQ(label->FontColor(), QColor(Qt::red));
  // The window going away and coming back is a second focus-in: still one saved colour.
  QWidget other;
  // Activating another window and then the form gives the edit focus back. If that focus-in saved
  // the current colour, red would be saved and the final check would see red instead of darkGreen.
  showAndActivate(other);
  showAndActivate(form);
  ASSERT_TRUE(form.edit->hasFocus());
  form.first->setFocus();
  EXPECT_EQ(label->FontColor(), QColor(Qt::darkGreen));
}

TEST_F(Label, MovesWithItsControl) {
  LabelForm form;
  // Moves before the window shows reach the label when it shows.
  form.edit->move(form.edit->pos() + QPoint(30, 5));
  showAndActivate(form);
  EXPECT_EQ(form.label->pos(), QPoint(40, 69));
  // Once shown, moves reach the label at once: the edit at (100, 200) puts the label at (100,
  // 184).
  form.edit->setGeometry(100, 200, 80, 21);
  EXPECT_EQ(form.label->pos(), QPoint(100, 184));
  // Moved while hidden: the label catches up when the control shows again.
  form.edit->hide();
  // Moved back to (10, 80) while hidden; showing the edit again is expected to place the label at
  // (10, 64).
  form.edit->move(10, 80);
  form.edit->show();
  EXPECT_EQ(form.label->pos(), QPoint(10, 64));
}

TEST_F(Label, ReTargetingMovesTheHookAndReleasesTheOldHolder) {
  LabelForm form;
  auto* other = new LabelledEdit(&form);
  other->setGeometry(200, 80, 100, 21);
  // Pointing the label at other moves the hook. The edit loses its label reference and its hook
  // list, and other gains a hook list.
  form.label->setFocusControl(other);
  EXPECT_EQ(form.edit->CmLabel(), nullptr);
  EXPECT_FALSE(form.edit->CommonProperties().HasHookList());
  EXPECT_TRUE(other->CommonProperties().HasHookList());
  EXPECT_EQ(form.label->buddy(), other);
  // Neither the re-targeting nor a move of the old edit moves the label: it stays at (10, 64) even
  // though other sits at (200, 80).
  form.edit->move(0, 0);
  EXPECT_EQ(form.label->pos(), QPoint(10, 64));

  // A control without common properties: no hook, still the buddy.
  form.label->setFocusControl(form.first);
  // The previous target still loses its hook, although the new plain QLineEdit gets none.
  EXPECT_FALSE(other->CommonProperties().HasHookList());
  EXPECT_EQ(form.label->buddy(), form.first);
}

TEST_F(Label, OutlivesItsControlAndTheOtherWayRound) {
  LabelForm form;
  showAndActivate(form);
  form.edit->setFocus();
  ASSERT_EQ(form.label->FontColor(), QColor(Qt::red));
  // The edit is deleted while it has focus. The label is expected to forget it and leave the red
  // focus colour.
  delete form.edit;
  EXPECT_EQ(form.label->FocusControl(), nullptr);
  EXPECT_NE(form.label->FontColor(), QColor(Qt::red));
  form.label->setFocusControl(form.first);  // nothing left of the old hook to remove

  auto* edit = new LabelledEdit(&form);
  auto* label = new TCmLabel(&form);
  edit->setCmLabel(label);
  // Deleting the label first clears the edit's QPointer and its hook list, so the focus and the
  // move that follow must not reach the deleted label.
  delete label;
  EXPECT_EQ(edit->CmLabel(), nullptr);
  EXPECT_FALSE(edit->CommonProperties().HasHookList());
  edit->setFocus();
  edit->move(50, 50);
}

TEST_F(Label, ABoundCaptionShowsTheFieldOfTheCurrentRecord) {
  users->open();
  TCmLabel label("Nome");
  label.setDataField("primeiro_nome");
  // The field name is kept in upper case: "primeiro_nome" reads back as "PRIMEIRO_NOME".
  EXPECT_EQ(label.DataField(), "PRIMEIRO_NOME");
  EXPECT_EQ(label.Caption(), "Nome");  // unbound: its own caption
  label.setDataSource(&usersSource);
  // Once bound to the open dataset, the caption is the field's value on the current record, the
  // first user.
  EXPECT_EQ(label.Caption(), "Ana");
  label.setCaption("Outro");  // ignored while bound
  EXPECT_EQ(label.Caption(), "Ana");
  users->next();
  EXPECT_EQ(label.Caption(), "Bruno");
  // An uncommitted change in edit state shows at once, and cancel brings the stored value back.
  users->edit();
  users->fieldByName("PRIMEIRO_NOME")->setAsString("Beto");
  EXPECT_EQ(label.Caption(), "Beto");
  users->cancel();
  EXPECT_EQ(label.Caption(), "Bruno");
  // An empty field name while still bound gives an empty caption, not the label's own text.
  label.setDataField("");
  EXPECT_EQ(label.Caption(), "");
  label.setDataField("ULTIMO_NOME");
  EXPECT_EQ(label.Caption(), "Barros");
  // Closing the dataset empties the caption. Only unbinding lets setCaption take effect again.
  users->close();
  EXPECT_EQ(label.Caption(), "");
  label.setDataSource(nullptr);
  label.setCaption("Nome");
  EXPECT_EQ(label.Caption(), "Nome");
}

TEST_F(Label, LocateAndZoomExcludeEachOther) {
  TCmLabel label;
  EXPECT_TRUE(label.LocateEnabled());
  EXPECT_FALSE(label.ZoomOptions().Enabled());
  enum Setting { Locate, Zoom };
  struct Step {
    Setting setting;
    bool value;
    bool locate, zoom;  // afterwards
  };
  // Trace: zoom on gives (locate off, zoom on). Zoom off leaves both off, so turning one off never
  // turns the other on. Locate on gives (on, off), and zoom on again turns locate off. Locate on
  // then turns zoom off. Locate off, twice, leaves both off, and the repeat changes nothing.
  const Step steps[] = {
      {Zoom, true, false, true},     {Zoom, false, false, false}, {Locate, true, true, false},
      {Zoom, true, false, true},     {Locate, true, true, false}, {Locate, false, false, false},
      {Locate, false, false, false},
  };
  for (const Step& step : steps) {
    if (step.setting == Locate)
      label.setLocateEnabled(step.value);
    else
      label.ZoomOptions().setEnabled(step.value);
    EXPECT_EQ(label.LocateEnabled(), step.locate);
    EXPECT_EQ(label.ZoomOptions().Enabled(), step.zoom);
  }
}

// A label over an edit bound to the user's first name, in a shown window.
class LabelLocate : public ControlsFixture {
 protected:
  // The base SetUp runs first so users exists. The factory is registered for LabelledEdit's
  // meta-object, which the typing script checks by casting the dialog's edtLocate editor. The form
  // is shown only after the edit is bound.
  void SetUp() override {
    ControlsFixture::SetUp();
    RegisterLocateEditor(LabelledEdit::staticMetaObject,
                         [](QWidget* parent) { return new LabelledEdit(parent); });
    users->open();
    form.edit->bind(&usersSource, "PRIMEIRO_NOME");
    showAndActivate(form);
  }
  void TearDown() override {
    // Unregistered before the base TearDown, so the registration made in SetUp does not carry into
    // later tests.
    UnregisterLocateEditor(LabelledEdit::staticMetaObject);
    ControlsFixture::TearDown();
  }

  // The first name on the current record, read after a locate to see where the dataset moved.
  QString current() const { return users->fieldByName("PRIMEIRO_NOME")->asString(); }
  void click() { QTest::mouseClick(form.label, Qt::LeftButton, {}, QPoint(5, 5)); }
  // Moving first to (300, 250), away from the label, makes the move onto the label a fresh enter.
  // The cursor shape read back then reflects the label's present state, not an earlier hover.
  Qt::CursorShape pointer() {
    QTest::mouseMove(&form, QPoint(300, 250));
    QTest::mouseMove(form.label, QPoint(5, 5));
    EXPECT_TRUE(QTest::qWaitFor([&] { return form.label->underMouse(); }));
    return form.label->cursor().shape();
  }

  // Shows the dialog, types into its editor and presses `key`.
  static std::function<int(QDialog&)> typing(const QString& text, Qt::Key key,
                                             std::function<void(QDialog&)> after = {}) {
    // The returned script stands in for running the dialog. It shows and activates the dialog,
    // checks the empty editor and its geometry, types and presses key. It then runs after while
    // the dialog may still be open and answers dialog.result() as the run's result.
    return [=](QDialog& dialog) {
      EXPECT_EQ(dialog.windowTitle(), "Procurar por <Nome>");
      dialog.show();
      QApplication::setActiveWindow(&dialog);
      EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
      auto* editor = dialog.findChild<QLineEdit*>("edtLocate");
      EXPECT_TRUE(qobject_cast<LabelledEdit*>(editor));
      // A missing editor ends the script as Rejected, so the test reports the failed check instead
      // of dereferencing null.
      if (!editor) return int(QDialog::Rejected);
      EXPECT_EQ(editor->text(), "");
      EXPECT_EQ(editor->geometry(), QRect(4, 20, 325, 21));
      QTest::keyClicks(editor, text);
      QTest::keyClick(editor, key);
      if (after) after(dialog);
      return dialog.result();
    };
  }

  LabelForm form;
  testing_support::ScriptedDialogs dialogs;
};

TEST_F(LabelLocate, EnterFindsTheTypedTextInTheEditsField) {
  EXPECT_EQ(pointer(), Qt::PointingHandCursor);
  dialogs.expectDialog("dlgLocate", typing("CAR", Qt::Key_Return, [](QDialog& dialog) {
                         EXPECT_EQ(dialog.result(), QDialog::Accepted);
                       }));
  click();
  EXPECT_TRUE(dialogs.done());
  // Upper-case "CAR" finds "Carla", so the match ignores case.
  EXPECT_EQ(current(), "Carla");
  // Partial and without regard to case, from the first row.
  dialogs.expectDialog("dlgLocate", typing("b", Qt::Key_Enter));
  click();
  // The record was Carla, yet "b" lands on Bruno, which comes before it: the search starts from
  // the first row.
  EXPECT_EQ(current(), "Bruno");
  EXPECT_TRUE(handled.isEmpty());
}

TEST_F(LabelLocate, AMissSaysSoAndKeepsTheDialogAndTheRecord) {
  users->next();
  // "arla" occurs inside "Carla" but at the start of no name, and the test expects a miss. So a
  // partial match is taken from the start of the value.
  dialogs.expectDialog("dlgLocate", typing("arla", Qt::Key_Return, [this](QDialog& dialog) {
                         EXPECT_TRUE(dialogs.done());
                         EXPECT_EQ(dialogs.shownTexts(), QStringList{"Não encontrado"});
                         EXPECT_TRUE(dialog.isVisible());
                         // The dialog stays open after a miss. A second Return in its editor
                         // repeats the search and shows the message again, and Escape then closes
                         // it as rejected.
                         dialogs.expectMessage("Não encontrado");
                         QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                         QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
                         EXPECT_EQ(dialog.result(), QDialog::Rejected);
                       }));
  dialogs.expectMessage("Não encontrado");
  click();
  EXPECT_TRUE(dialogs.done());
  EXPECT_EQ(current(), "Bruno");
}

TEST_F(LabelLocate, IsOfferedOnlyOverABrowsingBoundEditWithAnEditor) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
  };
  // Each case breaks one condition. The loop body then restores every one of them, so each case
  // starts from a label that can locate.
  const Case cases[] = {
      {"edit state", [this] { users->edit(); }},
      {"insert state", [this] { users->append(); }},
      {"closed dataset", [this] { users->close(); }},
      {"no field", [this] { form.edit->bind(&usersSource, ""); }},
      {"no source", [this] { form.edit->bind(nullptr, "PRIMEIRO_NOME"); }},
      {"locate off", [this] { form.label->setLocateEnabled(false); }},
      {"no editor for the class", [] { UnregisterLocateEditor(LabelledEdit::staticMetaObject); }},
      {"not an edit", [this] { form.label->setFocusControl(form.first); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.arrange();
    EXPECT_FALSE(form.label->CanLocate());
    EXPECT_EQ(pointer(), Qt::ArrowCursor);
    click();  // no dialog: the scripted dialogs fail on one
    // Edit and insert states are cancelled before reopening. The closed case skips cancel because
    // the dataset is inactive.
    if (users->active()) users->cancel();
    users->open();
    form.label->setLocateEnabled(true);
    form.edit->bind(&usersSource, "PRIMEIRO_NOME");
    // Re-attaching the label undoes the "not an edit" case, which pointed it at form.first.
    form.edit->setCmLabel(form.label);
    RegisterLocateEditor(LabelledEdit::staticMetaObject,
                         [](QWidget* parent) { return new LabelledEdit(parent); });
    EXPECT_TRUE(form.label->CanLocate());
  }
  // After the last case locate is possible again, yet once the mouse is off the label its cursor
  // is expected back to the arrow.
  QTest::mouseMove(&form, QPoint(300, 250));
  EXPECT_TRUE(QTest::qWaitFor([&] { return !form.label->underMouse(); }));
  EXPECT_EQ(form.label->cursor().shape(), Qt::ArrowCursor);
}

// The zoom window lists the user's login (10 wide) and a note shown 30 wide.
class LabelZoom : public LabelLocate {
 protected:
  // Zoom is enabled last, which by the exclusion test turns locate off. A click then opens the
  // zoom window instead of the locate dialog, and dialogs.done() confirms no dialog appeared.
  void SetUp() override {
    LabelLocate::SetUp();
    users->fieldByName("OBSERVACAO")->setDisplayWidth(30);
    users->fieldByName("OBSERVACAO")->setDisplayLabel("Observação");
    TCmLabel* label = form.label;
    // Item names are given in lower case and read back in upper case, as the first zoom test
    // checks.
    label->ZoomItems().Add("usuario");
    label->ZoomItems().Add("observacao");
    label->ZoomOptions().setDataSource(&usersSource);
    label->ZoomOptions().setEnabled(true);
  }
  // Answers null when no zoom window is open, so a missing window fails the ASSERT instead of
  // crashing.
  TCmPanel* panel(const QString& name) const {
    return form.label->ZoomWindow() ? form.label->ZoomWindow()->findChild<TCmPanel*>(name)
                                    : nullptr;
  }
};

TEST_F(LabelZoom, AClickOpensTheFieldsOfTheRecordAndTheNextClickClosesThem) {
  EXPECT_EQ(form.label->ZoomItems().Items(0).DataField(), "USUARIO");
  EXPECT_EQ(pointer(), Qt::PointingHandCursor);
  click();
  QWidget* window = form.label->ZoomWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->windowTitle(), "Nome");
  EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  TCmPanel* descr0 = panel("pnlDescr0");
  TCmPanel* descr1 = panel("pnlDescr1");
  TCmPanel* value0 = panel("pnlValue0");
  TCmPanel* value1 = panel("pnlValue1");
  ASSERT_TRUE(descr0 && descr1 && value0 && value1);
  EXPECT_EQ(descr0->Caption(), "USUARIO:");
  EXPECT_EQ(descr1->Caption(), "Observação:");
  // The description column is as wide as the widest caption, "Observação:", plus 8. "USUARIO:" has
  // no display label set, so it shows the field name.
  const int descrWidth = form.label->fontMetrics().horizontalAdvance("Observação:") + 8;
  EXPECT_EQ(descr1->geometry(), QRect(1, 21, descrWidth, 19));
  // The value column is 12 pixels per character of the widest field.
  EXPECT_EQ(value0->geometry(), QRect(descrWidth + 2, 1, 362, 19));
  EXPECT_EQ(value1->geometry(), QRect(descrWidth + 2, 21, 362, 19));
  // Worked numbers: 30 characters at 12 pixels give 360, and the expected value width is 362. Rows
  // sit at y 1 and 21 and are 19 high, so the window is 21 + 19 + 1 = 41 high and descrWidth + 2 +
  // 362 + 1 wide.
  EXPECT_EQ(window->size(), QSize(descrWidth + 365, 41));
  // The window opens just below the label, at the global point of its bottom-left corner.
  EXPECT_EQ(window->pos(), form.label->mapToGlobal(QPoint(0, form.label->height())));

  // The values follow the record.
  EXPECT_EQ(value0->Caption(), "ADMIN");
  // The note's line break shows as stored, carriage return and line feed included.
  EXPECT_EQ(value1->Caption(), "primeira\r\nsegunda");
  users->next();
  EXPECT_EQ(value0->Caption(), "BRUNO");
  EXPECT_EQ(value1->Caption(), "");

  // A QPointer to the window shows whether the second click destroys it rather than only hiding
  // it.
  const QPointer<QWidget> gone = window;
  click();
  EXPECT_EQ(form.label->ZoomWindow(), nullptr);
  EXPECT_TRUE(gone.isNull());
  EXPECT_TRUE(dialogs.done());
}

TEST_F(LabelZoom, ClosingTheWindowForgetsIt) {
  click();
  const QPointer<QWidget> window = form.label->ZoomWindow();
  ASSERT_TRUE(window);
  // Closing clears ZoomWindow() at once, but the widget itself is gone only after events run,
  // hence the wait.
  window->close();
  EXPECT_EQ(form.label->ZoomWindow(), nullptr);
  EXPECT_TRUE(QTest::qWaitFor([&] { return window.isNull(); }));
  click();
  EXPECT_NE(form.label->ZoomWindow(), nullptr);
  EXPECT_NE(form.label->ZoomWindow(), window.data());
}

TEST_F(LabelZoom, AWindowThatCannotBeBuiltIsDroppedSilently) {
  // A third item names a field the dataset lacks. The click builds no window, and nothing reaches
  // the handled list.
  form.label->ZoomItems().Add("NAO_EXISTE");
  click();
  EXPECT_EQ(form.label->ZoomWindow(), nullptr);
  EXPECT_TRUE(handled.isEmpty());
  // Index 2 removes that third item. Without a data source zoom is not offered; it is offered
  // again once the source returns, until the item list is emptied.
  form.label->ZoomItems().Delete(2);
  form.label->ZoomOptions().setDataSource(nullptr);
  EXPECT_FALSE(form.label->CanZoom());
  click();
  EXPECT_EQ(form.label->ZoomWindow(), nullptr);
  form.label->ZoomOptions().setDataSource(&usersSource);
  EXPECT_TRUE(form.label->CanZoom());
  form.label->ZoomItems().Clear();
  EXPECT_FALSE(form.label->CanZoom());
}

}  // namespace
}  // namespace controls_test

#include "label_test.moc"
