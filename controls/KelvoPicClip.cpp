/*
 * Cuts a picture into equal cells; the setters keep at least one row and one column, so the
 * cell-size divisions never divide by zero.
 */
#include "KelvoPicClip.h"

#include <algorithm>

TKelvoPicClip::TKelvoPicClip(QObject* owner) : QObject(owner) {}

void TKelvoPicClip::setRows(int rows) { rows_ = std::max(rows, 1); }

void TKelvoPicClip::setCols(int cols) { cols_ = std::max(cols, 1); }

QPixmap TKelvoPicClip::GraphicCell(int index) const {
  if (picture_.isNull() || index < 0 || index >= Count()) return {};
  const int w = CellWidth();
  const int h = CellHeight();
  if (w == 0 || h == 0) return {};
  // Cells count row by row: with 4 columns, index 6 is row 1, column 2.
  return picture_.copy((index % cols_) * w, (index / cols_) * h, w, h);
}
