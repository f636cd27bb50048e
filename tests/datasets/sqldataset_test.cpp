/*
 * Exercises pf::SqlDataSet against a throwaway database. SetUp gives each test a fresh PESSOA/FONE
 * schema, a connection, and a dataset wired with select, insert, modify, delete and refresh
 * statements. Tests drive the dataset through open, edit, post, cancel and remove. They then check
 * both its in-memory state and what a second connection sees once the default transaction commits.
 * Further tests cover master/detail through a DataSource, locate, bookmarks, event order, links,
 * nested control disabling, transactions, own and calculated fields, select parameters and
 * read-only mode.
 */
#include "Locale.h"
#include "Recorder.h"
#include "support/TestDb.h"

#include "platform/DataSource.h"
#include "platform/Errors.h"
#include "platform/Sql.h"
#include "platform/SqlDataSet.h"

#include <gtest/gtest.h>

using pf::DataSetState;
using pf::LocateOption;
using testing_support::RecordingLink;
using testing_support::TempDatabase;

namespace {

// PESSOA with a unique name; FONE lists the phones of a PESSOA.
class SqlDataSetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The unique index on NOME is what makes a post fail in the unique-violation test; FONE's
    // two-column key lets one person hold several numbers.
    tmp_.exec({
        "create table PESSOA (ID integer not null primary key, NOME varchar(40), "
        "SALDO numeric(15,2), NASC date, ATIVO char(1))",
        "create unique index PESSOA_NOME on PESSOA (NOME)",
        "create table FONE (PESSOAID integer not null, NUMERO varchar(20) not null, "
        "primary key (PESSOAID, NUMERO))",
    });
    // The connection must exist before setUpPeople binds the dataset to it.
    db_ = tmp_.connect();
    people_ = std::make_unique<pf::SqlDataSet>();
    setUpPeople(*people_, db_.get());
  }
  void TearDown() override {
    // The dataset refers to db_, so it is released before the connection.
    people_.reset();
    db_.reset();
  }

  // Static so a test can configure a second dataset identically. Modify and delete find the row by
  // :OLD_ID, the key's old value, so an update may change ID itself; refresh rereads one row by
  // its current ID.
  static void setUpPeople(pf::SqlDataSet& ds, pf::Database* db) {
    ds.setObjectName("PESSOA");
    ds.setDatabase(db);
    ds.setSelectSql("select * from PESSOA order by ID");
    ds.setInsertSql(
        "insert into PESSOA (ID, NOME, SALDO, NASC, ATIVO) "
        "values (:ID, :NOME, :SALDO, :NASC, :ATIVO)");
    ds.setModifySql(
        "update PESSOA set ID = :ID, NOME = :NOME, SALDO = :SALDO, "
        "NASC = :NASC, ATIVO = :ATIVO where ID = :OLD_ID");
    ds.setDeleteSql("delete from PESSOA where ID = :OLD_ID");
    ds.setRefreshSql("select * from PESSOA where ID = :ID");
  }

  // IDs run 1, 2, 3 in list order, so seed({"ANA", "BRUNO"}) writes 1:ANA and 2:BRUNO with every
  // other column null; rows go in through tmp_, outside the dataset.
  void seed(const QStringList& names) {
    QStringList statements;
    int id = 0;
    for (const QString& n : names)
      statements
          << QStringLiteral("insert into PESSOA (ID, NOME) values (%1, '%2')").arg(++id).arg(n);
    tmp_.exec(statements);
  }

  // What another connection sees, committed: "ID:NOME" per row.
  QStringList committedRows() const {
    // A separate connection sees only committed rows, which is how tests tell
    // posted-but-uncommitted data from committed data.
    auto other = tmp_.connect();
    pf::Sql sql;
    sql.setDatabase(other.get());
    sql.setSql("select ID, NOME from PESSOA order by ID");
    sql.execQuery();
    QStringList rows;
    for (; !sql.eof(); sql.next())
      rows << QStringLiteral("%1:%2").arg(sql.field(0).asInteger()).arg(sql.field(1).asString());
    return rows;
  }

  // Collects one field from first to eof, then returns to the starting record by bookmark; with a
  // null bookmark the cursor is left at eof.
  QStringList names(pf::DataSet& ds, const QString& field = "NOME") {
    QStringList out;
    const pf::Bookmark here = ds.bookmark();
    for (ds.first(); !ds.eof(); ds.next()) out << ds.fieldByName(field)->asString();
    if (!here.isNull()) ds.gotoBookmark(here);
    return out;
  }

  // Writes through people_ go through this transaction unless a test gives the dataset another.
  pf::Transaction* tr() { return db_->defaultTransaction(); }

  TempDatabase tmp_;
  std::unique_ptr<pf::Database> db_;
  std::unique_ptr<pf::SqlDataSet> people_;
};

