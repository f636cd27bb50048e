// Reading any row of a dataset the way a grid does: without moving the cursor, without
// a word to the controls or the events, without posting an edit.

#include "Locale.h"
#include "Recorder.h"
#include "support/TestDb.h"

#include "data/CmDataSet.h"
#include "data/CmMemoryData.h"
#include "platform/DataSource.h"
#include "platform/Errors.h"
#include "platform/SqlDataSet.h"

#include <gtest/gtest.h>

#include <functional>

using pf::ActiveRow;
using pf::DataSetState;
using testing_support::BrazilianLocale;
using testing_support::RecordingLink;
using testing_support::TempDatabase;

namespace {

// PESSOA with five rows through the framework dataset, a calculated label, a display
// handler that reads another field, and a link and every event written down.
class RowReads : public ::testing::Test {
 protected:
  void SetUp() override {
    tmp_.exec({
        "create table PESSOA (ID integer not null primary key, NOME varchar(40), "
        "SALDO numeric(15,2), ATIVO char(1))",
        "insert into PESSOA values (1, 'ANA', 10.5, 'T')",
        "insert into PESSOA values (2, 'BIA', 20, 'F')",
        "insert into PESSOA values (3, 'CAIO', null, 'T')",
        "insert into PESSOA values (4, 'DANI', 40.25, null)",
        "insert into PESSOA values (5, 'EVA', 50, 'F')",
    });
    db_ = tmp_.connect();
    ds_.setObjectName("PESSOA");
    ds_.setDatabase(db_.get());
    ds_.setSelectSql("select * from PESSOA order by ID");
    ds_.setInsertSql("insert into PESSOA values (:ID, :NOME, :SALDO, :ATIVO)");
    ds_.setModifySql(
        "update PESSOA set NOME = :NOME, SALDO = :SALDO, ATIVO = :ATIVO where ID = :OLD_ID");
    ds_.setDeleteSql("delete from PESSOA where ID = :OLD_ID");
    ds_.addField("ROTULO", pf::FieldType::String, 50, pf::FieldKind::Calculated);
    ds_.onCalcFields = [](pf::DataSet& d) {
      d.fieldByName("ROTULO")->setAsString(d.fieldByName("NOME")->asString() + u'/' +
                                           d.fieldByName("ID")->asString());
    };
    source_.setDataSet(&ds_);
    link_.setVisualControl(true);
    link_.setDataSource(&source_);
    const auto note = [this](const char* name) {
      return [this, name](pf::DataSet&) { fired_ << name; };
    };
    ds_.beforeScroll = note("beforeScroll");
    ds_.afterScroll = note("afterScroll");
    ds_.beforePost = note("beforePost");
    ds_.beforeCancel = note("beforeCancel");
    ds_.beforeEdit = note("beforeEdit");
    ds_.beforeInsert = note("beforeInsert");
    ds_.beforeDelete = note("beforeDelete");
    ds_.open();
    ds_.fieldByName("ATIVO")->onGetText = [](pf::Field& f, QString& text, bool) {
      const QString code = f.asString();
      text = code.isEmpty() ? QStringLiteral("?")
                            : f.dataSet()->fieldByName("NOME")->asString() + u':' + code;
    };
  }

  // The NOME, display text of SALDO, ROTULO and ATIVO text of every view row.
  QStringList viewRows() {
    QStringList rows;
    for (int r = 0; r < ds_.viewRowCount(); ++r) {
      ActiveRow row(ds_, r);
      rows << QStringList{ds_.fieldByName("NOME")->asString(),
                          ds_.fieldByName("SALDO")->displayText(),
                          ds_.fieldByName("ROTULO")->asString(),
                          ds_.fieldByName("ATIVO")->displayText()}
                  .join(u' ');
    }
    return rows;
  }
  void quiet() {
    link_.clear();
    fired_.clear();
  }
  void expectNothingTold() {
    EXPECT_TRUE(link_.events.isEmpty()) << link_.events.join(", ").toStdString();
    EXPECT_TRUE(fired_.isEmpty()) << fired_.join(", ").toStdString();
  }

