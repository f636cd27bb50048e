// The change-log texts of an insert, a change and a delete, for plain and child forms,
// over a real table of many column kinds.
#include "LogFixture.h"

#include "recordforms/CmLogText.h"

#include "datasets/Locale.h"
#include "forms/FormsTestSupport.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <gtest/gtest.h>

#include <functional>

using recordforms_test::openProducts;

namespace {

pf::Field& fld(pf::DataSet& data, const char* name) {
  return *data.fieldByName(QString::fromLatin1(name));
}

class LogTexts : public recordforms_test::LogSchemaSuite {
 protected:
  void SetUp() override {
    conn_ = db_->connect();
    transaction_.setDefaultDatabase(conn_.get());
    transaction_.setParams(testing_support::readCommittedParams());
    transaction_.startTransaction();
    products_ = openProducts(conn_.get(), &transaction_);
  }
  void TearDown() override {
    products_.reset();
    transaction_.rollback();
  }
  void goTo(int id) { ASSERT_TRUE(products_->locate(QStringLiteral("ID"), id)); }

  testing_support::BrazilianLocale locale_;
  std::unique_ptr<pf::Database> conn_;
  pf::Transaction transaction_;
  std::unique_ptr<TCmDataSet> products_;
};

TEST_F(LogTexts, PostedChangesAndInsertsListTheirFields) {
  using Change = std::function<void(pf::DataSet&)>;
  struct Case {
    const char* name;
    int id;  // 0: a new record
    Change change;
    QString list;  // empty: no text, no row
  } cases[] = {
      {"nothing changed", 1, [](pf::DataSet&) {}, ""},
      {"the same value typed again", 1,
       [](pf::DataSet& d) { fld(d, "NOME").setAsString("Caneta"); }, ""},
      {"a text", 1, [](pf::DataSet& d) { fld(d, "NOME").setAsString("Lápis"); },
       "|Nome:Caneta>>Lápis"},
      {"value to null", 1, [](pf::DataSet& d) { fld(d, "PESO").clear(); }, "|Peso:0,25>>"},
      {"numbers", 1,
       [](pf::DataSet& d) {
         fld(d, "PRECO").setAsFloat(99.9);
         fld(d, "ESTOQUE").setAsInteger(12);
       },
       "|Preço:1234,5>>99,9|Estoque:7>>12"},
      {"dates and times", 1,
       [](pf::DataSet& d) {
         fld(d, "VALIDADE").setValue(QDate(2027, 1, 1));
         fld(d, "HORARIO").setValue(QTime(17, 45, 30));
         fld(d, "CADASTRO").setValue(QDateTime(QDate(2026, 12, 13), QTime(0, 0)));
       },
       "|Validade:31/12/2026>>01/01/2027|Horário:08:05:00>>17:45:30"
       "|Cadastro:12/12/2026 10:30:15>>13/12/2026"},
      {"boolean and flag", 1,
       [](pf::DataSet& d) {
         fld(d, "ATIVO").setAsBoolean(false);
         fld(d, "SITUACAO").setAsString("F");
       },
       "|Ativo:True>>False|Situação:T>>F"},
      {"memo and blob: their contents", 1,
       [](pf::DataSet& d) {
         fld(d, "OBS").setAsString("nova");
         fld(d, "FOTO").setValue(QByteArray("xyz"));
       },
       "|Observação:linha 1\nlinha 2>>nova|Foto:abc>>xyz"},
      {"a hidden field is not listed", 1, [](pf::DataSet& d) { fld(d, "INTERNO").setAsInteger(6); },
       ""},
      {"fields in dataset order, not in the order changed", 1,
       [](pf::DataSet& d) {
         fld(d, "ESTOQUE").setAsInteger(8);
         fld(d, "CODIGO").setAsString("B1");
       },
       "|Código:A1>>B1|Estoque:7>>8"},
      {"null to value", 2,
       [](pf::DataSet& d) {
         fld(d, "NOME").setAsString("Régua");
         fld(d, "PRECO").setAsFloat(2.5);
         fld(d, "VALIDADE").setValue(QDate(2027, 2, 3));
         fld(d, "ATIVO").setAsBoolean(true);
       },
       "|Nome:>>Régua|Preço:>>2,5|Validade:>>03/02/2027|Ativo:>>True"},
      {"an empty text on a null field stays null", 2,
       [](pf::DataSet& d) { fld(d, "NOME").setAsString(""); }, ""},
      {"insert: each non-empty visible field", 0,
       [](pf::DataSet& d) {
         fld(d, "ID").setAsInteger(11);
         fld(d, "CODIGO").setAsString("N1");
         fld(d, "NOME").setAsString("Novo");
         fld(d, "PRECO").setAsFloat(10);
         fld(d, "ATIVO").setAsBoolean(false);
         fld(d, "INTERNO").setAsInteger(3);
       },
       "|ID:11>>11|Código:N1>>N1|Nome:Novo>>Novo|Preço:10>>10|Ativo:False>>False"},
      {"insert of an empty record", 0, [](pf::DataSet&) {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.id == 0) {
      products_->append();
    } else {
      goTo(c.id);
      products_->edit();
    }
    c.change(*products_);
    const bool inserting = c.id == 0;
    const QString plain = inserting ? "Registro Inserido" : "Modificado:";
    const QString child = inserting ? "Item Inserido:" : "Item Modificado:";
    EXPECT_EQ(PostLogText(products_.get(), false), c.list.isEmpty() ? "" : plain + c.list + ".");
    EXPECT_EQ(PostLogText(products_.get(), true), c.list.isEmpty() ? "" : child + c.list + ".");
    products_->cancel();
  }
}

TEST_F(LogTexts, DeletedRecordListsItsNonEmptyFields) {
  struct Case {
    const char* name;
    int id;
    bool idVisible;
    QString list;
  } cases[] = {
      {"a full record", 1, true,
       "|ID:1|Código:A1|Nome:Caneta|Preço:1234,5|Peso:0,25|Validade:31/12/2026"
       "|Horário:08:05:00|Cadastro:12/12/2026 10:30:15|Ativo:True|Situação:T"
       "|Observação:linha 1\nlinha 2|Foto:abc|Estoque:7"},
      {"nulls and the hidden field left out", 2, true, "|ID:2"},
      {"nothing to list: the prefix and the period", 2, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    goTo(c.id);
    fld(*products_, "ID").setVisible(c.idVisible);
    EXPECT_EQ(DeleteLogText(products_.get(), false), "Excluído:" + c.list + ".");
    EXPECT_EQ(DeleteLogText(products_.get(), true), "Item Excluído:" + c.list + ".");
  }
}

TEST_F(LogTexts, WithoutAnOpenDataSetThereIsNoText) {
  for (bool child : {false, true}) {
    EXPECT_EQ(PostLogText(nullptr, child), "");
    EXPECT_EQ(DeleteLogText(nullptr, child), "");
  }
  products_->close();
  EXPECT_EQ(PostLogText(products_.get(), false), "");
  EXPECT_EQ(DeleteLogText(products_.get(), false), "");
}

}  // namespace
