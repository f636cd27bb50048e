/*
 * Exercises the script runner TCmIBSQLObj: how ParseScript splits text into statements, how
 * Execute routes each statement against a temporary Firebird database, and which EISQLException
 * kind each failure carries. The Runner helper opens a database with two read-committed
 * transactions, gives the runner index 0 as its default and index 1 as its DDL transaction, and
 * records every OnISQLEvent as an "event/sub/data" string so a test can compare the whole
 * sequence. scalar reads results through a separate committed transaction, so it only sees work
 * the runner has committed. The last test runs each script once through the runner and once
 * through isql-fb on copies of one database, and compares the rows each leaves.
 */
#include "catalogue.h"

#include "data/CmIBSQLObj.h"

#include "support/TestDb.h"

#include "platform/Errors.h"
#include "platform/Sql.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <optional>

#include <sys/stat.h>

using testing_support::TempDatabase;

namespace {

// Splits on LF only, so every script line reaches the runner without its break. The expected
// statements show the runner rejoining lines with CR LF, except inside literals, where the LF is
// kept.
QStringList lines(const char* text) { return QString::fromUtf8(text).split(u'\n'); }

// Runs in a transaction of its own that is committed at the end, so it sees only what other
// transactions have committed. It returns field 0 of the first row as an integer, which is why
// callers use it after the runner has committed.
int scalar(pf::Database& db, const QString& sql) {
  pf::Transaction tr;
  tr.setParams(testing_support::readCommittedParams());
  tr.setDefaultDatabase(&db);
  pf::Sql q;
  q.setDatabase(&db);
  q.setTransaction(&tr);
  q.setSql(sql);
  q.execQuery();
  const int v = q.field(0).asInteger();
  q.close();
  tr.commit();
  return v;
}

// A connected database with the two transactions a runner is pointed at.
struct Runner {
  // The transactions are configured before db.open(), and main becomes the database default. The
  // runner then receives its default transaction by index 0 and its DDL transaction by index 1,
  // and the tests inspect those two through main and ddl.
  explicit Runner(const TempDatabase& tmp) {
    db.setDatabaseName(tmp.name());
    db.setParams(tmp.connectParams());
    main.setParams(testing_support::readCommittedParams());
    ddl.setParams(testing_support::readCommittedParams());
    main.setDefaultDatabase(&db);
    ddl.setDefaultDatabase(&db);
    db.setDefaultTransaction(&main);
    db.open();
    obj.setDatabase(&db);
    obj.setDefaultTransIDX(0);
    obj.setDDLTransIDX(1);
    // The lambda captures this, so a Runner must stay where it was built. Copying or moving it
    // would leave the callback writing into the old object's events.
    obj.OnISQLEvent = [this](int e, int s, const QVariant& d, pf::Database*) {
      events << QStringLiteral("%1/%2/%3").arg(e).arg(s).arg(d.toString());
    };
  }
  // Replaces the whole query before each run, so nothing from an earlier script is executed again.
  // Any exception thrown by Execute reaches the test.
  void run(const char* script) {
    obj.setQuery(lines(script));
    obj.Execute();
  }
  pf::Database db;
  pf::Transaction main;
  pf::Transaction ddl;
  TCmIBSQLObj obj;
  QStringList events;
};

}  // namespace

