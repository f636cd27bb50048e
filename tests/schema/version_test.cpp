/*
 * Tests the versioning layer: turning version text into numbers, merging the common scripts with a
 * program's own, the catalogue and seed data of a newly created database, and CheckVersion's
 * upgrade path on Firebird files. Questions are answered either by a Consent object or by
 * ScriptedDialogs, which expects the dialogs and messages named, in order. Databases at an older
 * level are built by cutting the common version list to its first n entries and running it.
 * Fixtures copy database files so that every test starts from the same state. Interrupted-upgrade
 * tests stop a run after every single statement, or kill isql-fb inside a DDL commit, and require
 * the next upgrade to leave exactly what an uninterrupted one leaves.
 */
#include "catalogue.h"

#include "app/dtmUserVersion.h"
#include "versioning/CmBackupAuth.h"
#include "versioning/CmControlVersion.h"
#include "versioning/CmCreateDataBase.h"
#include "versioning/CmScriptsSQL.h"
#include "versioning/UpgradeConsent.h"

#include "support/ScriptedDialogs.h"
#include "support/TestDb.h"

#include "platform/Errors.h"
#include "platform/Sql.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>
#include <QTest>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>
#include <stdexcept>

#include <unistd.h>

using schema_test::catalogue;
using schema_test::column;
using schema_test::scalar;
using testing_support::ScriptedDialogs;
using testing_support::TempDatabase;

namespace {

// The message a completed upgrade shows. Tests expect it only when a run should finish.
const QString kUpdated = QStringLiteral("Banco de Dados foi atualizado com sucesso.");

// Answers the two questions and counts them.
class Consent final : public UpgradeConsent {
 public:
  // AskBackup counts the call and always declines a backup. ConfirmUpgrade checks that the
  // database is connected and that skipBackup matches that refusal, then returns the answer given
  // to the constructor.
  explicit Consent(bool upgrade = true) : upgrade_(upgrade) {}
  bool AskBackup() override {
    ++asked;
    return false;
  }
  bool ConfirmUpgrade(TCmDatabase& database, bool skipBackup) override {
    ++confirmed;
    EXPECT_TRUE(database.connected());
    EXPECT_TRUE(skipBackup);
    return upgrade_;
  }
  int asked = 0;
  int confirmed = 0;

