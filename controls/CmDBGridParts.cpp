/*
 * Draws the record grid's title row and cells and runs its in-place editor. The header paints each
 * title itself: a raised or sunken frame, a caption cut to make room for the order mark, and a
 * triangle or bar for that mark. The delegate picks highlight or model colours, draws the first
 * line with bold runs from the grid's highlight callback, an optional second line and the focus
 * frame. Editing flows from createEditor through setEditorData to setModelData, and only changed
 * text goes into the model. Enter in the editor commits the text and moves to the next cell, and
 * the grid's edit button is placed and hidden with the editor.
 */
#include "CmDBGridParts.h"

#include "CmDBGrid.h"
#include "CmDBGridModel.h"

#include "platform/FormatSettings.h"
#include "platform/MemoryData.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

// ---- title row ------------------------------------------------------------------

TCmDBGridHeader::TCmDBGridHeader(TCmDBGrid& grid)
    : QHeaderView(Qt::Horizontal, &grid), grid_(grid) {
  setSectionsClickable(true);
  setHighlightSections(false);
  // Qt's sort indicator stays off because paintSection draws its own order marks.
  setSortIndicatorShown(false);
  setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  // A minimum of zero lets a column be narrowed to no width at all.
  setMinimumSectionSize(0);
}

TCmDBGridHeader::OrderMark TCmDBGridHeader::Mark(int column) const {
  // A mark shows only while the grid's ordering is active and the column's field name matches
  // OrderByField, ignoring case.
  if (!grid_.ActiveOrderBy() || column < 0 || column >= grid_.Columns().Count())
    return OrderMark::None;
  const pf::Field* field = grid_.Columns()[column]->Field();
  if (!field || grid_.OrderByField().isEmpty() ||
      field->fieldName().compare(grid_.OrderByField(), Qt::CaseInsensitive) != 0)
    return OrderMark::None;
  // A field with an empty origin on a dataset that is not a pf::MemoryData shows the flat bar
  // instead of a direction.
  if (field->origin().isEmpty() && !qobject_cast<const pf::MemoryData*>(field->dataSet()))
    return OrderMark::Flat;
  return grid_.OrderByAsc() ? OrderMark::Ascending : OrderMark::Descending;
}

bool TCmDBGridHeader::TitleSelected(int column) const {
  if (column < 0 || column >= grid_.Columns().Count()) return false;
  const TCmColumn& c = *grid_.Columns()[column];
  // SelCols holds upper-cased names, so the field name is upper-cased before the lookup; columns
  // that cannot select their title never count.
  return c.CanSelectTitle() && c.Field() &&
         grid_.SelCols().contains(c.Field()->fieldName().toUpper());
}

QString TCmDBGridHeader::DisplayedTitle(int column, int width) const {
  if (column < 0 || column >= grid_.Columns().Count()) return {};
  const TCmColumn& c = *grid_.Columns()[column];
  QString caption = c.TitleCaption();
  // Only the ordered column is trimmed; other captions come back whole and are clipped by the
  // painter.
  if (Mark(column) == OrderMark::None) return caption;
  const QFontMetrics metrics(c.TitleFont());
  const int dots = metrics.horizontalAdvance(QStringLiteral("..."));
  bool cut = false;
  // 14 pixels are kept for the mark, matching the -14 text inset in paintSection. Example: width
  // 100 and "..." 9 pixels wide leave 77 pixels for the caption; characters are dropped one at a
  // time until it fits or is empty.
  while (!caption.isEmpty() && metrics.horizontalAdvance(caption) + dots + 14 > width) {
    caption.chop(1);
    cut = true;
  }
  return cut ? caption + QStringLiteral("...") : caption;
}

QSize TCmDBGridHeader::sizeHint() const {
  QSize size = QHeaderView::sizeHint();
  // Height is the tallest of the grid font and every title font, plus 6, and never less than the
  // grid's row height. Example: fonts 13 and 16 high with a row height of 24 give 24.
  int height = QFontMetrics(grid_.font()).height();
  for (int i = 0; i < grid_.Columns().Count(); ++i)
    height = qMax(height, QFontMetrics(grid_.Columns()[i]->TitleFont()).height());
  size.setHeight(qMax(height + 6, grid_.MyRowHeight()));
  return size;
}

void TCmDBGridHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
  // Sections without a matching column are left unpainted.
  if (!rect.isValid() || logicalIndex >= grid_.Columns().Count()) return;
  const TCmColumn& column = *grid_.Columns()[logicalIndex];
  const QPalette& pal = palette();
  painter->save();
  painter->fillRect(rect, pal.color(QPalette::Button));
  const QColor shadow = pal.color(QPalette::Dark);
  const QColor light = pal.color(QPalette::Light);
  const QColor face = pal.color(QPalette::Button);
  const int l = rect.left(), t = rect.top(), r = rect.right(), b = rect.bottom();
  // A selected title has dark top, left and bottom lines with light inner lines, so it looks
  // pressed; the others are light on top and left and dark on right and bottom.
  if (TitleSelected(logicalIndex)) {
    painter->setPen(shadow);
    painter->drawLine(l, t, l, b);
    painter->drawLine(l, t, r, t);
    painter->drawLine(l, b, r, b);
    painter->setPen(face);
    painter->drawLine(r, t, r, b);
    painter->setPen(light);
    painter->drawLine(l + 1, b - 1, r - 1, b - 1);
    painter->drawLine(r - 1, t + 1, r - 1, b - 1);
  } else {
    painter->setPen(light);
    painter->drawLine(l, t, r, t);
    painter->drawLine(l, t, l, b);
    painter->setPen(shadow);
    painter->drawLine(r, t, r, b);
    painter->drawLine(l, b, r, b);
  }
  const QColor text =
      column.TitleFontColor().isValid() ? column.TitleFontColor() : pal.color(QPalette::ButtonText);
  painter->setFont(column.TitleFont());
  painter->setPen(text);
  const OrderMark mark = Mark(logicalIndex);
  // The text rectangle leaves 14 pixels on the right for the mark.
  const QRect textRect = rect.adjusted(2, 2, mark == OrderMark::None ? -2 : -14, -2);
  // Clipping inside the 1-pixel frame keeps long captions off the border lines.
  painter->setClipRect(rect.adjusted(1, 1, -1, -1));
  painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                    DisplayedTitle(logicalIndex, rect.width()));
  if (mark != OrderMark::None) {
    // The mark is 8 pixels wide and 6 high, starting 12 pixels left of the right edge and centred
    // vertically; ascending points up, descending points down, and flat is an 8 by 3 bar.
    const int x = r - 12;
    const int y = rect.center().y();
    painter->setRenderHint(QPainter::Antialiasing, true);
    QPainterPath path;
    if (mark == OrderMark::Ascending) {
      path.moveTo(x + 4, y - 3);
      path.lineTo(x + 8, y + 3);
      path.lineTo(x, y + 3);
    } else if (mark == OrderMark::Descending) {
      path.moveTo(x, y - 3);
      path.lineTo(x + 8, y - 3);
      path.lineTo(x + 4, y + 3);
    } else {
      path.addRect(x, y - 1, 8, 3);
    }
    path.closeSubpath();
    painter->fillPath(path, shadow);
    // A light line along one edge gives the mark a raised look.
    painter->setPen(light);
    if (mark == OrderMark::Ascending)
      painter->drawLine(QPointF(x + 8, y + 3), QPointF(x, y + 3));
    else if (mark == OrderMark::Descending)
      painter->drawLine(QPointF(x + 8, y - 3), QPointF(x + 4, y + 3));
    else
      painter->drawLine(QPointF(x, y + 2), QPointF(x + 8, y + 2));
  }
  // Restoring also undoes the clip, the font and the antialiasing hint.
  painter->restore();
}

// ---- in-place editor ----------------------------------------------------------------

TCmGridEditor::TCmGridEditor(TCmDBGrid& grid, bool floatField, QWidget* parent)
    : QLineEdit(parent), grid_(grid), floatField_(floatField) {
  // Without a frame the editor fits exactly inside the cell.
  setFrame(false);
  setObjectName(QStringLiteral("InplaceEditor"));
}

void TCmGridEditor::keyPressEvent(QKeyEvent* event) {
  // Both "." and "," insert the separator from the format settings, and the original key is
  // consumed.
  if (floatField_ && (event->text() == QLatin1String(".") || event->text() == QLatin1String(","))) {
    insert(QString(pf::formatSettings().decimalSeparator));
    event->accept();
    return;
  }
  QLineEdit::keyPressEvent(event);
}

// ---- cells ------------------------------------------------------------------------

TCmDBGridDelegate::TCmDBGridDelegate(TCmDBGrid& grid) : QStyledItemDelegate(&grid), grid_(grid) {}

