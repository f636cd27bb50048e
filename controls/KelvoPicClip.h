#pragma once
// A picture cut into a grid of equal cells, shared by the windows that show one of them.

#include <QObject>
#include <QPixmap>

class TKelvoPicClip : public QObject {
  Q_OBJECT
 public:
  explicit TKelvoPicClip(QObject* owner = nullptr);

  const QPixmap& Picture() const { return picture_; }
  void setPicture(const QPixmap& picture) { picture_ = picture; }
  // The grid; at least one row and one column.
  int Rows() const { return rows_; }
  void setRows(int rows);
  int Cols() const { return cols_; }
  void setCols(int cols);

  int Count() const { return rows_ * cols_; }
  int CellWidth() const { return picture_.width() / cols_; }
  int CellHeight() const { return picture_.height() / rows_; }
  // The cell at `index`, counted row by row from 0; null outside the grid or while
  // there is no picture.
  QPixmap GraphicCell(int index) const;

 private:
  QPixmap picture_;
  int rows_ = 1;
  int cols_ = 1;
};
