// Grabs the framework's controls, enabled, disabled and focused, to PNG files.
#include "ControlsFixture.h"
#include "controls/CmBevel.h"
#include "controls/CmCheckBox.h"
#include "controls/CmCommon.h"
#include "controls/CmDBMemo.h"
#include "controls/CmListView.h"
#include "controls/CmPanel.h"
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
#include <QTreeWidgetItem>

namespace {

// One column of controls in one state.
void addColumn(QGridLayout* grid, int column, const QString& state, bool enabled) {
  // Columns 0 and 2 are enabled and column 1 is disabled. Object names end in the column number so
  // the test can find the copy in column 2 to focus.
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
  // Two items laid out in two columns with no border, set against the bordered group above.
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
  // This bevel differs from the one above only by the double-border style.
  twice->setCtl3DStyle(TCtl3DStyle::csDoubleBorder);
  twice->setFixedSize(120, 24);
  twice->setEnabled(enabled);
  grid->addWidget(twice, 6, column);
}

}  // namespace

TEST(Screenshots, PlainControls) {
  // The output folder comes from the ACESSOS_SHOTS environment variable.
  const QString folder = qEnvironmentVariable("ACESSOS_SHOTS");
  // Focus tracking is switched on before the form and its controls are built.
  TCmFocusController::Instance().setTracking(true);
  TClsHintForm form;
  form.setCaption(QStringLiteral("Controles"));
  // The grid goes on the form's client area, where the three state columns sit side by side.
  auto* grid = new QGridLayout(form.ClientArea());
  addColumn(grid, 0, QStringLiteral("Habilitados"), true);
  addColumn(grid, 1, QStringLiteral("Desabilitados"), false);
  addColumn(grid, 2, QStringLiteral("Com o foco"), true);
  form.resize(520, 400);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  // Activating the window before setFocus lets the radio button actually hold focus, which widgets
  // in an inactive window do not.
  QApplication::setActiveWindow(&form);
  auto* focused = form.findChild<TCmRadioButton*>(QStringLiteral("rbSupervisor2"));
  // The hint is set before the focus moves, so it is in place when the button receives focus.
  setControlHint(focused, QStringLiteral("Supervisor|Marca o usuário como supervisor"));
  focused->setFocus();
  // Runs pending focus and paint events so the grab shows the focused state.
  QCoreApplication::processEvents();
  const QString file = QDir(folder).filePath(QStringLiteral("plain_controls.png"));
  // A failed save fails the test and prints the path.
  ASSERT_TRUE(form.grab().save(file)) << file.toStdString();
}

namespace {

using DataShots = controls_test::ControlsFixture;

// One column of the bound and list controls in one state.
void addDataColumn(QGridLayout* grid, int column, const QString& state, bool enabled,
                   pf::DataSource* users) {
  // All three columns bind to the same source, so they show the same current record.
  grid->addWidget(new QLabel(state), 0, column);
  auto* supervisor = new TCmCheckBox;
  supervisor->setObjectName(QStringLiteral("chbSupervisor%1").arg(column));
  supervisor->setDataSource(users);
  supervisor->setDataField(QStringLiteral("SUPERVISOR"));
  supervisor->setText(QStringLiteral("Supervisor"));
  grid->addWidget(supervisor, 1, column);
  auto* name = new TCmPanel;
  name->setDataSource(users);
  name->setDataField(QStringLiteral("PRIMEIRO_NOME"));
  grid->addWidget(name, 2, column);
  auto* notes = new TCmDBMemo;
  notes->setObjectName(QStringLiteral("mmObservacao%1").arg(column));
  notes->setDataSource(users);
  notes->setDataField(QStringLiteral("OBSERVACAO"));
  notes->setFixedHeight(48);
  grid->addWidget(notes, 3, column);
  // The list and the two widgets after it are not bound and fill out the column with fixed
  // content.
  auto* list = new TCmListView;
  list->AddColumn(QStringLiteral("Usuário"), 80);
  list->AddColumn(QStringLiteral("Nome"), 90);
  list->AddItem(QStringLiteral("ADMIN"), {QStringLiteral("Ana Alves")});
  list->AddItem(QStringLiteral("JOÃO"), {QStringLiteral("João Gonçalves")});
  list->setFixedHeight(70);
  grid->addWidget(list, 4, column);
  auto* box = new TCmListBox;
  box->addItems({QStringLiteral("Acessos"), QStringLiteral("Financeiro")});
  box->setFixedHeight(44);
  grid->addWidget(box, 5, column);
  auto* tree = new TCmTreeView;
  auto* root = new QTreeWidgetItem(tree, {QStringLiteral("ADMIN")});
  new QTreeWidgetItem(root, {QStringLiteral("SUP1")});
  tree->expandAll();
  tree->setFixedHeight(50);
  grid->addWidget(tree, 6, column);
  // The casts give the braced list a single QWidget* type, so one loop can set the enabled state
  // of all six once they are built.
  for (QWidget* w : {static_cast<QWidget*>(supervisor), static_cast<QWidget*>(name),
                     static_cast<QWidget*>(notes), static_cast<QWidget*>(list),
                     static_cast<QWidget*>(box), static_cast<QWidget*>(tree)})
    w->setEnabled(enabled);
}

}  // namespace

TEST_F(DataShots, DataControls) {
  const QString folder = qEnvironmentVariable("ACESSOS_SHOTS");
  // The dataset is opened before the bound controls are built.
  users->open();
  TClsHintForm form;
  form.setCaption(QStringLiteral("Controles ligados a campos"));
  auto* grid = new QGridLayout(form.ClientArea());
  addDataColumn(grid, 0, QStringLiteral("Habilitados"), true, &usersSource);
  addDataColumn(grid, 1, QStringLiteral("Desabilitados"), false, &usersSource);
  addDataColumn(grid, 2, QStringLiteral("Com o foco"), true, &usersSource);
  form.resize(640, 460);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  QApplication::setActiveWindow(&form);
  // The memo in column 2 takes focus; findChild finds it by the name addDataColumn gave it with
  // the column number.
  form.findChild<TCmDBMemo*>(QStringLiteral("mmObservacao2"))->setFocus();
  QCoreApplication::processEvents();
  const QString file = QDir(folder).filePath(QStringLiteral("data_controls.png"));
  ASSERT_TRUE(form.grab().save(file)) << file.toStdString();
}
