#pragma once
// A record form of units (table UNIDADE, key ID from GEN_UNIDADE_ID, unique NOME) on a
// throw-away database with the audit and parameter tables, a database module logged in
// as ADMIN in module 3, and a second connection that sees only committed rows.

#include "recordforms/CmCustomDBForm.h"

#include "data/CmDataSet.h"
#include "login/CmDBDataModule.h"
#include "platform/DataSource.h"
#include "platform/Database.h"
#include "platform/Transaction.h"

#include "support/ScriptedDialogs.h"
#include "support/TestDb.h"

#include <QLineEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace recordforms_test {

// Carries a field's value to a line edit and typing back into the field.
class LineEditLink final : public pf::DataLink {
 public:
  LineEditLink(QLineEdit* edit, QString fieldName, pf::DataSource* source);

 protected:
  void activeChanged() override { show(); }
  void recordChanged(pf::Field* field) override;
  void updateData() override;

 private:
  pf::Field* field() const;
  void show();

  QLineEdit* edit_;
  QString fieldName_;
  bool showing_ = false;
};

// NOME must be typed (an error); a missing SIGLA is a warning.
class TUnidadeRules final : public TEvalObj {
 public:
  TUnidadeRules();
};

class TfrmUnidade final : public TClsCustomDBForm {
  Q_OBJECT
 public:
  // The form's datasets run on `database`; its transaction is its own.
  explicit TfrmUnidade(pf::Database* database, QWidget* owner = nullptr);
  ~TfrmUnidade() override;

  pf::Transaction* trUnidade;
  TCmDataSet* dsUnidade;
  pf::DataSource* srcUnidade;
  TCmDataSet* dsUsuario;  // a secondary dataset of the screen
  QLineEdit* edtNome;
  QLineEdit* edtSigla;
  QAction* bbtNew1;
  QAction* bbtModify1;

  int RecordChanges = 0;
  int EditModeEntered = 0;

  using TClsSpockDBForm::setDataOpened;
  using TClsSpockDBForm::setLogOwner;

 protected:
  void EnterEditMode() override;
  void LeaveEditMode() override;
  void RecordChanged() override { ++RecordChanges; }

 private:
  std::vector<std::unique_ptr<LineEditLink>> links_;
};

// UNIDADE with Metro (1) and Litro (2); the generator stands at 2.
QStringList unidadeStatements();

// A dataset "dsUnidade" over UNIDADE (ID, NOME, SIGLA) with its insert, update and delete
// statements, ordered by ID.
void setUpUnidadeDataSet(TCmDataSet& dataSet, pf::Database* database);

class RecordFormTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A form on the module's connection (or another one), shown and with all its
  // datasets open.
  std::unique_ptr<TfrmUnidade> openForm(pf::Database* database = nullptr);

  // A value read on the second connection: committed rows only.
  QVariant committed(const QString& sql);
  // A value read in the form's own transaction.
  static QVariant inTransaction(pf::Transaction* transaction, const QString& sql);
  static QVariant scalar(pf::Database* database, pf::Transaction* transaction, const QString& sql);

  // Types into the edit as a user does (an empty text clears it).
  static void type(QLineEdit* edit, const QString& text);
  // A key as the user presses it: to the focused control of the form.
  static void keys(QWidget* form, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

  testing_support::TempDatabase db_;
  QTemporaryDir logs_;
  std::unique_ptr<TClsDBDataModule> module_;
  std::unique_ptr<pf::Database> other_;
};

}  // namespace recordforms_test
