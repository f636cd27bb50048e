#pragma once
// The record grid: a table view over a dataset whose columns are bound to fields, with
// click-to-order titles, a selectable title, second lines, alternating row colours, an
// edit button beside the in-place editor, a menu for fonts, colours, shown columns and
// the spreadsheet export, and the column layout kept in a settings file.

#include "CmCommon.h"
#include "CmXlsExport.h"

#include "platform/DataSet.h"
#include "platform/DataSource.h"

#include <QColor>
#include <QFlags>
#include <QFont>
#include <QImage>
#include <QPointer>
#include <QStringList>
#include <QTableView>

#include <functional>
#include <memory>
#include <vector>

class QMenu;
class TCmDBGrid;
class TCmDBGridModel;
class TCmDBGridHeader;
class TCmDBGridDelegate;
class TCmSpeedButton;

// One column of the grid, bound to a field by name.
class TCmColumn {
 public:
  explicit TCmColumn(TCmDBGrid& grid);
  TCmColumn(const TCmColumn&) = delete;
  TCmColumn& operator=(const TCmColumn&) = delete;

  TCmDBGrid& Grid() const { return grid_; }
  // Position in the grid's columns.
  int Index() const;

  const QString& FieldName() const { return fieldName_; }
  void setFieldName(const QString& name);
  // The field of that name in the linked dataset; none while it has none.
  pf::Field* Field() const { return field_; }

  // The title: its caption (empty: the field's display label), font and colours.
  QString TitleCaption() const;
  void setTitleCaption(const QString& caption);
  const QFont& TitleFont() const { return titleFont_; }
  void setTitleFont(const QFont& font);
  QColor TitleFontColor() const { return titleFontColor_; }
  void setTitleFontColor(const QColor& colour);
  // The title's font colour as it was when the column was made.
  QColor OriginalTitleFontColor() const { return originalTitleFontColor_; }

  // Pixels; -1: from the field's display width.
  int Width() const;
  void setWidth(int width);
  bool Visible() const { return visible_; }
  void setVisible(bool visible);
  bool ReadOnly() const { return readOnly_; }
  void setReadOnly(bool value) { readOnly_ = value; }
  // Cell colour; invalid: the grid's.
  QColor Color() const { return color_; }
  void setColor(const QColor& colour);
  const QFont& Font() const { return font_; }
  void setFont(const QFont& font);
  // Text colour of the cells.
  QColor FontColor() const { return fontColor_; }
  void setFontColor(const QColor& colour);
  Qt::Alignment Alignment() const { return alignment_; }
  void setAlignment(Qt::Alignment alignment);

  bool CanSelectTitle() const { return canSelectTitle_; }
  void setCanSelectTitle(bool value);
  bool HasEditButton() const { return hasEditButton_; }
  void setHasEditButton(bool value) { hasEditButton_ = value; }
  // The field shown on the second line of each row. Naming one makes the grid read-only
  // and multi-line.
  const QString& SecondLine() const { return secondLine_; }
  void setSecondLine(const QString& fieldName);
  pf::Field* SecondLineField() const { return secondLineField_; }
  // Kept and stored; drawing does not use it.
  QColor SecondLineColor() const { return secondLineColor_; }
  void setSecondLineColor(const QColor& colour) { secondLineColor_ = colour; }

 private:
  friend class TCmDBGrid;
  friend class TCmDBGridColumns;
  void changed();
  // Looks the fields up again in `dataSet` (none: no fields).
  void bindFields(const pf::DataSet* dataSet);

  TCmDBGrid& grid_;
  QString fieldName_;
  pf::Field* field_ = nullptr;
  QString titleCaption_;
  QFont titleFont_;
  QColor titleFontColor_;
  QColor originalTitleFontColor_;
  int width_ = -1;
  bool visible_ = true;
  bool readOnly_ = false;
  QColor color_;
  QFont font_;
  QColor fontColor_;
  Qt::Alignment alignment_ = Qt::AlignLeft;
  bool canSelectTitle_ = false;
  bool hasEditButton_ = false;
  QString secondLine_;
  pf::Field* secondLineField_ = nullptr;
  QColor secondLineColor_;
};

// The grid's columns in display order. Until a column is added the grid shows one
// column per visible field of the dataset, made again whenever the fields change.
class TCmDBGridColumns {
 public:
  explicit TCmDBGridColumns(TCmDBGrid& grid) : grid_(grid) {}
  TCmDBGridColumns(const TCmDBGridColumns&) = delete;
  TCmDBGridColumns& operator=(const TCmDBGridColumns&) = delete;

  int Count() const { return static_cast<int>(items_.size()); }
  TCmColumn* Items(int index) const { return items_.at(index).get(); }
  TCmColumn* operator[](int index) const { return Items(index); }
  // A column at the end; the columns are no longer the default ones.
  TCmColumn* Add();
  TCmColumn* Add(const QString& fieldName, const QString& title = {}, int width = -1);
  void Clear();
  void Move(int from, int to);
  // The first column bound to the field of that name (any letter case), or none.
  TCmColumn* ColumnByField(const QString& fieldName) const;
  // Whether the columns are the grid's own ones for the fields.
  bool DefaultColumns() const { return default_; }
  // Makes the default columns for the dataset's visible fields again.
  void RebuildColumns();

