// Grabs the buttons in their looks and states, and the speed buttons' colours.
#include "controls/CmButtons.h"
#include "forms/CmCustomDialog.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QTest>

namespace {

QString shotsFolder() { return qEnvironmentVariable("ACESSOS_SHOTS"); }

// A failing ASSERT here leaves only save, so the shot loop carries on while the test is still
// marked failed with the file's path.
void save(QWidget& w, const char* name) {
  const QString file = QDir(shotsFolder()).filePath(QString::fromLatin1(name) + ".png");
  ASSERT_TRUE(w.grab().save(file)) << file.toStdString();
}

enum class Look { classic, flat, xp };

// Flat for both the flat and XP looks, with the XP effect only on XP; a standard 16-pixel OK icon
// serves as the glyph. The button has no parent until the grid puts it on the window.
TCmButton* makeButton(Look look, const QString& caption) {
  auto* b = new TCmButton(caption);
  b->setFixedSize(100, 25);
  b->setFlat(look != Look::classic);
  b->setXPEffect(look == Look::xp);
  b->setGlyph(QApplication::style()->standardIcon(QStyle::SP_DialogOkButton).pixmap(16).toImage());
  return b;
}

}  // namespace

// Row 0 holds the five state headings in columns 1..5, rows 1..3 the three looks, and the last two
// rows the speed buttons, enabled and then disabled.
TEST(Screenshots, Buttons) {
  QDir().mkpath(shotsFolder());
  QWidget window;
  window.setWindowTitle(QStringLiteral("Botões"));
  auto* grid = new QGridLayout(&window);
  const char* states[] = {"normal", "desabilitado", "com foco", "sob o ponteiro", "pressionado"};
  for (int s = 0; s < 5; ++s) grid->addWidget(new QLabel(QString::fromUtf8(states[s])), 0, s + 1);
  const std::pair<Look, const char*> looks[] = {
      {Look::classic, "clássico"}, {Look::flat, "plano"}, {Look::xp, "XP"}};
  std::vector<TCmButton*> focused;
  std::vector<TCmButton*> hovered;
  int row = 1;
  for (const auto& [look, name] : looks) {
    grid->addWidget(new QLabel(QString::fromUtf8(name)), row, 0);
    // Column s picks the state: 0 stays normal, 1 is disabled, 2 waits for focus, 3 waits for the
    // pointer and 4 is held down.
    for (int s = 0; s < 5; ++s) {
      TCmButton* b = makeButton(look, QStringLiteral("&Gravar"));
      grid->addWidget(b, row, s + 1);
      if (s == 1) b->setEnabled(false);
      // One button per look is collected for focus and one for hover, so both vectors hold three
      // entries and the shot loop makes three files.
      if (s == 2) focused.push_back(b);
      if (s == 3) hovered.push_back(b);
      if (s == 4) b->setDown(true);
    }
    ++row;
  }
  grid->addWidget(new QLabel(QStringLiteral("speed")), row, 0);
  const TCmIcon icons[] = {TCmIcon::bcRed, TCmIcon::bcYellow, TCmIcon::bcBlue, TCmIcon::bcBlack,
                           TCmIcon::bcGreen};
  for (int i = 0; i < 5; ++i) {
    auto* speed = new TCmSpeedButton;
    speed->setText(QString::number(i + 1));
    speed->setCmIcon(icons[i]);
    // Each speed button in the enabled row gets one of the five colour icons, with its glyph right
    // of the number.
    speed->setGlyphLayout(TButtonLayout::blGlyphRight);
    speed->setFixedSize(40, 24);
    grid->addWidget(speed, row, i + 1, Qt::AlignLeft);
  }
  ++row;
  grid->addWidget(new QLabel(QStringLiteral("desabilitado")), row, 0);
  for (int i = 0; i < 5; ++i) {
    auto* speed = new TCmSpeedButton;
    speed->setText(QString::number(i + 1));
    speed->setCmIcon(icons[i]);
    // In the disabled row, buttons 2 and 4 (i = 1 and 3) are flat, so both looks appear disabled.
    speed->setFlat(i % 2 == 1);
    speed->setFixedSize(40, 24);
    speed->setEnabled(false);
    grid->addWidget(speed, row, i + 1, Qt::AlignLeft);
  }
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  // Focus shows only in the active window; without a window manager it may not become
  // active, and the shots then show no focus.
  window.activateWindow();
  QApplication::setActiveWindow(&window);
  // Prints instead of failing, so the shots are still saved, only without focus.
  if (!QTest::qWaitForWindowActive(&window)) std::printf("Buttons: the window is not active\n");

  // One focused button per shot; the hovered ones under the pointer in turn.
  for (size_t i = 0; i < focused.size(); ++i) {
    focused[i]->setFocus();
    // (50,12) is near the middle of a 100-by-25 button; the pointer moves to this shot's look
    // while the others are left unhovered.
    QTest::mouseMove(hovered[i], QPoint(50, 12));
    // Lets the focus and hover repaints happen before the window is grabbed.
    QCoreApplication::processEvents();
    save(window, (std::string("buttons_") + std::to_string(i)).c_str());
  }

  // A second shot shows the dialog's own buttons, with Cancel disabled and OK focused, next to an
  // edit in its area.
  TClsCustomDialog dialog;
  dialog.setCaption(QStringLiteral("Confirmar"));
  auto* e = new QLineEdit(dialog.pnArea);
  e->move(10, 10);
  dialog.resize(320, 120);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  QApplication::setActiveWindow(&dialog);
  if (!QTest::qWaitForWindowActive(&dialog)) std::printf("Buttons: the dialog is not active\n");
  dialog.btnCancel->setEnabled(false);
  dialog.btnOK->setFocus();
  QCoreApplication::processEvents();
  save(dialog, "custom_dialog_buttons");
}
