/*
 * Builds the shared client database once per test suite and gives each test a fresh connection to
 * it. The execute block fills CLIENTE with IDs 1 to 300: for ID 7 it writes name "Cliente 007",
 * CPF "00000000007", city by ID mod 4 (3 is RIO), NASC 1980-01-08 and SALDO 10.5. Six rows are
 * then renamed and USUARIO gets three users. TearDown rolls back any open default transaction
 * before dropping the connection, so a test's uncommitted changes are discarded.
 */
#include "FindFormFixture.h"

#include "support/UserTables.h"

namespace findform_test {

std::unique_ptr<testing_support::TempDatabase> FindDb::tmp_;

void FindDb::SetUpTestSuite() {
  tmp_ = std::make_unique<testing_support::TempDatabase>();
  tmp_->exec({
      "create table CLIENTE (ID integer not null primary key, NOME varchar(60), "
      "CPF varchar(14), CIDADE varchar(30), NASC date, SALDO numeric(15,2))",
      "execute block as declare i integer = 1; begin while (i <= 300) do begin "
      "insert into CLIENTE values (:i, 'Cliente ' || lpad(:i, 3, '0'), lpad(:i, 11, '0'), "
      "decode(mod(:i, 4), 0, 'SAO PAULO', 1, 'BELEM', 2, 'RECIFE', 'RIO'), "
      "dateadd(:i day to date '1980-01-01'), :i * 1.5); i = i + 1; end end",
      "update CLIENTE set NOME = 'João Araújo' where ID = 7",
      "update CLIENTE set NOME = 'Conceição Ávila' where ID = 42",
      "update CLIENTE set NOME = 'O''Brien' where ID = 100",
      "update CLIENTE set NOME = 'Ângela Müller' where ID = 150",
      "update CLIENTE set NOME = 'Joana Souza' where ID = 201",
      "update CLIENTE set NOME = 'Ana Paula Sá' where ID = 250",
      testing_support::usuarioTable(),
      "insert into USUARIO (ID, USUARIO, PRIMEIRO_NOME) values (1, 'ADMIN', 'Administrador')",
      "insert into USUARIO (ID, USUARIO, PRIMEIRO_NOME) values (2, 'MARCIA', 'Márcia')",
      "insert into USUARIO (ID, USUARIO, PRIMEIRO_NOME) values (3, 'OBRIEN', 'O''Brien')",
  });
}

// The database is dropped only when the whole suite has ended.
void FindDb::TearDownTestSuite() { tmp_.reset(); }

void FindDb::SetUp() { db_ = tmp_->connect(); }

void FindDb::TearDown() {
  if (db_ && db_->defaultTransaction()->inTransaction()) db_->defaultTransaction()->rollback();
  db_.reset();
}

std::unique_ptr<TCmDataSet> FindDb::clientes(const QString& select, const QString& order) {
  auto ds = std::make_unique<TCmDataSet>();
  ds->setDatabase(db_.get());
  ds->setSelectSql(select);
  ds->setOrderByFields(order);
  ds->open();
  return ds;
}

int FindDb::id(const pf::DataSet& dataSet) { return dataSet.fieldByName("ID")->asInteger(); }

QList<int> FindDb::ids(pf::DataSet& dataSet) {
  QList<int> out;
  // Rows are walked in view order, each read through a pf::ActiveRow on that row, so the list
  // follows the dataset's order.
  for (int row = 0; row < dataSet.viewRowCount(); ++row) {
    pf::ActiveRow read(dataSet, row);
    out << id(dataSet);
  }
  return out;
}

int FindDb::rowCount(const QString& table) {
  TCmDataSet count;
  count.setDatabase(db_.get());
  // The table name is appended as given; count(*) returns one row whose first field is the count.
  count.setSelectSql("select count(*) from " + table);
  count.open();
  return count.fields(0)->asInteger();
}

}  // namespace findform_test
