/*
 * Builds two unit forms for the record-form tests. TfrmNavUnidade is a navigating form with line
 * edits linked to NOME and SIGLA, the users registered as a second dataset, and an ordering list.
 * TfrmAreaUnidade is an area form whose data-aware edits bind straight to the unit dataset, plus a
 * lookup edit over UNIDADE. Both take the dataset setup from setUpUnidadeDataSet and the captions
 * from labelUnidadeFields, and both point the form's own transaction at the given database.
 * NavFormTest::openNav shows the navigating form and waits until it is idle with the users open.
 */
#include "NavFormFixture.h"

#include "controls/CmArea.h"
#include "controls/CmSpockEdit.h"

#include <QApplication>
#include <QFormLayout>
#include <QTest>
#include <QVBoxLayout>

#include <tuple>

namespace recordforms_test {

namespace {

// The units' fields captioned as the forms show them.
void labelUnidadeFields(TCmDataSet& dataSet) {
  // Assigns afterOpen, replacing any handler already set, so the dataset must need no other
  // after-open step. The captions are reapplied on every open.
  dataSet.afterOpen = [](pf::DataSet& opened) {
    opened.fieldByName(QStringLiteral("NOME"))->setDisplayLabel(QStringLiteral("Nome"));
    opened.fieldByName(QStringLiteral("SIGLA"))->setDisplayLabel(QStringLiteral("Sigla"));
  };
}

}  // namespace

TfrmNavUnidade::TfrmNavUnidade(pf::Database* database, QWidget* owner)
    : TClsNavDBForm(owner),
      dsUnidade(new TCmDataSet(this)),
      srcUnidade(new pf::DataSource(this)),
      dsUsuario(new TCmDataSet(this)),
      edtNome(new QLineEdit(ClientArea())),
      edtSigla(new QLineEdit(ClientArea())) {
  setObjectName(QStringLiteral("frmCadastroDeUnidades"));
  // The inherited form transaction is pointed at the same database the datasets use.
  trNavDBForm->setDefaultDatabase(database);

  setUpUnidadeDataSet(*dsUnidade, database);
  labelUnidadeFields(*dsUnidade);
  srcUnidade->setDataSet(dsUnidade);

  dsUsuario->setObjectName(QStringLiteral("dsUsuario"));
  dsUsuario->setTableName(QStringLiteral("USUARIO"));
  dsUsuario->setDatabase(database);
  dsUsuario->setSelectSql(QStringLiteral("select ID, USUARIO from USUARIO order by ID"));

  edtNome->setObjectName(QStringLiteral("edtNome"));
  edtSigla->setObjectName(QStringLiteral("edtSigla"));
  auto* layout = new QVBoxLayout(ClientArea());
  layout->addWidget(edtNome);
  layout->addWidget(edtSigla);
  links_.push_back(std::make_unique<LineEditLink>(edtNome, QStringLiteral("NOME"), srcUnidade));
  links_.push_back(std::make_unique<LineEditLink>(edtSigla, QStringLiteral("SIGLA"), srcUnidade));

  CMEVALUATE->GetEvalClass = [](TEvalClass& evalClass) {
    evalClass = EvalClassOf<TUnidadeRules>();
  };
  SetActiveDataSource(srcUnidade);
  // Only dsUsuario is registered, and openNav expects it to be active once the form is no longer
  // busy.
  RegisterDataSets({dsUsuario});
  setUseIDPrimaryKey(true);
  // Three orderings, separated by semicolons and qualified with the table name. The last one sorts
  // SIGLA in descending order.
  setOrderFields(QStringLiteral("UNIDADE.ID;UNIDADE.NOME;UNIDADE.SIGLA desc"));
  SetCaptions(QStringLiteral("Unidade"), QStringLiteral("Unidades"), TKelvoGender::gnFemale);
}

// The links are dropped in the destructor body. This happens before the base form's destruction
// deletes the edits and the source they refer to.
TfrmNavUnidade::~TfrmNavUnidade() { links_.clear(); }

TfrmAreaUnidade::TfrmAreaUnidade(pf::Database* database, QWidget* owner)
    : TClsAreaDBForm(owner),
      dsUnidade(new TCmDataSet(this)),
      srcUnidade(new pf::DataSource(this)),
      dsLookUp(new TCmDataSet(this)),
      edtNome(new TCmSpockEdit(Area)),
      edtSigla(new TCmSpockEdit(Area)),
      edtOutra(new TCmSpockEdit(Area)) {
  setObjectName(QStringLiteral("frmAreaUnidade"));
  trNavDBForm->setDefaultDatabase(database);
  setUpUnidadeDataSet(*dsUnidade, database);
  labelUnidadeFields(*dsUnidade);
  srcUnidade->setDataSet(dsUnidade);
  dsLookUp->setObjectName(QStringLiteral("dsLookUp"));
  dsLookUp->setTableName(QStringLiteral("UNIDADE"));
  dsLookUp->setDatabase(database);
  dsLookUp->setSelectSql(QStringLiteral("select ID, NOME from UNIDADE order by ID"));

  auto* layout = new QFormLayout(Area);
  // Each tuple pairs an edit with its object name, field and row caption. The edits bind through
  // setDataSource and setDataField, so this form needs no LineEditLink.
  for (auto [edit, name, field, caption] : {std::tuple{edtNome, "edtNome", "NOME", "Nome:"},
                                            std::tuple{edtSigla, "edtSigla", "SIGLA", "Sigla:"}}) {
    edit->setObjectName(QString::fromLatin1(name));
    edit->setDataSource(srcUnidade);
    edit->setDataField(QString::fromLatin1(field));
    layout->addRow(QString::fromUtf8(caption), edit);
  }
  edtOutra->setObjectName(QStringLiteral("edtOutra"));
  // edtOutra gets no data source or data field, so choosing a unit in the lookup writes nothing
  // into the unit record. ID is the key and NOME is both result and shown column.
  edtOutra->setEditKind(TCmEditKind::ekLookup);
  edtOutra->setLookUpDataSet(dsLookUp);
  edtOutra->setLookUpKeyField(QStringLiteral("ID"));
  edtOutra->setLookUpResultField(QStringLiteral("NOME"));
  edtOutra->setLookUpShowFields(QStringLiteral("NOME"));
  edtOutra->setLookUpCaption(QStringLiteral("Outras Unidades"));
  layout->addRow(QStringLiteral("Outra unidade:"), edtOutra);

  SetActiveDataSource(srcUnidade);
  // Only the lookup dataset is registered with the form.
  RegisterDataSets({dsLookUp});
  setUseIDPrimaryKey(true);
  SetCaptions(QStringLiteral("Unidade"), QStringLiteral("Unidades"), TKelvoGender::gnFemale);
}

// The caller decides what to wait for next, since this only places, activates and checks
// activation.
void NavFormTest::show(TClsNavDBForm& form) {
  form.ShowPlaced();
  QApplication::setActiveWindow(&form);
  EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
}

std::unique_ptr<TfrmNavUnidade> NavFormTest::openNav(pf::Database* database) {
  // A null database means the module's main database. The form has no parent, so the unique_ptr is
  // its only owner.
  auto form = std::make_unique<TfrmNavUnidade>(database ? database : module_->dbMain);
  show(*form);
  // Busy must clear before dsUsuario is checked, because until then the form may still be opening
  // its data.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !form->Busy(); }));
  EXPECT_TRUE(form->dsUsuario->active());
  return form;
}

}  // namespace recordforms_test
