/*
 * Sets up the access report tests. tool runs the database tool as a child process and returns its
 * exit code and both output streams. createHandBuilt asks the tool to create a database and then
 * fills it with a small, fixed set of modules, routines, users and grants. handBuiltLines gives
 * the report lines that this set must produce. The two sides move together: a change to the
 * inserted rows needs the matching change in the expected lines.
 */
#include "ReportFixture.h"

#include "platform/Database.h"
#include "platform/Sql.h"
#include "platform/Transaction.h"
#include "support/TestDb.h"

#include <QProcess>

namespace report_test {

ToolRun tool(const QStringList& args) {
  QProcess p;
  // ACESSOS_DB is a macro that holds the tool's path.
  p.start(QStringLiteral(ACESSOS_DB), args);
  // Waits up to 180000 ms (3 minutes). A timeout fails the test, but whatever was read is still
  // returned.
  EXPECT_TRUE(p.waitForFinished(180000));
  // A crash reports -1 instead of an exit code. stdout stays raw bytes so tests can check its
  // encoding, while stderr is decoded as UTF-8.
  return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
          QString::fromUtf8(p.readAllStandardError())};
}

void createHandBuilt(const QString& name) {
  const ToolRun created = tool({QStringLiteral("create"), name});
  // ASSERT returns from this void function at once, so a failed create leaves no database to fill.
  ASSERT_EQ(created.code, 0) << created.err.toStdString();
  pf::Database db;
  db.setDatabaseName(name);
  // The connection uses the WIN1252 character set, the one the tests read the CSV back in.
  db.setParams({QStringLiteral("user_name=SYSDBA"),
                QStringLiteral("password=") + testing_support::sysdbaPassword(),
                QStringLiteral("lc_ctype=WIN1252")});
  pf::Transaction tr(&db);
  // This transaction is the database's default, so every statement below runs in it, and one
  // commit at the end stores all the rows.
  tr.setParams(testing_support::readCommittedParams());
  db.setDefaultTransaction(&tr);
  db.open();
  tr.startTransaction();
  // CTRL_INDEX_OWNER holds the parent's CTRL_INDEX within the same module, with 0 for a top
  // routine, and this is what builds paths such as Cadastros > Clientes. Routine 104 is inactive,
  // and CHEFE's row for module 3 with a null TUDO yields no line.
  const QStringList statements = {
      "insert into MODULO (ID, MODULO) values (1, 'CAIXA')",
      "insert into MODULO (ID, MODULO) values (15, 'Estoque; \"Central\"')",
      // ID, MODULOID, CTRL_INDEX, CTRL_INDEX_OWNER, NOME, ATIVO
      "insert into ROTINA (ID, MODULOID, CTRL_INDEX, CTRL_INDEX_OWNER, NOME, ATIVO, STATUS) "
      "values (101, 1, 1, 0, 'Cadastros', 1, 0)",
      "insert into ROTINA (ID, MODULOID, CTRL_INDEX, CTRL_INDEX_OWNER, NOME, ATIVO, STATUS) "
      "values (102, 1, 2, 1, 'Clientes', 1, 0)",
      "insert into ROTINA (ID, MODULOID, CTRL_INDEX, CTRL_INDEX_OWNER, NOME, ATIVO, STATUS) "
      "values (103, 1, 3, 2, 'Limite de crédito', 1, 0)",
      "insert into ROTINA (ID, MODULOID, CTRL_INDEX, CTRL_INDEX_OWNER, NOME, ATIVO, STATUS) "
      "values (104, 1, 4, 0, 'Relatórios', 0, 0)",
      "insert into ROTINA (ID, MODULOID, CTRL_INDEX, CTRL_INDEX_OWNER, NOME, ATIVO, STATUS) "
      "values (105, 1, 5, 0, 'Vendas', 1, 0)",
      "insert into ROTINA (ID, MODULOID, CTRL_INDEX, CTRL_INDEX_OWNER, NOME, ATIVO, STATUS) "
      "values (106, 1, 6, 1, 'Fornecedores', 1, 0)",
      "insert into ROTINA (ID, MODULOID, CTRL_INDEX, CTRL_INDEX_OWNER, NOME, ATIVO, STATUS) "
      "values (151, 15, 1, 0, 'Entradas', 1, 0)",
      "insert into ROTINA (ID, MODULOID, CTRL_INDEX, CTRL_INDEX_OWNER, NOME, ATIVO, STATUS) "
      "values (152, 15, 2, 1, 'Notas', 1, 0)",
      "insert into ROTINA (ID, MODULOID, CTRL_INDEX, CTRL_INDEX_OWNER, NOME, ATIVO, STATUS) "
      "values (153, 15, 3, 0, 'Saídas', 1, 0)",
      "insert into USUARIO (ID, USUARIO, PRIMEIRO_NOME, ULTIMO_NOME, SUPERVISOR, SUPERVISORID, "
      "DESATIVADO) values (2, 'CHEFE', 'Chefe', 'Gonçalves', 'T', 1, 'F')",
      "insert into USUARIO (ID, USUARIO, PRIMEIRO_NOME, ULTIMO_NOME, SUPERVISOR, SUPERVISORID, "
      "DESATIVADO) values (3, 'ZECA', 'José \"Zeca\"', 'Araújo; Filho', 'F', 2, 'F')",
      "insert into USUARIO (ID, USUARIO, PRIMEIRO_NOME, ULTIMO_NOME, SUPERVISOR, SUPERVISORID, "
      "DESATIVADO) values (4, 'BIA', 'Bia', 'Souza', 'F', 2, 'T')",
      "insert into USUARIO_MODULO (USUARIOID, MODULOID, TUDO) values (2, 3, null)",
      // Held whole: every active routine, Relatórios not.
      "insert into USUARIO_MODULO (USUARIOID, MODULOID, TUDO) values (2, 1, 'S')",
      // Clientes (and Limite de crédito under it) without a row for Cadastros.
      "insert into USUARIO_MODULO (USUARIOID, MODULOID, TUDO) values (3, 1, 'N')",
      "insert into USUARIO_ROTINA (USUARIOID, ROTINAID, STATUS) values (3, 102, 1)",
      "insert into USUARIO_MODULO (USUARIOID, MODULOID, TUDO) values (3, 15, 'N')",
      "insert into USUARIO_ROTINA (USUARIOID, ROTINAID, STATUS) values (3, 151, 1)",
      "insert into USUARIO_MODULO (USUARIOID, MODULOID, TUDO) values (4, 1, 'N')",
      "insert into USUARIO_ROTINA (USUARIOID, ROTINAID, STATUS) values (4, 105, 1)",
  };
  for (const QString& statement : statements) {
    pf::Sql sql;
    sql.setDatabase(&db);
    // The parameter check is turned off for these literal statements.
    sql.setParamCheck(false);
    sql.setSql(statement);
    sql.execQuery();
    sql.close();
  }
  tr.commit();
}

