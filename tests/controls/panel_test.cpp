// The panel beside a control: it follows the control's enabled state, focus and
// position through the control's message hook, and shows a field as its caption.
#include "ControlsFixture.h"

#include "controls/CmDBMemo.h"
#include "controls/CmPanel.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QVBoxLayout>

namespace controls_test {
namespace {

// An edit that keeps a reference to its panel, as the lookup edits do.
class HolderEdit final : public QLineEdit, public CommonPropertiesOwner, public CmPanelHolder {
 public:
  HolderEdit(QWidget* parent) : QLineEdit(parent), common_(this) {}
  TCommonProperties& CommonProperties() override { return common_; }
  TCmPanel* CmPanel() const override { return panel_; }
  void setCmPanel(TCmPanel* panel) override {
    panel_ = panel;
    if (panel) panel->setFocusControl(this);
  }

 private:
  TCommonProperties common_;
  TCmPanel* panel_ = nullptr;
};

// Controls placed by hand, as the forms place an edit and its panel.
class PanelForm : public QWidget {
 public:
  PanelForm() {
    resize(400, 300);
    first = new QLineEdit(this);
    first->setGeometry(10, 10, 120, 22);
    memo = new TCmDBMemo(this);
    memo->setGeometry(10, 40, 120, 60);
    panel = new TCmPanel(this);
    panel->setObjectName("pnlDescr");
    panel->setGeometry(140, 40, 150, 22);
    holder = new HolderEdit(this);
    holder->setGeometry(10, 120, 120, 22);
  }
  QLineEdit* first;
  TCmDBMemo* memo;
  TCmPanel* panel;
  HolderEdit* holder;
};

using Panel = ControlsFixture;

TEST_F(Panel, FollowsItsControlsEnabledStateFocusAndPosition) {
  PanelForm form;
  TCmPanel* panel = form.panel;
  panel->setFocusFontColor(Qt::red);
  panel->setFocusControl(form.memo);
  EXPECT_EQ(panel->FocusColor(), QApplication::palette().color(QPalette::Midlight));

  form.memo->setEnabled(false);
  EXPECT_FALSE(panel->isEnabled());
  form.memo->setEnabled(true);
  EXPECT_TRUE(panel->isEnabled());

  showAndActivate(form);
  form.first->setFocus();
  const QColor colour = panel->Color();
  const QColor fontColour = panel->FontColor();
  QTest::keyClick(form.first, Qt::Key_Tab);
  ASSERT_TRUE(form.memo->hasFocus());
  EXPECT_EQ(panel->Color(), panel->FocusColor());
  EXPECT_EQ(panel->FontColor(), QColor(Qt::red));
  QTest::keyClick(form.memo, Qt::Key_Tab);
  ASSERT_FALSE(form.memo->hasFocus());
  EXPECT_EQ(panel->Color(), colour);
  EXPECT_EQ(panel->FontColor(), fontColour);
  // Colours changed between focus periods are the ones restored.
  panel->setColor(Qt::yellow);
  form.memo->setFocus();
  EXPECT_EQ(panel->Color(), panel->FocusColor());
  form.first->setFocus();
  EXPECT_EQ(panel->Color(), QColor(Qt::yellow));

  form.memo->move(form.memo->pos() + QPoint(7, 3));
  EXPECT_EQ(panel->pos(), QPoint(147, 43));
  // Moved while hidden: the panel catches up when the control shows again.
  form.memo->hide();
  form.memo->move(form.memo->pos() + QPoint(-7, -3));
  form.memo->show();
  EXPECT_EQ(panel->pos(), QPoint(140, 40));
}

TEST_F(Panel, ReTargetingMovesTheHookAndReleasesTheOldHolder) {
  PanelForm form;
  TCmPanel* panel = form.panel;
  form.holder->setCmPanel(panel);
  EXPECT_EQ(panel->FocusControl(), form.holder);
  EXPECT_TRUE(form.holder->CommonProperties().HasHookList());

  panel->setFocusControl(form.memo);
  EXPECT_EQ(form.holder->CmPanel(), nullptr);
  EXPECT_FALSE(form.holder->CommonProperties().HasHookList());
  EXPECT_TRUE(form.memo->CommonProperties().HasHookList());
  form.holder->setEnabled(false);
  form.holder->move(0, 200);
  EXPECT_TRUE(panel->isEnabled());
  EXPECT_EQ(panel->pos(), QPoint(140, 40));

  // A control without common properties has no hook; the old one loses it.
  panel->setFocusControl(form.first);
  EXPECT_FALSE(form.memo->CommonProperties().HasHookList());
  delete form.first;
  EXPECT_EQ(panel->FocusControl(), nullptr);
}

TEST_F(Panel, TheCaptionShowsTheFieldOfTheCurrentRecord) {
  users->open();
  TCmPanel panel;
  panel.setCaption("Descrição");
  panel.setDataField("primeiro_nome");
  EXPECT_EQ(panel.Caption(), "Descrição");  // unbound: its own caption
  panel.setDataSource(&usersSource);
  EXPECT_EQ(panel.DataField(), "PRIMEIRO_NOME");
  EXPECT_EQ(panel.Caption(), "Ana");
  users->next();
  EXPECT_EQ(panel.Caption(), "Bruno");
  users->edit();
  users->fieldByName("PRIMEIRO_NOME")->setAsString("Beto");
  EXPECT_EQ(panel.Caption(), "Beto");
  users->cancel();
  EXPECT_EQ(panel.Caption(), "Bruno");
  users->close();
  EXPECT_EQ(panel.Caption(), "");
}

TEST_F(Panel, SignalsTheMouseComingAndGoing) {
  PanelForm form;
  showAndActivate(form);
  QSignalSpy entered(form.panel, &TCmPanel::OnMouseEnter);
  QSignalSpy left(form.panel, &TCmPanel::OnMouseLeave);
  QTest::mouseMove(&form, QPoint(5, 250));
  QTest::mouseMove(form.panel);
  EXPECT_TRUE(QTest::qWaitFor([&] { return entered.count() == 1; }));
  EXPECT_EQ(left.count(), 0);
  QTest::mouseMove(&form, QPoint(5, 250));
  EXPECT_TRUE(QTest::qWaitFor([&] { return left.count() == 1; }));
}

TEST_F(Panel, APictureGetsARoundedBorder) {
  TCmPanel panel;
  panel.resize(100, 60);
  QPixmap picture(40, 40);
  picture.fill(Qt::red);
  panel.setPicture(picture);
  const QImage shot = panel.grab().toImage();
  const QColor border(199, 207, 220);
  EXPECT_EQ(shot.pixelColor(10, 10), QColor(Qt::red));
  EXPECT_EQ(shot.pixelColor(70, 1), border);
  EXPECT_EQ(shot.pixelColor(98, 30), border);
  EXPECT_EQ(shot.pixelColor(70, 58), border);
  EXPECT_NE(shot.pixelColor(99, 59), border);  // the corner is rounded off
  EXPECT_NE(shot.pixelColor(50, 30), border);  // no fill
}

}  // namespace
}  // namespace controls_test