TCmDBGridDelegate::CellColors TCmDBGridDelegate::Colors(const QStyleOptionViewItem& option,
                                                        const QModelIndex& index) const {
  const QPalette& pal = grid_.palette();
  // The cell is highlighted when its row is current and the grid selects whole rows or is
  // editing-select, when it is the current cell and the selection is showing, or when multi-select
  // has selected it.
  const bool rowSelect = grid_.Options().testFlag(TGridOption::dgRowSelect);
  const bool current = grid_.IsCurrentRow(index.row());
  const bool showSelection =
      grid_.hasFocus() || grid_.Options().testFlag(TGridOption::dgAlwaysShowSelection);
  bool highlighted = current && (grid_.EditingSelectRow() || rowSelect);
  if (current && showSelection && index.column() == grid_.currentIndex().column())
    highlighted = true;
  if (grid_.Options().testFlag(TGridOption::dgMultiSelect) &&
      option.state.testFlag(QStyle::State_Selected))
    highlighted = true;
  if (highlighted) return {pal.color(QPalette::Highlight), pal.color(QPalette::HighlightedText)};
  const QVariant background = index.data(Qt::BackgroundRole);
  const QVariant foreground = index.data(Qt::ForegroundRole);
  // The model always answers BackgroundRole with a colour; an empty foreground falls back to the
  // palette's text colour.
  return {background.isValid() ? background.value<QColor>() : pal.color(QPalette::Base),
          foreground.isValid() ? foreground.value<QColor>() : pal.color(QPalette::Text)};
}

void TCmDBGridDelegate::drawText(QPainter* painter, const QRect& rect, const QString& text,
                                 Qt::Alignment align, const QFont& font,
                                 const QList<bool>& bold) const {
  // Only the horizontal part of the alignment is kept; text is always centred vertically on one
  // line.
  const int flags =
      static_cast<int>(align & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter | Qt::TextSingleLine;
  // No bold flags means one plain draw call.
  if (!bold.contains(true)) {
    painter->setFont(font);
    painter->drawText(rect, flags, text);
    return;
  }
  // Runs of plain and bold characters, laid out one after the other.
  QFont heavy = font;
  heavy.setBold(true);
  const QFontMetrics plainMetrics(font), boldMetrics(heavy);
  struct Run {
    QString text;
    bool bold;
  };
  std::vector<Run> runs;
  // Consecutive characters with the same flag form one run, and characters past the end of the
  // flag list are plain. Example: "abcd" with {false, true, true} gives "a", "bc", "d".
  for (qsizetype i = 0; i < text.size(); ++i) {
    const bool b = i < bold.size() && bold[i];
    if (runs.empty() || runs.back().bold != b) runs.push_back({QString(), b});
    runs.back().text += text[i];
  }
  int total = 0;
  for (const Run& run : runs)
    total += (run.bold ? boldMetrics : plainMetrics).horizontalAdvance(run.text);
  // The start is computed by hand because runs are drawn separately. Example: right edge 200 and
  // total width 50 start at x = 150.
  int x = rect.left();
  if (align & Qt::AlignRight)
    x = rect.right() - total;
  else if (align & Qt::AlignHCenter)
    x = rect.left() + (rect.width() - total) / 2;
  for (const Run& run : runs) {
    painter->setFont(run.bold ? heavy : font);
    const int w = (run.bold ? boldMetrics : plainMetrics).horizontalAdvance(run.text);
    // One extra pixel of width keeps the last glyph of a run from being clipped.
    painter->drawText(QRect(x, rect.top(), w + 1, rect.height()),
                      Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, run.text);
    x += w;
  }
}

void TCmDBGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
  if (index.column() >= grid_.Columns().Count()) return;
  const TCmColumn& column = *grid_.Columns()[index.column()];
  const CellColors colors = Colors(option, index);
  painter->save();
  painter->fillRect(option.rect, colors.background);
  painter->setClipRect(option.rect);
  painter->setPen(colors.text);
  const QRect& cell = option.rect;
  const bool twoLines = grid_.MultiLine() && column.SecondLineField();
  // In multi-line mode the first line is one row height, capped by the cell height; otherwise it
  // fills the cell.
  const int lineHeight =
      grid_.MultiLine() ? qMin(grid_.MyRowHeight(), cell.height()) : cell.height();
  const QString text = index.data(Qt::DisplayRole).toString();
  QList<bool> bold;
  // The callback returns a bold flag for each character of the shown text.
  if (grid_.CellHighlight()) bold = grid_.CellHighlight()(index.row(), column, text);
  drawText(painter, QRect(cell.left() + 2, cell.top(), cell.width() - 4, lineHeight), text,
           column.Alignment(), column.Font(), bold);
  if (twoLines) {
    const QRect second(cell.left(), cell.top() + lineHeight, cell.width(),
                       cell.height() - lineHeight);
    const QString below = index.data(TCmDBGridModel::SecondLineRole).toString();
    // The second line gets its own insets: 2 pixels from the left, 5 from the right for right
    // alignment, and shifted 2 pixels left when centred.
    QRect place = second.adjusted(2, 0, 0, 0);
    if (column.Alignment() & Qt::AlignRight)
      place = second.adjusted(0, 0, -5, 0);
    else if (column.Alignment() & Qt::AlignHCenter)
      place = second.adjusted(-2, 0, -2, 0);
    drawText(painter, place, below, column.Alignment(), column.Font(), {});
  }
  // The focus frame is drawn only in cell-select mode, on the current cell of the grid's current
  // row while the grid has focus.
  if (grid_.hasFocus() && index == grid_.currentIndex() &&
      !grid_.Options().testFlag(TGridOption::dgRowSelect) && grid_.IsCurrentRow(index.row())) {
    QStyleOptionFocusRect focus;
    focus.initFrom(&grid_);
    focus.rect = cell.adjusted(0, 0, -1, -1);
    focus.backgroundColor = colors.background;
    grid_.style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, &grid_);
  }
  painter->restore();
}

