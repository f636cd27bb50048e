#pragma once
// A navigating record form of units over the table of the record-form tests: its edits
// bound to NOME and SIGLA, the users as a secondary dataset, and three orderings.

#include "RecordFormFixture.h"

#include "recordforms/CmAreaDBForm.h"
#include "recordforms/CmNavDBForm.h"

class TCmSpockEdit;

#include <memory>
#include <vector>

namespace recordforms_test {

class TfrmNavUnidade final : public TClsNavDBForm {
  Q_OBJECT
 public:
  // The form's datasets and its own transaction run on `database`.
  explicit TfrmNavUnidade(pf::Database* database, QWidget* owner = nullptr);
  ~TfrmNavUnidade() override;

  TCmDataSet* dsUnidade;
  pf::DataSource* srcUnidade;
  TCmDataSet* dsUsuario;
  QLineEdit* edtNome;
  QLineEdit* edtSigla;

 private:
  std::vector<std::unique_ptr<LineEditLink>> links_;
};

// Units with their name and abbreviation in the area, and an unbound lookup of another
// unit (its key shows in the edit).
class TfrmAreaUnidade final : public TClsAreaDBForm {
  Q_OBJECT
 public:
  explicit TfrmAreaUnidade(pf::Database* database, QWidget* owner = nullptr);

  TCmDataSet* dsUnidade;
  pf::DataSource* srcUnidade;
  TCmDataSet* dsLookUp;
  TCmSpockEdit* edtNome;
  TCmSpockEdit* edtSigla;
  TCmSpockEdit* edtOutra;
};

class NavFormTest : public RecordFormTest {
 protected:
  // Shown, active and with its secondary dataset open.
  std::unique_ptr<TfrmNavUnidade> openNav(pf::Database* database = nullptr);
  // Shown without waiting for anything.
  static void show(TClsNavDBForm& form);
};

}  // namespace recordforms_test