// Each case gives a script and the statements ParseScript must return for the starting terminator
// ";". The returned statements carry no terminator. Comments outside a statement vanish, comments
// inside one stay, and "set term" lines only change the terminator and produce no statement.
TEST(ParseScript, Splits) {
  struct Case {
    const char* name;
    const char* script;
    QStringList statements;
  } cases[] = {
      {"terminator switch around a procedure body",
       "set TERM ^ ;\ncreate procedure P as\nbegin\n  x = 1;\nend^\nset TERM ; ^\ncommit work;",
       {"create procedure P as\r\nbegin\r\n  x = 1;\r\nend", "commit work"}},
      {"a terminator ends the statement wherever it stands on the line",
       "set term ^ ;\nselect A\nupdate T set A = 1^ \nfrom T^",
       {"select A\r\nupdate T set A = 1", "from T"}},
      {"the same text on a line of its own is complete",
       "set term ^ ;\nupdate T set A = 1^ \nselect 1 from T^",
       {"update T set A = 1", "select 1 from T"}},
      {"blank lines are skipped and lines joined by CR LF",
       "select A,\n\n   B\nfrom T;\n\ndelete from T;",
       {"select A,\r\n   B\r\nfrom T", "delete from T"}},
      {"a comment before a statement is not part of it",
       "/* header\n more */ select 1\nfrom T;",
       {"select 1\r\nfrom T"}},
      {"a comment line that closes itself is skipped",
       "/* one line */\nselect 2 from T;",
       {"select 2 from T"}},
      {"a statement after a comment on the same line",
       "/* x */ create table T2 (A integer);",
       {"create table T2 (A integer)"}},
      {"a comment inside a statement stays in it",
       "select 3 from T /* c\n*/",
       {"select 3 from T /* c\r\n*/"}},
      {"a stray close with nothing collected is dropped",
       "*/\nselect 4 from T;",
       {"select 4 from T"}},
      {"a comment does not end a statement",
       "select 5 from T /* why */\nselect 6 from T;",
       {"select 5 from T /* why */\r\nselect 6 from T"}},
      {"a comment after the terminator belongs to no statement",
       "update T set A = 1; /* note */\nselect 7\nfrom T; /* end */",
       {"update T set A = 1", "select 7\r\nfrom T"}},
      {"a terminator inside a literal survives",
       "insert into T values ('a;b');\ninsert into T\nvalues ('c;d');",
       {"insert into T values ('a;b')", "insert into T\r\nvalues ('c;d')"}},
      {"a terminator at a line end inside a literal; the break stays LF",
       "insert into T values ('a;\nb');",
       {"insert into T values ('a;\nb')"}},
      {"blank lines inside a literal are kept",
       "insert into T values ('a\n\n  \nb');",
       {"insert into T values ('a\n\n  \nb')"}},
      {"doubled quotes and comment marks inside literals",
       "insert into T values ('it''s;'); insert into T values ('--x /*');",
       {"insert into T values ('it''s;')", "insert into T values ('--x /*')"}},
      {"a terminator inside a quoted name",
       "create table \"A;B\" (X integer);",
       {"create table \"A;B\" (X integer)"}},
      {"terminators inside line comments",
       "insert into T values (1); -- a;b\n-- x; y\ninsert into T values (2);",
       {"insert into T values (1)", "insert into T values (2)"}},
      {"a line comment inside a statement stays in it",
       "select 1 -- first;\nfrom T;",
       {"select 1 -- first;\r\nfrom T"}},
      {"terminators inside a multi-line comment",
       "/* a;\n b; */ insert into T values ('c');",
       {"insert into T values ('c')"}},
      {"a trailing comment line is no statement", "commit;\n-- end", {"commit"}},
      {"a comment start inside a line comment", "-- /* no\nselect 1 from T;", {"select 1 from T"}},
      {"quote marks inside comments", "-- don't\n/* it's */ select 1 from T;", {"select 1 from T"}},
      {"two statements on one line",
       "select 1 from T; select 2 from T;",
       {"select 1 from T", "select 2 from T"}},
      {"empty statements", ";;\nselect 1 from T;;", {"select 1 from T"}},
      {"terminator switches without blanks and after a comment",
       "set term ^;\nselect 1 from T^\n/* c */ SET TERMINATOR ;^\nselect 2 from T;",
       {"select 1 from T", "select 2 from T"}},
      {"a terminator of two characters and back",
       "set term !! ;\nselect 1 from T!!\nset term ; !!\nselect 2 from T;",
       {"select 1 from T", "select 2 from T"}},
      {"the end of the script ends the statement", "select 8\nfrom T", {"select 8\r\nfrom T"}},
      {"an empty new terminator keeps the old one",
       "set term ;\nselect 9 from T;",
       {"select 9 from T"}},
  };
  // The case name is streamed into the failure, so a mismatch names the rule it broke.
  for (const Case& c : cases)
    EXPECT_EQ(TCmIBSQLObj::ParseScript(lines(c.script), ";"), c.statements) << c.name;
}

// Covers both ways a script can end before a token is closed: an open block comment and an open
// literal. Either one must raise eiParse from the database source with the fixed message, not
// return a partial list.
TEST(ParseScript, ScriptEndingInsideACommentOrLiteralFails) {
  for (const char* script : {"select 1 from T;\n/* never\nclosed", "insert into T values ('a);"}) {
    try {
      TCmIBSQLObj::ParseScript(lines(script), ";");
      ADD_FAILURE() << script << ": no exception";
    } catch (const EISQLException& e) {
      EXPECT_EQ(e.Kind(), eiParse);
      EXPECT_EQ(e.Source(), kISQLSourceDatabase);
      EXPECT_EQ(e.Message(), QStringLiteral("Unable to parse script"));
    }
  }
}