 private:
  bool upgrade_;
};

// Runs the first `count` common versions on the database: a database at an older level.
void buildToLevel(const TempDatabase& tmp, int count) {
  // Forced writes are off so that building goes faster. Resizing the common list to count makes
  // RunAllScripts run only versions 1 to count, which leaves a database at the level of version
  // count.
  testing_support::setForcedWrites(tmp.name(), false);
  TdmUserVersion version;
  version.ScriptsCommon()->Versions().Resize(count);
  ASSERT_TRUE(version.RunAllScripts(tmp.name()));
}

QString level(pf::Database& db) { return scalar(db, "select NUMERO from VERSAO where ID = 1"); }

struct PrimaryKey {
  const char* table;
  const char* columns;
};

// The schema the common scripts describe at 1.08.
QStringList expectedCatalogue() {
  // One line per object, in the text format catalogue() produces. One test compares it as a set in
  // both directions, and the upgrade tests sort both lists before comparing.
  QStringList out = {
      "TABLE BANCO: ID integer not null, BANCO integer not null, NOME varchar(30)",
      "TABLE CLIENTE: ID integer not null, CODIGO varchar(8), NOME varchar(50), "
      "FANTASIA varchar(50), CNPJ_CPF varchar(15), TIPOPESSOA smallint, IE_RG varchar(20), "
      "RESP varchar(35), RG_RESP varchar(10), CCM varchar(20), ENDERECO varchar(40), "
      "NUMERO varchar(10), COMPLEMENTO varchar(30), BAIRRO varchar(40), CIDADE varchar(40), "
      "UF varchar(2), TEL_DDD varchar(3), CEP varchar(9), FAX_DDD varchar(3), TEL varchar(12), "
      "CEL_DDD varchar(3), FAX varchar(12), CEL varchar(12), IMP_NF char(1), EMAIL varchar(50), "
      "PAGINA varchar(50), SIMPLES varchar(1), OBSERVACOES blob sub_type 1, "
      "PST_ENDERECO varchar(40), PST_NUMERO varchar(10), PST_COMPLEMENTO varchar(30), "
      "PST_BAIRRO varchar(40), PST_CIDADE varchar(40), PST_UF varchar(2), PST_CEP varchar(9), "
      "DESATIVACAO_DATA date, DESATIVACAO_PORID integer",
      "TABLE CONTA_CORRENTE: ID integer not null, BANCO integer not null, "
      "NUM_AGENCIA varchar(10) not null, NUM_CONTA varchar(15) not null, "
      "NOME_AGENCIA varchar(30), ENDERECO_AGENCIA varchar(40), NUMERO_AGENCIA varchar(10), "
      "COMPLEMENTO_AGENCIA varchar(30), BAIRRO_AGENCIA varchar(40), CIDADE_AGENCIA varchar(40), "
      "UF_AGENCIA varchar(2), CEP_AGENCIA varchar(9), GERENTE varchar(40), DDD integer, "
      "TELEFONE varchar(10), CODIGO_CEDENTE varchar(15), CARTEIRA varchar(5), "
      "USA_OUTRO_TITULAR char(1), TITULAR_NOME varchar(50), TITULAR_CNPJ varchar(20), "
      "TITULAR_CCM varchar(20), TITULAR_ENDERECO varchar(40), TITULAR_NUMERO varchar(10), "
      "TITULAR_COMPLEMENTO varchar(30), TITULAR_BAIRRO varchar(40), TITULAR_CIDADE varchar(40), "
      "TITULAR_UF varchar(2), TITULAR_CEP varchar(9), TITULAR_DDD varchar(3), "
      "TITULAR_TEL varchar(10), TITULAR_FAXDDD varchar(3), TITULAR_FAX varchar(10), "
      "TITULAR_EMAIL varchar(255), TITULAR_SITE varchar(255)",
      "TABLE DADOS_EMPRESA: ID integer not null, RAZAO_SOCIAL varchar(50), CNPJ varchar(20), "
      "ENDERECO varchar(40), NUMERO varchar(10), COMPLEMENTO varchar(30), BAIRRO varchar(40), "
      "CIDADE varchar(40), UF varchar(2), CEP varchar(9), DDD varchar(3), TELEFONE varchar(10), "
      "BINARIO blob sub_type 0, BINARIO_EXT varchar(5)",
      "TABLE FORNECEDOR: ID integer not null, NOME varchar(50), CNPJ varchar(20), "
      "INSCRICAO_ESTADUAL varchar(20), TIPO_FORNECEDOR smallint, RESPONSAVEL varchar(50), "
      "RG varchar(20), ENDERECO varchar(50), NUMERO varchar(10), COMPLEMENTO varchar(25), "
      "BAIRRO varchar(30), CIDADE varchar(30), ESTADO varchar(2), CEP varchar(10), "
      "TELEFONEDDD smallint, TELEFONE varchar(10), FAXDDD smallint, FAX varchar(10), "
      "CELULARDDD smallint, CELULAR varchar(10), EMAIL varchar(50), PAGINA varchar(50), "
      "CODIGO varchar(8)",
      "TABLE MODULO: ID integer not null, MODULO varchar(30)",
      "TABLE PARAMETROS: ID integer not null, APELIDO varchar(8), ANO smallint, MES smallint, "
      "USUARIO varchar(10), MODULO varchar(20), PARAMETRO varchar(20), VALOR varchar(100)",
      "TABLE PRODUTO: ID integer not null, UNIDADEID integer, FABRICANTEID integer, "
      "DESCRICAO varchar(50), CUSTO double precision, VALOR double precision, "
      "ESTOQUE double precision, ESTOQUE_MINIMO double precision, TIPO_PRODUTO smallint, "
      "USA_MARG_LUCRO char(1), MARG_LUCRO double precision, PESO_LIQUIDO double precision, "
      "CLASSIFICACAO_FISCAL varchar(16)",
      "TABLE ROTINA: ID integer not null, MODULOID integer, CTRL_INDEX integer, "
      "CTRL_INDEX_OWNER integer, NOME varchar(255), ATIVO integer, STATUS integer",
      "TABLE UNIDADE: ID integer not null, SIGLA varchar(2), TITULO varchar(15)",
      "TABLE USUARIO: ID integer not null, USUARIO varchar(10), SENHA varchar(32), "
      "PRIMEIRO_NOME varchar(20), ULTIMO_NOME varchar(20), OBSERVACAO varchar(255), "
      "SUPERVISOR char(1), SUPERVISORID integer, EMAIL varchar(128), DESATIVADO char(1)",
      "TABLE USUARIO_LOG: ID integer not null, USUARIOID integer, MODULOID integer, DATA date, "
      "HORA time, TABLEID integer, FORMNAME varchar(128), TELA varchar(255), LOG varchar(255)",
      "TABLE USUARIO_MODULO: USUARIOID integer not null, MODULOID integer not null, "
      "TUDO char(1)",
      "TABLE USUARIO_ROTINA: ID integer not null, USUARIOID integer, ROTINAID integer, "
      "STATUS integer",
      "TABLE VERSAO: ID integer not null, SCRIPT varchar(30), NUMERO varchar(10)",
  };
  // Each entry yields both a unique PK_<table> index and a PRIMARY KEY constraint that uses that
  // index.
  const PrimaryKey keys[] = {
      {"BANCO", "BANCO"},
      {"CLIENTE", "ID"},
      {"CONTA_CORRENTE", "BANCO,NUM_AGENCIA,NUM_CONTA"},
      {"DADOS_EMPRESA", "ID"},
      {"FORNECEDOR", "ID"},
      {"MODULO", "ID"},
      {"PARAMETROS", "ID"},
      {"PRODUTO", "ID"},
      {"ROTINA", "ID"},
      {"UNIDADE", "ID"},
      {"USUARIO", "ID"},
      {"USUARIO_LOG", "ID"},
      {"USUARIO_MODULO", "USUARIOID,MODULOID"},
      {"USUARIO_ROTINA", "ID"},
      {"VERSAO", "ID"},
  };
  // Each foreign key yields an index with its own name and a constraint on that index. Every
  // constraint updates with CASCADE, and its delete rule comes from onDelete.
  struct ForeignKey {
    const char* name;
    const char* table;
    const char* columns;
    const char* target;
    const char* onDelete;
  } foreign[] = {
      {"FK_CLIENTE_USUARIO", "CLIENTE", "DESATIVACAO_PORID", "USUARIO", "RESTRICT"},
      {"FK_CONTA_CORRENTE_BANCO", "CONTA_CORRENTE", "BANCO", "BANCO", "RESTRICT"},
      {"FK_PRODUTO_FORNECEDOR", "PRODUTO", "FABRICANTEID", "FORNECEDOR", "RESTRICT"},
      {"FK_PRODUTO_UNIDADE", "PRODUTO", "UNIDADEID", "UNIDADE", "RESTRICT"},
      {"FK_USUARIO_LOG_USUARIO", "USUARIO_LOG", "USUARIOID", "USUARIO", "CASCADE"},
  };
  out << "INDEX CLIENTE_01 unique on CLIENTE(CODIGO)";
  for (const ForeignKey& f : foreign)
    out << QStringLiteral("INDEX %1 on %2(%3)").arg(f.name, f.table, f.columns);
  out << "INDEX IXC_FORNECEDOR_CODIGO on FORNECEDOR(CODIGO)"
      << "INDEX IXC_USUARIO_LOG_01 on USUARIO_LOG(FORMNAME,TABLEID,DATA,HORA)";
  for (const PrimaryKey& k : keys)
    out << QStringLiteral("INDEX PK_%1 unique on %1(%2)").arg(k.table, k.columns);
  out << "INDEX USUARIO_01 unique on USUARIO(USUARIO)";
  for (const ForeignKey& f : foreign)
    out << QStringLiteral(
               "CONSTRAINT %1 FOREIGN KEY on %2 index %1 references %3 update "
               "CASCADE delete %4")
               .arg(f.name, f.table, f.target, f.onDelete);
  for (const PrimaryKey& k : keys)
    out << QStringLiteral("CONSTRAINT PK_%1 PRIMARY KEY on %1 index PK_%1").arg(k.table);
  // Eleven of the fifteen tables get a GEN_<table>_ID generator and a TG_<table> trigger.
  // DADOS_EMPRESA, MODULO, USUARIO_MODULO and VERSAO get neither.
  const char* withId[] = {"BANCO",      "CLIENTE",     "CONTA_CORRENTE", "FORNECEDOR",
                          "PARAMETROS", "PRODUTO",     "ROTINA",         "UNIDADE",
                          "USUARIO",    "USUARIO_LOG", "USUARIO_ROTINA"};
  for (const char* t : withId) out << QStringLiteral("GENERATOR GEN_%1_ID").arg(t);
  for (const char* t : withId)
    out << QStringLiteral("TRIGGER TG_%1 on %1 type 1 position 0").arg(t);
  out << "PROCEDURE GETPARAMS(APELIDO varchar(8), USUARIO varchar(10), MODULO varchar(20), "
         "PARAMETRO varchar(20), ANO smallint, MES smallint, out VALOR varchar(100))"
      << "PROCEDURE SETPARAMS(APELIDO varchar(8), USUARIO varchar(10), MODULO varchar(20), "
         "PARAMETRO varchar(20), ANO smallint, MES smallint, VALOR varchar(100))"
      << "FUNCTION LTRIM ib_udf IB_UDF_ltrim"
      << "FUNCTION STRLEN ib_udf IB_UDF_strlen"
      << "FUNCTION SUBSTR ib_udf IB_UDF_substr";
  return out;
}

}  // namespace

// The dots are removed and the rest is read as an integer. "1.05" becomes 105 and "1.1" becomes
// 11, so 1.1 ranks below 1.05. Empty or non-numeric text gives 0.
TEST(VersionNumber, DropsDotsAndConverts) {
  const std::pair<const char*, int> cases[] = {
      {"1.05", 105},  {"1.1", 11}, {"1.08", 108}, {"2", 2},
      {"1.0.3", 103}, {"", 0},     {"1.x", 0},    {"beta", 0},
  };
  for (const auto& [text, number] : cases) EXPECT_EQ(VersionNumber(text), number) << text;
  EXPECT_LT(VersionNumber("1.1"), VersionNumber("1.05"));
}

// The merge puts the nine common versions 1.00 to 1.08 first, then the program's own scripts, for
// ten items here. The copies have their RESOURCEFILE references replaced by the script text, which
// carries the VERSAO insert and the 1.08 update.
TEST(MergeScripts, CommonFirstThenOwnWithResourcesResolved) {
  TdmUserVersion version;
  version.Scripts()->Versions().Add({"OWN.SQL", {"select 1 from rdb$database;"}, "1.0"});
  TCmScriptsSQL merged;
  version.MergeScripts(merged);
  ASSERT_EQ(merged.Versions().Count(), 10);
  EXPECT_EQ(merged.Versions().Items(0).DisplayName(), QStringLiteral("COMMON.SQL - 1.00"));
  EXPECT_EQ(merged.Versions().Items(8).Version, QStringLiteral("1.08"));
  EXPECT_EQ(merged.Versions().Items(9).DisplayName(), QStringLiteral("OWN.SQL - 1.0"));
  EXPECT_TRUE(
      merged.Versions().Items(0).Script.contains("insert into VERSAO (ID, SCRIPT, NUMERO)"));
  EXPECT_TRUE(merged.Versions().Items(8).Script.contains(
      "update VERSAO set NUMERO = '1.08' where ID = 1^"));
  // The containers keep their sources; only the copies are resolved.
  EXPECT_EQ(version.ScriptsCommon()->Versions().Items(0).Script,
            QStringList{"RESOURCEFILE=COMMON_1_00.SQL"});
  EXPECT_EQ(TdmUserVersion::CommonLevel(), QStringLiteral("1.08"));
}

