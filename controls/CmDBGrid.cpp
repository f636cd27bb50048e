/*
 * Implements a data-bound table view: columns mapped to dataset fields, an in-cell edit button,
 * ordering by title click, a pop-up menu with font, colour, column-visibility and
 * spreadsheet-export entries, and per-form column settings kept in a JSON file. TCmDBGridColumns
 * owns the TCmColumn objects, and every column setter calls back into the grid, which updates the
 * header section and tells the model. The link notifications (layout changed, rows reset, cursor
 * moved) rebuild or rebind the columns and make the view's current cell follow the dataset's
 * current record. The syncing_ flag marks header and selection changes made by the grid itself, so
 * they are not mistaken for the user's. Column settings are read once, on the first show, and
 * written from the destructor.
 */
#include "CmDBGrid.h"

#include "CmButtons.h"
#include "CmDBGridModel.h"
#include "CmDBGridParts.h"

#include "data/CmDataSet.h"
#include "platform/BusyCursor.h"
#include "platform/Dialogs.h"
#include "platform/ExceptionHook.h"
#include "platform/MemoryData.h"

#include <QApplication>
#include <QColorDialog>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFontDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QSaveFile>
#include <QScopedValueRollback>

#include <algorithm>

namespace {

constexpr int kEditButtonWidth = 20;

QString colorText(const QColor& colour) {
  // An invalid colour is written as empty text, and colorFrom reads empty text back as an invalid
  // QColor, so an unset colour survives the round trip.
  return colour.isValid() ? colour.name(QColor::HexArgb) : QString();
}

QColor colorFrom(const QJsonValue& value) {
  const QString text = value.toString();
  return text.isEmpty() ? QColor() : QColor::fromString(text);
}

QFont fontFrom(const QJsonValue& value, const QFont& fallback) {
  QFont font = fallback;
  // A missing or non-string value keeps the fallback; a string that QFont cannot parse also
  // returns the fallback, untouched by the partial parse.
  if (value.isString() && !font.fromString(value.toString())) return fallback;
  return font;
}

}  // namespace

// ---- columns ------------------------------------------------------------------------

TCmColumn::TCmColumn(TCmDBGrid& grid)
    : grid_(grid), titleFont_(grid.font()), font_(grid.font()), secondLineColor_(Qt::darkGray) {
  titleFontColor_ = grid.palette().color(QPalette::ButtonText);
  // The original title colour is kept so the focus highlight that focusedColumnChanged applies can
  // be undone.
  originalTitleFontColor_ = titleFontColor_;
}

// A linear search of the grid's column list; a column not in that list, such as one being read
// from the settings file, gives -1.
int TCmColumn::Index() const { return grid_.Columns().indexOf(this); }

void TCmColumn::changed() { grid_.columnChanged(*this); }

void TCmColumn::setFieldName(const QString& name) {
  if (name == fieldName_) return;
  fieldName_ = name;
  // Fields bind only while the dataset is open; otherwise field_ becomes null until the next
  // layout change binds it.
  bindFields(grid_.DataSet() && grid_.DataSet()->active() ? grid_.DataSet() : nullptr);
  changed();
}

void TCmColumn::bindFields(const pf::DataSet* dataSet) {
  // Looks up both fields by name; an empty name or no dataset gives null.
  field_ = dataSet && !fieldName_.isEmpty() ? dataSet->findField(fieldName_) : nullptr;
  secondLineField_ = dataSet && !secondLine_.isEmpty() ? dataSet->findField(secondLine_) : nullptr;
}

QString TCmColumn::TitleCaption() const {
  if (!titleCaption_.isEmpty()) return titleCaption_;
  return field_ ? field_->displayLabel() : fieldName_;
}

void TCmColumn::setTitleCaption(const QString& caption) {
  titleCaption_ = caption;
  changed();
}

void TCmColumn::setTitleFont(const QFont& font) {
  titleFont_ = font;
  changed();
}

void TCmColumn::setTitleFontColor(const QColor& colour) {
  titleFontColor_ = colour;
  changed();
}

int TCmColumn::Width() const {
  // A negative width_ means automatic sizing: the wider of the field's display width in average
  // characters (at most 64, or 10 without a field) and the title text, plus 4 pixels. For example,
  // 8 characters at 7 pixels against an 80-pixel title give 84.
  if (width_ >= 0) return width_;
  const int chars = field_ ? field_->displayWidth() : 10;
  const QFontMetrics metrics(font_);
  const int text = qMax(metrics.averageCharWidth() * qMin(chars, 64),
                        QFontMetrics(titleFont_).horizontalAdvance(TitleCaption()));
  return text + 4;
}

void TCmColumn::setWidth(int width) {
  width_ = width;
  changed();
}

void TCmColumn::setVisible(bool visible) {
  visible_ = visible;
  changed();
}

void TCmColumn::setColor(const QColor& colour) {
  color_ = colour;
  changed();
}

void TCmColumn::setFont(const QFont& font) {
  font_ = font;
  changed();
  // A bigger font may need taller rows; updateRowHeight only ever grows the height.
  grid_.updateRowHeight();
}

void TCmColumn::setFontColor(const QColor& colour) {
  fontColor_ = colour;
  changed();
}

void TCmColumn::setAlignment(Qt::Alignment alignment) {
  alignment_ = alignment;
  changed();
}

void TCmColumn::setCanSelectTitle(bool value) {
  canSelectTitle_ = value;
  changed();
}

void TCmColumn::setSecondLine(const QString& fieldName) {
  secondLine_ = fieldName;
  bindFields(grid_.DataSet() && grid_.DataSet()->active() ? grid_.DataSet() : nullptr);
  // Naming a second-line field makes the whole grid read-only and two-line; clearing it later
  // undoes neither.
  if (!fieldName.isEmpty()) {
    grid_.setReadOnly(true);
    grid_.setMultiLine(true);
  }
  changed();
}

