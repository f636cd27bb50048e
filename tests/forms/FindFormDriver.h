#pragma once
// Runs a find window through TClsFindForm::Execute as a caller does, with the modal
// show answered by a function that works the shown window with real keys and clicks.

#include "support/ScriptedDialogs.h"

#include "forms/CmFindForm.h"
#include "forms/CmSearchFiltersForm.h"
#include "forms/CmSearchInput.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTest>

#include <functional>
#include <optional>

namespace findform_test {

template <class Form>
bool runFindForm(pf::DataSet* dataSet, const QString& fields,
                 const std::function<void(Form&)>& work,
                 const QMetaObject* registrationFormClass = nullptr,
                 testing_support::ScriptedDialogs* dialogs = nullptr) {
  // A script of its own only without the caller's: the last one made is the one asked.
  std::optional<testing_support::ScriptedDialogs> own;
  if (!dialogs) own.emplace();
  testing_support::ScriptedDialogs& script = dialogs ? *dialogs : *own;
  script.expectDialog(QString(), [&](QDialog& dialog) {
    auto* form = qobject_cast<Form*>(&dialog);
    EXPECT_NE(form, nullptr);
    if (!form) return int(QDialog::Rejected);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
    work(*form);
    // A window the work left open is closed as the close button would.
    if (dialog.isVisible()) dialog.close();
    return dialog.result();
  });
  const bool confirmed =
      TClsFindForm::Execute(dataSet, fields, QStringLiteral("Localizar Clientes"),
                            &Form::staticMetaObject, registrationFormClass);
  EXPECT_TRUE(script.done());
  return confirmed;
}

// Types into input column `col` and presses Enter there.
inline void typeAndEnter(TSearchInputGrid* input, int col, const QString& text) {
  QLineEdit* cell = input->Editor(col);
  cell->setFocus();
  QTest::keyClicks(cell, text);
  QTest::keyClick(cell, Qt::Key_Return);
}

inline void clickTitle(TCmDBGrid* grid, const QString& field) {
  const int column = grid->Columns().ColumnByField(field)->Index();
  QHeaderView* header = grid->horizontalHeader();
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                    QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
}

// Double click on the cell of the view row and the field's column.
inline void doubleClickCell(TCmDBGrid* grid, int row, const QString& field) {
  const int column = grid->Columns().ColumnByField(field)->Index();
  const QRect cell = grid->visualRect(grid->model()->index(row, column));
  QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
}

// The grid's bold marks over `text` in the field's column: "^" bold, "." plain.
inline QString highlightMarks(TCmDBGrid* grid, const char* field, const QString& text) {
  QString out;
  for (bool bold : grid->CellHighlight()(0, *grid->Columns().ColumnByField(field), text))
    out += bold ? u'^' : u'.';
  return out;
}

// Whether the grid shows the whole row of its current record.
inline bool currentRowInView(TCmDBGrid* grid) {
  int shown = 0;
  while (shown < grid->model()->columnCount() && grid->isColumnHidden(shown)) ++shown;
  const QRect row = grid->visualRect(grid->model()->index(grid->CurrentRow(), shown));
  return row.height() > 0 && row.top() >= 0 && row.bottom() < grid->viewport()->height();
}

// Empties input column `col` and types `text` there, with the focus in the cell.
inline void retype(TSearchInputGrid* input, int col, const QString& text) {
  QLineEdit* cell = input->Editor(col);
  cell->setFocus();
  cell->selectAll();
  QTest::keyClick(cell, Qt::Key_Delete);
  QTest::keyClicks(cell, text);
}

// ---- the filter builder ----------------------------------------------------------

inline QStringList listRows(const QListWidget* list) {
  QStringList out;
  for (int row = 0; row < list->count(); ++row) out << list->item(row)->text();
  return out;
}

inline void clickListRow(QListWidget* list, int row) {
  ASSERT_GE(row, 0);
  ASSERT_LT(row, list->count());
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                    list->visualItemRect(list->item(row)).center());
}

inline void clickRadio(QRadioButton* button) {
  QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
}

// One condition as a user adds it: the field by its caption, the criterion, the values
// typed into the list (each ended by Enter), "&Adicionar".
inline void addCondition(TClsSqlSearchFiltersForm& form, const QString& caption,
                         QRadioButton* criterion, const QStringList& values) {
  clickListRow(form.lbFields, static_cast<int>(listRows(form.lbFields).indexOf(caption)));
  clickRadio(criterion);
  form.mmEqualVals->setFocus();
  for (const QString& line : values) {
    QTest::keyClicks(form.mmEqualVals, line);
    QTest::keyClick(form.mmEqualVals, Qt::Key_Return);
  }
  QTest::mouseClick(form.CmButton1, Qt::LeftButton);
}

// The next dialog must be the filter builder; `work` runs on it shown, and a builder
// it leaves open is closed as the close button would.
inline void expectFilterBuilder(testing_support::ScriptedDialogs& dialogs,
                                std::function<void(TClsSqlSearchFiltersForm&)> work) {
  dialogs.expectDialog(QStringLiteral("ClsSqlSearchFiltersForm"), [work](QDialog& dialog) {
    auto& builder = static_cast<TClsSqlSearchFiltersForm&>(dialog);
    QWidget* before = QApplication::activeWindow();
    builder.show();
    QApplication::setActiveWindow(&builder);
    EXPECT_TRUE(QTest::qWaitForWindowActive(&builder));
    work(builder);
    if (builder.isVisible()) builder.close();
    if (before) QApplication::setActiveWindow(before);
    return builder.result();
  });
}

}  // namespace findform_test
