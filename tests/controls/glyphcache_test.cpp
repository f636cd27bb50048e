// The glyph cache: lists per cell size, cells reused, state images made once; the
// layout of glyph and caption.
#include "ButtonsTestSupport.h"

#include "controls/CmGlyphCache.h"

#include <QPalette>

using namespace buttons_test;

// AddMasked fills the lowest free cell before it adds a new one. Count counts the cells in use;
// Capacity counts the cells made. Trace: 0, 1 and 2 are added, then 1 and 0 are freed, leaving
// Count 1. The next adds take 0 and 1, then 3 because 2 is still in use, so Count and Capacity are
// both 4.
TEST(GlyphList, TheFirstFreeCellIsReusedBeforeTheListGrows) {
  TCmGlyphList list(QSize(4, 4));
  QImage image(4, 4, QImage::Format_RGB32);
  image.fill(Qt::red);
  EXPECT_EQ(list.AddMasked(image, std::nullopt), 0);
  EXPECT_EQ(list.AddMasked(image, std::nullopt), 1);
  EXPECT_EQ(list.AddMasked(image, std::nullopt), 2);
  list.Delete(1);
  list.Delete(0);
  EXPECT_EQ(list.Count(), 1);
  EXPECT_FALSE(list.Used(0));
  EXPECT_EQ(list.AddMasked(image, std::nullopt), 0);
  EXPECT_EQ(list.AddMasked(image, std::nullopt), 1);
  EXPECT_EQ(list.AddMasked(image, std::nullopt), 3);
  EXPECT_EQ(list.Count(), 4);
  EXPECT_EQ(list.Capacity(), 4);
  // Freeing cell 2 twice lowers Count only once, from 4 to 3.
  list.Delete(7);  // never used: nothing happens
  list.Delete(2);
  list.Delete(2);
  EXPECT_EQ(list.Count(), 3);
}

TEST(GlyphList, TheMaskColourBecomesTransparent) {
  TCmGlyphList list(QSize(6, 6));
  const QImage glyph = squareGlyph(6, 6, {Qt::blue});
  // Pixels of the given mask colour lose their alpha: the corners come out fully transparent, and
  // the centre keeps its blue.
  const QImage& cell = list.Image(list.AddMasked(glyph, QColor(255, 0, 255)));
  EXPECT_EQ(qAlpha(cell.pixel(0, 0)), 0);
  EXPECT_EQ(qAlpha(cell.pixel(5, 5)), 0);
  EXPECT_EQ(cell.pixel(3, 3), qRgb(0, 0, 255));
}

// The cache holds one list per cell size. a and b share the 13x11 list even though b holds two
// images, while c's 14x11 glyph gets a list of its own.
TEST(GlyphCache, GlyphsOfOneCellSizeShareAList) {
  // Sizes no other test uses, so the lists are this test's own.
  TCmButton a(QStringLiteral("A"));
  TCmButton b(QStringLiteral("B"));
  TCmButton c(QStringLiteral("C"));
  a.setGlyph(squareGlyph(13, 11, {Qt::red}));
  b.setGlyph(squareGlyph(13, 11, {Qt::green, Qt::gray}));  // two images of the same size
  b.setNumGlyphs(2);
  c.setGlyph(squareGlyph(14, 11, {Qt::blue}));
  const int lists = TCmGlyphCache::Instance().ListCount();
  // The count was taken after the glyphs were set, and rises by two only after painting. So the
  // lists are fetched when the buttons are drawn.
  for (TCmButton* button : {&a, &b, &c}) button->grab();
  ASSERT_NE(a.ButtonGlyph().List(), nullptr);
  EXPECT_EQ(a.ButtonGlyph().List(), b.ButtonGlyph().List());
  EXPECT_NE(a.ButtonGlyph().List(), c.ButtonGlyph().List());
  EXPECT_EQ(a.ButtonGlyph().List()->CellSize(), QSize(13, 11));
  EXPECT_EQ(TCmGlyphCache::Instance().ListCount(), lists + 2);
  EXPECT_EQ(TCmGlyphCache::Instance().GetList(QSize(13, 11)), a.ButtonGlyph().List());
}

