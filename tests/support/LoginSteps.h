#pragma once
// Connection steps of a data module that opens `databaseName` and counts as logged in to
// this program as the given user, without the login window.

#include "login/CmDBDataModule.h"

#include "data/CmSQLGlobals.h"
#include "platform/Database.h"

#include <QString>

namespace testing_support {

inline TConnectSteps loggedInSteps(const QString& databaseName, int userId,
                                   const QString& userName) {
  TConnectSteps steps;
  steps.SelectServer = [databaseName](TClsDBDataModule& m) {
    m.dbMain->setDatabaseName(databaseName);
    m.dbMain->open();
    return m.dbMain->connected();
  };
  steps.RunLogin = [userId, userName](TClsDBDataModule& m) {
    m.CmSQLGlobals->Usuario = userName;
    m.CmSQLGlobals->UsuarioID = userId;
    m.CmSQLGlobals->ModuloID = 3;
    return true;
  };
  return steps;
}

inline TConnectSteps adminConnectSteps(const QString& databaseName) {
  return loggedInSteps(databaseName, 1, QStringLiteral("ADMIN"));
}

}  // namespace testing_support
