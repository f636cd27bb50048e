// Writes to ACESSOS_SHOTS the user editor with a locked row's tool tip, and the message
// after a profile copy that left rights out.
#include "UserEditorFixture.h"

#include "app/PermissionCheckTree.h"
#include "controls/CmButtons.h"
#include "forms/CmLocateForm.h"
#include "forms/CmSearchInput.h"

#include <QApplication>
#include <QDir>
#include <QHelpEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QTest>
#include <QToolTip>

namespace usereditor_test {
namespace {

// The folder named by ACESSOS_SHOTS is created, with any missing parents, before the file name is
// joined to it, so each shot can be saved without the test making the folder.
QString shotPath(const QString& file) {
  const QString folder = qEnvironmentVariable("ACESSOS_SHOTS");
  QDir().mkpath(folder);
  return QDir(folder).filePath(file);
}

// Walks every node of the tree and keeps the first whose routine id matches. The !found guard
// stops a later match from replacing it. Returns null when no node matches, which the caller
// asserts against.
QStandardItem* routineNode(TPermissionCheckTree& tree, int routineId) {
  QStandardItem* found = nullptr;
  tree.forEachNode([&](QStandardItem& node) {
    if (!found && TPermissionCheckTree::routineId(node) == routineId) found = &node;
  });
  return found;
}

// The editor with the tool tip of a hovered locked row painted where it shows.
TEST_F(UserEditorTest, ExplainLockedRowShot) {
  // SUP edits COLAB. SUP holds BALANCO only in part, with Contas, so Razão (202) is a row he may
  // not give and it carries a tip.
  login(2, "SUP", 3);
  runEditor(false, [&](TfrmCadUsuario& e) {
    TPermissionCheckTree& tree = *e.VirtualTree;
    // A row under a collapsed module has no visual rect, so the help event below would land on no
    // row.
    tree.expandAll();
    QStandardItem* node = routineNode(tree, 202);
    ASSERT_NE(node, nullptr);
    tree.setCurrentIndex(node->index());
    const QPoint at = tree.visualRect(node->index()).center();
    // The tip is raised by sending the ToolTip help event straight to the viewport at the row's
    // centre, so the test does not wait out a real hover delay.
    QHelpEvent help(QEvent::ToolTip, at, tree.viewport()->mapToGlobal(at));
    QApplication::sendEvent(tree.viewport(), &help);
    ASSERT_TRUE(QToolTip::isVisible());
    QWidget* tip = nullptr;
    // The tip is a top-level window of its own, so the editor's grab leaves it out. It is found
    // among the top-level widgets, and the last visible one wins.
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->inherits("QTipLabel") && w->isVisible()) tip = w;
    ASSERT_NE(tip, nullptr);
    QPixmap shot = e.grab();
    QPainter painter(&shot);
    // The tip's global top-left is mapped into the editor's coordinates, so it is painted on the
    // shot where it showed on screen.
    painter.drawPixmap(e.mapFromGlobal(tip->mapToGlobal(QPoint(0, 0))), tip->grab());
    painter.end();
    const QString path = shotPath(QStringLiteral("usereditor_locked_tip.png"));
    EXPECT_TRUE(shot.save(path)) << path.toStdString();
    QToolTip::hideText();
    e.hide();
  });
}

// The message after copying CHEFE's profile, drawn as the program's message box draws it.
TEST_F(UserEditorTest, CopyReportShot) {
  // CHEFE is given TRAMITE (9), which SUP lacks, and BALANCO whole, which SUP holds only in part.
  // Copying CHEFE therefore leaves rights out and brings up the message.
  db_.exec({"insert into MODULO values (9, 'TRAMITE')",
            "insert into USUARIO_MODULO values (5, 9, 'S')",
            "insert into USUARIO_MODULO values (5, 8, 'S')",
            "insert into USUARIO_MODULO values (5, 1, 'S')"});
  login(2, "SUP", 3);
  runEditor(false, [&](TfrmCadUsuario& e) {
    dialogs_->expectDialog("ClsLocateForm", [&](QDialog& d) {
      auto* locate = qobject_cast<TClsLocateForm*>(&d);
      // Any dialog other than the locate form is rejected, so the copy does not go on.
      if (!locate) return int(QDialog::Rejected);
      d.show();
      // The form is made active and waited on so the typed keys reach its input. Return and OK
      // then pick the login starting with CHE.
      QApplication::setActiveWindow(&d);
      EXPECT_TRUE(QTest::qWaitForWindowActive(&d));
      QLineEdit* input = locate->grdInput->Editor(0);
      input->setFocus();
      QTest::keyClicks(input, QStringLiteral("CHE"));
      QTest::keyClick(input, Qt::Key_Return);
      QTest::mouseClick(locate->btOk, Qt::LeftButton);
      return d.result();
    });
    dialogs_->expectMessage(QStringLiteral("não foram copiadas"));
    QTest::mouseClick(e.CmButton1, Qt::LeftButton);
    ASSERT_FALSE(dialogs_->shown().empty());
    const pf::MessageRequest& shown = dialogs_->shown().back();
    // The last recorded message request is rebuilt as a warning box with one Ok button, so that it
    // can be shown and grabbed.
    QMessageBox box(&e);
    box.setWindowTitle(shown.title);
    box.setText(shown.text);
    box.setIcon(QMessageBox::Warning);
    box.addButton(QMessageBox::Ok);
    box.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&box));
    const QString path = shotPath(QStringLiteral("usereditor_copy_report.png"));
    EXPECT_TRUE(box.grab().save(path)) << path.toStdString();
    box.hide();
    // The tree is expanded before the shot so it shows which rows took CHEFE's rights and which
    // kept COLAB's.
    e.VirtualTree->expandAll();
    const QString tree = shotPath(QStringLiteral("usereditor_after_copy.png"));
    EXPECT_TRUE(e.grab().save(tree)) << tree.toStdString();
    e.hide();
  });
}

}  // namespace
}  // namespace usereditor_test
