/*
 * Keeps button state images in shared per-size image lists and lays a glyph and a caption out in a
 * button face. A TCmButtonGlyph cuts its picture into NumGlyphs equal strips. It makes a state's
 * image on the first StateIndex call, masks its transparent colour, and stores the image in the
 * list that the process-wide TCmGlyphCache hands out for that image size. The cell indexes are
 * kept per state until the picture or the glyph count changes, and then releaseImages frees them.
 * Draw asks StateIndex for the cell and CalcButtonLayout for the positions, then paints the cell
 * and the caption.
 */
#include "CmGlyphCache.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QPalette>

#include <algorithm>

TCmGlyphList::TCmGlyphList(QSize cellSize) : cellSize_(cellSize) {}

// Converting to ARGB32 lets each scan line be read as QRgb values. An image of another size is cut
// to the cell size, and copy fills any area beyond the source with zeros, so a smaller image gets
// transparent padding.
int TCmGlyphList::AddMasked(const QImage& image, std::optional<QColor> maskColor) {
  QImage cell = image.convertToFormat(QImage::Format_ARGB32);
  if (cell.size() != cellSize_) cell = cell.copy(QRect(QPoint(0, 0), cellSize_));
  if (maskColor) {
    // Only the colour bits are compared, so the mask matches whatever alpha a pixel has; each
    // matching pixel becomes fully transparent.
    const QRgb mask = maskColor->rgb() & RGB_MASK;
    for (int y = 0; y < cell.height(); ++y) {
      auto* line = reinterpret_cast<QRgb*>(cell.scanLine(y));
      for (int x = 0; x < cell.width(); ++x)
        if ((line[x] & RGB_MASK) == mask) line[x] = 0;
    }
  }
  // Takes the first free cell. With cells 0 and 2 used and 1 freed, index is 1. With 0 to 2 all
  // used, index becomes 3, and both the bit array and the vector grow by one, which keeps them the
  // same length.
  int index = 0;
  while (index < used_.size() && used_.testBit(index)) ++index;
  if (index == used_.size()) {
    used_.resize(index + 1);
    cells_.emplace_back();
  }
  cells_[static_cast<size_t>(index)] = std::move(cell);
  used_.setBit(index);
  ++count_;
  return index;
}

// An index out of range or already free does nothing, so count_ stays the number of set bits. The
// slot stays in the vector for AddMasked to reuse.
void TCmGlyphList::Delete(int index) {
  if (!Used(index)) return;
  used_.clearBit(index);
  cells_[static_cast<size_t>(index)] = QImage();
  --count_;
}

bool TCmGlyphList::Used(int index) const {
  return index >= 0 && index < used_.size() && used_.testBit(index);
}

// Made on the first call and destroyed only at static destruction, so the lists it owns last as
// long as the process.
TCmGlyphCache& TCmGlyphCache::Instance() {
  static const std::unique_ptr<TCmGlyphCache> cache(new TCmGlyphCache);
  return *cache;
}

// Searches from the newest list back. Nothing here removes a list, so a returned pointer stays
// valid for the cache's lifetime.
TCmGlyphList* TCmGlyphCache::GetList(QSize cellSize) {
  for (auto it = lists_.rbegin(); it != lists_.rend(); ++it)
    if ((*it)->CellSize() == cellSize) return it->get();
  lists_.push_back(std::make_unique<TCmGlyphList>(cellSize));
  return lists_.back().get();
}

