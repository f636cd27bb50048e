// The change-log history window over a real audit table: which entries, in which order,
// how each shows, and its own read-only snapshot.
#include "LogFixture.h"

#include "recordforms/CmLogHistory.h"

#include "data/CmDataSet.h"
#include "data/CmIBSQL.h"
#include "platform/Transaction.h"

#include "datasets/Locale.h"
#include "forms/FormsTestSupport.h"
#include "support/ScriptedDialogs.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

using recordforms_test::insertLog;
using testing_support::ScriptedDialogs;

namespace {

// One entry as its panel shows it: "date time author | log lines".
QString panelText(const TLogHistoryPanel& p) {
  return p.lblDATA->text() + u' ' + p.lblHORA->text() + u' ' + p.lblNOME_COMPLETO->text() +
         QStringLiteral(" | ") + p.memLOG->toPlainText();
}

// Every entry the grid lists, scrolling it from the first to the last.
QStringList shownEntries(TClsLogHistory& w) {
  TLogHistoryGrid& grid = *w.DBCtrlGrid;
  const int rows = w.USUARIO_LOG->recordCount();
  QStringList out;
  for (int r = 0; r < rows; ++r) {
    const int top = std::min(r, grid.ScrollBar()->maximum());
    grid.ScrollBar()->setValue(top);
    out << panelText(grid.Panel(r - top));
  }
  grid.ScrollBar()->setValue(0);
  return out;
}

class LogHistory : public recordforms_test::LogSchemaSuite {
 protected:
  static void SetUpTestSuite() {
    LogSchemaSuite::SetUpTestSuite();
    const QVariant admin = 1, marcia = 2, nobody;
    const QDate d1(2026, 12, 1), d10(2026, 12, 10), d11(2026, 12, 11), d12(2026, 12, 12);
    // Written in this order; shown newest first.
    insertLog(*db_, marcia, "frmProduto", 1, "Registro Inserido|ID:1>>1|Código:A1>>A1.", d1,
              QTime(8, 0));
    insertLog(*db_, admin, "frmProduto", 1, "Modificado:|Nome:Caneta>>Pena.", d10, QTime(9, 0));
    insertLog(*db_, admin, "frmProduto", 2, "Modificado:|Peso:1>>2.", d11, QTime(9, 0));
    insertLog(*db_, admin, "frmCliente", 1, "Modificado:|Nome:Ana>>Bia.", d12, QTime(9, 0));
    insertLog(*db_, admin, "FRMPRODUTO", 1, "Modificado:|Nome:X>>Y.", d12, QTime(9, 0));
    insertLog(*db_, marcia, "frmProduto", 1, "Modificado:|Preço:1>>2.", d10, QTime(17, 30, 5));
    insertLog(*db_, admin, "frmProduto", 1, "Modificado:|Estoque:1>>2.", d11, QTime(10, 0));
    insertLog(*db_, admin, "frmProduto", 1, "Modificado:|Estoque:2>>3.", d11, QTime(10, 0));
    // No author: the schema clears an author's entries with him, so only a null is left.
    insertLog(*db_, nobody, "frmProduto", 1, "Item Excluído:|Nome:Tampa.", QDate(2026, 11, 30),
              QTime(23, 59, 59));
  }
  void SetUp() override {
    module_ = dbmodule_test::connectedModule(*db_, logs_.path());
    ASSERT_TRUE(module_->LoggedIn());
  }

  std::unique_ptr<TClsLogHistory> opened(const QString& formName, int tableId) {
    auto w = std::make_unique<TClsLogHistory>();
    w->FormName = formName;
    w->TableID = tableId;
    w->FormShow();
    return w;
  }

