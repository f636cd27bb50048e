/*
 * Exercises the database module in two ways: against a throw-away database, and without one for
 * its construction and startup sequence. The fixture builds the schema once per suite. Before each
 * test it empties the log and parameter tables and creates a freshly connected, logged-in module,
 * so every test starts with no rows and a session of user 1 in module 3. Tests call WriteUserLog,
 * GetParam and SetParam, then read the rows back through a second connection, which sees only
 * committed data. The error tests provoke real server failures and pass them to
 * HandleApplicationException while scripted dialogs answer the error window.
 */
#include "DbModuleFixture.h"

#include "platform/ExceptionHook.h"
#include "validation/CmErrorHandler.h"

#include "data/CmIBSQL.h"
#include "data/CmSQLGlobals.h"
#include "platform/Database.h"
#include "platform/Errors.h"
#include "platform/Transaction.h"

#include <QPlainTextEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using testing_support::ScriptedDialogs;
using testing_support::TempDatabase;

namespace {

// The database and its schema are shared by every test in the suite, while each test gets its own
// module and its own log folder.
class DataModuleDb : public ::testing::Test {
 protected:
  // Static because gtest calls it once before the first test of the suite, so the schema is
  // created only once per run.
  static void SetUpTestSuite() {
    db_ = new TempDatabase;
    db_->exec(dbmodule_test::schemaStatements());
  }
  static void TearDownTestSuite() {
    delete db_;
    db_ = nullptr;
  }
  // The database outlives each test, so the rows earlier tests left behind are removed before
  // connecting. The login assertion guards the user 1 and module 3 values that the log checks
  // compare against.
  void SetUp() override {
    db_->exec({"delete from USUARIO_LOG", "delete from PARAMETROS"});
    module_ = dbmodule_test::connectedModule(*db_, logs_.path());
    ASSERT_TRUE(module_->LoggedIn());
  }

  // QVariant fields keep a null TABLEID apart from a zero, which the cut test relies on.
  struct LogRow {
    QVariant usuarioId, moduloId, tableId, formName, tela, log;
  };
  // Opens its own connection, so it only sees what has been committed. Rows come back in ID order,
  // which is insertion order, so they line up with the calls that wrote them.
  std::vector<LogRow> logRows() {
    auto conn = db_->connect();
    TCmIBSQL sql;
    sql.setDatabase(conn.get());
    sql.ExecSQL(
        "select USUARIOID, MODULOID, TABLEID, FORMNAME, TELA, LOG, DATA, HORA "
        "from USUARIO_LOG order by ID");
    std::vector<LogRow> rows;
    for (; !sql.eof(); sql.next()) {
      EXPECT_FALSE(sql.field("DATA").isNull()) << "the trigger stamps the row";
      EXPECT_FALSE(sql.field("HORA").isNull());
      // Indexes 0 to 5 follow the select's column order. DATA and HORA, at 6 and 7, are only
      // checked for null and are not returned.
      rows.push_back({sql.field(0).value(), sql.field(1).value(), sql.field(2).value(),
                      sql.field(3).value(), sql.field(4).value(), sql.field(5).value()});
    }
    return rows;
  }