TEST(GlyphCache, AGlyphGoneFreesItsCellsForTheNextOne) {
  TCmGlyphList* list = TCmGlyphCache::Instance().GetList(QSize(9, 7));
  auto a = std::make_unique<TCmButton>();
  TCmButton b;
  a->setGlyph(squareGlyph(9, 7, {Qt::red}));
  b.setGlyph(squareGlyph(9, 7, {Qt::green}));
  a->grab();
  b.grab();
  // Records the cell of a's up image, to check later that it is freed and then reused.
  const int aCell = a->ButtonGlyph().StateIndex(TButtonState::bsUp);
  EXPECT_EQ(list->Count(), 2);
  a.reset();
  EXPECT_EQ(list->Count(), 1);
  EXPECT_FALSE(list->Used(aCell));

  TCmButton c;
  c.setGlyph(squareGlyph(9, 7, {Qt::blue}));
  c.grab();
  // c takes the cell that a freed, so Capacity stays at two.
  EXPECT_EQ(c.ButtonGlyph().StateIndex(TButtonState::bsUp), aCell);
  EXPECT_EQ(list->Capacity(), 2);

  // A new picture replaces the images of the old one.
  c.setGlyph(squareGlyph(9, 7, {Qt::yellow}));
  // The old picture's cells are freed, so the count stays at one.
  EXPECT_EQ(list->Count(), 1);
}

// Up and disabled always have cells of their own. Down gets its own cell only from three images
// on, and exclusive only from four; otherwise they share the up cell. Asking for every state again
// adds no cells.
TEST(ButtonGlyph, EachStateImageIsMadeOnce) {
  struct Case {
    int numGlyphs;
    bool downHasItsOwn;
    bool exclusiveHasItsOwn;
  } cases[] = {{1, false, false}, {2, false, false}, {3, true, false}, {4, true, true}};
  for (const Case& c : cases) {
    std::vector<QColor> colours = {Qt::red, Qt::gray, Qt::green, Qt::blue};
    colours.resize(static_cast<size_t>(c.numGlyphs));
    TCmButtonGlyph glyph;
    glyph.setGlyph(squareGlyph(12, 10, colours));
    glyph.setNumGlyphs(c.numGlyphs);
    EXPECT_EQ(glyph.ImageSize(), QSize(12, 10));
    const int up = glyph.StateIndex(TButtonState::bsUp);
    const int disabled = glyph.StateIndex(TButtonState::bsDisabled);
    const int down = glyph.StateIndex(TButtonState::bsDown);
    const int exclusive = glyph.StateIndex(TButtonState::bsExclusive);
    TCmGlyphList* list = glyph.List();
    const int count = list->Count();
    EXPECT_NE(disabled, up) << c.numGlyphs;
    EXPECT_EQ(down != up, c.downHasItsOwn) << c.numGlyphs;
    EXPECT_EQ(exclusive != up, c.exclusiveHasItsOwn) << c.numGlyphs;
    for (TButtonState s : {TButtonState::bsUp, TButtonState::bsDisabled, TButtonState::bsDown,
                           TButtonState::bsExclusive})
      glyph.StateIndex(s);
    EXPECT_EQ(list->Count(), count) << c.numGlyphs;
    if (c.numGlyphs >= 3) {
      // The down image is the third one, the green.
      EXPECT_EQ(list->Image(down).pixel(5, 5), qRgb(0, 255, 0));
    }
  }
  TCmButtonGlyph none;
  // Without a picture there is no cell and no list.
  EXPECT_EQ(none.StateIndex(TButtonState::bsUp), -1);
  EXPECT_EQ(none.List(), nullptr);
}

