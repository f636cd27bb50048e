/*
 * Checks the per-control common properties: how message hooks and filter hooks run against a
 * control's own key handling, how they are removed, and what happens when one throws. It then
 * checks how Escape in a multi-line control reaches the form's cancel button or a dialog's reject,
 * and which framework controls carry common properties at all. Finally, an area bound to a real
 * dataset switches its children's enabled state from their owner commands. WithCommon supplies a
 * test control that logs its own key handling. The AreaEnabling fixture builds one temporary
 * database per suite and opens a fresh dataset on it for every test.
 */
#include "forms/FormsTestSupport.h"
#include "support/TestDb.h"

#include "controls/CmArea.h"
#include "controls/CmBevel.h"
#include "controls/CmCommon.h"
#include "controls/CmRadioGroup.h"
#include "controls/CmStatusBar.h"
#include "controls/CmThinWrappers.h"
#include "forms/CmForm.h"
#include "platform/DataSource.h"
#include "platform/ExceptionHook.h"
#include "platform/SqlDataSet.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

using OC = TOwnerCommand;

// A widget of class Base with common properties, as the framework's controls have. It
// logs its own key handling and, with `takesEscape`, accepts Escape as the Spock
// controls do.
template <class Base>
class WithCommon : public Base, public CommonPropertiesOwner {
 public:
  // Passing no log is allowed; the key handler then records nothing.
  explicit WithCommon(std::vector<QString>* log = nullptr) : common_(this), log_(log) {}
  // Hands out the member itself, so every call gives the same properties.
  TCommonProperties& CommonProperties() override { return common_; }
  bool takesEscape = false;
  int escapes = 0;

 protected:
  // Logs "control" as soon as the control gets a key, so the log shows whether the hooks ran
  // first. Every Escape is counted, whether the control then takes it or passes it to the base
  // class.
  void keyPressEvent(QKeyEvent* event) override {
    if (log_) log_->push_back(QStringLiteral("control"));
    if (event->key() == Qt::Key_Escape) {
      ++escapes;
      if (takesEscape) {
        event->accept();
        return;
      }
    }
    Base::keyPressEvent(event);
  }

 private:
  TCommonProperties common_;
  std::vector<QString>* log_;
};

using Edit = WithCommon<QLineEdit>;
using Memo = WithCommon<QPlainTextEdit>;
using RichMemo = WithCommon<QTextEdit>;

// ASSERT inside a helper returns only from the helper, so a window that never activates marks the
// test failed while it carries on.
void showAndActivate(QWidget& w) {
  w.show();
  QApplication::setActiveWindow(&w);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
}

}  // namespace

// The free AddMessageHook and the member both add to the same list, in call order.
TEST(MessageHooks, RunInRegistrationOrderBeforeTheControl) {
  std::vector<QString> log;
  Edit edit(&log);
  TCommonProperties& common = edit.CommonProperties();
  // Only key presses are logged, because hooks also see the show, focus and key-release events the
  // test causes.
  auto keysOnly = [&log](const QString& name) {
    return [&log, name](QEvent* e) {
      if (e->type() == QEvent::KeyPress) log.push_back(name);
    };
  };
  AddMessageHook(common, keysOnly("first"));
  common.AddMessageHook(keysOnly("second"));
  AddMessageHook(common, keysOnly("third"));
  showAndActivate(edit);
  QTest::keyClick(&edit, Qt::Key_A);
  EXPECT_EQ(log, (std::vector<QString>{"first", "second", "third", "control"}));
  // A hook sees the event but cannot take it: the text still arrives.
  EXPECT_EQ(edit.text(), "a");
}

// The filter returns true only for A, so A stops after "first" and "filter" and never reaches the
// edit, while B passes on through "last" to the control.
TEST(MessageHooks, AFilterHookThatTakesAnEventKeepsItFromTheLaterHooksAndTheControl) {
  std::vector<QString> log;
  Edit edit(&log);
  TCommonProperties& common = edit.CommonProperties();
  common.AddMessageHook([&](QEvent* e) {
    if (e->type() == QEvent::KeyPress) log.push_back("first");
  });
  common.AddMessageFilterHook([&](QEvent* e) {
    if (e->type() != QEvent::KeyPress) return false;
    log.push_back("filter");
    return static_cast<QKeyEvent*>(e)->key() == Qt::Key_A;
  });
  common.AddMessageHook([&](QEvent* e) {
    if (e->type() == QEvent::KeyPress) log.push_back("last");
  });
  showAndActivate(edit);
  QTest::keyClick(&edit, Qt::Key_A);
  EXPECT_EQ(log, (std::vector<QString>{"first", "filter"}));
  EXPECT_EQ(edit.text(), "");
  log.clear();
  QTest::keyClick(&edit, Qt::Key_B);
  EXPECT_EQ(log, (std::vector<QString>{"first", "filter", "last", "control"}));
  EXPECT_EQ(edit.text(), "b");
}