// Each change reaches other connections only after commitRetaining, which commits while the
// dataset stays open.
TEST_F(SqlDataSetTest, InsertEditCancelDeleteThroughATransaction) {
  pf::SqlDataSet& ds = *people_;
  ds.open();
  EXPECT_EQ(ds.state(), DataSetState::Browse);
  EXPECT_TRUE(ds.isEmpty());
  EXPECT_TRUE(ds.bof());
  EXPECT_TRUE(ds.eof());
  // Fields come in the select's column order.
  ASSERT_EQ(ds.fieldNames(), QStringList({"ID", "NOME", "SALDO", "NASC", "ATIVO"}));
  EXPECT_EQ(ds.fieldByName("NOME")->origin(), "PESSOA.NOME");
  EXPECT_EQ(ds.fieldByName("NOME")->size(), 40);
  // CHAR: a string of fixed length, its size in characters.
  EXPECT_EQ(ds.fieldByName("ATIVO")->dataType(), pf::FieldType::String);
  EXPECT_TRUE(ds.fieldByName("ATIVO")->fixedLength());
  EXPECT_EQ(ds.fieldByName("ATIVO")->size(), 1);
  EXPECT_FALSE(ds.fieldByName("NOME")->fixedLength());
  // numeric(15,2) is read as a BCD field.
  EXPECT_EQ(ds.fieldByName("SALDO")->dataType(), pf::FieldType::BCD);

  ds.append();
  EXPECT_EQ(ds.state(), DataSetState::Insert);
  ds.fieldByName("ID")->setAsInteger(1);
  ds.fieldByName("NOME")->setAsString("ANA");
  ds.fieldByName("SALDO")->setAsFloat(10.5);
  ds.fieldByName("NASC")->setValue(QDate(1990, 5, 17));
  ds.post();
  ds.append();
  ds.fieldByName("ID")->setAsInteger(2);
  ds.fieldByName("NOME")->setAsString("BRUNO");
  ds.post();
  EXPECT_EQ(ds.state(), DataSetState::Browse);
  EXPECT_EQ(ds.recordCount(), 2);
  // Appended records go to the end, so after two appends the cursor sits on record 2.
  EXPECT_EQ(ds.recNo(), 2);
  EXPECT_TRUE(committedRows().isEmpty()) << "not committed yet";
  tr()->commitRetaining();
  EXPECT_EQ(committedRows(), QStringList({"1:ANA", "2:BRUNO"}));

  ds.first();
  ds.edit();
  ds.fieldByName("NOME")->setAsString("ANA MARIA");
  EXPECT_TRUE(ds.modified());
  // cancel drops the edit buffer, and the field reads its stored value again.
  ds.cancel();
  EXPECT_EQ(ds.fieldByName("NOME")->asString(), "ANA");

  ds.edit();
  ds.fieldByName("NOME")->setAsString("ANA MARIA");
  ds.post();
  ds.next();
  // The cursor is on BRUNO, the last record; after removing it the cursor falls back to ANA MARIA.
  ds.remove();
  EXPECT_EQ(ds.recordCount(), 1);
  EXPECT_EQ(ds.fieldByName("NOME")->asString(), "ANA MARIA");
  tr()->commitRetaining();
  EXPECT_EQ(committedRows(), QStringList({"1:ANA MARIA"}));

  // Another reader sees what the dataset wrote, with the types it had.
  ds.close();
  // Reopening rereads from the server, so the checks below see what was stored, not the old
  // buffer.
  ds.open();
  EXPECT_DOUBLE_EQ(ds.fieldByName("SALDO")->asFloat(), 10.5);
  EXPECT_EQ(ds.fieldByName("NASC")->value().toDate(), QDate(1990, 5, 17));
  // ATIVO was never set, so it was written as null.
  EXPECT_TRUE(ds.fieldByName("ATIVO")->isNull());
}

// Changing ID 1 to 10 keeps 1 as oldValue for :OLD_ID in the update's where clause. Ordering by ID
// then puts BRUNO (2) before ANA (10).
TEST_F(SqlDataSetTest, TheKeyItselfChangesThroughTheOldValue) {
  seed({"ANA", "BRUNO"});
  pf::SqlDataSet& ds = *people_;
  ds.open();
  ds.edit();
  ds.fieldByName("ID")->setAsInteger(10);
  EXPECT_EQ(ds.fieldByName("ID")->oldValue().toInt(), 1);
  EXPECT_EQ(ds.fieldByName("ID")->newValue().toInt(), 10);
  ds.post();
  tr()->commitRetaining();
  EXPECT_EQ(committedRows(), QStringList({"2:BRUNO", "10:ANA"}));

  ds.append();
  ds.fieldByName("ID")->setAsInteger(3);
  EXPECT_EQ(ds.fieldByName("ID")->oldValue().toInt(), 3) << "a new record's old value is its own";
  ds.cancel();
}

