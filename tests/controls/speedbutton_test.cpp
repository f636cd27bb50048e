// TCmSpeedButton: icons, following its focus control, the shortcut that focuses the
// control and the click that sends it the Ctrl+Enter command.
#include "ButtonsTestSupport.h"

#include <QPalette>

using namespace buttons_test;

namespace {

// Two companion edits and a plain edit in one window; the button starts unattached.
class SpeedFixture : public ::testing::Test {
 protected:
  // The edits sit at x = 100 so that a 24-pixel button placed 2 px to their left still fits inside
  // the window; the button gets the caption "1" so that later checks can show whether a shortcut
  // leaves the caption alone.
  void SetUp() override {
    window.resize(400, 200);
    first = new CompanionEdit(&window);
    first->setObjectName(QStringLiteral("first"));
    first->setGeometry(100, 20, 120, 24);
    second = new CompanionEdit(&window);
    second->setObjectName(QStringLiteral("second"));
    second->setGeometry(100, 80, 120, 24);
    plain = new QLineEdit(&window);
    plain->setObjectName(QStringLiteral("plain"));
    plain->setGeometry(100, 140, 120, 24);
    button = new TCmSpeedButton(&window);
    button->setText(QStringLiteral("1"));
  }

  // The window is the parent of every widget below, so Qt deletes them with it; after a test
  // deletes first or button, the fixture's raw pointer to it dangles and must not be used again.
  QWidget window;
  CompanionEdit* first;
  CompanionEdit* second;
  QLineEdit* plain;
  TCmSpeedButton* button;
};

// The ButtonText colour of the palette is what these tests read as the font colour that an icon
// sets.
QColor fontColour(const QWidget& w) { return w.palette().color(QPalette::ButtonText); }

}  // namespace

// Each resource holds two images side by side: the checks take columns 0 to 14 as the up image and
// columns 15 to 29 as the disabled image, each 21 rows high.
TEST(SpeedButtonIcons, TheFiveResourcesAreTwoImagesOfSixteenColours) {
  // The loop keeps the up images seen so far, so each icon is compared with all before it; the
  // fifth icon makes four comparisons.
  std::vector<QImage> ups;
  for (const char* name :
       {"SPEEDBTNRED", "SPEEDBTNYELLOW", "SPEEDBTNBLUE", "SPEEDBTNBLACK", "SPEEDBTNGREEN"}) {
    const QImage image = SpeedButtonResource(QString::fromLatin1(name));
    ASSERT_FALSE(image.isNull()) << name;
    EXPECT_EQ(image.size(), QSize(31, 21)) << name;
    EXPECT_LE(image.colorCount(), 16) << name;
    EXPECT_FALSE(image.hasAlphaChannel()) << name;
    // Up and disabled images differ; all up images differ from each other.
    EXPECT_NE(image.copy(0, 0, 15, 21), image.copy(15, 0, 15, 21)) << name;
    for (const QImage& other : ups) EXPECT_NE(image.copy(0, 0, 15, 21), other) << name;
    ups.push_back(image.copy(0, 0, 15, 21));
  }
  // An unknown name gives a null image and raises no error.
  EXPECT_TRUE(SpeedButtonResource(QStringLiteral("SPEEDBTNPINK")).isNull());
}

TEST(SpeedButtonIcons, EachIconSetsGlyphAndFontColour) {
  // Each row links an icon value to the resource it must load and the ButtonText colour it must
  // set.
  struct Case {
    TCmIcon icon;
    const char* resource;
    QColor colour;
  } cases[] = {
      {TCmIcon::bcRed, "SPEEDBTNRED", QColor(255, 0, 0)},
      {TCmIcon::bcYellow, "SPEEDBTNYELLOW", QColor(255, 255, 0)},
      {TCmIcon::bcBlue, "SPEEDBTNBLUE", QColor(0, 0, 255)},
      {TCmIcon::bcBlack, "SPEEDBTNBLACK", QColor(0, 0, 0)},
      {TCmIcon::bcGreen, "SPEEDBTNGREEN", QColor(0, 255, 0)},
  };
  for (const Case& c : cases) {
    // A new button for each case keeps one case's glyph or colour from carrying into the next.
    TCmSpeedButton button;
    button.setCmIcon(c.icon);
    EXPECT_EQ(button.Glyph(), SpeedButtonResource(QString::fromLatin1(c.resource))) << c.resource;
    EXPECT_EQ(fontColour(button), c.colour) << c.resource;
    // The 15×21 size of each glyph image matches the halves compared in the resource test.
    EXPECT_EQ(button.ButtonGlyph().ImageSize(), QSize(15, 21)) << c.resource;
  }
}

