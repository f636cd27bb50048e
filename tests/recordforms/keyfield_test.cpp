// The key-field check: the two questions answered both ways, and the early post through
// the form's post gate with its change-log row, in the form's transaction.
#include "LogFixture.h"

#include "recordforms/CmLogText.h"

#include "data/CmIBSQL.h"
#include "platform/Errors.h"

#include "datasets/Locale.h"
#include "forms/FormsTestSupport.h"
#include "support/ScriptedDialogs.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using pf::MsgButton;
using pf::MsgIcon;
using recordforms_test::committedLog;
using testing_support::ScriptedDialogs;

namespace {

const QString kEmptyKey = "O campo: Código não foi preenchido.\nDeseja tentar novamente?";
const QString kDuplicateMale = "Já existe  esse Produto cadastrado.\nDeseja tentar novamente ?";
const QString kDuplicateFemale = "Já existe  essa Peça cadastrada.\nDeseja tentar novamente ?";

class KeyField : public recordforms_test::LogSchemaSuite {
 protected:
  void SetUp() override {
    module_ = dbmodule_test::connectedModule(*db_, logs_.path());
    ASSERT_TRUE(module_->LoggedIn());
    transaction_.setDefaultDatabase(module_->dbMain);
    transaction_.setParams(testing_support::readCommittedParams());
    transaction_.startTransaction();
    products_ = recordforms_test::openProducts(module_->dbMain, &transaction_);
    // The form's post gate: in edit mode only the save command (EnabledPost) posts; the
    // change-log row goes into the record's transaction.
    products_->beforePost = [this](pf::DataSet& data) {
      if (areaActive_ && !enabledPost_) throw pf::Abort();
      module_->WriteUserLog(&transaction_, "Produtos - (12/12/2026)", "frmProduto",
                            PostLogText(&data, false),
                            data.fieldByName(QStringLiteral("ID"))->asInteger());
    };

    auto* layout = new QVBoxLayout(&window_);
    layout->addWidget(edtCodigo_ = new QLineEdit);
    layout->addWidget(btnNovo_ = new QPushButton(QStringLiteral("&Novo")));
    window_.show();
    QApplication::setActiveWindow(&window_);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
    btnNovo_->setFocus();
    edtCodigo_->setFocus();
  }
  void TearDown() override {
    products_.reset();
    if (transaction_.inTransaction()) transaction_.rollback();
  }

  TKeyFieldForm form(TKelvoGender gender = TKelvoGender::gnMale,
                     const QString& caption = QStringLiteral("Produto")) {
    TKeyFieldForm f;
    f.ActiveDataSet = products_.get();
    f.GenderCad = gender;
    f.CaptionSing = caption;
    f.CancelRecord = [this] {
      ++cancels_;
      products_->cancel();
      transaction_.rollbackRetaining();
    };
    f.SetAreaActive = [this](bool on) { areaActive_ = on; };
    f.SetPrePosted = [this](bool on) { prePosted_ = on; };
    f.SetEnabledPost = [this](bool on) { enabledPost_ = on; };
    return f;
  }
  void check(bool autoPost, const TKeyFieldForm& f) {
    RunKeyFieldCheck(f, edtCodigo_, products_->fieldByName(QStringLiteral("CODIGO")), btnNovo_,
                     autoPost);
  }
  void newProduct(const QString& code) {
    products_->append();
    products_->fieldByName(QStringLiteral("ID"))->setAsInteger(11);
    products_->fieldByName(QStringLiteral("CODIGO"))->setAsString(code);
    products_->fieldByName(QStringLiteral("NOME"))->setAsString(QStringLiteral("Novo"));
  }
  void editProduct(int id) {
    ASSERT_TRUE(products_->locate(QStringLiteral("ID"), id));
    products_->edit();
  }
  // What the form's own transaction sees.
  QStringList inTransaction(const QString& select) {
    TCmIBSQL sql;
    sql.setDatabase(module_->dbMain);
    sql.setTransaction(&transaction_);
    sql.ExecSQL(select);
    QStringList rows;
    for (; !sql.eof(); sql.next()) rows << sql.field(0).value().toString();
    return rows;
  }
  QStringList logInTransaction() {
    return inTransaction(QStringLiteral("select LOG from USUARIO_LOG order by ID"));
  }
  QWidget* focused() const { return QApplication::focusWidget(); }

