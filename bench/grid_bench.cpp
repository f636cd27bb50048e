// The record grid over 10,000 and 100,000 rows against the bare open of the same rows in
// the same run: the open with the grid's first paint, a scroll from top to bottom, one
// title-click reorder, and a LocateNext that wraps round to the top. Each figure is also
// printed as a ratio to the bare open; the reorder also to a bare open sorted the same way.

#include "BenchSupport.h"
#include "support/TestDb.h"

#include "controls/CmDBGrid.h"
#include "data/CmDataSet.h"
#include "forms/CmSearch.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QHeaderView>
#include <QPixmap>
#include <QScrollBar>
#include <QTest>
#include <QWidget>

#include <map>
#include <memory>
#include <string>

namespace {

// Positions the scroll visits from the top to the bottom, each one painted.
constexpr int kScrollSteps = 50;

const char* const kSelect = "select P.ID, P.NOME, P.CIDADE, P.SALARIO from PESSOA P order by P.ID";

struct Data {
  testing_support::TempDatabase tmp;
  std::unique_ptr<pf::Database> db;
  explicit Data(int rows) {
    tmp.exec(
        {"create table PESSOA (ID integer not null primary key, NOME varchar(60), "
         "CIDADE varchar(40), SALARIO double precision)",
         QStringLiteral("execute block as declare i integer = 1; begin while (i <= %1) do begin "
                        "insert into PESSOA values (:i, 'Pessoa ' || (%1 - :i), "
                        "case mod(:i, 3) when 0 then 'São Paulo' when 1 then 'Brasília' "
                        "else 'Curitiba' end, :i * 10.5); i = i + 1; end end")
             .arg(rows)});
    db = tmp.connect();
  }
};

// Made on first use and dropped inside main, before the application.
std::map<int, std::unique_ptr<Data>> made;

Data& data(int rows) {
  auto& d = made[rows];
  if (!d) d = std::make_unique<Data>(rows);
  return *d;
}

struct People {
  TCmDataSet ds;
  explicit People(const Data& d) {
    ds.setDatabase(d.db.get());
    ds.setSelectSql(kSelect);
  }
};

// A window with a grid over the people, shown and painted once.
struct Window {
  People people;
  pf::DataSource source;
  QWidget form;
  TCmDBGrid* grid;
  explicit Window(const Data& d) : people(d), grid(new TCmDBGrid(&form)) {
    form.resize(800, 600);
    grid->setGeometry(0, 0, 800, 600);
    grid->setRowAlternate(true);
    grid->setActiveOrderBy(true);
    source.setDataSet(&people.ds);
    grid->setDataSource(&source);
    people.ds.open();
    form.show();
    paint();
  }
  ~Window() {
    form.hide();
    grid->setDataSource(nullptr);
  }
  // Paints the titles and the visible rows, as the screen would get them.
  void paint() {
    QWidget* cells = grid->viewport();
    QWidget* titles = grid->horizontalHeader()->viewport();
    if (canvas.size() != cells->size()) canvas = QPixmap(cells->size());
    if (titleCanvas.size() != titles->size()) titleCanvas = QPixmap(titles->size());
    cells->render(&canvas);
    titles->render(&titleCanvas);
    ++paints;
  }
  QPixmap canvas, titleCanvas;
  int paints = 0;
};

void rowsCounter(benchmark::State& state, const pf::DataSet& ds) {
  state.counters["rows"] = ds.active() ? ds.recordCount() : 0;
}

// Opens the bare dataset each iteration; only the open is timed.
void timeBareOpens(benchmark::State& state, People& p) {
  for (auto _ : state) {
    p.ds.open();
    benchmark::DoNotOptimize(p.ds.recordCount());
    state.PauseTiming();
    rowsCounter(state, p.ds);
    p.ds.close();
    state.ResumeTiming();
  }
}

// The baseline: the dataset opened and closed with nothing linked to it.
void BareOpen(benchmark::State& state) {
  People p(data(static_cast<int>(state.range(0))));
  timeBareOpens(state, p);
}

// The same open ordered by the name, as the reorder asks the server for it.
void BareOpenOrderedByName(benchmark::State& state) {
  People p(data(static_cast<int>(state.range(0))));
  p.ds.setOrderByFields(QStringLiteral("PESSOA.NOME DESC"));
  timeBareOpens(state, p);
}

// The open with the grid linked, until the grid has painted its first page.
void OpenAndFirstPaint(benchmark::State& state) {
  Window w(data(static_cast<int>(state.range(0))));
  for (auto _ : state) {
    state.PauseTiming();
    w.people.ds.close();
    state.ResumeTiming();
    w.people.ds.open();
    w.paint();
  }
  rowsCounter(state, w.people.ds);
}

// The view scrolled from the top to the bottom in kScrollSteps positions, each painted;
// the dataset's cursor stays where it is.
void ScrollTopToBottom(benchmark::State& state) {
  Window w(data(static_cast<int>(state.range(0))));
  QScrollBar* bar = w.grid->verticalScrollBar();
  for (auto _ : state) {
    for (int step = 0; step <= kScrollSteps; ++step) {
      bar->setValue(static_cast<int>(static_cast<qint64>(bar->maximum()) * step / kScrollSteps));
      w.paint();
    }
    state.PauseTiming();
    bar->setValue(0);
    state.ResumeTiming();
  }
  if (w.people.ds.recNo() != 1) state.SkipWithError("the scroll moved the dataset");
  rowsCounter(state, w.people.ds);
}

// One click on the name's title: the dataset reopened in the other direction on the
// record the user was on, and painted.
void TitleClickReorder(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  Window w(data(rows));
  w.people.ds.locate("ID", rows / 2);
  QHeaderView* header = w.grid->horizontalHeader();
  const QPoint title(header->sectionViewportPosition(1) + header->sectionSize(1) / 2,
                     header->height() / 2);
  for (auto _ : state) {
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, title);
    w.paint();
  }
  if (w.grid->OrderByField() != "NOME" || w.people.ds.fieldByName("ID")->asInteger() != rows / 2)
    state.SkipWithError("not reordered on the same record");
  rowsCounter(state, w.people.ds);
}