// Custom is the default icon, and choosing it again leaves the glyph and colour alone: first none,
// then a glyph and palette set by hand, then the glyph and colour of the icon chosen before it.
TEST(SpeedButtonIcons, CustomKeepsGlyphAndFontColour) {
  TCmSpeedButton button;
  EXPECT_EQ(button.CmIcon(), TCmIcon::bcCustom);
  const QColor before = fontColour(button);
  button.setCmIcon(TCmIcon::bcCustom);
  EXPECT_TRUE(button.Glyph().isNull());
  EXPECT_EQ(fontColour(button), before);

  const QImage own = squareGlyph(10, 10, {Qt::magenta, Qt::gray});
  button.setGlyph(own);
  QPalette pal = button.palette();
  pal.setColor(QPalette::ButtonText, QColor(0, 128, 128));
  button.setPalette(pal);
  // Choosing custom again after the hand-set glyph and palette must not overwrite either of them.
  button.setCmIcon(TCmIcon::bcCustom);
  EXPECT_EQ(button.Glyph(), own);
  EXPECT_EQ(fontColour(button), QColor(0, 128, 128));
  // After a colour, custom keeps that colour's icon.
  button.setCmIcon(TCmIcon::bcGreen);
  button.setCmIcon(TCmIcon::bcCustom);
  EXPECT_EQ(button.Glyph(), SpeedButtonResource(QStringLiteral("SPEEDBTNGREEN")));
  EXPECT_EQ(fontColour(button), QColor(0, 255, 0));
}

// A NoFocus policy means that clicking the button never moves the keyboard focus away from its
// control.
TEST(SpeedButton, CreatedBoldUnderlinedWithTwoImagesAndNoFocus) {
  TCmSpeedButton button;
  EXPECT_TRUE(button.font().bold());
  EXPECT_TRUE(button.font().underline());
  EXPECT_EQ(button.NumGlyphs(), 2);
  EXPECT_EQ(button.Spacing(), 0);
  EXPECT_FALSE(button.Flat());
  EXPECT_EQ(button.focusPolicy(), Qt::NoFocus);
  EXPECT_EQ(FindCommonProperties(&button), &button.CommonProperties());
}

// Attaching from the companion's side makes the button follow that control.
TEST_F(SpeedFixture, ACompanionWithoutGlyphShowsTheBlackIconRightOfItsCaption) {
  first->setCmSpeedButton(button);
  EXPECT_EQ(button->FocusControl(), first);
  // The button is a square with the edit's height, placed 2 px left of the edit: x = 100 − 24 − 2
  // = 74, at the edit's y of 20.
  EXPECT_EQ(button->geometry(), QRect(100 - 24 - 2, 20, 24, 24));
  EXPECT_EQ(button->CmIcon(), TCmIcon::bcBlack);
  EXPECT_EQ(button->Glyph(), SpeedButtonResource(QStringLiteral("SPEEDBTNBLACK")));
  EXPECT_EQ(button->GlyphLayout(), TButtonLayout::blGlyphRight);
  EXPECT_TRUE(button->Flat());
  EXPECT_TRUE(button->AutoSize());

  // Drawn: the triangle's top edge (a run of 9 black pixels) is the right-most black,
  // and the caption's black lies left of it.
  button->resize(60, 24);
  // The scan keeps the last black run of exactly 9 pixels that it finds, in row order and then
  // column order.
  const QImage image = grabbed(*button);
  int runStart = -1;
  int runEnd = -1;
  int leftmostBlack = image.width();
  for (int y = 0; y < image.height(); ++y) {
    int run = 0;
    for (int x = 0; x < image.width(); ++x) {
      const bool black = image.pixelColor(x, y) == QColor(Qt::black);
      if (black) leftmostBlack = std::min(leftmostBlack, x);
      run = black ? run + 1 : 0;
      // A run is counted only when it has exactly nine pixels, so the pixel after it must be
      // non-black or past the edge; its start is then x − 8.
      if (run == 9 && (x + 1 == image.width() || image.pixelColor(x + 1, y) != QColor(Qt::black))) {
        runStart = x - 8;
        runEnd = x;
      }
    }
  }
  ASSERT_GE(runStart, 0);
  // The caption's left-most black has to lie more than 2 px left of the triangle's edge, so it is
  // clearly separate from the icon.
  EXPECT_LT(leftmostBlack, runStart - 2);
  // Every pixel right of the run, in any row, must be non-black; this shows the triangle is the
  // right-most part drawn.
  for (int y = 0; y < image.height(); ++y)
    for (int x = runEnd + 1; x < image.width(); ++x)
      EXPECT_NE(image.pixelColor(x, y), QColor(Qt::black)) << x << "," << y;
}

