// Grabs the find dialog and the main window after a find to PNG files.
#include "MainWinFixture.h"

#include "support/ScriptedDialogs.h"

#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QTest>

using mainwin_test::Session;
using testing_support::ScriptedDialogs;

namespace {

// processEvents lets pending paints happen before the grab. A failed save fails the test and names
// the file.
void save(QWidget& w, const QString& name) {
  QCoreApplication::processEvents();
  const QString file =
      QDir(qEnvironmentVariable("ACESSOS_SHOTS")).filePath(name + QStringLiteral(".png"));
  ASSERT_TRUE(w.grab().save(file)) << file.toStdString();
}

class FindUserShots : public Session {
 protected:
  void SetUp() override {
    // JSILVA is under SUP3, who is under SUP1, so the find has to open two collapsed levels to
    // reach him.
    QDir().mkpath(qEnvironmentVariable("ACESSOS_SHOTS"));
    Session::SetUp();
    db_.exec(
        {"insert into USUARIO values (11, 'JSILVA', '', 'João', 'Conceição', null, 'F', 6, "
         "null, 'F')"});
  }
};

TEST_F(FindUserShots, AfterFindingAUserDeepInTheTree) {
  TfrmMainForm& w = showAs(1, QStringLiteral("ADMIN"));
  w.activateWindow();
  QApplication::setActiveWindow(&w);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  ScriptedDialogs dialogs;
  dialogs.expectDialog("frmLocalizarUsuario", [](QDialog& d) {
    auto* edit = d.findChild<QLineEdit*>(QStringLiteral("edtLocalizar"));
    // Without the edit field the dialog is rejected, and the ASSERT on the found row then fails.
    if (!edit) return int(QDialog::Rejected);
    d.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&d));
    QTest::keyClicks(edit, QStringLiteral("conceicao"));
    save(d, QStringLiteral("find_user_dialog"));
    QTest::keyClick(edit, Qt::Key_Return);
    return d.result();
  });
  // Ctrl+F on the tree opens the dialog that the handler above answers.
  QTest::keyClick(w.TreeUser, Qt::Key_F, Qt::ControlModifier);
  ASSERT_TRUE(dialogs.done());
  ASSERT_EQ(w.TreeUser->currentItem(), row(11));
  save(w, QStringLiteral("find_user_found"));
}

}  // namespace
