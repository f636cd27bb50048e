#pragma once
// Connection steps of a data module that opens `databaseName` and counts as logged in
// as ADMIN in this program, without the login window.

#include "login/CmDBDataModule.h"

#include "data/CmSQLGlobals.h"
#include "platform/Database.h"

#include <QString>

namespace testing_support {

inline TConnectSteps adminConnectSteps(const QString& databaseName) {
  TConnectSteps steps;
  steps.SelectServer = [databaseName](TClsDBDataModule& m) {
    m.dbMain->setDatabaseName(databaseName);
    m.dbMain->open();
    return m.dbMain->connected();
  };
  steps.RunLogin = [](TClsDBDataModule& m) {
    m.CmSQLGlobals->Usuario = QStringLiteral("ADMIN");
    m.CmSQLGlobals->UsuarioID = 1;
    m.CmSQLGlobals->ModuloID = 3;
    return true;
  };
  return steps;
}

}  // namespace testing_support
