// Grabs the change-log history window to a PNG file.
#include "LogFixture.h"

#include "recordforms/CmLogHistory.h"

#include "datasets/Locale.h"
#include "support/ScriptedDialogs.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTest>

// Fills a temporary database with four log lines for record 1 of frmProduto, then opens the
// history window through a scripted handler that saves it to a PNG file.
TEST(Screenshots, LogHistory) {
  testing_support::BrazilianLocale locale;
  testing_support::TempDatabase db;
  db.exec(recordforms_test::schemaStatements());
  QTemporaryDir logs;
  auto module = dbmodule_test::connectedModule(db, logs.path());
  // Every log time is counted from this one day: three days before, one day before, and twice on
  // the day itself.
  const QDate day(2026, 12, 11);
  recordforms_test::insertLog(db, 2, "frmProduto", 1,
                              "Registro Inserido|ID:1>>1|Código:A1>>A1|Nome:Caneta>>Caneta"
                              "|Preço:1234,5>>1234,5.",
                              day.addDays(-3), QTime(8, 12, 40));
  recordforms_test::insertLog(db, 1, "frmProduto", 1, "Modificado:|Nome:Caneta>>Caneta azul.",
                              day.addDays(-1), QTime(14, 3, 9));
  // This row passes a null QVariant where the other rows pass 2 or 1.
  recordforms_test::insertLog(db, QVariant(), "frmProduto", 1,
                              "Item Excluído:|Nome:Tampa|Quantidade:2.", day, QTime(9, 30, 0));
  recordforms_test::insertLog(db, 2, "frmProduto", 1,
                              "Modificado:|Preço:1234,5>>99,9|Validade:31/12/2026>>01/01/2027"
                              "|Ativo:True>>False.",
                              day, QTime(16, 45, 2));

  testing_support::ScriptedDialogs dialogs;
  dialogs.expectDialog("ClsLogHistory", [](QDialog& w) {
    w.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&w));
    // Pending events are handled before grab() so the window is painted.
    QCoreApplication::processEvents();
    const QString file =
        QDir(qEnvironmentVariable("ACESSOS_SHOTS")).filePath(QStringLiteral("log_history.png"));
    EXPECT_TRUE(w.grab().save(file)) << file.toStdString();
    w.accept();
    return w.result();
  });
  // Opens the history for form frmProduto and ID 1; the handler saves the picture and accepts the
  // dialog.
  TClsLogHistory::Execute("frmProduto", 1);
}
