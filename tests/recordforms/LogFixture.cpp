/*
 * Seeds the throw-away database for the audit tests and offers three helpers over it. openProducts
 * builds an editable dataset over PRODUTO on a caller's transaction. committedLog reads
 * USUARIO_LOG through a fresh connection, so only committed rows appear. insertLog writes one
 * audit row with a chosen date and time. The table's trigger stamps DATA and HORA on every insert,
 * so insertLog overwrites that stamp and commits both statements together.
 */
#include "LogFixture.h"

#include "data/CmIBSQL.h"
#include "data/CmSQLGlobals.h"
#include "platform/Database.h"

#include "support/UserTables.h"

namespace recordforms_test {

// The foreign key of USUARIO_LOG cascades on update and delete, so deleting a user also deletes
// that user's audit rows. The trigger assigns ID only when none is given, but it always overwrites
// DATA and HORA with the server's date and time. GEN_PRODUTO_ID stands at 10, above the seeded IDs
// 1 and 2. The ESTOQUE check rejects a negative value and lets null through.
QStringList schemaStatements() {
  return {
      testing_support::usuarioTable(),
      "create unique index USUARIO_01 on USUARIO (USUARIO)",
      "insert into USUARIO (ID, USUARIO, PRIMEIRO_NOME, ULTIMO_NOME, SUPERVISOR, SUPERVISORID) "
      "values (1, 'ADMIN', 'Administrador', 'Sistema', 'T', 0)",
      "insert into USUARIO (ID, USUARIO, PRIMEIRO_NOME, ULTIMO_NOME, SUPERVISOR, SUPERVISORID) "
      "values (2, 'MARCIA', 'Marcia', 'Souza', 'T', 1)",
      "create table USUARIO_LOG (ID integer not null, USUARIOID integer, MODULOID integer, "
      "DATA date, HORA time, TABLEID integer, FORMNAME varchar(128), TELA varchar(255), "
      "LOG varchar(255), constraint PK_USUARIO_LOG primary key (ID), "
      "constraint FK_USUARIO_LOG_USUARIO foreign key (USUARIOID) references USUARIO (ID) "
      "on update cascade on delete cascade)",
      "create generator GEN_USUARIO_LOG_ID",
      "create trigger TG_USUARIO_LOG for USUARIO_LOG active before insert position 0 as "
      "begin if (new.ID is null) then new.ID = gen_id(GEN_USUARIO_LOG_ID, 1); "
      "new.DATA = current_date; new.HORA = current_time; end",
      "create index IXC_USUARIO_LOG_01 on USUARIO_LOG (FORMNAME, TABLEID, DATA, HORA)",
      "create generator GEN_PRODUTO_ID",
      "set generator GEN_PRODUTO_ID to 10",
      "create table PRODUTO (ID integer not null primary key, CODIGO varchar(10), "
      "NOME varchar(40), PRECO numeric(15,2), PESO double precision, VALIDADE date, "
      "HORARIO time, CADASTRO timestamp, ATIVO boolean, SITUACAO char(1), "
      "OBS blob sub_type text, FOTO blob sub_type 0, ESTOQUE smallint "
      "check (ESTOQUE is null or ESTOQUE >= 0), INTERNO integer)",
      "create unique index PRODUTO_01 on PRODUTO (CODIGO)",
      "insert into PRODUTO values (1, 'A1', 'Caneta', 1234.50, 0.25, '2026-12-31', "
      "'08:05:00', '2026-12-12 10:30:15', true, 'T', 'linha 1' || ascii_char(10) || "
      "'linha 2', 'abc', 7, 5)",
      "insert into PRODUTO (ID, INTERNO) values (2, 9)",
  };
}

// The dataset has no Qt parent, so the returned unique_ptr is its only owner. It runs on the
// transaction given, not on the database's default one.
std::unique_ptr<TCmDataSet> openProducts(pf::Database* db, pf::Transaction* transaction) {
  auto ds = std::make_unique<TCmDataSet>();
  ds->setObjectName(QStringLiteral("PRODUTO"));
  ds->setDatabase(db);
  ds->setTransaction(transaction);
  ds->setTableName(QStringLiteral("PRODUTO"));
  // CODIGO is declared as the dataset's unique key, matching the unique index PRODUTO_01.
  ds->setUniqueKeys({QStringLiteral("CODIGO")});
  ds->setSelectSql(QStringLiteral("select * from PRODUTO order by ID"));
  ds->setInsertSql(QStringLiteral(
      "insert into PRODUTO (ID, CODIGO, NOME, PRECO, PESO, VALIDADE, HORARIO, CADASTRO, ATIVO, "
      "SITUACAO, OBS, FOTO, ESTOQUE, INTERNO) values (:ID, :CODIGO, :NOME, :PRECO, :PESO, "
      ":VALIDADE, :HORARIO, :CADASTRO, :ATIVO, :SITUACAO, :OBS, :FOTO, :ESTOQUE, :INTERNO)"));
  // The update writes every column except ID and finds the row by :OLD_ID, the ID as read.
  ds->setModifySql(QStringLiteral(
      "update PRODUTO set CODIGO = :CODIGO, NOME = :NOME, PRECO = :PRECO, PESO = :PESO, "
      "VALIDADE = :VALIDADE, HORARIO = :HORARIO, CADASTRO = :CADASTRO, ATIVO = :ATIVO, "
      "SITUACAO = :SITUACAO, OBS = :OBS, FOTO = :FOTO, ESTOQUE = :ESTOQUE, "
      "INTERNO = :INTERNO where ID = :OLD_ID"));
  ds->setDeleteSql(QStringLiteral("delete from PRODUTO where ID = :OLD_ID"));
  // Labels and visibility are set after the open, when the fields exist to be looked up.
  ds->open();
  const struct {
    const char* field;
    const char* label;
  } labels[] = {{"CODIGO", "Código"},     {"NOME", "Nome"},         {"PRECO", "Preço"},
                {"PESO", "Peso"},         {"VALIDADE", "Validade"}, {"HORARIO", "Horário"},
                {"CADASTRO", "Cadastro"}, {"ATIVO", "Ativo"},       {"SITUACAO", "Situação"},
                {"OBS", "Observação"},    {"FOTO", "Foto"},         {"ESTOQUE", "Estoque"}};
  // The captions hold accented letters and are read as UTF-8, while the ASCII field names are read
  // as Latin-1. INTERNO gets no caption and is hidden on the line after the loop.
  for (const auto& l : labels)
    ds->fieldByName(QString::fromLatin1(l.field))->setDisplayLabel(QString::fromUtf8(l.label));
  ds->fieldByName(QStringLiteral("INTERNO"))->setVisible(false);
  return ds;
}

// A new connection is used, so rows still uncommitted on the module's or a form's transaction
// never appear. Rows come back in ID order.
std::vector<LogRow> committedLog(const testing_support::TempDatabase& db) {
  auto conn = db.connect();
  TCmIBSQL sql;
  sql.setDatabase(conn.get());
  sql.ExecSQL(QStringLiteral(
      "select ID, USUARIOID, FORMNAME, TABLEID, TELA, LOG from USUARIO_LOG order by ID"));
  std::vector<LogRow> rows;
  // USUARIOID and TABLEID stay QVariant, so a null stays distinct from 0; only ID is converted to
  // int.
  for (; !sql.eof(); sql.next())
    rows.push_back({sql.field(0).value().toInt(), sql.field(1).value(),
                    sql.field(2).value().toString(), sql.field(3).value(),
                    sql.field(4).value().toString(), sql.field(5).value().toString()});
  return rows;
}

// usuarioId and tableId are QVariant, so a test can pass an invalid QVariant for a null column.
int insertLog(const testing_support::TempDatabase& db, const QVariant& usuarioId,
              const QString& formName, const QVariant& tableId, const QString& log,
              const QDate& date, const QTime& time) {
  auto conn = db.connect();
  TCmIBSQL sql;
  sql.setDatabase(conn.get());
  // Takes the ID from the generator first. The insert can then name its row, which skips the
  // trigger's ID branch, and the update below can find the same row.
  sql.ExecSQL(QStringLiteral("select gen_id(GEN_USUARIO_LOG_ID, 1) from rdb$database"));
  const int id = sql.field(0).value().toInt();
  sql.close();
  // MODULOID and TELA are fixed, so every row written here carries the same module and screen.
  sql.setSql(QStringLiteral(
      "insert into USUARIO_LOG (ID, USUARIOID, MODULOID, TABLEID, FORMNAME, TELA, LOG) "
      "values (:ID, :USUARIOID, 3, :TABLEID, :FORMNAME, 'Produtos', :LOG)"));
  sql.prepare();
  sql.param(QStringLiteral("ID")).setInteger(id);
  sql.param(QStringLiteral("USUARIOID")).setValue(usuarioId);
  sql.param(QStringLiteral("TABLEID")).setValue(tableId);
  sql.param(QStringLiteral("FORMNAME")).setString(formName);
  sql.param(QStringLiteral("LOG")).setString(log);
  sql.execQuery();
  sql.close();
  // The trigger stamps the server's clock; the test's moment replaces it.
  sql.setSql(QStringLiteral("update USUARIO_LOG set DATA = :DATA, HORA = :HORA where ID = :ID"));
  sql.prepare();
  sql.param(QStringLiteral("DATA")).setValue(date);
  sql.param(QStringLiteral("HORA")).setValue(time);
  sql.param(QStringLiteral("ID")).setInteger(id);
  sql.execQuery();
  // One commit covers both the insert and the re-stamp. Other connections therefore never see the
  // row with the server's time.
  conn->defaultTransaction()->commit();
  return id;
}

}  // namespace recordforms_test
