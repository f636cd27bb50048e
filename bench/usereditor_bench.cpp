// The user editor on a catalogue of 20 modules with 250 routines each (5,000 routines,
// three levels: 10 top routines, 4 under each, 5 under those), logged in as ADMIN and
// editing a plain user, each figure printed as a ratio to a plain fetch of every routine
// in the same run:
//  - opening the editor until its tree is built and loaded;
//  - saving it with every module checked, with Ctrl+G (validation and save path whole,
//    committed);
//  - copying the profile of another user held whole, through "Copiar perfil de outro
//    usuário..." and the locate window (the name typed, Return, OK).
// A bare insert of 5,000 rights rows shows the floor of a save that stores one row per
// statement.
// The editor runs modally as the program runs it; its modal loop is replaced by a
// dialog service that drives it. Messages are answered Yes/OK and counted.

#include "BenchSupport.h"
#include "support/LoginSteps.h"
#include "support/TestDb.h"
#include "support/UserTables.h"

#include "app/CadUsuario.h"
#include "app/PermissionCheckTree.h"
#include "app/SharedSettings.h"
#include "app/dtmSenha.h"
#include "controls/CmButtons.h"
#include "data/CmDataSet.h"
#include "data/CmSQLGlobals.h"
#include "forms/CmLocateForm.h"
#include "forms/CmSearchInput.h"
#include "login/CmDBDataModule.h"
#include "platform/Dialogs.h"
#include "platform/Sql.h"
#include "platform/Trace.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTest>

#include <atomic>
#include <functional>
#include <memory>

namespace {

constexpr int kModules = 20;
constexpr int kRoutines = 250;  // per module
constexpr int kEdited = 2;
constexpr int kProfile = 3;  // holds every module whole

std::atomic<int> executed{0};

// Runs the editor's modal loop as `drive` says; the locate window is answered with the
// profile's user; messages get Yes (or OK) and are counted.
class Driver final : public pf::DialogService {
 public:
  std::function<void(TfrmCadUsuario&)> drive;
  int messages = 0;
  QStringList texts;

  pf::MsgButton message(const pf::MessageRequest& request) override {
    ++messages;
    texts << request.text;
    for (pf::MsgButton b : request.buttons)
      if (b == pf::MsgButton::Yes) return b;
    return request.buttons.empty() ? pf::MsgButton::Ok : request.buttons.front();
  }

  int execDialog(QDialog& dialog) override {
    if (auto* editor = qobject_cast<TfrmCadUsuario*>(&dialog)) {
      dialog.show();
      QApplication::setActiveWindow(&dialog);
      QApplication::processEvents();
      while (editor->Busy()) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
      if (drive) drive(*editor);
      return dialog.result();
    }
    if (auto* locate = qobject_cast<TClsLocateForm*>(&dialog)) {
      dialog.show();
      QApplication::setActiveWindow(&dialog);
      QLineEdit* input = locate->grdInput->Editor(0);
      input->setFocus();
      QTest::keyClicks(input, QStringLiteral("PERFIL"));
      QTest::keyClick(input, Qt::Key_Return);
      QTest::mouseClick(locate->btOk, Qt::LeftButton);
      return dialog.result();
    }
    return QDialog::Rejected;
  }
};

struct Data {
  testing_support::TempDatabase tmp;
  std::unique_ptr<pf::Database> db;  // the plain fetch's own connection
  std::unique_ptr<TClsDBDataModule> module;
  std::unique_ptr<TdmSenha> senha;
  Driver driver;

  Data() {
    tmp.exec(testing_support::userEditorTables());
    tmp.exec({
        "insert into USUARIO values (1, 'ADMIN', 'a1', 'Administrador', 'Sistema', null, 'T', "
        "1, null, 'F')",
        "insert into USUARIO values (2, 'EDITADO', 'h2', 'Eva', 'Dias', null, 'F', 1, null, "
        "'F')",
        "insert into USUARIO values (3, 'PERFIL', 'h3', 'Pedro', 'Reis', null, 'F', 1, null, "
        "'F')",
        "insert into USUARIO_MODULO values (1, 3, null)",
        "insert into MODULO values (3, 'USUÁRIOS')",
        QStringLiteral("execute block as declare m integer = 1; declare n integer = 0; "
                       "declare t integer; declare c integer; declare g integer; "
                       "declare id integer = 0; begin "
                       "while (n < %1) do begin if (m <> 3) then begin "
                       "insert into MODULO values (:m, 'MODULO ' || :m); "
                       "insert into USUARIO_MODULO values (%2, :m, 'S'); t = 1; "
                       "while (t <= 10) do begin id = id + 1; "
                       "insert into ROTINA values (:id, :m, :t, 0, 'Rotina ' || :t, 1, 0); c = 1; "
                       "while (c <= 4) do begin id = id + 1; "
                       "insert into ROTINA values (:id, :m, 100 + :t * 10 + :c, :t, 'Sub ' || :c, "
                       "1, 0); g = 1; "
                       "while (g <= 5) do begin id = id + 1; "
                       "insert into ROTINA values (:id, :m, 10000 + (:t * 10 + :c) * 10 + :g, "
                       "100 + :t * 10 + :c, 'Item ' || :g, 1, 0); g = g + 1; end "
                       "c = c + 1; end t = t + 1; end n = n + 1; end m = m + 1; end end")
            .arg(kModules)
            .arg(kProfile),
    });
    db = tmp.connect();
    pf::setDialogService(&driver);
    const TConnectSteps steps = testing_support::adminConnectSteps(tmp.name());
    module = TClsDataModule::Create<TClsDBDataModule>(nullptr, steps);
    senha = TClsDataModule::Create<TdmSenha>();
    if (!module->trMain->inTransaction()) module->trMain->startTransaction();
    senha->USUARIO->OpenCounted();
  }

