/*
 * Checks the painted output of the bevel and radio group controls pixel by pixel, and the radio
 * group's column layout and checked-index rules. A palette with a distinct colour per role lets
 * each grabbed pixel name the role that drew it, so at() is compared against those constants. The
 * bevel test reuses one widget, changing shape and style between grabs, then switches to the
 * double border with an OnPaint handler attached. Group builds a captioned two-item radio group,
 * and frameTop gives the row of the frame's top line beside the caption.
 */
#include "forms/FormsTestSupport.h"

#include "controls/CmBevel.h"
#include "controls/CmRadioGroup.h"
#include "controls/CmThinWrappers.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

namespace {

// Colours that tell the roles apart in a grabbed image.
const QColor kBackground(200, 200, 200);
const QColor kShadow(128, 0, 0);      // button shadow
const QColor kHighlight(0, 128, 0);   // button highlight
const QColor kDarkShadow(0, 0, 128);  // 3-D dark shadow
const QColor kLight(128, 128, 0);     // 3-D light
const QColor kWindowFrame(0, 128, 128);

// Each role gets its own colour. Roles that are not set keep the default palette's values, so only
// these six roles can be told apart.
QPalette distinctPalette() {
  QPalette p;
  p.setColor(QPalette::Window, kBackground);
  p.setColor(QPalette::Dark, kShadow);
  p.setColor(QPalette::Light, kHighlight);
  p.setColor(QPalette::Shadow, kDarkShadow);
  p.setColor(QPalette::Midlight, kLight);
  p.setColor(QPalette::WindowText, kWindowFrame);
  return p;
}

// grab() renders the widget at its current size whether or not it is shown, so the bevel is never
// shown.
QImage grabbed(QWidget& w) { return w.grab().toImage(); }

QColor at(const QImage& image, int x, int y) { return image.pixelColor(x, y); }

}  // namespace