// The settings table is global. The two writes beforehand prove that constructing a runner
// restores the 18 defaults and drops unknown keys. A new runner has AutoDDL on and reports -1
// statements before any run.
TEST(ISQLSettings, NewRunnerResetsTheTable) {
  setISQLSetting("ISQLTerminator", "^");
  setISQLSetting("Extra", 1);
  TCmIBSQLObj obj;
  EXPECT_EQ(ISQLSettings().size(), 18u);
  EXPECT_EQ(ISQLSetting("ISQLTerminator").toString(), QStringLiteral(";"));
  EXPECT_EQ(ISQLSetting("CharacterSet").toString(), QStringLiteral("None"));
  EXPECT_EQ(ISQLSetting("DefaultDialect").toInt(), 3);
  EXPECT_FALSE(ISQLSetting("Extra").isValid());
  EXPECT_TRUE(obj.AutoDDL());
  EXPECT_EQ(obj.Statements(), -1);
}

// One script mixes switches, DDL, DML, a select, SET TRANSACTION, a commit and SHOW. The runner
// must apply the switches, commit both transactions at the end and leave the data committed.
TEST(ISQLRunner, RoutesStatementsAndReports) {
  TempDatabase tmp;
  Runner r(tmp);
  int progress = 0;
  r.obj.OnQueryProgress = [&] { ++progress; };
  r.run(
      "SET ECHO OFF;\nSET STATS;\nSET NAMES WIN1252;\n"
      "create table T (ID integer not null primary key, A varchar(10));\n"
      "create generator GEN_T;\n"
      "insert into T values (1, 'um');\ninsert into T values (2, 'dois');\n"
      "update T set A = 'x';\n"
      "select * from T;\n"
      "SET TRANSACTION;\n"
      "commit work;\nSHOW TABLES;\n");
  // The script holds twelve statements. Statements() reports 11, while OnQueryProgress fires 12
  // times, one call more than that count.
  EXPECT_EQ(r.obj.Statements(), 11);
  EXPECT_EQ(progress, 12);
  EXPECT_FALSE(r.obj.Switch("ECHO"));
  EXPECT_TRUE(r.obj.Switch("STATS"));
  EXPECT_EQ(r.obj.CharacterSet(), QStringLiteral("WIN1252"));
  // The event strings are compared as one ordered list, so an extra, missing or reordered
  // notification fails the test.
  EXPECT_EQ(r.events, QStringList({"3/0/", "3/11/", "7/8/1", "7/8/1", "7/8/2", "4/8/false"}));
  EXPECT_FALSE(r.main.inTransaction());
  EXPECT_FALSE(r.ddl.inTransaction());
  EXPECT_EQ(scalar(r.db, "select count(*) from T where A = 'x'"), 2);
  // The private probe transaction is gone after the run.
  EXPECT_EQ(r.db.transactionCount(), 2);

  // Each entry is "label~|value", and one statistics block holds ten entries. Index 0 is the
  // execution time, index 1 the prepare time, index 8 the plan and index 9 the records fetched.
  const QStringList stats = r.obj.StatisticsList();
  ASSERT_EQ(stats.size(), 10);
  EXPECT_TRUE(stats[0].startsWith("Execution Time (hh:mm:ss.ssss)~|00:00:"))
      << stats[0].toStdString();
  // The prepare time uses four colon-separated groups, the last with four digits, not a decimal
  // point.
  EXPECT_TRUE(QRegularExpression(R"(^Prepare Time \(hh:mm:ss.ssss\)~\|\d\d:\d\d:\d\d:\d{4}$)")
                  .match(stats[1])
                  .hasMatch())
      << stats[1].toStdString();
  EXPECT_EQ(stats[8], QStringLiteral("Plan~|PLAN (T NATURAL)"));  // of the update
  EXPECT_EQ(stats[9], QStringLiteral("Records Fetched~|1"));
  // A second run appends a new block instead of replacing the old one, so the list grows from 10
  // to 20. A statement without a plan reports "Not Available" in the plan slot of its block, which
  // is index 18 (10 + 8).
  r.run("SET TERM ^ ;");
  EXPECT_EQ(r.obj.StatisticsList().size(), 20);
  EXPECT_EQ(r.obj.StatisticsList()[18], QStringLiteral("Plan~|Not Available"));
}

// With statistics switched on, the memory and buffer figures come from the server and must be
// positive. Entries 3 to 5 must print exactly the accessor values, and the delta is current minus
// starting memory.
TEST(ISQLRunner, StatisticsReadTheServersCounters) {
  TempDatabase tmp;
  tmp.exec({"create table A (X integer)"});
  Runner r(tmp);
  r.obj.setStatistics(true);
  r.run("insert into A values (1);");
  EXPECT_GT(r.obj.CurrentMemory(), 0);
  EXPECT_GT(r.obj.StartingMemory(), 0);
  EXPECT_GT(r.obj.Buffers(), 0);
  const QStringList stats = r.obj.StatisticsList();
  ASSERT_EQ(stats.size(), 10);
  EXPECT_EQ(stats[3], "Current Memory~|" + QString::number(r.obj.CurrentMemory()));
  EXPECT_EQ(stats[4],
            "Delta Memory~|" + QString::number(r.obj.CurrentMemory() - r.obj.StartingMemory()));
  EXPECT_EQ(stats[5], "Number of Buffers~|" + QString::number(r.obj.Buffers()));
}

