// The list view's export, reached through its pop-up menu as a user does.

#include "XlsBytes.h"
#include "support/ScriptedDialogs.h"

#include "controls/CmListView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using testing_support::ScriptedDialogs;
using namespace xls_bytes;

namespace {

// A column's caption and its width in pixels; the width decides whether the column is exported.
struct Column {
  const char* caption;
  int width;
};

// The first column's text and the later columns' texts in column order. Fewer sub-items than
// columns are allowed.
struct Row {
  const char* caption;
  QStringList subItems;
};

// Builds the list, shows it at 400 by 200 and waits until it is exposed, since the right-click
// helper and the export tests need a visible window.
std::unique_ptr<TCmListView> shownList(std::initializer_list<Column> columns,
                                       std::initializer_list<Row> rows) {
  auto view = std::make_unique<TCmListView>();
  for (const Column& c : columns) view->AddColumn(QString::fromUtf8(c.caption), c.width);
  for (const Row& r : rows) view->AddItem(QString::fromUtf8(r.caption), r.subItems);
  view->resize(400, 200);
  view->show();
  EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
  return view;
}

// Separators read as "-" so menus compare as plain string lists.
QStringList captions(const QMenu& menu) {
  QStringList out;
  for (const QAction* a : menu.actions())
    out << (a->isSeparator() ? QStringLiteral("-") : a->text());
  return out;
}

// Right-clicks the list as a user does and, when a menu shows, clicks its entry
// `choice` (or closes it when it has none). Answers the entries the menu showed.
QStringList rightClickAndChoose(TCmListView& view, const QString& choice) {
  // The pop-up blocks inside the click below, so a 10 ms timer polls from within its event loop.
  // It stops at the first visible menu, records its entries, then clicks the matching entry or
  // presses Escape.
  QStringList shown;
  QTimer poll;
  poll.setInterval(10);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    // Ticks before the menu is up do nothing and keep polling.
    if (!menu || !menu->isVisible()) return;
    poll.stop();
    shown = captions(*menu);
    for (QAction* action : menu->actions()) {
      // Separators and other texts are skipped. An empty choice matches nothing, which falls
      // through to Escape.
      if (choice.isEmpty() || action->isSeparator() || action->text() != choice) continue;
      QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
      return;
    }
    QTest::keyClick(menu, Qt::Key_Escape);
  });
  poll.start();
  // Through the window, as the platform delivers a click: it makes the menu event.
  const QPoint at = view.viewport()->mapTo(view.window(), QPoint(20, 10));
  QTest::mouseClick(view.window()->windowHandle(), Qt::RightButton, {}, at);
  // Waits until no pop-up is left before answering the recorded entries.
  EXPECT_TRUE(QTest::qWaitFor([] { return !QApplication::activePopupWidget(); }));
  return shown;
}

TEST(ListViewExport, TheMenuEntryWritesCaptionsAndItemsCellByCell) {
  auto view = shownList({{"Nome", 120}, {"Função", 90}},
                        {{"Conceição", {"Gerente"}}, {"José", {"Técnico"}}});
  QTemporaryDir dir;
  const QString target = dir.filePath(QStringLiteral("Usuários.xls"));
  ScriptedDialogs dialogs;
  dialogs.expectSaveFile(target);

  // The menu shows a separator and the export entry. Choosing the entry writes the file named in
  // the scripted save dialog.
  EXPECT_EQ(rightClickAndChoose(*view, TCmListView::ExportCaption()),
            (QStringList{"-", "Exportar Excel (*.xls)..."}));

  // Captions fill row 0 and each item fills a row below. Column 0 comes from the item caption and
  // later columns from its sub-items.
  EXPECT_EQ(fileBytes(target), sheet({
                                   {0, 0, "Nome"},
                                   {0, 1, "Fun\xE7\xE3o"},
                                   {1, 0, "Concei\xE7\xE3o"},
                                   {1, 1, "Gerente"},
                                   {2, 0, "Jos\xE9"},
                                   {2, 1,
                                    "T\xE9"
                                    "cnico"},
                               }));
  // No message was shown along the way.
  EXPECT_TRUE(dialogs.shown().empty());
}

