// Grabs the main window and its transfer menu to PNG files.
#include "MainWinFixture.h"

#include <QCheckBox>
#include <QDir>
#include <QMenu>
#include <QTest>

using mainwin_test::Session;

namespace {

// The folder is read from the ACESSOS_SHOTS environment variable on each call; SetUp creates it
// before any shot is saved.
QString shotsFolder() { return qEnvironmentVariable("ACESSOS_SHOTS"); }

void save(QWidget& w, const QString& name) {
  // Runs pending events first, so the layout and painting caused by expanding rows or clicking the
  // check box are done before the widget is grabbed.
  QCoreApplication::processEvents();
  const QString file = QDir(shotsFolder()).filePath(name + QStringLiteral(".png"));
  // The grab is rendered to a pixmap and written as PNG; if the write fails, the test stops and
  // reports the file path.
  ASSERT_TRUE(w.grab().save(file)) << file.toStdString();
}

class MainWindowShots : public Session {
 protected:
  void SetUp() override {
    // The folder is made before the session starts, so every save in the test has somewhere to
    // write.
    QDir().mkpath(shotsFolder());
    Session::SetUp();
  }
  void shoot(const QString& prefix) {
    TfrmMainForm& w = *window_;
    for (QTreeWidgetItem* r : {row(2), row(6)}) r->setExpanded(true);
    save(w, prefix);
    // The click lands near the check box's top-left corner, so the toggle goes through the
    // widget's own mouse handling, as a user's click would.
    QTest::mouseClick(w.chbDesativados, Qt::LeftButton, {}, QPoint(6, 8));
    // This second set is checked for null, since a row may be absent here.
    for (QTreeWidgetItem* r : {row(2), row(6), row(8)})
      if (r) r->setExpanded(true);
    save(w, prefix + QStringLiteral("_desativados"));
  }
};

TEST_F(MainWindowShots, AsAdmin) {
  showAs(1, QStringLiteral("ADMIN"));
  shoot(QStringLiteral("main_admin"));

  // Row 6 is made current before the menu opens, so the menu refers to that row; the popup is
  // placed at the row's centre in screen coordinates.
  window_->TreeUser->setCurrentItem(row(6));
  const QRect rect = window_->TreeUser->visualItemRect(row(6));
  window_->PopupSupervisores->popup(window_->TreeUser->viewport()->mapToGlobal(rect.center()));
  // Waiting until the menu is exposed means the grab below captures a painted menu.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window_->PopupSupervisores));
  save(*window_->PopupSupervisores, QStringLiteral("transfer_menu"));
  window_->PopupSupervisores->hide();
}

TEST_F(MainWindowShots, AsSupervisor) {
  showAs(2, QStringLiteral("SUP1"));
  window_->TreeUser->setCurrentItem(row(7));  // not his to edit: btnEdit disabled
  shoot(QStringLiteral("main_supervisor"));
}

}  // namespace
