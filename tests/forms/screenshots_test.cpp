// Grabs the base windows to PNG files.
#include "forms/CmCustomDialog.h"
#include "forms/CmSQLMonitorForm.h"
#include "forms/CmSpockForm.h"
#include "support/TestDb.h"

#include "controls/CmCommon.h"
#include "controls/CmStatusBar.h"
#include "platform/Sql.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>

namespace {

// The destination folder comes from ACESSOS_SHOTS; if the variable is unset, the name is empty.
QString shotsFolder() { return qEnvironmentVariable("ACESSOS_SHOTS"); }

void grab(QWidget& w, const char* name) {
  w.show();
  // The window is waited for until exposed, and pending events are processed, so layout and
  // painting are done before the grab.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  QCoreApplication::processEvents();
  const QString file = QDir(shotsFolder()).filePath(QString::fromLatin1(name) + ".png");
  // A failed save names the file in the message. The ASSERT only leaves this helper, not the test.
  ASSERT_TRUE(w.grab().save(file)) << file.toStdString();
}

void fill(QWidget* area) {
  // The layout is created on the area, and each edit added to it is parented there, so the area
  // owns them.
  auto* form = new QFormLayout(area);
  for (const char* label : {"Usuário", "Nome", "Sobrenome"}) {
    auto* e = new QLineEdit;
    setControlHint(e, QStringLiteral("Informe o campo|Informe o campo %1").arg(label));
    form->addRow(QString::fromUtf8(label), e);
  }
}

}  // namespace

TEST(Screenshots, BaseWindows) {
  QDir().mkpath(shotsFolder());
  // Focus tracking is turned on so the form reacts to the focused edit, whose hint is shown below.
  TCmFocusController::Instance().setTracking(true);

  TClsSpockForm form;
  form.SetCaptions(QStringLiteral("Usuário"), QStringLiteral("Usuários"), TKelvoGender::gnMale);
  fill(form.ClientArea());
  form.resize(460, 220);
  form.show();
  form.findChild<QLineEdit*>()->setFocus();
  // The hint is shown for the edit that has just received focus, so it appears in the picture.
  form.Info->ShowHint(form.findChild<QLineEdit*>());
  grab(form, "spock_form");

  TClsCustomDialog dialog;
  dialog.setCaption(QStringLiteral("Conexão"));
  fill(dialog.pnArea);
  dialog.resize(380, 180);
  grab(dialog, "custom_dialog");

  testing_support::TempDatabase tmp;
  std::unique_ptr<pf::Database> db = tmp.connect();
  TClsSQLMonitorForm* monitor = TClsSQLMonitorForm::ShowMonitor();
  pf::Sql sql;
  sql.setDatabase(db.get());
  sql.setSql(
      QStringLiteral("select RDB$RELATION_NAME\nfrom RDB$RELATIONS\nwhere RDB$SYSTEM_FLAG = 1"));
  sql.execQuery();
  // The empty loop only fetches up to three rows. The query runs after the monitor is opened, so
  // the monitor has statements to list.
  for (int i = 0; i < 3 && sql.next(); ++i) {
  }
  sql.close();
  db->defaultTransaction()->commit();
  // The first logged item is selected so its details are shown in the picture.
  monitor->CmListView1->setCurrentItem(monitor->CmListView1->topLevelItem(0));
  grab(*monitor, "sql_monitor");
  monitor->close();
}