// A zero-delay timer queued during the first progress callback must have fired by the second one.
// This proves the runner processes pending Qt events between statements, which needs the
// application object created by the test binary.
TEST(ISQLRunner, PendingEventsRunBeforeEachStatement) {
  ASSERT_NE(QCoreApplication::instance(), nullptr);  // the binary's application object
  TempDatabase tmp;
  Runner r(tmp);
  bool fired = false;
  std::vector<bool> seen;
  r.obj.OnQueryProgress = [&] {
    seen.push_back(fired);
    if (seen.size() == 1) QTimer::singleShot(0, [&] { fired = true; });
  };
  r.run("select 1 from rdb$database;\nselect 2 from rdb$database;");
  EXPECT_EQ(seen, (std::vector<bool>{false, true}));
}

// With AUTODDL OFF the DDL transaction is not committed after each create. Progress sees it closed
// before the first create, open after it, and still open until the explicit commit closes it. Both
// tables then exist.
TEST(ISQLRunner, AutoDDLOffKeepsTheDDLTransactionOpenUntilCommit) {
  TempDatabase tmp;
  Runner r(tmp);
  std::vector<bool> ddlOpen;
  r.obj.OnQueryProgress = [&] { ddlOpen.push_back(r.ddl.inTransaction()); };
  r.run("SET AUTODDL OFF;\ncreate table A (X integer);\ncreate table B (Y integer);\ncommit;");
  EXPECT_EQ(ddlOpen, (std::vector<bool>{false, false, true, true}));
  EXPECT_FALSE(r.ddl.inTransaction());
  EXPECT_FALSE(r.obj.AutoDDL());
  EXPECT_EQ(r.events.first(), QStringLiteral("8/15/false"));
  EXPECT_EQ(scalar(r.db,
                   "select count(*) from rdb$relations where rdb$relation_name "
                   "in ('A', 'B')"),
            2);
}

// The create is committed through the DDL transaction, so the rollback removes only the first
// insert and the table survives. The sum is 2 because only the second insert is committed.
TEST(ISQLRunner, RollbackUndoesUncommittedWork) {
  TempDatabase tmp;
  Runner r(tmp);
  r.run(
      "create table A (X integer);\ninsert into A values (1);\nrollback;\n"
      "insert into A values (2);\ncommit;");
  EXPECT_EQ(scalar(r.db, "select sum(X) from A"), 2);
}

// Each case starts from a fresh database whose table A already holds X = 5. The cases are: a
// duplicate key (DML), creating an existing table (DDL), an unknown table or procedure (prepare),
// and division by zero (query). Every failure must report the failing statement without its
// terminator.
TEST(ISQLRunner, FirstFailureStopsWithKindAndStatement) {
  struct Case {
    const char* script;
    int kind;
    QString statement;
  } cases[] = {
      {"insert into A values (1);\ninsert into A values (1);\ninsert into A values (3);", eiDML,
       "insert into A values (1)"},
      {"insert into A values (4);\ncreate table A (Z integer);", eiDDL,
       "create table A (Z integer)"},
      {"insert into NOPE values (1);", eiPrepare, "insert into NOPE values (1)"},
      {"select X / 0 from A;", eiQuery, "select X / 0 from A"},
      {"execute procedure NOPE;", eiPrepare, "execute procedure NOPE"},
  };
  // Every case builds its own database, so rows from one case never reach the next.
  for (const Case& c : cases) {
    TempDatabase tmp;
    tmp.exec({"create table A (X integer not null primary key)", "insert into A values (5)"});
    Runner r(tmp);
    try {
      r.run(c.script);
      ADD_FAILURE() << c.script << ": no exception";
    } catch (const EISQLException& e) {
      EXPECT_EQ(e.Kind(), c.kind) << c.script;
      EXPECT_EQ(e.Statement(), c.statement) << c.script;
      EXPECT_EQ(e.Source(), kISQLSourceDatabase);
      EXPECT_FALSE(e.Message().isEmpty());
    }
    // Nothing after the failure ran.
    if (r.main.inTransaction()) r.main.commit();
    EXPECT_EQ(scalar(r.db, "select count(*) from A where X = 3"), 0) << c.script;
  }
}

