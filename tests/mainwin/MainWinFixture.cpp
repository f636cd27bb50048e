/*
 * Shared fixture for the main-window tests. SetUp loads a small user hierarchy into a temporary
 * database. login builds a logged-in database module and the password data module, and showAs adds
 * the main window on top of them. TearDown releases the window, then the data module, then the
 * database module, the reverse of the order they were made in. The other helpers read back what
 * tests compare: the supervisor stored as seen on a separate connection, and the first word of
 * tree rows and transfer-menu captions.
 */
#include "MainWinFixture.h"
#include "support/LoginSteps.h"

#include <QApplication>
#include <QTest>
#include <atomic>

#include "data/CmIBSQL.h"
#include "data/CmSQLGlobals.h"
#include "platform/Database.h"
#include "support/UserTables.h"

namespace mainwin_test {

// Supervisor links: ADMIN (1) is his own supervisor; SUP1, SUP2 and the deactivated VELHO are
// under ADMIN; BETO, ANA and SUP3 are under SUP1; NETO is under SUP3; OCULTO is under VELHO; ORFAO
// points to id 99, which has no row. SUP1 holds modules 3 and 1, BETO holds module 5, and SUP2
// holds none. Many expected trees and menus in the tests follow from these rows.
QStringList schemaStatements() {
  return {
      testing_support::usuarioTable(),
      "create unique index USUARIO_01 on USUARIO (USUARIO)",
      "create table USUARIO_MODULO (USUARIOID integer not null, MODULOID integer not null, "
      "TUDO char(1), primary key (USUARIOID, MODULOID))",
      "insert into USUARIO values (1, 'ADMIN', '', 'Administrador', 'Sistema', null, 'T', 1, "
      "null, null)",
      "insert into USUARIO values (2, 'SUP1', '', 'Sara', 'Um', null, 'T', 1, 's1@x', 'F')",
      "insert into USUARIO values (3, 'SUP2', '', 'Saulo', 'Dois', null, 'T', 1, null, null)",
      "insert into USUARIO values (4, 'BETO', '', 'Beto', 'B', 'obs', 'F', 2, null, 'F')",
      "insert into USUARIO values (5, 'ANA', '', 'Ana', 'A', null, null, 2, null, null)",
      "insert into USUARIO values (6, 'SUP3', '', 'Sonia', 'Tres', null, 'T', 2, null, 'F')",
      "insert into USUARIO values (7, 'NETO', '', 'Neto', 'N', null, 'F', 6, null, 'F')",
      "insert into USUARIO values (8, 'VELHO', '', 'Velho', 'V', null, 'T', 1, null, 'T')",
      "insert into USUARIO values (9, 'OCULTO', '', 'Oculto', 'O', null, 'F', 8, null, 'F')",
      "insert into USUARIO values (10, 'ORFAO', '', 'Orfao', 'O', null, 'F', 99, null, 'F')",
      "insert into USUARIO_MODULO values (2, 3, null)",
      "insert into USUARIO_MODULO values (2, 1, 'S')",
      "insert into USUARIO_MODULO values (4, 5, 'N')",
  };
}

// The connect steps carry the database name and the user, so the module comes back already logged
// in. It has no parent, and the caller owns it.
std::unique_ptr<TClsDBDataModule> loggedInModule(const testing_support::TempDatabase& db,
                                                 int userId, const QString& userName) {
  const TConnectSteps steps = testing_support::loggedInSteps(db.name(), userId, userName);
  return TClsDataModule::Create<TClsDBDataModule>(nullptr, steps);
}

// Tests that need extra rows exec them after this and before login or showAs, so the data modules
// read them.
void Session::SetUp() { db_.exec(schemaStatements()); }

void Session::TearDown() {
  window_.reset();
  senha_.reset();
  module_.reset();
}

// ASSERT_TRUE leaves only this helper on failure, not the test, and senha_ then stays null.
void Session::login(int userId, const QString& userName) {
  module_ = loggedInModule(db_, userId, userName);
  ASSERT_TRUE(module_->LoggedIn());
  senha_ = TClsDataModule::Create<TdmSenha>();
}

// The update check's work is replaced by a counter, so no real check runs and updateChecks_ counts
// how often the window started it.
TfrmMainForm& Session::showAs(int userId, const QString& userName) {
  login(userId, userName);
  window_ = std::make_unique<TfrmMainForm>();
  window_->UpdateCheckWork = [this](const std::atomic<bool>&) { ++updateChecks_; };
  window_->show();
  EXPECT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
  // The stand-in check ends at once; its thread is gone before the test goes on.
  if (auto t = window_->updateThread()) t->wait();
  return *window_;
}

// A connection of its own sees only committed rows, so a value read here shows that the window's
// change was committed.
int Session::storedSupervisor(int id) const {
  auto db = db_.connect();
  TCmIBSQL sql;
  sql.setDatabase(db.get());
  sql.ExecSQL(QStringLiteral("select SUPERVISORID from USUARIO where ID = %1").arg(id));
  return sql.field(0).asInteger();
}

// A null item gives an empty list. section keeps the text up to the first space, so "BETO - [Beto
// B]" gives "BETO".
QStringList Session::childNames(const QTreeWidgetItem* item) {
  QStringList names;
  for (int i = 0; item && i < item->childCount(); ++i)
    names << item->child(i)->text(0).section(u' ', 0, 0);
  return names;
}

// Hidden actions are skipped, and the menu's order is kept.
QStringList Session::visibleTargets() const {
  QStringList names;
  for (QAction* a : window_->supervisorActions())
    if (a->isVisible()) names << a->text().section(u' ', 0, 0);
  return names;
}

}  // namespace mainwin_test