int TCmDBGridColumns::indexOf(const TCmColumn* column) const {
  for (size_t i = 0; i < items_.size(); ++i)
    if (items_[i].get() == column) return static_cast<int>(i);
  return -1;
}

TCmColumn* TCmDBGridColumns::Add() {
  // The first explicit column replaces the automatic columns built from the fields.
  if (default_) {
    items_.clear();
    default_ = false;
  }
  items_.push_back(std::make_unique<TCmColumn>(grid_));
  grid_.columnsChanged();
  return items_.back().get();
}

TCmColumn* TCmDBGridColumns::Add(const QString& fieldName, const QString& title, int width) {
  TCmColumn* column = Add();
  // The members are set directly to skip the per-setter notifications, then one columnsChanged
  // covers them all; Add has already sent one for the empty column.
  column->fieldName_ = fieldName;
  column->titleCaption_ = title;
  column->width_ = width;
  const pf::DataSet* ds = grid_.DataSet();
  column->bindFields(ds && ds->active() ? ds : nullptr);
  grid_.columnsChanged();
  return column;
}

void TCmDBGridColumns::Clear() {
  items_.clear();
  // Back to automatic columns, rebuilt at once from the current fields.
  default_ = true;
  RebuildColumns();
}

void TCmDBGridColumns::Move(int from, int to) {
  // Equal or out-of-range indexes do nothing. Moving 0 to 2 in A,B,C gives B,C,A, and the moved
  // columns no longer count as automatic.
  if (from == to || from < 0 || to < 0 || from >= Count() || to >= Count()) return;
  auto column = std::move(items_[from]);
  items_.erase(items_.begin() + from);
  items_.insert(items_.begin() + to, std::move(column));
  default_ = false;
  grid_.columnsChanged();
}

TCmColumn* TCmDBGridColumns::ColumnByField(const QString& fieldName) const {
  for (const auto& c : items_)
    if (c->FieldName().compare(fieldName, Qt::CaseInsensitive) == 0) return c.get();
  return nullptr;
}

void TCmDBGridColumns::RebuildColumns() {
  // Only automatic columns are rebuilt. Each visible field gets one column, numeric fields are
  // right-aligned, and a closed dataset leaves no columns.
  if (!default_) return;
  items_.clear();
  const pf::DataSet* ds = grid_.DataSet();
  if (ds && ds->active()) {
    for (int i = 0; i < ds->fieldCount(); ++i) {
      const pf::Field* field = ds->fields(i);
      if (!field->visible()) continue;
      auto column = std::make_unique<TCmColumn>(grid_);
      column->fieldName_ = field->fieldName();
      column->bindFields(ds);
      if (field->isNumeric()) column->alignment_ = Qt::AlignRight;
      items_.push_back(std::move(column));
    }
  }
  grid_.columnsChanged();
}

// ---- edit button --------------------------------------------------------------------

TGridEditButton::TGridEditButton(TCmDBGrid& grid)
    : grid_(grid), button_(new TCmSpeedButton(&grid)) {
  // The one shared button starts hidden and parked above the view at y -50; placeEditButton moves
  // it onto the editor and hideEditButton parks it again.
  button_->setObjectName(QStringLiteral("EditButton"));
  button_->setSpacing(0);
  button_->setNumGlyphs(2);
  button_->setText(QStringLiteral("..."));
  button_->hide();
  button_->move(0, -50);
  // A click is passed to the grid's handler, when one is set, with the grid as the argument.
  button_->OnClick = [this](QObject*) {
    if (grid_.OnEditButtonClick) grid_.OnEditButtonClick(grid_);
  };
  applySettings();
}

TGridEditButton::~TGridEditButton() = default;

QColor TGridEditButton::KindColor(TGridButtonKind kind) {
  // bkCustom yields an invalid colour, which applySettings takes as leaving the palette alone.
  switch (kind) {
    case TGridButtonKind::bkRed: return QColor(0xFF, 0x00, 0x00);
    case TGridButtonKind::bkYellow: return QColor(0xFF, 0xFF, 0x00);
    case TGridButtonKind::bkBlue: return QColor(0x00, 0x00, 0xFF);
    case TGridButtonKind::bkBlack: return QColor(0, 0, 0);
    case TGridButtonKind::bkGreen: return QColor(0x00, 0xFF, 0x00);
    case TGridButtonKind::bkCustom: break;
  }
  return {};
}

void TGridEditButton::setButtonKind(TGridButtonKind kind) {
  kind_ = kind;
  applySettings();
}

const QImage& TGridEditButton::Glyph() const { return button_->Glyph(); }

void TGridEditButton::setGlyph(const QImage& glyph) {
  button_->setGlyph(glyph);
  // The kind becomes custom without applySettings running, so the colour from the former kind
  // stays in the palette.
  kind_ = TGridButtonKind::bkCustom;
}

bool TGridEditButton::Flat() const { return button_->Flat(); }

void TGridEditButton::setFlat(bool flat) { button_->setFlat(flat); }

// The grid's font in bold underlined style, the kind's colour, the row's height.
void TGridEditButton::applySettings() {
  QFont f = grid_.font();
  f.setBold(true);
  f.setUnderline(true);
  button_->setFont(f);
  const QColor colour = KindColor(kind_);
  if (colour.isValid()) {
    QPalette pal = button_->palette();
    pal.setColor(QPalette::ButtonText, colour);
    pal.setColor(QPalette::WindowText, colour);
    button_->setPalette(pal);
  }
  // The button is one row high, and qMax keeps the height at least 1 pixel.
  button_->resize(kEditButtonWidth, qMax(grid_.MyRowHeight(), 1));
}

// ---- grid ---------------------------------------------------------------------------

