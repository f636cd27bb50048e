// Two workstations editing the same user: the program in this process, and a second
// copy of it in a process of its own (this binary, running the disabled test below),
// each with its connection and its editor, on a database of the test server.
#include "RoadFixture.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QProcess>
#include <QStandardItem>
#include <QTest>

#include <iostream>
#include <string>

#include "app/CadUsuario.h"
#include "app/PermissionCheckTree.h"
#include "app/dtmSenha.h"
#include "support/ScriptedDialogs.h"
#include "support/TestDb.h"
#include "validation/CmErrorHandler.h"

using testing_support::ScriptedDialogs;

namespace road_test {
namespace {

const QString kBalancoRow = QStringLiteral("Kelvo Balanço");

// Opens the editor on `edited` from the main window, checks one routine of BALANÇO and
// hands the shown editor to `save`, which saves it (or not) and returns.
void editUser(TfrmMainForm& w, int edited, const QString& routine,
              const std::function<void(TfrmCadUsuario&)>& save) {
  QTreeWidgetItem* row = w.FindUserItem(edited);
  ASSERT_NE(row, nullptr);
  for (QTreeWidgetItem* up = row->parent(); up; up = up->parent()) up->setExpanded(true);
  w.TreeUser->setCurrentItem(row);
  ScriptedDialogs dialogs;
  bool driven = false;
  dialogs.expectDialog("frmCadUsuario", [&](QDialog& d) {
    auto* e = qobject_cast<TfrmCadUsuario*>(&d);
    EXPECT_NE(e, nullptr);
    if (!e) return int(QDialog::Rejected);
    driven = true;
    d.show();
    EXPECT_TRUE(activate(d));
    TPermissionCheckTree& tree = *e->VirtualTree;
    toggleWithSpace(tree, findNode(tree, routine, findNode(tree, kBalancoRow)));
    save(*e);
    return d.result();
  });
  QTest::mouseClick(w.btnEdit, Qt::LeftButton);
  EXPECT_TRUE(driven);
}

void pressSave(TfrmCadUsuario& e) {
  EXPECT_TRUE(activate(e));
  QTest::keyClick(&e, Qt::Key_G, Qt::ControlModifier);
}

void cancelEditor(TfrmCadUsuario& e) {
  ScriptedDialogs dialogs;
  dialogs.expectMessage(QStringLiteral("Deseja realmente cancelar as alterações?"),
                        pf::MsgButton::Yes);
  QTest::mouseClick(e.bbtCancel, Qt::LeftButton);
  EXPECT_FALSE(e.isVisible());
}

// The other workstation, run by the tests below in a process of its own: MARCIA edits
// ROAD_EDITED, checks ROAD_ROUTINE and saves. With ROAD_HOLD it stops in the middle of
// its save, once the user's rows are rewritten and posted but not yet committed: it
// says HELD there and goes on after a line on stdin.
TEST(DISABLED_Workstation, EditsAUser) {
  const QString database = qEnvironmentVariable("ROAD_DATABASE");
  if (database.isEmpty()) GTEST_SKIP() << "run by the workstation tests";
  Program program(database, QStringLiteral("MARCIA"));
  ASSERT_TRUE(program.loggedIn());
  if (qEnvironmentVariableIsSet("ROAD_HOLD"))
    dmSenha->USUARIO->afterPost = [](pf::DataSet&) {
      std::cout << "HELD" << std::endl;
      std::string line;
      std::getline(std::cin, line);
    };
  editUser(program.window(), qEnvironmentVariableIntValue("ROAD_EDITED"),
           qEnvironmentVariable("ROAD_ROUTINE"), [&](TfrmCadUsuario& e) {
             pressSave(e);
             EXPECT_FALSE(e.isVisible());
           });
  std::cout << "SAVED" << std::endl;
}

class Workstations : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new QTemporaryDir;
    // The server may run as another user: let it write here.
    QFile::setPermissions(folder_->path(), QFileDevice::Permissions(0x7777));
  }
  static void TearDownTestSuite() {
    delete folder_;
    folder_ = nullptr;
  }
  static void drop(const QString& name) {
    try {
      Reader reader(name);
      reader.database().dropDatabase();
    } catch (...) {
    }
  }
  void SetUp() override {
    // Each test on a database of its own.
    const QString path = QDir(folder_->path())
                             .filePath(QStringLiteral("%1.fdb").arg(
                                 ::testing::UnitTest::GetInstance()->current_test_info()->name()));
    QFile::remove(path);
    database_ = testing_support::testServer() + u':' + path;
    createDemoDatabase(database_);
  }
  void TearDown() override { drop(database_); }