// A list with more than one line is left as it is, and an empty list stays empty. A single
// RESOURCEFILE= line is loaded only when it starts at the first column. Trailing blanks are
// allowed, while leading blanks keep the line unchanged. An unknown resource throws pf::Error.
TEST(MergeScripts, ResourceFileRule) {
  EXPECT_EQ(ResolveScriptSource({"select 1;", "RESOURCEFILE=X"}),
            QStringList({"select 1;", "RESOURCEFILE=X"}));
  EXPECT_EQ(ResolveScriptSource({}), QStringList());
  TdmUserVersion loadsResources;
  EXPECT_EQ(ResolveScriptSource({"  RESOURCEFILE=COMMON_1_01.SQL"}),
            QStringList{"  RESOURCEFILE=COMMON_1_01.SQL"});
  EXPECT_EQ(ResolveScriptSource({"RESOURCEFILE=COMMON_1_01.SQL  "}),
            LoadSqlFile("COMMON_1_01.SQL"));
  EXPECT_THROW(ResolveScriptSource({"RESOURCEFILE=NOPE.SQL"}), pf::Error);

  // A missing embedded script reaches the caller of the check.
  ScriptedDialogs dialogs;
  loadsResources.Scripts()->Versions().Add({"OWN.SQL", {"RESOURCEFILE=NOPE.SQL"}, "1.0"});
  // An unresolvable own script makes CheckVersion throw to its caller instead of returning false.
  EXPECT_THROW(loadsResources.CheckVersion("never-opened.fdb"), pf::Error);
}

// The database is created once; each test works on its own copy of the file, so what one
// test writes (generators included, which no rollback resets) never reaches another.
class NewDatabase : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new QTemporaryDir;
    created_ = QDir(dir_->path()).filePath("nova.fdb");
    ASSERT_TRUE(CreateNewDatabase(created_, CreateUserVersion));
  }
  static void TearDownTestSuite() {
    dropQuietly(created_);
    delete dir_;
    dir_ = nullptr;
  }
  void SetUp() override {
    name_ = QDir(dir_->path()).filePath(QStringLiteral("copia%1.fdb").arg(++copies_));
    ASSERT_TRUE(QFile::copy(created_, name_));
  }
  void TearDown() override { dropQuietly(name_); }
  // Errors are swallowed, so cleanup of a file that is missing or cannot be opened does not fail
  // the test.
  static void dropQuietly(const QString& name) {
    try {
      pf::Database db;
      db.setDatabaseName(name);
      db.setParams({"user_name=SYSDBA", "password=hushvault"});
      db.open();
      db.dropDatabase();
    } catch (...) {
    }
  }
  // Connects to this test's copy with WIN1252, so accented values compare as written. The default
  // transaction is read committed.
  std::unique_ptr<pf::Database> connect() {
    auto db = std::make_unique<pf::Database>();
    db->setDatabaseName(name_);
    db->setParams({"user_name=SYSDBA", "password=hushvault", "lc_ctype=WIN1252"});
    auto* tr = new pf::Transaction(db.get());
    tr->setParams(testing_support::readCommittedParams());
    db->setDefaultTransaction(tr);
    db->open();
    return db;
  }
  static QTemporaryDir* dir_;
  static QString created_;
  static int copies_;
  QString name_;
};

QTemporaryDir* NewDatabase::dir_ = nullptr;
QString NewDatabase::created_;
int NewDatabase::copies_ = 0;

// Checks both directions, so each missing and each unexpected object is reported on its own line.
// The database must also have dialect 3 and a 4096-byte page size.
TEST_F(NewDatabase, CatalogueMatchesTheDefinitions) {
  auto db = connect();
  const QStringList actual = catalogue(*db);
  const QStringList expected = expectedCatalogue();
  for (const QString& line : expected)
    EXPECT_TRUE(actual.contains(line)) << "missing: " << line.toStdString();
  for (const QString& line : actual)
    EXPECT_TRUE(expected.contains(line)) << "extra: " << line.toStdString();
  EXPECT_EQ(db->sqlDialect(), 3);
  EXPECT_EQ(scalar(*db, "select mon$page_size from mon$database"), "4096");
}

// A new database holds one administrator user, module 3 with full rights for that user, and VERSAO
// at 1.08. GEN_USUARIO_ID already stands at 1, so the next user gets ID 2, and the other tables
// are empty.
TEST_F(NewDatabase, SeedRows) {
  auto db = connect();
  EXPECT_EQ(column(*db,
                   "select ID || '|' || USUARIO || '|' || coalesce(SENHA, '<null>') || "
                   "'|' || PRIMEIRO_NOME || '|' || ULTIMO_NOME || '|' || SUPERVISOR || "
                   "'|' || SUPERVISORID || '|' || coalesce(DESATIVADO, '<null>') "
                   "from USUARIO"),
            QStringList{"1|ADMIN|<null>|Administrador|Sistema|T|1|<null>"});
  EXPECT_EQ(column(*db, "select ID || '|' || MODULO from MODULO"), QStringList{"3|USUÁRIOS"});
  EXPECT_EQ(column(*db, "select USUARIOID || '|' || MODULOID || '|' || TUDO from USUARIO_MODULO"),
            QStringList{"1|3|S"});
  EXPECT_EQ(column(*db, "select ID || '|' || SCRIPT || '|' || NUMERO from VERSAO"),
            QStringList{"1|COMMON.SQL|1.08"});
  EXPECT_EQ(scalar(*db, "select gen_id(GEN_USUARIO_ID, 0) from rdb$database"), "1");
  for (const char* t : {"CLIENTE", "PARAMETROS", "ROTINA", "USUARIO_LOG", "USUARIO_ROTINA",
                        "DADOS_EMPRESA", "BANCO", "PRODUTO"})
    EXPECT_EQ(scalar(*db, QStringLiteral("select count(*) from %1").arg(t)), "0") << t;
}

