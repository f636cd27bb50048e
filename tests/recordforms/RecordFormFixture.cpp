/*
 * Holds the pieces the record-form tests share. LineEditLink is a data link that copies one field
 * into a QLineEdit and copies typed text back. TUnidadeRules checks NOME and SIGLA, and the
 * UNIDADE setup and seed statements sit beside it. TfrmUnidade is a custom form with its own
 * read-committed transaction and Ctrl+N and Ctrl+L actions. RecordFormTest builds the schema, a
 * logged-in module and a second connection per test. Its helpers read a scalar as committed or
 * inside a given transaction, and type or send keys to the focused widget.
 */
#include "RecordFormFixture.h"

#include "dbmodule/DbModuleFixture.h"

#include "data/CmSQLGlobals.h"
#include "platform/ExceptionHook.h"
#include "platform/Sql.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

namespace recordforms_test {

// The lambda writes typed text into the field only when DataLink::edit() succeeds; otherwise the
// field is left as it was. Its context object is edit_, so the connection ends when the edit is
// destroyed.
LineEditLink::LineEditLink(QLineEdit* edit, QString fieldName, pf::DataSource* source)
    : edit_(edit), fieldName_(std::move(fieldName)) {
  setVisualControl(true);
  setDataSource(source);
  QObject::connect(edit_, &QLineEdit::textEdited, edit_, [this](const QString& text) {
    if (pf::Field* f = field(); f && DataLink::edit()) f->setText(text);
  });
}

// Answers null when there is no dataset, when it is closed, or when it has no such field. The
// other methods rely on this to do nothing in those cases.
pf::Field* LineEditLink::field() const {
  pf::DataSet* dataSet = this->dataSet();
  return dataSet && dataSet->active() ? dataSet->findField(fieldName_) : nullptr;
}

// Sets the text only when it differs, so an unchanged field leaves the edit's cursor and selection
// alone. With no field, the edit is emptied.
void LineEditLink::show() {
  const pf::Field* f = field();
  const QString text = f ? f->text() : QString();
  if (edit_->text() != text) edit_->setText(text);
}

// A null argument triggers a refresh, and so does a change to this link's own field. Changes to
// other fields are ignored.
void LineEditLink::recordChanged(pf::Field* changed) {
  if (!changed || changed == field()) show();
}

// Copies the edit's text into the field only when it differs, so saving does not rewrite an
// unchanged value.
void LineEditLink::updateData() {
  if (pf::Field* f = field(); f && f->text() != edit_->text()) f->setText(edit_->text());
}

// Both rules test the trimmed string form of the value, so blanks alone count as missing.
TUnidadeRules::TUnidadeRules() {
  RegisterEval(QStringLiteral("NOME"), [](TEvalInfo& info, TCmErrors& errors) {
    if (EvalInfoAsString(info).trimmed().isEmpty())
      errors.AddError(QStringLiteral("< UNIDADE > - Falta digitar o nome"), {}, 1, 2,
                      QStringLiteral("NOME"), QStringLiteral("edtNome"), nullptr);
  });
  RegisterEval(QStringLiteral("SIGLA"), [](TEvalInfo& info, TCmErrors& errors) {
    if (EvalInfoAsString(info).trimmed().isEmpty())
      errors.AddError(QStringLiteral("< UNIDADE > - Sigla não informada"), {}, 2, 1,
                      QStringLiteral("SIGLA"), QStringLiteral("edtSigla"), nullptr);
  });
}

// Sets only the name, table, database and SQL. The caller attaches the transaction, captions and
// data source. Update and delete find the row by :OLD_ID.
void setUpUnidadeDataSet(TCmDataSet& dataSet, pf::Database* database) {
  dataSet.setObjectName(QStringLiteral("dsUnidade"));
  dataSet.setTableName(QStringLiteral("UNIDADE"));
  dataSet.setDatabase(database);
  dataSet.setSelectSql(QStringLiteral("select ID, NOME, SIGLA from UNIDADE order by ID"));
  dataSet.setInsertSql(
      QStringLiteral("insert into UNIDADE (ID, NOME, SIGLA) values (:ID, :NOME, :SIGLA)"));
  dataSet.setModifySql(
      QStringLiteral("update UNIDADE set NOME = :NOME, SIGLA = :SIGLA where ID = :OLD_ID"));
  dataSet.setDeleteSql(QStringLiteral("delete from UNIDADE where ID = :OLD_ID"));
}

TfrmUnidade::TfrmUnidade(pf::Database* database, QWidget* owner)
    : TClsCustomDBForm(owner),
      trUnidade(new pf::Transaction(this)),
      dsUnidade(new TCmDataSet(this)),
      srcUnidade(new pf::DataSource(this)),
      dsUsuario(new TCmDataSet(this)),
      edtNome(new QLineEdit(ClientArea())),
      edtSigla(new QLineEdit(ClientArea())),
      bbtNew1(new QAction(this)),
      bbtModify1(new QAction(this)) {
  setObjectName(QStringLiteral("frmCadastroDeUnidades"));
  trUnidade->setObjectName(QStringLiteral("trUnidade"));
  // The form works on this private transaction instead of the database's default one. Read
  // committed lets it see rows that other connections have committed.
  trUnidade->setParams(pf::Transaction::readCommittedParams());
  trUnidade->setDefaultDatabase(database);
  trUnidade->setDefaultAction(pf::TransactionAction::RollbackRetaining);
  setActiveTransaction(trUnidade);

  setUpUnidadeDataSet(*dsUnidade, database);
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

  // The new and change commands as the navigating form gives them.
  bbtNew1->setObjectName(QStringLiteral("bbtNew1"));
  bbtNew1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
  bbtModify1->setObjectName(QStringLiteral("bbtModify1"));
  bbtModify1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
  AddShortcutItem(bbtNew1);
  AddShortcutItem(bbtModify1);
  // The area opens only if the form still has an active dataset after NewRecord; the modify action
  // follows the same rule after EditRecord.
  connect(bbtNew1, &QAction::triggered, this, [this] {
    pf::guarded([this] {
      NewRecord();
      if (GetActiveDataSet()) SetAreaActive(true);
    });
  });
  connect(bbtModify1, &QAction::triggered, this, [this] {
    pf::guarded([this] {
      EditRecord();
      if (GetActiveDataSet()) SetAreaActive(true);
    });
  });

  CMEVALUATE->GetEvalClass = [](TEvalClass& evalClass) {
    evalClass = EvalClassOf<TUnidadeRules>();
  };
  SetActiveDataSource(srcUnidade);
  RegisterDataSets({dsUsuario});
  setUseIDPrimaryKey(true);
  SetCaptions(QStringLiteral("Unidade"), QStringLiteral("Unidades"), TKelvoGender::gnFemale);
}

TfrmUnidade::~TfrmUnidade() { links_.clear(); }

// EditModeEntered counts entries for the tests. OK and Cancel are enabled after the base runs and
// disabled again in LeaveEditMode, so the buttons follow edit mode.
void TfrmUnidade::EnterEditMode() {
  TClsCustomDBForm::EnterEditMode();
  ++EditModeEntered;
  bbtOk->setEnabled(true);
  bbtCancel->setEnabled(true);
}

void TfrmUnidade::LeaveEditMode() {
  TClsCustomDBForm::LeaveEditMode();
  bbtOk->setEnabled(false);
  bbtCancel->setEnabled(false);
}

// The unique index on NOME stops two units from sharing a name. The generator is set to 2, the
// highest seeded ID.
QStringList unidadeStatements() {
  return {
      "create table UNIDADE (ID integer not null primary key, NOME varchar(40), "
      "SIGLA varchar(5))",
      "create unique index IXU_UNIDADE_NOME on UNIDADE (NOME)",
      "create generator GEN_UNIDADE_ID",
      "insert into UNIDADE (ID, NOME, SIGLA) values (1, 'Metro', 'm')",
      "insert into UNIDADE (ID, NOME, SIGLA) values (2, 'Litro', 'l')",
      "set generator GEN_UNIDADE_ID to 2",
  };
}

void RecordFormTest::SetUp() {
  // The schema must exist before connectedModule logs in against USUARIO. The second connection
  // opens last.
  db_.exec(dbmodule_test::schemaStatements() + unidadeStatements());
  module_ = dbmodule_test::connectedModule(db_, logs_.path());
  ASSERT_TRUE(module_->LoggedIn());
  other_ = db_.connect();
}

// The second connection and the module are released first, ahead of the fixture's database member
// they depend on.
void RecordFormTest::TearDown() {
  other_.reset();
  module_.reset();
}

std::unique_ptr<TfrmUnidade> RecordFormTest::openForm(pf::Database* database) {
  auto form = std::make_unique<TfrmUnidade>(database ? database : module_->dbMain);
  form->ShowPlaced();
  QApplication::setActiveWindow(form.get());
  EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
  EXPECT_TRUE(QTest::qWaitFor([&] { return !form->Busy(); }));
  EXPECT_TRUE(form->dsUsuario->active());
  return form;
}

// Answers an invalid QVariant when no row comes back; otherwise it answers the first column of the
// first row. Nothing is committed here.
QVariant RecordFormTest::scalar(pf::Database* database, pf::Transaction* transaction,
                                const QString& text) {
  pf::Sql sql;
  sql.setDatabase(database);
  sql.setTransaction(transaction);
  sql.setSql(text);
  sql.execQuery();
  return sql.eof() ? QVariant() : sql.field(0).value();
}

// Reads through the second connection, so changes the form's transaction has not committed stay
// out of view.
QVariant RecordFormTest::committed(const QString& text) {
  return scalar(other_.get(), other_->defaultTransaction(), text);
}

// Runs on the transaction's own database, so the query sees that transaction's uncommitted
// changes.
QVariant RecordFormTest::inTransaction(pf::Transaction* transaction, const QString& text) {
  return scalar(transaction->defaultDatabase(), transaction, text);
}

// Selecting all first makes the typing replace the old text. Empty text is sent as a Delete key,
// since typing no characters would leave the old text in place. Real key events emit textEdited,
// which LineEditLink listens to.
void RecordFormTest::type(QLineEdit* edit, const QString& text) {
  edit->setFocus();
  edit->selectAll();
  if (text.isEmpty())
    QTest::keyClick(edit, Qt::Key_Delete);
  else
    QTest::keyClicks(edit, text);
}

// The key goes to the focused widget only if that widget belongs to the form's window; otherwise
// it goes to the form itself. A key therefore never lands in another window.
void RecordFormTest::keys(QWidget* form, int key, Qt::KeyboardModifiers modifiers) {
  QWidget* target = QApplication::focusWidget();
  QTest::keyClick(target && target->window() == form ? target : form, static_cast<Qt::Key>(key),
                  modifiers);
}

}  // namespace recordforms_test