// After an insert into an empty dataset is cancelled, recNo reads -1, fields read null and the
// server gets nothing.
TEST_F(SqlDataSetTest, CancelOfAnInsertIntoAnEmptyDataSetLeavesNothing) {
  pf::SqlDataSet& ds = *people_;
  ds.open();
  ds.insert();
  ds.fieldByName("ID")->setAsInteger(5);
  ds.fieldByName("NOME")->setAsString("CARLA");
  ds.cancel();
  EXPECT_EQ(ds.state(), DataSetState::Browse);
  EXPECT_TRUE(ds.isEmpty());
  EXPECT_EQ(ds.recordCount(), 0);
  EXPECT_TRUE(ds.fieldByName("NOME")->isNull());
  EXPECT_EQ(ds.recNo(), -1);
  tr()->commitRetaining();
  EXPECT_TRUE(committedRows().isEmpty());
  // Edit on an empty dataset starts an insert.
  ds.edit();
  EXPECT_EQ(ds.state(), DataSetState::Insert);
  ds.cancel();
}

// A post that breaks the unique NOME index throws DatabaseError. The dataset stays in Insert with
// the typed values, so the user can correct them and post again.
TEST_F(SqlDataSetTest, AUniqueViolationKeepsTheRecordAndLosesNothingCommitted) {
  seed({"ANA"});
  pf::SqlDataSet& ds = *people_;
  ds.open();
  ds.append();
  ds.fieldByName("ID")->setAsInteger(2);
  ds.fieldByName("NOME")->setAsString("ANA");
  EXPECT_THROW(ds.post(), pf::DatabaseError);
  EXPECT_EQ(ds.state(), DataSetState::Insert);
  EXPECT_EQ(ds.fieldByName("NOME")->asString(), "ANA");
  // Still one record: the failed insert was not added.
  EXPECT_EQ(ds.recordCount(), 1);

  ds.fieldByName("NOME")->setAsString("ANA CLARA");
  ds.post();
  tr()->commitRetaining();
  EXPECT_EQ(committedRows(), QStringList({"1:ANA", "2:ANA CLARA"}));

  ds.first();
  ds.edit();
  ds.fieldByName("NOME")->setAsString("ANA CLARA");
  EXPECT_THROW(ds.post(), pf::DatabaseError);
  EXPECT_EQ(ds.state(), DataSetState::Edit);
  ds.cancel();
  // Rolling back after the failed edit leaves the earlier commit intact.
  tr()->rollbackRetaining();
  EXPECT_EQ(committedRows(), QStringList({"1:ANA", "2:ANA CLARA"}));
}

TEST_F(SqlDataSetTest, ADetailFollowsItsMaster) {
  seed({"ANA", "BRUNO", "CARLA"});
  tmp_.exec({"insert into FONE values (1, '111')", "insert into FONE values (1, '112')",
             "insert into FONE values (3, '333')"});
  pf::DataSource source;
  source.setDataSet(people_.get());
  pf::SqlDataSet phones;
  phones.setDatabase(db_.get());
  // :ID is filled from the master's current record through the DataSource, so the detail reselects
  // each time the master scrolls.
  phones.setSelectSql("select * from FONE where PESSOAID = :ID order by NUMERO");
  phones.setInsertSql("insert into FONE (PESSOAID, NUMERO) values (:PESSOAID, :NUMERO)");
  phones.setDataSource(&source);

  people_->open();
  phones.open();
  EXPECT_EQ(names(phones, "NUMERO"), QStringList({"111", "112"}));
  people_->next();
  // BRUNO (ID 2) has no phones.
  EXPECT_TRUE(phones.isEmpty());
  people_->next();
  EXPECT_EQ(names(phones, "NUMERO"), QStringList({"333"}));
  EXPECT_TRUE(people_->locate("ID", 1));
  EXPECT_EQ(names(phones, "NUMERO"), QStringList({"111", "112"}));

  // Scrolling the master posts a pending detail edit first.
  phones.append();
  phones.fieldByName("PESSOAID")->setAsInteger(1);
  phones.fieldByName("NUMERO")->setAsString("113");
  people_->next();
  people_->prior();
  // The appended 113 was posted when the master moved, and it is read back on returning to ID 1.
  EXPECT_EQ(names(phones, "NUMERO"), QStringList({"111", "112", "113"}));

  people_->append();
  EXPECT_TRUE(phones.isEmpty()) << "a new master has no details";
  people_->cancel();
  // Cancelling the new master returns it to ID 1, whose three phones show again.
  EXPECT_EQ(phones.recordCount(), 3);
  // people_ is the dataset behind source, so making it a detail of that same source is refused.
  EXPECT_THROW(people_->setDataSource(&source), pf::Error);
}

