/*
 * Builds the conversions child form for the child-form tests. A dataset over CONVERSAO is limited
 * to one unit by its UNIDADEID parameter. Two line edits are linked to DESCRICAO and FATOR, and
 * the form's evaluator gets TConversaoRules through GetEvalClass. ChildFormTest::SetUp loads the
 * unit and conversion tables before it connects the module. openChild shows a child under a given
 * owner and waits until that child is active and no longer busy.
 */
#include "ChildFormFixture.h"

#include "dbmodule/DbModuleFixture.h"

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>

namespace recordforms_test {

// Each rule trims the field's string form before testing it, so a value of spaces alone counts as
// missing. The message, field name and edit name passed to AddError tie the error to this field
// and its edit.
TConversaoRules::TConversaoRules() {
  RegisterEval(QStringLiteral("DESCRICAO"), [](TEvalInfo& info, TCmErrors& errors) {
    if (EvalInfoAsString(info).trimmed().isEmpty())
      errors.AddError(QStringLiteral("< CONVERSAO > - Falta digitar a descrição"), {}, 1, 2,
                      QStringLiteral("DESCRICAO"), QStringLiteral("edtDescricao"), nullptr);
  });
  // FATOR is an integer column, and this rule checks only its text form for emptiness.
  RegisterEval(QStringLiteral("FATOR"), [](TEvalInfo& info, TCmErrors& errors) {
    if (EvalInfoAsString(info).trimmed().isEmpty())
      errors.AddError(QStringLiteral("< CONVERSAO > - Fator não informado"), {}, 2, 1,
                      QStringLiteral("FATOR"), QStringLiteral("edtFator"), nullptr);
  });
}

TfrmConversao::TfrmConversao(pf::Database* database, int unidadeId, QWidget* owner)
    : TClsNavChildDBForm(owner),
      dsConversao(new TCmDataSet(this)),
      srcConversao(new pf::DataSource(this)),
      edtDescricao(new QLineEdit(ClientArea())),
      edtFator(new QLineEdit(ClientArea())) {
  setObjectName(QStringLiteral("frmConversoes"));
  dsConversao->setObjectName(QStringLiteral("dsConversao"));
  dsConversao->setTableName(QStringLiteral("CONVERSAO"));
  dsConversao->setDatabase(database);
  // The select binds :UNIDADEID, so the child only ever lists the conversions of one unit. The
  // parameter is set on the next statement, before any open.
  dsConversao->setSelectSql(
      QStringLiteral("select ID, UNIDADEID, DESCRICAO, FATOR from CONVERSAO "
                     "where UNIDADEID = :UNIDADEID order by ID"));
  dsConversao->setParam(QStringLiteral("UNIDADEID"), unidadeId);
  // The insert writes UNIDADEID as well. onNewRecord fills it, because the column is not null and
  // the edits never touch it.
  dsConversao->setInsertSql(
      QStringLiteral("insert into CONVERSAO (ID, UNIDADEID, DESCRICAO, FATOR) "
                     "values (:ID, :UNIDADEID, :DESCRICAO, :FATOR)"));
  // Update and delete find the row by :OLD_ID, the ID as it was read. The update leaves ID and
  // UNIDADEID untouched, so an edit cannot move a conversion to another unit.
  dsConversao->setModifySql(
      QStringLiteral("update CONVERSAO set DESCRICAO = :DESCRICAO, FATOR = :FATOR "
                     "where ID = :OLD_ID"));
  dsConversao->setDeleteSql(QStringLiteral("delete from CONVERSAO where ID = :OLD_ID"));
  // Runs after each open. It hides the key and the unit, which the user never edits, and sets the
  // captions of the two visible columns.
  dsConversao->afterOpen = [](pf::DataSet& dataSet) {
    dataSet.fieldByName(QStringLiteral("ID"))->setVisible(false);
    dataSet.fieldByName(QStringLiteral("UNIDADEID"))->setVisible(false);
    dataSet.fieldByName(QStringLiteral("DESCRICAO"))->setDisplayLabel(QStringLiteral("Descrição"));
    dataSet.fieldByName(QStringLiteral("FATOR"))->setDisplayLabel(QStringLiteral("Fator"));
  };
  // unidadeId is captured by value, so every new record gets the unit this form was built for. For
  // example, a child built for Metro stamps 1.
  dsConversao->onNewRecord = [unidadeId](pf::DataSet& dataSet) {
    dataSet.fieldByName(QStringLiteral("UNIDADEID"))->setAsInteger(unidadeId);
  };
  srcConversao->setDataSet(dsConversao);

  edtDescricao->setObjectName(QStringLiteral("edtDescricao"));
  edtFator->setObjectName(QStringLiteral("edtFator"));
  auto* layout = new QVBoxLayout(ClientArea());
  layout->addWidget(edtDescricao);
  layout->addWidget(edtFator);
  layout->addStretch(1);
  links_.push_back(
      std::make_unique<LineEditLink>(edtDescricao, QStringLiteral("DESCRICAO"), srcConversao));
  links_.push_back(std::make_unique<LineEditLink>(edtFator, QStringLiteral("FATOR"), srcConversao));

  // The evaluator asks for its rules class through this callback. TConversaoRules is the answer,
  // so validation runs the DESCRICAO and FATOR checks above.
  CMEVALUATE->GetEvalClass = [](TEvalClass& evalClass) {
    evalClass = EvalClassOf<TConversaoRules>();
  };
  resize(420, 240);
  SetActiveDataSource(srcConversao);
  setUseIDPrimaryKey(true);
  SetCaptions(QStringLiteral("Conversão"), QStringLiteral("Conversões"), TKelvoGender::gnFemale);
}

// The links are dropped in the destructor body. This happens before the base form's destruction
// deletes the edits and data source that the links point at.
TfrmConversao::~TfrmConversao() { links_.clear(); }

// The unique index is on (UNIDADEID, DESCRICAO). Two units may share a description, but one unit
// may not repeat one. The generator is set to 2, the highest seeded ID, so the next generated ID
// is 3.
QStringList conversaoStatements() {
  return {
      "create table CONVERSAO (ID integer not null primary key, UNIDADEID integer not null, "
      "DESCRICAO varchar(30), FATOR integer)",
      "create unique index IXU_CONVERSAO on CONVERSAO (UNIDADEID, DESCRICAO)",
      "create generator GEN_CONVERSAO_ID",
      "insert into CONVERSAO (ID, UNIDADEID, DESCRICAO, FATOR) values (1, 1, 'Centimetro', 100)",
      "insert into CONVERSAO (ID, UNIDADEID, DESCRICAO, FATOR) values (2, 1, 'Milimetro', 1000)",
      "set generator GEN_CONVERSAO_ID to 2",
  };
}

void ChildFormTest::SetUp() {
  // The three lists run as one batch in this order: the module schema, then units, then
  // conversions.
  db_.exec(dbmodule_test::schemaStatements() + unidadeStatements() + conversaoStatements());
  // module_ is logged in on the test database. other_ is a second connection that tests use to
  // read what has been committed.
  module_ = dbmodule_test::connectedModule(db_, logs_.path());
  ASSERT_TRUE(module_->LoggedIn());
  other_ = db_.connect();
}

// owner becomes the child's Qt parent while the returned unique_ptr also owns it. The caller must
// destroy the child before the owner, or the owner's deletion leaves the pointer dangling.
std::unique_ptr<TfrmConversao> ChildFormTest::openChild(TClsSpockDBForm* owner, int unidadeId) {
  auto child = std::make_unique<TfrmConversao>(module_->dbMain, unidadeId, owner);
  child->ShowPlaced();
  QApplication::setActiveWindow(child.get());
  EXPECT_TRUE(QTest::qWaitForWindowActive(child.get()));
  // The wait ends once the form stops reporting Busy. Until then its dataset may still be opening.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !child->Busy(); }));
  return child;
}

}  // namespace recordforms_test
