#pragma once
// Runs a find window through TClsFindForm::Execute as a caller does, with the modal
// show answered by a function that works the shown window with real keys and clicks.

#include "support/ScriptedDialogs.h"

#include "forms/CmFindForm.h"
#include "forms/CmSearchInput.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QTest>

#include <functional>

namespace findform_test {

template <class Form>
bool runFindForm(pf::DataSet* dataSet, const QString& fields,
                 const std::function<void(Form&)>& work,
                 const QMetaObject* registrationFormClass = nullptr,
                 testing_support::ScriptedDialogs* dialogs = nullptr) {
  testing_support::ScriptedDialogs own;
  testing_support::ScriptedDialogs& script = dialogs ? *dialogs : own;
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

}  // namespace findform_test