TEST_F(SqlDataSetTest, LocateWithAndWithoutItsOptions) {
  seed({"Ana Maria", "BRUNO", "ana", "Carla"});
  pf::SqlDataSet& ds = *people_;
  ds.open();
  // Rows are 1 'Ana Maria', 2 'BRUNO', 3 'ana', 4 'Carla'. PartialKey matches a prefix only. So
  // 'an' finds 3 (case counts), 'AN' with CaseInsensitive finds 1 as the first prefix match, and
  // 'Maria' never matches. A null value finds the first null SALDO, record 1.
  struct Case {
    const char* fields;
    QVariant values;
    pf::LocateOptions options;
    int found;  // ID, 0 when not found
  } cases[] = {
      {"NOME", "ana", {}, 3},
      {"NOME", "ANA", {}, 0},
      {"NOME", "ANA", LocateOption::CaseInsensitive, 3},
      {"NOME", "Ana", LocateOption::PartialKey, 1},
      {"NOME", "an", LocateOption::PartialKey, 3},
      {"NOME", "AN", LocateOption::CaseInsensitive | LocateOption::PartialKey, 1},
      {"NOME", "Maria", LocateOption::CaseInsensitive | LocateOption::PartialKey, 0},
      {"ID", "4", {}, 4},
      {"ID;NOME", QVariantList{2, "bruno"}, LocateOption::CaseInsensitive, 2},
      {"ID;NOME", QVariantList{2, "ana"}, LocateOption::CaseInsensitive, 0},
      {"SALDO", QVariant(), {}, 1},
  };
  for (const Case& c : cases) {
    // Starting on ID 4 makes a miss visible, since a failed locate leaves the cursor where it was.
    ds.last();
    const bool found = ds.locate(c.fields, c.values, c.options);
    EXPECT_EQ(found, c.found != 0) << c.fields << " " << c.values.toString().toStdString();
    EXPECT_EQ(ds.fieldByName("ID")->asInteger(), c.found ? c.found : 4)
        << c.fields << " " << c.values.toString().toStdString();
  }
  // A value that cannot convert to the field type and an unknown field name both throw rather than
  // return false.
  EXPECT_THROW(ds.locate("ID", "x"), pf::Error);
  EXPECT_THROW(ds.locate("MISSING", 1), pf::Error);
  ds.last();
  // lookup reads another field of the matching record without moving the cursor.
  EXPECT_EQ(ds.lookup("ID", 2, "NOME").toString(), "BRUNO");
  EXPECT_EQ(ds.fieldByName("ID")->asInteger(), 4) << "lookup does not move";
}

TEST_F(SqlDataSetTest, BookmarksOutliveOtherRecords) {
  seed({"A", "B", "C"});
  pf::SqlDataSet& ds = *people_;
  ds.open();
  ds.next();
  const pf::Bookmark b = ds.bookmark();
  ds.first();
  // Inserting at the first record puts Z ahead of every other row.
  ds.insert();
  ds.fieldByName("ID")->setAsInteger(9);
  ds.fieldByName("NOME")->setAsString("Z");
  ds.post();
  EXPECT_EQ(names(ds), QStringList({"Z", "A", "B", "C"}));
  ds.gotoBookmark(b);
  EXPECT_EQ(ds.fieldByName("NOME")->asString(), "B");
  // B moved from record 2 to 3 because Z went in ahead of it, yet the bookmark still finds it.
  EXPECT_EQ(ds.recNo(), 3);
  ds.first();
  ds.next();
  const pf::Bookmark a = ds.bookmark();
  // a marks A, now record 2, which lies before B at record 3, so the comparison gives -1.
  EXPECT_EQ(ds.compareBookmarks(a, b), -1);
  ds.remove();
  // A removed record's bookmark is no longer valid, and going to it throws.
  EXPECT_FALSE(ds.bookmarkValid(a));
  EXPECT_THROW(ds.gotoBookmark(a), pf::Error);
  EXPECT_TRUE(ds.bookmarkValid(b));
  ds.close();
  // Closing invalidates b as well.
  EXPECT_FALSE(ds.bookmarkValid(b));
}

// Eight calls move or try to move: open, two moveBy, two prior, setRecNo, last and next. The test
// expects afterScroll once per call, even for the second prior at bof and the next at eof.
TEST_F(SqlDataSetTest, MovingSetsBeginningAndEnd) {
  seed({"A", "B", "C"});
  pf::SqlDataSet& ds = *people_;
  int scrolls = 0;
  ds.afterScroll = [&](pf::DataSet&) { ++scrolls; };
  ds.open();
  EXPECT_EQ(scrolls, 1);
  EXPECT_TRUE(ds.bof());
  EXPECT_FALSE(ds.eof());
  // moveBy returns the distance actually moved: asking for 5 from record 1 of 3 moves 2 and sets
  // eof.
  EXPECT_EQ(ds.moveBy(5), 2);
  EXPECT_TRUE(ds.eof());
  EXPECT_EQ(ds.recNo(), 3);
  EXPECT_EQ(ds.moveBy(-1), -1);
  EXPECT_FALSE(ds.eof());
  EXPECT_FALSE(ds.bof());
  ds.prior();
  ds.prior();
  // The second prior finds no earlier record, so it sets bof and stays on record 1.
  EXPECT_TRUE(ds.bof());
  EXPECT_EQ(ds.recNo(), 1);
  ds.setRecNo(2);
  EXPECT_EQ(ds.fieldByName("NOME")->asString(), "B");
  ds.last();
  EXPECT_TRUE(ds.eof());
  ds.next();
  EXPECT_EQ(ds.recNo(), 3);
  EXPECT_EQ(scrolls, 8);
}

