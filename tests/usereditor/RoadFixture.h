#pragma once
// The program started for real on a copy of the demonstration database: the start-up
// with the login of a demonstration user, the main window with the user editor wired
// in, and a connection of the test's own to read what was stored.

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <map>
#include <memory>
#include <ostream>
#include <utility>

#include "app/AcessosShell.h"
#include "app/MainMenu.h"
#include "platform/Database.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

class TfrmCadUsuario;
class QStandardItem;
class TPermissionCheckTree;

namespace road_test {

// Everyone's password in the demonstration set (ADMIN has none yet).
inline const QString kDemoPassword = QStringLiteral("1234");

// Makes a demonstration database with the database tool: a path, or "host:path".
void createDemoDatabase(const QString& name);

// A user's rights as stored: module -> TUDO ("" when null), routine -> STATUS.
struct StoredRights {
  std::map<int, QString> modules;
  std::map<int, int> routines;
  bool operator==(const StoredRights&) const = default;
};
void PrintTo(const StoredRights& rights, std::ostream* os);

// Reads a database on a connection of its own, as another workstation would.
class Reader {
 public:
  explicit Reader(const QString& database);
  int userId(const QString& login);
  // The routine of the module with this name.
  int routineId(int module, const QString& name);
  StoredRights rights(int userId);
  // The first column of each row, as text.
  QStringList column(const QString& select);
  void exec(const QString& statement);
  pf::Database& database() { return *db_; }

 private:
  std::unique_ptr<pf::Database> db_;
};

// The program as start-up makes it, logged in through the login rules.
class Program {
 public:
  Program(const QString& database, const QString& user, const QString& password = kDemoPassword);
  ~Program();
  bool loggedIn() const { return shell_ && !shell_->Aborted(); }
  TfrmMainForm& window() const { return *window_; }
  TAcessosShell& shell() const { return *shell_; }

 private:
  std::unique_ptr<TAcessosShell> shell_;
  TfrmMainForm* window_ = nullptr;
  int argc_ = 1;
  char program_[8] = "Acessos";
  char* argv_[2] = {program_, nullptr};
};

// Makes the window the active one, also on an X server without a window manager.
bool activate(QWidget& window);

// The node of the editor's tree whose text is `text`, under `parent` (null: anywhere).
QStandardItem* findNode(TPermissionCheckTree& tree, const QString& text,
                        QStandardItem* parent = nullptr);
// Selects the node and presses space on it, as the user checks a row.
void toggleWithSpace(TPermissionCheckTree& tree, QStandardItem* node);

// A fresh copy of the demonstration database for every test.
class Road : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  void SetUp() override;

  QString database_;
  QTemporaryDir dir_;
  static QTemporaryDir* templateDir_;
  static QString template_;
};

}  // namespace road_test