TGlyphLayout CalcButtonLayout(const QRect& face, QSize glyphSize, QSize textSize,
                              TButtonLayout layout, int margin, int spacing, bool rightToLeft) {
  // Right-to-left mirrors only the horizontal layouts; top and bottom stay as they are.
  if (rightToLeft) {
    if (layout == TButtonLayout::blGlyphLeft)
      layout = TButtonLayout::blGlyphRight;
    else if (layout == TButtonLayout::blGlyphRight)
      layout = TButtonLayout::blGlyphLeft;
  }
  const bool across = layout == TButtonLayout::blGlyphLeft || layout == TButtonLayout::blGlyphRight;
  // Lengths along the axis the two are laid out on, and across it.
  const int room = across ? face.width() : face.height();
  const int glyph = across ? glyphSize.width() : glyphSize.height();
  const int text = across ? textSize.width() : textSize.height();
  // With no glyph or no text there is nothing to separate, so spacing drops to 0 even when -1 was
  // asked.
  if (glyph == 0 || text == 0) spacing = 0;
  // Example for glyph left: room 100, glyph 16, text 40. Margin and spacing both -1 give
  // (100-16-40)/3 = 14 each, so the glyph is at 14 and the text at 44. Margin -1 with spacing 4
  // gives (100-16-4-40+1)/2 = 20.
  if (margin == -1) {
    if (spacing == -1) {
      margin = (room - glyph - text) / 3;
      spacing = margin;
    } else {
      margin = (room - glyph - spacing - text + 1) / 2;
    }
  } else if (spacing == -1) {
    spacing = (room - margin - glyph - text) / 2;
  }
  int glyphAt = margin;
  int textAt = margin + glyph + spacing;
  // Right and bottom count from the far end. With room 100, margin 14, glyph 16, spacing 14 and
  // text 40, the glyph sits at 70 and the text at 16.
  if (layout == TButtonLayout::blGlyphRight || layout == TButtonLayout::blGlyphBottom) {
    glyphAt = room - margin - glyph;
    textAt = glyphAt - spacing - text;
  }
  TGlyphLayout result;
  if (across) {
    // Across the layout axis each part is centred on its own, and the +1 puts an odd leftover
    // pixel before it: a face 25 high with a 16-high glyph puts the glyph at 5.
    result.glyphPos = QPoint(glyphAt, (face.height() - glyphSize.height() + 1) / 2);
    result.textRect = QRect(QPoint(textAt, (face.height() - textSize.height() + 1) / 2), textSize);
  } else {
    result.glyphPos = QPoint((face.width() - glyphSize.width() + 1) / 2, glyphAt);
    result.textRect = QRect(QPoint((face.width() - textSize.width() + 1) / 2, textAt), textSize);
  }
  // Positions so far are relative to the face; this turns them into painter coordinates.
  result.glyphPos += face.topLeft();
  result.textRect.translate(face.topLeft());
  return result;
}

// Frees this glyph's cells in the shared list so that other glyphs of the same size can reuse
// them.
TCmButtonGlyph::~TCmButtonGlyph() { releaseImages(); }

// Cached state images belong to the old picture, so they are freed before it is replaced.
void TCmButtonGlyph::setGlyph(const QImage& glyph) {
  releaseImages();
  original_ = glyph;
}

// An unchanged count keeps the cached images. Any other count changes the strip width, and so
// every image.
void TCmButtonGlyph::setNumGlyphs(int count) {
  count = std::clamp(count, 1, 4);
  if (count == numGlyphs_) return;
  releaseImages();
  numGlyphs_ = count;
}

// Uses integer division: a 50-pixel-wide picture with 3 glyphs gives 16-pixel images and leaves 2
// columns unused.
QSize TCmButtonGlyph::ImageSize() const {
  if (original_.isNull()) return {};
  return {original_.width() / numGlyphs_, original_.height()};
}

// Each index is reset to -1 so that StateIndex makes its image again. list_ is dropped too,
// because the new picture may need a list of another size.
void TCmButtonGlyph::releaseImages() {
  if (list_) {
    for (int& index : indexes_) {
      if (index >= 0) list_->Delete(index);
      index = -1;
    }
  }
  list_ = nullptr;
}

int TCmButtonGlyph::StateIndex(TButtonState state) {
  // A picture too narrow for its glyph count gives an empty ImageSize and is treated like no
  // picture.
  if (original_.isNull() || ImageSize().isEmpty()) return -1;
  // Without images of their own, down and exclusive show the up image.
  if ((state == TButtonState::bsDown && numGlyphs_ < 3) ||
      (state == TButtonState::bsExclusive && numGlyphs_ < 4))
    state = TButtonState::bsUp;
  // The fallback above runs before this lookup, so down and up share one cell when there is no
  // down image.
  int& index = indexes_[static_cast<size_t>(state)];
  if (index >= 0) return index;
  // The list is chosen by the image size at the first image made; every change that can alter that
  // size clears list_.
  if (!list_) list_ = TCmGlyphCache::Instance().GetList(ImageSize());
  // An embossed image already has its transparency from makeImage, so it gets no mask. A picture
  // with an alpha channel keeps its own.
  const bool embossed = state == TButtonState::bsDisabled && numGlyphs_ < 2;
  std::optional<QColor> mask;
  if (!embossed && !original_.hasAlphaChannel())
    mask = original_.pixelColor(0, original_.height() - 1);
  index = list_->AddMasked(makeImage(state), mask);
  return index;
}

