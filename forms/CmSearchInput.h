#pragma once
// The pieces the search and locate windows share: the two-row input grid under the
// record grid's columns, the message line, and the search step over the typed texts.

#include "controls/CmDBGrid.h"
#include "controls/CmImage.h"

#include <QFrame>
#include <QStringList>
#include <QTableWidget>

#include <vector>

class QLabel;
class QLineEdit;

namespace pf {
class DataSet;
}

// A string grid of two rows: row 0 the column titles, row 1 the texts the user types.
// Each cell of row 1 is an edit of its own. Up and Down, Enter and Ctrl+Enter typed in
// a cell are reported instead of handled; Left at the start and Right at the end of a
// cell go to the neighbouring cell.
class TSearchInputGrid : public QTableWidget {
  Q_OBJECT
 public:
  static constexpr int kRowHeight = 17;

  explicit TSearchInputGrid(QWidget* parent = nullptr);

  int ColCount() const { return columnCount(); }
  void setColCount(int count);
  // Row 0: the title; row 1: the typed text.
  QString Cells(int col, int row) const;
  void setCells(int col, int row, const QString& text);
  void setColWidths(int col, int width);
  // Row 1 in column order, and back.
  QStringList Texts() const;
  void setTexts(const QStringList& texts);
  // Empties row 1.
  void ClearTexts();

  QLineEdit* Editor(int col) const;
  // The column whose cell has (or last had) the focus.
  int Col() const { return col_; }
  // Focuses the cell of the current column.
  void FocusInput();
  // The focus is in one of the cells.
  bool InputFocused() const;

  // Two rows high: the titles and the typed texts.
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 signals:
  void ArrowKey(bool down);
  void EnterKey();
  void CtrlEnterKey();
  // A cell took the focus.
  void ColumnSelected(int col);
  // The text of a cell changed.
  void TextChanged();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  // Keys a cell leaves alone go on to the window: the table's own cursor keys would
  // move the focus to another cell.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void focusCell(int col);

  int col_ = 0;
};

// How a search over the typed texts went.
enum class TSearchOutcome { soNothingTyped, soFound, soWrapped, soNotFound };

// The line under the grid that tells how the last search went.
class TSearchMessageLine : public QFrame {
  Q_OBJECT
 public:
  explicit TSearchMessageLine(QWidget* parent = nullptr);

  TCmImage* imgFimRegistro;
  TCmImage* imgNaoEncontrado;
  QLabel* lblMsg;

  // The wrap-around and not-found messages with their images; otherwise hidden.
  void ShowOutcome(TSearchOutcome outcome, bool forward);
  void HideMessage();
  QString Text() const;
};

// Lays the window out again and scrolls the grid, rows only, so that the current record
// is in view: the message line appearing under it makes it shorter.
void KeepCurrentRowInView(TCmDBGrid& grid);

// "&Próximo >>" and "<< &Anterior" of the search and locate windows: trims the typed
// cells in place, searches `dataSet` for a row holding every typed text under its
// column (`columnFields` names the field of each input column) and reports how it went.
// Errors propagate.
TSearchOutcome SearchTypedTexts(pf::DataSet& dataSet, TSearchInputGrid& input,
                                const QStringList& columnFields, bool forward);

// The record grid's bold runs: in a column whose field is entry n of `columnFields`,
// the occurrences of the text typed in input column n, letter case aside.
TCellHighlight TypedTextHighlight(const TSearchInputGrid* input, const QStringList* columnFields);
