// Grabs the main window with its "Exportar permissões..." button to a PNG file.
#include "mainwin/MainWinFixture.h"

#include <QDir>
#include <QPushButton>
#include <QTest>

using mainwin_test::Session;

namespace {

class AccessExportShots : public Session {};

TEST_F(AccessExportShots, TheButtonBesideTheOthers) {
  TfrmMainForm& w = showAs(1, QStringLiteral("ADMIN"));
  w.FindUserItem(2)->setExpanded(true);
  auto* button = w.findChild<QPushButton*>(QStringLiteral("btnExportar"));
  ASSERT_NE(button, nullptr);
  button->setFocus();
  QCoreApplication::processEvents();
  const QString file =
      QDir(qEnvironmentVariable("ACESSOS_SHOTS")).filePath(QStringLiteral("access_export.png"));
  ASSERT_TRUE(w.grab().save(file)) << file.toStdString();
}

}  // namespace
