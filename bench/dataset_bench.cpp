// Opening and walking 100,000 rows through TCmDataSet against the bare statement,
// walking them open and reading them as a view does, Locate over them, and sorting
// 100,000 memory rows. Every figure is also printed
// as a ratio to the bare statement's walk measured in the same run.

#include "support/TestDb.h"

#include "data/CmDataSet.h"
#include "data/CmMemoryData.h"
#include "platform/Sql.h"

#include <benchmark/benchmark.h>

#include <QRandomGenerator>

#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// The Locate target NOME 99999 is the last row only while this stays 100000, as IDs run from 0 to
// kRows - 1.
constexpr int kRows = 100000;

// Fills T with kRows rows: ID i, NOME 'NOME ' plus i, VALOR i times 1.5, DIA i mod 1000 days after
// a fixed date; row 1001 has VALOR 1501.5 and the same DIA as row 1.
struct Data {
  testing_support::TempDatabase tmp;
  std::unique_ptr<pf::Database> db;
  Data() {
    tmp.exec(
        {"create table T (ID integer not null primary key, NOME varchar(40), "
         "VALOR numeric(15,2), DIA date)",
         QStringLiteral("execute block as declare i integer = 0; begin "
                        "while (i < %1) do begin "
                        "insert into T values (:i, 'NOME ' || :i, :i * 1.5, "
                        "dateadd(mod(:i, 1000) day to date '2000-01-01')); "
                        "i = i + 1; end end")
             .arg(kRows)});
    db = tmp.connect();
  }
};

// Built once on first call; main calls it before any benchmark, so table creation is never inside
// a timed loop.
Data& data() {
  static Data d;
  return d;
}

const char* const kSelect = "select ID, NOME, VALOR, DIA from T";

// Baseline for every ratio: each iteration runs the query, reads every column of every row and
// closes, counting rows to catch a short result.
void BareStatementWalk(benchmark::State& state) {
  pf::Sql sql;
  sql.setDatabase(data().db.get());
  sql.setSql(kSelect);
  for (auto _ : state) {
    int rows = 0;
    for (sql.execQuery(); !sql.eof(); sql.next()) {
      for (int c = 0; c < sql.fieldCount(); ++c) benchmark::DoNotOptimize(sql.field(c).value());
      ++rows;
    }
    sql.close();
    if (rows != kRows) state.SkipWithError("wrong row count");
  }
}

void CmDataSetOpenWalk(benchmark::State& state) {
  TCmDataSet ds;
  ds.setDatabase(data().db.get());
  ds.setSelectSql(kSelect);
  for (auto _ : state) {
    int rows = 0;
    ds.open();
    const int fields = ds.fieldCount();
    for (ds.first(); !ds.eof(); ds.next()) {
      for (int f = 0; f < fields; ++f) benchmark::DoNotOptimize(ds.fields(f)->value());
      ++rows;
    }
    ds.close();
    if (rows != kRows) state.SkipWithError("wrong row count");
  }
}

// The cursor and the field reads alone, on an open dataset.
void CmDataSetWalk(benchmark::State& state) {
  TCmDataSet ds;
  ds.setDatabase(data().db.get());
  ds.setSelectSql(kSelect);
  // Opened once outside the loop, so only first, next and the field reads are timed.
  ds.open();
  const int fields = ds.fieldCount();
  for (auto _ : state) {
    int rows = 0;
    for (ds.first(); !ds.eof(); ds.next()) {
      for (int f = 0; f < fields; ++f) benchmark::DoNotOptimize(ds.fields(f)->value());
      ++rows;
    }
    if (rows != kRows) state.SkipWithError("wrong row count");
  }
}

// Every row read as a view reads it, the cursor left alone.
void CmDataSetRowReads(benchmark::State& state) {
  TCmDataSet ds;
  ds.setDatabase(data().db.get());
  ds.setSelectSql(kSelect);
  ds.open();
  const int fields = ds.fieldCount();
  for (auto _ : state) {
    for (int r = 0; r < ds.viewRowCount(); ++r) {
      // While row lives, fields(f) reads row r.
      pf::ActiveRow row(ds, r);
      for (int f = 0; f < fields; ++f) benchmark::DoNotOptimize(ds.fields(f)->value());
    }
  }
}