TCmDBGrid::TCmDBGrid(QWidget* parent)
    : QTableView(parent),
      CommonPropertiesHolder(this),
      columns_(*this),
      internalMenu_(new QMenu(this)),
      focusTitleColor_(Qt::red),
      rowAlternateColor_(QColor(0xEA, 0xEA, 0xEA)) {
  internalMenu_->setObjectName(QStringLiteral("InternalPopUp"));
  // The model, header and delegate are all made before setModel, so the view uses them from the
  // start; the model is owned here and detached in the destructor.
  model_ = std::make_unique<TCmDBGridModel>(*this);
  header_ = new TCmDBGridHeader(*this);
  setHorizontalHeader(header_);
  delegate_ = new TCmDBGridDelegate(*this);
  setItemDelegate(delegate_);
  setModel(model_.get());
  verticalHeader()->hide();
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setMinimumSectionSize(1);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  setWordWrap(false);
  setCornerButtonEnabled(false);
  // applySettings reads the row height, so it runs again through updateRowHeight once the button
  // exists.
  editButton_ = std::make_unique<TGridEditButton>(*this);
  connect(header_, &QHeaderView::sectionClicked, this, [this](int section) {
    pf::guarded([&] {
      // Logical section numbers equal column indexes; errors from the title handlers go to the
      // exception handler.
      if (section >= 0 && section < columns_.Count()) TitleClick(*columns_[section]);
    });
  });
  connect(header_, &QHeaderView::sectionResized, this, [this](int section, int, int size) {
    // Widths set by the grid itself are not copied back. A user drag on a visible section fixes
    // that column's width and ends its automatic sizing, without a change notification.
    if (syncing_ || section < 0 || section >= columns_.Count()) return;
    if (!header_->isSectionHidden(section)) columns_[section]->width_ = size;
  });
  connect(header_, &QHeaderView::sectionMoved, this, [this](int, int from, int to) {
    if (syncing_) return;
    // The columns take the new order; the header goes back to showing them in order.
    QScopedValueRollback busy(syncing_, true);
    // The header move is undone so that section i always stays column i; the column list is
    // reordered instead, and its columnsChanged resets the model.
    header_->moveSection(to, from);
    if (canMoveColumns_) columns_.Move(from, to);
  });
  // The default options; readOnly_ can still turn editing off.
  setOptions(TGridOption::dgEditing | TGridOption::dgTitles | TGridOption::dgColumnResize |
             TGridOption::dgColLines | TGridOption::dgRowLines | TGridOption::dgTabs |
             TGridOption::dgAlwaysShowSelection);
  updateRowHeight();
  // Until this point, changeEvent must not call updateRowHeight while members are still being
  // built.
  constructed_ = true;
}

TCmDBGrid::~TCmDBGrid() {
  if (saveColumnSettings_) {
    // Focus highlights are reverted so the file stores each title's own colour.
    for (const auto& c : columns_.items_) c->titleFontColor_ = c->originalTitleFontColor_;
    WriteColumnSettings();
  }
  // The link goes before the columns it reads.
  model_->setDataSource(nullptr);
  // Detaches the model from the view before the model_ member is destroyed.
  setModel(nullptr);
}

pf::DataSource* TCmDBGrid::DataSource() const { return model_->dataSource(); }

void TCmDBGrid::setDataSource(pf::DataSource* source) {
  // The same source again does nothing; otherwise the columns are rebuilt or rebound for the new
  // dataset.
  if (source == DataSource()) return;
  model_->setDataSource(source);
  linkLayoutChanged();
}

pf::DataSet* TCmDBGrid::DataSet() const { return model_->dataSet(); }

void TCmDBGrid::setOptions(TGridOptions options) {
  options_ = options;
  applyOptions();
}

void TCmDBGrid::applyOptions() {
  header_->setVisible(options_.testFlag(TGridOption::dgTitles));
  // Qt has a single grid-line switch, so either option shows both kinds of line.
  setShowGrid(options_.testFlag(TGridOption::dgColLines) ||
              options_.testFlag(TGridOption::dgRowLines));
  // A multi-select grid selects whole records.
  setSelectionBehavior(options_.testFlag(TGridOption::dgRowSelect) ||
                               options_.testFlag(TGridOption::dgMultiSelect)
                           ? SelectRows
                           : SelectItems);
  setSelectionMode(options_.testFlag(TGridOption::dgMultiSelect) ? ExtendedSelection
                                                                 : SingleSelection);
  header_->setSectionResizeMode(options_.testFlag(TGridOption::dgColumnResize)
                                    ? QHeaderView::Interactive
                                    : QHeaderView::Fixed);
  header_->setSectionsMovable(canMoveColumns_);
  setTabKeyNavigation(options_.testFlag(TGridOption::dgTabs));
  // Editing needs dgEditing and a grid that is not read-only; an editor then opens on the edit key
  // or on typing, but never on a click.
  const bool editing = options_.testFlag(TGridOption::dgEditing) && !readOnly_;
  setEditTriggers(editing ? EditKeyPressed | AnyKeyPressed : NoEditTriggers);
  viewport()->update();
}

void TCmDBGrid::setReadOnly(bool value) {
  readOnly_ = value;
  applyOptions();
}

void TCmDBGrid::setActiveOrderBy(bool value) {
  activeOrderBy_ = value;
  header_->setCursor(value ? Qt::PointingHandCursor : Qt::ArrowCursor);
  header_->viewport()->update();
}

void TCmDBGrid::setSelCols(const QStringList& names) {
  selCols_.clear();
  // Names are upper-cased to match the comparison in TitleClick.
  for (const QString& n : names) selCols_ << n.toUpper();
  header_->viewport()->update();
}

void TCmDBGrid::setCanMoveColumns(bool value) {
  canMoveColumns_ = value;
  header_->setSectionsMovable(value);
}

void TCmDBGrid::setMultiLine(bool value) {
  if (value == multiLine_) return;
  multiLine_ = value;
  updateRowHeight();
}

void TCmDBGrid::setEditingSelectRow(bool value) {
  editingSelectRow_ = value;
  viewport()->update();
}

void TCmDBGrid::setMyRowHeight(int height) {
  myRowHeight_ = height;
  updateRowHeight();
}

void TCmDBGrid::setRowAlternate(bool value) {
  rowAlternate_ = value;
  viewport()->update();
}

