/*
 * Serves the record grid's cells and titles to Qt from the grid's columns and the dataset behind
 * the data link. Reset stores the dataset's row count and rows version, and readable() refuses any
 * row once the live dataset no longer matches them. Each cell read holds a pf::ActiveRow for its
 * row while the field text is fetched. The link callbacks either reset the whole model, when the
 * rows changed, or only repaint rows and tell the grid to follow the cursor.
 */
#include "CmDBGridModel.h"

#include "CmDBGrid.h"

#include "platform/ExceptionHook.h"

TCmDBGridModel::TCmDBGridModel(TCmDBGrid& grid) : grid_(grid) { setVisualControl(true); }

int TCmDBGridModel::rowCount(const QModelIndex& parent) const {
  // The table is flat, so a valid parent has no children; the count is the one stored by the last
  // Reset, not the dataset's live count.
  return parent.isValid() ? 0 : rows_;
}

int TCmDBGridModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : grid_.Columns().Count();
}

// Rows are read only while the dataset still has the rows the view was told about.
bool TCmDBGridModel::readable(int row) const {
  // Example: after a Reset with 10 rows, a dataset that drops to 8 rows makes rows 8 and 9
  // unreadable through the viewRowCount check, even when its version is unchanged.
  const pf::DataSet* ds = dataSet();
  return ds && ds->active() && row >= 0 && row < rows_ && ds->rowsVersion() == rowsVersion_ &&
         row < ds->viewRowCount();
}

QString TCmDBGridModel::CellText(int row, const pf::Field* field) const {
  if (!field || !readable(row)) return {};
  // The active row is held only while displayText runs.
  pf::ActiveRow reading(*field->dataSet(), row);
  return field->displayText();
}

QString TCmDBGridModel::ExportText(int row, const pf::Field* field) const {
  if (!field || !readable(row)) return {};
  pf::ActiveRow reading(*field->dataSet(), row);
  // Memo and blob fields export their whole contents through asString; other types export the same
  // formatted text the grid shows.
  const bool blob =
      field->dataType() == pf::FieldType::Memo || field->dataType() == pf::FieldType::Blob;
  return blob ? field->asString() : field->displayText();
}

QVariant TCmDBGridModel::data(const QModelIndex& index, int role) const {
  // The column index is checked against the live column list, because the columns can shrink
  // before the view hears of it.
  if (!index.isValid() || index.column() >= grid_.Columns().Count()) return {};
  const TCmColumn& column = *grid_.Columns()[index.column()];
  const int row = index.row();
  try {
    switch (role) {
      case Qt::DisplayRole: return CellText(row, column.Field());
      case Qt::EditRole: {
        const pf::Field* field = column.Field();
        // An empty QString rather than an empty variant, so the editor always gets a string;
        // text() gives the field's edit form, not its display form.
        if (!field || !readable(row)) return QString();
        pf::ActiveRow reading(*field->dataSet(), row);
        return field->text();
      }
      case SecondLineRole: return CellText(row, column.SecondLineField());
      case Qt::BackgroundRole:
        // Record numbers 1, 3, 5 … (rows 0, 2, 4 …) take the alternate colour.
        if (grid_.RowAlternate()) return row % 2 == 0 ? grid_.RowAlternateColor() : grid_.Color();
        // With alternation on, the column colour is never used; otherwise a valid column colour
        // wins over the grid colour.
        return column.Color().isValid() ? column.Color() : grid_.Color();
      case Qt::ForegroundRole:
        // An empty variant lets the delegate fall back to the palette's text colour.
        if (column.FontColor().isValid()) return column.FontColor();
        return {};
      case Qt::FontRole: return column.Font();
      case Qt::TextAlignmentRole: return QVariant::fromValue(column.Alignment());
      default: return {};
    }
  } catch (...) {
    // A field's text handler failed: the cell stays empty rather than the paint failing.
    return {};
  }
}

