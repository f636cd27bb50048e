/*
 * A report-style list built on a tree widget whose rows never expand. Columns are added with a
 * caption and a width, and items are top-level rows. A right click pops up either the assigned
 * menu or the view's own menu, and the own menu gets its export entry the first time it pops up.
 * That entry runs ExportToExcel, which passes WriteCells to the spreadsheet writer so that only
 * columns wider than one pixel are written.
 */
#include "CmListView.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>

#include "platform/ExceptionHook.h"

TCmListView::TCmListView(QWidget* parent)
    : QTreeWidget(parent), common_(this), internalMenu_(new QMenu(this)) {
  internalMenu_->setObjectName(QStringLiteral("InternalPopUp"));
  // The view starts with no columns, so the first AddColumn call returns column 0.
  setColumnCount(0);
  setRootIsDecorated(false);
  setItemsExpandable(false);
  setUniformRowHeights(true);
  setAllColumnsShowFocus(true);
  header()->setStretchLastSection(false);
  // A minimum section size of 0 lets a column be narrowed to 0 or 1 pixel, which are the widths
  // that keep it out of the export.
  header()->setMinimumSectionSize(0);
}

TCmListView::~TCmListView() = default;

QString TCmListView::ExportCaption() { return QStringLiteral("Exportar Excel (*.xls)..."); }

int TCmListView::AddColumn(const QString& caption, int width) {
  const int column = columnCount();
  setColumnCount(column + 1);
  headerItem()->setText(column, caption);
  // Negative widths are clamped to 0; for example, AddColumn("X", -5) gives a 0-pixel section that
  // is not exported.
  header()->resizeSection(column, qMax(0, width));
  return column;
}

QString TCmListView::ColumnCaption(int column) const { return headerItem()->text(column); }

QTreeWidgetItem* TCmListView::AddItem(const QString& caption, const QStringList& subItems) {
  auto* item = new QTreeWidgetItem(this);
  item->setText(0, caption);
  for (int i = 0; i < subItems.size(); ++i) item->setText(i + 1, subItems.at(i));
  return item;
}

QMenu* TCmListView::PopupMenu() const { return userMenu_ ? userMenu_.data() : internalMenu_; }

void TCmListView::setPopupMenu(QMenu* menu) {
  userMenu_ = menu;
  if (!menu) return;
  // The match is a substring test on each entry's text, so a menu already carrying the export
  // caption, even when assigned again, gets no second entry.
  for (const QAction* action : menu->actions())
    if (action->text().contains(ExportCaption())) return;
  addExportEntry(menu);
}

void TCmListView::addExportEntry(QMenu* menu) {
  menu->addSeparator();
  QAction* entry = menu->addAction(ExportCaption());
  connect(entry, &QAction::triggered, this, [this] { pf::guarded([this] { ExportToExcel(); }); });
}

void TCmListView::contextMenuEvent(QContextMenuEvent* event) {
  QMenu* menu = PopupMenu();
  // internalMenuReady_ limits this to the first pop-up of the own menu, so its export entry is
  // added once.
  if (menu == internalMenu_ && !internalMenuReady_) {
    internalMenuReady_ = true;
    addExportEntry(internalMenu_);
  }
  menu->exec(event->globalPos());
  event->accept();
}

bool TCmListView::exported(int column) const { return columnWidth(column) > 1; }

void TCmListView::WriteCells(TCmXlsWriter& writer) const {
  const int columns = columnCount();
  for (int c = 0; c < columns; ++c)
    if (exported(c)) writer.Label(0, c, ColumnCaption(c));
  for (int r = 0; r < topLevelItemCount(); ++r) {
    const QTreeWidgetItem* item = topLevelItem(r);
    for (int c = 0; c < columns; ++c)
      if (exported(c)) writer.Label(r + 1, c, item->text(c));
  }
}

TXlsExportResult TCmListView::ExportToExcel() {
  return ExportToXls([this](TCmXlsWriter& writer) { WriteCells(writer); });
}
