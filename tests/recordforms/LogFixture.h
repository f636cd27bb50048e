#pragma once
// A throw-away database with the user and audit tables as the schema has them and a small
// product table of many column kinds, a database module logged in on it, and the product
// records open on a record form's transaction.

#include "dbmodule/DbModuleFixture.h"

#include "data/CmDataSet.h"
#include "login/CmDBDataModule.h"
#include "platform/Transaction.h"

#include "support/TestDb.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTime>
#include <QVariant>

#include <memory>

namespace recordforms_test {

// USUARIO with ADMIN (1, "Administrador Sistema") and MARCIA (2, "Marcia Souza"),
// USUARIO_LOG with its trigger and index, and PRODUTO with generator GEN_PRODUTO_ID and
// the unique key CODIGO. Product 1 is full, product 2 holds little but nulls.
QStringList schemaStatements();

// A suite whose tests share one database holding the schema above.
class LogSchemaSuite : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    db_ = new testing_support::TempDatabase;
    db_->exec(schemaStatements());
  }
  static void TearDownTestSuite() {
    delete db_;
    db_ = nullptr;
  }

  static inline testing_support::TempDatabase* db_ = nullptr;
};

// The products, with display labels and the hidden field INTERNO, on `transaction`.
std::unique_ptr<TCmDataSet> openProducts(pf::Database* db, pf::Transaction* transaction);

// One audit row as a second connection reads it.
struct LogRow {
  int id;
  QVariant usuarioId;
  QString formName;
  QVariant tableId;
  QString tela;
  QString log;
};
std::vector<LogRow> committedLog(const testing_support::TempDatabase& db);

// Writes an audit row directly and stamps it with the given moment; answers its ID.
int insertLog(const testing_support::TempDatabase& db, const QVariant& usuarioId,
              const QString& formName, const QVariant& tableId, const QString& log,
              const QDate& date, const QTime& time);

}  // namespace recordforms_test
