// TCmButton: which Enter keys click it, the hover flag, focus on mouse entry and what
// its drawing shows.
#include "ButtonsTestSupport.h"

#include "controls/CmImage.h"
#include "forms/CmCustomDialog.h"
#include "forms/CmForm.h"
#include "forms/CmSpockForm.h"

#include <QCursor>
#include <QPalette>
#include <QScreen>
#include <QVBoxLayout>

using namespace buttons_test;

namespace {

// An edit, the button under test and an edit after it.
class ButtonForm : public TClsForm {
 public:
  // The three widgets are added in this order, so the focus chain runs before, button, after; the
  // focusAfter column of the key table depends on it, with Shift+Enter going back to "before" and
  // a non-clicking Enter going on to "after".
  ButtonForm() {
    auto* layout = new QVBoxLayout(ClientArea());
    before = new QLineEdit;
    before->setObjectName(QStringLiteral("before"));
    button = new TCmButton(QStringLiteral("&Gravar"));
    button->setObjectName(QStringLiteral("button"));
    after = new QLineEdit;
    after->setObjectName(QStringLiteral("after"));
    layout->addWidget(before);
    layout->addWidget(button);
    layout->addWidget(after);
  }
  QLineEdit* before;
  TCmButton* button;
  QLineEdit* after;
};

// Returns an empty name when nothing has focus, so a failed expectation prints a mismatch instead
// of dereferencing null.
QString focusedName(QWidget& w) {
  QWidget* f = w.focusWidget();
  return f ? f->objectName() : QString();
}

// The face colour the XP look is expected to paint while a button is highlighted; the hover and
// focus tests compare single pixels against it.
const QColor kXPHighlight(199, 207, 220);

}  // namespace

// Read across a row: with ctrlEnterToClick off, Return, Ctrl+Return and keypad Enter all click,
// Shift+Return moves back and Alt+Return moves on; with it on, plain Return moves on instead of
// clicking and Ctrl+Shift+Return neither clicks nor moves.
TEST(ButtonKeys, WhichEnterClicksTheButton) {
  struct Case {
    bool ctrlEnterToClick;
    bool isDefault;
    const char* focus;
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    bool clicked;
    const char* focusAfter;  // Enter that does not click moves on as Tab does
  } cases[] = {
      {false, false, "button", Qt::Key_Return, Qt::NoModifier, true, "button"},
      {false, false, "button", Qt::Key_Return, Qt::ControlModifier, true, "button"},
      {false, false, "button", Qt::Key_Enter, Qt::KeypadModifier, true, "button"},
      {false, false, "button", Qt::Key_Return, Qt::ShiftModifier, false, "before"},
      {true, false, "button", Qt::Key_Return, Qt::NoModifier, false, "after"},
      {true, false, "button", Qt::Key_Return, Qt::ControlModifier, true, "button"},
      {true, false, "button", Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier, true,
       "button"},
      {true, false, "button", Qt::Key_Return, Qt::ShiftModifier, false, "before"},
      {true, false, "button", Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier, false,
       "button"},
      {false, false, "button", Qt::Key_Return, Qt::AltModifier, false, "after"},
      // From an edit only the default button answers.
      {false, false, "before", Qt::Key_Return, Qt::ControlModifier, false, "before"},
      {false, true, "before", Qt::Key_Return, Qt::NoModifier, true, "before"},
      {false, true, "before", Qt::Key_Return, Qt::ControlModifier, true, "before"},
      {false, true, "before", Qt::Key_Return, Qt::ShiftModifier, false, "after"},
      {true, true, "before", Qt::Key_Return, Qt::NoModifier, false, "button"},
      {true, true, "before", Qt::Key_Return, Qt::ControlModifier, true, "before"},
  };
  for (const Case& c : cases) {
    // A fresh form for each case, so the default flag and the focus of one case cannot carry into
    // the next.
    ButtonForm form;
    form.button->setCtrlEnterToClick(c.ctrlEnterToClick);
    form.button->setDefault(c.isDefault);
    // Keys and focus only reach widgets of a shown, active window.
    showAndActivate(form);
    // The spy starts after showing, so it counts only clicks caused by the key below.
    QSignalSpy clicked(form.button, &QAbstractButton::clicked);
    // Looks the widget up by the object names set in ButtonForm; a name not in the form gives null
    // here.
    QWidget* focus = form.findChild<QWidget*>(QString::fromLatin1(c.focus));
    focus->setFocus();
    QTest::keyClick(focus, c.key, c.mods);
    // The cases have no names, so the flags and the modifier bits (as an int) identify a failing
    // row.
    const std::string label = std::string(c.focus) + " ctrlEnterToClick " +
                              std::to_string(c.ctrlEnterToClick) + " default " +
                              std::to_string(c.isDefault) + " mods " + std::to_string(int(c.mods));
    EXPECT_EQ(clicked.count(), c.clicked ? 1 : 0) << label;
    EXPECT_EQ(focusedName(form), QString::fromLatin1(c.focusAfter)) << label;
  }
}