// In the first round "once" removes itself and "later" before "later" has run, so it is skipped;
// the second round runs only "stays" before the control.
TEST(MessageHooks, AHookMayRemoveItselfOrALaterHookWhileRunning) {
  std::vector<QString> log;
  Edit edit(&log);
  TCommonProperties& common = edit.CommonProperties();
  TMessageHookHandle once = 0, later = 0;
  once = common.AddMessageHook([&](QEvent* e) {
    if (e->type() != QEvent::KeyPress) return;
    log.push_back("once");
    common.RemoveMessageHook(once);
    common.RemoveMessageHook(later);  // not yet run in this round: it is skipped
  });
  common.AddMessageHook([&](QEvent* e) {
    if (e->type() == QEvent::KeyPress) log.push_back("stays");
  });
  later = common.AddMessageHook([&](QEvent* e) {
    if (e->type() == QEvent::KeyPress) log.push_back("later");
  });
  showAndActivate(edit);
  QTest::keyClick(&edit, Qt::Key_A);
  QTest::keyClick(&edit, Qt::Key_B);
  EXPECT_EQ(log, (std::vector<QString>{"once", "stays", "control", "stays", "control"}));
}

// The hook list exists only while it holds a hook: it is made by the first add and dropped when
// the last is removed.
TEST(MessageHooks, TheListIsFreedWithTheLastHookAndMadeAgainByTheNext) {
  Edit edit;
  TCommonProperties& common = edit.CommonProperties();
  EXPECT_FALSE(common.HasHookList());
  int calls = 0;
  const TMessageHookHandle a = common.AddMessageHook([&](QEvent*) { ++calls; });
  const TMessageHookHandle b = common.AddMessageHook([&](QEvent*) { ++calls; });
  EXPECT_TRUE(common.HasHookList());
  common.RemoveMessageHook(a);
  EXPECT_TRUE(common.HasHookList());
  RemoveMessageHook(common, b);
  EXPECT_FALSE(common.HasHookList());
  RemoveMessageHook(common, b);  // unknown handles are ignored
  // A user event after the last removal reaches no hook, so calls stays 0.
  QEvent any(QEvent::User);
  QCoreApplication::sendEvent(&edit, &any);
  EXPECT_EQ(calls, 0);

  const TMessageHookHandle c = common.AddMessageHook([&](QEvent*) { ++calls; });
  EXPECT_TRUE(common.HasHookList());
  EXPECT_NE(c, a);  // handles are never reused
  EXPECT_NE(c, b);
  QCoreApplication::sendEvent(&edit, &any);
  EXPECT_EQ(calls, 1);
}

// The throwing hook's error goes to the application handler, while the next hook and the control
// still run.
TEST(MessageHooks, AFailingHookGoesToTheHandlerAndTheOthersRun) {
  std::vector<QString> errors;
  setApplicationExceptionHandler(
      [&](std::exception_ptr e) { errors.push_back(exceptionMessage(e)); });
  std::vector<QString> log;
  Edit edit(&log);
  edit.CommonProperties().AddMessageHook([](QEvent* e) {
    if (e->type() == QEvent::KeyPress) throw pf::Error("hook failed");
  });
  edit.CommonProperties().AddMessageHook([&](QEvent* e) {
    if (e->type() == QEvent::KeyPress) log.push_back("after");
  });
  showAndActivate(edit);
  QTest::keyClick(&edit, Qt::Key_A);
  // Reset straight after the key and before any check, since the handler refers to the local
  // errors vector.
  setApplicationExceptionHandler(nullptr);
  EXPECT_EQ(errors, (std::vector<QString>{"hook failed"}));
  EXPECT_EQ(log, (std::vector<QString>{"after", "control"}));
  EXPECT_EQ(edit.text(), "a");
}

