/*
 * A fixture for the user editor tests on a small schema. SetUp loads the tables and seed rows and
 * a fresh dialog script. login builds a logged-in data module and opens the user table at a chosen
 * row. runEditor catches the editor's dialog when it opens and hands it to the test to drive.
 * committedRights and committed read back through a separate connection, so they see only what was
 * committed.
 */
#include "UserEditorFixture.h"
#include "support/LoginSteps.h"

#include "app/SharedSettings.h"
#include "data/CmIBSQL.h"
#include "data/CmSQLGlobals.h"
#include "platform/Database.h"
#include "support/UserTables.h"

#include <QApplication>
#include <QTest>

namespace usereditor_test {

namespace {

class SharedSettings final : public ::testing::Environment {
 public:
  void SetUp() override { InitializeSharedSettings(); }
};

// gtest takes ownership of the environment and calls its SetUp once, before any test, so the
// shared settings exist in every test.
const auto* const settings = ::testing::AddGlobalTestEnvironment(new SharedSettings);

}  // namespace

QStandardItem* nodeOf(TPermissionCheckTree& tree, int routineId, int moduleId) {
  QStandardItem* found = nullptr;
  tree.forEachNode([&](QStandardItem& node) {
    if (found) return;
    // A positive routine id finds that routine's node; otherwise the node with no routine that
    // belongs to moduleId, which is the module's own row.
    if (routineId > 0 ? TPermissionCheckTree::routineId(node) == routineId
                      : TPermissionCheckTree::routineId(node) <= 0 &&
                            TPermissionCheckTree::moduleId(node) == moduleId)
      found = &node;
  });
  return found;
}

// Seed: modules 1, 3 and 8, routines under modules 1 and 8, and six users. User 2 has module 1 as
// 'S', module 8 as 'N' with routine 201, and module 3; users 3 and 4 each have one module as 'N'
// with one routine.
QStringList schema() {
  return testing_support::userEditorTables() +
         QStringList{
             "insert into MODULO values (1, 'CAIXA')",
             "insert into MODULO values (3, 'USUÁRIOS')",
             "insert into MODULO values (8, 'BALANCO')",
             "insert into ROTINA values (101, 1, 1, 0, 'Cadastros', 1, 0)",
             "insert into ROTINA values (102, 1, 2, 1, 'Clientes', 1, 0)",
             "insert into ROTINA values (103, 1, 3, 0, 'Movimento', 1, 0)",
             "insert into ROTINA values (201, 8, 1, 0, 'Contas', 1, 0)",
             "insert into ROTINA values (202, 8, 2, 0, 'Razão', 1, 0)",
             "insert into USUARIO values (1, 'ADMIN', 'a1', 'Administrador', 'Sistema', null, 'T', 1, "
             "null, 'F')",
             "insert into USUARIO values (2, 'SUP', 'h2', 'Sara', 'Souza', null, 'T', 1, "
             "'sup@x.br', 'F')",
             "insert into USUARIO values (3, 'COLAB', 'h3', 'Carlos', 'Lima', 'obs', 'F', 2, null, "
             "'F')",
             "insert into USUARIO values (4, 'OUTRO', 'h4', 'Otto', 'Reis', null, 'F', 2, null, 'F')",
             "insert into USUARIO values (5, 'CHEFE', 'h5', 'Celia', 'Mota', null, 'T', 2, null, 'F')",
             "insert into USUARIO values (6, 'NETO', 'h6', 'Nei', 'Neto', null, 'F', 5, null, 'F')",
             "insert into USUARIO_MODULO values (1, 3, null)",
             "insert into USUARIO_MODULO values (2, 3, null)",
             "insert into USUARIO_MODULO values (2, 1, 'S')",
             "insert into USUARIO_MODULO values (2, 8, 'N')",
             "insert into USUARIO_ROTINA (USUARIOID, ROTINAID, STATUS) values (2, 201, 1)",
             "insert into USUARIO_MODULO values (3, 1, 'N')",
             "insert into USUARIO_ROTINA (USUARIOID, ROTINAID, STATUS) values (3, 103, 1)",
             "insert into USUARIO_MODULO values (4, 8, 'N')",
             "insert into USUARIO_ROTINA (USUARIOID, ROTINAID, STATUS) values (4, 201, 1)",
         };
}

void UserEditorTest::SetUp() {
  db_.exec(schema());
  dialogs_ = std::make_unique<testing_support::ScriptedDialogs>();
}

void UserEditorTest::TearDown() {
  // The password module is released before the data module it was created after, and the dialog
  // script last.
  logout();
  dialogs_.reset();
}

void UserEditorTest::logout() {
  senha_.reset();
  module_.reset();
}

void UserEditorTest::login(int userId, const QString& userName, int current) {
  const TConnectSteps steps = testing_support::loggedInSteps(db_.name(), userId, userName);
  module_ = TClsDataModule::Create<TClsDBDataModule>(nullptr, steps);
  ASSERT_TRUE(module_->LoggedIn());
  senha_ = TClsDataModule::Create<TdmSenha>();
  // USUARIO is opened inside a running transaction; the assertion checks that the requested row
  // really became the current one.
  if (!module_->trMain->inTransaction()) module_->trMain->startTransaction();
  senha_->USUARIO->OpenCounted();
  senha_->USUARIO->setCurrentID(current);
  ASSERT_EQ(senha_->USUARIOID->asInteger(), current);
}

void UserEditorTest::runEditor(bool inserting, const std::function<void(TfrmCadUsuario&)>& drive) {
  editorShown_ = false;
  // When the editor's dialog opens, it is shown and made active, and the test waits until the
  // editor is no longer busy. The test's steps then drive it, and the dialog's result is returned
  // as the dialog's answer. A dialog of another type is rejected.
  dialogs_->expectDialog("frmCadUsuario", [&](QDialog& d) {
    auto* editor = qobject_cast<TfrmCadUsuario*>(&d);
    EXPECT_NE(editor, nullptr);
    if (!editor) return int(QDialog::Rejected);
    editorShown_ = true;
    d.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&d));
    // A bare X server has no window manager to activate it.
    QApplication::setActiveWindow(&d);
    QApplication::processEvents();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !editor->Busy(); }));
    drive(*editor);
    return d.result();
  });
  ExecuteUserEditor(inserting);
  // Fails the test if the editor never opened, which the handler alone could not report.
  EXPECT_TRUE(editorShown_);
}

QStringList UserEditorTest::committedRights(int user) const {
  auto db = db_.connect();
  TCmIBSQL sql;
  sql.setDatabase(db.get());
  return testing_support::storedRights(sql, user);
}

QVariant UserEditorTest::committed(const QString& select) const {
  auto db = db_.connect();
  TCmIBSQL sql;
  sql.setDatabase(db.get());
  sql.ExecSQL(select);
  // A null QVariant means either that no row came back or that the first field was null.
  const QVariant value = sql.eof() || sql.field(0).isNull() ? QVariant() : sql.field(0).value();
  sql.close();
  return value;
}

}  // namespace usereditor_test