QWidget* TCmDBGridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                         const QModelIndex& index) const {
  (void)option;
  const pf::Field* field = grid_.Columns()[index.column()]->Field();
  // Float, currency and BCD fields get the decimal separator mapping.
  const bool floatField = field && (field->dataType() == pf::FieldType::Float ||
                                    field->dataType() == pf::FieldType::Currency ||
                                    field->dataType() == pf::FieldType::BCD);
  auto* editor = new TCmGridEditor(grid_, floatField, parent);
  editor->setFont(grid_.Columns()[index.column()]->Font());
  // Length is limited only for string fields with a positive size that are not memos.
  if (field && field->size() > 0 && field->isString() && field->dataType() != pf::FieldType::Memo)
    editor->setMaxLength(field->size());
  return editor;
}

void TCmDBGridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
  auto* edit = static_cast<QLineEdit*>(editor);
  // The view passes every change of the row on; what the user typed is kept.
  if (edit->isModified()) return;
  edit->setText(index.data(Qt::EditRole).toString());
  edit->setModified(false);
  // Selecting everything makes typing replace the whole value.
  edit->selectAll();
}

// Only a changed text is written: opening the editor does not put the record in edit.
void TCmDBGridDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                     const QModelIndex& index) const {
  auto* edit = static_cast<QLineEdit*>(editor);
  if (!edit->isModified()) return;
  // The modified flag is cleared only when the model accepts, and eventFilter relies on that to
  // keep a refused editor open.
  if (model->setData(index, edit->text(), Qt::EditRole)) edit->setModified(false);
}

void TCmDBGridDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                             const QModelIndex& index) const {
  QRect rect = option.rect;
  const TCmColumn& column = *grid_.Columns()[index.column()];
  if (grid_.MultiLine() && column.SecondLineField())
    rect.setHeight(qMax(0, rect.height() - grid_.MyRowHeight()));
  editor->setGeometry(rect);
  // The edit button is placed only after the editor has its final geometry.
  grid_.placeEditButton(editor);
}

void TCmDBGridDelegate::destroyEditor(QWidget* editor, const QModelIndex& index) const {
  // The button is hidden before the editor is destroyed.
  grid_.hideEditButton();
  QStyledItemDelegate::destroyEditor(editor, index);
}

bool TCmDBGridDelegate::eventFilter(QObject* object, QEvent* event) {
  auto* editor = qobject_cast<TCmGridEditor*>(object);
  if (editor && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      // Ctrl+Enter is handed to the grid and nothing is committed here.
      if (key->modifiers() & Qt::ControlModifier) {
        grid_.ctrlEnter();
        return true;
      }
      emit commitData(editor);
      // A refused value keeps the editor open on its cell, with the text still there.
      if (editor->isModified()) return true;
      emit closeEditor(editor, QAbstractItemDelegate::NoHint);
      grid_.nextCell(true);
      return true;
    }
  }
  return QStyledItemDelegate::eventFilter(object, event);
}
