#pragma once
// The record grid's title row and cell drawing: order marks and the sunken selected
// title; second lines, bold highlighted characters, the highlighted current row, and
// the in-place editor with the edit button beside it.

#include <QHeaderView>
#include <QLineEdit>
#include <QStyledItemDelegate>

class TCmDBGrid;
class TCmColumn;

class TCmDBGridHeader final : public QHeaderView {
  Q_OBJECT
 public:
  explicit TCmDBGridHeader(TCmDBGrid& grid);

  // The caption drawn in a title of that width: on the ordered column it is cut to
  // leave room for "..." and the mark, and ends in "..." when it was cut.
  QString DisplayedTitle(int column, int width) const;
  // Whether the column's title is the ordered one, and the mark it shows.
  enum class OrderMark { None, Ascending, Descending, Flat };
  OrderMark Mark(int column) const;
  bool TitleSelected(int column) const;

  QSize sizeHint() const override;

 protected:
  void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

 private:
  TCmDBGrid& grid_;
};

// The in-place editor: Enter moves to the next cell with the editor open, and a "."
// or "," typed into a float field becomes the decimal separator.
class TCmGridEditor final : public QLineEdit {
  Q_OBJECT
 public:
  TCmGridEditor(TCmDBGrid& grid, bool floatField, QWidget* parent);

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  TCmDBGrid& grid_;
  bool floatField_;
};

class TCmDBGridDelegate final : public QStyledItemDelegate {
  Q_OBJECT
 public:
  explicit TCmDBGridDelegate(TCmDBGrid& grid);

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override;
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  void setModelData(QWidget* editor, QAbstractItemModel* model,
                    const QModelIndex& index) const override;
  void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const override;
  void destroyEditor(QWidget* editor, const QModelIndex& index) const override;

  // The colours a cell is drawn with.
  struct CellColors {
    QColor background;
    QColor text;
  };
  CellColors Colors(const QStyleOptionViewItem& option, const QModelIndex& index) const;

 protected:
  bool eventFilter(QObject* object, QEvent* event) override;

 private:
  void drawText(QPainter* painter, const QRect& rect, const QString& text, Qt::Alignment align,
                const QFont& font, const QList<bool>& bold) const;

  TCmDBGrid& grid_;
};
