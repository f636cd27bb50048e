// Grabs the Spock edits as the user editor lays them out: text edits focused and not, a
// list dropped down under its edit, a lookup edit with its panel and button, the memo,
// and the zoom window of a label.
#include "ControlsFixture.h"
#include "controls/CmButtons.h"
#include "controls/CmLabel.h"
#include "controls/CmPanel.h"
#include "controls/CmSpockEdit.h"
#include "controls/CmSpockMemo.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QTest>

namespace {

using SpockShots = controls_test::ControlsFixture;

TCmSpockEdit* spock(QWidget* form, const char* name, int x, int y, pf::DataSource* source,
                    const char* field, const QString& caption,
                    const std::function<void(TCmSpockEdit*)>& before = {}) {
  auto* edit = new TCmSpockEdit(form);
  edit->setObjectName(name);
  edit->move(x, y);
  auto* label = new TCmLabel(caption, form);
  label->adjustSize();
  edit->setCmLabel(label);
  if (before) before(edit);
  edit->setDataSource(source);
  edit->setDataField(field);
  label->setText(caption);
  label->adjustSize();
  return edit;
}

// The window with the popups that sit over it painted in at their places.
QImage withPopups(QWidget& form, const std::vector<QWidget*>& popups) {
  QImage image = form.grab().toImage();
  QPainter painter(&image);
  for (QWidget* popup : popups) {
    const QRect at(form.mapFromGlobal(popup->mapToGlobal(QPoint(0, 0))), popup->size());
    painter.fillRect(at, popup->palette().window());
    painter.drawPixmap(at.topLeft(), popup->grab());
    // The window manager's frame is not part of the grab: a line marks the edge.
    painter.setPen(Qt::darkGray);
    painter.drawRect(at.adjusted(0, 0, -1, -1));
  }
  return image;
}

}  // namespace

TEST_F(SpockShots, EditsListLookupMemoAndZoom) {
  const QDir folder(qEnvironmentVariable("ACESSOS_SHOTS"));
  users->open();
  users->fieldByName("USUARIO")->setDisplayWidth(15);
  users->fieldByName("PRIMEIRO_NOME")->setDisplayWidth(20);
  users->fieldByName("ULTIMO_NOME")->setDisplayWidth(20);
  users->fieldByName("SUPERVISOR")->setDisplayWidth(6);
  codes->open();
  codes->insert();
  codes->fieldByName("ID")->setValue(1);
  codes->fieldByName("N")->setValue(2);
  codes->post();

  QWidget form;
  form.setWindowTitle("Usuário");
  form.resize(520, 260);
  TCmSpockEdit* login = spock(&form, "edtUsuario", 40, 30, &usersSource, "USUARIO", "Login");
  login->setCharCase(TEditCharCase::ecUpperCase);
  login->setFocusColor(QColor(255, 255, 225));
  TCmSpockEdit* first =
      spock(&form, "edtNome", 180, 30, &usersSource, "PRIMEIRO_NOME", "Primeiro nome");
  spock(&form, "edtSobrenome", 340, 30, &usersSource, "ULTIMO_NOME", "Último nome");

  TCmSpockEdit* supervisor = spock(&form, "edtSupervisor", 40, 80, &usersSource, "SUPERVISOR",
                                   "Supervisor", [](TCmSpockEdit* edit) {
                                     edit->setEditKind(TCmEditKind::ekList);
                                     edit->SpockList()->setItems({"T - Sim", "F - Não"});
                                     edit->SpockList()->setSeparator(" - ");
                                   });
  supervisor->CreateCmPanel();
  // The panel shows the description from the next value on.
  users->next();
  users->first();

  // The lookup searches a dataset of its own: the form's stays on its record.
  pf::SqlDataSet profiles;
  profiles.setObjectName("PERFIS");
  profiles.setDatabase(db_.get());
  profiles.setSelectSql("select ID, PRIMEIRO_NOME from USUARIO order by ID");
  profiles.open();
  TCmSpockEdit* lookUp = spock(&form, "edtPerfil", 290, 80, &codesSource, "N", "Perfil");
  lookUp->resize(60, lookUp->height());
  lookUp->setEditKind(TCmEditKind::ekLookup);
  lookUp->CreateCmPanel();
  lookUp->CmPanel()->resize(180, lookUp->height());
  lookUp->CreateCmSpeedButton();
  lookUp->setLookUpDataSet(&profiles);
  lookUp->setLookUpKeyField("ID");
  lookUp->setLookUpResultField("PRIMEIRO_NOME");
  lookUp->UpdateLookUp();

  auto* memo = new TCmSpockMemo(&form);
  memo->setScrollBars(TCmSpockMemo::TScrollStyle::ssVertical);
  auto* memoLabel = new TCmLabel("Observação", &form);
  memoLabel->adjustSize();
  memo->setCmLabel(memoLabel);
  memo->setDataSource(&usersSource);
  memo->setDataField("OBSERVACAO");
  memo->setGeometry(40, 140, 440, 80);
  memoLabel->setText("Observação");

  form.show();
  QApplication::setActiveWindow(&form);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  first->setFocus();
  QCoreApplication::processEvents();
  ASSERT_TRUE(form.grab().save(folder.filePath("spock_edits.png")));

  // The list open under its edit, the second entry highlighted by the arrow.
  supervisor->setFocus();
  QTest::keyClick(supervisor, Qt::Key_Return, Qt::ControlModifier);
  ASSERT_TRUE(supervisor->ListShowing());
  QTest::keyClick(supervisor, Qt::Key_Down);
  QWidget* popup = supervisor->SpockList()->Popup();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(popup));
  ASSERT_TRUE(withPopups(form, {popup}).save(folder.filePath("spock_list_open.png")));
  QTest::keyClick(supervisor, Qt::Key_Escape);

  // The memo focused.
  memo->setFocus();
  QCoreApplication::processEvents();
  ASSERT_TRUE(form.grab().save(folder.filePath("spock_memo_focus.png")));

  // A label's zoom window over the user's fields.
  TCmLabel* label = login->CmLabel();
  for (const char* field : {"USUARIO", "PRIMEIRO_NOME", "ULTIMO_NOME"})
    label->ZoomItems().Add(field);
  label->ZoomOptions().setDataSource(&usersSource);
  label->ZoomOptions().setEnabled(true);
  QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(3, 3));
  QWidget* zoom = label->ZoomWindow();
  ASSERT_NE(zoom, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(zoom));
  ASSERT_TRUE(withPopups(form, {zoom}).save(folder.filePath("spock_zoom.png")));
}