  testing_support::BrazilianLocale locale_;
  QTemporaryDir logs_;
  std::unique_ptr<TClsDBDataModule> module_;
};

const QStringList kRecordOne = {
    "11/12/2026 10:00:00 Administrador Sistema | Modificado:\nEstoque:2>>3.",
    "11/12/2026 10:00:00 Administrador Sistema | Modificado:\nEstoque:1>>2.",
    "10/12/2026 17:30:05 Marcia Souza | Modificado:\nPreço:1>>2.",
    "10/12/2026 09:00:00 Administrador Sistema | Modificado:\nNome:Caneta>>Pena.",
    "01/12/2026 08:00:00 Marcia Souza | Registro Inserido\nID:1>>1\nCódigo:A1>>A1.",
    "30/11/2026 23:59:59   | Item Excluído:\nNome:Tampa.",
};

TEST_F(LogHistory, ListsOneRecordsEntriesNewestFirst) {
  auto w = opened("frmProduto", 1);
  // Other records, other forms and another spelling of the form's name are left out;
  // entries of the same second come newest first too.
  EXPECT_EQ(shownEntries(*w), kRecordOne);
  EXPECT_EQ(w->USUARIO_LOG->selectSql(),
            "select UL.*, U.PRIMEIRO_NOME, U.ULTIMO_NOME from USUARIO_LOG UL  left outer join "
            "USUARIO U on ( U.ID = UL.USUARIOID )  where FORMNAME = :FORMNAME  and TABLEID = "
            ":TABLEID  order by UL.DATA desc, UL.HORA desc, UL.ID desc");
}

TEST_F(LogHistory, RecordIdOfZeroOrLessListsTheFormsEveryRecord) {
  QStringList all = kRecordOne;
  all.insert(2, "11/12/2026 09:00:00 Administrador Sistema | Modificado:\nPeso:1>>2.");
  for (int tableId : {0, -1}) {
    SCOPED_TRACE(tableId);
    auto w = opened("frmProduto", tableId);
    EXPECT_EQ(shownEntries(*w), all);
    EXPECT_FALSE(w->USUARIO_LOG->HasParam("TABLEID"));
  }
}

TEST_F(LogHistory, EntryWithoutAuthorIsListedWithABlankName) {
  auto w = opened("frmProduto", 1);
  ASSERT_TRUE(w->USUARIO_LOG->locate("LOG", "Item Excluído:|Nome:Tampa."));
  EXPECT_TRUE(w->USUARIO_LOG->fieldByName("USUARIOID")->isNull());
  EXPECT_TRUE(w->USUARIO_LOG->fieldByName("NOME_COMPLETO")->asString().trimmed().isEmpty());
}

TEST_F(LogHistory, LogTextShowsAsLines) {
  struct Case {
    QString log;
    QString calcLog;  // the memo's text, lines broken by CR LF
    QString display;  // the LOG field's own text, lines broken by CR
  } cases[] = {
      {"Modificado:|X:1>>2.", "Modificado:\r\nX:1>>2.", "Modificado:\rX:1>>2."},
      {"|a|b", "a\r\nb", "a\rb"},  // only the first bar is dropped
      {"||a", "\r\na", "\ra"},
      {"a|", "a\r\n", "a\r"},
      {"sem barras", "sem barras", "sem barras"},
  };
  int id = 100;
  for (const Case& c : cases)
    insertLog(*db_, 1, "frmLinhas", ++id, c.log, QDate(2026, 12, 1), QTime(8, 0));
  auto w = opened("frmLinhas", 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.log.toStdString());
    ASSERT_TRUE(w->USUARIO_LOG->locate("LOG", c.log));
    EXPECT_EQ(w->USUARIO_LOG->fieldByName("calcLOG")->asString(), c.calcLog);
    EXPECT_EQ(w->USUARIO_LOG->fieldByName("LOG")->displayText(), c.display);
    EXPECT_EQ(w->USUARIO_LOG->fieldByName("LOG")->text(), c.display);
  }
}

TEST_F(LogHistory, FullLogKeepsEveryLine) {
  // 64 entries of three characters: 255 characters, 63 bars that become line breaks.
  QStringList fields;
  for (int i = 0; i < 64; ++i) fields << QStringLiteral("c%1").arg(i, 2, 10, QChar(u'0'));
  const QString log = fields.join(u'|');
  ASSERT_EQ(log.size(), 255);
  insertLog(*db_, 1, "frmCheio", 1, log, QDate(2026, 12, 1), QTime(8, 0));
  auto w = opened("frmCheio", 1);
  EXPECT_EQ(w->USUARIO_LOG->fieldByName("calcLOG")->asString(), fields.join("\r\n"));
  EXPECT_EQ(w->DBCtrlGrid->Panel(0).memLOG->toPlainText(), fields.join(u'\n'));
}

