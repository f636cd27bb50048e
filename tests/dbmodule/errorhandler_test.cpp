/*
 * Drives the database error dialog directly with hand-built entries, without a database. entry()
 * fills every field the dialog shows. Each test then checks one aspect of the dialog: which entry
 * it opens on, the text of the plain and detail message boxes, the enabled state and focus of the
 * navigation buttons, and the height change when the details panel is toggled. The dialog also
 * sees entries appended to the list after it was built.
 */
#include "validation/CmErrorHandler.h"

#include "DbModuleFixture.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// The minute argument gives each entry its own time, so a test can tell from edtDataHora which
// entry is shown.
TLogErrorDataBase entry(int sqlCode, const QString& message, int minute) {
  TLogErrorDataBase e;
  e.SQLCode = sqlCode;
  e.Message = message;
  e.DateTime = QDateTime(QDate(2026, 12, 11), QTime(10, minute, 0));
  e.ServerName = QStringLiteral("srv01:/dados/kelvo.fdb");
  e.ComputerName = QStringLiteral("ESTACAO07");
  return e;
}

// Held in the fixture so the list outlives each dialog built from it.
class ErrorDialogTest : public ::testing::Test {
 protected:
  TLogErrorDataBaseList list_;
};

// With a single entry, both arrows are disabled, the details panel starts closed and focus starts
// on OK.
TEST_F(ErrorDialogTest, OneErrorFillsTheFieldsAndDisablesNavigation) {
  list_.push_back(entry(-803,
                        "violation of PRIMARY or UNIQUE KEY constraint\n"
                        "on table \"USUARIO\"",
                        0));
  TClsErrorHandler dialog(list_);
  dialog.show();
  EXPECT_EQ(dialog.windowTitle(), "Erro no Banco de Dados");
  EXPECT_EQ(dialog.CurrentIndex(), 0);
  EXPECT_EQ(dialog.memMensagem->toPlainText(), list_[0].Message);
  EXPECT_EQ(dialog.memMensagemLog->toPlainText(), list_[0].Message);
  EXPECT_TRUE(dialog.memMensagem->isReadOnly());
  EXPECT_EQ(dialog.edtCodigo->text(), "-803");
  EXPECT_EQ(dialog.edtComputerName->text(), "ESTACAO07");
  EXPECT_EQ(dialog.edtDataHora->text(), "11/12/2026 10:00:00");
  EXPECT_EQ(dialog.edtServidor->text(), "srv01:/dados/kelvo.fdb");
  EXPECT_FALSE(dialog.bbtAnterior->isEnabled());
  EXPECT_FALSE(dialog.bbtProximo->isEnabled());
  EXPECT_FALSE(dialog.pnlBckGround->isVisible()) << "opens with the details closed";
  EXPECT_EQ(dialog.focusWidget(), dialog.bbtOk);

  dialog.bbtOk->click();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

// The dialog opens on the newest entry (index 1), so GoTo(0) is needed to reach the lock conflict.
// Only memMensagem gets the explanation prefix.
TEST_F(ErrorDialogTest, LockConflictIsExplainedFirstInThePlainMessageOnly) {
  list_.push_back(entry(-901, "lock conflict on no wait transaction\ndeadlock", 0));
  list_.back().LockConflict = true;
  list_.push_back(entry(-803, "violation of PRIMARY or UNIQUE KEY constraint", 1));
  TClsErrorHandler dialog(list_);
  EXPECT_EQ(dialog.memMensagem->toPlainText(), list_[1].Message);
  dialog.GoTo(0);
  EXPECT_EQ(dialog.memMensagem->toPlainText(),
            "Outra estação de trabalho está alterando este mesmo registro neste momento. "
            "Aguarde um instante e tente realizar a operação novamente.\n\n" +
                list_[0].Message);
  EXPECT_EQ(dialog.memMensagemLog->toPlainText(), list_[0].Message) << "details stay raw";
}

// Opening the details grows the window by at least the panel's height, and closing them restores
// the exact height it had before.
TEST_F(ErrorDialogTest, DetailsToggledTwiceRestoreTheHeight) {
  list_.push_back(entry(-901, "lock conflict", 0));
  TClsErrorHandler dialog(list_);
  dialog.show();
  const int closedHeight = dialog.height();

  dialog.bbtDetails->click();
  EXPECT_TRUE(dialog.ShowDetails());
  EXPECT_TRUE(dialog.pnlBckGround->isVisible());
  EXPECT_EQ(dialog.bbtDetails->text(), "<< Detalhes");
  EXPECT_GT(dialog.height(), closedHeight);
  EXPECT_GE(dialog.height() - closedHeight, dialog.pnlBckGround->height())
      << "the window grows by the panel";

  dialog.bbtDetails->click();
  EXPECT_FALSE(dialog.pnlBckGround->isVisible());
  EXPECT_EQ(dialog.bbtDetails->text(), "Detalhes >>");
  EXPECT_EQ(dialog.height(), closedHeight);
}

// Three entries open on index 2. When an arrow becomes disabled at either end, focus moves to the
// other arrow rather than staying on a disabled button.
TEST_F(ErrorDialogTest, ThreeErrorsOpenOnTheNewestAndFocusAvoidsTheDisabledButton) {
  for (int i = 0; i < 3; ++i) list_.push_back(entry(-900 - i, QString("erro %1").arg(i), i));
  TClsErrorHandler dialog(list_);
  dialog.show();
  dialog.bbtDetails->click();
  EXPECT_EQ(dialog.CurrentIndex(), 2);
  EXPECT_EQ(dialog.memMensagem->toPlainText(), "erro 2");
  EXPECT_TRUE(dialog.bbtAnterior->isEnabled());
  EXPECT_FALSE(dialog.bbtProximo->isEnabled());

  dialog.bbtAnterior->setFocus();
  dialog.bbtAnterior->click();
  EXPECT_EQ(dialog.CurrentIndex(), 1);
  EXPECT_TRUE(dialog.bbtAnterior->isEnabled());
  EXPECT_TRUE(dialog.bbtProximo->isEnabled());
  EXPECT_EQ(dialog.edtDataHora->text(), "11/12/2026 10:01:00");

  dialog.bbtAnterior->click();
  EXPECT_EQ(dialog.CurrentIndex(), 0);
  EXPECT_EQ(dialog.edtCodigo->text(), "-900");
  EXPECT_FALSE(dialog.bbtAnterior->isEnabled());
  EXPECT_EQ(dialog.focusWidget(), dialog.bbtProximo);

  dialog.bbtProximo->click();
  dialog.bbtProximo->click();
  EXPECT_EQ(dialog.CurrentIndex(), 2);
  EXPECT_FALSE(dialog.bbtProximo->isEnabled());
  EXPECT_EQ(dialog.focusWidget(), dialog.bbtAnterior);

  dialog.GoTo(3);
  dialog.GoTo(-1);
  EXPECT_EQ(dialog.CurrentIndex(), 2) << "an index outside the list is ignored";
}

TEST_F(ErrorDialogTest, ListGrowingWhileOpen) {
  list_.reserve(1);  // the next entry moves the list: the dialog must not keep pointers
  list_.push_back(entry(-901, "first", 0));
  TClsErrorHandler dialog(list_);
  list_.push_back(entry(-902, "second", 1));
  // ShowNewest reads the list's current size again, so it jumps to index 1 and enables the back
  // arrow.
  dialog.ShowNewest();
  EXPECT_EQ(dialog.CurrentIndex(), 1);
  EXPECT_EQ(dialog.memMensagem->toPlainText(), "second");
  EXPECT_TRUE(dialog.bbtAnterior->isEnabled());
}

}  // namespace