void CmDataSetLocate(benchmark::State& state) {
  TCmDataSet ds;
  ds.setDatabase(data().db.get());
  ds.setSelectSql(kSelect);
  ds.open();
  // Arg 0 seeks NOME 99999 exactly; arg 1 seeks nome 99999 case-insensitively as a partial key.
  // Either way only the last row matches, so each locate scans the whole dataset.
  const bool options = state.range(0) != 0;
  const pf::LocateOptions how =
      options ? pf::LocateOption::CaseInsensitive | pf::LocateOption::PartialKey
              : pf::LocateOptions();
  const QString last = options ? QStringLiteral("nome 99999") : QStringLiteral("NOME 99999");
  for (auto _ : state) {
    ds.first();
    if (!ds.locate("NOME", last, how)) state.SkipWithError("not found");
  }
}

// The seeded generator gives the same rows each run; NOME is left unset on every 50th row, 2,000
// of 100,000, so the sort also meets empty keys.
void MemorySort(benchmark::State& state) {
  TCmMemoryData table;
  table.addField("NOME", pf::FieldType::String, 20);
  table.addField("VALOR", pf::FieldType::Float);
  table.open();
  QRandomGenerator random(12345);
  for (int i = 0; i < kRows; ++i) {
    table.append();
    if (i % 50 != 0) table.fields(0)->setValue(QString::number(random.generate(), 36));
    table.fields(1)->setValue(random.generateDouble());
    table.post();
  }
  // Flipping direction each iteration keeps the input from already being in the order asked for;
  // arg 0 sorts on NOME, arg 1 on VALOR.
  bool descending = false;
  for (auto _ : state) {
    table.sortOnFields(state.range(0) == 0 ? "NOME" : "VALOR", true, descending);
    descending = !descending;
  }
}

// MinTime adds a /min_time suffix to these two names, which RatioReporter strips so find can match
// them.
BENCHMARK(BareStatementWalk)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(CmDataSetOpenWalk)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(CmDataSetWalk)->Unit(benchmark::kMillisecond);
BENCHMARK(CmDataSetRowReads)->Unit(benchmark::kMillisecond);
BENCHMARK(CmDataSetLocate)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(MemorySort)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Remembers each run's time per iteration for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // Per-iteration times in the benchmark's unit, milliseconds here.
  struct Times {
    double real;
    double cpu;
  };
  std::vector<std::pair<std::string, Times>> times;
  // Errored runs are left out, so a wrong row count or failed locate gives no ratio line.
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.error_occurred) continue;
      std::string name = r.benchmark_name();
      // BareStatementWalk/min_time:1.000 becomes BareStatementWalk; a name without the suffix
      // stays whole, since find returns npos.
      name = name.substr(0, name.find("/min_time"));
      times.emplace_back(name, Times{r.GetAdjustedRealTime(), r.GetAdjustedCPUTime()});
    }
    ConsoleReporter::ReportRuns(runs);
  }
  // Returns the first entry with that name, or null when none was recorded.
  const Times* find(const std::string& name) const {
    for (const auto& [n, t] : times)
      if (n == name) return &t;
    return nullptr;
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  data();
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const RatioReporter::Times* base = reporter.find("BareStatementWalk");
  // Without a successful baseline, or with a zero time that would divide by zero, the ratio table
  // is skipped.
  if (!base || base->real <= 0 || base->cpu <= 0) return 0;
  std::printf("\nRatios to the bare statement walking %d rows (%.1f ms real, %.1f ms CPU):\n",
              kRows, base->real, base->cpu);
  std::printf("  %-24s %10s %8s %10s %8s\n", "", "real ms", "ratio", "CPU ms", "ratio");
  for (const auto& [name, t] : reporter.times)
    std::printf("  %-24s %10.2f %7.2fx %10.2f %7.2fx\n", name.c_str(), t.real, t.real / base->real,
                t.cpu, t.cpu / base->cpu);
  // The goal is only printed, never enforced: the exit code stays 0 either way.
  if (const RatioReporter::Times* walk = reporter.find("CmDataSetOpenWalk"))
    std::printf("TCmDataSet open and walk: %.2fx real, %.2fx CPU (goal at most 1.5x)\n",
                walk->real / base->real, walk->cpu / base->cpu);
  benchmark::Shutdown();
  return 0;
}