TEST_F(LogHistory, ReadsASnapshotThatHoldsNoWriterBack) {
  auto w = opened("frmProduto", 1);
  ASSERT_TRUE(w->ActiveTransaction->inTransaction());
  // Saves elsewhere go on while the window is open: a new audit row and a user's change.
  const int id = insertLog(*db_, 1, "frmProduto", 1, "Modificado:|Nome:Pena>>Lápis.",
                           QDate(2026, 12, 13), QTime(8, 0));
  db_->exec({"update USUARIO set ULTIMO_NOME = 'Lima' where ID = 2"});
  w->DBCtrlGrid->setTopRow(0);
  EXPECT_EQ(shownEntries(*w), kRecordOne) << "the window keeps the state it opened on";

  TCloseAction action = TCloseAction::caHide;
  w->FormClose(action);
  EXPECT_FALSE(w->ActiveTransaction->inTransaction()) << "rolled back on close";
  EXPECT_FALSE(w->USUARIO_LOG->active());
  w->FormShow();
  const QStringList now = shownEntries(*w);
  ASSERT_EQ(now.size(), kRecordOne.size() + 1);
  EXPECT_EQ(now.front(),
            "13/12/2026 08:00:00 Administrador Sistema | Modificado:\n"
            "Nome:Pena>>Lápis.");
  EXPECT_TRUE(now.contains("10/12/2026 17:30:05 Marcia Lima | Modificado:\nPreço:1>>2."));
  w->FormClose(action);
  db_->exec({"update USUARIO set ULTIMO_NOME = 'Souza' where ID = 2",
             QStringLiteral("delete from USUARIO_LOG where ID = %1").arg(id)});
}

TEST_F(LogHistory, RunsModallyAndOkClosesIt) {
  ScriptedDialogs dialogs;
  bool driven = false;
  dialogs.expectDialog("ClsLogHistory", [&](QDialog& dialog) {
    auto& w = dynamic_cast<TClsLogHistory&>(dialog);
    driven = true;
    EXPECT_EQ(w.windowTitle(), "Histórico do Registro");
    EXPECT_EQ(w.FormName, "frmProduto");
    EXPECT_EQ(w.TableID, 1);
    EXPECT_TRUE(w.ActiveTransaction->inTransaction()) << "the log opens before the window runs";
    w.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&w));
    EXPECT_FALSE(w.btnCancel->isVisible());
    EXPECT_EQ(shownEntries(w), kRecordOne);
    // Five panels of the six entries show; none is shorter than its resource height.
    for (int i = 0; i < TLogHistoryGrid::kRowCount; ++i) {
      EXPECT_TRUE(w.DBCtrlGrid->Panel(i).panel->isVisible());
      EXPECT_GE(w.DBCtrlGrid->Panel(i).panel->height(), TLogHistoryGrid::kPanelHeight);
    }
    EXPECT_EQ(w.DBCtrlGrid->ScrollBar()->maximum(), 1);
    QTest::mouseClick(w.btnOK, Qt::LeftButton);
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(w.ActiveTransaction->inTransaction());
    EXPECT_FALSE(w.USUARIO_LOG->active());
    return w.result();
  });
  TClsLogHistory::Execute("frmProduto", 1);
  EXPECT_TRUE(driven);
}

TEST_F(LogHistory, PanelsBeyondTheEntriesStayEmptyAndTheWheelTurnsThem) {
  auto few = opened("frmCliente", 1);
  few->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(few.get()));
  const TLogHistoryGrid& grid = *few->DBCtrlGrid;
  EXPECT_TRUE(grid.Panel(0).panel->isVisible());
  for (int i = 1; i < TLogHistoryGrid::kRowCount; ++i) {
    EXPECT_FALSE(grid.Panel(i).panel->isVisible());
    EXPECT_NEAR(grid.Panel(i).panel->height(), grid.Panel(0).panel->height(), 1) << "kept in place";
  }
  few->close();

  auto many = opened("frmProduto", 1);
  many->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(many.get()));
  QWidget* memo = many->DBCtrlGrid->Panel(0).memLOG->viewport();
  const QPoint at = memo->rect().center();
  QWheelEvent down(at, memo->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                   Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(memo, &down);
  EXPECT_EQ(many->DBCtrlGrid->TopRow(), 1);
  EXPECT_EQ(panelText(many->DBCtrlGrid->Panel(0)), kRecordOne[1]);
  many->close();
}

}  // namespace
