#pragma once
// A logged-in session on a small user and permission catalogue, with the user data
// module, and the user editor run through the dialog seam.
//
// Modules: CAIXA (1): Cadastros 101 [Clientes 102], Movimento 103;
//          BALANCO (8): Contas 201, Razão 202; USUÁRIOS (3) is never shown.
// Users:   1 ADMIN (holds module 3);
//          2 SUP, supervisor under ADMIN: CAIXA whole, BALANCO in part with Contas;
//          3 COLAB under SUP: CAIXA in part with Movimento;
//          4 OUTRO under SUP: BALANCO in part with Contas;
//          5 CHEFE, supervisor under SUP, with 6 NETO under him.

#include "app/CadUsuario.h"
#include "app/PermissionCheckTree.h"
#include "app/dtmSenha.h"
#include "login/CmDBDataModule.h"
#include "support/ScriptedDialogs.h"
#include "support/TestDb.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace usereditor_test {

QStringList schema();

// The node of a routine (routineId > 0) or of a module.
QStandardItem* nodeOf(TPermissionCheckTree& tree, int routineId, int moduleId = 0);

class UserEditorTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Logs in as the user and positions the user list on `current`, as the main window
  // leaves it before it opens the editor.
  void login(int userId, const QString& userName, int current);
  void logout();
  // Runs the editor modally; `drive` works on it while it is shown.
  void runEditor(bool inserting, const std::function<void(TfrmCadUsuario&)>& drive);

  // The rights of a user committed to the database: "M1:S", "M3:-", "R103:1".
  QStringList committedRights(int user) const;
  QVariant committed(const QString& select) const;

  testing_support::TempDatabase db_;
  std::unique_ptr<TClsDBDataModule> module_;
  std::unique_ptr<TdmSenha> senha_;
  std::unique_ptr<testing_support::ScriptedDialogs> dialogs_;
  bool editorShown_ = false;
};

}  // namespace usereditor_test
