// Grabs the framework's plain controls, enabled, disabled and focused, to a PNG file.
#include "controls/CmBevel.h"
#include "controls/CmCommon.h"
#include "controls/CmRadioGroup.h"
#include "controls/CmStatusBar.h"
#include "controls/CmThinWrappers.h"
#include "forms/CmHintForm.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QTest>

namespace {

// One column of controls in one state.
void addColumn(QGridLayout* grid, int column, const QString& state, bool enabled) {
  grid->addWidget(new QLabel(state), 0, column);
  auto* group = new TCmRadioGroup;
  group->setObjectName(QStringLiteral("rgOpcoes%1").arg(column));
  group->setCaption(QStringLiteral("&Situação"));
  group->setItems(
      {QStringLiteral("Ativos"), QStringLiteral("Desativados"), QStringLiteral("Todos")});
  group->setItemIndex(0);
  group->setEnabled(enabled);
  grid->addWidget(group, 1, column);
  auto* plain = new TCmRadioGroup;
  plain->setCaption(QStringLiteral("Sem borda"));
  plain->setItems({QStringLiteral("Um"), QStringLiteral("Dois")});
  plain->setColumns(2);
  plain->setDrawBorder(false);
  plain->setEnabled(enabled);
  grid->addWidget(plain, 2, column);
  auto* radio = new TCmRadioButton(QStringLiteral("&Supervisor"));
  radio->setObjectName(QStringLiteral("rbSupervisor%1").arg(column));
  radio->setChecked(true);
  radio->setEnabled(enabled);
  grid->addWidget(radio, 3, column);
  auto* progress = new TCmProgressBar;
  progress->setValue(40);
  progress->setEnabled(enabled);
  grid->addWidget(progress, 4, column);
  auto* single = new TCmBevel;
  single->setFixedSize(120, 24);
  single->setEnabled(enabled);
  grid->addWidget(single, 5, column);
  auto* twice = new TCmBevel;
  twice->setCtl3DStyle(TCtl3DStyle::csDoubleBorder);
  twice->setFixedSize(120, 24);
  twice->setEnabled(enabled);
  grid->addWidget(twice, 6, column);
}

}  // namespace

TEST(Screenshots, PlainControls) {
  const QString folder = qEnvironmentVariable("ACESSOS_SHOTS");
  TCmFocusController::Instance().setTracking(true);
  TClsHintForm form;
  form.setCaption(QStringLiteral("Controles"));
  auto* grid = new QGridLayout(form.ClientArea());
  addColumn(grid, 0, QStringLiteral("Habilitados"), true);
  addColumn(grid, 1, QStringLiteral("Desabilitados"), false);
  addColumn(grid, 2, QStringLiteral("Com o foco"), true);
  form.resize(520, 400);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  QApplication::setActiveWindow(&form);
  auto* focused = form.findChild<TCmRadioButton*>(QStringLiteral("rbSupervisor2"));
  setControlHint(focused, QStringLiteral("Supervisor|Marca o usuário como supervisor"));
  focused->setFocus();
  QCoreApplication::processEvents();
  const QString file = QDir(folder).filePath(QStringLiteral("plain_controls.png"));
  ASSERT_TRUE(form.grab().save(file)) << file.toStdString();
}