void TCmDBGrid::setRowAlternateColor(const QColor& colour) {
  rowAlternateColor_ = colour;
  viewport()->update();
}

QColor TCmDBGrid::Color() const { return palette().color(QPalette::Base); }

void TCmDBGrid::setColor(const QColor& colour) {
  QPalette pal = palette();
  pal.setColor(QPalette::Base, colour);
  setPalette(pal);
}

void TCmDBGrid::setCellHighlight(TCellHighlight highlight) {
  highlight_ = std::move(highlight);
  viewport()->update();
}

// The row height grows to the tallest column font; it never shrinks.
void TCmDBGrid::updateRowHeight() {
  // The height of "Wg", with an ascender and a descender, plus 4 pixels, taken for the grid font
  // and for each column font; a 16-pixel font needs 20.
  int needed = QFontMetrics(font()).boundingRect(QStringLiteral("Wg")).height() + 4;
  for (const auto& c : columns_.items_)
    needed = qMax(needed, QFontMetrics(c->Font()).boundingRect(QStringLiteral("Wg")).height() + 4);
  if (myRowHeight_ < needed) myRowHeight_ = needed;
  // A two-line grid doubles each row, so 20 becomes 40.
  verticalHeader()->setDefaultSectionSize(multiLine_ ? 2 * myRowHeight_ : myRowHeight_);
  if (editButton_) editButton_->applySettings();
  header_->updateGeometry();
  viewport()->update();
}

void TCmDBGrid::changeEvent(QEvent* event) {
  QTableView::changeEvent(event);
  // constructed_ keeps font changes made during construction from reaching members that are not
  // built yet.
  if (event->type() == QEvent::FontChange && constructed_) updateRowHeight();
}

// ---- the link's notifications -----------------------------------------------------

void TCmDBGrid::linkLayoutChanged() {
  const pf::DataSet* ds = DataSet();
  const pf::DataSet* bound = ds && ds->active() ? ds : nullptr;
  // Automatic columns are rebuilt from the fields; explicit ones only rebind, to null while the
  // dataset is closed.
  if (columns_.DefaultColumns()) {
    columns_.RebuildColumns();
    return;
  }
  for (const auto& c : columns_.items_) c->bindFields(bound);
  columnsChanged();
}

void TCmDBGrid::columnsChanged() {
  // Any change to the column list recomputes the row height and resets the whole model.
  updateRowHeight();
  model_->Reset();
}

void TCmDBGrid::columnChanged(TCmColumn& column) {
  const int index = column.Index();
  // A column that is not in the list is ignored. syncing_ keeps the resize below from being read
  // back as a user drag.
  if (index < 0) return;
  QScopedValueRollback busy(syncing_, true);
  header_->setSectionHidden(index, !column.Visible());
  // A hidden section keeps its last size; Width is applied only to visible columns.
  if (column.Visible()) header_->resizeSection(index, column.Width());
  model_->ColumnChanged(index);
  header_->viewport()->update();
}

void TCmDBGrid::applyColumnLayout() {
  // Applied again after resets, since a model reset rebuilds the header sections and loses their
  // hidden state and sizes.
  QScopedValueRollback busy(syncing_, true);
  for (int i = 0; i < columns_.Count(); ++i) {
    const TCmColumn& c = *columns_[i];
    header_->setSectionHidden(i, !c.Visible());
    if (c.Visible()) header_->resizeSection(i, c.Width());
  }
}

void TCmDBGrid::linkRowsReset() {
  applyColumnLayout();
  syncCurrentRow();
}

void TCmDBGrid::linkCursorMoved() {
  syncCurrentRow();
  emit currentRecordChanged();
}

int TCmDBGrid::CurrentRow() const {
  const pf::DataSet* ds = DataSet();
  // The view row of the dataset's current record, or -1 when there is no dataset or the model is
  // not active.
  return ds && model_->active() ? ds->currentViewRow() : -1;
}

bool TCmDBGrid::IsCurrentRow(int row) const { return row >= 0 && row == CurrentRow(); }

// The view's current cell follows the dataset's current record.
void TCmDBGrid::syncCurrentRow() {
  const int row = CurrentRow();
  QScopedValueRollback busy(syncing_, true);
  // With no record, a row beyond the model, or no columns, the view gets no current cell.
  if (row < 0 || row >= model_->rowCount() || columns_.Count() == 0) {
    selectionModel()->clearCurrentIndex();
    viewport()->update();
    return;
  }
  // The current column is kept while it is valid and visible; otherwise the leftmost visible
  // column by visual order is used, or 0 when all are hidden.
  int column = currentIndex().isValid() ? currentIndex().column() : -1;
  if (column < 0 || column >= columns_.Count() || header_->isSectionHidden(column)) {
    column = -1;
    for (int v = 0; v < header_->count() && column < 0; ++v)
      if (!header_->isSectionHidden(header_->logicalIndex(v))) column = header_->logicalIndex(v);
    if (column < 0) column = 0;
  }
  const QModelIndex target = model_->index(row, column);
  // Set only when it differs, to avoid an extra currentChanged; syncing_ makes currentChanged
  // leave the dataset where it is.
  if (target != currentIndex()) selectionModel()->setCurrentIndex(target, followFlags());
  scrollTo(target);
  viewport()->update();
}

void TCmDBGrid::moveDataSetTo(int row) {
  pf::DataSet* ds = DataSet();
  // Moving to the row that is already current does nothing, not even posting.
  if (!ds || !ds->active() || row == ds->currentViewRow()) return;
  // A pending insert or edit is posted first; the rows keep their places.
  ds->checkBrowseMode();
  // A row past the end goes to the last row: row 9 with 8 rows becomes 7.
  if (row >= ds->viewRowCount()) row = ds->viewRowCount() - 1;
  const int current = ds->currentViewRow();
  // The move is relative to the current record, so going from 2 to 5 is moveBy(3).
  if (row >= 0 && current >= 0 && row != current) ds->moveBy(row - current);
}

void TCmDBGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  QTableView::currentChanged(current, previous);
  // A change made by the grid itself only updates the column highlight.
  if (syncing_) {
    if (current.column() != previous.column())
      focusedColumnChanged(previous.column(), current.column());
    return;
  }
  // A user move to another row moves the dataset there; moved is false when that move failed.
  if (current.isValid() && current.row() != CurrentRow()) {
    const bool moved = pf::guarded([&] { moveDataSetTo(current.row()); });
    // The view goes back to the dataset's record once this change is over.
    if (!moved || current.row() != CurrentRow())
      QMetaObject::invokeMethod(
          this, [this] { syncCurrentRow(); }, Qt::QueuedConnection);
  }
  // Column enter and exit events fire for user moves and grid moves alike.
  if (current.column() != previous.column())
    focusedColumnChanged(previous.column(), current.column());
  viewport()->update();
}

// The focused column's title takes FocusTitleColor; the one left gets its own back.
void TCmDBGrid::focusedColumnChanged(int previous, int current) {
  // A row-select grid shows no column highlight and fires no column events.
  if (options_.testFlag(TGridOption::dgRowSelect)) return;
  if (previous >= 0 && previous < columns_.Count()) {
    TCmColumn& c = *columns_[previous];
    c.titleFontColor_ = c.originalTitleFontColor_;
    if (OnColExit) OnColExit(*this);
  }
  if (current >= 0 && current < columns_.Count()) {
    columns_[current]->titleFontColor_ = focusTitleColor_;
    if (OnColEnter) OnColEnter(*this);
  }
  focusedColumn_ = current;
  header_->viewport()->update();
}

int TCmDBGrid::SelectedIndex() const {
  // Without a current cell, the first column counts as selected when there is one.
  return currentIndex().isValid() ? currentIndex().column() : (columns_.Count() > 0 ? 0 : -1);
}

void TCmDBGrid::setSelectedIndex(int column) {
  if (column < 0 || column >= columns_.Count()) return;
  const int row = CurrentRow();
  // With no current record there is nothing to select.
  if (row < 0) return;
  selectionModel()->setCurrentIndex(model_->index(row, column), followFlags());
}

// How the view's selection follows a move made by code: the records a user selected in a
// multi-select grid stay selected.
QItemSelectionModel::SelectionFlags TCmDBGrid::followFlags() const {
  // NoUpdate moves only the current index, so the records the user selected keep their selection.
  if (options_.testFlag(TGridOption::dgMultiSelect)) return QItemSelectionModel::NoUpdate;
  if (options_.testFlag(TGridOption::dgRowSelect))
    return QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
  return QItemSelectionModel::ClearAndSelect;
}

QList<pf::Bookmark> TCmDBGrid::SelectedRows() const {
  QList<pf::Bookmark> rows;
  const pf::DataSet* ds = DataSet();
  // Empty unless the grid is multi-select and its model is active.
  if (!ds || !model_->active() || !options_.testFlag(TGridOption::dgMultiSelect)) return rows;
  QModelIndexList selected = selectionModel()->selectedRows();
  // QModelIndex sorts by row first, so the bookmarks come in view order; rows past the dataset's
  // row count are skipped.
  std::sort(selected.begin(), selected.end());
  for (const QModelIndex& index : selected)
    if (index.row() < ds->viewRowCount()) rows << ds->viewRowBookmark(index.row());
  return rows;
}

TCmColumn* TCmDBGrid::SelectedColumn() const {
  const int index = SelectedIndex();
  return index >= 0 && index < columns_.Count() ? columns_[index] : nullptr;
}

pf::Field* TCmDBGrid::SelectedField() const {
  const TCmColumn* column = SelectedColumn();
  return column ? column->Field() : nullptr;
}

// ---- titles and ordering ------------------------------------------------------------

void TCmDBGrid::TitleClick(TCmColumn& column) {
  // A selectable title toggles: clicking a new title replaces any selected ones, and clicking the
  // same title again clears it. With A selected, clicking B selects B, and clicking B again
  // selects none.
  if (column.CanSelectTitle() && column.Field()) {
    const QString name = column.Field()->fieldName().toUpper();
    if (selCols_.contains(name)) {
      selCols_.removeAll(name);
    } else {
      selCols_.clear();
      selCols_ << name;
    }
  }
  const int index = column.Index();
  OrderBy(column);
  header_->viewport()->update();
  viewport()->update();
  // The ordering may have made the columns again (a reopen, an after-order handler): the
  // event gets the column now at the clicked place.
  if (OnTitleClick && index >= 0 && index < columns_.Count()) OnTitleClick(*this, *columns_[index]);
}

void TCmDBGrid::OrderBy(TCmColumn& column) {
  pf::Field* field = column.Field();
  pf::DataSet* ds = DataSet();
  // Ordering needs the ordering switch, a bound field and a dataset; a calculated field without an
  // origin cannot be ordered.
  if (!activeOrderBy_ || !field || !ds) return;
  if (field->calculated() && field->origin().isEmpty()) return;
  // The direction toggles, and a different field restarts at ascending: the first click on a
  // column sorts ascending, the second descending, the third ascending.
  orderByAsc_ = !orderByAsc_;
  if (field->fieldName() != orderField_) {
    orderField_ = field->fieldName();
    orderByAsc_ = true;
  }
  const QString direction = orderByAsc_ ? QStringLiteral(" ASC") : QStringLiteral(" DESC");
  const QString fieldName = field->fieldName();
  // Errors end the ordering quietly; the controls come back and a dataset that did not
  // open again stays closed.
  if (auto* sql = qobject_cast<TCmDataSet*>(ds)) {
    pf::BusyCursor busy;
    try {
      pf::ControlsDisabled off(*sql);
      // A pending edit is posted rather than dropped by the close; when it cannot be
      // posted the record stays in edit and nothing is reordered.
      if (sql->active()) sql->checkBrowseMode();
      const bool onRecord = sql->active() && !sql->isEmpty();
      // The SQL dataset orders by the field's origin followed by the direction, for example
      // "C.NAME DESC"; a field without an origin clears the ordering.
      const QString order = field->origin().isEmpty() ? QString() : field->origin() + direction;
      sql->close();
      sql->setOrderByFields(order);
      sql->open();
      // Back on the record the user was on.
      if (onRecord) sql->setCurrentID(sql->LastClosedID());
      AfterOrderBy();
    } catch (...) {
    }
  } else if (auto* memory = qobject_cast<pf::MemoryData*>(ds)) {
    pf::BusyCursor busy;
    try {
      pf::ControlsDisabled off(*memory);
      if (memory->active()) memory->checkBrowseMode();
      // Memory data is sorted in place by field name, and the cursor then goes to the first
      // record.
      memory->sortOnFields(fieldName, true, !orderByAsc_);
      memory->first();
      AfterOrderBy();
    } catch (...) {
    }
  }
  header_->viewport()->update();
}