TEST_F(SqlDataSetTest, EventsRunInOrderAndAnAbortStopsThePost) {
  seed({"A"});
  pf::SqlDataSet& ds = *people_;
  QStringList log;
  // note builds a handler that only logs the given name; onNewRecord and beforePost below do more.
  auto note = [&](const char* what) { return [&log, what](pf::DataSet&) { log << what; }; };
  ds.beforeOpen = note("beforeOpen");
  ds.afterOpen = note("afterOpen");
  ds.beforeEdit = note("beforeEdit");
  ds.afterEdit = note("afterEdit");
  ds.beforeInsert = note("beforeInsert");
  ds.onNewRecord = [&](pf::DataSet& d) {
    log << "newRecord";
    d.fieldByName("ATIVO")->setAsString("T");
  };
  ds.afterInsert = note("afterInsert");
  ds.beforeCancel = note("beforeCancel");
  ds.afterCancel = note("afterCancel");
  ds.beforeDelete = note("beforeDelete");
  ds.afterDelete = note("afterDelete");
  ds.afterPost = note("afterPost");
  ds.beforeClose = note("beforeClose");
  ds.afterClose = note("afterClose");
  bool refuse = true;
  ds.beforePost = [&](pf::DataSet&) {
    log << "beforePost";
    // Throwing Abort from beforePost stops the post; the dataset stays in Edit with the change
    // kept.
    if (refuse) throw pf::Abort();
  };
  ds.open();
  ds.edit();
  ds.fieldByName("NOME")->setAsString("B");
  EXPECT_THROW(ds.post(), pf::Abort);
  EXPECT_EQ(ds.state(), DataSetState::Edit);
  refuse = false;
  ds.post();
  ds.append();
  EXPECT_EQ(ds.fieldByName("ATIVO")->asString(), "T");
  EXPECT_FALSE(ds.modified()) << "values set for a new record are no change";
  ds.cancel();
  // With the insert cancelled, remove deletes the record just edited.
  ds.remove();
  ds.close();
  // beforePost appears once per attempt, but afterPost only for the post that went through; the
  // cancelled insert never posts.
  EXPECT_EQ(log, QStringList({"beforeOpen", "afterOpen", "beforeEdit", "afterEdit", "beforePost",
                              "beforePost", "afterPost", "beforeInsert", "newRecord", "afterInsert",
                              "beforeCancel", "afterCancel", "beforeDelete", "afterDelete",
                              "beforeClose", "afterClose"}));
}

TEST_F(SqlDataSetTest, LinksHearTheDataSet) {
  seed({"A", "B"});
  pf::SqlDataSet& ds = *people_;
  pf::DataSource source;
  source.setDataSet(&ds);
  RecordingLink link;
  link.setDataSource(&source);
  EXPECT_FALSE(link.active());

  ds.open();
  // Opening the dataset activates a link already attached to its source.
  EXPECT_EQ(link.events, QStringList({"active"}));
  link.clear();
  ds.next();
  EXPECT_EQ(link.events, QStringList({"scroll 1"}));
  link.clear();

  // Typing into a control: the link asks the source, which edits.
  EXPECT_TRUE(link.edit());
  EXPECT_EQ(ds.state(), DataSetState::Edit);
  ds.fieldByName("NOME")->setAsString("BB");
  // Editing reports first, then a record change, then one naming the field that changed.
  EXPECT_EQ(link.events, QStringList({"editing", "record", "record NOME"}));
  link.clear();

  // The control writes its value back before the record is posted.
  link.onUpdateData = [&] { ds.fieldByName("NOME")->setAsString("BETA"); };
  ds.post();
  // On post the control writes back first ("update"), then edit state ends, then the whole dataset
  // is reported changed.
  EXPECT_EQ(link.events, QStringList({"update", "not editing", "dataset"}));
  EXPECT_EQ(ds.fieldByName("NOME")->asString(), "BETA");
  link.onUpdateData = nullptr;
  link.clear();

  // Only the link whose focusTarget is the field hears focusControl, so the ID call logs nothing.
  link.focusTarget = ds.fieldByName("NOME");
  ds.fieldByName("NOME")->focusControl();
  ds.fieldByName("ID")->focusControl();
  EXPECT_EQ(link.events, QStringList({"focus NOME"}));
  link.clear();

  // A read-only link never puts the dataset into edit state; a source without
  // autoEdit neither.
  link.setReadOnly(true);
  EXPECT_FALSE(link.edit());
  EXPECT_EQ(ds.state(), DataSetState::Browse);
  link.setReadOnly(false);
  source.setAutoEdit(false);
  EXPECT_FALSE(link.edit());
  EXPECT_EQ(ds.state(), DataSetState::Browse);
  source.setAutoEdit(true);

  // A disabled source cuts its links off.
  source.setEnabled(false);
  EXPECT_FALSE(link.active());
  ds.next();
  source.setEnabled(true);
  EXPECT_TRUE(link.active());

  int stateChanges = 0;
  // Closing changes the source's state once, so onStateChange fires once.
  source.onStateChange = [&](pf::DataSource&) { ++stateChanges; };
  link.clear();
  ds.close();
  EXPECT_EQ(link.events, QStringList({"inactive"}));
  EXPECT_EQ(stateChanges, 1);
}