  // Owned by the suite: created in SetUpTestSuite and deleted in TearDownTestSuite.
  static TempDatabase* db_;
  QTemporaryDir logs_;
  std::unique_ptr<TClsDBDataModule> module_;
};
TempDatabase* DataModuleDb::db_ = nullptr;

TEST_F(DataModuleDb, WriteUserLogCutsTheTitleAndTheText) {
  // Each case pairs the arguments with the expected row. The title is cut at its first " - ", so
  // "A - B - C" gives "A" and a title that starts with " - " gives an empty screen name. It is
  // then cut to 255 characters. In the last case, cutting gives 254 U's plus "Vw" (256
  // characters), and the 255 cut leaves 254 U's plus "V". Text over 255 characters is cut the same
  // way, surrounding spaces are kept, and a record id of 0 or below is stored as a null TABLEID.
  struct Case {
    QString title;
    QString text;
    int recordId;
    QString tela;
    QString log;
    QVariant tableId;
  } cases[] = {
      {"Cadastro de Usuários - (11/12/2026)", "Usuário alterado", 7, "Cadastro de Usuários",
       "Usuário alterado", 7},
      {"Usuários", QString(300, u'a'), 0, "Usuários", QString(255, u'a'), QVariant()},
      {"A - B - C", "x", -4, "A", "x", QVariant()},
      {" - só sufixo", "  y  ", 1, "", "  y  ", 1},
      {QString(300, u'T'), "z", 2, QString(255, u'T'), "z", 2},  // cut like the log text
      {QString(254, u'U') + "Vw - (01/01/2026)", "w", 3, QString(254, u'U') + "V", "w", 3},
  };
  // A null transaction makes the module write through its own trIBSQLLOG.
  for (const Case& c : cases)
    module_->WriteUserLog(nullptr, c.title, "frmCadUsuario", c.text, c.recordId);
  EXPECT_FALSE(module_->trIBSQLLOG->inTransaction()) << "its own transaction is committed";

  const auto rows = logRows();
  // One row per call, in call order, so rows[i] can be compared with cases[i].
  ASSERT_EQ(rows.size(), std::size(cases));
  for (size_t i = 0; i < rows.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.title.toStdString());
    EXPECT_EQ(rows[i].usuarioId.toInt(), 1);
    EXPECT_EQ(rows[i].moduloId.toInt(), 3);
    EXPECT_EQ(rows[i].formName.toString(), "frmCadUsuario");
    EXPECT_EQ(rows[i].tela.toString(), c.tela);
    EXPECT_EQ(rows[i].log.toString(), c.log);
    // The null states are compared first, so a stored 0 cannot pass for an expected null.
    EXPECT_EQ(rows[i].tableId.isNull(), c.tableId.isNull());
    if (!c.tableId.isNull()) {
      EXPECT_EQ(rows[i].tableId.toInt(), c.tableId.toInt());
    }
  }
}

// The transaction is started beforehand to show that a blank or whitespace-only text still ends
// the module's own log transaction, even though no row is written.
TEST_F(DataModuleDb, BlankLogTextWritesNoRowButCommitsItsOwnTransaction) {
  module_->trIBSQLLOG->startTransaction();
  module_->WriteUserLog(nullptr, "Usuários", "frm", "   \t ", 3);
  EXPECT_FALSE(module_->trIBSQLLOG->inTransaction());
  module_->WriteUserLog(nullptr, "Usuários", "frm", "", 3);
  EXPECT_FALSE(module_->trIBSQLLOG->inTransaction());
  EXPECT_TRUE(logRows().empty());
}

// With a caller's transaction, the row becomes part of that transaction. The module neither
// commits it nor touches trIBSQLLOG, so the row lives or dies with the caller's record.
TEST_F(DataModuleDb, GivenTransactionIsLeftToItsOwner) {
  pf::Transaction record;
  record.setDefaultDatabase(module_->dbMain);
  record.setParams(testing_support::readCommittedParams());
  record.startTransaction();
  module_->WriteUserLog(&record, "Usuários - (01/01/2026)", "frm", "alterado", 9);
  EXPECT_TRUE(record.inTransaction()) << "committed with the record, not here";
  EXPECT_FALSE(module_->trIBSQLLOG->inTransaction());
  EXPECT_TRUE(logRows().empty()) << "not visible before the owner commits";
  // Rolling back the record discards the log row with it. The commit below is what makes the
  // second row visible.
  record.rollback();
  EXPECT_TRUE(logRows().empty());

  record.startTransaction();
  module_->WriteUserLog(&record, "Usuários", "frm", "gravado", 9);
  record.commit();
  ASSERT_EQ(logRows().size(), 1u);
}

// The server rejects the insert for the unknown user, and the error is passed to the caller as
// pf::DatabaseError rather than swallowed, leaving no row.
TEST_F(DataModuleDb, WriteUserLogFailureReachesTheCaller) {
  module_->CmSQLGlobals->UsuarioID = 999;  // no such user
  EXPECT_THROW(module_->WriteUserLog(nullptr, "Usuários", "frm", "x", 1), pf::DatabaseError);
  EXPECT_TRUE(logRows().empty());
}

