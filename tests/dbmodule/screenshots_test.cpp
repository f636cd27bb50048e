// Grabs the database error dialog, closed and with its details, to PNG files.
#include "validation/CmErrorHandler.h"

#include <QDir>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// Builds one logged database error where only the minute varies, so entries built with minutes 0
// and 1 carry distinct times in the order they are added.
TLogErrorDataBase entry(int sqlCode, const QString& message, int minute) {
  TLogErrorDataBase e;
  e.SQLCode = sqlCode;
  e.Message = message;
  e.DateTime = QDateTime(QDate(2026, 12, 11), QTime(10, minute, 0));
  e.ServerName = QStringLiteral("srv01:/dados/kelvo.fdb");
  e.ComputerName = QStringLiteral("ESTACAO07");
  return e;
}

TEST(Screenshots, ErrorDialog) {
  TLogErrorDataBaseList list;
  // The folder comes from the ACESSOS_SHOTS environment variable, and mkpath creates it and any
  // missing parents before either image is saved into it.
  const QString folder = qEnvironmentVariable("ACESSOS_SHOTS");
  QDir().mkpath(folder);
  list.push_back(entry(-803,
                       "violation of PRIMARY or UNIQUE KEY constraint "
                       "\"PK_USUARIO\" on table \"USUARIO\"\n"
                       "Problematic key value is (\"ID\" = 12)",
                       0));
  list.push_back(entry(-913,
                       "deadlock\nupdate conflicts with concurrent update\n"
                       "concurrent transaction number is 1842",
                       1));
  TClsErrorHandler dialog(list);
  dialog.show();
  EXPECT_TRUE(dialog.grab().save(folder + "/error_dialog_closed.png"));
  // Clicking the details button changes the dialog before the second grab, so the two images show
  // it closed and expanded.
  dialog.bbtDetails->click();
  EXPECT_TRUE(dialog.grab().save(folder + "/error_dialog_details.png"));
}

}  // namespace
