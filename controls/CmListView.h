#pragma once
// List view in report style: columns with captions and widths, items with a caption and
// sub-items. Its pop-up menu exports the list to a spreadsheet file.

#include "CmCommon.h"
#include "CmXlsExport.h"

#include <QPointer>
#include <QStringList>
#include <QTreeWidget>

class QMenu;

class TCmListView : public QTreeWidget, public CommonPropertiesOwner {
  Q_OBJECT
 public:
  explicit TCmListView(QWidget* parent = nullptr);
  ~TCmListView() override;

  TCommonProperties& CommonProperties() override { return common_; }

  // The caption of the export entry.
  static QString ExportCaption();

  // A column at the end; a width of 1 pixel or less keeps it out of the export.
  int AddColumn(const QString& caption, int width);
  QString ColumnCaption(int column) const;
  // An item at the end: caption in the first column, sub-item i in column i + 1.
  QTreeWidgetItem* AddItem(const QString& caption, const QStringList& subItems = {});

  // The menu the list view pops up: the user's when one is assigned, else its own. An
  // assigned menu receives a separator and the export entry unless one of its entries
  // already contains the entry's caption; the list view's own menu receives them when it
  // first pops up.
  QMenu* PopupMenu() const;
  void setPopupMenu(QMenu* menu);
  QMenu* InternalPopupMenu() const { return internalMenu_; }

  // What the export entry does: asks for the file and writes the list to it.
  TXlsExportResult ExportToExcel();
  // The cells of the list: row 0 the captions of the exported columns, then one row per
  // item, each at its column index.
  void WriteCells(TCmXlsWriter& writer) const;

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void addExportEntry(QMenu* menu);
  bool exported(int column) const;

  TCommonProperties common_;
  QMenu* internalMenu_;
  bool internalMenuReady_ = false;
  QPointer<QMenu> userMenu_;
};
