// Creating a new database to the program's level, and splitting a long script.
// Each figure comes with its ratio to a baseline measured in the same iteration.

#include "app/dtmUserVersion.h"
#include "data/CmIBSQLObj.h"
#include "versioning/CmCreateDataBase.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

namespace {

// Drops the database that CreateNewDatabase made, so that the next iteration can create the same
// file again. The drop is issued on a connection opened for it.
void dropDatabase(const QString& name) {
  TCmDatabase db;
  db.setDatabaseName(name);
  db.setParams({QStringLiteral("user_name=SYSDBA"), QStringLiteral("password=hushvault")});
  db.open();
  db.dropDatabase();
}

// Baseline: an empty database created and dropped.
void BM_CreateDatabaseToLastLevel(benchmark::State& state) {
  // The temporary directory holds the one database path for the whole run and is removed on
  // return, so every iteration must drop what it creates.
  QTemporaryDir dir;
  const QString name = QDir(dir.path()).filePath(QStringLiteral("bench.fdb"));
  // Running totals in nanoseconds over all iterations. Only their ratio is reported, so the
  // iteration count cancels out.
  double full = 0, empty = 0;
  for (auto _ : state) {
    QElapsedTimer t;
    t.start();
    {
      // The scope ends the baseline connection before the timer is read, so its teardown counts
      // toward the baseline.
      TCmDatabase db;
      db.setDatabaseName(name);
      db.setParams({QStringLiteral("USER 'SYSDBA'"), QStringLiteral("PASSWORD 'hushvault'"),
                    QStringLiteral("PAGE_SIZE 4096")});
      db.createDatabase();
      db.dropDatabase();
    }
    empty += static_cast<double>(t.nsecsElapsed());
    t.restart();
    // Only this span is the reported iteration time, because manual time is used. The baseline and
    // the drop stay out of the figure.
    if (!CreateNewDatabase(name, CreateUserVersion)) state.SkipWithError("creation failed");
    const double ns = static_cast<double>(t.nsecsElapsed());
    full += ns;
    state.SetIterationTime(ns / 1e9);
    dropDatabase(name);
  }
  // For example, full creations totalling 900 ms against empty create-and-drop pairs totalling 300
  // ms report 3.0.
  state.counters["x_empty_create"] = full / empty;
}
BENCHMARK(BM_CreateDatabaseToLastLevel)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// A script of single-line inserts and multi-line procedures under SET TERM.
QStringList longScript(int statements) {
  QStringList lines;
  lines.reserve(statements * 3);
  lines << QStringLiteral("/* generated */");
  for (int i = 0; i < statements; ++i) {
    // Every tenth statement (i = 9, 19, …) is a procedure whose body holds ';' inside a SET TERM
    // block. So 10000 statements give 9000 inserts and 1000 procedures.
    if (i % 10 == 9) {
      lines << QStringLiteral("set TERM ^ ;") << QStringLiteral("create procedure P%1 as").arg(i)
            << QStringLiteral("begin") << QStringLiteral("  insert into T (A) values (%1);").arg(i)
            << QStringLiteral("end^") << QStringLiteral("set TERM ; ^");
    } else {
      // Both %1 placeholders take i, so i = 3 gives "(3, 'nome 3')". The empty line that follows
      // puts blank lines between statements.
      lines << QStringLiteral("insert into T (ID, NOME) values (%1, 'nome %1');").arg(i)
            << QString();
    }
  }
  return lines;
}

// Baseline: trimming every line, the least work a split must do.
void BM_ParseScript10000(benchmark::State& state) {
  // Built once, outside the loop, so that neither timing includes generating the script.
  const QStringList lines = longScript(10000);
  double parse = 0, trim = 0;
  for (auto _ : state) {
    QElapsedTimer t;
    t.start();
    qsizetype chars = 0;
    // Trims each line and sums the lengths, touching every character once. DoNotOptimize keeps
    // this loop from being removed.
    for (const QString& l : lines) chars += l.trimmed().size();
    benchmark::DoNotOptimize(chars);
    trim += static_cast<double>(t.nsecsElapsed());
    t.restart();
    const QStringList statements = TCmIBSQLObj::ParseScript(lines, QStringLiteral(";"));
    const double ns = static_cast<double>(t.nsecsElapsed());
    parse += ns;
    state.SetIterationTime(ns / 1e9);
    // Exactly 10000 means the header comment and the set TERM lines produce no statements of their
    // own.
    if (statements.size() != 10000) state.SkipWithError("wrong statement count");
  }
  state.counters["statements"] = 10000;
  state.counters["x_trim_lines"] = parse / trim;
}
BENCHMARK(BM_ParseScript10000)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