 private:
  friend class TCmDBGrid;
  friend class TCmColumn;
  int indexOf(const TCmColumn* column) const;

  TCmDBGrid& grid_;
  std::vector<std::unique_ptr<TCmColumn>> items_;
  bool default_ = true;
};

enum class TGridButtonKind { bkRed, bkYellow, bkBlue, bkBlack, bkGreen, bkCustom };
enum class TGridCtrlShortCut { snNone, snCtrl_1, snCtrl_2, snCtrl_3, snCtrl_4, snCtrl_5, snCtrl_6 };

// The button at the right of the in-place editor on columns with HasEditButton; its
// click runs the grid's OnEditButtonClick.
class TGridEditButton {
 public:
  explicit TGridEditButton(TCmDBGrid& grid);
  ~TGridEditButton();
  TGridEditButton(const TGridEditButton&) = delete;
  TGridEditButton& operator=(const TGridEditButton&) = delete;

  TGridButtonKind ButtonKind() const { return kind_; }
  void setButtonKind(TGridButtonKind kind);
  // Assigning a glyph makes the kind bkCustom.
  const QImage& Glyph() const;
  void setGlyph(const QImage& glyph);
  bool Flat() const;
  void setFlat(bool flat);
  // Kept and stored; nothing reads it.
  TGridCtrlShortCut CtrlShortCut() const { return ctrlShortCut_; }
  void setCtrlShortCut(TGridCtrlShortCut value) { ctrlShortCut_ = value; }

  TCmSpeedButton* Button() const { return button_; }
  // The font colour a kind gives the button; invalid for bkCustom.
  static QColor KindColor(TGridButtonKind kind);

 private:
  friend class TCmDBGrid;
  void applySettings();

  TCmDBGrid& grid_;
  TCmSpeedButton* button_;
  TGridButtonKind kind_ = TGridButtonKind::bkBlack;
  TGridCtrlShortCut ctrlShortCut_ = TGridCtrlShortCut::snNone;
};

enum class TGridOption {
  dgEditing = 0x001,
  dgTitles = 0x002,
  dgIndicator = 0x004,
  dgColumnResize = 0x008,
  dgColLines = 0x010,
  dgRowLines = 0x020,
  dgTabs = 0x040,
  dgRowSelect = 0x080,
  dgAlwaysShowSelection = 0x100,
  dgConfirmDelete = 0x200,
  dgCancelOnExit = 0x400,
  dgMultiSelect = 0x800,
};
Q_DECLARE_FLAGS(TGridOptions, TGridOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TGridOptions)

// Which characters of a cell's text are drawn bold; empty: none.
using TCellHighlight =
    std::function<QList<bool>(int row, const TCmColumn& column, const QString& text)>;

class TCmDBGrid : public QTableView, public CommonPropertiesHolder {
  Q_OBJECT
 public:
  explicit TCmDBGrid(QWidget* parent = nullptr);
  ~TCmDBGrid() override;
  using QTableView::edit;

  pf::DataSource* DataSource() const;
  void setDataSource(pf::DataSource* source);
  pf::DataSet* DataSet() const;

  TCmDBGridColumns& Columns() { return columns_; }
  const TCmDBGridColumns& Columns() const { return columns_; }

  TGridOptions Options() const { return options_; }
  void setOptions(TGridOptions options);
  bool ReadOnly() const { return readOnly_; }
  void setReadOnly(bool value);

  // The column of the current cell (-1 without columns), its column object and field.
  int SelectedIndex() const;
  void setSelectedIndex(int column);
  TCmColumn* SelectedColumn() const;
  pf::Field* SelectedField() const;

  // Title clicks order the data.
  bool ActiveOrderBy() const { return activeOrderBy_; }
  void setActiveOrderBy(bool value);
  bool OrderByAsc() const { return orderByAsc_; }
  void setOrderByAsc(bool value) { orderByAsc_ = value; }
  // The field name of the current order; empty before the first ordering click.
  const QString& OrderByField() const { return orderField_; }

  TGridEditButton& EditButtonProps() { return *editButton_; }
  bool SaveColumnSettings() const { return saveColumnSettings_; }
  void setSaveColumnSettings(bool value) { saveColumnSettings_ = value; }
  QColor FocusTitleColor() const { return focusTitleColor_; }
  void setFocusTitleColor(const QColor& colour) { focusTitleColor_ = colour; }
  // Upper-case field names of the selected title (at most one).
  const QStringList& SelCols() const { return selCols_; }
  void setSelCols(const QStringList& names);
  bool CanHideColumns() const { return canHideColumns_; }
  void setCanHideColumns(bool value) { canHideColumns_ = value; }
  bool CanMoveColumns() const { return canMoveColumns_; }
  void setCanMoveColumns(bool value);
  bool MultiLine() const { return multiLine_; }
  void setMultiLine(bool value);
  bool EditingSelectRow() const { return editingSelectRow_; }
  void setEditingSelectRow(bool value);
  // Height of one line of a row.
  int MyRowHeight() const { return myRowHeight_; }
  void setMyRowHeight(int height);
  bool RowAlternate() const { return rowAlternate_; }
  void setRowAlternate(bool value);
  QColor RowAlternateColor() const { return rowAlternateColor_; }
  void setRowAlternateColor(const QColor& colour);
  // The grid's cell colour.
  QColor Color() const;
  void setColor(const QColor& colour);