// The disabled default button cannot take focus either, so Return in "before" moves past it to
// "after" without a click.
TEST(ButtonKeys, ADisabledDefaultButtonIsNotClicked) {
  ButtonForm form;
  form.button->setDefault(true);
  form.button->setEnabled(false);
  showAndActivate(form);
  QSignalSpy clicked(form.button, &QAbstractButton::clicked);
  form.before->setFocus();
  QTest::keyClick(form.before, Qt::Key_Return);
  EXPECT_EQ(clicked.count(), 0);
  EXPECT_EQ(focusedName(form), QStringLiteral("after"));
}

// Escape pressed while the OK button itself has focus still clicks Cancel, and never OK.
TEST(ButtonKeys, EscapeOnAFocusedButtonStillReachesTheCancelButton) {
  TClsCustomDialog dialog;
  showAndActivate(dialog);
  QSignalSpy ok(dialog.btnOK, &QAbstractButton::clicked);
  QSignalSpy cancel(dialog.btnCancel, &QAbstractButton::clicked);
  dialog.btnOK->setFocus();
  QTest::keyClick(dialog.btnOK, Qt::Key_Escape);
  EXPECT_EQ(cancel.count(), 1);
  EXPECT_EQ(ok.count(), 0);
}

// With ctrlEnterToClick on, neither Return nor Shift+Return clicks, Ctrl+Return does, and Space
// clicks as on any push button; the spy's count therefore goes 0, 1, 2.
TEST(ButtonKeys, OutsideAFrameworkFormTheFocusedButtonKeepsTheRules) {
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* button = new TCmButton(QStringLiteral("OK"));
  layout->addWidget(button);
  button->setCtrlEnterToClick(true);
  showAndActivate(window);
  QSignalSpy clicked(button, &QAbstractButton::clicked);
  button->setFocus();
  QTest::keyClick(button, Qt::Key_Return);
  QTest::keyClick(button, Qt::Key_Return, Qt::ShiftModifier);
  EXPECT_EQ(clicked.count(), 0);
  QTest::keyClick(button, Qt::Key_Return, Qt::ControlModifier);
  EXPECT_EQ(clicked.count(), 1);
  QTest::keyClick(button, Qt::Key_Space);
  EXPECT_EQ(clicked.count(), 2);
}

namespace {

// A flat XP button between two edits, at known places for the pointer.
class HoverFixture : public ::testing::Test {
 protected:
  // The button covers (10,50) to (110,75) and the image covers (150,50) to (250,100), so
  // pointAtButton's (50,12) is inside the button and pointAway's point is on a widget clear of it.
  void SetUp() override {
    window.resize(300, 120);
    edit = new QLineEdit(&window);
    edit->setGeometry(10, 10, 100, 24);
    button = new TCmButton(QStringLiteral("Novo"), &window);
    button->setGeometry(10, 50, 100, 25);
    button->setFlat(true);
    button->setXPEffect(true);
    away = new TCmImage(&window);
    away->setGeometry(150, 50, 100, 50);
    // The pointer left by an earlier test must not be over the new window.
    QCursor::setPos(window.screen()->geometry().bottomRight());
    // Delivers the cursor move before the window appears, so no stale enter event reaches the new
    // button.
    QCoreApplication::processEvents();
    showAndActivate(window);
    // Puts the pointer at a known place, so the first pointAtButton is a real entry into the
    // button.
    QTest::mouseMove(away, QPoint(50, 25));
    // With the edit focused, the tests can check that hovering alone does not move focus.
    edit->setFocus();
    ASSERT_FALSE(button->underMouse());
  }

