// Building the user tree (20 users per supervisor, 10,000 and 100,000 users) against
// one plain fetch of the same rows in the same run: the model alone, and the main
// window's tree filled and laid out. Each figure counts the statements it ran.
// Finding a user at 10,000 users: the one match is the last row of the walk, so the
// search goes through the whole tree; F3 from it goes round the whole tree back to it.

#include "BenchSupport.h"
#include "support/LoginSteps.h"
#include "support/TestDb.h"
#include "support/UserTables.h"

#include "app/MainMenu.h"
#include "app/UserFind.h"
#include "app/UserHierarchy.h"
#include "data/CmIBSQL.h"
#include "data/CmSQLGlobals.h"
#include "login/CmDBDataModule.h"
#include "platform/Dialogs.h"
#include "platform/Trace.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <atomic>
#include <cstdio>
#include <map>
#include <memory>

namespace {

constexpr int kUsersPerSupervisor = 20;

std::atomic<int> executed{0};

struct Data {
  testing_support::TempDatabase tmp;
  std::unique_ptr<pf::Database> db;
  explicit Data(int users) {
    const int supervisors = users / kUsersPerSupervisor;
    tmp.exec({testing_support::usuarioTable(),
              "insert into USUARIO values (1, 'ADMIN', '', 'Administrador', 'Sistema', null, "
              "'T', 1, null, null)",
              // Supervisors 2..s+1 under ADMIN; everyone else spread over them.
              QStringLiteral(
                  "execute block as declare i integer = 2; begin "
                  "while (i <= %1) do begin "
                  "insert into USUARIO values (:i, 'S' || :i, '', 'Sup', 'Nome ' || :i, null, "
                  "'T', 1, 's' || :i || '@x', 'F'); i = i + 1; end "
                  "while (i <= %2) do begin "
                  "insert into USUARIO values (:i, 'U' || :i, '', 'Colab', 'Nome ' || :i, null, "
                  "'F', 2 + mod(:i, %3), null, 'F'); i = i + 1; end end")
                  .arg(supervisors + 1)
                  .arg(users)
                  .arg(supervisors),
              // As the schema has it: no index on SUPERVISORID.
              "create unique index USUARIO_01 on USUARIO (USUARIO)"});
    db = tmp.connect();
  }
};

// Made on first use and dropped inside main, before the application.
std::map<int, std::unique_ptr<Data>> made;

Data& data(int users) {
  auto& d = made[users];
  if (!d) d = std::make_unique<Data>(users);
  return *d;
}

// The main window on a logged-in session of its own, with the tree built once.
struct Window {
  std::unique_ptr<TClsDBDataModule> module;
  std::unique_ptr<TfrmMainForm> form;
  explicit Window(const Data& d) {
    const TConnectSteps steps = testing_support::adminConnectSteps(d.tmp.name());
    module = TClsDataModule::Create<TClsDBDataModule>(nullptr, steps);
    form = std::make_unique<TfrmMainForm>();
    form->UpdateCheckWork = [](const std::atomic<bool>&) {};
    form->show();
    QApplication::processEvents();
  }
  ~Window() {
    if (auto t = form->updateThread()) t->wait();
    form.reset();
    module.reset();
  }
};

int countRows(const UserNode* n) {
  int count = 1;
  for (const auto& c : n->children) count += countRows(c.get());
  return count;
}

void countStatements(benchmark::State& state, int before) {
  state.counters["statements"] =
      benchmark::Counter(executed.load() - before, benchmark::Counter::kAvgIterations);
}

void PlainFetch(benchmark::State& state) {
  Data& d = data(static_cast<int>(state.range(0)));
  int rows = 0;
  const int before = executed.load();
  for (auto _ : state) {
    TCmIBSQL sql;
    sql.setDatabase(d.db.get());
    sql.setTransaction(d.db->defaultTransaction());
    sql.ExecSQL(QStringLiteral("select * from USUARIO"));
    rows = 0;
    QString text;
    for (; !sql.eof(); sql.next(), ++rows) {
      text = sql.field(1).asString() + sql.field(3).asString() + sql.field(4).asString();
      benchmark::DoNotOptimize(sql.field(0).asInteger());
    }
    benchmark::DoNotOptimize(text);
  }
  countStatements(state, before);
  state.counters["rows"] = rows;
}

void BuildUserTree(benchmark::State& state) {
  Data& d = data(static_cast<int>(state.range(0)));
  int rows = 0;
  const int before = executed.load();
  for (auto _ : state) {
    UserHierarchy h(d.db.get(), d.db->defaultTransaction(), 1);
    h.BuildUserTree();
    rows = countRows(h.root());
    benchmark::DoNotOptimize(h.root());
  }
  countStatements(state, before);
  state.counters["rows"] = rows;
  if (rows != state.range(0)) state.SkipWithError("wrong tree size");
}

// Rebuilt as the window does on show, after an edit and on the check box: the tree
// filled, the root expanded, the logged user selected, and the events handled.
void BuildUserTreeWidget(benchmark::State& state) {
  const Window window(data(static_cast<int>(state.range(0))));
  const int before = executed.load();
  for (auto _ : state) {
    window.form->BuildUserTree(true);
    QApplication::processEvents();
  }
  countStatements(state, before);
  int rows = 0;
  for (QTreeWidgetItemIterator it(window.form->TreeUser); *it; ++it) ++rows;
  state.counters["rows"] = rows;
  if (rows != state.range(0)) state.SkipWithError("wrong tree size");
}

// The last row of the walk: the last row of the last branch.
const UserNode* lastRow(const UserNode* n) {
  while (!n->children.empty()) n = n->children.back().get();
  return n;
}

// Answers every message at once, as a user pressing Enter would.
class AnswerOk final : public pf::DialogService {
 public:
  AnswerOk() { pf::setDialogService(this); }
  ~AnswerOk() override { pf::setDialogService(nullptr); }
  pf::MsgButton message(const pf::MessageRequest&) override { return pf::MsgButton::Ok; }
  int execDialog(QDialog&) override { return 0; }
};

void FindUser(benchmark::State& state) {
  Data& d = data(static_cast<int>(state.range(0)));
  UserHierarchy h(d.db.get(), d.db->defaultTransaction(), 1);
  h.BuildUserTree();
  const UserNode* target = lastRow(h.root());
  const UserNode* found = nullptr;
  for (auto _ : state) {
    const UserFind find(h.root(), target->user.UserName.toLower(), false, &h.admin());
    found = find.First();
    benchmark::DoNotOptimize(found);
  }
  if (found != target) state.SkipWithError("wrong row found");
}

// The worst case of the names: 10,000 users whose three names all carry accents, folded
// as one search folds them.
void FoldAccentedNames(benchmark::State& state) {
  const QString name = QStringLiteral("Conceição");
  for (auto _ : state)
    for (int i = 0; i < 3 * state.range(0); ++i) benchmark::DoNotOptimize(UserFind::Fold(name));
}

// As Ctrl+F and Enter end: from the root, the row found, its supervisor expanded, the
// view scrolled to it, and the events handled.
void FindUserWindow(benchmark::State& state) {
  const Window window(data(static_cast<int>(state.range(0))));
  TfrmMainForm& w = *window.form;
  const UserNode* target = lastRow(w.hierarchy()->root());
  QTreeWidgetItem* row = w.itemOf(target);
  const QString text = target->user.UserName.toLower();
  for (auto _ : state) {
    row->parent()->setExpanded(false);
    w.TreeUser->setCurrentItem(w.TreeUser->topLevelItem(0));
    w.FindUser(text);
    QApplication::processEvents();
  }
  if (w.selectedRow() != row || !row->parent()->isExpanded())
    state.SkipWithError("wrong row found");
}

// F3 on the only match: round the whole tree, back to it, and the message.
void FindNextWrapWindow(benchmark::State& state) {
  const Window window(data(static_cast<int>(state.range(0))));
  TfrmMainForm& w = *window.form;
  const UserNode* target = lastRow(w.hierarchy()->root());
  QTreeWidgetItem* row = w.itemOf(target);
  w.FindUser(target->user.UserName.toLower());
  AnswerOk answers;
  for (auto _ : state) {
    benchmark::DoNotOptimize(w.FindNext());
    QApplication::processEvents();
  }
  if (w.selectedRow() != row) state.SkipWithError("the selection moved");
}

}  // namespace

BENCHMARK(FindUser)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(FoldAccentedNames)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(FindUserWindow)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(FindNextWrapWindow)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainFetch)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BuildUserTree)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BuildUserTreeWidget)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  // The window needs widgets, not a screen.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  benchmark::Initialize(&argc, argv);
  const int listener = pf::Trace::addListener([](const pf::TraceEvent& e) {
    if (e.kind == pf::TraceKind::Execute) ++executed;
  });
  bench::RatioReporter reporter;
  for (const char* size : {"/10000", "/100000"})
    for (const char* name : {"BuildUserTree", "BuildUserTreeWidget"})
      reporter.compare(std::string(name) + size, std::string("PlainFetch") + size);
  for (const char* name : {"FindUser", "FoldAccentedNames", "FindUserWindow", "FindNextWrapWindow"})
    reporter.compare(std::string(name) + "/10000", "PlainFetch/10000");
  benchmark::RunSpecifiedBenchmarks(&reporter);
  pf::Trace::removeListener(listener);
  made.clear();
  benchmark::Shutdown();
  return 0;
}