// From the middle, a name found only near the top: the search runs to the end, wraps
// and stops there; then the grid paints the row.
void LocateNextWrapping(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  Window w(data(rows));
  const QString wanted = QStringLiteral("Pessoa %1").arg(rows - 10);
  for (auto _ : state) {
    state.PauseTiming();
    w.people.ds.locate("ID", rows / 2);
    state.ResumeTiming();
    bool wrapped = false;
    const bool found =
        LocateNext(w.people.ds, QStringLiteral("NOME"), wanted, pf::LocateOptions(), wrapped);
    w.paint();
    if (!found || !wrapped) state.SkipWithError("not found after wrapping");
  }
  rowsCounter(state, w.people.ds);
}

}  // namespace

BENCHMARK(BareOpen)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BareOpenOrderedByName)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenAndFirstPaint)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(ScrollTopToBottom)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(TitleClickReorder)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(LocateNextWrapping)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  // The grid needs widgets, not a screen.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  benchmark::Initialize(&argc, argv);
  bench::RatioReporter reporter;
  for (const char* size : {"/10000", "/100000"})
    for (const char* name :
         {"OpenAndFirstPaint", "ScrollTopToBottom", "TitleClickReorder", "LocateNextWrapping"})
      reporter.compare(std::string(name) + size, std::string("BareOpen") + size);
  // The reorder's own share: against an open that sorts the same way.
  for (const char* size : {"/10000", "/100000"})
    reporter.compare(std::string("TitleClickReorder") + size,
                     std::string("BareOpenOrderedByName") + size);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  made.clear();
  benchmark::Shutdown();
  return 0;
}
