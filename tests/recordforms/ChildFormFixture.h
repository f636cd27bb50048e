#pragma once
// The conversions of a unit (table CONVERSAO: ID from GEN_CONVERSAO_ID, the unit in
// UNIDADEID, DESCRICAO unique per unit, FATOR) as the items of the navigating units form,
// edited in a child form that the units form owns.

#include "NavFormFixture.h"

#include "recordforms/CmNavChildDBForm.h"

#include <memory>
#include <vector>

namespace recordforms_test {

// DESCRICAO must be typed (an error); a missing FATOR is a warning.
class TConversaoRules final : public TEvalObj {
 public:
  TConversaoRules();
};

class TfrmConversao final : public TClsNavChildDBForm {
  Q_OBJECT
 public:
  // The conversions of the unit `unidadeId`, read with `database`.
  TfrmConversao(pf::Database* database, int unidadeId, QWidget* owner);
  ~TfrmConversao() override;

  TCmDataSet* dsConversao;
  pf::DataSource* srcConversao;
  QLineEdit* edtDescricao;
  QLineEdit* edtFator;

 private:
  std::vector<std::unique_ptr<LineEditLink>> links_;
};

// Metro (1) has Centimetro (1, 100) and Milimetro (2, 1000); Litro (2) has none. The
// generator stands at 2.
QStringList conversaoStatements();

class ChildFormTest : public NavFormTest {
 protected:
  void SetUp() override;
  // The child of `owner` over the conversions of `unidadeId`, shown, with its data open.
  std::unique_ptr<TfrmConversao> openChild(TClsSpockDBForm* owner, int unidadeId);
};

}  // namespace recordforms_test