  testing_support::BrazilianLocale locale_;
  QTemporaryDir logs_;
  std::unique_ptr<TClsDBDataModule> module_;
  pf::Transaction transaction_;
  std::unique_ptr<TCmDataSet> products_;
  QWidget window_;
  QLineEdit* edtCodigo_ = nullptr;
  QPushButton* btnNovo_ = nullptr;
  bool areaActive_ = true;
  bool prePosted_ = false;
  bool enabledPost_ = false;
  int cancels_ = 0;
};

TEST_F(KeyField, EmptyNewKeyAsksToTryAgain) {
  for (MsgButton answer : {MsgButton::Yes, MsgButton::No}) {
    SCOPED_TRACE(answer == MsgButton::Yes ? "Yes" : "No");
    areaActive_ = true;
    cancels_ = 0;
    newProduct(QString());
    // Each answer moves the focus away from where it is.
    (answer == MsgButton::Yes ? static_cast<QWidget*>(btnNovo_) : edtCodigo_)->setFocus();
    {
      ScriptedDialogs dialogs;
      dialogs.expectQuestion(kEmptyKey, answer, MsgIcon::Question, MsgButton::No);
      check(true, form());
      ASSERT_EQ(dialogs.shown().size(), 1u);
      EXPECT_EQ(dialogs.shown()[0].text, kEmptyKey);
      EXPECT_EQ(dialogs.shown()[0].title, "Confirmar");
    }
    if (answer == MsgButton::Yes) {
      EXPECT_EQ(products_->state(), pf::DataSetState::Insert);
      EXPECT_EQ(focused(), edtCodigo_);
      EXPECT_EQ(cancels_, 0);
      EXPECT_TRUE(areaActive_);
      products_->cancel();
    } else {
      EXPECT_EQ(cancels_, 1);
      EXPECT_EQ(products_->state(), pf::DataSetState::Browse);
      EXPECT_FALSE(areaActive_) << "edit mode left";
      EXPECT_EQ(focused(), btnNovo_);
    }
    EXPECT_FALSE(prePosted_);
    EXPECT_TRUE(logInTransaction().isEmpty()) << "nothing posted";
  }
}

TEST_F(KeyField, DuplicateKeyAsksToTryAgainWithTheRecordKindsGender) {
  struct Case {
    const char* name;
    TKelvoGender gender;
    QString caption;
    QString question;
    MsgButton answer;
  } cases[] = {
      {"male, Yes", TKelvoGender::gnMale, "Produto", kDuplicateMale, MsgButton::Yes},
      {"male, No", TKelvoGender::gnMale, "Produto", kDuplicateMale, MsgButton::No},
      {"female, Yes", TKelvoGender::gnFemale, "Peça", kDuplicateFemale, MsgButton::Yes},
      {"female, No", TKelvoGender::gnFemale, "Peça", kDuplicateFemale, MsgButton::No},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    areaActive_ = true;
    cancels_ = 0;
    newProduct(QStringLiteral("A1"));  // product 1's key
    (c.answer == MsgButton::Yes ? static_cast<QWidget*>(btnNovo_) : edtCodigo_)->setFocus();
    {
      ScriptedDialogs dialogs;
      dialogs.expectQuestion(c.question, c.answer, MsgIcon::Question, MsgButton::Yes);
      check(true, form(c.gender, c.caption));
      ASSERT_EQ(dialogs.shown().size(), 1u);
      EXPECT_EQ(dialogs.shown()[0].text, c.question);
      EXPECT_EQ(dialogs.shown()[0].title, "Confirmar");
    }
    if (c.answer == MsgButton::Yes) {
      EXPECT_EQ(products_->state(), pf::DataSetState::Insert);
      EXPECT_EQ(focused(), edtCodigo_);
      EXPECT_EQ(cancels_, 0);
      products_->cancel();
    } else {
      EXPECT_EQ(cancels_, 1);
      EXPECT_FALSE(areaActive_);
      EXPECT_EQ(focused(), btnNovo_);
    }
    EXPECT_TRUE(logInTransaction().isEmpty());
  }
}

TEST_F(KeyField, ChangedKeyOfAnEditedRecordIsCheckedToo) {
  struct Case {
    const char* name;
    int id;
    QString code;
    bool autoPost;
    QString question;
  } cases[] = {
      {"another record's key", 2, "A1", false, kDuplicateMale},
      {"emptied, with the early post", 1, "", true, kEmptyKey},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    editProduct(c.id);
    products_->fieldByName(QStringLiteral("CODIGO"))->setAsString(c.code);
    ScriptedDialogs dialogs;
    dialogs.expectMessage(c.question, MsgButton::Yes);
    check(c.autoPost, form());
    EXPECT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(products_->state(), pf::DataSetState::Edit);
    products_->cancel();
  }
}

TEST_F(KeyField, UnchangedKeyOfAnEditedRecordIsNotChecked) {
  // Product 1 holds its own key, which the duplicate query would count.
  editProduct(1);
  products_->fieldByName(QStringLiteral("NOME"))->setAsString(QStringLiteral("Pena"));
  {
    ScriptedDialogs dialogs;  // no question
    check(false, form());
  }
  EXPECT_EQ(products_->state(), pf::DataSetState::Edit);
  EXPECT_FALSE(prePosted_);
  EXPECT_TRUE(logInTransaction().isEmpty());

  {
    ScriptedDialogs dialogs;
    check(true, form());  // only the early post
  }
  EXPECT_EQ(products_->state(), pf::DataSetState::Edit) << "back in edit state";
  EXPECT_TRUE(prePosted_);
  EXPECT_FALSE(enabledPost_);
  EXPECT_EQ(logInTransaction(), QStringList{"Modificado:|Nome:Caneta>>Pena."});
  EXPECT_EQ(inTransaction("select NOME from PRODUTO where ID = 1"), QStringList{"Pena"});
}

TEST_F(KeyField, NewUniqueKeyIsPostedEarlyWithItsLogRow) {
  newProduct(QStringLiteral("N1"));
  {
    ScriptedDialogs dialogs;  // no question
    check(false, form());
  }
  EXPECT_EQ(products_->state(), pf::DataSetState::Insert) << "without AutoPost nothing happens";
  EXPECT_TRUE(logInTransaction().isEmpty());

  {
    ScriptedDialogs dialogs;
    check(true, form());
  }
  EXPECT_EQ(products_->state(), pf::DataSetState::Edit);
  EXPECT_TRUE(prePosted_);
  EXPECT_FALSE(enabledPost_) << "the save command is needed again";
  EXPECT_FALSE(products_->controlsDisabled());
  EXPECT_EQ(inTransaction("select CODIGO from PRODUTO where ID = 11"), QStringList{"N1"});
  EXPECT_EQ(logInTransaction(),
            QStringList{"Registro Inserido|ID:11>>11|Código:N1>>N1|Nome:Novo>>Novo."});
  EXPECT_TRUE(committedLog(*db_).empty()) << "left for the form to commit with the record";

  // Further typing stays under the gate: a post without the save command is refused.
  products_->fieldByName(QStringLiteral("NOME"))->setAsString(QStringLiteral("Novo 2"));
  EXPECT_THROW(products_->post(), pf::Abort);

  transaction_.commitRetaining();
  const auto rows = committedLog(*db_);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].formName, "frmProduto");
  EXPECT_EQ(rows[0].tableId.toInt(), 11);
  EXPECT_EQ(rows[0].tela, "Produtos");
  products_->cancel();
  db_->exec({"delete from PRODUTO where ID = 11", "delete from USUARIO_LOG"});
}