namespace {

// A form whose Escape clicks btnCancel, with a control of each kind.
struct EscapeForm {
  // The widgets are created without a parent and owned by the form once the constructor puts them
  // in its layout.
  TClsForm form;
  QPushButton* btnCancel = new QPushButton("&Cancelar");
  Memo* memo = new Memo;
  Memo* swallowingMemo = new Memo;
  RichMemo* richMemo = new RichMemo;
  Edit* swallowingEdit = new Edit;
  // A pointer, so the spy can be made after setCancelButton and deleted in the destructor body
  // while the button still exists.
  QSignalSpy* cancels;

  EscapeForm() {
    auto* layout = new QVBoxLayout(form.ClientArea());
    for (QWidget* w :
         std::initializer_list<QWidget*>{memo, swallowingMemo, richMemo, swallowingEdit, btnCancel})
      layout->addWidget(w);
    swallowingMemo->takesEscape = true;
    swallowingEdit->takesEscape = true;
    form.setCancelButton(btnCancel);
    cancels = new QSignalSpy(btnCancel, &QPushButton::clicked);
  }
  ~EscapeForm() { delete cancels; }
};

// Takes Escape itself, without common properties.
class SwallowingMemo : public QPlainTextEdit {
 protected:
  // Accepting and returning keeps Escape from the base class; with no common properties, nothing
  // sends it on to the form.
  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_Escape) return event->accept();
    QPlainTextEdit::keyPressEvent(event);
  }
};

}  // namespace

// A memo sends Escape on to the cancel button whether or not it takes the key itself, while a
// single-line edit that takes it keeps it; a rich-text memo behaves as a memo.
TEST(EscapeInAMultiLineControl, ReachesTheFormsCancelButtonOnce) {
  EscapeForm f;
  showAndActivate(f.form);
  struct Case {
    const char* name;
    QWidget* control;
    int cancels;
  } cases[] = {
      {"memo that ignores Escape", f.memo, 1},
      {"memo that takes Escape", f.swallowingMemo, 1},
      {"rich text memo", f.richMemo, 1},
      // A single-line control keeps what it takes.
      {"single-line edit that takes Escape", f.swallowingEdit, 0},
  };
  for (const Case& c : cases) {
    // Cleared for each case, so every count covers a single Escape.
    f.cancels->clear();
    c.control->setFocus();
    QTest::keyClick(c.control, Qt::Key_Escape);
    EXPECT_EQ(f.cancels->count(), c.cancels) << c.name;
    // Clicking this cancel button leaves the form open, so the later cases can use it.
    EXPECT_TRUE(f.form.isVisible());
  }
  // The control handled its Escape before the form was asked.
  EXPECT_EQ(f.memo->escapes, 1);
  EXPECT_EQ(f.swallowingMemo->escapes, 1);

  // Without common properties a memo that takes Escape keeps it.
  auto* foreign = new SwallowingMemo;
  // Added after the form was shown, so it has to be shown by hand.
  f.form.ClientArea()->layout()->addWidget(foreign);
  foreign->show();
  f.cancels->clear();
  foreign->setFocus();
  QTest::keyClick(foreign, Qt::Key_Escape);
  EXPECT_EQ(f.cancels->count(), 0);

  // Other keys stay in the memo.
  f.memo->setFocus();
  QTest::keyClick(f.memo, Qt::Key_X);
  EXPECT_EQ(f.memo->toPlainText(), "x");
  EXPECT_EQ(f.cancels->count(), 0);
}

// A plain dialog has no cancel button, so Escape rejects it and hides it; the hook is logged
// before the control's own handling.
TEST(EscapeInAMultiLineControl, HooksSeeItFirstAndAPlainDialogIsRejected) {
  QDialog dialog;
  std::vector<QString> log;
  auto* memo = new Memo(&log);
  memo->takesEscape = true;
  (new QVBoxLayout(&dialog))->addWidget(memo);
  memo->CommonProperties().AddMessageHook([&](QEvent* e) {
    if (e->type() == QEvent::KeyPress) log.push_back("hook");
  });
  QSignalSpy rejected(&dialog, &QDialog::rejected);
  showAndActivate(dialog);
  memo->setFocus();
  QTest::keyClick(memo, Qt::Key_Escape);
  EXPECT_EQ(log, (std::vector<QString>{"hook", "control"}));
  EXPECT_EQ(rejected.count(), 1);
  EXPECT_FALSE(dialog.isVisible());
}