QList<QStringList> handBuiltLines(bool deactivated) {
  const QString estoque = QStringLiteral("Estoque; \"Central\"");
  // This is the name the report shows for module 1, which differs from its MODULO row. Module 15,
  // which is not in the catalogue, keeps its database name.
  const QString caixa = QStringLiteral("Kelvo Caixa");
  // Each user triple is login, full name and supervisor's login. ADMIN has no supervisor.
  const QStringList admin = {"ADMIN", "Administrador Sistema", ""};
  const QStringList chefe = {"CHEFE", "Chefe Gonçalves", "ADMIN"};
  const QStringList zeca = {"ZECA", "José \"Zeca\" Araújo; Filho", "CHEFE"};
  const QStringList bia = {"BIA", "Bia Souza", "CHEFE"};
  // Module 1's routines held whole: the empty path is the module's own line, and the inactive
  // routine 104 is left out.
  const QStringList caixaWhole = {"",
                                  "Cadastros",
                                  "Cadastros > Clientes",
                                  "Cadastros > Clientes > Limite de crédito",
                                  "Cadastros > Fornecedores",
                                  "Vendas"};
  QList<QStringList> lines;
  // add appends one line per routine: the user's three fields, then the module, the routine path
  // and the whole-module flag.
  auto add = [&](const QStringList& user, const QString& module, const QStringList& routines,
                 const QString& whole) {
    for (const QString& routine : routines) lines << (user + QStringList{module, routine, whole});
  };
  // ADMIN holds everything.
  add(admin, estoque, {"", "Entradas", "Entradas > Notas", "Saídas"}, "S");
  add(admin, caixa, caixaWhole, "S");
  // Lines run by login, then module name, then routine path. BIA, being deactivated, appears only
  // when asked for, between ADMIN and CHEFE.
  if (deactivated) add(bia, caixa, {"", "Vendas"}, "N");
  add(chefe, caixa, caixaWhole, "S");
  add(zeca, estoque, {"", "Entradas", "Entradas > Notas"}, "N");
  add(zeca, caixa,
      {"", "Cadastros", "Cadastros > Clientes", "Cadastros > Clientes > Limite de crédito"}, "N");
  return lines;
}

}  // namespace report_test