TEST_F(KeyField, FailedEarlyPostLeavesTheRecordBeingInserted) {
  newProduct(QStringLiteral("N2"));
  products_->fieldByName(QStringLiteral("ESTOQUE"))->setAsInteger(-1);  // breaks a check
  ScriptedDialogs dialogs;
  EXPECT_THROW(check(true, form()), pf::DatabaseError);
  EXPECT_EQ(products_->state(), pf::DataSetState::Insert);
  EXPECT_FALSE(enabledPost_) << "the gate is closed again";
  EXPECT_FALSE(products_->controlsDisabled()) << "the controls come back";
  EXPECT_TRUE(inTransaction("select ID from PRODUTO where ID = 11").isEmpty());
  products_->cancel();
}

TEST_F(KeyField, WithoutDataSetOrFieldBoundKeyItOnlySaysSo) {
  const QString text =
      "Propriedade ActiveDataSet não foi determinada, ou Controle Ativo não é CmSpockCustom";
  newProduct(QString());
  TKeyFieldForm noDataSet = form();
  noDataSet.ActiveDataSet = nullptr;
  ScriptedDialogs dialogs;
  dialogs.expectMessage(text).expectMessage(text);
  RunKeyFieldCheck(noDataSet, edtCodigo_, products_->fieldByName(QStringLiteral("CODIGO")),
                   btnNovo_, true);
  RunKeyFieldCheck(form(), edtCodigo_, nullptr, btnNovo_, true);
  EXPECT_EQ(dialogs.shownTexts(), (QStringList{text, text}));
  EXPECT_EQ(products_->state(), pf::DataSetState::Insert);
  EXPECT_EQ(cancels_, 0);
  products_->cancel();
}

}  // namespace