TEST_F(SqlDataSetTest, DisabledControlsHearNothingUntilTheLastEnable) {
  seed({"A", "B", "C"});
  pf::SqlDataSet& ds = *people_;
  pf::DataSource source;
  source.setDataSet(&ds);
  RecordingLink link;
  link.setVisualControl(true);
  link.setDataSource(&source);
  ds.open();
  link.clear();

  ds.disableControls();
  // Disables nest: two disables need two enables before controls hear anything.
  ds.disableControls();
  EXPECT_TRUE(ds.controlsDisabled());
  ds.next();
  ds.edit();
  ds.fieldByName("NOME")->setAsString("X");
  ds.post();
  ds.enableControls();
  EXPECT_TRUE(ds.controlsDisabled());
  EXPECT_TRUE(link.events.isEmpty()) << link.events.join(", ").toStdString();
  ds.enableControls();
  EXPECT_FALSE(ds.controlsDisabled());
  // Every change made while disabled collapses into one dataset event on the last enable.
  EXPECT_EQ(link.events, QStringList({"dataset"}));

  // Closed while disabled: the link learns it on the last enable.
  link.clear();
  ds.disableControls();
  ds.close();
  // While controls are disabled even close is held back, so the link still reads active.
  EXPECT_TRUE(link.active());
  ds.enableControls();
  EXPECT_EQ(link.events, QStringList({"inactive"}));
  ds.enableControls();  // unbalanced: ignored
  EXPECT_FALSE(ds.controlsDisabled());
}

// A link whose refresh fails, as a control bound to a field of the wrong kind does.
class FailingLink : public RecordingLink {
 public:
  // When set, each refresh records its event and then throws.
  bool fail = false;

 protected:
  // The base records first, so the event shows even when the refresh fails.
  void dataSetChanged() override {
    RecordingLink::dataSetChanged();
    if (fail) throw pf::Error("refresh failed");
  }
};

TEST_F(SqlDataSetTest, ControlsComeBackOnEveryWayOutOfNestedScopes) {
  seed({"A", "B", "C"});
  pf::SqlDataSet& ds = *people_;
  pf::DataSource source;
  source.setDataSet(&ds);
  FailingLink link;
  link.setVisualControl(true);
  link.setDataSource(&source);
  ds.open();
  link.clear();

  // An error inside the inner scope: both scopes end, the controls hear one change.
  try {
    // ControlsDisabled disables controls for its lifetime and enables them again in its
    // destructor, however the scope ends.
    pf::ControlsDisabled outer(ds);
    ds.next();
    {
      pf::ControlsDisabled inner(ds);
      ds.next();
      throw pf::Error("inner");
    }
  } catch (const pf::Error& e) {
    EXPECT_EQ(e.message(), "inner");
  }
  EXPECT_FALSE(ds.controlsDisabled());
  EXPECT_EQ(link.events, QStringList({"dataset"}));
  // Both next calls ran before the throw, taking the cursor from record 1 to 3.
  EXPECT_EQ(ds.recNo(), 3);

  // The inner scope ends normally; the controls wait for the outer one.
  link.clear();
  {
    pf::ControlsDisabled outer(ds);
    { pf::ControlsDisabled inner(ds); }
    EXPECT_TRUE(ds.controlsDisabled());
    ds.first();
    EXPECT_TRUE(link.events.isEmpty());
  }
  EXPECT_EQ(link.events, QStringList({"dataset"}));

  // A failing refresh while another error unwinds: the first error arrives.
  link.fail = true;
  try {
    // Its destructor runs during unwinding; the refresh error must not replace the exception
    // already in flight.
    pf::ControlsDisabled quiet(ds);
    throw pf::Error("first");
  } catch (const pf::Error& e) {
    EXPECT_EQ(e.message(), "first");
  }
  EXPECT_FALSE(ds.controlsDisabled());

  // On a normal way out the failing refresh is the caller's error.
  EXPECT_THROW({ pf::ControlsDisabled quiet(ds); }, pf::Error);
  // Controls count as enabled again even though the refresh threw.
  EXPECT_FALSE(ds.controlsDisabled());
}

// commitRetaining leaves the dataset open, a full commit closes it, and closing the database
// closes it too; it reopens once the database is open again.
TEST_F(SqlDataSetTest, AHardCommitClosesAndADisconnectFrees) {
  seed({"A"});
  pf::SqlDataSet& ds = *people_;
  ds.open();
  tr()->commitRetaining();
  EXPECT_TRUE(ds.active());
  tr()->commit();
  EXPECT_FALSE(ds.active());

  ds.open();
  EXPECT_TRUE(ds.active());
  db_->close();
  EXPECT_FALSE(ds.active());
  db_->open();
  ds.open();
  EXPECT_EQ(ds.recordCount(), 1);
}