  // Starts the other workstation.
  void startOther(QProcess& p, int edited, const QString& routine, bool hold) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("ROAD_DATABASE", database_);
    env.insert("ROAD_EDITED", QString::number(edited));
    env.insert("ROAD_ROUTINE", routine);
    if (hold) env.insert("ROAD_HOLD", "1");
    env.insert("HOME", QDir(folder_->path()).filePath("home"));
    p.setProcessEnvironment(env);
    p.start(QCoreApplication::applicationFilePath(),
            {"--gtest_also_run_disabled_tests", "--gtest_filter=DISABLED_Workstation.EditsAUser"});
    ASSERT_TRUE(p.waitForStarted(10000));
  }
  static void waitForLine(QProcess& p, const QByteArray& line) {
    QByteArray seen;
    while (!seen.contains(line)) {
      if (!p.waitForReadyRead(120000)) break;
      seen += p.readAllStandardOutput();
    }
    ASSERT_TRUE(seen.contains(line))
        << seen.toStdString() << p.readAllStandardError().toStdString();
  }
  static void finished(QProcess& p) {
    ASSERT_TRUE(p.waitForFinished(120000));
    const QByteArray out = p.readAllStandardOutput();
    EXPECT_EQ(p.exitCode(), 0) << out.toStdString() << p.readAllStandardError().toStdString();
  }

  QString database_;
  static QTemporaryDir* folder_;
};

QTemporaryDir* Workstations::folder_ = nullptr;

// The other workstation is in the middle of its save: this one's save meets the locked
// user and gets the lock-conflict message from the handler; the other's rights stand.
TEST_F(Workstations, SaveWhileTheOtherHoldsTheUserGetsTheLockConflict) {
  Reader reader(database_);
  const int jose = reader.userId("JOSE");
  const int razao = reader.routineId(8, QStringLiteral("Razão"));
  const int dre = reader.routineId(8, QStringLiteral("DRE"));
  ASSERT_TRUE(jose && razao && dre);

  QProcess other;
  startOther(other, jose, QStringLiteral("Razão"), true);
  waitForLine(other, "HELD");
  {
    Program program(database_, QStringLiteral("MARCIA"));
    ASSERT_TRUE(program.loggedIn());
    QString shown;
    editUser(program.window(), jose, QStringLiteral("DRE"), [&](TfrmCadUsuario& e) {
      ScriptedDialogs dialogs;
      dialogs.expectDialog("ClsErrorHandler", [&](QDialog& h) {
        shown = static_cast<TClsErrorHandler&>(h).memMensagem->toPlainText();
        return 1;
      });
      pressSave(e);
      EXPECT_TRUE(e.isVisible()) << "the save did not go through";
      cancelEditor(e);
    });
    EXPECT_TRUE(shown.startsWith(
        QStringLiteral("Outra estação de trabalho está alterando este mesmo registro")))
        << shown.toStdString();
  }
  other.write("\n");
  other.closeWriteChannel();
  finished(other);
  const StoredRights stored = reader.rights(jose);
  EXPECT_EQ(stored.routines.count(razao), 1u) << testing::PrintToString(stored);
  EXPECT_EQ(stored.routines.count(dre), 0u) << testing::PrintToString(stored);
}

// The other workstation saved while this one's editor was open: this save stores
// nothing and says why; the other's rights stand.
TEST_F(Workstations, SaveAfterTheOtherSavedStoresNothing) {
  Reader reader(database_);
  const int jose = reader.userId("JOSE");
  const int razao = reader.routineId(8, QStringLiteral("Razão"));
  const int dre = reader.routineId(8, QStringLiteral("DRE"));
  ASSERT_TRUE(jose && razao && dre);
  Program program(database_, QStringLiteral("MARCIA"));
  ASSERT_TRUE(program.loggedIn());
  editUser(program.window(), jose, QStringLiteral("DRE"), [&](TfrmCadUsuario& e) {
    QProcess other;
    startOther(other, jose, QStringLiteral("Razão"), false);
    finished(other);
    ScriptedDialogs dialogs;
    dialogs.expectMessage(QStringLiteral("alteradas em outra estação de trabalho"));
    pressSave(e);
    EXPECT_TRUE(e.isVisible());
    cancelEditor(e);
  });
  const StoredRights stored = reader.rights(jose);
  EXPECT_EQ(stored.routines.count(razao), 1u) << testing::PrintToString(stored);
  EXPECT_EQ(stored.routines.count(dre), 0u) << testing::PrintToString(stored);
}

}  // namespace
}  // namespace road_test