// Columns 1 pixel wide or less stay out of the file: their spreadsheet column is empty
// in every row, header included. An item without a sub-item gives an empty cell.
TEST(ListViewExport, NarrowColumnsLeaveTheirSpreadsheetColumnEmpty) {
  auto view = shownList({{"Nome", 100}, {"ID", 1}, {"Login", 2}, {"Chave", 0}, {"Setor", 60}},
                        {{"Ana", {"7", "ana", "k1", "RH"}}, {"Rui", {"8", "rui"}}});
  QTemporaryDir dir;
  const QString target = dir.filePath(QStringLiteral("Lista.xls"));
  ScriptedDialogs dialogs;
  dialogs.expectSaveFile(target);
  // ExportToExcel runs the same export without the menu and reports Written.
  EXPECT_EQ(view->ExportToExcel(), TXlsExportResult::Written);
  EXPECT_EQ(fileBytes(target), sheet({
                                   {0, 0, "Nome"},
                                   {0, 2, "Login"},
                                   {0, 4, "Setor"},
                                   {1, 0, "Ana"},
                                   {1, 2, "ana"},
                                   {1, 4, "RH"},
                                   {2, 0, "Rui"},
                                   {2, 2, "rui"},
                                   {2, 4, ""},
                               }));

  // A column the user narrows to nothing, or that is hidden, leaves the file too.
  view->header()->resizeSection(0, 1);
  // Column 0, now 1 pixel wide, and hidden column 2 join the excluded ID and Chave, leaving only
  // Setor in column 4.
  view->setColumnHidden(2, true);
  // The file exists from the first export, so an overwrite message ending " já existe." is
  // expected and answered Yes.
  dialogs.expectSaveFile(target).expectMessage(QStringLiteral(" já existe."), pf::MsgButton::Yes);
  EXPECT_EQ(view->ExportToExcel(), TXlsExportResult::Written);
  EXPECT_EQ(fileBytes(target), sheet({{0, 4, "Setor"}, {1, 4, "RH"}, {2, 4, ""}}));
}

TEST(ListViewExport, AnEmptyListWritesTheCaptionsOnly) {
  auto view = shownList({{"Nome", 100}}, {});
  QTemporaryDir dir;
  const QString target = dir.filePath(QStringLiteral("Lista.xls"));
  ScriptedDialogs dialogs;
  dialogs.expectSaveFile(target);
  EXPECT_EQ(view->ExportToExcel(), TXlsExportResult::Written);
  EXPECT_EQ(fileBytes(target), sheet({{0, 0, "Nome"}}));
}

TEST(ListViewMenu, TheOwnMenuGetsTheEntryOnceWhenItFirstPopsUp) {
  auto view = shownList({{"Nome", 100}}, {{"Ana", {}}});
  // The own menu starts empty. The entry is added on the first pop-up, and the second pop-up shows
  // the same two entries, not a second copy.
  EXPECT_TRUE(view->InternalPopupMenu()->actions().isEmpty());
  const QStringList expected{"-", "Exportar Excel (*.xls)..."};
  EXPECT_EQ(rightClickAndChoose(*view, {}), expected);
  EXPECT_EQ(rightClickAndChoose(*view, {}), expected);
  // With no menu assigned, PopupMenu() answers the own menu.
  EXPECT_EQ(view->PopupMenu(), view->InternalPopupMenu());
}

TEST(ListViewMenu, AnAssignedMenuGetsTheEntryUnlessItHasOneAlready) {
  // An assigned menu gets a separator and the entry only when none of its entries is the caption,
  // its "&" form, or a longer text starting with the caption.
  struct Case {
    QStringList entries;
    QStringList shown;
  } cases[] = {
      {{"Copiar"}, {"Copiar", "-", "Exportar Excel (*.xls)..."}},
      {{"Copiar", "Exportar Excel (*.xls)..."}, {"Copiar", "Exportar Excel (*.xls)..."}},
      {{"Copiar", "&Exportar Excel (*.xls)..."}, {"Copiar", "&Exportar Excel (*.xls)..."}},
      {{"Copiar", "Exportar Excel (*.xls)... agora"},
       {"Copiar", "Exportar Excel (*.xls)... agora"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entries.join(u',').toStdString());
    auto view = shownList({{"Nome", 100}}, {{"Ana", {}}});
    QMenu menu;
    for (const QString& entry : c.entries) menu.addAction(entry);
    view->setPopupMenu(&menu);
    EXPECT_EQ(rightClickAndChoose(*view, {}), c.shown);
    // Assigning a menu leaves the own menu untouched.
    EXPECT_TRUE(view->InternalPopupMenu()->actions().isEmpty());
  }
}

TEST(ListViewMenu, TheAssignedMenusEntryExportsTheList) {
  auto view = shownList({{"Nome", 100}}, {{"Ana", {}}});
  QMenu menu;
  menu.addAction(QStringLiteral("Copiar"));
  view->setPopupMenu(&menu);
  QTemporaryDir dir;
  // The chosen path has no extension, and the file is expected at that path with ".xls" added.
  const QString target = dir.filePath(QStringLiteral("Lista"));
  ScriptedDialogs dialogs;
  dialogs.expectSaveFile(target);
  rightClickAndChoose(*view, TCmListView::ExportCaption());
  EXPECT_EQ(fileBytes(target + QStringLiteral(".xls")), sheet({{0, 0, "Nome"}, {1, 0, "Ana"}}));
}

}  // namespace