// With AutoStopAction::CommitRetaining, the transaction commits on its own once its last dataset
// closes.
TEST_F(SqlDataSetTest, TheTransactionStopsOnItsOwnWhenItsLastDataSetCloses) {
  pf::SqlDataSet& ds = *people_;
  pf::Transaction own;
  own.setDefaultDatabase(db_.get());
  own.setParams(testing_support::readCommittedParams());
  own.setAutoStopAction(pf::AutoStopAction::CommitRetaining);
  ds.setTransaction(&own);
  ds.open();
  ds.append();
  ds.fieldByName("ID")->setAsInteger(1);
  ds.fieldByName("NOME")->setAsString("ANA");
  ds.post();
  EXPECT_TRUE(committedRows().isEmpty()) << "the dataset is still open";
  ds.close();
  EXPECT_EQ(committedRows(), QStringList({"1:ANA"}));
  // ds lives in the fixture longer than own, so it is detached before own is destroyed.
  ds.setTransaction(nullptr);
}

TEST_F(SqlDataSetTest, DatabaseAndTransactionChangeOnlyWhileClosed) {
  seed({"A"});
  pf::SqlDataSet& ds = *people_;
  pf::Transaction own;
  own.setDefaultDatabase(db_.get());
  own.setParams(testing_support::readCommittedParams());
  ds.open();
  // While open, neither the transaction nor the database may change.
  EXPECT_THROW(ds.setTransaction(&own), pf::Error);
  EXPECT_THROW(ds.setDatabase(nullptr), pf::Error);
  ds.close();
  ds.setTransaction(&own);
  ds.open();
  EXPECT_TRUE(own.inTransaction());
  ds.edit();
  ds.fieldByName("NOME")->setAsString("B");
  ds.post();
  // Rolling back own ends it hard and closes ds; the edit to B is lost.
  own.rollback();
  EXPECT_FALSE(ds.active()) << "its own transaction's hard end closes it";
  tr()->commit();
  EXPECT_EQ(committedRows(), QStringList({"1:A"}));

  ds.setTransaction(nullptr);
  // With its transaction cleared, ds opens again and reads the unchanged row.
  ds.open();
  EXPECT_EQ(ds.fieldByName("NOME")->asString(), "A");

  pf::SqlDataSet unbound;
  unbound.setSelectSql("select * from PESSOA");
  // With no database set, open throws and leaves the dataset inactive.
  EXPECT_THROW(unbound.open(), pf::Error);
  EXPECT_FALSE(unbound.active());
}

TEST_F(SqlDataSetTest, OwnFieldsCalculatedFieldsAndRefresh) {
  seed({"ANA", "BRUNO"});
  testing_support::BrazilianLocale locale;
  pf::SqlDataSet ds;
  setUpPeople(ds, db_.get());
  ds.setSelectSql("select ID, NOME, SALDO from PESSOA order by ID");
  // Fields added before open are the only fields the dataset uses, matched by name to select
  // columns. SALDO is selected but gets no field.
  pf::Field& id = ds.addField("ID", pf::FieldType::Integer);
  pf::Field& nome = ds.addField("NOME", pf::FieldType::String, 40);
  nome.setDisplayLabel("Nome");
  pf::Field& calc = ds.addField("calcNOME", pf::FieldType::String, 50, pf::FieldKind::Calculated);
  int calculations = 0;
  ds.onCalcFields = [&](pf::DataSet& d) {
    ++calculations;
    d.fieldByName("calcNOME")->setAsString(d.fieldByName("NOME")->asString() + "!");
  };
  ds.open();
  EXPECT_EQ(ds.fieldNames(), QStringList({"ID", "NOME", "calcNOME"})) << "only its own fields";
  // Two rows were read while opening, and the test expects one calculation for each.
  EXPECT_EQ(calculations, 2);
  EXPECT_EQ(calc.asString(), "ANA!");
  EXPECT_EQ(nome.displayLabel(), "Nome");
  EXPECT_EQ(id.displayLabel(), "ID");
  EXPECT_EQ(nome.origin(), "PESSOA.NOME");
  EXPECT_TRUE(calc.origin().isEmpty());
  // A calculated field refuses direct assignment in Browse and in Edit; only onCalcFields fills
  // it.
  EXPECT_THROW(calc.setAsString("x"), pf::Error);
  ds.edit();
  EXPECT_THROW(calc.setAsString("x"), pf::Error);
  nome.setAsString("ANITA");
  // Changing NOME during edit runs the calculation again.
  EXPECT_EQ(calc.asString(), "ANITA!");
  ds.cancel();
  // Cancel restores NOME, and calcNOME follows.
  EXPECT_EQ(calc.asString(), "ANA!");

  // A change made by someone else shows after a refresh of the record.
  tmp_.exec({"update PESSOA set NOME = 'ANA PAULA' where ID = 1"});
  ds.refresh();
  EXPECT_EQ(nome.asString(), "ANA PAULA");
  EXPECT_EQ(calc.asString(), "ANA PAULA!");
  // Refresh rereads the row in place; the row count stays the same.
  EXPECT_EQ(ds.recordCount(), 2);

  ds.close();
  ds.setSelectSql("select ID from PESSOA");
  EXPECT_THROW(ds.open(), pf::Error) << "a field of its own that the select lacks";
  EXPECT_FALSE(ds.active());
}