// The first create is committed on its own, and the failed second one leaves the DDL transaction
// closed, so exactly one relation A exists.
TEST(ISQLRunner, DDLFailureRollsBackTheDDLTransaction) {
  TempDatabase tmp;
  Runner r(tmp);
  EXPECT_THROW(r.run("create table A (X integer);\ncreate table A (X integer);"), EISQLException);
  EXPECT_FALSE(r.ddl.inTransaction());
  EXPECT_EQ(scalar(r.db, "select count(*) from rdb$relations where rdb$relation_name = 'A'"), 1);
}

// Without a dataset, the runner executes the select, fetches one row and discards it. With a
// dataset set, the select text goes to that query, which the test opens itself and reads 7 first
// in ordered rows.
TEST(ISQLRunner, SelectWithoutDatasetRunsAndDatasetOpensTheQuery) {
  TempDatabase tmp;
  tmp.exec({"create table A (X integer)", "insert into A values (7)", "insert into A values (8)"});
  Runner r(tmp);
  r.run("select * from A;");
  EXPECT_EQ(r.obj.RecordsFetched(), 1);  // the first row, fetched and dropped

  pf::Sql view;
  view.setDatabase(&r.db);
  view.setTransaction(&r.main);
  r.obj.setDataset(&view);
  r.run("select X from A order by X;");
  ASSERT_TRUE(view.open());
  EXPECT_EQ(view.field(0).asInteger(), 7);
  EXPECT_FALSE(r.obj.Plan().isEmpty());
  // Data changes go through the dataset's transaction.
  r.run("insert into A values (9);");
  EXPECT_TRUE(r.main.inTransaction());
}

// The database is never opened. SET ECHO ON still takes effect before the select fails at prepare
// time with "No active connection", so switches earlier in a script stick even when the run fails.
TEST(ISQLRunner, WithoutConnection) {
  pf::Database db;
  TCmIBSQLObj obj;
  obj.setDatabase(&db);
  obj.setQuery({"SET ECHO ON;", "select 1 from rdb$database;"});
  try {
    obj.Execute();
    FAIL() << "no exception";
  } catch (const EISQLException& e) {
    EXPECT_EQ(e.Kind(), eiPrepare);
    EXPECT_EQ(e.Message(), QStringLiteral("No active connection"));
  }
  EXPECT_TRUE(obj.Switch("ECHO"));
}

// Both dialect switches are reported, and the database ends at dialect 3. A non-numeric value
// fails with a plain pf::Error, not an EISQLException, while an unsupported number raises
// eiDialect.
TEST(ISQLRunner, Dialect) {
  TempDatabase tmp;
  Runner r(tmp);
  r.run("SET SQL DIALECT 1;\nSET SQL DIALECT 3;");
  EXPECT_EQ(r.events, QStringList({"6/12/1", "6/14/3"}));
  EXPECT_EQ(r.db.sqlDialect(), 3);
  EXPECT_THROW(r.run("SET SQL DIALECT x;"), pf::Error);
  try {
    r.run("SET SQL DIALECT 7;");
    FAIL() << "no exception";
  } catch (const EISQLException& e) {
    EXPECT_EQ(e.Kind(), eiDialect);
  }
}

// The nested file uses CR LF endings and its path is quoted. Its insert and commit run inside the
// outer script, so the sum is 1 + 2 = 3. An unquoted path to a missing file raises eiInput from
// the file source, with the path itself as the statement.
TEST(ISQLRunner, InputRunsANestedScript) {
  TempDatabase tmp;
  Runner r(tmp);
  const QString file = QDir(tmp.folder()).filePath("Nested.sql");
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("create table N (X integer);\r\ninsert into N values (1);\r\ncommit;\r\n");
  f.close();
  r.obj.setQuery({"INPUT '" + file + "';", "insert into N values (2);", "commit;"});
  r.obj.Execute();
  EXPECT_EQ(scalar(r.db, "select sum(X) from N"), 3);

  r.obj.setQuery({"INPUT " + file + ".missing;"});
  try {
    r.obj.Execute();
    FAIL() << "no exception";
  } catch (const EISQLException& e) {
    EXPECT_EQ(e.Kind(), eiInput);
    EXPECT_EQ(e.Source(), kISQLSourceFile);
    EXPECT_EQ(e.Statement(), file + ".missing");
  }
}

