/*
 * Helpers for tests that run the real program on a demonstration database. The database tool
 * builds the demonstration database once per suite, and each test works on its own copy. Reader
 * reads and writes through a separate connection and commits after each statement. Program
 * assembles the start-up parts with a fixed database and a scripted login. The tree helpers find
 * permission nodes and toggle them through the view, as a user would.
 */
#include "RoadFixture.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <ostream>

#include "app/AcessosParts.h"
#include "app/PermissionCheckTree.h"
#include "data/CmSQLGlobals.h"
#include "login/CmAppGlobals.h"
#include "login/LoginRules.h"
#include "platform/Sql.h"
#include "platform/Transaction.h"
#include "support/TestDb.h"

namespace road_test {

void createDemoDatabase(const QString& name) {
  QProcess tool;
  // ACESSOS_DB names the database tool; "--demo" asks it to fill in the demonstration set.
  tool.start(QStringLiteral(ACESSOS_DB),
             {QStringLiteral("create"), name, QStringLiteral("--demo")});
  // A failed ASSERT in this helper returns only from the helper, so SetUp checks again that the
  // template file exists.
  ASSERT_TRUE(tool.waitForFinished(180000));
  ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
}

// Lets gtest print stored rights readably when two of them differ in an EXPECT_EQ.
void PrintTo(const StoredRights& rights, std::ostream* os) {
  *os << "modules {";
  for (const auto& [id, tudo] : rights.modules) *os << ' ' << id << ':' << tudo.toStdString();
  *os << " } routines {";
  for (const auto& [id, status] : rights.routines) *os << ' ' << id << ':' << status;
  *os << " }";
}

// ---- Reader ----------------------------------------------------------------------

Reader::Reader(const QString& database) : db_(std::make_unique<pf::Database>()) {
  db_->setDatabaseName(database);
  // Connects as SYSDBA with the WIN1252 character set, and its default transaction uses the
  // read-committed parameters.
  db_->setParams({QStringLiteral("user_name=SYSDBA"),
                  QStringLiteral("password=") + testing_support::sysdbaPassword(),
                  QStringLiteral("lc_ctype=WIN1252")});
  auto* tr = new pf::Transaction(db_.get());
  tr->setParams(testing_support::readCommittedParams());
  db_->setDefaultTransaction(tr);
  db_->open();
}

QStringList Reader::column(const QString& select) {
  pf::Transaction* tr = db_->defaultTransaction();
  // A transaction is started only when none is running, and each call ends by committing it.
  if (!tr->inTransaction()) tr->startTransaction();
  pf::Sql sql;
  sql.setDatabase(db_.get());
  sql.setSql(select);
  sql.execQuery();
  QStringList values;
  for (; !sql.eof(); sql.next()) values << sql.field(0).asString();
  sql.close();
  tr->commit();  // the next read sees what others committed since
  return values;
}

void Reader::exec(const QString& statement) {
  pf::Transaction* tr = db_->defaultTransaction();
  if (!tr->inTransaction()) tr->startTransaction();
  pf::Sql sql;
  sql.setDatabase(db_.get());
  sql.setParamCheck(false);
  sql.setSql(statement);
  sql.execQuery();
  sql.close();
  tr->commit();
}

int Reader::userId(const QString& login) {
  const QStringList ids =
      column(QStringLiteral("select ID from USUARIO where USUARIO = '%1'").arg(login));
  // Zero when no user has this login.
  return ids.isEmpty() ? 0 : ids.first().toInt();
}

int Reader::routineId(int module, const QString& name) {
  const QStringList ids =
      column(QStringLiteral("select ID from ROTINA where MODULOID = %1 and NOME = '%2'")
                 .arg(module)
                 .arg(name));
  // Zero also when the name matches more than one routine of the module, not just when it matches
  // none.
  return ids.size() == 1 ? ids.first().toInt() : 0;
}

StoredRights Reader::rights(int userId) {
  StoredRights r;
  // SQL joins each row as "module:TUDO", with coalesce giving "" for a null TUDO; the row "8:N"
  // gives modules[8] = "N", and "3:" gives modules[3] = "".
  for (const QString& row : column(QStringLiteral("select MODULOID || ':' || coalesce(TUDO, '') "
                                                  "from USUARIO_MODULO where USUARIOID = %1")
                                       .arg(userId)))
    r.modules[row.section(u':', 0, 0).toInt()] = row.section(u':', 1).trimmed();
  // Each row is "routine:STATUS": "201:1" gives routines[201] = 1.
  for (const QString& row : column(QStringLiteral("select ROTINAID || ':' || STATUS from "
                                                  "USUARIO_ROTINA where USUARIOID = %1")
                                       .arg(userId)))
    r.routines[row.section(u':', 0, 0).toInt()] = row.section(u':', 1).toInt();
  return r;
}

// ---- Program ---------------------------------------------------------------------

Program::Program(const QString& database, const QString& user, const QString& password) {
  TStartupParts parts;
  AddAcessosWindows(parts);
  parts.initializeApplication = [](int&, char**) -> std::unique_ptr<QApplication> {
    return nullptr;  // the test's application
  };
  parts.selectServer = [database](TClsDBDataModule& m) {
    m.dbMain->setDatabaseName(database);
    m.dbMain->open();
    return m.dbMain->connected();
  };
  // Credentials are checked in a transaction, and the session is filled only when they pass; the
  // commit happens either way, and the result decides whether start-up goes on.
  parts.runLogin = [user, password](TClsDBDataModule& m) {
    LoginRules rules(m.dbMain, m.trMain, m.CmSQLGlobals, ApplicationModuleId);
    if (!m.trMain->inTransaction()) m.trMain->startTransaction();
    const bool ok = rules.VerifyCredentials(user, password, {});
    if (ok) rules.FillSession(user, m.trMain);
    m.trMain->commit();
    return ok;
  };
  // Set before Start, so that the login rules and the start-up both see module 3.
  ApplicationModuleId = 3;
  shell_ = std::make_unique<TAcessosShell>(std::move(parts));
  // argc_ and argv_ are members so that they outlive the shell, which may keep them.
  shell_->Start(argc_, argv_);
  // When the login fails or there is no main window, window_ stays null and loggedIn reports the
  // failure.
  if (shell_->Aborted()) return;
  window_ = qobject_cast<TfrmMainForm*>(shell_->MainForm());
  if (!window_) return;
  // Replaces the update check with no work, so no request leaves the test; the wait below keeps
  // that thread from still running during the test.
  window_->UpdateCheckWork = [](const std::atomic<bool>&) {};
  window_->show();
  EXPECT_TRUE(QTest::qWaitForWindowExposed(window_));
  if (auto t = window_->updateThread()) t->wait();
}

// The window is closed while the shell that owns it still exists.
Program::~Program() {
  if (window_) window_->close();
  shell_.reset();
}

bool activate(QWidget& window) {
  window.activateWindow();
  QApplication::setActiveWindow(&window);
  return QTest::qWaitForWindowActive(&window);
}

// ---- the editor's tree -------------------------------------------------------------

QStandardItem* findNode(TPermissionCheckTree& tree, const QString& text, QStandardItem* parent) {
  QStandardItem* found = nullptr;
  tree.forEachNode([&](QStandardItem& node) {
    // The first match wins. With a parent, the node's ancestors are searched at any depth, not
    // only the direct parent.
    if (found || node.text() != text) return;
    for (QStandardItem* up = node.parent(); parent && up; up = up->parent())
      if (up == parent) {
        found = &node;
        return;
      }
    if (!parent) found = &node;
  });
  return found;
}

void toggleWithSpace(TPermissionCheckTree& tree, QStandardItem* node) {
  ASSERT_NE(node, nullptr);
  // The view's index of the node, found from the top by row numbers.
  QList<int> rows;
  // Row numbers from the top down: each ancestor's row is put in front of the node's row.
  for (const QStandardItem* up = node; up; up = up->parent()) rows.prepend(up->row());
  QModelIndex index;
  for (int row : rows) {
    // Each level is expanded before its child's index is taken, so the row is shown when it is
    // scrolled to.
    if (index.isValid()) tree.expand(index);
    index = tree.model()->index(row, 0, index);
  }
  // Checks that the view's model is the tree's own item model, so that the index found really is
  // this node.
  ASSERT_EQ(tree.nodes().itemFromIndex(index), node);
  tree.scrollTo(index);
  tree.setCurrentIndex(index);
  tree.setFocus();
  QTest::keyClick(&tree, Qt::Key_Space);
}

// ---- Road ------------------------------------------------------------------------

QTemporaryDir* Road::templateDir_ = nullptr;
QString Road::template_;

// Building the database takes long, so it happens once per suite, and each test gets a copy.
void Road::SetUpTestSuite() {
  templateDir_ = new QTemporaryDir;
  template_ = QDir(templateDir_->path()).filePath(QStringLiteral("demo.fdb"));
  createDemoDatabase(template_);
}

void Road::TearDownTestSuite() {
  // Deleting the directory removes the template with it.
  delete templateDir_;
  templateDir_ = nullptr;
}

void Road::SetUp() {
  ASSERT_TRUE(QFile::exists(template_));
  database_ = QDir(dir_.path()).filePath(QStringLiteral("acessos.fdb"));
  // Each test's copy lives in its own temporary directory, so the changes a test makes never reach
  // the template or another test.
  ASSERT_TRUE(QFile::copy(template_, database_));
  QFile::setPermissions(database_, QFile::ReadOwner | QFile::WriteOwner);
}

}  // namespace road_test