TEST_F(SpeedFixture, ACompanionWithAGlyphKeepsIt) {
  const QImage own = squareGlyph(10, 10, {Qt::red, Qt::gray});
  button->setGlyph(own);
  first->setCmSpeedButton(button);
  EXPECT_EQ(button->Glyph(), own);
  EXPECT_EQ(button->CmIcon(), TCmIcon::bcCustom);
  EXPECT_EQ(button->GlyphLayout(), TButtonLayout::blGlyphLeft);
}

TEST_F(SpeedFixture, TheButtonFollowsItsControlsEnablingAndMoves) {
  QFont font = first->font();
  font.setFamily(QStringLiteral("Courier"));
  font.setPointSize(15);
  first->setFont(font);
  // Linking the button copies the control's font family and size but keeps the button's own bold
  // style.
  button->setFocusControl(first);
  EXPECT_EQ(button->font().pointSize(), 15);
  EXPECT_EQ(button->font().family(), first->font().family());
  EXPECT_TRUE(button->font().bold());

  // The button starts 40 px left of first, at (60,20) against (100,20); each move keeps that
  // offset, so a control at (130,50) puts the button at (90,50) and one at (100,60) puts it at
  // (60,60).
  button->move(60, 20);
  first->setEnabled(false);
  EXPECT_FALSE(button->isEnabled());
  first->setEnabled(true);
  EXPECT_TRUE(button->isEnabled());
  // Moves of a hidden control reach the button when it is shown; later ones at once.
  first->move(130, 50);
  // The move made while the window was hidden reaches the button only here, when the window is
  // shown.
  showAndActivate(window);
  EXPECT_EQ(button->pos(), QPoint(90, 50));
  first->move(100, 60);
  EXPECT_EQ(button->pos(), QPoint(60, 60));

  // Given another control: the old one is no longer followed and forgets the button.
  first->setCmSpeedButton(button);
  ASSERT_EQ(first->CmSpeedButton(), button);
  button->setFocusControl(second);
  EXPECT_EQ(first->CmSpeedButton(), nullptr);
  // When the hook list is gone, the old control no longer passes enabling or moves to the button.
  EXPECT_FALSE(first->CommonProperties().HasHookList());
  EXPECT_TRUE(second->CommonProperties().HasHookList());
  first->setEnabled(false);
  // Disabling the old control no longer disables the button; only second does now.
  EXPECT_TRUE(button->isEnabled());
  second->setEnabled(false);
  EXPECT_FALSE(button->isEnabled());

  // A control with no common properties is followed by nothing but shortcut and click.
  button->setFocusControl(plain);
  EXPECT_FALSE(second->CommonProperties().HasHookList());
  EXPECT_EQ(button->FocusControl(), plain);
}

TEST_F(SpeedFixture, RemovingEitherSideLeavesNoDanglingReference) {
  button->setShortCut(QKeySequence(Qt::CTRL | Qt::Key_1));
  button->setFocusControl(first);
  // Deleting the control clears FocusControl, so the click that follows has no pointer to follow.
  delete first;
  EXPECT_EQ(button->FocusControl(), nullptr);
  QTest::mouseClick(button, Qt::LeftButton);  // no control: nothing to send

  button->setFocusControl(second);
  ASSERT_TRUE(second->CommonProperties().HasHookList());
  // Deleting the button removes its hook from second, so the enabling and move on second that
  // follow have no button to reach.
  delete button;
  EXPECT_FALSE(second->CommonProperties().HasHookList());
  second->setEnabled(false);
  second->move(10, 10);
}

