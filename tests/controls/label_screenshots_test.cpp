// Grabs caption labels over a focused and an unfocused edit, and the zoom window.
#include "ControlsFixture.h"
#include "controls/CmLabel.h"
#include "controls/CmPanel.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTest>

namespace {

// A plain edit that also holds the common properties, used as each label's focus control.
class ShotEdit final : public QLineEdit, public CommonPropertiesHolder {
 public:
  explicit ShotEdit(QWidget* parent) : QLineEdit(parent), CommonPropertiesHolder(this) {}
};

// A label above an edit, as an edit places its companion.
TCmLabel* labelledEdit(QWidget* form, const QString& caption, const QString& text, int left) {
  auto* edit = new ShotEdit(form);
  edit->setGeometry(left, 40, 150, 21);
  edit->setText(text);
  auto* label = new TCmLabel(caption, form);
  label->setFontColor(QColor(0, 0, 128));
  label->adjustSize();
  // The label sits two pixels above the edit's top at 40: a label 13 pixels high goes to y 25.
  label->move(left, 40 - label->height() - 2);
  label->setFocusControl(edit);
  return label;
}

using LabelShots = controls_test::ControlsFixture;

}  // namespace

TEST_F(LabelShots, LabelsAndZoomWindow) {
  const QDir folder(qEnvironmentVariable("ACESSOS_SHOTS"));
  users->open();
  // Display labels and a display width are set on users fields that the zoom lists further down.
  users->fieldByName("PRIMEIRO_NOME")->setDisplayLabel("Nome");
  users->fieldByName("ULTIMO_NOME")->setDisplayLabel("Sobrenome");
  users->fieldByName("OBSERVACAO")->setDisplayLabel("Observação");
  users->fieldByName("OBSERVACAO")->setDisplayWidth(30);
  QWidget form;
  form.setWindowTitle("Rótulos");
  form.resize(360, 80);
  TCmLabel* login = labelledEdit(&form, "Login", "ADMIN", 10);
  labelledEdit(&form, "Nome", "Ana", 190);
  form.show();
  // The window is made active and awaited first, so the focus given next takes effect and the grab
  // shows the focused look.
  QApplication::setActiveWindow(&form);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  login->FocusControl()->setFocus();
  QCoreApplication::processEvents();
  ASSERT_TRUE(form.grab().save(folder.filePath("labels_focus.png")));

  for (const char* field : {"USUARIO", "PRIMEIRO_NOME", "ULTIMO_NOME", "OBSERVACAO"})
    login->ZoomItems().Add(field);
  login->ZoomOptions().setDataSource(&usersSource);
  login->ZoomOptions().setEnabled(true);
  // A click near the label's top left corner, with the zoom enabled and bound to the users source,
  // opens the zoom window, which is awaited before it is grabbed.
  QTest::mouseClick(login, Qt::LeftButton, {}, QPoint(3, 3));
  QWidget* zoom = login->ZoomWindow();
  ASSERT_NE(zoom, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(zoom));
  ASSERT_TRUE(zoom->grab().save(folder.filePath("label_zoom.png")));
}