void TCmDBGrid::AfterOrderBy() {
  if (OnAfterOrderBy) OnAfterOrderBy(*this);
}

// ---- keys and mouse -----------------------------------------------------------------

void TCmDBGrid::ctrlEnter() {
  const TCmColumn* column = SelectedColumn();
  // Ctrl+Enter clicks the edit button, but only on a column that has one.
  if (column && column->HasEditButton()) editButton_->Button()->click();
}

bool TCmDBGrid::canAppend() const {
  const pf::DataSet* ds = DataSet();
  // Appending needs an open, modifiable dataset, dgEditing, and neither the grid nor the model
  // read-only.
  return ds && ds->active() && options_.testFlag(TGridOption::dgEditing) && !readOnly_ &&
         !model_->readOnly() && ds->canModify();
}

int TCmDBGrid::firstVisibleColumn() const {
  for (int v = 0; v < header_->count(); ++v)
    if (!header_->isSectionHidden(header_->logicalIndex(v))) return header_->logicalIndex(v);
  return 0;
}

// Enter moves through the cells in reading order: to the next visible column by visual position,
// or past the last one to the first visible column of the next record. On the last record a new
// record is appended when appending is allowed; with visible columns A, B and C and C focused
// there, a record is appended and A gets the focus.
void TCmDBGrid::nextCell(bool editorOpen) {
  pf::DataSet* ds = DataSet();
  if (!ds || !ds->active() || columns_.Count() == 0) return;
  // SelectedIndex is logical, while the header's visual order decides which column comes next.
  const int visual = header_->visualIndex(SelectedIndex());
  int next = -1;
  for (int v = visual + 1; v < header_->count() && next < 0; ++v)
    if (!header_->isSectionHidden(header_->logicalIndex(v))) next = header_->logicalIndex(v);
  if (ds->viewRowCount() == 0) {
    // An empty grid starts its first record.
    if (!canAppend()) return;
    ds->append();
    setSelectedIndex(firstVisibleColumn());
  } else if (next >= 0) {
    setSelectedIndex(next);
  } else {
    const bool last = ds->currentViewRow() >= ds->viewRowCount() - 1;
    if (last && !canAppend()) return;
    if (last)
      ds->append();
    else
      moveDataSetTo(ds->currentViewRow() + 1);
    setSelectedIndex(firstVisibleColumn());
  }
  // The editor reopens on the new cell only when asked, and only where the model allows editing.
  if (editorOpen && currentIndex().isValid() &&
      (model_->flags(currentIndex()) & Qt::ItemIsEditable))
    edit(currentIndex());
}

void TCmDBGrid::keyPressEvent(QKeyEvent* event) {
  // Enter and Return never reach the table view: with Ctrl they click the edit button, and without
  // it they move to the next cell.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    if (event->modifiers() & Qt::ControlModifier)
      pf::guarded([this] { ctrlEnter(); });
    else
      pf::guarded([this] { nextCell(false); });
    event->accept();
    return;
  }
  pf::guarded([&] {
    // Typing into an empty grid starts its first record; the key goes to the editor.
    const pf::DataSet* ds = DataSet();
    // Printable text without Ctrl or Alt counts as typing.
    const bool typed = !event->text().isEmpty() && event->text().front().isPrint() &&
                       !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    if (typed && ds && ds->active() && ds->viewRowCount() == 0 && columns_.Count() > 0 &&
        canAppend()) {
      DataSet()->append();
      setSelectedIndex(firstVisibleColumn());
    }
    // The view still gets the key, so AnyKeyPressed opens the editor on the new record with that
    // character.
    QTableView::keyPressEvent(event);
  });
}

void TCmDBGrid::mouseDoubleClickEvent(QMouseEvent* event) {
  QTableView::mouseDoubleClickEvent(event);
  if (OnDblClick) pf::guarded([this] { OnDblClick(*this); });
}

bool TCmDBGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
  // An editor opens only on the current record's row.
  if (index.isValid() && index.row() != CurrentRow()) return false;
  return QTableView::edit(index, trigger, event);
}

void TCmDBGrid::placeEditButton(QWidget* editor) {
  TCmSpeedButton* button = editButton_->Button();
  const TCmColumn* column = SelectedColumn();
  // Without an editor, a column with an edit button, or a visible editor width, the button is
  // hidden.
  if (!editor || !column || !column->HasEditButton() || editor->width() <= 0) {
    hideEditButton();
    return;
  }
  const QRect r = editor->geometry();
  // The editor gives up the button's width: a 100-pixel editor at x 40 becomes 80 wide, and the
  // button sits at x 120.
  editor->setGeometry(r.x(), r.y(), qMax(0, r.width() - kEditButtonWidth), r.height());
  editButton_->applySettings();
  // Reparented to the viewport, so it uses the same coordinates as the editor's geometry.
  button->setParent(viewport());
  button->setGeometry(r.x() + r.width() - kEditButtonWidth, r.y(), kEditButtonWidth, myRowHeight_);
  button->show();
  button->raise();
}