// In the 20x12 bevel, x = 19 and y = 11 are the right and bottom edges, and (5,5) lies inside,
// away from every line.
TEST(Bevel, PlatformLinesThenTheDoubleBorder) {
  const int w = 20, h = 12;
  TCmBevel bevel;
  bevel.setPalette(distinctPalette());
  // Background autofill paints Window first, so every pixel a shape leaves untouched reads
  // kBackground.
  bevel.setAutoFillBackground(true);
  bevel.resize(w, h);

  struct Pixel {
    int x, y;
    QColor colour;
  };
  // Each case lists the pixels that tell its shape apart. Lowered puts the shadow top and left and
  // the highlight bottom and right; raised swaps them. A frame draws the two colours as adjacent
  // one-pixel lines, and each single-line shape draws a shadow line and a highlight line beside
  // it.
  struct Case {
    const char* name;
    TBevelShape shape;
    TBevelStyle style;
    std::vector<Pixel> pixels;
  } cases[] = {
      {"lowered box",
       TBevelShape::bsBox,
       TBevelStyle::bsLowered,
       {{0, 5, kShadow},
        {5, 0, kShadow},
        {w - 1, 5, kHighlight},
        {5, h - 1, kHighlight},
        {5, 5, kBackground}}},
      {"raised box",
       TBevelShape::bsBox,
       TBevelStyle::bsRaised,
       {{0, 5, kHighlight}, {5, 0, kHighlight}, {w - 1, 5, kShadow}, {5, h - 1, kShadow}}},
      {"lowered frame",
       TBevelShape::bsFrame,
       TBevelStyle::bsLowered,
       {{0, 5, kShadow},
        {1, 5, kHighlight},
        {w - 2, 5, kShadow},
        {w - 1, 5, kHighlight},
        {5, 5, kBackground}}},
      {"top line",
       TBevelShape::bsTopLine,
       TBevelStyle::bsLowered,
       {{0, 0, kShadow},
        {w - 1, 0, kShadow},
        {w - 1, 1, kHighlight},
        {5, 2, kBackground},
        {0, 5, kBackground}}},
      {"bottom line",
       TBevelShape::bsBottomLine,
       TBevelStyle::bsRaised,
       {{5, h - 2, kHighlight}, {5, h - 1, kShadow}, {5, 0, kBackground}}},
      {"left line",
       TBevelShape::bsLeftLine,
       TBevelStyle::bsLowered,
       {{0, h - 1, kShadow}, {1, 0, kHighlight}, {2, 5, kBackground}}},
      {"right line",
       TBevelShape::bsRightLine,
       TBevelStyle::bsLowered,
       {{w - 2, 0, kShadow}, {w - 1, h - 1, kHighlight}, {0, 5, kBackground}}},
      {"spacer", TBevelShape::bsSpacer, TBevelStyle::bsLowered, {{0, 0, kBackground}}},
  };
  // The same widget is reused, and each grab repaints it with the new shape and style.
  for (const Case& c : cases) {
    bevel.setShape(c.shape);
    bevel.setStyle(c.style);
    const QImage image = grabbed(bevel);
    for (const Pixel& p : c.pixels)
      EXPECT_EQ(at(image, p.x, p.y), p.colour) << c.name << " at " << p.x << ',' << p.y;
  }

  // The double border over a spacer: the lines end one pixel short of their last point.
  bevel.setShape(TBevelShape::bsSpacer);
  // The double border is drawn over a spacer, so the shape itself adds no lines. The dark shadow
  // runs down the left and across the top at inset 1, and the light runs along the bottom and
  // right at w-2 and h-2. In the 20x12 bevel the light line reaches (18,1) but not its last point
  // (18,0).
  bevel.setCtl3DStyle(TCtl3DStyle::csDoubleBorder);
  int paints = 0;
  // OnPaint must be called with the bevel as its sender, and exactly once for the single grab
  // below.
  bevel.OnPaint = [&](QObject* sender) {
    EXPECT_EQ(sender, &bevel);
    ++paints;
  };
  const QImage image = grabbed(bevel);
  EXPECT_EQ(paints, 1);
  const Pixel pixels[] =
      {
          {1, h - 3, kDarkShadow}, {1, 1, kDarkShadow},    {w - 3, 1, kDarkShadow},
          {1, h - 2, kLight},      {w - 2, h - 2, kLight}, {w - 2, 1, kLight},
          {w - 2, 0, kBackground},  // the light line's last point
          {1, h - 1, kBackground}, {0, h - 1, kHighlight}, {5, 5, kBackground},
          {0, 0, kBackground},
      };
  for (const Pixel& p : pixels)
    EXPECT_EQ(at(image, p.x, p.y), p.colour) << "double border at " << p.x << ',' << p.y;
}

namespace {

// The palette matches the bevel's, so frame pixels are identified by colour. The caption has a
// mnemonic ampersand and there are two items.
struct Group {
  TCmRadioGroup group;
  Group() {
    group.setPalette(distinctPalette());
    group.setAutoFillBackground(true);
    group.setCaption("&Opções");
    group.setItems({"Um", "Dois"});
    group.resize(160, 90);
  }
  // The top line lies at half the caption font's height, less one. A 16-pixel font gives row 7.
  int frameTop() const { return group.fontMetrics().height() / 2 - 1; }
};

}  // namespace