// CREATE DATABASE attaches the runner's database to the new file, and the later CONNECT reattaches
// to it. Both inserts survive, so the sum is 3. DROP DATABASE detaches and removes the file.
TEST(ISQLRunner, CreatesConnectsAndDropsDatabases) {
  QTemporaryDir dir;
  const QString path = QDir(dir.path()).filePath("made.fdb");
  const QString pw = testing_support::sysdbaPassword();
  pf::Database db;
  TCmIBSQLObj obj;
  obj.setDatabase(&db);
  QStringList events;
  obj.OnISQLEvent = [&](int e, int s, const QVariant& d, pf::Database*) {
    events << QStringLiteral("%1/%2/%3").arg(e).arg(s).arg(d.toString());
  };
  obj.setQuery(
      {"CREATE DATABASE \"" + path + "\" USER \"SYSDBA\" PASSWORD \"" + pw + "\" PAGE_SIZE 4096;",
       "create table A (X integer);", "insert into A values (1);", "commit;",
       "CONNECT '" + path + "' USER 'SYSDBA' PASSWORD '" + pw + "';", "insert into A values (2);",
       "commit;"});
  obj.Execute();
  EXPECT_TRUE(db.connected());
  EXPECT_EQ(db.databaseName(), path);
  EXPECT_EQ(scalar(db, "select sum(X) from A"), 3);
  EXPECT_EQ(events, QStringList({"3/7/" + path, "3/0/" + path, "7/8/1", "4/8/false", "2/7/" + path,
                                 "7/8/1", "4/8/false"}));
  obj.setQuery({"DROP DATABASE;"});
  obj.Execute();
  EXPECT_FALSE(db.connected());
  EXPECT_FALSE(QFile::exists(path));

  // The bad statements are: an unquoted path, CONNECT with no target, USER with no value, a
  // connect to the file just dropped, and a create in a folder that does not exist. Each must
  // raise the kind listed.
  struct Bad {
    QString statement;
    int kind;
  } bad[] = {
      {"CREATE DATABASE " + path + ";", eiParse},
      {"CONNECT;", eiParse},
      {"CONNECT '" + path + "' USER;", eiParse},
      {"CONNECT '" + path + "' USER 'SYSDBA' PASSWORD '" + pw + "';", eiConnect},
      {"CREATE DATABASE '" + dir.path() + "/no/such/dir.fdb' USER 'SYSDBA';", eiCreate},
  };
  for (const Bad& b : bad) {
    obj.setQuery({b.statement});
    try {
      obj.Execute();
      ADD_FAILURE() << b.statement.toStdString() << ": no exception";
    } catch (const EISQLException& e) {
      EXPECT_EQ(e.Kind(), b.kind) << b.statement.toStdString();
    }
  }
}

namespace {

// Truncates any earlier content. A failed open ends only this helper, through ASSERT_TRUE, while
// the calling test goes on.
void writeFile(const QString& name, const QByteArray& bytes) {
  QFile f(name);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
}

// The message of the INPUT failure the script raises.
QString inputFailure(Runner& r, const QString& script) {
  // The script is split on LF the same way lines() splits. A run that throws nothing returns a
  // placeholder, so every string check on the result fails visibly.
  r.obj.setQuery(script.split(u'\n'));
  try {
    r.obj.Execute();
  } catch (const EISQLException& e) {
    EXPECT_EQ(e.Kind(), eiInput) << e.Message().toStdString();
    EXPECT_EQ(e.Source(), kISQLSourceFile);
    return e.Message();
  }
  return QStringLiteral("<no failure>");
}

}  // namespace