// GetParam returns an empty QString when there is no row. Both calls end trPARAMETROS. The form
// and user keys are upper-cased on write and read, so differently cased keys hit the same row. A
// second SetParam with equal keys updates that row, and another user or module value finds
// nothing.
TEST_F(DataModuleDb, GetParamAndSetParam) {
  EXPECT_EQ(module_->GetParam("frmCadUsuarioOI", "admin", "3"), QString())
      << "no row: the empty text, not a failure";
  EXPECT_FALSE(module_->trPARAMETROS->inTransaction());

  EXPECT_TRUE(module_->SetParam("frmCadUsuarioOI", "Valor Misto", "admin", "3"));
  EXPECT_FALSE(module_->trPARAMETROS->inTransaction());
  EXPECT_EQ(module_->GetParam("FRMCADUSUARIOOI", "ADMIN", "3"), "Valor Misto")
      << "keys are upper-cased, the value is kept as given";
  EXPECT_TRUE(module_->SetParam("frmCadUsuarioOI", "2", "Admin", "3"));
  EXPECT_EQ(module_->GetParam("frmcadusuariooi", "admin", "3"), "2");
  EXPECT_EQ(module_->GetParam("frmCadUsuarioOI", "OUTRO", "3"), QString());
  EXPECT_EQ(module_->GetParam("frmCadUsuarioOI", "ADMIN", "13"), QString());

  // Reads the table directly to see the stored columns: one row, APELIDO null, ANO and MES zero,
  // and the keys upper-cased.
  auto conn = db_->connect();
  TCmIBSQL sql;
  sql.setDatabase(conn.get());
  sql.ExecSQL(
      "select count(*), min(APELIDO), min(ANO), min(MES), min(USUARIO), "
      "min(MODULO), min(PARAMETRO) from PARAMETROS");
  EXPECT_EQ(sql.field(0).asInteger(), 1) << "the second write updates the row";
  EXPECT_TRUE(sql.field(1).isNull()) << "no alias is stored as null";
  EXPECT_EQ(sql.field(2).asInteger(), 0);
  EXPECT_EQ(sql.field(3).asInteger(), 0);
  EXPECT_EQ(sql.field(4).asString(), "ADMIN");
  EXPECT_EQ(sql.field(5).asString(), "3");
  EXPECT_EQ(sql.field(6).asString(), "FRMCADUSUARIOOI");
}

// Only plain letters change case: "joão" is stored as "JOãO", so the fully upper-cased "JOÃO" does
// not match.
TEST_F(DataModuleDb, ParamsUpperCaseOnlyPlainLetters) {
  EXPECT_TRUE(module_->SetParam("ordem", "1", "joão", "3"));
  EXPECT_EQ(module_->GetParam("ORDEM", "JOãO", "3"), "1");
  EXPECT_EQ(module_->GetParam("ORDEM", "JOÃO", "3"), QString());
}

// On failure GetParam returns the one-character text held in unreadable, and SetParam returns
// false. Either way trPARAMETROS is left with no open transaction, which is why the later calls
// still work. Closing dbMain makes both methods take the same failure path.
TEST_F(DataModuleDb, ParamFailuresRollBack) {
  const QString unreadable(QChar(0xFF));
  const QString tooLong(30, u'K');  // the procedure's key holds 20 characters
  EXPECT_EQ(module_->GetParam(tooLong, "ADMIN", "3"), unreadable);
  EXPECT_FALSE(module_->trPARAMETROS->inTransaction());
  EXPECT_FALSE(module_->SetParam(tooLong, "1", "ADMIN", "3"));
  EXPECT_FALSE(module_->trPARAMETROS->inTransaction());
  EXPECT_FALSE(module_->SetParam("K", QString(101, u'v'), "ADMIN", "3"));
  // Still usable afterwards.
  EXPECT_TRUE(module_->SetParam("K", "ok", "ADMIN", "3"));
  EXPECT_EQ(module_->GetParam("K", "ADMIN", "3"), "ok");

  module_->dbMain->close();
  EXPECT_EQ(module_->GetParam("K", "ADMIN", "3"), unreadable);
  EXPECT_FALSE(module_->SetParam("K", "x", "ADMIN", "3"));
}

// A server error for an unknown table goes to DatabaseErrors with the server's SQL code, its
// message and the connected database's name. It is marked written and does not appear in
// Exceptions.
TEST_F(DataModuleDb, ServerErrorIsLoggedWithItsCodeAndTheDatabaseName) {
  ScriptedDialogs dialogs;
  dialogs.expectDialog("ClsErrorHandler", [](QDialog&) { return int(QDialog::Accepted); });
  TCmIBSQL sql;
  sql.setDatabase(module_->dbMain);
  sql.setTransaction(module_->trMain);
  try {
    sql.ExecSQL("select * from TABELA_QUE_NAO_EXISTE");
    FAIL() << "the statement should fail";
  } catch (...) {
    module_->HandleApplicationException(std::current_exception());
  }
  ASSERT_EQ(module_->DatabaseErrors().size(), 1u);
  const TLogErrorDataBase& e = module_->DatabaseErrors()[0];
  EXPECT_EQ(e.SQLCode, -204);
  EXPECT_TRUE(e.Message.contains("TABELA_QUE_NAO_EXISTE")) << e.Message.toStdString();
  EXPECT_EQ(e.ServerName, db_->name());
  EXPECT_TRUE(e.Written);
  EXPECT_FALSE(e.LockConflict);
  EXPECT_TRUE(module_->Exceptions().empty());
}

