/*
 * For each test, SetUp seeds the database and connects once. It wires the users and codes datasets
 * to their data sources without opening them, and records anything reaching the application
 * exception handler in handled. TearDown undoes this in reverse: handler first, then sources
 * detached before the datasets are freed, and the connection last. committed reads through a
 * separate connection, so a test can tell saved values from pending ones.
 */
#pragma once
// A fresh embedded database with USUARIO (three users) and CODIGOS (texts of several
// sizes for check-box codes), each open in an editable dataset behind a data source.

#include "support/TestDb.h"
#include "support/UserTables.h"

#include "platform/DataSource.h"
#include "platform/ExceptionHook.h"
#include "platform/Sql.h"
#include "platform/SqlDataSet.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <memory>

namespace controls_test {

class ControlsFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // ADMIN's OBSERVACAO holds two lines joined by carriage return and line feed; CARLA's
    // SUPERVISOR is null, beside T and F on the others.
    tmp_.exec({
        testing_support::usuarioTable(),
        "insert into USUARIO (ID, USUARIO, PRIMEIRO_NOME, ULTIMO_NOME, OBSERVACAO, SUPERVISOR) "
        "values (1, 'ADMIN', 'Ana', 'Alves', 'primeira' || ascii_char(13) || ascii_char(10) || "
        "'segunda', 'T')",
        "insert into USUARIO (ID, USUARIO, PRIMEIRO_NOME, ULTIMO_NOME, SUPERVISOR) "
        "values (2, 'BRUNO', 'Bruno', 'Barros', 'F')",
        "insert into USUARIO (ID, USUARIO, PRIMEIRO_NOME, ULTIMO_NOME, SUPERVISOR) "
        "values (3, 'CARLA', 'Carla', 'Costa', null)",
        "create table CODIGOS (ID integer not null primary key, C1 varchar(1), "
        "C2 varchar(2), C5 varchar(5), M blob sub_type text, N integer)",
    });
    db_ = tmp_.connect();
    users = std::make_unique<pf::SqlDataSet>();
    users->setObjectName("USUARIO");
    users->setDatabase(db_.get());
    users->setSelectSql("select * from USUARIO order by ID");
    users->setModifySql(
        "update USUARIO set USUARIO = :USUARIO, PRIMEIRO_NOME = :PRIMEIRO_NOME, "
        "ULTIMO_NOME = :ULTIMO_NOME, OBSERVACAO = :OBSERVACAO, SUPERVISOR = :SUPERVISOR "
        "where ID = :OLD_ID");
    usersSource.setDataSet(users.get());
    codes = std::make_unique<pf::SqlDataSet>();
    codes->setObjectName("CODIGOS");
    codes->setDatabase(db_.get());
    codes->setSelectSql("select * from CODIGOS order by ID");
    codes->setInsertSql(
        "insert into CODIGOS (ID, C1, C2, C5, M, N) values (:ID, :C1, :C2, :C5, :M, :N)");
    codes->setModifySql(
        "update CODIGOS set C1 = :C1, C2 = :C2, C5 = :C5, M = :M, N = :N where ID = :OLD_ID");
    codesSource.setDataSet(codes.get());
    // Installed last and cleared first in TearDown, so no exception is reported into a fixture
    // being torn down.
    setApplicationExceptionHandler(
        [this](std::exception_ptr e) { handled << exceptionMessage(e); });
  }
  void TearDown() override {
    setApplicationExceptionHandler({});
    usersSource.setDataSet(nullptr);
    codesSource.setDataSet(nullptr);
    users.reset();
    codes.reset();
    db_.reset();
  }

  // One committed column value, read on a second connection.
  QVariant committed(const QString& select) const {
    auto other = tmp_.connect();
    pf::Sql sql;
    sql.setDatabase(other.get());
    sql.setSql(select);
    sql.execQuery();
    return sql.eof() ? QVariant() : sql.field(0).value();
  }
  // Commits the fixture connection's work while keeping its transaction, so datasets on db_ can go
  // on working.
  void commit() { db_->defaultTransaction()->commitRetaining(); }

  static void showAndActivate(QWidget& w) {
    w.show();
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  }
  // Gives `w` the focus as the Tab key would.
  static void tabTo(QWidget* w) {
    w->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(w->hasFocus());
  }

  testing_support::TempDatabase tmp_;
  std::unique_ptr<pf::Database> db_;
  std::unique_ptr<pf::SqlDataSet> users;
  std::unique_ptr<pf::SqlDataSet> codes;
  pf::DataSource usersSource;
  pf::DataSource codesSource;
  QStringList handled;  // what reached the application's exception handler
};

}  // namespace controls_test