// The shape is drawn in the palette's Dark colour, and a copy shifted one pixel right and down is
// drawn in Light. Trace: the square covers 2..7, so the copy covers 3..8. (4,4) falls in the
// shape, while (8,8) and (8,3) fall only in the copy. (2,8) is outside both.
TEST(ButtonGlyph, TheDisabledImageOfASingleImageGlyphIsEmbossed) {
  TCmButtonGlyph glyph;
  glyph.setGlyph(squareGlyph(10, 10, {Qt::red}));  // red on 2..7
  const int index = glyph.StateIndex(TButtonState::bsDisabled);
  const QImage& image = glyph.List()->Image(index);
  const QPalette palette = QApplication::palette();
  const QRgb shadow = palette.color(QPalette::Dark).rgb();
  const QRgb highlight = palette.color(QPalette::Light).rgb();
  EXPECT_EQ(image.pixel(4, 4), shadow);     // the shape in shadow
  EXPECT_EQ(image.pixel(8, 8), highlight);  // its highlight one pixel right and down
  EXPECT_EQ(image.pixel(8, 3), highlight);
  EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);  // no background
  EXPECT_EQ(qAlpha(image.pixel(2, 8)), 0);

  // A glyph with a disabled image of its own shows that one.
  TCmButtonGlyph two;
  two.setGlyph(squareGlyph(10, 10, {Qt::red, Qt::green}));
  two.setNumGlyphs(2);
  const int disabled = two.StateIndex(TButtonState::bsDisabled);
  // The second image, green, is used as is, with a transparent background.
  EXPECT_EQ(two.List()->Image(disabled).pixel(4, 4), qRgb(0, 255, 0));
  EXPECT_EQ(qAlpha(two.List()->Image(disabled).pixel(0, 9)), 0);
}

// Trace for the vertical offsets: the glyph sits at 20 + (30 - 16) / 2 = 27 and the caption at 20
// + (30 - 14) / 2 = 28. A margin of 3 puts the glyph at 10 + 3 = 13, or on the right at 110 - 3 -
// 16 = 91 with the caption at 91 - 4 - 40 = 47.
TEST(ButtonLayout, GlyphAndCaptionFollowLayoutMarginAndSpacing) {
  const QRect face(10, 20, 100, 30);
  const QSize glyph(16, 16);
  const QSize text(40, 14);
  struct Case {
    TButtonLayout layout;
    int margin;
    int spacing;
    bool rightToLeft;
    QPoint glyphAt;
    QPoint textAt;
  } cases[] = {
      // Centred: the free room (100 - 16 - 4 - 40 = 40) split in two.
      {TButtonLayout::blGlyphLeft, -1, 4, false, {30, 27}, {50, 28}},
      {TButtonLayout::blGlyphRight, -1, 4, false, {74, 27}, {30, 28}},
      // Right-to-left swaps the sides.
      {TButtonLayout::blGlyphLeft, -1, 4, true, {74, 27}, {30, 28}},
      {TButtonLayout::blGlyphLeft, 3, 4, false, {13, 27}, {33, 28}},
      {TButtonLayout::blGlyphRight, 3, 4, false, {91, 27}, {47, 28}},
      // Spacing -1 spreads the room; both -1 make three equal gaps.
      {TButtonLayout::blGlyphLeft, 3, -1, false, {13, 27}, {49, 28}},
      {TButtonLayout::blGlyphLeft, -1, -1, false, {24, 27}, {54, 28}},
      // Top and bottom: along the height.
      {TButtonLayout::blGlyphTop, -1, 0, false, {52, 20}, {40, 36}},
      {TButtonLayout::blGlyphBottom, 0, 0, false, {52, 34}, {40, 20}},
  };
  // Trace for spacing -1: with margin 3, the caption lands at 49, a gap of 20 after the glyph.
  // With both -1, the 44 pixels of room become three gaps of 14, so the glyph is at 24 and the
  // caption at 54. In the top case, glyph and caption fill the 30-pixel height exactly, so the
  // caption sits at 20 + 16 = 36.
  for (const Case& c : cases) {
    const TGlyphLayout at =
        CalcButtonLayout(face, glyph, text, c.layout, c.margin, c.spacing, c.rightToLeft);
    EXPECT_EQ(at.glyphPos, c.glyphAt)
        << int(c.layout) << " " << c.margin << " " << c.spacing << " " << c.rightToLeft;
    EXPECT_EQ(at.textRect.topLeft(), c.textAt)
        << int(c.layout) << " " << c.margin << " " << c.spacing << " " << c.rightToLeft;
  }
  // Without a caption the spacing is dropped and the glyph is centred.
  const TGlyphLayout alone =
      CalcButtonLayout(face, glyph, QSize(0, 0), TButtonLayout::blGlyphLeft, -1, 4, false);
  // The glyph is centred across the width: (100 - 16) / 2 = 42.
  EXPECT_EQ(alone.glyphPos, QPoint(10 + 42, 27));
}
