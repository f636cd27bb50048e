// Writes the user editor as it looks inserting, editing and for ADMIN on himself to
// ACESSOS_SHOTS.
#include "UserEditorFixture.h"

#include "app/PermissionCheckTree.h"
#include "controls/CmCheckBox.h"
#include "controls/CmSpockEdit.h"

#include <QApplication>
#include <QDir>
#include <QTest>

namespace usereditor_test {
namespace {

class UserEditorShots : public UserEditorTest {
 protected:
  // Runs the editor in insert or edit mode and applies the optional step first. It then expands
  // every tree row and saves a grab of the editor under the directory named by ACESSOS_SHOTS, so
  // the picture shows all modules and routines opened.
  void shoot(bool inserting, const QString& file,
             const std::function<void(TfrmCadUsuario&)>& before = {}) {
    runEditor(inserting, [&](TfrmCadUsuario& e) {
      if (before) before(e);
      e.VirtualTree->expandAll();
      // Lets the expanded rows be laid out and painted before the grab, so they appear in the
      // picture.
      QApplication::processEvents();
      const QString path = QDir(qEnvironmentVariable("ACESSOS_SHOTS")).filePath(file);
      EXPECT_TRUE(e.grab().save(path)) << path.toStdString();
      // The editor is hidden once captured, the same closed state the other tests check after
      // saving or cancelling.
      e.hide();
    });
  }
};

TEST_F(UserEditorShots, Inserting) {
  login(2, "SUP", 3);
  shoot(true, "usereditor_insert.png",
        [](TfrmCadUsuario& e) { QTest::keyClicks(e.edtUsuario, QStringLiteral("novo")); });
}

TEST_F(UserEditorShots, EditingASubordinate) {
  login(2, "SUP", 3);
  shoot(false, "usereditor_edit.png");
}

TEST_F(UserEditorShots, AdminOnHimself) {
  login(1, "ADMIN", 1);
  shoot(false, "usereditor_admin.png");
}

// A refused save: the consistency window over the editor.
TEST_F(UserEditorShots, ConsistencyWindow) {
  login(2, "SUP", 5);
  runEditor(false, [&](TfrmCadUsuario& e) {
    // Flipping both boxes by key, as a user would, makes the save below one that is refused.
    e.chbSupervisor->setFocus();
    QTest::keyClick(e.chbSupervisor, Qt::Key_Space);
    e.chbDesativado->setFocus();
    QTest::keyClick(e.chbDesativado, Qt::Key_Space);
    // The scripted errors window is shown and waited on until exposed, so the grab has real
    // content. Rejected then closes it.
    dialogs_->expectDialog("ClsErrorsForm", [&](QDialog& d) {
      d.show();
      EXPECT_TRUE(QTest::qWaitForWindowExposed(&d));
      const QString path =
          QDir(qEnvironmentVariable("ACESSOS_SHOTS")).filePath("usereditor_consistency.png");
      EXPECT_TRUE(d.grab().save(path)) << path.toStdString();
      d.hide();
      return int(QDialog::Rejected);
    });
    // Ctrl+G asks for a save; the refusal leaves the editor open.
    QTest::keyClick(e.chbDesativado, Qt::Key_G, Qt::ControlModifier);
    EXPECT_TRUE(e.isVisible());
    e.hide();
  });
}

}  // namespace
}  // namespace usereditor_test