void TCmDBGrid::hideEditButton() {
  TCmSpeedButton* button = editButton_->Button();
  button->hide();
  // Parked above the view again, as at construction.
  button->move(button->x(), -50);
}

// ---- menu ---------------------------------------------------------------------------

QString TCmDBGrid::ExportCaption() { return QStringLiteral("Exportar Excel (*.xls)..."); }

QMenu* TCmDBGrid::PopupMenu() const { return userMenu_ ? userMenu_.data() : internalMenu_; }

void TCmDBGrid::setPopupMenu(QMenu* menu) {
  userMenu_ = menu;
  // A user menu gets the export entry once, after a separator; a menu that already has an entry
  // with that caption is left as it is.
  if (!menu) return;
  for (const QAction* action : menu->actions())
    if (action->text() == ExportCaption()) return;
  menu->addSeparator();
  addExportEntry(menu);
}

void TCmDBGrid::addExportEntry(QMenu* menu) {
  QAction* entry = menu->addAction(ExportCaption());
  connect(entry, &QAction::triggered, this, [this] { pf::guarded([this] { ExportToExcel(); }); });
}

void TCmDBGrid::BuildInternalMenu() {
  // Rebuilt before each pop-up, so the column entries match the current columns and their
  // visibility.
  internalMenu_->clear();
  connect(internalMenu_->addAction(QStringLiteral("Alterar Fonte")), &QAction::triggered, this,
          [this] { pf::guarded([this] { chooseFont(); }); });
  connect(internalMenu_->addAction(QStringLiteral("Alterar Cor")), &QAction::triggered, this,
          [this] { pf::guarded([this] { chooseColor(); }); });
  const pf::DataSet* ds = DataSet();
  if (canHideColumns_) {
    internalMenu_->addSeparator();
    if (ds && ds->active()) {
      for (int i = 0; i < columns_.Count(); ++i) {
        TCmColumn* column = columns_[i];
        // Only columns bound to a visible field get an entry.
        if (!column->Field() || !column->Field()->visible()) continue;
        QAction* entry = internalMenu_->addAction(column->TitleCaption());
        entry->setCheckable(true);
        entry->setChecked(column->Visible());
        connect(entry, &QAction::triggered, this, [this, i] {
          const pf::DataSet* set = DataSet();
          // The entry keeps the column index and checks it against the current counts before
          // toggling visibility.
          if (set && i < set->fieldCount() && i < columns_.Count())
            columns_[i]->setVisible(!columns_[i]->Visible());
        });
      }
    }
  }
  internalMenu_->addSeparator();
  addExportEntry(internalMenu_);
}

void TCmDBGrid::contextMenuEvent(QContextMenuEvent* event) {
  // A user menu is shown as it is; only the internal one is rebuilt first.
  if (!userMenu_) BuildInternalMenu();
  PopupMenu()->exec(event->globalPos());
  event->accept();
}

void TCmDBGrid::chooseFont() {
  TCmColumn* column = SelectedColumn();
  if (!column) return;
  QFontDialog dialog(column->Font(), this);
  dialog.setObjectName(QStringLiteral("FontDialog"));
  // Applies to the selected column only, and setFont may grow the row height.
  if (pf::execModal(dialog) == QDialog::Accepted) column->setFont(dialog.currentFont());
}

void TCmDBGrid::chooseColor() {
  TCmColumn* column = SelectedColumn();
  if (!column) return;
  // Starts from the column's colour or, when that is unset, the grid's base colour.
  QColorDialog dialog(column->Color().isValid() ? column->Color() : Color(), this);
  dialog.setObjectName(QStringLiteral("ColorDialog"));
  if (pf::execModal(dialog) == QDialog::Accepted) column->setColor(dialog.currentColor());
}

// ---- export -------------------------------------------------------------------------

void TCmDBGrid::WriteCells(TCmXlsWriter& writer) {
  // Row 0 holds the titles and rows 1 and on hold the records. Sheet columns follow the column
  // list, and a multi-line grid puts one extra sheet column after each visible column.
  pf::DataSet* ds = DataSet();
  if (!ds || !ds->active()) return;
  // Rows are read in place: the cursor stays and nothing is posted.
  const auto eachCell =
      [&](const std::function<void(int col, const TCmColumn&, bool second)>& cell) {
        // offset grows by one per visible column in a multi-line grid, second line or not. With
        // column 0 carrying a second line, column 0 goes to 0, its second line to 1 and column 1
        // to 2; a hidden column still uses its index, so that sheet column stays empty.
        int offset = 0;
        for (int i = 0; i < columns_.Count(); ++i) {
          const TCmColumn& column = *columns_[i];
          if (!column.Visible()) continue;
          cell(i + offset, column, false);
          if (multiLine_) {
            ++offset;
            if (column.SecondLineField()) cell(i + offset, column, true);
          }
        }
      };
  eachCell([&](int col, const TCmColumn& column, bool second) {
    // A title row cell shows the second-line field's label or the column's title.
    writer.Label(0, col, second ? column.SecondLineField()->displayLabel() : column.TitleCaption());
  });
  const int rows = model_->rowCount();
  for (int row = 0; row < rows; ++row)
    eachCell([&](int col, const TCmColumn& column, bool second) {
      writer.Label(row + 1, col,
                   model_->ExportText(row, second ? column.SecondLineField() : column.Field()));
    });
}

TXlsExportResult TCmDBGrid::ExportToExcel() {
  return ExportToXls([this](TCmXlsWriter& writer) { WriteCells(writer); });
}

// ---- column settings ----------------------------------------------------------------

namespace {
QString& settingsFolder() {
  // One folder shared by all grids; when it is unset, a Config folder beside the executable is
  // used.
  static QString folder;
  return folder;
}
}  // namespace

QString TCmDBGrid::SettingsFolder() {
  return settingsFolder().isEmpty()
             ? QCoreApplication::applicationDirPath() + QStringLiteral("/Config")
             : settingsFolder();
}

void TCmDBGrid::setSettingsFolder(const QString& folder) { settingsFolder() = folder; }

