#pragma once
// Button glyphs: the picture of a button split into its state images, each made once
// and kept in a process-wide cache of image lists, one list per image size.

#include <QBitArray>
#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <array>
#include <memory>
#include <optional>
#include <vector>

class QPainter;
class QPalette;

// An image list of one cell size whose cells are used and freed one by one.
class TCmGlyphList {
 public:
  explicit TCmGlyphList(QSize cellSize);
  TCmGlyphList(const TCmGlyphList&) = delete;
  TCmGlyphList& operator=(const TCmGlyphList&) = delete;

  QSize CellSize() const { return cellSize_; }
  // Stores the image in the first free cell, growing the list only when none is free;
  // pixels of maskColor become transparent. Answers the cell index.
  int AddMasked(const QImage& image, std::optional<QColor> maskColor);
  void Delete(int index);
  const QImage& Image(int index) const { return cells_.at(static_cast<size_t>(index)); }
  bool Used(int index) const;
  // Cells in use.
  int Count() const { return count_; }
  // Cells allocated, used or free.
  int Capacity() const { return static_cast<int>(cells_.size()); }

 private:
  QSize cellSize_;
  std::vector<QImage> cells_;
  QBitArray used_;
  int count_ = 0;
};

// The lists of every glyph of the process.
class TCmGlyphCache {
 public:
  // The one cache, created on first use.
  static TCmGlyphCache& Instance();
  TCmGlyphCache(const TCmGlyphCache&) = delete;
  TCmGlyphCache& operator=(const TCmGlyphCache&) = delete;

  // The list of that cell size (the newest first), or a new one.
  TCmGlyphList* GetList(QSize cellSize);
  int ListCount() const { return static_cast<int>(lists_.size()); }

 private:
  TCmGlyphCache() = default;
  std::vector<std::unique_ptr<TCmGlyphList>> lists_;
};

enum class TButtonState { bsUp, bsDisabled, bsDown, bsExclusive };
enum class TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };

// Where glyph and caption go inside a button's face.
struct TGlyphLayout {
  QPoint glyphPos;
  QRect textRect;
};

// TGlyphLayout of a glyph and a caption of the given sizes. Margin -1 centres the
// whole; spacing -1 spreads the free room evenly. Right-to-left swaps left and right.
TGlyphLayout CalcButtonLayout(const QRect& face, QSize glyphSize, QSize textSize,
                              TButtonLayout layout, int margin, int spacing, bool rightToLeft);

// The picture of a button: NumGlyphs images side by side (up, disabled, down,
// exclusive). Its transparent colour is the bottom-left pixel unless the picture has
// an alpha channel.
class TCmButtonGlyph {
 public:
  TCmButtonGlyph() = default;
  ~TCmButtonGlyph();
  TCmButtonGlyph(const TCmButtonGlyph&) = delete;
  TCmButtonGlyph& operator=(const TCmButtonGlyph&) = delete;

  const QImage& Glyph() const { return original_; }
  void setGlyph(const QImage& glyph);
  bool IsEmpty() const { return original_.isNull(); }
  int NumGlyphs() const { return numGlyphs_; }
  void setNumGlyphs(int count);
  // One state image: the width divided by NumGlyphs, the height.
  QSize ImageSize() const;

  // The cell of the state's image, made on first use; -1 without a picture.
  int StateIndex(TButtonState state);
  // The list the images are kept in; none before the first image is made.
  TCmGlyphList* List() const { return list_; }

  // Lays glyph and caption out in the face and draws them; a disabled caption is
  // drawn embossed.
  void Draw(QPainter& painter, const QRect& face, const QString& caption, TButtonLayout layout,
            int margin, int spacing, TButtonState state, bool rightToLeft, const QColor& textColor);

 private:
  void releaseImages();
  QImage makeImage(TButtonState state) const;

  QImage original_;
  int numGlyphs_ = 1;
  TCmGlyphList* list_ = nullptr;
  std::array<int, 4> indexes_{-1, -1, -1, -1};
};