  BrazilianLocale locale_;
  TempDatabase tmp_;
  std::unique_ptr<pf::Database> db_;
  TCmDataSet ds_;
  pf::DataSource source_;
  RecordingLink link_;
  QStringList fired_;
};

TEST_F(RowReads, AnyRowIsReadWhileTheCursorStays) {
  ds_.setRecNo(3);
  quiet();
  EXPECT_EQ(viewRows(),
            QStringList({"ANA 10,5 ANA/1 ANA:T", "BIA 20 BIA/2 BIA:F", "CAIO  CAIO/3 CAIO:T",
                         "DANI 40,25 DANI/4 ?", "EVA 50 EVA/5 EVA:F"}));
  expectNothingTold();
  EXPECT_EQ(ds_.recNo(), 3);
  EXPECT_EQ(ds_.currentViewRow(), 2);
  EXPECT_EQ(ds_.fieldByName("NOME")->asString(), "CAIO");

  // Nested reads come back to the outer row, and then to the cursor.
  {
    ActiveRow outer(ds_, 0);
    {
      ActiveRow inner(ds_, 4);
      EXPECT_EQ(ds_.fieldByName("NOME")->asString(), "EVA");
    }
    EXPECT_EQ(ds_.fieldByName("NOME")->asString(), "ANA");
    EXPECT_EQ(ds_.fieldByName("SALDO")->oldValue().toDouble(), 10.5);
  }
  EXPECT_EQ(ds_.fieldByName("NOME")->asString(), "CAIO");
  expectNothingTold();
}

TEST_F(RowReads, TheRowBeingEditedShowsItsEditsAndIsNotPosted) {
  ds_.setRecNo(2);
  ds_.edit();
  ds_.fieldByName("NOME")->setAsString("BEATRIZ");
  ds_.fieldByName("SALDO")->setAsFloat(21.5);
  quiet();
  EXPECT_EQ(viewRows(),
            QStringList({"ANA 10,5 ANA/1 ANA:T", "BEATRIZ 21,5 BEATRIZ/2 BEATRIZ:F",
                         "CAIO  CAIO/3 CAIO:T", "DANI 40,25 DANI/4 ?", "EVA 50 EVA/5 EVA:F"}));
  expectNothingTold();
  EXPECT_EQ(ds_.state(), DataSetState::Edit);
  EXPECT_TRUE(ds_.modified());
  {
    // The edited row keeps its old values apart; another row has only its own.
    ActiveRow edited(ds_, 1);
    EXPECT_EQ(ds_.fieldByName("NOME")->oldValue().toString(), "BIA");
    ActiveRow other(ds_, 3);
    EXPECT_EQ(ds_.fieldByName("NOME")->oldValue().toString(), "DANI");
  }
  EXPECT_EQ(ds_.fieldByName("NOME")->oldValue().toString(), "BIA");
  ds_.cancel();
  EXPECT_EQ(viewRows()[1], "BIA 20 BIA/2 BIA:F");
}

TEST_F(RowReads, TheRowBeingInsertedSitsWhereTheInsertIs) {
  const pf::Bookmark dani = [&] {
    ds_.setRecNo(4);
    return ds_.bookmark();
  }();
  ds_.setRecNo(3);
  ds_.insert();
  ds_.fieldByName("ID")->setAsInteger(6);
  ds_.fieldByName("NOME")->setAsString("FABIO");
  ds_.fieldByName("ATIVO")->setAsString("T");
  quiet();
  ASSERT_EQ(ds_.viewRowCount(), 6);
  EXPECT_EQ(ds_.recordCount(), 5);
  EXPECT_EQ(ds_.currentViewRow(), 2);
  EXPECT_EQ(viewRows(),
            QStringList({"ANA 10,5 ANA/1 ANA:T", "BIA 20 BIA/2 BIA:F", "FABIO  FABIO/6 FABIO:T",
                         "CAIO  CAIO/3 CAIO:T", "DANI 40,25 DANI/4 ?", "EVA 50 EVA/5 EVA:F"}));
  EXPECT_TRUE(ds_.viewRowBookmark(2).isNull());
  EXPECT_EQ(ds_.viewRowBookmark(4), dani);
  EXPECT_TRUE(ds_.viewRowBookmark(6).isNull());
  expectNothingTold();
  EXPECT_EQ(ds_.state(), DataSetState::Insert);

  // Posted, the new row stays in its place; the bookmarks still find their records.
  ds_.post();
  EXPECT_EQ(ds_.viewRowCount(), 6);
  EXPECT_EQ(ds_.viewRowBookmark(4), dani);
  EXPECT_EQ(viewRows()[2], "FABIO  FABIO/6 FABIO:T");

  // Appended: after the last row.
  ds_.append();
  ds_.fieldByName("NOME")->setAsString("GIL");
  EXPECT_EQ(ds_.currentViewRow(), 6);
  EXPECT_EQ(viewRows().last(), "GIL  GIL/ ?");
  ds_.cancel();
  EXPECT_EQ(ds_.viewRowCount(), 6);
}

TEST_F(RowReads, AnInsertIntoAnEmptyDataSetIsItsOnlyRow) {
  ds_.close();
  ds_.setSelectSql("select * from PESSOA where ID < 0");
  ds_.open();
  EXPECT_EQ(ds_.viewRowCount(), 0);
  EXPECT_EQ(ds_.currentViewRow(), -1);
  ds_.insert();
  ds_.fieldByName("NOME")->setAsString("HUGO");
  EXPECT_EQ(ds_.viewRowCount(), 1);
  EXPECT_EQ(ds_.currentViewRow(), 0);
  EXPECT_EQ(viewRows(), QStringList({"HUGO  HUGO/ ?"}));
  ds_.cancel();
  EXPECT_EQ(ds_.viewRowCount(), 0);
}

TEST_F(RowReads, WhatAReadRefuses) {
  ds_.setRecNo(2);
  ds_.edit();
  ds_.fieldByName("NOME")->setAsString("X");
  quiet();
  const auto refused = [&](const char* what, const std::function<void()>& action) {
    ActiveRow row(ds_, 0);
    EXPECT_THROW(action(), pf::Error) << what;
    EXPECT_EQ(ds_.fieldByName("NOME")->asString(), "ANA") << what;
  };
  refused("set a field", [&] { ds_.fieldByName("NOME")->setAsString("Y"); });
  refused("post", [&] { ds_.post(); });
  refused("cancel", [&] { ds_.cancel(); });
  refused("close", [&] { ds_.close(); });
  refused("delete", [&] { ds_.remove(); });
  EXPECT_THROW(ActiveRow(ds_, -1), pf::Error);
  EXPECT_THROW(ActiveRow(ds_, 5), pf::Error);
  // Refused before anything is told.
  expectNothingTold();
  EXPECT_EQ(ds_.state(), DataSetState::Edit);
  EXPECT_EQ(ds_.fieldByName("NOME")->asString(), "X");
  EXPECT_EQ(ds_.recNo(), 2);
  ds_.post();
  EXPECT_EQ(viewRows()[1], "X 20 X/2 X:F");

  ds_.close();
  EXPECT_THROW(ActiveRow(ds_, 0), pf::Error);
  EXPECT_EQ(ds_.viewRowCount(), 0);
}

// Each step runs on the same dataset, in order; the version must change exactly when
// rows come, go or move.
TEST_F(RowReads, TheRowsVersionChangesOnlyWhenRowsComeGoOrMove) {
  struct Step {
    const char* what;
    std::function<void()> run;
    bool changes;
    int viewRows;
  };
  pf::Field* nome = ds_.fieldByName("NOME");
  const Step steps[] = {
      {"next", [&] { ds_.next(); }, false, 5},
      {"last", [&] { ds_.last(); }, false, 5},
      {"locate", [&] { ds_.locate("NOME", "BIA"); }, false, 5},
      {"edit", [&] { ds_.edit(); }, false, 5},
      {"set a value", [&] { nome->setAsString("BEA"); }, false, 5},
      {"post an edit", [&] { ds_.post(); }, false, 5},
      {"cancel an edit",
       [&] {
         ds_.edit();
         nome->setAsString("Z");
         ds_.cancel();
       },
       false, 5},
      {"insert", [&] { ds_.insert(); }, true, 6},
      {"set a new value",
       [&] {
         ds_.fieldByName("ID")->setAsInteger(7);
         nome->setAsString("NOVO");
       },
       false, 6},
      {"post an insert", [&] { ds_.post(); }, true, 6},
      {"append", [&] { ds_.append(); }, true, 7},
      {"cancel an insert", [&] { ds_.cancel(); }, true, 6},
      {"delete", [&] { ds_.remove(); }, true, 5},
      {"refresh all", [&] { ds_.refresh(); }, true, 5},
      {"re-read the current record",
       [&] {
         ds_.setRefreshSql("select * from PESSOA where ID = :ID");
         ds_.refreshRecord();
         ds_.refresh();
       },
       false, 5},
      {"order by another field",
       [&] {
         ds_.close();
         ds_.setOrderByFields("PESSOA.NOME DESC");
         ds_.open();
       },
       true, 5},
      {"go to a remembered ID", [&] { ds_.setCurrentID(3); }, false, 5},
      {"close", [&] { ds_.close(); }, true, 0},
      {"open", [&] { ds_.open(); }, true, 5},
  };
  for (const Step& s : steps) {
    const quint64 before = ds_.rowsVersion();
    s.run();
    EXPECT_EQ(ds_.rowsVersion() != before, s.changes) << s.what;
    EXPECT_EQ(ds_.viewRowCount(), s.viewRows) << s.what;
  }
}

// A detail follows its master by reopening: its rows change, the master's do not.
TEST_F(RowReads, ADetailsRowsChangeWhenItsMasterMoves) {
  tmp_.exec({"create table FONE (PESSOAID integer not null, NUMERO varchar(20) not null)",
             "insert into FONE values (1, '111')", "insert into FONE values (1, '112')",
             "insert into FONE values (2, '221')"});
  ds_.close();
  db_->defaultTransaction()->commit();
  ds_.open();
  pf::SqlDataSet phones;
  phones.setDatabase(db_.get());
  phones.setSelectSql("select * from FONE where PESSOAID = :ID order by NUMERO");
  phones.setDataSource(&source_);
  phones.open();
  EXPECT_EQ(phones.viewRowCount(), 2);

  const quint64 master = ds_.rowsVersion();
  const quint64 detail = phones.rowsVersion();
  ds_.next();
  EXPECT_EQ(ds_.rowsVersion(), master);
  EXPECT_NE(phones.rowsVersion(), detail);
  ASSERT_EQ(phones.viewRowCount(), 1);
  ActiveRow row(phones, 0);
  EXPECT_EQ(phones.fieldByName("NUMERO")->asString(), "221");
}

TEST(MemoryRowReads, SortingAndEmptyingChangeTheRowsVersion) {
  TCmMemoryData table;
  table.addField("NOME", pf::FieldType::String, 20);
  table.open();
  for (const char* n : {"c", "a", "b"}) {
    table.append();
    table.fieldByName("NOME")->setAsString(n);
    table.post();
  }
  quint64 version = table.rowsVersion();
  table.first();
  table.next();
  EXPECT_EQ(table.rowsVersion(), version);

  table.sortOnFields("NOME");
  EXPECT_NE(table.rowsVersion(), version);
  QStringList sorted;
  for (int r = 0; r < table.viewRowCount(); ++r) {
    ActiveRow row(table, r);
    sorted << table.fieldByName("NOME")->asString();
  }
  EXPECT_EQ(sorted, QStringList({"a", "b", "c"}));

  version = table.rowsVersion();
  table.emptyTable();
  EXPECT_NE(table.rowsVersion(), version);
  EXPECT_EQ(table.viewRowCount(), 0);
}

}  // namespace