// Covers a file that includes itself, two files that include each other, nesting depth,
// non-regular files and oversize files. Each refusal raises eiInput from the file source.
TEST(ISQLRunner, InputRefusesLoopsDepthDevicesAndHugeFiles) {
  TempDatabase tmp;
  Runner r(tmp);
  const QDir dir(tmp.folder());
  const QString self = dir.filePath("self.sql"), a = dir.filePath("a.sql"),
                b = dir.filePath("b.sql");
  writeFile(self, ("INPUT '" + self + "';\n").toUtf8());
  writeFile(a, ("INPUT '" + b + "';\n").toUtf8());
  writeFile(b, ("INPUT '" + a + "';\n").toUtf8());
  EXPECT_TRUE(inputFailure(r, "INPUT '" + self + "';").contains("already being read"));
  const QString loop = inputFailure(r, "INPUT '" + a + "';");
  // The loop message must end with the whole chain of files, from the first back to the repeated
  // one.
  EXPECT_TRUE(loop.endsWith(a + " -> " + b + " -> " + a)) << loop.toStdString();

  // Sixteen nested files run; a seventeenth is refused.
  r.run("create table N (X integer);");
  // Files n1 to n15 each INPUT the next one, and n16 and n17 insert one row and commit. Starting
  // from n1 reaches n16 at depth 16, so exactly one row is written.
  for (int i = 1; i <= 17; ++i)
    writeFile(dir.filePath(QStringLiteral("n%1.sql").arg(i)),
              i == 16 || i == 17 ? QByteArray("insert into N values (1);\ncommit;\n")
                                 : QStringLiteral("INPUT '%1';\n")
                                       .arg(dir.filePath(QStringLiteral("n%1.sql").arg(i + 1)))
                                       .toUtf8());
  r.obj.setQuery({"INPUT '" + dir.filePath("n1.sql") + "';"});
  r.obj.Execute();
  EXPECT_EQ(scalar(r.db, "select count(*) from N"), 1);
  // Pointing n16 at n17 adds a seventeenth level. The refusal comes before n17's insert, so the
  // count stays 1.
  writeFile(dir.filePath("n16.sql"), ("INPUT '" + dir.filePath("n17.sql") + "';\n").toUtf8());
  EXPECT_TRUE(inputFailure(r, "INPUT '" + dir.filePath("n1.sql") + "';")
                  .startsWith("INPUT nested more than 16 levels deep"));
  EXPECT_EQ(scalar(r.db, "select count(*) from N"), 1);

  // Devices, pipes and folders never end or never answer.
  const QString fifo = dir.filePath("fifo.sql");
  // mkfifo is POSIX. The FIFO, /dev/zero and the folder all exist but are not regular files, and
  // each must be refused with the same message naming it.
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  for (const QString& name : {QStringLiteral("/dev/zero"), fifo, tmp.folder()})
    EXPECT_EQ(inputFailure(r, "INPUT '" + name + "';"), "Not a regular file: " + name);

  // A file beyond any script's size is not read at all.
  const QString huge = dir.filePath("huge.sql");
  {
    QFile f(huge);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // 64 MiB plus one byte, which is 67108865, is one byte over the 67108864 the message names as
    // the limit.
    ASSERT_TRUE(f.resize((qint64(64) << 20) + 1));  // sparse: no disk used
  }
  EXPECT_TRUE(inputFailure(r, "INPUT '" + huge + "';").startsWith("File larger than 67108864"));
}

namespace {

// Whether the run succeeded and the values in T. The defaulted comparison lets EXPECT_EQ compare
// whole outcomes.
struct Outcome {
  bool ok;
  QStringList rows;  // of T, ordered
  bool operator==(const Outcome&) const = default;
};

// Lets gtest print an Outcome on a mismatch as "ok" or "failed" followed by the rows joined with
// "|".
void PrintTo(const Outcome& o, std::ostream* os) {
  *os << (o.ok ? "ok" : "failed") << " [" << o.rows.join(u'|').toStdString() << "]";
}

// Opens a fresh WIN1252 connection after the run, so it reads only committed rows, ordered by A.
QStringList rowsOfT(const QString& path) {
  pf::Database db;
  db.setDatabaseName(path);
  db.setParams(
      {"user_name=SYSDBA", "password=" + testing_support::sysdbaPassword(), "lc_ctype=WIN1252"});
  db.open();
  return schema_test::column(db, "select A from T order by A");
}

// The runner on its own, as the version run uses it: data changes are committed at the
// end, and a failure undoes what was not committed yet.
Outcome runRunner(const QString& path, const QString& script) {
  // Commits both transactions after a clean run and rolls back both after an EISQLException, so a
  // failure keeps only what the script itself committed. Any other exception reaches the test. The
  // connection is closed before the rows are read through a new one.
  pf::Database db;
  pf::Transaction main, ddl;
  db.setDatabaseName(path);
  db.setParams({"user_name=SYSDBA", "password=" + testing_support::sysdbaPassword()});
  for (pf::Transaction* tr : {&main, &ddl}) {
    tr->setParams(testing_support::readCommittedParams());
    tr->setDefaultDatabase(&db);
  }
  db.setDefaultTransaction(&main);
  db.open();
  TCmIBSQLObj obj;
  obj.setDatabase(&db);
  obj.setDefaultTransIDX(0);
  obj.setDDLTransIDX(1);
  obj.setQuery(script.split(u'\n'));
  bool ok = true;
  try {
    obj.Execute();
    for (pf::Transaction* tr : {&main, &ddl})
      if (tr->inTransaction()) tr->commit();
  } catch (const EISQLException&) {
    ok = false;
    for (pf::Transaction* tr : {&main, &ddl})
      if (tr->inTransaction()) tr->rollback();
  }
  db.close();
  return {ok, rowsOfT(path)};
}

// Firebird's interactive tool on the same script, saved with Windows line ends; it stops
// at the first failure (-b).
std::optional<Outcome> runIsql(const QString& path, const QString& script) {
  // Returns nullopt when isql-fb is not on the PATH, and the calling test then checks only the
  // runner. The script is saved next to the database with CR LF line ends.
  const QString isql = QStandardPaths::findExecutable("isql-fb");
  if (isql.isEmpty()) return std::nullopt;
  const QString file = path + ".sql";
  QString text = script;
  writeFile(file, text.replace("\n", "\r\n").toUtf8());
  QProcess p;
  p.start(isql, {"-q", "-b", "-user", "SYSDBA", "-password", testing_support::sysdbaPassword(),
                 path, "-i", file});
  EXPECT_TRUE(p.waitForFinished(60000));
  // The run counts as successful only when the process exits normally with code 0. With -b,
  // isql-fb stops at the first error and reports it through the exit code.
  return Outcome{p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0, rowsOfT(path)};
}

}  // namespace