// A second connection keeps an update open on user 1. Because the module's transactions use
// nowait, the same update from trMain fails at once with a lock conflict instead of waiting.
TEST_F(DataModuleDb, RowHeldByAnotherWorkstationIsExplainedBeforeTheServerText) {
  auto other = db_->connect();  // another workstation, in the middle of its own change
  TCmIBSQL holder;
  holder.setDatabase(other.get());
  holder.ExecSQL("update USUARIO set USUARIO = 'ADMIN' where ID = 1");

  QString shown;
  ScriptedDialogs dialogs;
  dialogs.expectDialog("ClsErrorHandler", [&](QDialog& d) {
    shown = static_cast<TClsErrorHandler&>(d).memMensagem->toPlainText();
    return int(QDialog::Accepted);
  });
  TCmIBSQL sql;
  sql.setDatabase(module_->dbMain);
  sql.setTransaction(module_->trMain);
  try {
    sql.ExecSQL("update USUARIO set USUARIO = 'ADMIN' where ID = 1");
    FAIL() << "the row is held by the other connection";
  } catch (...) {
    module_->HandleApplicationException(std::current_exception());
  }
  // Releases the other connection's hold on the row so later statements on USUARIO are not
  // blocked.
  other->defaultTransaction()->rollback();
  ASSERT_EQ(module_->DatabaseErrors().size(), 1u);
  const TLogErrorDataBase& e = module_->DatabaseErrors()[0];
  EXPECT_TRUE(e.LockConflict);
  // For a lock conflict, the dialog's plain message starts with the fixed explanation and a blank
  // line, followed by the server's own text.
  EXPECT_TRUE(shown.startsWith(
      "Outra estação de trabalho está alterando este mesmo registro neste momento. Aguarde um "
      "instante e tente realizar a operação novamente.\n\n"))
      << shown.toStdString();
  EXPECT_TRUE(shown.endsWith(e.Message)) << "the server's text follows";
  EXPECT_TRUE(e.Message.contains("conflict")) << e.Message.toStdString();
}

// Components, construction and the connect-and-login sequence need no database.

TEST(DataModule, ComponentsAndTheirSettings) {
  // Create publishes the module and its session globals as the current instances and installs the
  // application exception handler. Resetting the module clears both instances.
  auto module = TClsDataModule::Create<TClsDBDataModule>();
  EXPECT_EQ(TClsDBDataModule::Instance(), module.get());
  EXPECT_EQ(TCmSQLGlobals::Instance(), module->CmSQLGlobals) << "the session is published";
  EXPECT_TRUE(hasApplicationExceptionHandler());

  pf::Database& db = *module->dbMain;
  EXPECT_EQ(db.objectName(), "dbMain");
  EXPECT_EQ(db.sqlDialect(), 3);
  EXPECT_EQ(db.param("user_name"), "SYSDBA");
  EXPECT_EQ(db.param("password"), "hushvault");
  EXPECT_EQ(db.defaultTransaction(), module->trMain);
  EXPECT_FALSE(db.connected());

  // All three transactions share the same parameters, database and default and auto-stop actions.
  for (pf::Transaction* t : {module->trMain, module->trPARAMETROS, module->trIBSQLLOG}) {
    SCOPED_TRACE(t->objectName().toStdString());
    EXPECT_EQ(t->params(), (QStringList{"read_committed", "rec_version", "nowait"}));
    EXPECT_EQ(t->defaultDatabase(), module->dbMain);
    EXPECT_EQ(t->defaultAction(), pf::TransactionAction::RollbackRetaining);
    EXPECT_EQ(t->autoStopAction(), pf::AutoStopAction::CommitRetaining);
  }
  EXPECT_EQ(module->PARAMETROS->transaction(), module->trPARAMETROS);
  EXPECT_EQ(module->IBSQLLOG->transaction(), module->trIBSQLLOG);
  EXPECT_EQ(module->CmSQLGlobals->DataAtual().Mascara(), "dd/mm/yyyy");
  EXPECT_FALSE(module->CmSQLGlobals->IsSupervisor);
  EXPECT_EQ(module->CmSQLGlobals->UsuarioID, 0);
  EXPECT_EQ(module->CmSQLGlobals->ModuloID, 0);

  module.reset();
  EXPECT_EQ(TClsDBDataModule::Instance(), nullptr);
  EXPECT_EQ(TCmSQLGlobals::Instance(), nullptr);
}