  // Bold characters in cells, for the search windows.
  void setCellHighlight(TCellHighlight highlight);
  const TCellHighlight& CellHighlight() const { return highlight_; }

  // What a title click does: the title selection, the ordering, then OnTitleClick.
  void TitleClick(TCmColumn& column);
  // The ordering step of a title click, for the column's field.
  void OrderBy(TCmColumn& column);

  // The menu the grid pops up, rebuilt each time: its own one unless the user's is set.
  QMenu* PopupMenu() const;
  // The user's menu receives a separator and the export entry unless it has one.
  void setPopupMenu(QMenu* menu);
  QMenu* InternalPopupMenu() const { return internalMenu_; }
  static QString ExportCaption();
  // Rebuilds the grid's own menu as it pops up.
  void BuildInternalMenu();

  // The export entry: asks for the file, then writes the rows to it.
  TXlsExportResult ExportToExcel();
  // The cells of the export: the titles on row 0, then one row per record.
  void WriteCells(TCmXlsWriter& writer);

  // Settings file: Config/ beside the program, application title + form name + grid
  // name + ".grd".
  QString SettingsFileName() const;
  // The folder of the settings files: Config beside the program unless another is set
  // (empty: that one again).
  static QString SettingsFolder();
  static void setSettingsFolder(const QString& folder);
  // Reads the column layout when SaveColumnSettings is on; runs once, at the latest when
  // the grid is first shown.
  void Loaded();
  // Writes it; the destructor does this when SaveColumnSettings is on.
  bool WriteColumnSettings() const;
  bool ReadColumnSettings();

  // The records selected in a multi-select grid, in view order.
  QList<pf::Bookmark> SelectedRows() const;

  // The view row of the dataset's current record (-1: none).
  int CurrentRow() const;
  // Whether the dataset's current record is the one at `row`.
  bool IsCurrentRow(int row) const;

  std::function<void(TCmDBGrid&, TCmColumn&)> OnTitleClick;
  std::function<void(TCmDBGrid&)> OnAfterOrderBy;
  std::function<void(TCmDBGrid&)> OnDblClick;
  std::function<void(TCmDBGrid&)> OnEditButtonClick;
  std::function<void(TCmDBGrid&)> OnColEnter;
  std::function<void(TCmDBGrid&)> OnColExit;

 signals:
  // The dataset's cursor moved to another row (or the rows were read again).
  void currentRecordChanged();

 protected:
  // Runs after the data was re-ordered: fires OnAfterOrderBy.
  virtual void AfterOrderBy();

  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
  void changeEvent(QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  friend class TCmColumn;
  friend class TCmDBGridColumns;
  friend class TCmDBGridModel;
  friend class TCmDBGridHeader;
  friend class TCmDBGridDelegate;

  // The link's notifications.
  void linkLayoutChanged();
  void linkRowsReset();
  void linkCursorMoved();

  void columnsChanged();
  void columnChanged(TCmColumn& column);
  void applyColumnLayout();
  void updateRowHeight();
  void syncCurrentRow();
  QItemSelectionModel::SelectionFlags followFlags() const;
  void moveDataSetTo(int row);
  // Enter: the next column, or the first of the next row, appending at the end.
  void nextCell(bool editorOpen);
  bool canAppend() const;
  int firstVisibleColumn() const;
  // Ctrl+Enter: the edit button's click on a column that has it.
  void ctrlEnter();
  void focusedColumnChanged(int previous, int current);
  void addExportEntry(QMenu* menu);
  void chooseFont();
  void chooseColor();
  void placeEditButton(QWidget* editor);
  void hideEditButton();
  void applyOptions();

  TCmDBGridColumns columns_;
  std::unique_ptr<TCmDBGridModel> model_;
  TCmDBGridHeader* header_;
  TCmDBGridDelegate* delegate_;
  std::unique_ptr<TGridEditButton> editButton_;
  QMenu* internalMenu_;
  QPointer<QMenu> userMenu_;
  TGridOptions options_;
  bool readOnly_ = false;
  bool activeOrderBy_ = false;
  bool orderByAsc_ = false;
  QString orderField_;
  bool saveColumnSettings_ = false;
  QColor focusTitleColor_;
  QStringList selCols_;
  bool canHideColumns_ = true;
  bool canMoveColumns_ = true;
  bool multiLine_ = false;
  bool editingSelectRow_ = true;
  int myRowHeight_ = 0;
  bool rowAlternate_ = false;
  QColor rowAlternateColor_;
  TCellHighlight highlight_;
  bool syncing_ = false;
  bool constructed_ = false;
  bool loaded_ = false;
  int focusedColumn_ = -1;
};
