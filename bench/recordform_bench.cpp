// The navigating record form over 10,000 units: walking them with Ctrl+Right as key
// events into the form, and saving 1,000 new units one after another through the whole
// save path (Ctrl+N, typing, Ctrl+G with the consistency window answered through the
// dialog seam). Each is printed as a ratio to the bare dataset operation of the same
// run: Next on the dataset alone, and insert, post and commit-retaining.

#include "recordforms/NavFormFixture.h"

#include "controls/KelvoFormStorage.h"
#include "dbmodule/DbModuleFixture.h"
#include "platform/Dialogs.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// ACESSOS_BENCH_SMALL=1: a short run for a profiler (500 rows, 100 saves).
const bool kSmall = qEnvironmentVariableIntValue("ACESSOS_BENCH_SMALL") != 0;
const int kRows = kSmall ? 500 : 10000;
const int kSaves = kSmall ? 100 : 1000;

// Every question is answered Yes and every dialog (the consistency window) with OK.
class AcceptingDialogs final : public pf::DialogService {
 public:
  pf::MsgButton message(const pf::MessageRequest&) override { return pf::MsgButton::Yes; }
  int execDialog(QDialog&) override {
    ++dialogs;
    return QDialog::Accepted;
  }
  int dialogs = 0;
};

struct Env {
  testing_support::TempDatabase db;
  QTemporaryDir logs;
  std::unique_ptr<TClsDBDataModule> module;
  AcceptingDialogs dialogs;
  Env() {
    db.exec(dbmodule_test::schemaStatements() + recordforms_test::unidadeStatements() +
            QStringList{QStringLiteral("execute block as declare i integer = 3; begin "
                                       "while (i <= %1) do begin "
                                       "insert into UNIDADE values (:i, 'Unidade ' || :i, 'u'); "
                                       "i = i + 1; end end")
                            .arg(kRows),
                        QStringLiteral("set generator GEN_UNIDADE_ID to %1").arg(kRows)});
    module = dbmodule_test::connectedModule(db, logs.path());
    pf::setDialogService(&dialogs);
  }
  ~Env() {
    pf::setDialogService(nullptr);
    module.reset();
  }
};

std::unique_ptr<Env> env;

// A dataset over the units like the form's, on a transaction of its own.
struct BareUnits {
  pf::Transaction tr;
  TCmDataSet ds;
  BareUnits() {
    tr.setDefaultDatabase(env->module->dbMain);
    tr.setParams(pf::Transaction::readCommittedParams());
    tr.startTransaction();
    ds.setDatabase(env->module->dbMain);
    ds.setTransaction(&tr);
    ds.setTableName(QStringLiteral("UNIDADE"));
    ds.setSelectSql(QStringLiteral("select ID, NOME, SIGLA from UNIDADE order by ID"));
    ds.setInsertSql(
        QStringLiteral("insert into UNIDADE (ID, NOME, SIGLA) values (:ID, :NOME, :SIGLA)"));
    ds.open();
  }
  ~BareUnits() {
    ds.close();
    tr.rollback();
  }
};

void BareNext(benchmark::State& state) {
  BareUnits units;
  for (auto _ : state) {
    units.ds.next();
    if (units.ds.eof()) {
      state.PauseTiming();
      units.ds.first();
      state.ResumeTiming();
    }
  }
}

// The same with the form's two edits bound to the dataset: what the controls cost.
void BoundNext(benchmark::State& state) {
  BareUnits units;
  pf::DataSource source;
  source.setDataSet(&units.ds);
  QLineEdit nome, sigla;
  recordforms_test::LineEditLink a(&nome, QStringLiteral("NOME"), &source);
  recordforms_test::LineEditLink b(&sigla, QStringLiteral("SIGLA"), &source);
  for (auto _ : state) {
    units.ds.next();
    if (units.ds.eof()) {
      state.PauseTiming();
      units.ds.first();
      state.ResumeTiming();
    }
  }
}

std::unique_ptr<recordforms_test::TfrmNavUnidade> openForm() {
  auto form = std::make_unique<recordforms_test::TfrmNavUnidade>(env->module->dbMain);
  form->ShowPlaced();
  QApplication::setActiveWindow(form.get());
  (void)QTest::qWaitForWindowActive(form.get());
  (void)QTest::qWaitFor([&] { return !form->Busy(); });
  return form;
}

void pressIn(QWidget* form, Qt::Key key, Qt::KeyboardModifiers modifiers) {
  QWidget* target = QApplication::focusWidget();
  QTest::keyClick(target && target->window() == form ? target : form, key, modifiers);
}

void FormWalkCtrlRight(benchmark::State& state) {
  auto form = openForm();
  if (form->dsUnidade->recordCount() != kRows) state.SkipWithError("wrong row count");
  for (auto _ : state) {
    pressIn(form.get(), Qt::Key_Right, Qt::ControlModifier);
    if (form->dsUnidade->eof()) {
      state.PauseTiming();
      pressIn(form.get(), Qt::Key_Up, Qt::ControlModifier);
      state.ResumeTiming();
    }
  }
  if (form->dsUnidade->recNo() < 1) state.SkipWithError("the walk did not move");
  form->close();
}

void BareInsertPostCommit(benchmark::State& state) {
  BareUnits units;
  int id = 1000000;
  for (auto _ : state) {
    units.ds.append();
    units.ds.fieldByName(QStringLiteral("ID"))->setAsInteger(++id);
    units.ds.fieldByName(QStringLiteral("NOME"))->setAsString(QStringLiteral("B%1").arg(id));
    units.ds.post();
    units.tr.commitRetaining();
  }
}

void FormSaveCtrlG(benchmark::State& state) {
  auto form = openForm();
  env->dialogs.dialogs = 0;
  int n = 0;
  for (auto _ : state) {
    pressIn(form.get(), Qt::Key_N, Qt::ControlModifier);
    // No SIGLA: a warning, so the consistency window asks every time.
    QTest::keyClicks(form->edtNome, QStringLiteral("F%1").arg(++n));
    pressIn(form.get(), Qt::Key_G, Qt::ControlModifier);
  }
  if (env->dialogs.dialogs != n || form->AreaActive()) state.SkipWithError("a save did not end");
  form->close();
}

BENCHMARK(BareNext)->Iterations(kRows)->Unit(benchmark::kMicrosecond);
BENCHMARK(BoundNext)->Iterations(kRows)->Unit(benchmark::kMicrosecond);
BENCHMARK(FormWalkCtrlRight)->Iterations(kRows)->Unit(benchmark::kMicrosecond);
BENCHMARK(BareInsertPostCommit)->Iterations(kSaves)->Unit(benchmark::kMicrosecond);
BENCHMARK(FormSaveCtrlG)->Iterations(kSaves)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  QTemporaryDir placements;
  const QString ini = QDir(placements.path()).filePath(QStringLiteral("bench.INI"));
  TKelvoFormStorage::setNamingRoutine([ini] { return ini; });
  benchmark::Initialize(&argc, argv);
  env = std::make_unique<Env>();
  bench::RatioReporter reporter;
  reporter.compare("FormWalkCtrlRight", "BareNext");
  reporter.compare("FormWalkCtrlRight", "BoundNext");
  reporter.compare("FormSaveCtrlG", "BareInsertPostCommit");
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  env.reset();
  TKelvoFormStorage::setNamingRoutine(nullptr);
  return 0;
}