  void pointAtButton() { QTest::mouseMove(button, QPoint(50, 12)); }
  void pointAway() { QTest::mouseMove(away, QPoint(50, 25)); }
  // The XP highlight fills the button's face.
  bool showsHighlight() { return grabbed(*button).pixelColor(8, 12) == kXPHighlight; }

  // The window parents every child made in SetUp and deletes them with itself, so the raw pointers
  // stay valid for exactly one test.
  QWidget window;
  QLineEdit* edit;
  TCmButton* button;
  TCmImage* away;
};

}  // namespace

TEST_F(HoverFixture, TheHoverFrameShowsOnlyWhileThePointerIsOverAnEnabledButton) {
  EXPECT_FALSE(button->Hovered());
  EXPECT_FALSE(showsHighlight());
  pointAtButton();
  EXPECT_TRUE(button->Hovered());
  EXPECT_TRUE(showsHighlight());
  EXPECT_EQ(window.focusWidget(), edit);  // no MouseEnterFocus
  pointAway();
  EXPECT_FALSE(button->Hovered());
  EXPECT_FALSE(showsHighlight());

  // A disabled button gets no hover flag and no highlight, even when the pointer enters it.
  button->setEnabled(false);
  pointAtButton();
  EXPECT_FALSE(button->Hovered());
  EXPECT_FALSE(showsHighlight());
  // Moving away first makes the next pointAtButton a fresh entry; with the pointer already on the
  // button there would be no enter to react to.
  pointAway();

  // Disabled under the pointer: the frame goes at once.
  button->setEnabled(true);
  pointAtButton();
  ASSERT_TRUE(button->Hovered());
  // The pointer is still over the button, so the frame drops because the button was disabled, not
  // because the pointer left.
  button->setEnabled(false);
  EXPECT_FALSE(button->Hovered());
  EXPECT_FALSE(showsHighlight());
}

TEST_F(HoverFixture, FocusingAnotherControlRemovesTheHoverFrame) {
  pointAtButton();
  // Clicks at the same point as pointAtButton, so the pointer never leaves and the hover flag is
  // still set when focus moves away.
  QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(50, 12));
  ASSERT_EQ(window.focusWidget(), button);
  ASSERT_TRUE(button->Hovered());
  edit->setFocus();
  EXPECT_FALSE(button->Hovered());
  EXPECT_FALSE(showsHighlight());
}

// Turning off flat leaves the button unhovered even after the pointer enters it.
TEST_F(HoverFixture, AButtonThatIsNotFlatIsNeverHovered) {
  button->setFlat(false);
  EXPECT_FALSE(button->Hovered());
  pointAtButton();
  EXPECT_FALSE(button->Hovered());
}

TEST_F(HoverFixture, MouseEnterFocusFocusesAnEnabledVisibleButton) {
  button->setMouseEnterFocus(true);
  // The button is disabled first to show that entering a disabled button leaves focus on the edit.
  button->setEnabled(false);
  pointAtButton();
  EXPECT_EQ(window.focusWidget(), edit);
  // Leaving and coming back gives the enabled button a new entry, which is what moves the focus.
  pointAway();
  button->setEnabled(true);
  pointAtButton();
  EXPECT_EQ(window.focusWidget(), button);
  EXPECT_TRUE(showsHighlight());
}

// Runs once for the classic look and once for the flat look, locating the glyph by its first red
// pixel; (-1,-1) is the not-found value the tests compare against.
TEST(ButtonDrawing, PressedMovesTheFaceOneToTheRightAndDown) {
  for (const bool flat : {false, true}) {
    TCmButton button;
    button.setFlat(flat);
    button.setGlyph(squareGlyph(12, 12, {Qt::red}));
    const QPoint up = findColour(grabbed(button), Qt::red);
    button.setDown(true);
    const QPoint down = findColour(grabbed(button), Qt::red);
    ASSERT_NE(up, QPoint(-1, -1));
    // (1,1) between the first red pixel up and down means the whole face moved one pixel right and
    // one pixel down.
    EXPECT_EQ(down - up, QPoint(1, 1)) << flat;
  }
}