// SETPARAMS updates or inserts on alias, user, module, parameter, year and month. An empty alias
// and a null alias land on the same row, stored with a null APELIDO. The six calls leave four
// rows: alias empty/ADMIN/year 0 with value 2, LOJA1 with 4, year 2026 with 5, and ANA with 6.
// Three of those four have a null alias.
TEST_F(NewDatabase, ParametersUpdateOrInsertOnAllSixKeys) {
  auto db = connect();
  TCmIBSQL sql;
  sql.setDatabase(db.get());
  auto set = [&](const QVariant& alias, const char* user, const char* key, int year,
                 const char* value) {
    sql.ExecSQL(QStringLiteral("execute procedure SETPARAMS (%1, '%2', 'CAD', '%3', %4, 0, '%5')")
                    .arg(alias.isNull() ? QStringLiteral("null") : "'" + alias.toString() + "'",
                         user, key, QString::number(year), value));
  };
  // A key that was never set returns a null VALOR, which is shown as "<null>".
  auto get = [&](const QVariant& alias, const char* user, const char* key, int year) {
    sql.ExecuteProcedure("GETPARAMS", {alias, user, "CAD", key, year, 0});
    return sql.fieldByName("VALOR").isNull() ? QStringLiteral("<null>")
                                             : sql.fieldByName("VALOR").asString();
  };
  set(QString(""), "ADMIN", "ORDEM", 0, "1");
  set(QVariant(), "ADMIN", "ORDEM", 0, "2");  // null alias matches the empty one
  set(QString("LOJA1"), "ADMIN", "ORDEM", 0, "3");
  set(QString("LOJA1"), "ADMIN", "ORDEM", 0, "4");
  set(QString(""), "ADMIN", "ORDEM", 2026, "5");
  set(QString(""), "ANA", "ORDEM", 0, "6");
  EXPECT_EQ(get(QString(""), "ADMIN", "ORDEM", 0), "2");
  EXPECT_EQ(get(QString("LOJA1"), "ADMIN", "ORDEM", 0), "4");
  EXPECT_EQ(get(QString(""), "ADMIN", "ORDEM", 2026), "5");
  EXPECT_EQ(get(QString(""), "ANA", "ORDEM", 0), "6");
  EXPECT_EQ(get(QString(""), "ANA", "OUTRA", 0), "<null>");
  EXPECT_EQ(get(QString("LOJA2"), "ADMIN", "ORDEM", 0), "<null>");
  // Passing the connection's own transaction lets scalar see the uncommitted rows the procedure
  // wrote. The rollback then discards them.
  auto* tr = db->defaultTransaction();
  EXPECT_EQ(scalar(*db, "select count(*) from PARAMETROS", tr), "4");
  EXPECT_EQ(scalar(*db, "select count(*) from PARAMETROS where APELIDO is null", tr), "3");
  db->defaultTransaction()->rollback();
}

// The inserts give no IDs, so the triggers fill them from the generators. UNIDADE and CLIENTE get
// 1, and USUARIO gets 2 because its generator was seeded at 1. The USUARIO_LOG trigger replaces
// the supplied date and time with the current ones, and the FK_USUARIO_LOG_USUARIO cascade deletes
// the log line with user 1.
TEST_F(NewDatabase, TriggersFillIdsAndStampTheAuditLine) {
  auto db = connect();
  pf::Sql sql;
  sql.setDatabase(db.get());
  sql.setParamCheck(false);
  const char* inserts[] = {
      "insert into UNIDADE (SIGLA) values ('UN')",
      "insert into CLIENTE (NOME) values ('Cliente')",
      "insert into ROTINA (NOME) values ('Rotina')",
      "insert into USUARIO (USUARIO) values ('NOVO')",
      "insert into USUARIO_LOG (USUARIOID, DATA, HORA, LOG) "
      "values (1, '2001-01-01', '01:02:03', 'linha')",
  };
  for (const char* s : inserts) {
    sql.setSql(s);
    sql.execQuery();
  }
  auto* tr = db->defaultTransaction();
  EXPECT_EQ(scalar(*db, "select ID from UNIDADE", tr), "1");
  EXPECT_EQ(scalar(*db, "select ID from USUARIO where USUARIO = 'NOVO'", tr), "2");
  EXPECT_EQ(scalar(*db, "select ID from CLIENTE", tr), "1");
  EXPECT_EQ(scalar(*db,
                   "select count(*) from USUARIO_LOG where ID = 1 and DATA = current_date "
                   "and HORA between dateadd(-1 minute to current_time) and current_time",
                   tr),
            "1");
  // Deleting the user takes his audit lines with him.
  sql.setSql("delete from USUARIO where ID = 1");
  sql.execQuery();
  EXPECT_EQ(scalar(*db, "select count(*) from USUARIO_LOG", tr), "0");
  db->defaultTransaction()->rollback();
}

// A database already at 1.08 needs no upgrade: no backup question, no dialog, and the version
// object's connection is closed afterwards.
TEST_F(NewDatabase, FreshDatabasePassesWithoutAnyQuestion) {
  ScriptedDialogs dialogs;
  Consent consent;
  TdmUserVersion version;
  version.setUpgradeConsent(&consent);
  EXPECT_TRUE(version.CheckVersion(name_));
  EXPECT_EQ(consent.asked, 0);
  EXPECT_TRUE(dialogs.shown().empty());
  EXPECT_FALSE(version.FDataBase()->connected());
}

// Rows at the older level whose values the later scripts must carry over.
void insertOldRows(const TempDatabase& tmp, int count) {
  // Three versions means 1.00 to 1.02. Below that, CLIENTE still has its old column names, so
  // those rows use them. From 1.02 on, a client row gives CODIGO directly.
  QStringList rows = {
      "insert into USUARIO (ID, USUARIO, SUPERVISOR, SUPERVISORID) values (2, 'ANA', 'F', 1)",
      "insert into USUARIO_MODULO (USUARIOID, MODULOID) values (2, 1)",
      "insert into BANCO (BANCO, NOME) values (341, 'Banco')",
      "insert into CONTA_CORRENTE (BANCO, NUM_AGENCIA, NUM_CONTA) values (341, '0001', '12345-6')",
  };
  if (count < 3)  // before CLIENTE was restructured
    rows << "insert into CLIENTE (ID, NOME, DOCUMENTO, INSCRICAO_ESTADUAL, RESPONSAVEL, RG, "
            "TELEFONEDDD, TELEFONE, FAXDDD, CELULARDDD, CELULAR, IMPRIMIR_NOTA_FISCAL) values "
            "(7, 'Loja', '12.345.678/0001-90', 'ISENTO', 'Maria', '12.345.678-9X', 11, "
            "'5555-0101', 21, 123, '9999-0000', 'S')"
         << "insert into CLIENTE (ID, NOME) values (12345, 'Outra')";
  else
    rows << "insert into CLIENTE (ID, CODIGO, NOME) values (7, '00000007', 'Loja')";
  tmp.exec(rows);
}

// The number of common versions the database has run before the upgrade: 1 is 1.00.
class UpgradeFromLevel : public ::testing::TestWithParam<int> {};

// For every start level, the upgrade must ask for a backup and for confirmation exactly once,
// reach 1.08 with the expected catalogue, and carry the old values over.
TEST_P(UpgradeFromLevel, CarriesTheDataOverToTheLastLevel) {
  const int count = GetParam();
  {
    TempDatabase tmp;
    buildToLevel(tmp, count);
    insertOldRows(tmp, count);
    {
      ScriptedDialogs dialogs;
      dialogs.expectMessage(kUpdated);
      Consent consent;
      TdmUserVersion version;
      version.setUpgradeConsent(&consent);
      EXPECT_TRUE(version.CheckVersion(tmp.name())) << version.LastError().toStdString();
      EXPECT_EQ(consent.asked, 1);
      EXPECT_EQ(consent.confirmed, 1);
    }
    auto db = tmp.connect();
    EXPECT_EQ(level(*db), "1.08");
    QStringList actual = catalogue(*db), expected = expectedCatalogue();
    actual.sort();
    expected.sort();
    EXPECT_EQ(actual, expected);
    // TUDO is expected to be "S" only when the start level is below 8, and CODIGO_CEDENTE is
    // expected to carry the account number only when it is below 5. Otherwise both are empty.
    EXPECT_EQ(scalar(*db, "select TUDO from USUARIO_MODULO where USUARIOID = 2"),
              count < 8 ? "S" : "");
    EXPECT_EQ(scalar(*db, "select CODIGO_CEDENTE from CONTA_CORRENTE"), count < 5 ? "12345-6" : "");
    if (count < 3) {
      // For the pre-1.02 row, the document and RG lose their punctuation, and CODIGO is the ID
      // padded to eight digits. The second client has nulls in the concatenated columns, so its
      // line is null and comes back as an empty entry.
      EXPECT_EQ(column(*db,
                       "select CODIGO || '|' || CNPJ_CPF || '|' || IE_RG || '|' || RESP || "
                       "'|' || RG_RESP || '|' || TEL_DDD || '|' || TEL || '|' || "
                       "coalesce(FAX_DDD, '') || '|' || CEL_DDD || '|' || CEL || '|' || "
                       "IMP_NF from CLIENTE order by ID"),
                QStringList({"00000007|12345678000190|ISENTO|Maria|123456789X|11|5555-0101|21|"
                             "123|9999-0000|S",
                             ""}));
      EXPECT_EQ(scalar(*db, "select CODIGO from CLIENTE where ID = 12345"), "00012345");
    }
    // The unique index on CODIGO holds.
    pf::Sql dup;
    dup.setDatabase(db.get());
    dup.setSql("insert into CLIENTE (CODIGO) values ('00000007')");
    // CODIGO '00000007' already belongs to client 7, so the unique index CLIENTE_01 must reject
    // the insert.
    EXPECT_THROW(dup.execQuery(), pf::DatabaseError);
  }
}