TEST_F(SpeedFixture, TheShortcutFocusesTheControlWhileItCanTakeTheFocus) {
  button->setFocusControl(first);
  button->setShortCut(QKeySequence(Qt::CTRL | Qt::Key_1));
  // The shortcut's text becomes both the hint and the tooltip, while the caption stays "1".
  EXPECT_EQ(ControlHint(button), QStringLiteral("Ctrl+1"));
  EXPECT_EQ(button->toolTip(), QStringLiteral("Ctrl+1"));
  EXPECT_EQ(button->text(), QStringLiteral("1"));
  showAndActivate(window);
  plain->setFocus();
  // The key goes to plain, yet it still moves the focus to first, so the shortcut is not tied to
  // the widget that has the focus.
  QTest::keyClick(plain, Qt::Key_1, Qt::ControlModifier);
  EXPECT_EQ(window.focusWidget(), first);

  // Not while the control is disabled or hidden.
  for (const bool hide : {false, true}) {
    plain->setFocus();
    if (hide)
      first->hide();
    else
      first->setEnabled(false);
    QTest::keyClick(plain, Qt::Key_1, Qt::ControlModifier);
    EXPECT_EQ(window.focusWidget(), plain) << hide;
    first->setEnabled(true);
    first->show();
  }

  // The shortcut goes with the button to its next control.
  button->setFocusControl(second);
  plain->setFocus();
  QTest::keyClick(plain, Qt::Key_1, Qt::ControlModifier);
  EXPECT_EQ(window.focusWidget(), second);

  // A new shortcut replaces the old one; none empties the caption.
  button->setShortCut(QKeySequence(Qt::ALT | Qt::Key_2));
  plain->setFocus();
  QTest::keyClick(plain, Qt::Key_1, Qt::ControlModifier);
  EXPECT_EQ(window.focusWidget(), plain);
  QTest::keyClick(plain, Qt::Key_2, Qt::AltModifier);
  EXPECT_EQ(window.focusWidget(), second);
  // An empty sequence removes the shortcut and also clears the caption that it set.
  button->setShortCut(QKeySequence());
  EXPECT_EQ(button->text(), QString());
  plain->setFocus();
  QTest::keyClick(plain, Qt::Key_2, Qt::AltModifier);
  EXPECT_EQ(window.focusWidget(), plain);
}

TEST_F(SpeedFixture, AClickSendsTheCtrlEnterCommandAfterOnClick) {
  // This geometry puts the button clear of the edits, so the click lands only on the button.
  button->setGeometry(10, 20, 30, 24);
  button->setFocusControl(first);
  std::vector<std::string> order;
  // OnClick receives the button as sender and must run before the command reaches the control.
  button->OnClick = [&](QObject* sender) {
    EXPECT_EQ(sender, button);
    order.push_back("OnClick");
  };
  first->onCommand = [&] { order.push_back("command"); };
  showAndActivate(window);
  plain->setFocus();
  QTest::mouseClick(button, Qt::LeftButton);
  // Only the focus control gets the command: first counts 1 and second stays at 0.
  EXPECT_EQ(first->commands, 1);
  EXPECT_EQ(second->commands, 0);
  EXPECT_EQ(order, (std::vector<std::string>{"OnClick", "command"}));
  EXPECT_EQ(window.focusWidget(), plain);  // the button never takes the focus

  // Disabling the control also disables the button, so this click does nothing and the count stays
  // at 1.
  first->setEnabled(false);
  QTest::mouseClick(button, Qt::LeftButton);  // disabled with its control
  EXPECT_EQ(first->commands, 1);
}

// The red icon's up image contains pure red; its disabled image contains none, but does contain
// mid grey (128,128,128).
TEST(SpeedButtonDrawing, DisabledShowsTheIconsSecondImage) {
  TCmSpeedButton button;
  button.resize(24, 24);
  button.setCmIcon(TCmIcon::bcRed);
  // findColour returns (−1,−1) when the colour is nowhere in the image.
  EXPECT_NE(findColour(grabbed(button), QColor(255, 0, 0)), QPoint(-1, -1));
  button.setEnabled(false);
  const QImage disabled = grabbed(button);
  EXPECT_EQ(findColour(disabled, QColor(255, 0, 0)), QPoint(-1, -1));
  EXPECT_NE(findColour(disabled, QColor(128, 128, 128)), QPoint(-1, -1));
}