TEST(ButtonDrawing, ADisabledButtonShowsEmbossedGlyphAndCaption) {
  TCmButton button(QStringLiteral("Excluir"));
  button.resize(140, 30);
  button.setFlat(true);
  button.setGlyph(squareGlyph(24, 24, {Qt::red}));  // red on 2..21
  // The emboss colours are those of an enabled button.
  const QPalette palette = QApplication::palette();
  // Grabbing the enabled button first proves the red glyph and the ButtonText caption are drawn,
  // so their absence after disabling means they were replaced.
  const QImage enabled = grabbed(button);
  EXPECT_NE(findColour(enabled, Qt::red), QPoint(-1, -1));
  EXPECT_NE(findColour(enabled, palette.color(QPalette::ButtonText)), QPoint(-1, -1));

  button.setEnabled(false);
  const QImage disabled = grabbed(button);
  EXPECT_EQ(findColour(disabled, Qt::red), QPoint(-1, -1));
  // The glyph's shape in shadow with its highlight below and right; the caption in both.
  const QPoint shape = findColour(disabled, palette.color(QPalette::Dark));
  ASSERT_NE(shape, QPoint(-1, -1));
  // The red square is 20 pixels wide (2..21), so offset 19 is the shadow's last pixel and offset
  // 20 falls on the highlight drawn one pixel lower and further right.
  EXPECT_EQ(disabled.pixel(shape + QPoint(19, 19)), palette.color(QPalette::Dark).rgb());
  EXPECT_EQ(disabled.pixel(shape + QPoint(20, 20)), palette.color(QPalette::Light).rgb());
  // The caption, right of the glyph, in shadow (its edges smoothed into the face).
  const QColor dark = palette.color(QPalette::Dark);
  // Counts near-Dark pixels, with a summed channel difference under 24, because the smoothed
  // caption edges are not exactly the Dark colour.
  int shadowPixels = 0;
  for (int y = 0; y < disabled.height(); ++y) {
    // Starting 24 to the right of the shadow's corner skips the glyph's shadow and highlight,
    // which end at offset 20, so only caption pixels are counted.
    for (int x = shape.x() + 24; x < disabled.width(); ++x) {
      const QColor c = disabled.pixelColor(x, y);
      if (std::abs(c.red() - dark.red()) + std::abs(c.green() - dark.green()) +
              std::abs(c.blue() - dark.blue()) <
          24)
        ++shadowPixels;
    }
  }
  // More than 10 such pixels shows that caption text is drawn in shadow, and the next check shows
  // none of it is left in ButtonText.
  EXPECT_GT(shadowPixels, 10);
  EXPECT_EQ(findColour(disabled, palette.color(QPalette::ButtonText)), QPoint(-1, -1));
}

TEST(ButtonDrawing, XPNavyCaptionAndFrameWhileFocused) {
  QWidget window;
  auto* button = new TCmButton(QStringLiteral("Sair"), &window);
  button->setFlat(true);
  button->setXPEffect(true);
  auto* edit = new QLineEdit(&window);
  edit->move(0, 40);
  showAndActivate(window);
  edit->setFocus();
  // While the edit has focus, the button shows no navy anywhere.
  EXPECT_EQ(findColour(grabbed(*button), QColor(Qt::darkBlue)), QPoint(-1, -1));
  button->setFocus();
  const QImage focused = grabbed(*button);
  // Focus alone paints the XP face colour, with the navy frame's top edge at row 2.
  EXPECT_EQ(focused.pixelColor(8, 12), kXPHighlight);
  EXPECT_EQ(focused.pixelColor(50, 2), QColor(Qt::darkBlue));  // the rounded frame's top
  EXPECT_NE(findColour(focused, QColor(Qt::darkBlue)), QPoint(-1, -1));
}