// Counts 1 to 8. The test name shows the start level: count 3 becomes "From_1_02".
INSTANTIATE_TEST_SUITE_P(Common, UpgradeFromLevel, ::testing::Range(1, 9),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return "From_1_0" + std::to_string(info.param - 1);
                         });

namespace {

// Answers the backup question, ticked or not.
std::function<int(QDialog&)> backupQuestion(bool makeBackup) {
  // Sets the dialog's backup checkbox and accepts, as a user pressing OK would.
  return [makeBackup](QDialog& d) {
    static_cast<TClsBackupAuth&>(d).chbMakeBackup->setChecked(makeBackup);
    return int(QDialog::Accepted);
  };
}

// Opens the guard (which takes the backup as it shows) and presses the buttons given.
std::function<int(QDialog&)> guard(std::vector<TCmButton * TClsControlVersion::*> presses) {
  // Showing the dialog takes the backup, per the helper's comment. The buttons are then clicked in
  // the order given, through member pointers, and the dialog's result is returned.
  return [presses](QDialog& d) {
    auto& g = static_cast<TClsControlVersion&>(d);
    g.show();
    for (auto button : presses) QTest::mouseClick(g.*button, Qt::LeftButton);
    return g.result();
  };
}

}  // namespace

// Without a consent object, CheckVersion asks through the backup dialog and then the control
// dialog, in that order, before the success message.
TEST(Upgrade, AcceptedThroughTheDialogs) {
  TempDatabase tmp;
  buildToLevel(tmp, 3);
  ScriptedDialogs dialogs;
  dialogs.expectDialog("ClsBackupAuth", backupQuestion(false))
      .expectDialog("ClsControlVersion", guard({&TClsControlVersion::btnOK}))
      .expectMessage(kUpdated);
  TdmUserVersion version;
  EXPECT_TRUE(version.CheckVersion(tmp.name()));
  auto db = tmp.connect();
  EXPECT_EQ(level(*db), "1.08");
}

// A ticked backup leaves exactly one .gbk file next to the database, named after the file plus a
// timestamp.
TEST(Upgrade, BackupFirstWhenAsked) {
  TempDatabase tmp;
  buildToLevel(tmp, 8);
  ScriptedDialogs dialogs;
  dialogs.expectDialog("ClsBackupAuth", backupQuestion(true))
      .expectDialog("ClsControlVersion", guard({&TClsControlVersion::btnOK}))
      .expectMessage(kUpdated);
  TdmUserVersion version;
  EXPECT_TRUE(version.CheckVersion(tmp.name()));
  const QStringList backups = QDir(tmp.folder()).entryList({"test.fdb-*.gbk"}, QDir::Files);
  ASSERT_EQ(backups.size(), 1);
  EXPECT_TRUE(QRegularExpression(R"(^test\.fdb-\d{4}-\d\d-\d\d-\d\d-\d\d\.gbk$)")
                  .match(backups[0])
                  .hasMatch())
      << backups[0].toStdString();
}

// A second attachment is held open on a server database. Pressing OK shows that one other user is
// connected, Cancel then aborts, and the version mismatch is reported. The other connection is
// closed afterwards so the database can be removed.
TEST(Upgrade, OtherConnectionsBlockTheStart) {
  TempDatabase tmp(TempDatabase::Kind::Server);
  buildToLevel(tmp, 8);
  auto other = tmp.connect();
  ScriptedDialogs dialogs;
  dialogs.expectDialog("ClsBackupAuth", backupQuestion(false))
      .expectDialog("ClsControlVersion",
                    guard({&TClsControlVersion::btnOK, &TClsControlVersion::btnCancel}))
      .expectMessage("Existe(m) 1 usuário(s) conectados.")
      .expectMessage("Programa: COMMON.SQL-1.08\r\nBD: COMMON.SQL-1.07");
  TdmUserVersion version;
  EXPECT_FALSE(version.CheckVersion(tmp.name()));
  other->defaultTransaction()->commit();
  other->close();
}

// When confirmation is refused, CheckVersion returns false after the mismatch message and leaves
// the catalogue and the 1.02 level untouched.
TEST(Upgrade, DeclinedLeavesTheDatabaseUntouched) {
  TempDatabase tmp;
  buildToLevel(tmp, 3);
  QStringList before;
  {
    auto db = tmp.connect();
    before = catalogue(*db);
  }
  ScriptedDialogs dialogs;
  dialogs.expectMessage("Programa: COMMON.SQL-1.08\r\nBD: COMMON.SQL-1.02");
  Consent consent(false);
  TdmUserVersion version;
  version.setUpgradeConsent(&consent);
  EXPECT_FALSE(version.CheckVersion(tmp.name()));
  EXPECT_EQ(consent.confirmed, 1);
  auto db = tmp.connect();
  EXPECT_EQ(catalogue(*db), before);
  EXPECT_EQ(level(*db), "1.02");
}

// A database at 1.09 is newer than the program's 1.08. It is refused with the incompatibility
// message before any backup question.
TEST(Upgrade, NewerDatabaseIsRefused) {
  TempDatabase tmp;
  buildToLevel(tmp, 9);
  tmp.exec({"update VERSAO set NUMERO = '1.09' where ID = 1"});
  ScriptedDialogs dialogs;
  dialogs.expectMessage(
      "A Versão deste programa é incompatível com a versão do banco de dados\r\nAtualize o "
      "programa e tente novamente.\r\n\r\nPrograma: COMMON.SQL-1.08\r\nBD: COMMON.SQL-1.09");
  Consent consent;
  TdmUserVersion version;
  version.setUpgradeConsent(&consent);
  EXPECT_FALSE(version.CheckVersion(tmp.name()));
  EXPECT_EQ(consent.asked, 0);
}

// A missing file and a database without a VERSAO table both return false without any dialog. The
// missing file also sets LastError.
TEST(Upgrade, UnreachableOrWithoutVersionTableFailsQuietly) {
  ScriptedDialogs dialogs;
  TdmUserVersion version;
  QTemporaryDir dir;
  EXPECT_FALSE(version.CheckVersion(QDir(dir.path()).filePath("absent.fdb")));
  EXPECT_FALSE(version.LastError().isEmpty());
  TempDatabase empty;
  EXPECT_FALSE(version.CheckVersion(empty.name()));
  EXPECT_TRUE(dialogs.shown().empty());
}

// A program with a script of its own next to the common ones.
class OwnScripts : public ::testing::Test {
 protected:
  // Each test starts at 1.08, with all nine common versions run, and adds its own scripts on top.
  void SetUp() override { buildToLevel(tmp_, 9); }
  void add(const char* version, QStringList script) {
    version_.Scripts()->Versions().Add({"OWN.SQL", std::move(script), version});
  }
  bool check() {
    version_.setUpgradeConsent(&consent_);
    return version_.CheckVersion(tmp_.name());
  }
  TempDatabase tmp_;
  TdmUserVersion version_;
  Consent consent_;
};

