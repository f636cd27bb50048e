// The permission tree of 20 and 200 modules (5,000 and 50,000 routines) with 250
// routines each, nested three levels (10 top routines, 4 under each, 5 under those):
// building and loading the model alone and with the check tree filled, loading it
// again, and saving it fully checked. Each figure also counts the statements run, and
// is printed as a ratio to a plain fetch of every routine in the same run.
// With PERMTREE_BENCH_INDEX set, ROTINA gets an index on (MODULOID, CTRL_INDEX_OWNER).

#include "BenchSupport.h"
#include "support/TestDb.h"
#include "support/UserTables.h"

#include "app/PermissionTree.h"
#include "app/SharedSettings.h"
#include "data/CmSQLGlobals.h"
#include "platform/Sql.h"
#include "platform/Trace.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <atomic>
#include <map>
#include <memory>

namespace {

// Each module's 250 routines come from its nesting: 10 top routines, plus 10 × 4 under them, plus
// 10 × 4 × 5 items under those, so 10 + 40 + 200.
constexpr int kRoutines = 250;  // per module

// Incremented by the trace listener set up in main on each executed statement; the benchmarks read
// it before and after their loops and report the difference.
std::atomic<int> executed{0};

// Fixed answers for the tree: the edited user is always 2, the row inserted as EDITADO, and is
// never a supervisor.
class Editor final : public TPermissionEditor {
 public:
  int EditedUserID() const override { return 2; }
  bool EditedUserIsSupervisor() const override { return false; }
  void setUserFlagsEnabled(bool) override {}
};

struct Data {
  testing_support::TempDatabase tmp;
  std::unique_ptr<pf::Database> db;
  TCmSQLGlobals session;
  Editor editor;
  const int modules;
  TPermissionCheckTree view;
  std::unique_ptr<TPermissionTree> model;
  // Both trees share the session, the editor and the default transaction; only the model drives
  // the check tree.
  std::unique_ptr<TPermissionTree> alone;  // without a check tree

  explicit Data(int moduleCount) : modules(moduleCount) {
    tmp.exec({
        testing_support::usuarioTable(),
        "insert into USUARIO (ID, USUARIO, SUPERVISOR) values (2, 'EDITADO', 'F')",
    });
    tmp.exec(testing_support::permissionTables());
    // Without the variable, ROTINA keeps only the indexes that the permission tables' own
    // statements create.
    if (qEnvironmentVariableIsSet("PERMTREE_BENCH_INDEX"))
      tmp.exec({"create index ROTINA_OWNER on ROTINA (MODULOID, CTRL_INDEX_OWNER)"});
    // Module 3 is made apart and skipped by the loop, so it gets no routines; n counts only the
    // modules that get them. Each sub's index is 100 + t × 10 + c and its items' is 10000 + (t ×
    // 10 + c) × 10 + g, owned by that sub. For t = 2, c = 3, the sub is 123 and its items 11231 to
    // 11235. IDs run on across modules.
    tmp.exec(
        {"insert into MODULO values (3, 'USUÁRIOS')",
         QStringLiteral("execute block as declare m integer = 1; declare n integer = 0; "
                        "declare t integer; declare c integer; declare g integer; "
                        "declare id integer = 0; begin "
                        "while (n < %1) do begin if (m <> 3) then begin "
                        "insert into MODULO values (:m, 'MODULO ' || :m); t = 1; "
                        "while (t <= 10) do begin id = id + 1; "
                        "insert into ROTINA values (:id, :m, :t, 0, 'Rotina ' || :t, 1, 0); c = 1; "
                        "while (c <= 4) do begin id = id + 1; "
                        "insert into ROTINA values (:id, :m, 100 + :t * 10 + :c, :t, 'Sub ' || :c, "
                        "1, 0); g = 1; "
                        "while (g <= 5) do begin id = id + 1; "
                        "insert into ROTINA values (:id, :m, 10000 + (:t * 10 + :c) * 10 + :g, "
                        "100 + :t * 10 + :c, 'Item ' || :g, 1, 0); g = g + 1; end "
                        "c = c + 1; end t = t + 1; end n = n + 1; end m = m + 1; end end")
             .arg(modules)});
    db = tmp.connect();
    // Logged on as user 1 in module 3, the module that has no routines.
    session.UsuarioID = 1;
    session.ModuloID = 3;
    model = std::make_unique<TPermissionTree>(db.get(), db->defaultTransaction(), &session, &editor,
                                              &view);
    alone = std::make_unique<TPermissionTree>(db.get(), db->defaultTransaction(), &session, &editor,
                                              nullptr);
    // The check tree is shown and its events handled before any benchmark fills it.
    view.show();
    QApplication::processEvents();
  }

  // 20 modules give 5,000 routines and 200 give 50,000, the sizes the benchmarks are registered
  // with.
  int routines() const { return modules * kRoutines; }