QString TCmDBGrid::SettingsFileName() const {
  // Folder, application title, form name and grid name are joined without separators: title App,
  // form MainForm and grid Grid1 give App/MainForm/Grid1 run together as AppMainFormGrid1.grd in
  // the folder. A grid that is its own window leaves out the form part.
  const QWidget* form = window();
  return SettingsFolder() + u'/' + pf::applicationTitle() +
         (form && form != this ? form->objectName() : QString()) + objectName() +
         QStringLiteral(".grd");
}

void TCmDBGrid::showEvent(QShowEvent* event) {
  QTableView::showEvent(event);
  // Settings load on the first show rather than in the constructor; later shows skip this.
  if (!loaded_) Loaded();
}

void TCmDBGrid::Loaded() {
  if (loaded_) return;
  // loaded_ is set before the check, so with saving off nothing is ever read. A failure to create
  // the folder or read the file leaves the current columns.
  loaded_ = true;
  if (!saveColumnSettings_) return;
  try {
    QDir().mkpath(SettingsFolder());
    ReadColumnSettings();
  } catch (...) {
  }
}

bool TCmDBGrid::WriteColumnSettings() const {
  // One JSON object per column holding all its stored properties; QSaveFile replaces the old file
  // only on commit, so a failed write leaves the previous settings in place.
  QJsonArray items;
  for (const auto& c : columns_.items_) {
    QJsonObject o;
    o[QStringLiteral("FieldName")] = c->fieldName_;
    o[QStringLiteral("Title")] = c->titleCaption_;
    o[QStringLiteral("TitleFont")] = c->titleFont_.toString();
    o[QStringLiteral("TitleFontColor")] = colorText(c->titleFontColor_);
    // -1 stores an automatic width.
    o[QStringLiteral("Width")] = c->width_;
    o[QStringLiteral("Visible")] = c->visible_;
    o[QStringLiteral("ReadOnly")] = c->readOnly_;
    o[QStringLiteral("Color")] = colorText(c->color_);
    o[QStringLiteral("Font")] = c->font_.toString();
    o[QStringLiteral("FontColor")] = colorText(c->fontColor_);
    o[QStringLiteral("Alignment")] = static_cast<int>(c->alignment_);
    o[QStringLiteral("CanSelectTitle")] = c->canSelectTitle_;
    o[QStringLiteral("HasEditButton")] = c->hasEditButton_;
    o[QStringLiteral("SecondLine")] = c->secondLine_;
    o[QStringLiteral("SecondLineColor")] = colorText(c->secondLineColor_);
    items.append(o);
  }
  QJsonObject root;
  root[QStringLiteral("Columns")] = items;
  QSaveFile file(SettingsFileName());
  if (!file.open(QIODevice::WriteOnly)) return false;
  file.write(QJsonDocument(root).toJson());
  return file.commit();
}

bool TCmDBGrid::ReadColumnSettings() {
  // A missing file, invalid JSON or a non-object root returns false with the columns unchanged.
  QFile file(SettingsFileName());
  if (!file.open(QIODevice::ReadOnly)) return false;
  QJsonParseError error;
  const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
  if (error.error != QJsonParseError::NoError || !doc.isObject()) return false;
  const QJsonArray items = doc.object().value(QStringLiteral("Columns")).toArray();
  std::vector<std::unique_ptr<TCmColumn>> read;
  for (const QJsonValue& value : items) {
    // The new list is built apart from the old one, so a bad entry returns false without touching
    // the current columns.
    if (!value.isObject()) return false;
    const QJsonObject o = value.toObject();
    auto c = std::make_unique<TCmColumn>(*this);
    c->fieldName_ = o.value(QStringLiteral("FieldName")).toString();
    c->titleCaption_ = o.value(QStringLiteral("Title")).toString();
    c->titleFont_ = fontFrom(o.value(QStringLiteral("TitleFont")), c->titleFont_);
    const QColor title = colorFrom(o.value(QStringLiteral("TitleFontColor")));
    // A stored title colour becomes both the shown and the original colour, so the focus highlight
    // reverts to it.
    if (title.isValid()) c->titleFontColor_ = c->originalTitleFontColor_ = title;
    // Missing keys fall back to an automatic width, visible, editable, left-aligned, no selectable
    // title and no edit button.
    c->width_ = o.value(QStringLiteral("Width")).toInt(-1);
    c->visible_ = o.value(QStringLiteral("Visible")).toBool(true);
    c->readOnly_ = o.value(QStringLiteral("ReadOnly")).toBool(false);
    c->color_ = colorFrom(o.value(QStringLiteral("Color")));
    c->font_ = fontFrom(o.value(QStringLiteral("Font")), c->font_);
    c->fontColor_ = colorFrom(o.value(QStringLiteral("FontColor")));
    c->alignment_ = Qt::Alignment(o.value(QStringLiteral("Alignment")).toInt(Qt::AlignLeft));
    c->canSelectTitle_ = o.value(QStringLiteral("CanSelectTitle")).toBool(false);
    c->hasEditButton_ = o.value(QStringLiteral("HasEditButton")).toBool(false);
    c->secondLine_ = o.value(QStringLiteral("SecondLine")).toString();
    const QColor second = colorFrom(o.value(QStringLiteral("SecondLineColor")));
    if (second.isValid()) c->secondLineColor_ = second;
    read.push_back(std::move(c));
  }
  // The file's columns replace all columns and count as explicit, so RebuildColumns leaves them
  // alone; an empty array leaves the grid with no columns.
  columns_.items_ = std::move(read);
  columns_.default_ = false;
  bool secondLines = false;
  for (const auto& c : columns_.items_) secondLines = secondLines || !c->secondLine_.isEmpty();
  // As in setSecondLine, any second line makes the grid read-only and two-line.
  if (secondLines) {
    setReadOnly(true);
    setMultiLine(true);
  }
  // Binds the read columns to the dataset's fields and resets the model.
  linkLayoutChanged();
  return true;
}