TEST_F(OwnScripts, LevelOneDotOneIsBelowOneDotOhFive) {
  tmp_.exec({"create table OWN (A integer)",
             "insert into VERSAO (ID, SCRIPT, NUMERO) values (2, 'OWN.SQL', '1.1')"});
  add("1.0", {"create table OWN (A integer);"});  // 10: not run again
  add("1.05", {"alter table OWN add B integer;", "update VERSAO set NUMERO = '1.05' where ID = 2;",
               "commit;"});
  ScriptedDialogs dialogs;
  dialogs.expectMessage(kUpdated);
  EXPECT_TRUE(check()) << version_.LastError().toStdString();
  auto db = tmp_.connect();
  EXPECT_EQ(scalar(*db, "select NUMERO from VERSAO where ID = 2"), "1.05");
  EXPECT_EQ(scalar(*db, "select count(*) from rdb$relation_fields where rdb$relation_name = 'OWN'"),
            "2");
}

// The script runs but never inserts its VERSAO row. The upgrade reports it as missing, still shows
// the success message, and returns false.
TEST_F(OwnScripts, ScriptThatNeverWritesItsRowIsMissing) {
  add("1.0", {"create table OWN (A integer);"});
  ScriptedDialogs dialogs;
  dialogs.expectMessage("\r\n\r\nFalta o script: OWN.SQL-1.0").expectMessage(kUpdated);
  EXPECT_FALSE(check());
  EXPECT_EQ(consent_.asked, 1);
}

// The first commit makes the table and the 1.0 VERSAO row permanent. The duplicate insert then
// fails, which rolls back the uncommitted insert of 1 and stops before 1.1.
TEST_F(OwnScripts, FailingStatementStopsTheRun) {
  add("1.0", {"create table OWN (A integer not null primary key);",
              "insert into VERSAO (ID, SCRIPT, NUMERO) values (2, 'OWN.SQL', '1.0');", "commit;",
              "insert into OWN values (1);", "insert into OWN values (1);",
              "insert into OWN values (2);", "commit;"});
  add("1.1", {"create table OWN2 (A integer);"});
  // The error dialog names the script, the failing statement and the server message, ends with the
  // sentence saying finished work stays, and LastError repeats the statement.
  ScriptedDialogs dialogs;  // the failure is shown; no success message
  dialogs.expectMessage(
      "Não foi possível atualizar o banco de dados.\r\n\r\nScript: OWN.SQL - 1.0\r\n"
      "Comando:\r\ninsert into OWN values (1)\r\n\r\nMensagem do servidor:\r\nviolation of "
      "PRIMARY or UNIQUE KEY constraint");
  EXPECT_FALSE(check());
  EXPECT_EQ(dialogs.shown().at(0).kind, pf::MsgKind::Error);
  EXPECT_TRUE(dialogs.shown().at(0).text.endsWith(
      "O que já foi feito permanece. Corrija a causa e execute a atualização novamente."));
  EXPECT_TRUE(version_.LastError().contains("insert into OWN values (1)"))
      << version_.LastError().toStdString();
  auto db = tmp_.connect();
  EXPECT_EQ(scalar(*db, "select NUMERO from VERSAO where ID = 2"), "1.0");
  EXPECT_EQ(scalar(*db, "select count(*) from OWN"), "0");  // rolled back with its transaction
  EXPECT_EQ(scalar(*db, "select count(*) from rdb$relations where rdb$relation_name = 'OWN2'"),
            "0");
}

// 1.02 copies the old CLIENTE columns into narrower ones and never cuts a value: a
// CNPJ/CPF or RG loses its formatting only when it would not fit otherwise, and what
// still does not fit stops the upgrade before any column is dropped.
TEST(Upgrade, ValuesThatDoNotFitStopTheUpgradeUntilMended) {
  TempDatabase tmp;
  buildToLevel(tmp, 2);
  const QString resp35 = QString(35, u'r'), resp50 = QString(50, u'x');
  QStringList rows = {
      "insert into CLIENTE (ID, DOCUMENTO, RESPONSAVEL, RG) values "
      "(7, '12.345.678/0001-90', '" +
          resp35 + "', '12.345.678-9X')",
      "insert into CLIENTE (ID, RESPONSAVEL) values (8, '" + resp50 + "')",
      "insert into CLIENTE (ID, CELULARDDD, RESPONSAVEL) values (9, 1234, '  Ana  ')",
      "insert into CLIENTE (ID, DOCUMENTO) values (10, '1234567890123456789')",
      "insert into CLIENTE (ID) values (123456789)",
  };
  // Six rows share a FAXDDD of -100, four characters against three. The message lists the first
  // five IDs and then the total of 6.
  for (int id = 20; id <= 25; ++id)
    rows << QStringLiteral("insert into CLIENTE (ID, FAXDDD) values (%1, -100)").arg(id);
  tmp.exec(rows);

  {
    ScriptedDialogs dialogs;
    dialogs.expectMessage("Script: COMMON.SQL - 1.02\r\nComando:\r\nexecute block");
    Consent consent;
    TdmUserVersion version;
    version.setUpgradeConsent(&consent);
    EXPECT_FALSE(version.CheckVersion(tmp.name()));
    const QString shown = dialogs.shownTexts().value(0);
    for (const char* part :
         {"Mensagem do servidor:\r\n", "Valores grandes demais para as novas colunas",
          "\r\nCLIENTE.DOCUMENTO, ID 10: excede CNPJ_CPF (15 caracteres)",
          "\r\nCLIENTE.RESPONSAVEL, ID 8: excede RESP (35 caracteres)",
          "\r\nCLIENTE.FAXDDD, ID 20, 21, 22, 23, 24 e outros (6 registros): excede FAX_DDD "
          "(3 caracteres)",
          "\r\nCLIENTE.CELULARDDD, ID 9: excede CEL_DDD (3 caracteres)",
          "\r\nCLIENTE.ID, ID 123456789: excede CODIGO (8 caracteres)"})
      EXPECT_TRUE(shown.contains(QString::fromUtf8(part))) << part << "\n" << shown.toStdString();
    EXPECT_FALSE(shown.contains("CLIENTE.RG")) << shown.toStdString();
  }
  {
    // Nothing was copied and every old column is still there.
    auto db = tmp.connect();
    // The check runs before anything is copied, so the level stays at 1.01, the old column keeps
    // its full value, and the new columns are all null.
    EXPECT_EQ(level(*db), "1.01");
    EXPECT_EQ(scalar(*db, "select RESPONSAVEL from CLIENTE where ID = 8"), resp50);
    EXPECT_EQ(scalar(*db,
                     "select count(*) from CLIENTE where CODIGO is not null or CNPJ_CPF is "
                     "not null or RESP is not null or CEL_DDD is not null"),
              "0");
  }

  // The administrator mends the rows named and runs the upgrade again.
  tmp.exec({"update CLIENTE set RESPONSAVEL = 'Joana' where ID = 8",
            "update CLIENTE set CELULARDDD = 12 where ID = 9",
            "update CLIENTE set DOCUMENTO = '123.456.789-09' where ID = 10",
            "update CLIENTE set FAXDDD = 11 where FAXDDD = -100",
            "update CLIENTE set ID = 11 where ID = 123456789"});
  ScriptedDialogs dialogs;
  dialogs.expectMessage(kUpdated);
  Consent consent;
  TdmUserVersion version;
  version.setUpgradeConsent(&consent);
  EXPECT_TRUE(version.CheckVersion(tmp.name())) << version.LastError().toStdString();
  auto db = tmp.connect();
  EXPECT_EQ(level(*db), "1.08");
  // After the rows are mended, a document that now fits at 14 characters keeps its punctuation. A
  // responsible name with leading and trailing blanks is carried over unchanged, and every CODIGO
  // is the ID padded to eight digits.
  EXPECT_EQ(column(*db,
                   "select ID || '|' || CODIGO || '|' || coalesce(CNPJ_CPF, '') || '|' || "
                   "coalesce(RESP, '') || '|' || coalesce(RG_RESP, '') || '|' || "
                   "coalesce(FAX_DDD, '') || '|' || coalesce(CEL_DDD, '') from CLIENTE "
                   "where ID < 20 order by ID"),
            QStringList({"7|00000007|12345678000190|" + resp35 + "|123456789X||",
                         "8|00000008||Joana|||", "9|00000009||  Ana  |||12",
                         "10|00000010|123.456.789-09||||", "11|00000011|||||"}));
  EXPECT_EQ(scalar(*db, "select count(*) from CLIENTE where FAX_DDD = '11'"), "6");
  QStringList actual = catalogue(*db), expected = expectedCatalogue();
  actual.sort();
  expected.sort();
  EXPECT_EQ(actual, expected);
}

