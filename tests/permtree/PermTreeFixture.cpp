/*
 * Sets up a temporary database with the permission tables and seeded rows, and rebuilds a
 * permission tree model and check-tree view over a fresh connection to it. SetUp runs the schema,
 * then the seed, then reconnect; open then picks the logged and edited users and builds and loads
 * the tree. shape and node read the view's nodes back, stored reads rights through the model's own
 * transaction, and committed reads them over a separate connection. The session and fake editor
 * are fields that the model is given pointers to, so changes made by open reach the model.
 */
#include "PermTreeFixture.h"
#include "support/UserTables.h"

#include "app/SharedSettings.h"
#include "data/CmIBSQL.h"
#include "platform/Sql.h"

#include <gtest/gtest.h>

namespace permtree_test {

namespace {

// The program's shared settings, as the permission windows run with them.
class SharedSettings final : public ::testing::Environment {
 public:
  // Runs once for the whole test program, before the first test, because it is registered as a
  // global environment.
  void SetUp() override { InitializeSharedSettings(); }
};

// gtest takes ownership of the environment; the constant exists only so the registration happens
// during static initialisation.
const auto* const settings = ::testing::AddGlobalTestEnvironment(new SharedSettings);

}  // namespace

// The triggers fill ID from a generator when an insert leaves it null, which the seed relies on
// for its USUARIO_ROTINA rows.
QStringList schema() {
  return {
      "create table MODULO (ID integer not null primary key, MODULO varchar(30))",
      "create table ROTINA (ID integer not null primary key, MODULOID integer, "
      "CTRL_INDEX integer, CTRL_INDEX_OWNER integer, NOME varchar(255), ATIVO integer, "
      "STATUS integer)",
      "create generator GEN_ROTINA_ID",
      "create trigger TG_ROTINA for ROTINA active before insert position 0 as begin "
      "if (new.ID is null) then new.ID = gen_id(GEN_ROTINA_ID, 1); end",
      "create table USUARIO (ID integer not null primary key, USUARIO varchar(10), "
      "SENHA varchar(32), PRIMEIRO_NOME varchar(20), ULTIMO_NOME varchar(20), "
      "OBSERVACAO varchar(255), EMAIL varchar(128), SUPERVISOR char(1), "
      "SUPERVISORID integer, DESATIVADO char(1))",
      "create unique index USUARIO_01 on USUARIO (USUARIO)",
      "create table USUARIO_MODULO (USUARIOID integer not null, MODULOID integer not null, "
      "TUDO char(1), primary key (USUARIOID, MODULOID))",
      "create table USUARIO_ROTINA (ID integer not null primary key, USUARIOID integer, "
      "ROTINAID integer, STATUS integer)",
      "create generator GEN_USUARIO_ROTINA_ID",
      "create trigger TG_USUARIO_ROTINA for USUARIO_ROTINA active before insert position 0 "
      "as begin if (new.ID is null) then new.ID = gen_id(GEN_USUARIO_ROTINA_ID, 1); end",
  };
}

QStringList seed() {
  QStringList s = {
      "insert into MODULO values (3, 'USUÁRIOS')",
      "insert into MODULO values (1, 'CAIXA')",
      "insert into MODULO values (8, 'BALANCO')",
      "insert into MODULO values (9, 'TRAMITE')",
      "insert into MODULO values (15, 'OUTRO')",
      "insert into USUARIO (ID, USUARIO, SUPERVISOR, SUPERVISORID) values (1, 'ADMIN', 'T', 1)",
      "insert into USUARIO (ID, USUARIO, SUPERVISOR, SUPERVISORID) values (2, 'SUP', 'T', 1)",
      "insert into USUARIO (ID, USUARIO, SUPERVISOR, SUPERVISORID) values (3, 'COLAB', 'F', 2)",
      "insert into USUARIO (ID, USUARIO, SUPERVISOR, SUPERVISORID) values (4, 'OUTRO', 'F', 2)",
  };
  // The owner is kept as text so that "null" is put into the SQL unquoted as a real null. A
  // routine's owner is another routine's CTRL_INDEX: for example, Contatos (index 12, owner 11)
  // sits under Clientes (index 11, owner 10), which sits under the top-level Cadastros (index 10,
  // owner 0).
  struct R {
    int id, modulo, index;
    const char* owner;
    const char* nome;
    int ativo;
  } routines[] = {
      {101, 1, 10, "0", "Cadastros", 1}, {102, 1, 11, "10", "Clientes", 1},
      {103, 1, 12, "11", "Contatos", 1}, {104, 1, 13, "10", "Fornecedores", 1},
      {105, 1, 14, "10", "Inativa", 0},  {106, 1, 20, "0", "Movimento", 1},
      {107, 1, 30, "0", "Antiga", 0},    {108, 1, 40, "null", "Relatórios", 1},
      {201, 8, 1, "0", "Balancete", 1},  {202, 8, 2, "0", "DRE", 1},
      {301, 15, 1, "0", "Rotina X", 1},
  };
  // Every routine row is inserted with STATUS 0.
  for (const R& r : routines)
    s << QStringLiteral(
             "insert into ROTINA (ID, MODULOID, CTRL_INDEX, CTRL_INDEX_OWNER, NOME, "
             "ATIVO, STATUS) values (%1, %2, %3, %4, '%5', %6, 0)")
             .arg(r.id)
             .arg(r.modulo)
             .arg(r.index)
             .arg(QString::fromLatin1(r.owner))
             .arg(QString::fromUtf8(r.nome))
             .arg(r.ativo);
  // TUDO is 'S', 'N' or null for each user and module. For example, SUP holds CAIXA as 'N', with
  // stored statuses for routines 101, 102 and 106, and holds TRAMITE, which has no routines.
  s << "insert into USUARIO_MODULO values (1, 3, null)"
    << "insert into USUARIO_MODULO values (1, 1, 'S')"
    << "insert into USUARIO_MODULO values (1, 8, 'S')"
    << "insert into USUARIO_MODULO values (2, 3, null)"
    << "insert into USUARIO_MODULO values (2, 1, 'N')"
    << "insert into USUARIO_MODULO values (2, 9, 'S')"
    << "insert into USUARIO_ROTINA (USUARIOID, ROTINAID, STATUS) values (2, 101, 2)"
    << "insert into USUARIO_ROTINA (USUARIOID, ROTINAID, STATUS) values (2, 102, 1)"
    << "insert into USUARIO_ROTINA (USUARIOID, ROTINAID, STATUS) values (2, 106, 1)"
    << "insert into USUARIO_MODULO values (3, 1, 'N')"
    << "insert into USUARIO_MODULO values (3, 15, 'S')"
    << "insert into USUARIO_ROTINA (USUARIOID, ROTINAID, STATUS) values (3, 102, 1)"
    << "insert into USUARIO_MODULO values (4, 8, 'S')";
  return s;
}

void PermTreeTest::SetUp() {
  tmp_.exec(schema());
  tmp_.exec(seed());
  // Connects only after seeding, so the model starts on a connection that already has every row.
  reconnect();
}

void PermTreeTest::TearDown() {
  // The model was given raw pointers to the view and the database, so it goes first and the
  // database last.
  model_.reset();
  view_.reset();
  db_.reset();
}

void PermTreeTest::reconnect() {
  // The old model and view are dropped before db_ is replaced, because the model points into the
  // old database.
  model_.reset();
  view_.reset();
  db_ = tmp_.connect();
  // The session's module is set before the model is built.
  session_.ModuloID = 3;
  view_ = std::make_unique<TPermissionCheckTree>();
  model_ = std::make_unique<TPermissionTree>(db_.get(), db_->defaultTransaction(), &session_,
                                             &editor_, view_.get());
}

void PermTreeTest::open(int logged, int edited, int rightsOf) {
  session_.UsuarioID = logged;
  editor_.id = edited;
  // The flag is cleared on every call, so open can run again on the same model.
  model_->TreeLoaded = false;
  model_->BuildPermissionTree();
  // When rightsOf is 0, the edited user's own rights are loaded; open(2, 3, 2) shows SUP's rights
  // in a tree edited for COLAB.
  model_->LoadPermissions(rightsOf ? rightsOf : edited);
}

std::map<QString, QString> PermTreeTest::shape() const {
  std::map<QString, QString> out;
  // The result is keyed by node path, so comparisons do not depend on visiting order; a value such
  // as "~d" means mixed and disabled.
  view_->forEachNode([&](QStandardItem& n) {
    const Qt::CheckState s = n.checkState();
    out[TPermissionTree::NodePath(&n)] = QString(s == Qt::Checked            ? u'+'
                                                 : s == Qt::PartiallyChecked ? u'~'
                                                                             : u'-') +
                                         (TPermissionCheckTree::canToggle(n) ? u'e' : u'd');
  });
  return out;
}

QStandardItem* PermTreeTest::node(const QString& path) const {
  QStandardItem* n = nullptr;
  // A path like "1:0" means top row 1, then its child 0. Any index that does not exist gives
  // nullptr.
  for (const QString& part : path.split(u':')) {
    n = n ? n->child(part.toInt()) : view_->top(part.toInt());
    if (!n) return nullptr;
  }
  return n;
}

QStringList PermTreeTest::stored(int user) {
  // Reads through the model's default transaction, so writes the model has not yet committed are
  // included.
  pf::Sql sql;
  sql.setDatabase(db_.get());
  sql.setTransaction(db_->defaultTransaction());
  return testing_support::storedRights(sql, user);
}

QStringList PermTreeTest::committed(int user) const {
  // A new connection without an explicit transaction sees only committed rows; it is closed when
  // the function returns.
  auto db = tmp_.connect();
  pf::Sql sql;
  sql.setDatabase(db.get());
  return testing_support::storedRights(sql, user);
}

}  // namespace permtree_test