// A top-level memo takes its Escape and stays open, with no window above it to tell.
TEST(EscapeInAMultiLineControl, AMemoThatIsItselfAWindowHasNoFormToTell) {
  Memo memo;
  memo.takesEscape = true;
  showAndActivate(memo);
  QTest::keyClick(&memo, Qt::Key_Escape);
  EXPECT_EQ(memo.escapes, 1);
  EXPECT_TRUE(memo.isVisible());
}

// Each of the five framework controls returns properties that point back to it and start with only
// ocDoControl. The splitter, the popup menu, a plain edit and null return null.
TEST(CommonProperties, TheFrameworkControlsCarryThemAndThePlainOnesDoNot) {
  TCmBevel bevel;
  TCmRadioGroup group;
  TCmRadioButton radio;
  TCmProgressBar progress;
  TCmStatusBar bar;
  for (QWidget* w : std::initializer_list<QWidget*>{&bevel, &group, &radio, &progress, &bar}) {
    TCommonProperties* common = FindCommonProperties(w);
    ASSERT_NE(common, nullptr) << w->metaObject()->className();
    EXPECT_EQ(common->Control(), w);
    EXPECT_EQ(common->OwnerCommands(), TOwnerCommands(OC::ocDoControl));
  }
  TCmSplitter splitter;
  TCmPopupMenu menu;
  QLineEdit plain;
  for (QWidget* w : std::initializer_list<QWidget*>{&splitter, &menu, &plain})
    EXPECT_EQ(FindCommonProperties(w), nullptr) << w->metaObject()->className();
  EXPECT_EQ(FindCommonProperties(nullptr), nullptr);
  // The framework's message names are the program's window messages.
  EXPECT_EQ(int(CM_CTRLENTER), 1526);
  EXPECT_EQ(int(CM_ARROWONBUTTON), 1527);
}

namespace {

// A row of PESSOA on a real database, watched by an area through a data source.
class AreaEnabling : public ::testing::Test {
 protected:
  // The table and its single row are made once for the suite; each test cancels its edits, so the
  // row stays as inserted.
  static void SetUpTestSuite() {
    tmp_ = new testing_support::TempDatabase;
    tmp_->exec({"create table PESSOA (ID integer not null primary key, NOME varchar(20))",
                "insert into PESSOA (ID, NOME) values (1, 'Ana')"});
  }
  static void TearDownTestSuite() {
    delete tmp_;
    tmp_ = nullptr;
  }
  // Every test connects again and opens a fresh dataset; the update finds its row through :OLD_ID.
  void SetUp() override {
    db_ = tmp_->connect();
    people_.setDatabase(db_.get());
    people_.setSelectSql("select * from PESSOA order by ID");
    people_.setModifySql("update PESSOA set NOME = :NOME where ID = :OLD_ID");
    people_.setInsertSql("insert into PESSOA (ID, NOME) values (:ID, :NOME)");
    source_.setDataSet(&people_);
    people_.open();
  }
  // The dataset is closed before the connection is released, since it was given only a raw pointer
  // to it.
  void TearDown() override {
    people_.close();
    db_.reset();
  }

  static testing_support::TempDatabase* tmp_;
  std::unique_ptr<pf::Database> db_;
  pf::SqlDataSet people_;
  pf::DataSource source_;
};

testing_support::TempDatabase* AreaEnabling::tmp_ = nullptr;

// An area holding one framework control per owner-command set, one of them nested.
struct AreaPanel {
  QWidget window;
  TCmArea* area = new TCmArea;
  TCmRadioButton* plain = new TCmRadioButton("plain");
  TCmProgressBar* insertOnly = new TCmProgressBar;
  TCmRadioGroup* inverse = new TCmRadioGroup;
  TCmRadioButton* insertOnlyInverse = new TCmRadioButton("insertOnlyInverse");
  TCmRadioButton* verticalArrow = new TCmRadioButton("verticalArrow");
  TCmRadioButton* empty = new TCmRadioButton("empty");
  TCmRadioButton* withoutDoControl = new TCmRadioButton("withoutDoControl");