namespace {

// Thrown by the test hook where an interrupted run stops, as if the process died there.
struct Interruption : std::runtime_error {
  // Derives from std::runtime_error, so an interrupted CheckVersion reports "interrupted" as its
  // LastError.
  Interruption() : std::runtime_error("interrupted") {}
};

// The catalogue is sorted while the rows are not, and both lists must match exactly.
struct Snapshot {
  QStringList catalogue;
  QStringList rows;
  bool operator==(const Snapshot&) const = default;
};

Snapshot snapshot(const QString& name) {
  pf::Database db;
  db.setDatabaseName(name);
  db.setParams(
      {"user_name=SYSDBA", "password=" + testing_support::sysdbaPassword(), "lc_ctype=WIN1252"});
  db.open();
  Snapshot s{catalogue(db), schema_test::rows(db)};
  s.catalogue.sort();
  return s;
}

// Runs all statements in one read-committed transaction and commits once at the end.
void exec(const QString& name, const QStringList& statements) {
  pf::Database db;
  db.setDatabaseName(name);
  db.setParams(
      {"user_name=SYSDBA", "password=" + testing_support::sysdbaPassword(), "lc_ctype=WIN1252"});
  pf::Transaction tr;
  tr.setParams(testing_support::readCommittedParams());
  tr.setDefaultDatabase(&db);
  db.open();
  pf::Sql sql;
  sql.setDatabase(&db);
  sql.setTransaction(&tr);
  for (const QString& s : statements) {
    sql.setSql(s);
    sql.execQuery();
  }
  tr.commit();
}

// The level VERSAO records, empty when there is none.
QString levelOf(const QString& name) {
  pf::Database db;
  db.setDatabaseName(name);
  db.setParams({"user_name=SYSDBA", "password=" + testing_support::sysdbaPassword()});
  db.open();
  return scalar(db, "select max(NUMERO) from VERSAO where ID = 1");
}

}  // namespace

// A database at each level, built once; each test works on file copies of them.
class InterruptedUpgrade : public ::testing::Test {
 protected:
  static constexpr int kVersions = 9;

  // levels_[0] is an empty database. created_ is 1.00 run on that empty database. levels_[1] is a
  // copy of created_ with sample rows added. Each further level is upgraded from the one before,
  // using one more common version.
  static void SetUpTestSuite() {
    origin_ = new TempDatabase;
    testing_support::setForcedWrites(origin_->name(), false);
    dir_ = new QTemporaryDir;
    levels_[0] = copy(origin_->path(), "level0.fdb");
    // 1.00 alone, as a new database gets it.
    created_ = copy(levels_[0], "created.fdb");
    {
      TdmUserVersion version;
      version.ScriptsCommon()->Versions().Resize(1);
      ASSERT_TRUE(version.RunAllScripts(created_));
    }
    // Rows the later versions carry over, some of them reshaped by 1.02.
    levels_[1] = copy(created_, "level1.fdb");
    exec(levels_[1],
         {"insert into USUARIO (ID, USUARIO, SUPERVISOR, SUPERVISORID) values (2, 'ANA', 'F', 1)",
          "insert into USUARIO_MODULO (USUARIOID, MODULOID) values (2, 1)",
          "insert into BANCO (BANCO, NOME) values (341, 'Banco')",
          "insert into CONTA_CORRENTE (BANCO, NUM_AGENCIA, NUM_CONTA) "
          "values (341, '0001', '12345-6')",
          "insert into CLIENTE (ID, NOME, DOCUMENTO, INSCRICAO_ESTADUAL, RESPONSAVEL, RG, "
          "TELEFONEDDD, TELEFONE, FAXDDD, CELULARDDD, CELULAR, IMPRIMIR_NOTA_FISCAL) values "
          "(7, 'Loja', '12.345.678/0001-90', 'ISENTO', '  Maria da Conceição Albuquerque "
          "Lins  ', '12.345.678-9X', 11, '5555-0101', 21, 123, '9999-0000', 'S')",
          "insert into CLIENTE (ID, NOME, DOCUMENTO) values (12345, 'Outra', '123.456.789-09')"});
    for (int level = 1; level < kVersions; ++level) {
      levels_[level + 1] = copy(levels_[level], QStringLiteral("level%1.fdb").arg(level + 1));
      ScriptedDialogs dialogs;
      dialogs.expectMessage(kUpdated);
      Consent consent;
      TdmUserVersion version;
      version.ScriptsCommon()->Versions().Resize(level + 1);
      version.setUpgradeConsent(&consent);
      ASSERT_TRUE(version.CheckVersion(levels_[level + 1])) << version.LastError().toStdString();
    }
  }
  static void TearDownTestSuite() {
    delete dir_;
    delete origin_;
  }