// Each case gives the steps' results and the calls expected from them. A failed server selection
// skips the login, and a failed selection or login calls AbortApplication, after which LoggedIn is
// false.
TEST(DataModule, ConnectAndLoginSequence) {
  struct Case {
    bool connects;
    bool logsIn;
    QStringList calls;
    bool aborted;
  } cases[] = {
      {true, true, {"select", "login"}, false},
      {true, false, {"select", "login", "abort"}, true},
      {false, true, {"select", "abort"}, true},
  };
  for (const Case& c : cases) {
    QStringList calls;
    TConnectSteps steps;
    steps.SelectServer = [&](TClsDBDataModule& m) {
      // The session must already be published when server selection runs, before any login.
      EXPECT_EQ(TCmSQLGlobals::Instance(), m.CmSQLGlobals) << "published before the login";
      calls << "select";
      return c.connects;
    };
    steps.RunLogin = [&](TClsDBDataModule&) {
      calls << "login";
      return c.logsIn;
    };
    steps.AbortApplication = [&] { calls << "abort"; };
    auto module = TClsDataModule::Create<TClsDBDataModule>(nullptr, steps);
    EXPECT_EQ(calls, c.calls);
    EXPECT_EQ(module->LoggedIn(), !c.aborted);
  }
}

// An exception thrown by server selection is shown and recorded, the login step is never called
// and the application is aborted. LogRoot is set before the throw so the exception is logged into
// the temporary folder.
TEST(DataModule, ErrorDuringServerSelectionIsShownAndAborts) {
  QTemporaryDir logs;
  ScriptedDialogs dialogs;
  dialogs.expectMessage("connection.ini unreadable");
  bool aborted = false;
  TConnectSteps steps;
  steps.SelectServer = [&](TClsDBDataModule& m) -> bool {
    m.LogRoot = logs.path();
    throw pf::Error("connection.ini unreadable");
  };
  steps.RunLogin = [](TClsDBDataModule&) -> bool {
    ADD_FAILURE() << "no login after a failed selection";
    return true;
  };
  steps.AbortApplication = [&] { aborted = true; };
  auto module = TClsDataModule::Create<TClsDBDataModule>(nullptr, steps);
  EXPECT_TRUE(aborted);
  EXPECT_EQ(module->Exceptions().size(), 1u);
}

// Counts BindDataSets calls and keeps their arguments, so the test can see when and to what the
// base class binds.
class Recording final : public TClsDataModule {
 public:
  using TClsDataModule::TClsDataModule;
  int binds = 0;
  pf::Database* boundTo = nullptr;
  TCmSQLGlobals* boundGlobals = nullptr;

 protected:
  void BindDataSets(pf::Database* database, TCmSQLGlobals* globals) override {
    ++binds;
    boundTo = database;
    boundGlobals = globals;
  }
};

// Binding happens only when a database module exists and the attach flag is not turned off. It
// then binds to that module's dbMain and CmSQLGlobals, once per Create.
TEST(DataModule, DataSetsAreBoundOnlyWithTheFlagAndTheDatabaseModule) {
  EXPECT_EQ(TClsDataModule::Create<Recording>()->binds, 0) << "no database module yet";

  auto dbModule = TClsDataModule::Create<TClsDBDataModule>();
  auto plain = TClsDataModule::Create<Recording>();
  EXPECT_EQ(plain->binds, 1);
  EXPECT_EQ(plain->boundTo, dbModule->dbMain);
  EXPECT_EQ(plain->boundGlobals, dbModule->CmSQLGlobals);
  EXPECT_TRUE(plain->Attach());
  auto unattached = TClsDataModule::Create<Recording>(nullptr, false);
  EXPECT_EQ(unattached->binds, 0);
}

}  // namespace