  void buildAndLoad() {
    // TreeLoaded is cleared before every build, so each call rebuilds the model and reloads user
    // 2's rights before the check tree's events are handled.
    model->TreeLoaded = false;
    model->BuildPermissionTree();
    model->LoadPermissions(2);
    QApplication::processEvents();
  }
};

// Made on first use and dropped inside main: the check tree must go before the
// application.
std::map<int, std::unique_ptr<Data>> made;

// Keyed by the routine count: 5,000 makes 20 modules. Benchmarks of one size share a fixture, so
// its database is built once.
Data& data(const benchmark::State& state) {
  const int routines = static_cast<int>(state.range(0));
  auto& d = made[routines];
  if (!d) d = std::make_unique<Data>(routines / kRoutines);
  return *d;
}

void countStatements(benchmark::State& state, int before) {
  state.counters["statements"] =
      benchmark::Counter(executed.load() - before, benchmark::Counter::kAvgIterations);
}

void PlainFetchOfRoutines(benchmark::State& state) {
  Data& d = data(state);
  pf::Sql sql;
  sql.setDatabase(d.db.get());
  sql.setSql(QStringLiteral("select * from ROTINA order by MODULOID, CTRL_INDEX"));
  const int before = executed.load();
  for (auto _ : state) {
    int rows = 0;
    // Every column of every row is read, so the fetch does the whole transfer that the tree's
    // queries do.
    for (sql.execQuery(); !sql.eof(); sql.next(), ++rows)
      for (int c = 0; c < sql.fieldCount(); ++c) benchmark::DoNotOptimize(sql.field(c).value());
    // Closed so that the next iteration runs the query again.
    sql.close();
    // Checked on each pass: the fetch must return every routine, modules × 250.
    if (rows != d.routines()) state.SkipWithError("wrong row count");
  }
  countStatements(state, before);
}

// The model alone: TREE built, rights loaded, every row's state set.
void BuildAndLoadModel(benchmark::State& state) {
  Data& d = data(state);
  const int before = executed.load();
  for (auto _ : state) {
    d.alone->BuildPermissionTree();
    d.alone->LoadPermissions(2);
  }
  countStatements(state, before);
  // One row per module plus its routines: at 20 modules, 20 × 251 = 5,020.
  if (d.alone->TREE.recordCount() != d.modules * (kRoutines + 1))
    state.SkipWithError("wrong tree size");
}

// The same with the check tree filled and its events handled.
void BuildAndLoadPermissions(benchmark::State& state) {
  Data& d = data(state);
  const int before = executed.load();
  for (auto _ : state) d.buildAndLoad();
  countStatements(state, before);
  int nodes = 0;
  d.view.forEachNode([&](QStandardItem&) { ++nodes; });
  if (nodes != d.modules * (kRoutines + 1)) state.SkipWithError("wrong tree size");
}

void LoadPermissionsOnly(benchmark::State& state) {
  Data& d = data(state);
  // Built once before timing, so only the reload is measured.
  d.buildAndLoad();
  const int before = executed.load();
  for (auto _ : state) d.model->LoadPermissions(2);
  countStatements(state, before);
}

void SaveFullyCheckedTree(benchmark::State& state) {
  Data& d = data(state);
  d.buildAndLoad();
  // Each top node is toggled once before timing, so every save writes the same state.
  for (int i = 0; i < d.view.topCount(); ++i) d.view.toggle(d.view.top(i));
  pf::Transaction* tr = d.db->defaultTransaction();
  int executedInSaves = 0;
  for (auto _ : state) {
    // Counted around the save alone, so the rollback and the restart are left out of the
    // statements.
    const int before = executed.load();
    d.model->SavePermissions();
    executedInSaves += executed.load() - before;
    state.PauseTiming();
    // Undoing each save restores the database to the same state before the next iteration.
    tr->rollback();
    tr->startTransaction();
    state.ResumeTiming();
  }
  // kAvgIterations divides the total by the number of iterations, giving statements per save.
  state.counters["statements"] =
      benchmark::Counter(executedInSaves, benchmark::Counter::kAvgIterations);
}

BENCHMARK(PlainFetchOfRoutines)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BuildAndLoadModel)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BuildAndLoadPermissions)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);
// The reload and the save are registered only at 5,000 routines.
BENCHMARK(LoadPermissionsOnly)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(SaveFullyCheckedTree)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // The check tree needs widgets, not a screen.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  InitializeSharedSettings();
  benchmark::Initialize(&argc, argv);
  // The listener is removed before the fixtures are dropped.
  const int listener = pf::Trace::addListener([](const pf::TraceEvent& e) {
    if (e.kind == pf::TraceKind::Execute) ++executed;
  });
  bench::RatioReporter reporter;
  for (const char* size : {"/5000", "/50000"})
    for (const char* name : {"BuildAndLoadModel", "BuildAndLoadPermissions", "LoadPermissionsOnly",
                             "SaveFullyCheckedTree"})
      reporter.compare(std::string(name) + size, std::string("PlainFetchOfRoutines") + size);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  pf::Trace::removeListener(listener);
  // Dropped while the application still exists, because each fixture owns a check-tree widget.
  made.clear();
  return 0;
}