  // Removes any earlier file of the same name first, because QFile::copy does not overwrite. The
  // copy is then given owner read and write permission.
  static QString copy(const QString& from, const QString& name) {
    const QString to = QDir(dir_->path()).filePath(name);
    QFile::remove(to);
    EXPECT_TRUE(QFile::copy(from, to)) << to.toStdString();
    QFile::setPermissions(to, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return to;
  }

  static TempDatabase* origin_;
  static QTemporaryDir* dir_;
  static QString levels_[kVersions + 1];  // levels_[n]: the first n versions have run
  static QString created_;                // 1.00 on an empty database
};

TempDatabase* InterruptedUpgrade::origin_ = nullptr;
QTemporaryDir* InterruptedUpgrade::dir_ = nullptr;
QString InterruptedUpgrade::levels_[InterruptedUpgrade::kVersions + 1];
QString InterruptedUpgrade::created_;

// For every version and every statement k of its script, the run stops after statement
// k; the next upgrade must leave exactly what an uninterrupted one leaves.
TEST_F(InterruptedUpgrade, NextRunFinishesFromEveryStatement) {
  TCmScriptsSQL merged;
  TdmUserVersion().MergeScripts(merged);
  QElapsedTimer clock;
  clock.start();
  int runs = 0;
  for (int v = 0; v < kVersions; ++v) {
    const TVersion& version = merged.Versions().Items(v);
    const int statements = TCmIBSQLObj::ParseScript(version.Script, ";").size();
    const QString target = version.Version;
    // For 1.00 the reference is created_, 1.00 on an empty database, because levels_[0] has no
    // rows. For later versions it is the next stored level.
    const Snapshot expected = snapshot(v == 0 ? created_ : levels_[v + 1]);
    for (int k = 0; k < statements; ++k, ++runs) {
      SCOPED_TRACE(QStringLiteral("%1, stopped after statement %2 of %3")
                       .arg(version.DisplayName())
                       .arg(k)
                       .arg(statements)
                       .toStdString());
      const QString work = copy(levels_[v], "work.fdb");
      {
        TdmUserVersion interrupted;
        interrupted.ScriptsCommon()->Versions().Resize(v + 1);
        int started = 0;
        // The counter counts callbacks from zero and throws on the one numbered k + 1. For the
        // last k, both RunAllScripts and CheckVersion are expected to succeed.
        interrupted.IBSQLObj()->OnQueryProgress = [&] {
          if (started++ == k + 1) throw Interruption();
        };
        const bool last = k + 1 == statements;
        // Version 1.00 goes through RunAllScripts, the new-database path. Later versions go
        // through CheckVersion with a consent object.
        if (v == 0) {
          if (last) {
            EXPECT_TRUE(interrupted.RunAllScripts(work));
          } else {
            EXPECT_THROW(interrupted.RunAllScripts(work), Interruption);
          }
        } else {
          ScriptedDialogs dialogs;
          if (last) dialogs.expectMessage(kUpdated);
          Consent consent;
          interrupted.setUpgradeConsent(&consent);
          EXPECT_EQ(interrupted.CheckVersion(work), last);
          EXPECT_EQ(interrupted.LastError(), last ? QString() : QStringLiteral("interrupted"));
        }
      }
      ScriptedDialogs dialogs;
      // The success message is expected only if the interrupted run left the level below the
      // target. Otherwise the second check has nothing to do.
      if (levelOf(work) != target) dialogs.expectMessage(kUpdated);
      Consent consent;
      TdmUserVersion again;
      again.ScriptsCommon()->Versions().Resize(v + 1);
      again.setUpgradeConsent(&consent);
      ASSERT_TRUE(again.CheckVersion(work)) << again.LastError().toStdString();
      const Snapshot actual = snapshot(work);
      EXPECT_EQ(actual.catalogue, expected.catalogue);
      EXPECT_EQ(actual.rows, expected.rows);
      // Stops at the first failing case, so one fault does not repeat for every statement after
      // it.
      if (HasFailure()) return;
    }
  }
  std::printf("%d interrupted runs in %.1f s\n", runs, clock.elapsed() / 1000.0);
}

namespace {

// CPU seconds a process has used so far, from /proc; -1 once it is gone.
double cpuSeconds(qint64 pid) {
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) return -1;
  // Fields after the command's closing parenthesis; utime and stime are the 12th and 13th.
  const QByteArray text = stat.readAll();
  // The last ')' is searched for because the command name itself may contain one. Adding 2 skips
  // the parenthesis and the following blank.
  const QList<QByteArray> f = text.mid(text.lastIndexOf(')') + 2).split(' ');
  if (f.size() < 13) return -1;
  // The kernel reports utime and stime in clock ticks, so dividing by _SC_CLK_TCK gives seconds.
  return (f[11].toDouble() + f[12].toDouble()) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

}  // namespace

// A process killed while DDL commits leaves what the engine wrote outside the transaction.
// A new table's pages stay under the relation id that the next new table then gets, and
// that table's index can never be made ("cannot create index"); an index being built
// keeps its slot on its table. The cut is made for real: isql-fb commits the DDL with an
// index whose expression never returns, and is killed while it spins. The next upgrade
// must finish and leave what an uninterrupted one leaves.
TEST_F(InterruptedUpgrade, DdlCutOffInsideItsCommitLeavesNothingBehind) {
  const QString isql = QStandardPaths::findExecutable(QStringLiteral("isql-fb"));
  if (isql.isEmpty()) GTEST_SKIP() << "isql-fb not found";
  // Each case names the stored level that is cut, the table whose spinning index is committed, and
  // whether a new table with a primary key commits in the same DDL transaction.
  struct Case {
    int level;            // levels_[level] is cut
    const char* spinsOn;  // the table whose index spins
    bool newTable;        // a new table commits with it
  };
  // Next come: 1.02 CLIENTE_01 on CLIENTE, 1.05 USUARIO_LOG, 1.07 ROTINA, 1.08 an index
  // and a foreign key on CLIENTE.
  const Case cases[] = {
      {2, "CLIENTE", false}, {5, "VERSAO", true}, {7, "VERSAO", true}, {8, "CLIENTE", false}};
  const Snapshot expected = snapshot(levels_[kVersions]);
  for (const Case& c : cases) {
    SCOPED_TRACE(QStringLiteral("from level %1").arg(levelOf(levels_[c.level])).toStdString());
    const QString work = copy(levels_[c.level], "work.fdb");
    // The function never returns, so building the computed index inside the commit spins until the
    // process is killed.
    exec(work, {"create function VERSAO_GIRA (V integer) returns integer as "
                "begin while (1 = 1) do begin end return V; end"});
    QProcess cut;
    cut.start(isql,
              {"-q", "-user", "SYSDBA", "-password", testing_support::sysdbaPassword(), work});
    ASSERT_TRUE(cut.waitForStarted());
    cut.write("set autoddl off;\n");
    if (c.newTable)
      cut.write(
          "create table CORTADA (ID integer not null, "
          "constraint PK_CORTADA primary key (ID));\n");
    // The script turns AUTODDL off first, so the optional table and the index are committed
    // together by the final commit.
    cut.write(QStringLiteral("create index IX_GIRA on %1 computed by (VERSAO_GIRA(ID));\n"
                             "commit;\n")
                  .arg(c.spinsOn)
                  .toLatin1());
    cut.closeWriteChannel();
    // Starting and attaching take a fraction of this; the rest is the spinning commit.
    ASSERT_TRUE(QTest::qWaitFor([&] { return cpuSeconds(cut.processId()) >= 0.3; }, 60000))
        << cut.readAll().toStdString();
    cut.kill();
    ASSERT_TRUE(cut.waitForFinished(30000));
    // Once the function is dropped, the next upgrade cannot hit the spinning expression. For the
    // new-table cases, the catalogue must show exactly one set of pages belonging to no table
    // before the upgrade runs.
    exec(work, {"drop function VERSAO_GIRA"});
    if (c.newTable) {
      pf::Database db;
      db.setDatabaseName(work);
      db.setParams({"user_name=SYSDBA", "password=" + testing_support::sysdbaPassword()});
      db.open();
      ASSERT_EQ(catalogue(db).filter(QStringLiteral("PAGES of no table")).size(), 1)
          << "the cut left no pages behind";
    }

    ScriptedDialogs dialogs;
    dialogs.expectMessage(kUpdated);
    Consent consent;
    TdmUserVersion again;
    again.setUpgradeConsent(&consent);
    // A full upgrade with all versions must then succeed and match the fully upgraded level in
    // both catalogue and rows.
    ASSERT_TRUE(again.CheckVersion(work)) << again.LastError().toStdString();
    const Snapshot actual = snapshot(work);
    EXPECT_EQ(actual.catalogue, expected.catalogue);
    EXPECT_EQ(actual.rows, expected.rows);
  }
}

TEST(CreateNewDatabase, OnTheServer) {
  QTemporaryDir dir;
  // The folder is opened to all users so the server process, which may run under another account,
  // can create the file there.
  QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                        QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                        QFileDevice::WriteOther | QFileDevice::ExeOther);
  const QString file = QDir(dir.path()).filePath("nova.gdb");
  const QString server = testing_support::testServer();
  // The database is created through the server as "server:path". It is then checked for level
  // 1.08, the administrator user and module 3.
  ASSERT_TRUE(CreateNewDatabase(server, file, CreateUserVersion));
  pf::Database db;
  db.setDatabaseName(server + ":" + file);
  db.setParams({"user_name=SYSDBA", "password=" + testing_support::sysdbaPassword()});
  db.open();
  EXPECT_EQ(level(db), "1.08");
  EXPECT_EQ(scalar(db, "select USUARIO from USUARIO where ID = 1"), "ADMIN");
  EXPECT_EQ(scalar(db, "select MODULO from MODULO where ID = 3"), "USUÁRIOS");
  db.close();
  // The file is there now: the server's refusal reaches the caller.
  EXPECT_THROW(CreateNewDatabase(server, file, CreateUserVersion), pf::DatabaseError);
  db.open();
  db.dropDatabase();
}