// The state's part of the picture; for a disabled state without a picture of its own,
// the shape of the up image embossed.
QImage TCmButtonGlyph::makeImage(TButtonState state) const {
  const QSize size = ImageSize();
  // A state beyond the strips uses the first strip. Only a disabled state with fewer than 2 strips
  // goes on to the emboss below.
  const int part = static_cast<int>(state) < numGlyphs_ ? static_cast<int>(state) : 0;
  QImage image = original_.copy(QRect(QPoint(part * size.width(), 0), size));
  if (state != TButtonState::bsDisabled || numGlyphs_ >= 2) return image;

  // The shape: every pixel that is not transparent.
  QImage shape(size, QImage::Format_ARGB32);
  shape.fill(Qt::transparent);
  const bool alpha = original_.hasAlphaChannel();
  // Without alpha, a pixel whose colour equals the bottom-left pixel of the whole picture counts
  // as transparent. With alpha, a pixel counts as solid when it is at least half opaque.
  const QRgb transparent = original_.pixel(0, original_.height() - 1) & RGB_MASK;
  const QImage source = image.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < size.height(); ++y) {
    for (int x = 0; x < size.width(); ++x) {
      const QRgb pixel = source.pixel(x, y);
      const bool solid = alpha ? qAlpha(pixel) >= 128 : (pixel & RGB_MASK) != transparent;
      if (solid) shape.setPixel(x, y, 0xFF000000);
    }
  }
  // SourceIn keeps the shape's alpha and replaces its colour with the given one.
  auto tinted = [&shape](const QColor& colour) {
    QImage t = shape;
    QPainter p(&t);
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(t.rect(), colour);
    return t;
  };
  const QPalette palette = QApplication::palette();
  QImage embossed(size, QImage::Format_ARGB32);
  embossed.fill(Qt::transparent);
  QPainter p(&embossed);
  // A light copy one pixel down and right, with a dark copy painted over it, gives a disabled
  // image its raised edge.
  p.drawImage(1, 1, tinted(palette.color(QPalette::Light)));
  p.drawImage(0, 0, tinted(palette.color(QPalette::Dark)));
  return embossed;
}

void TCmButtonGlyph::Draw(QPainter& painter, const QRect& face, const QString& caption,
                          TButtonLayout layout, int margin, int spacing, TButtonState state,
                          bool rightToLeft, const QColor& textColor) {
  const int index = StateIndex(state);
  // A glyph without a cell takes no room, so the layout places the caption alone.
  const QSize glyphSize = index >= 0 ? ImageSize() : QSize(0, 0);
  const int flags = Qt::TextShowMnemonic | Qt::AlignCenter | Qt::TextSingleLine;
  const QFontMetrics metrics(painter.font());
  const QSize textSize =
      caption.isEmpty() ? QSize(0, 0) : metrics.size(Qt::TextShowMnemonic, caption);
  const TGlyphLayout at =
      CalcButtonLayout(face, glyphSize, textSize, layout, margin, spacing, rightToLeft);
  // An index of 0 or more means StateIndex has set list_.
  if (index >= 0) painter.drawImage(at.glyphPos, list_->Image(index));
  if (caption.isEmpty()) return;
  // save and restore give the caller back its own pen.
  painter.save();
  // A disabled caption is drawn like the embossed glyph: light one pixel down and right, then dark
  // in place.
  if (state == TButtonState::bsDisabled) {
    const QPalette& palette = QApplication::palette();
    painter.setPen(palette.color(QPalette::Light));
    painter.drawText(at.textRect.translated(1, 1), flags, caption);
    painter.setPen(palette.color(QPalette::Dark));
  } else {
    painter.setPen(textColor);
  }
  painter.drawText(at.textRect, flags, caption);
  painter.restore();
}