TEST(ButtonDrawing, AClassicFocusedButtonHasAFrameAndAFocusRectangle) {
  QWidget window;
  auto* button = new TCmButton(QStringLiteral("OK"), &window);
  auto* edit = new QLineEdit(&window);
  edit->move(0, 40);
  showAndActivate(window);
  // The frame colour is read from the button's palette, so the check follows whatever style the
  // run uses.
  const QRgb frame = button->palette().color(QPalette::Shadow).rgb();
  edit->setFocus();
  // A pixel on the left edge differs from the frame colour without focus and equals it with focus,
  // so the dark frame is drawn only for focus.
  EXPECT_NE(grabbed(*button).pixel(0, 12), frame);
  button->setFocus();
  const QImage focused = grabbed(*button);
  EXPECT_EQ(focused.pixel(0, 12), frame);
  // Dotted: every other pixel of the rectangle inset 4.
  const QRgb dot = button->palette().color(QPalette::ButtonText).rgb();
  const bool even = focused.pixel(4, 10) == dot;
  // The two vertically adjacent pixels differ in whether they are dots, and the next line requires
  // one of them to be a dot; together they rule out both a solid line and no line.
  EXPECT_NE(focused.pixel(4, 11) == dot, even);
  EXPECT_TRUE(focused.pixel(4, 10) == dot || focused.pixel(4, 11) == dot);
}

// A new button is 100 wide with every option off, a Margin of -1 and a Spacing of 4.
TEST(Button, CreatedOneHundredWideWithCommonProperties) {
  TCmButton button;
  EXPECT_EQ(button.width(), 100);
  EXPECT_FALSE(button.Flat());
  EXPECT_FALSE(button.XPEffect());
  EXPECT_FALSE(button.MouseEnterFocus());
  EXPECT_FALSE(button.CtrlEnterToClick());
  EXPECT_EQ(button.Margin(), -1);
  EXPECT_EQ(button.Spacing(), 4);
  // FindCommonProperties finds the same object the control's own accessor returns, for a button
  // and for an image.
  EXPECT_EQ(FindCommonProperties(&button), &button.CommonProperties());
  TCmImage image;
  EXPECT_EQ(FindCommonProperties(&image), &image.CommonProperties());
}

// Both the dialog's OK and Cancel buttons and the form's Options and Close buttons must come flat,
// with the XP effect, at 86 by 24.
TEST(Button, TheBaseWindowsUseFlatXPButtons) {
  TClsCustomDialog dialog;
  TClsSpockForm form;
  for (TCmButton* b : {dialog.btnOK, dialog.btnCancel, form.bbtOptions, form.bbtClose}) {
    EXPECT_TRUE(b->Flat()) << b->objectName().toStdString();
    EXPECT_TRUE(b->XPEffect()) << b->objectName().toStdString();
    EXPECT_EQ(b->size(), QSize(86, 24)) << b->objectName().toStdString();
  }
}

TEST(Image, TellsWhenThePointerEntersAndLeaves) {
  QWidget window;
  window.resize(200, 100);
  auto* image = new TCmImage(&window);
  image->setGeometry(10, 10, 50, 50);
  // A 20-by-20 picture centred in the 50-by-50 image covers about 15..34 on each axis, so (25,25)
  // is green and (2,2) is background.
  QPixmap picture(20, 20);
  picture.fill(Qt::green);
  image->setPicture(picture);
  image->setCenter(true);
  showAndActivate(window);
  // Starts the pointer at (150,80), outside the image, so the move to (25,25) is one entry.
  QTest::mouseMove(&window, QPoint(150, 80));
  QSignalSpy entered(image, &TCmImage::MouseEnter);
  QSignalSpy left(image, &TCmImage::MouseLeave);
  QTest::mouseMove(image, QPoint(25, 25));
  EXPECT_EQ(entered.count(), 1);
  EXPECT_EQ(left.count(), 0);
  QTest::mouseMove(&window, QPoint(150, 80));
  EXPECT_EQ(left.count(), 1);
  EXPECT_EQ(grabbed(*image).pixelColor(25, 25), QColor(Qt::green));
  EXPECT_NE(grabbed(*image).pixelColor(2, 2), QColor(Qt::green));
}