QVariant TCmDBGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  // Only horizontal titles are answered; vertical headers get nothing.
  if (orientation != Qt::Horizontal || section < 0 || section >= grid_.Columns().Count()) return {};
  const TCmColumn& column = *grid_.Columns()[section];
  switch (role) {
    case Qt::DisplayRole: return column.TitleCaption();
    case Qt::FontRole: return column.TitleFont();
    case Qt::ForegroundRole: return column.TitleFontColor();
    default: return {};
  }
}

Qt::ItemFlags TCmDBGridModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  const TCmColumn& column = *grid_.Columns()[index.column()];
  const pf::Field* field = column.Field();
  // Editable only when all five hold: the grid's dgEditing option, grid and column not read-only,
  // the link not read-only, and a field that allows changes.
  if (grid_.Options().testFlag(TGridOption::dgEditing) && !grid_.ReadOnly() && !column.ReadOnly() &&
      !readOnly() && field && field->canModify())
    flags |= Qt::ItemIsEditable;
  return flags;
}

bool TCmDBGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (role != Qt::EditRole || !index.isValid()) return false;
  pf::DataSet* ds = dataSet();
  pf::Field* field = grid_.Columns()[index.column()]->Field();
  // Only the dataset's current row can be written; any other row returns false, which leaves the
  // delegate's editor marked as modified.
  if (!ds || !field || index.row() != ds->currentViewRow()) return false;
  // The result of pf::guarded becomes setData's result; when edit() refuses, the text is not
  // written.
  return pf::guarded([&] {
    if (!edit()) return;
    field->setText(value.toString());
  });
}

void TCmDBGridModel::Reset() {
  beginResetModel();
  const pf::DataSet* ds = dataSet();
  // No dataset or an inactive link gives zero rows, but the version is still stored for the next
  // comparison.
  rows_ = ds && active() ? ds->viewRowCount() : 0;
  rowsVersion_ = ds ? ds->rowsVersion() : 0;
  endResetModel();
  // The grid is told only after endResetModel, so it sees the new row count.
  grid_.linkRowsReset();
}

void TCmDBGridModel::ColumnChanged(int column) {
  if (column < 0 || column >= columnCount()) return;
  emit headerDataChanged(Qt::Horizontal, column, column);
  // With zero rows, index(rows_ - 1, column) would be invalid, so only the title is refreshed.
  if (rows_ > 0) emit dataChanged(index(0, column), index(rows_ - 1, column));
}

void TCmDBGridModel::RowsChanged(int first, int last) {
  // Clamped to the stored rows. Example: rows_ = 10 and (-1, 50) becomes 0..9; a current row of -1
  // gives first 0 and last -1, so nothing is emitted.
  first = qMax(first, 0);
  last = qMin(last, rows_ - 1);
  if (first > last || columnCount() == 0) return;
  emit dataChanged(index(first, 0), index(last, columnCount() - 1));
}

void TCmDBGridModel::activeChanged() { grid_.linkLayoutChanged(); }

void TCmDBGridModel::layoutChanged() { grid_.linkLayoutChanged(); }

// Only a change of the rows resets the view; otherwise the values are drawn again and
// the view follows the cursor.
void TCmDBGridModel::dataSetChanged() {
  const pf::DataSet* ds = dataSet();
  // A missing dataset, a new rows version or a different row count all force a full Reset.
  if (!ds || ds->rowsVersion() != rowsVersion_ || ds->viewRowCount() != rows_) {
    Reset();
    return;
  }
  RowsChanged(0, rows_ - 1);
  grid_.linkCursorMoved();
}

void TCmDBGridModel::dataSetScrolled(int distance) {
  (void)distance;
  grid_.linkCursorMoved();
}

void TCmDBGridModel::recordChanged(pf::Field* field) {
  (void)field;
  // Only the current view row is repainted, whichever field changed.
  if (const pf::DataSet* ds = dataSet()) {
    const int row = ds->currentViewRow();
    RowsChanged(row, row);
  }
}

void TCmDBGridModel::editingChanged() {
  if (const pf::DataSet* ds = dataSet()) {
    const int row = ds->currentViewRow();
    RowsChanged(row, row);
  }
}
