// Spock edits inside a dialog with a default button: Ctrl+Enter runs a lookup edit's
// locate window instead of the button, Enter in the memo is a line break.

#include "FindFormDriver.h"
#include "FindFormFixture.h"

#include "controls/CmPanel.h"
#include "controls/CmSpockEdit.h"
#include "controls/CmSpockMemo.h"
#include "forms/CmCustomDialog.h"
#include "forms/CmLocateForm.h"

#include <QSignalSpy>
#include <QVBoxLayout>

using findform_test::FindDb;
using findform_test::typeAndEnter;

namespace {

class SpockInDialog : public FindDb {
 protected:
  void SetUp() override {
    FindDb::SetUp();
    dialog.resize(500, 300);
    code = new TCmSpockEdit(dialog.pnArea);
    code->setObjectName("edtCliente");
    code->setGeometry(40, 40, 80, 21);
    panel = new TCmPanel(dialog.pnArea);
    panel->resize(200, 21);
    // The panel shows the lookup's result field for the key in the edit.
    code->setCmPanel(panel);
    memo = new TCmSpockMemo(dialog.pnArea);
    memo->setGeometry(40, 100, 200, 60);
    // OK is the default button, so the tests can check that Enter does or does not reach it.
    dialog.btnOK->setDefault(true);
  }
  void show() {
    dialog.show();
    // The dialog must be the active window for simulated keys to reach its widgets.
    QApplication::setActiveWindow(&dialog);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
  }

  TClsCustomDialog dialog;
  TCmSpockEdit* code = nullptr;
  TCmPanel* panel = nullptr;
  TCmSpockMemo* memo = nullptr;
};

TEST_F(SpockInDialog, CtrlEnterOnALookupEditRunsTheLocateWindow) {
  auto clients = clientes();
  code->setEditKind(TCmEditKind::ekLookup);
  code->setLookUpDataSet(clients.get());
  code->setLookUpKeyField("ID");
  code->setLookUpResultField("NOME");
  code->setLookUpShowFields("NOME;CIDADE");
  code->setLookUpCaption("Clientes");
  code->setLookUpFunction(LocateLookUpFunction());
  code->setLookUpFormClass(&TClsLocateForm::staticMetaObject);
  QSignalSpy ok(dialog.btnOK, &QPushButton::clicked);
  show();
  code->setFocus();

  testing_support::ScriptedDialogs dialogs;
  // The empty name matches the next dialog. The callback types "joana" in the locate grid,
  // confirms with OK and returns the window's result.
  dialogs.expectDialog(QString(), [](QDialog& window) {
    auto* locate = qobject_cast<TClsLocateForm*>(&window);
    EXPECT_NE(locate, nullptr);
    if (!locate) return int(QDialog::Rejected);
    window.show();
    QApplication::setActiveWindow(&window);
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    typeAndEnter(locate->grdInput, 0, "joana");
    QTest::mouseClick(locate->btOk, Qt::LeftButton);
    return window.result();
  });
  QTest::keyClick(code, Qt::Key_Return, Qt::ControlModifier);
  EXPECT_TRUE(dialogs.done());
  EXPECT_EQ(code->text(), QString::number(findform_test::kJoana));
  EXPECT_EQ(panel->Caption(), "Joana Souza");
  // Ctrl+Enter went to the lookup, not to the default button, and the dialog stays open.
  EXPECT_EQ(ok.count(), 0);
  EXPECT_TRUE(dialog.isVisible());

  // Leaving with a typed key shows its client.
  show();
  code->setFocus();
  code->selectAll();
  QTest::keyClicks(code, QString::number(findform_test::kJoao));
  // Moving focus away from the edit looks up the typed key and fills the panel.
  memo->setFocus();
  EXPECT_EQ(panel->Caption(), "João Araújo");
}

TEST_F(SpockInDialog, EnterInTheMemoIsALineBreakAndCtrlEnterItsCommand) {
  int commands = 0;
  memo->OnCtrlEnter = [&](QObject*) { ++commands; };
  QSignalSpy ok(dialog.btnOK, &QPushButton::clicked);
  show();
  memo->setFocus();
  QTest::keyClicks(memo, "a");
  QTest::keyClick(memo, Qt::Key_Return);
  QTest::keyClicks(memo, "b");
  QTest::keyClick(memo, Qt::Key_Return, Qt::ControlModifier);
  // Enter added a line break, stored as CR LF, and Ctrl+Enter added nothing.
  EXPECT_EQ(memo->Lines().Text(), "a\r\nb");
  EXPECT_EQ(commands, 1);
  EXPECT_EQ(ok.count(), 0);
  // Neither key moved focus or clicked OK; Ctrl+Enter only ran the memo's command once.
  EXPECT_EQ(dialog.focusWidget(), memo);
  // Escape in the memo reaches the window, whose Cancel button takes it.
  QSignalSpy cancel(dialog.btnCancel, &QPushButton::clicked);
  QTest::keyClick(memo, Qt::Key_Escape);
  EXPECT_EQ(cancel.count(), 1);
  // In the single-line edit Enter is the dialog's.
  code->setFocus();
  // The single-line edit lets Enter through to the dialog, which clicks its default OK.
  QTest::keyClick(code, Qt::Key_Return);
  EXPECT_EQ(ok.count(), 1);
}

}  // namespace