  AreaPanel() {
    (new QVBoxLayout(&window))->addWidget(area);
    auto* layout = new QVBoxLayout(area);
    auto* nested = new QWidget;
    (new QVBoxLayout(nested))->addWidget(plain);
    layout->addWidget(nested);
    for (QWidget* w : std::initializer_list<QWidget*>{insertOnly, inverse, insertOnlyInverse,
                                                      verticalArrow, empty, withoutDoControl})
      layout->addWidget(w);
    insertOnly->CommonProperties().setOwnerCommands(OC::ocDoControl | OC::ocInsertOnly);
    inverse->CommonProperties().setOwnerCommands(OC::ocDoControl | OC::ocInverseBehave);
    insertOnlyInverse->CommonProperties().setOwnerCommands(OC::ocDoControl | OC::ocInsertOnly |
                                                           OC::ocInverseBehave);
    verticalArrow->CommonProperties().setOwnerCommands(OC::ocDoControl | OC::ocVerticalArrow);
    // empty has no owner commands at all; withoutDoControl has flags but lacks ocDoControl.
    empty->CommonProperties().setOwnerCommands({});
    withoutDoControl->CommonProperties().setOwnerCommands(OC::ocInsertOnly | OC::ocInverseBehave);
    // Never switched: one starts disabled, the other enabled.
    empty->setEnabled(false);
  }
};

}  // namespace

// plain is enabled only when the area is active and the dataset is editing or inserting, and
// insertOnly only when it is inserting. inverse is the opposite of plain, and insertOnlyInverse is
// disabled only while inserting with the area active. For example, Edit and active gives true,
// false, false, true.
TEST_F(AreaEnabling, OwnerCommandsDecideByStateAndActivity) {
  using S = pf::DataSetState;
  struct Case {
    S state;
    bool active;
    bool plain, insertOnly, inverse, insertOnlyInverse;
  } cases[] = {
      {S::Browse, true, false, false, true, true}, {S::Browse, false, false, false, true, true},
      {S::Edit, true, true, false, false, true},   {S::Edit, false, false, false, true, true},
      {S::Insert, true, true, true, false, false}, {S::Insert, false, false, false, true, true},
  };
  for (const Case& c : cases) {
    const std::string name = std::string(c.state == S::Browse ? "browse"
                                         : c.state == S::Edit ? "edit"
                                                              : "insert") +
                             (c.active ? " active" : " inactive");
    AreaPanel p;
    p.area->setDataSource(&source_);
    if (c.state == S::Edit) people_.edit();
    if (c.state == S::Insert) people_.append();
    ASSERT_EQ(people_.state(), c.state) << name;
    // The area follows the dataset; then it is switched the way the case asks.
    EXPECT_EQ(p.area->Active(), c.state != S::Browse) << name;
    // Active is set after the dataset state changes, because the state change moves the area by
    // itself.
    p.area->setActive(c.active);
    EXPECT_EQ(p.plain->isEnabled(), c.plain) << name;
    EXPECT_EQ(p.insertOnly->isEnabled(), c.insertOnly) << name;
    EXPECT_EQ(p.inverse->isEnabled(), c.inverse) << name;
    EXPECT_EQ(p.insertOnlyInverse->isEnabled(), c.insertOnlyInverse) << name;
    EXPECT_EQ(p.verticalArrow->isEnabled(), c.plain) << name;  // nothing reads that flag
    EXPECT_FALSE(p.empty->isEnabled()) << name;
    EXPECT_TRUE(p.withoutDoControl->isEnabled()) << name;
    // Cancelled so that every case starts from a browsing dataset.
    people_.cancel();
  }
}

// Whichever state empty starts in survives edit, append and both settings of the area.
TEST_F(AreaEnabling, AControlWithoutOwnerCommandsIsNeverSwitched) {
  for (const bool enabled : {true, false}) {
    AreaPanel p;
    p.area->setDataSource(&source_);
    p.empty->setEnabled(enabled);
    people_.edit();
    EXPECT_EQ(p.empty->isEnabled(), enabled);
    people_.cancel();
    people_.append();
    EXPECT_EQ(p.empty->isEnabled(), enabled);
    people_.cancel();
    p.area->setActive(true);
    EXPECT_EQ(p.empty->isEnabled(), enabled);
    p.area->setActive(false);
    EXPECT_EQ(p.empty->isEnabled(), enabled);
  }
}