// Each script runs on its own copy of one small database, once through the runner and
// once through isql-fb; both must leave what isql-fb left when the table was written.
TEST(ISQLRunner, SplitsAsTheInteractiveToolDoes) {
  // The expected outcome is what isql-fb produced for each script. It is compared against the
  // runner always, and against a live isql-fb run when one is available.
  struct Case {
    const char* name;
    const char* script;
    Outcome isql;
  } cases[] = {
      {"a statement after a comment on the same line",
       "/* x */ insert into T values ('a');\n",
       {true, {"a"}}},
      {"terminators inside line comments",
       "insert into T values ('a'); -- a;b\n-- x; y\ninsert into T values ('b');\n",
       {true, {"a", "b"}}},
      {"a terminator at a line end inside a literal",
       "insert into T values ('a;\nb');\n",
       {true, {"a;\nb"}}},
      {"terminators inside a multi-line comment",
       "/* a;\n b; */ insert into T values ('c');\n",
       {true, {"c"}}},
      {"a trailing comment line", "insert into T values ('d');\ncommit;\n-- end\n", {true, {"d"}}},
      {"a terminator followed by a blank inside a multi-line statement",
       "set term ^ ;\ninsert into T\nvalues ('e')^ \ninsert into T values ('f')^\nset term ; ^\n",
       {true, {"e", "f"}}},
      {"doubled quotes and comment marks inside literals",
       "insert into T values ('it''s;'); insert into T values ('--x');\n"
       "insert into T values ('/*y');\n",
       {true, {"--x", "/*y", "it's;"}}},
      {"quote marks inside comments",
       "-- don't\ninsert into T values ('a');\n/* it's */ insert into T values ('b');\n",
       {true, {"a", "b"}}},
      {"a terminator inside a quoted name",
       "create table \"A;B\" (X integer);\ninsert into \"A;B\" values (1);\n"
       "insert into T select 'n' || count(*) from \"A;B\";\n",
       {true, {"n1"}}},
      {"terminator switches without blanks and after a comment",
       "set term ^;\ninsert into T values ('a')^\n/* c */ set term ;^\n"
       "insert into T values ('b');\n",
       {true, {"a", "b"}}},
      {"a terminator of two characters",
       "set term !! ;\ninsert into T values ('a')!!\nset term ; !!\n",
       {true, {"a"}}},
      {"a procedure body with terminators in comments and literals",
       "set term ^ ;\ncreate procedure P as\nbegin\n  /* ; */ insert into T values ('p;'); -- ;\n"
       "end^\nset term ; ^\nexecute procedure P;\n",
       {true, {"p;"}}},
      {"empty statements",
       "insert into T values ('h');;\n;\ninsert into T values ('i');\n",
       {true, {"h", "i"}}},
      {"a line comment hides a terminator",
       "insert into T values ('a') -- note;\n;\n-- /* not a comment start\n"
       "insert into T values ('b');\n",
       {true, {"a", "b"}}},
      {"a failure stops the run and undoes what was not committed",
       "insert into T values ('a');\ncommit;\ninsert into T values ('b');\n"
       "insert into NOPE values (1);\ninsert into T values ('c');\n",
       {false, {"a"}}},
  };
  // Forced writes are switched off on the base file before it is copied. Each case gets two fresh
  // file copies that share one number n, since n is only incremented after both names are built.
  TempDatabase base;
  base.exec({"create table T (A varchar(50))"});
  testing_support::setForcedWrites(base.name(), false);
  QTemporaryDir copies;
  int n = 0;
  for (const Case& c : cases) {
    const QString ours = QDir(copies.path()).filePath(QStringLiteral("ours%1.fdb").arg(n));
    const QString theirs = QDir(copies.path()).filePath(QStringLiteral("isql%1.fdb").arg(n++));
    ASSERT_TRUE(QFile::copy(base.path(), ours));
    ASSERT_TRUE(QFile::copy(base.path(), theirs));
    EXPECT_EQ(runRunner(ours, c.script), c.isql) << c.name;
    if (const auto live = runIsql(theirs, c.script)) {
      EXPECT_EQ(*live, c.isql) << c.name;
    }
  }
}
