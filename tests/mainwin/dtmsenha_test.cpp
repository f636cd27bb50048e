/*
 * Tests the password data module's user datasets against the fixture's database, and the binding
 * of datasets in data modules built through TClsDataModule::Create. UserData logs in as ADMIN and
 * opens USUARIO before each test; USUARIO_MODULO is opened only by the tests that need it. Its
 * helpers list the module ids of the current user and read one column back on a separate
 * connection, which shows what was committed.
 */
#include "MainWinFixture.h"

#include "data/CmIBSQL.h"
#include "data/CmSQLGlobals.h"
#include "platform/DataSet.h"

using mainwin_test::Session;

namespace {

class UserData : public Session {
 protected:
  void SetUp() override {
    Session::SetUp();
    login(1, QStringLiteral("ADMIN"));
    senha_->USUARIO->open();
  }
  // The walk moves the USUARIO_MODULO cursor and leaves it at eof.
  QList<int> moduleIds() {
    QList<int> ids;
    TCmDataSet* m = senha_->USUARIO_MODULO;
    for (m->first(); !m->eof(); m->next()) ids << senha_->USUARIO_MODULOMODULOID->asInteger();
    return ids;
  }
  QString storedText(const QString& column, int id) const {
    auto db = db_.connect();
    TCmIBSQL sql;
    sql.setDatabase(db.get());
    sql.ExecSQL(QStringLiteral("select %1 from USUARIO where ID = %2").arg(column).arg(id));
    return sql.eof() ? QStringLiteral("<none>") : sql.field(0).asString();
  }
};

// A data module with datasets at two depths, and one that is not a TCmDataSet's child.
class TwoDataSets final : public TClsDataModule {
 public:
  // The nested dataset has a plain QObject between it and the module, so binding has to reach
  // datasets that are not direct children.
  TwoDataSets() : direct(new TCmDataSet(this)), nested(new TCmDataSet(new QObject(this))) {}
  TCmDataSet* const direct;
  TCmDataSet* const nested;
};

// alone still exists when the database module appears, yet the count below is 2, not 4: only
// modules created afterwards are registered. Destroying a module removes its datasets from the
// count, and a module built without Create is never bound.
TEST(DataModuleBinding, EveryOwnedDataSetGoesToDbMainAndTheSession) {
  testing_support::TempDatabase db;
  auto alone = TClsDataModule::Create<TwoDataSets>();  // no database module yet
  EXPECT_EQ(alone->direct->database(), nullptr);

  auto module = mainwin_test::loggedInModule(db, 1, QStringLiteral("ADMIN"));
  auto bound = TClsDataModule::Create<TwoDataSets>();
  for (TCmDataSet* d : {bound->direct, bound->nested}) {
    EXPECT_EQ(d->database(), module->dbMain);
    EXPECT_EQ(d->SQLGlobals(), module->CmSQLGlobals);
  }
  EXPECT_EQ(module->CmSQLGlobals->DataSetCount(), 2);
  bound.reset();  // unregisters
  EXPECT_EQ(module->CmSQLGlobals->DataSetCount(), 0);

  TwoDataSets unattached;  // never constructed through Create
  EXPECT_EQ(unattached.direct->database(), nullptr);
}

// Both datasets share the session's connection, transaction and globals, and the global dmSenha
// points to the created module.
TEST_F(UserData, DataSetsAreBoundToTrMainAndReadInOrder) {
  for (TCmDataSet* d : {senha_->USUARIO, senha_->USUARIO_MODULO}) {
    EXPECT_EQ(d->database(), module_->dbMain);
    EXPECT_EQ(d->transaction(), module_->trMain);
    EXPECT_EQ(d->SQLGlobals(), module_->CmSQLGlobals);
  }
  EXPECT_EQ(senha_->USUARIO->TableName(), QStringLiteral("USUARIO"));
  EXPECT_EQ(senha_->USUARIO_MODULO->TableName(), QStringLiteral("USUARIO_MODULO"));
  EXPECT_EQ(senha_->USUARIO_MODULO->UniqueKeys(), QStringList({"MODULOID;USUARIOID"}));
  EXPECT_EQ(dmSenha, senha_.get());

  // By supervisor, then id.
  QList<int> ids;
  TCmDataSet* u = senha_->USUARIO;
  // The order by supervisor, then id, from the fixture: supervisor 1 gives 1, 2, 3, 8; supervisor
  // 2 gives 4, 5, 6; then 7 under 6, 9 under 8, and 10 under 99.
  for (u->first(); !u->eof(); u->next()) ids << senha_->USUARIOID->asInteger();
  EXPECT_EQ(ids, QList<int>({1, 2, 3, 8, 4, 5, 6, 7, 9, 10}));
}

// Cases are listed in field order, and the calculated calcSUPERVISOR sits between EMAIL and
// DESATIVADO. A size of 0 skips the size check, which the Integer fields use, and only DESATIVADO
// is fixed length.
TEST_F(UserData, FieldsSizesAndLabels) {
  struct Case {
    const char* name;
    pf::FieldType type;
    int size;
    const char* label;
    bool fixedLength = false;
  } cases[] = {
      {"ID", pf::FieldType::Integer, 0, "ID"},
      {"USUARIO", pf::FieldType::String, 10, "Usuário"},
      {"SENHA", pf::FieldType::String, 32, "Senha"},
      {"PRIMEIRO_NOME", pf::FieldType::String, 20, "Primeiro Nome"},
      {"ULTIMO_NOME", pf::FieldType::String, 20, "Ultimo Nome"},
      {"OBSERVACAO", pf::FieldType::String, 255, "Observação"},
      {"SUPERVISOR", pf::FieldType::String, 1, "SUPERVISOR"},
      {"SUPERVISORID", pf::FieldType::Integer, 0, "SUPERVISORID"},
      {"EMAIL", pf::FieldType::String, 128, "Email"},
      {"calcSUPERVISOR", pf::FieldType::String, 5, "Supervisor"},
      {"DESATIVADO", pf::FieldType::String, 1, "Desativado", true},
  };
  TCmDataSet* u = senha_->USUARIO;
  ASSERT_EQ(u->fieldCount(), static_cast<int>(std::size(cases)));
  for (int i = 0; i < u->fieldCount(); ++i) {
    const pf::Field* f = u->fields(i);
    EXPECT_EQ(f->fieldName(), QString::fromUtf8(cases[i].name)) << i;
    EXPECT_EQ(f->dataType(), cases[i].type) << cases[i].name;
    EXPECT_EQ(f->fixedLength(), cases[i].fixedLength) << cases[i].name;
    if (cases[i].size) {
      EXPECT_EQ(f->size(), cases[i].size) << cases[i].name;
    }
    EXPECT_EQ(f->displayLabel(), QString::fromUtf8(cases[i].label)) << cases[i].name;
  }
  EXPECT_TRUE(senha_->USUARIOcalcSUPERVISOR->calculated());
  EXPECT_EQ(senha_->USUARIO_MODULO->fieldNames(), QStringList({"USUARIOID", "MODULOID"}));
}

TEST_F(UserData, CalcSupervisorForEveryFlag) {
  // Lowercase 't' checks that only an exact "T" counts. The dataset is closed and reopened so it
  // reads the new row.
  db_.exec({"insert into USUARIO values (11, 'MINUSC', '', 'M', 'M', null, 't', 1, null, null)"});
  senha_->USUARIO->close();
  senha_->USUARIO->open();
  struct Case {
    int id;
    const char* shown;
  } cases[] = {{1, "Sim"}, {4, "Não"}, {5, "Não"} /* null */, {11, "Não"} /* only "T" */};
  for (const Case& c : cases) {
    ASSERT_TRUE(senha_->USUARIO->locate(QStringLiteral("ID"), c.id));
    EXPECT_EQ(senha_->USUARIOcalcSUPERVISOR->asString(), QString::fromUtf8(c.shown)) << c.id;
  }
  // Recomputed for a record being edited.
  ASSERT_TRUE(senha_->USUARIO->locate(QStringLiteral("ID"), 4));
  // The edit sets BETO's flag to "T", and after post the calculated field shows "Sim" for the
  // edited record.
  senha_->USUARIO->edit();
  senha_->USUARIOSUPERVISOR->setAsString(QStringLiteral("T"));
  senha_->USUARIO->post();
  EXPECT_EQ(senha_->USUARIOcalcSUPERVISOR->asString(), QStringLiteral("Sim"));
}

// Every change is committed with commitRetaining before storedText checks it, because storedText
// reads on another connection.
TEST_F(UserData, InsertModifyWithNewIdRefreshAndDelete) {
  TCmDataSet* u = senha_->USUARIO;
  u->append();
  senha_->USUARIOID->setAsInteger(30);
  senha_->USUARIOUSUARIO->setAsString(QStringLiteral("CARLA"));
  senha_->USUARIOPRIMEIRO_NOME->setAsString(QStringLiteral("Carla"));
  senha_->USUARIOULTIMO_NOME->setAsString(QStringLiteral("Cé"));
  senha_->USUARIOSUPERVISOR->setAsString(QStringLiteral("F"));
  senha_->USUARIOSUPERVISORID->setAsInteger(2);
  senha_->USUARIODESATIVADO->setAsString(QStringLiteral("F"));
  u->post();
  module_->trMain->commitRetaining();
  EXPECT_EQ(storedText(QStringLiteral("ULTIMO_NOME"), 30), QStringLiteral("Cé"));

  // The id itself may change: the old one finds the row.
  u->edit();
  // Changing the key from 30 to 31 must update the row found by the old id: afterwards 31 has the
  // email and 30 is gone.
  senha_->USUARIOID->setAsInteger(31);
  senha_->USUARIOEMAIL->setAsString(QStringLiteral("c@x"));
  u->post();
  module_->trMain->commitRetaining();
  EXPECT_EQ(storedText(QStringLiteral("EMAIL"), 31), QStringLiteral("c@x"));
  EXPECT_EQ(storedText(QStringLiteral("EMAIL"), 30), QStringLiteral("<none>"));

  // The change is made outside the dataset, so only refreshRecord brings it into the current
  // record.
  db_.exec({"update USUARIO set OBSERVACAO = 'lida' where ID = 31"});
  u->refreshRecord();
  EXPECT_EQ(senha_->USUARIOOBSERVACAO->asString(), QStringLiteral("lida"));

  u->remove();
  module_->trMain->commitRetaining();
  EXPECT_EQ(storedText(QStringLiteral("ID"), 31), QStringLiteral("<none>"));
}

// USUARIO_MODULO follows the current USUARIO row, with module ids in ascending order: SUP1
// inserted 3 before 1 but lists {1, 3}.
TEST_F(UserData, ModulesFollowTheCurrentUser) {
  TCmDataSet* u = senha_->USUARIO;
  senha_->USUARIO_MODULO->open();
  ASSERT_TRUE(u->locate(QStringLiteral("ID"), 2));
  EXPECT_EQ(moduleIds(), QList<int>({1, 3}));
  ASSERT_TRUE(u->locate(QStringLiteral("ID"), 4));
  EXPECT_EQ(moduleIds(), QList<int>({5}));
  ASSERT_TRUE(u->locate(QStringLiteral("ID"), 3));
  EXPECT_TRUE(senha_->USUARIO_MODULO->isEmpty());

  // Its own statements write memberships of the current user.
  ASSERT_TRUE(u->locate(QStringLiteral("ID"), 4));
  // The edit changes BETO's module 5 to 7, and the append adds module 3. Moving to SUP1 and back
  // after the commit makes the dataset read BETO's rows again, giving {3, 7}.
  senha_->USUARIO_MODULO->edit();
  senha_->USUARIO_MODULOMODULOID->setAsInteger(7);
  senha_->USUARIO_MODULO->post();
  senha_->USUARIO_MODULO->append();
  senha_->USUARIO_MODULOUSUARIOID->setAsInteger(4);
  senha_->USUARIO_MODULOMODULOID->setAsInteger(3);
  senha_->USUARIO_MODULO->post();
  module_->trMain->commitRetaining();
  ASSERT_TRUE(u->locate(QStringLiteral("ID"), 2));
  ASSERT_TRUE(u->locate(QStringLiteral("ID"), 4));
  EXPECT_EQ(moduleIds(), QList<int>({3, 7}));
  senha_->USUARIO_MODULO->first();
  // The first row is module 3, so removing it leaves {7}.
  senha_->USUARIO_MODULO->remove();
  EXPECT_EQ(moduleIds(), QList<int>({7}));
}

}  // namespace