  ~Data() {
    pf::setDialogService(nullptr);
    senha.reset();
    module.reset();
  }

  bool ready() const { return module && module->LoggedIn(); }

  // Runs the editor on the edited user as the main window leaves the list.
  void runEditor(const std::function<void(TfrmCadUsuario&)>& drive) {
    senha->USUARIO->setCurrentID(kEdited);
    driver.drive = drive;
    ExecuteUserEditor(false);
    driver.drive = nullptr;
  }
};

// Made on first use and dropped inside main: the widgets must go before the application.
std::unique_ptr<Data> made;

Data* data(benchmark::State& state) {
  if (!made) made = std::make_unique<Data>();
  if (!made->ready()) {
    state.SkipWithError("not logged in");
    return nullptr;
  }
  return made.get();
}

int treeSize(TfrmCadUsuario& e) {
  int nodes = 0;
  e.VirtualTree->forEachNode([&](QStandardItem&) { ++nodes; });
  return nodes;
}

bool fullyChecked(TfrmCadUsuario& e) {
  bool all = true;
  e.VirtualTree->forEachNode(
      [&](QStandardItem& node) { all = all && TPermissionCheckTree::state(node) == Qt::Checked; });
  return all;
}

void cancel(TfrmCadUsuario& e) { QTest::mouseClick(e.bbtCancel, Qt::LeftButton); }

void countStatements(benchmark::State& state, int statements, int messages) {
  state.counters["statements"] = benchmark::Counter(statements, benchmark::Counter::kAvgIterations);
  state.counters["messages"] = benchmark::Counter(messages, benchmark::Counter::kAvgIterations);
}

void PlainFetchOfRoutines(benchmark::State& state) {
  Data* d = data(state);
  if (!d) return;
  pf::Sql sql;
  sql.setDatabase(d->db.get());
  sql.setSql(QStringLiteral("select * from ROTINA order by MODULOID, CTRL_INDEX"));
  for (auto _ : state) {
    int rows = 0;
    for (sql.execQuery(); !sql.eof(); sql.next(), ++rows)
      for (int c = 0; c < sql.fieldCount(); ++c) benchmark::DoNotOptimize(sql.field(c).value());
    sql.close();
    if (rows != kModules * kRoutines) state.SkipWithError("wrong row count");
  }
}

// The floor of a save that stores one row per statement: the 5,000 routine rows
// inserted through one prepared statement, rolled back after each round.
void BareInsertOfRights(benchmark::State& state) {
  Data* d = data(state);
  if (!d) return;
  pf::Transaction* tr = d->db->defaultTransaction();
  pf::Sql sql;
  sql.setDatabase(d->db.get());
  sql.setSql(
      QStringLiteral("insert into USUARIO_ROTINA ( USUARIOID, ROTINAID, STATUS ) "
                     "values ( :USUARIOID, :ROTINAID, :STATUS )"));
  for (auto _ : state) {
    for (int routine = 1; routine <= kModules * kRoutines; ++routine) {
      sql.param(QStringLiteral("USUARIOID")).setInteger(99);
      sql.param(QStringLiteral("ROTINAID")).setInteger(routine);
      sql.param(QStringLiteral("STATUS")).setInteger(1);
      sql.execQuery();
    }
    state.PauseTiming();
    sql.close();
    tr->rollback();
    tr->startTransaction();
    state.ResumeTiming();
  }
}

// Timing paused and resumed only while no error was reported: a skipped benchmark
// refuses both.
void pause(benchmark::State& state) {
  if (!state.error_occurred()) state.PauseTiming();
}
void resume(benchmark::State& state) {
  if (!state.error_occurred()) state.ResumeTiming();
}

// From the call that creates the editor until its tree is built and loaded.
void OpenEditor(benchmark::State& state) {
  Data* d = data(state);
  if (!d) return;
  const int messages = d->driver.messages;
  int statements = 0;
  for (auto _ : state) {
    const int start = executed.load();
    bool reached = false;
    d->runEditor([&](TfrmCadUsuario& e) {
      pause(state);
      reached = true;
      statements += executed.load() - start;
      if (!e.TreeLoaded() || treeSize(e) != kModules * (kRoutines + 1))
        state.SkipWithError("tree not loaded");
      cancel(e);
    });
    if (!reached) state.SkipWithError("the editor was not shown");
    resume(state);
  }
  countStatements(state, statements, d->driver.messages - messages);
}

// Ctrl+G on the editor with every module checked, until the editor has closed.
void SaveFullyChecked(benchmark::State& state) {
  Data* d = data(state);
  if (!d) return;
  const int messages = d->driver.messages;
  int statements = 0;
  for (auto _ : state) {
    pause(state);
    d->runEditor([&](TfrmCadUsuario& e) {
      for (int i = 0; i < e.VirtualTree->topCount(); ++i) {
        QStandardItem* top = e.VirtualTree->top(i);
        if (TPermissionCheckTree::state(*top) != Qt::Checked) e.VirtualTree->toggle(top);
      }
      if (!fullyChecked(e)) {
        state.SkipWithError("not fully checked");
        cancel(e);
        return;
      }
      QWidget* focus = QApplication::focusWidget();
      const int start = executed.load();
      resume(state);
      QTest::keyClick(focus && focus->window() == &e ? focus : &e, Qt::Key_G, Qt::ControlModifier);
      pause(state);
      statements += executed.load() - start;
      if (e.isVisible()) {
        state.SkipWithError("the editor stayed open");
        cancel(e);
      }
    });
    resume(state);
  }
  countStatements(state, statements, d->driver.messages - messages);
  if (state.error_occurred()) return;
  pf::Transaction* tr = d->db->defaultTransaction();
  tr->commit();
  tr->startTransaction();
  pf::Sql sql;
  sql.setDatabase(d->db.get());
  sql.setSql(QStringLiteral("select count(*) from USUARIO_ROTINA where USUARIOID = %1 and "
                            "STATUS = 1")
                 .arg(kEdited));
  sql.execQuery();
  const int stored = sql.field(0).asInteger();
  sql.close();
  if (stored != kModules * kRoutines) state.SkipWithError("rights not stored");
}

// The button, the locate window answered with PERFIL, and the tree reloaded with his
// rights, again and again in one open editor, which is cancelled at the end.
void CopyProfile(benchmark::State& state) {
  Data* d = data(state);
  if (!d) return;
  const int messages = d->driver.messages;
  int statements = 0;
  bool reached = false;
  d->runEditor([&](TfrmCadUsuario& e) {
    reached = true;
    for (auto _ : state) {
      const int start = executed.load();
      QTest::mouseClick(e.CmButton1, Qt::LeftButton);
      statements += executed.load() - start;
      pause(state);
      if (!fullyChecked(e) || treeSize(e) != kModules * (kRoutines + 1))
        state.SkipWithError("profile not copied");
      resume(state);
    }
    cancel(e);
  });
  if (!reached) state.SkipWithError("the editor was not shown");
  countStatements(state, statements, d->driver.messages - messages);
}

BENCHMARK(PlainFetchOfRoutines)->Unit(benchmark::kMillisecond);
BENCHMARK(BareInsertOfRights)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenEditor)->Unit(benchmark::kMillisecond);
BENCHMARK(SaveFullyChecked)->Unit(benchmark::kMillisecond);
BENCHMARK(CopyProfile)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Widgets, not a screen.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  InitializeSharedSettings();
  benchmark::Initialize(&argc, argv);
  const int listener = pf::Trace::addListener([](const pf::TraceEvent& e) {
    if (e.kind == pf::TraceKind::Execute) ++executed;
  });
  bench::RatioReporter reporter;
  for (const char* name : {"BareInsertOfRights", "OpenEditor", "SaveFullyChecked", "CopyProfile"})
    reporter.compare(name, "PlainFetchOfRoutines");
  benchmark::RunSpecifiedBenchmarks(&reporter);
  pf::Trace::removeListener(listener);
  if (made && made->driver.messages > 0) {
    std::printf("messages answered:\n");
    QStringList texts = made->driver.texts;
    texts.removeDuplicates();
    for (const QString& text : texts)
      std::printf("  %lldx %s\n", static_cast<long long>(made->driver.texts.count(text)),
                  qPrintable(text.left(120)));
  }
  made.reset();
  return 0;
}