TEST_F(SqlDataSetTest, AForcedRefreshReadsWhatTheServerMadeOfThePost) {
  tmp_.exec(
      {"create trigger TG_PESSOA for PESSOA before insert or update as "
       "begin new.NOME = upper(new.NOME); end"});
  pf::SqlDataSet& ds = *people_;
  ds.open();
  ds.append();
  ds.fieldByName("ID")->setAsInteger(1);
  ds.fieldByName("NOME")->setAsString("ana");
  ds.post();
  // Without forced refresh the buffer keeps what was typed, not the server's upper-cased value.
  EXPECT_EQ(ds.fieldByName("NOME")->asString(), "ana");
  ds.setForcedRefresh(true);
  ds.edit();
  ds.fieldByName("NOME")->setAsString("bia");
  ds.post();
  // With forced refresh, post rereads the row, so the trigger's BIA shows at once and stays after
  // scrolling.
  EXPECT_EQ(ds.fieldByName("NOME")->asString(), "BIA");
  ds.first();
  EXPECT_EQ(ds.fieldByName("NOME")->asString(), "BIA");
}

TEST_F(SqlDataSetTest, FieldsMadeForTheDataKeepTheirSettingsAcrossReopens) {
  seed({"A"});
  pf::SqlDataSet& ds = *people_;
  ds.open();
  pf::Field* nome = ds.fieldByName("NOME");
  nome->setDisplayLabel("Nome");
  ds.close();
  ds.open();
  // Reopening with the same select keeps the same Field object and its settings.
  EXPECT_EQ(ds.fieldByName("NOME"), nome);
  EXPECT_EQ(nome->displayLabel(), "Nome");
  ds.close();
  ds.setSelectSql("select NOME, ID as CODIGO, ID from PESSOA");
  ds.open();
  // A changed select rebuilds the fields: an alias gets its own field, and its origin is still the
  // source column.
  EXPECT_EQ(ds.fieldNames(), QStringList({"NOME", "CODIGO", "ID"}));
  EXPECT_EQ(ds.fieldByName("CODIGO")->origin(), "PESSOA.ID");
  // The rebuilt NOME field has its default label, not the one set earlier.
  EXPECT_EQ(ds.fieldByName("NOME")->displayLabel(), "NOME");
}

TEST_F(SqlDataSetTest, SelectParametersKeepTheirValuesUntilTheTextChanges) {
  seed({"A", "B", "C"});
  pf::SqlDataSet& ds = *people_;
  ds.setSelectSql("select * from PESSOA where ID >= :DESDE and NOME <> :nome");
  // Names come back upper-case, in order of first appearance, and lookups ignore case.
  EXPECT_EQ(ds.paramNames(), QStringList({"DESDE", "NOME"}));
  EXPECT_TRUE(ds.hasParam("nome"));
  ds.setParam("desde", 2);
  ds.setParam("NOME", "C");
  ds.open();
  // ID >= 2 and NOME <> 'C' leaves only B, and the values survive close and open.
  EXPECT_EQ(names(ds), QStringList({"B"}));
  ds.close();
  ds.open();
  EXPECT_EQ(names(ds), QStringList({"B"}));
  // Setting a name that is not in the select throws.
  EXPECT_THROW(ds.setParam("OUTRO", 1), pf::Error);
  ds.setSelectSql("select * from PESSOA where ID >= :DESDE");
  // Changing the select text closes the dataset and drops earlier parameter values.
  EXPECT_FALSE(ds.active());
  EXPECT_FALSE(ds.param("DESDE").isValid());
}

// With only a select statement, every write path throws, whether on the dataset or on a field.
TEST_F(SqlDataSetTest, WithoutWriteStatementsTheDataSetIsReadOnly) {
  seed({"A"});
  pf::SqlDataSet ds;
  ds.setDatabase(db_.get());
  ds.setSelectSql("select * from PESSOA");
  ds.open();
  EXPECT_FALSE(ds.canModify());
  EXPECT_FALSE(ds.fieldByName("NOME")->canModify());
  EXPECT_THROW(ds.edit(), pf::Error);
  EXPECT_THROW(ds.append(), pf::Error);
  EXPECT_THROW(ds.fieldByName("NOME")->setAsString("B"), pf::Error) << "not editing";
  EXPECT_THROW(ds.post(), pf::Error);
  EXPECT_THROW(ds.remove(), pf::Error);
}

}  // namespace