// Three states are grabbed from one group: the default etched frame, the flat frame after
// setCtl3D(false), and no frame at all after setDrawBorder(false).
TEST(RadioGroup, DrawBorderDecidesTheFrame) {
  Group g;
  QImage image = grabbed(g.group);
  const int top = g.frameTop(), w = image.width(), h = image.height();
  // midY is halfway between the frame top and the bottom, clear of the caption. For example, a top
  // of 7 and a height of 90 give 48.
  const int midY = (top + h) / 2;
  // Etched: shadow outside, highlight one pixel in, on every side.
  EXPECT_EQ(at(image, 0, midY), kShadow);
  EXPECT_EQ(at(image, 1, midY), kHighlight);
  EXPECT_EQ(at(image, w - 2, midY), kShadow);
  EXPECT_EQ(at(image, w - 1, midY), kHighlight);
  EXPECT_EQ(at(image, w / 2, h - 2), kShadow);
  EXPECT_EQ(at(image, w / 2, h - 1), kHighlight);
  // The caption starts 8 pixels in and covers the top line there.
  EXPECT_EQ(at(image, 7, top), kShadow);
  EXPECT_NE(at(image, 8, top), kShadow);

  g.group.setCtl3D(false);
  image = grabbed(g.group);
  // Without 3-D the frame is a single WindowText line, and the pixel just inside it is background.
  EXPECT_EQ(at(image, 0, midY), kWindowFrame);
  EXPECT_EQ(at(image, 1, midY), kBackground);
  EXPECT_EQ(at(image, w - 1, midY), kWindowFrame);

  g.group.setDrawBorder(false);
  image = grabbed(g.group);
  // (2, top) checks the top line as well, to the left of where the caption would begin.
  for (const QPoint& p : {QPoint(0, midY), QPoint(1, midY), QPoint(w - 1, midY),
                          QPoint(w / 2, h - 1), QPoint(2, top)})
    EXPECT_EQ(at(image, p.x(), p.y()), kBackground) << p.x() << ',' << p.y();
}

// In right-to-left layout the caption's right end sits 8 pixels from the right edge, so the line
// shows at w-8 but not at w-9. The top line's left part is then unbroken at x=8.
TEST(RadioGroup, RightToLeftCaptionEndsEightPixelsFromTheRight) {
  Group g;
  g.group.setLayoutDirection(Qt::RightToLeft);
  const QImage image = grabbed(g.group);
  const int top = g.frameTop(), w = image.width();
  EXPECT_EQ(at(image, w - 8, top), kShadow);
  EXPECT_NE(at(image, w - 9, top), kShadow);
  EXPECT_EQ(at(image, 8, top), kShadow);
}

TEST(RadioGroup, ItemsInColumnsAndTheCheckedIndex) {
  TCmRadioGroup group;
  group.setItems({"a", "b", "c", "d", "e"});
  group.setColumns(2);
  group.resize(200, 150);
  group.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&group));
  // Three in the first column, two in the second, top to bottom.
  EXPECT_EQ(group.Button(1)->x(), group.Button(0)->x());
  EXPECT_GT(group.Button(1)->y(), group.Button(0)->y());
  EXPECT_GT(group.Button(3)->x(), group.Button(0)->x());
  EXPECT_EQ(group.Button(3)->y(), group.Button(0)->y());

  // The spy should see three changes: the click, setItemIndex(1), and setItemIndex(7) falling back
  // to none, which reports -1.
  QSignalSpy changes(&group, &TCmRadioGroup::itemIndexChanged);
  EXPECT_EQ(group.ItemIndex(), -1);
  // On the indicator: a button wider than its text takes clicks only there.
  QTest::mouseClick(group.Button(3), Qt::LeftButton, {}, QPoint(6, group.Button(3)->height() / 2));
  EXPECT_EQ(group.ItemIndex(), 3);
  group.setItemIndex(1);
  EXPECT_TRUE(group.Button(1)->isChecked());
  EXPECT_FALSE(group.Button(3)->isChecked());
  group.setItemIndex(7);  // no such item: none
  EXPECT_EQ(group.ItemIndex(), -1);
  ASSERT_EQ(changes.count(), 3);
  EXPECT_EQ(changes.at(2).at(0).toInt(), -1);

  // Item 0 is checked first, so the next check shows that new items clear an existing check rather
  // than merely starting with none.
  group.setItemIndex(0);
  group.setItems({"x", "y"});  // new items: nothing checked
  EXPECT_EQ(group.ItemIndex(), -1);
  EXPECT_EQ(group.Button(1)->text(), "y");
}
