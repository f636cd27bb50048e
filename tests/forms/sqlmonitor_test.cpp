/*
 * Exercises the SQL monitor window: its fixed layout, how each traced event becomes a one-line
 * list row and a full text in the memo, clearing, the stay-on-top toggle, and its life as a
 * listener of pf::Trace. Events come either straight through IBSQLMonitorSQL or from real queries
 * and publishes from worker threads. The tests read the results back through the list captions,
 * the memo and EventTexts. Several tests drive nested event loops with zero-delay timers, so their
 * steps run inside ShowModal or QApplication::exec in the order the timers were queued.
 */
#include "FormsTestSupport.h"

#include "forms/CmForm.h"

#include "forms/CmSQLMonitorForm.h"
#include "support/TestDb.h"

#include "platform/Sql.h"
#include "platform/Trace.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScopeGuard>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>
#include <QWindow>

using testing_support::TempDatabase;

namespace {

// Collects column 0 of every top-level row in list order, which is the one-line caption each event
// gets.
QStringList captions(const TClsSQLMonitorForm& m) {
  QStringList out;
  for (int i = 0; i < m.CmListView1->topLevelItemCount(); ++i)
    out << m.CmListView1->topLevelItem(i)->text(0);
  return out;
}

// Makes the given row current, as a click would; the monitor answers by filling the memo from that
// row.
void select(TClsSQLMonitorForm& m, int row) {
  m.CmListView1->setCurrentItem(m.CmListView1->topLevelItem(row));
}

}  // namespace

TEST(SqlMonitor, LayoutOfTheWindow) {
  TClsSQLMonitorForm m;
  EXPECT_EQ(m.Caption(), QStringLiteral("Kelvo Solutions SQLMonitor"));
  EXPECT_TRUE(m.Sizeable());
  EXPECT_EQ(m.size(), QSize(800, 423));
  EXPECT_EQ(m.CmListView1->headerItem()->text(0), QStringLiteral("Event Text"));
  EXPECT_EQ(m.CmListView1->headerItem()->text(1), QStringLiteral("Timer"));
  EXPECT_EQ(m.CmListView1->columnWidth(0), 600);
  EXPECT_EQ(m.CmListView1->columnWidth(1), 150);
  EXPECT_TRUE(m.CmMemo->isReadOnly());
  EXPECT_FALSE(m.CmMemo->focusPolicy() & Qt::TabFocus);
  EXPECT_EQ(m.Clear1->text(), QStringLiteral("Clear"));
  EXPECT_EQ(m.StayOnTop1->text(), QStringLiteral("Stay On Top"));
}

TEST(SqlMonitor, AMultiLineEventIsOneLineInTheListAndWholeInTheMemo) {
  TClsSQLMonitorForm m;
  const QDateTime at(QDate(2026, 12, 11), QTime(9, 5, 7));
  // Mixed CRLF and LF breaks: each break character turns into one space in the caption, so the
  // CRLF gives the two spaces expected below.
  m.IBSQLMonitorSQL(QStringLiteral("select ID\r\nfrom USUARIO\nwhere ID = 1"), at);
  m.IBSQLMonitorSQL(QStringLiteral("commit"), at.addSecs(61));
  EXPECT_EQ(captions(m), (QStringList{QStringLiteral("select ID  from USUARIO where ID = 1"),
                                      QStringLiteral("commit")}));
  // The second column holds the event time as hh:mm:ss; the second event, 61 seconds later, reads
  // 09:06:08.
  EXPECT_EQ(m.CmListView1->topLevelItem(0)->text(1), QStringLiteral("09:05:07"));
  EXPECT_EQ(m.CmListView1->topLevelItem(1)->text(1), QStringLiteral("09:06:08"));
  select(m, 0);
  // The memo keeps the line breaks, and the CRLF comes back from toPlainText as a plain newline.
  EXPECT_EQ(m.CmMemo->toPlainText(), QStringLiteral("select ID\nfrom USUARIO\nwhere ID = 1"));
  select(m, 1);
  EXPECT_EQ(m.CmMemo->toPlainText(), QStringLiteral("commit"));
}

TEST(SqlMonitor, ClearAndALineWithoutTextEmptyEverything) {
  TClsSQLMonitorForm m;
  m.IBSQLMonitorSQL(QStringLiteral("a"), QDateTime::currentDateTime());
  select(m, 0);
  // Clear empties the list, the memo and the stored texts together, even with a row selected.
  m.Clear1->trigger();
  EXPECT_EQ(m.CmListView1->topLevelItemCount(), 0);
  EXPECT_TRUE(m.CmMemo->toPlainText().isEmpty());
  EXPECT_TRUE(m.EventTexts().isEmpty());

  // A line the text list does not know.
  m.IBSQLMonitorSQL(QStringLiteral("b"), QDateTime::currentDateTime());
  // A row added straight to the widget with no stored text behind it, so the list is one row
  // longer than EventTexts.
  new QTreeWidgetItem(m.CmListView1, QStringList{QStringLiteral("stray")});
  select(m, 0);
  EXPECT_EQ(m.CmMemo->toPlainText(), QStringLiteral("b"));
  // Selecting the row that has no stored text clears the whole monitor rather than showing
  // anything.
  select(m, 1);
  EXPECT_EQ(m.CmListView1->topLevelItemCount(), 0);
  EXPECT_TRUE(m.CmMemo->toPlainText().isEmpty());
  EXPECT_TRUE(m.EventTexts().isEmpty());
}

TEST(SqlMonitor, StayOnTopFollowsTheCheckMark) {
  TClsSQLMonitorForm m;
  m.show();
  // Triggering the checkable action toggles both its check and the stay-on-top flag; changing
  // window flags can hide a widget, so visibility is checked as well.
  m.StayOnTop1->trigger();
  EXPECT_TRUE(m.StayOnTop1->isChecked());
  EXPECT_TRUE(m.windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_TRUE(m.isVisible());
  m.StayOnTop1->trigger();
  EXPECT_FALSE(m.windowFlags() & Qt::WindowStaysOnTopHint);
}

TEST(SqlMonitor, ShowsWhatTheDatabaseLayerTracesOnlyWhileOpen) {
  TempDatabase tmp;
  std::unique_ptr<pf::Database> db = tmp.connect();
  pf::Sql sql;
  sql.setDatabase(db.get());
  sql.setSql(QStringLiteral("select 'antes' from RDB$DATABASE"));
  // Runs before the monitor opens, so this statement must not appear in it.
  sql.execQuery();

  // ShowMonitor returns the shown window, which is already listening, with no texts yet.
  TClsSQLMonitorForm* m = TClsSQLMonitorForm::ShowMonitor();
  ASSERT_TRUE(m);
  EXPECT_TRUE(m->isVisible());
  EXPECT_TRUE(m->EventTexts().isEmpty());
  sql.setSql(QStringLiteral("select 'durante'\nfrom RDB$DATABASE"));
  sql.execQuery();
  // Lets queued trace events reach the window before its texts are read.
  QCoreApplication::processEvents();
  const QStringList texts = m->EventTexts();
  EXPECT_TRUE(texts.contains(QStringLiteral("[Prepare] select 'durante'\nfrom RDB$DATABASE")))
      << texts.join(u'|').toStdString();
  EXPECT_TRUE(texts.contains(QStringLiteral("[Execute] select 'durante'\nfrom RDB$DATABASE")));
  EXPECT_FALSE(texts.join(u' ').contains(QStringLiteral("antes")));
  EXPECT_TRUE(
      captions(*m).contains(QStringLiteral("[Prepare] select 'durante' from RDB$DATABASE")));

  // Closing stops the listening and frees the window.
  QPointer<TClsSQLMonitorForm> guard(m);
  m->close();
  // Runs pending deleteLater deletions so the QPointer shows whether closing freed the form.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(guard);
  // No listener is left once the only monitor is gone.
  EXPECT_FALSE(pf::Trace::active());
}

TEST(SqlMonitor, EventsOfAnotherThreadArriveThroughTheEventLoop) {
  TClsSQLMonitorForm m;
  std::unique_ptr<QThread> worker(QThread::create(
      [] { pf::Trace::publish(pf::TraceKind::Execute, QStringLiteral("de outra thread")); }));
  worker->start();
  ASSERT_TRUE(worker->wait(10000));
  // Nothing arrives until the GUI thread's event loop runs, so delivery from another thread is
  // queued, not direct.
  EXPECT_TRUE(m.EventTexts().isEmpty());
  QCoreApplication::processEvents();
  EXPECT_EQ(m.EventTexts(), QStringList{QStringLiteral("[Execute] de outra thread")});

  // A window gone before its queued event is delivered is simply skipped.
  auto* gone = new TClsSQLMonitorForm;
  worker.reset(
      QThread::create([] { pf::Trace::publish(pf::TraceKind::Execute, QStringLiteral("tarde")); }));
  worker->start();
  ASSERT_TRUE(worker->wait(10000));
  // Deleted after the publish queued its delivery and before the loop runs it; the surviving
  // window still gets its copy, so its count grows to two.
  delete gone;
  QCoreApplication::processEvents();
  EXPECT_EQ(m.EventTexts().size(), 2);
}

namespace {

// The open monitor, if any.
TClsSQLMonitorForm* openMonitor() {
  // Only a visible monitor counts, so a closed one still waiting for deletion is ignored.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* m = qobject_cast<TClsSQLMonitorForm*>(w); m && m->isVisible()) return m;
  return nullptr;
}

// A point of the monitor's list row, in the monitor window's coordinates.
QPoint rowPoint(TClsSQLMonitorForm& m, int row) {
  QWidget* viewport = m.CmListView1->viewport();
  const QRect r = m.CmListView1->visualItemRect(m.CmListView1->topLevelItem(row));
  // Viewport coordinates go through global ones into the form's, which are the coordinates QTest
  // expects for a click on the form's QWindow.
  return m.mapFromGlobal(viewport->mapToGlobal(r.center()));
}

}  // namespace

TEST(SqlMonitor, OpenedFromAModalWindowTakesInputWhileThatWindowRuns) {
  // Two modal windows, one opened from the other, as a record form opens its dialogs.
  TClsForm outer;
  outer.setCaption(QStringLiteral("Externa"));
  TClsForm inner;
  inner.setCaption(QStringLiteral("Interna"));
  outer.resize(300, 200);  // an empty window of no size never reaches the screen
  inner.resize(200, 100);
  bool reached = false;
  QPointer<TClsSQLMonitorForm> monitor;
  // Queued now, this timer fires inside the loop that outer.ShowModal starts below; the inner
  // timer likewise fires inside inner.ShowModal.
  QTimer::singleShot(0, &outer, [&] {
    QTimer::singleShot(0, &inner, [&] {
      // Ctrl+Shift+M typed into the inner modal window is what opens the monitor here.
      QTest::keyClick(inner.windowHandle(), Qt::Key_M, Qt::ControlModifier | Qt::ShiftModifier);
      monitor = openMonitor();
      // Without a monitor, the inner loop ends at once so the test fails on the assertions instead
      // of hanging.
      if (!monitor) return inner.reject();
      EXPECT_TRUE(inner.isVisible());
      for (const char* text : {"um", "dois", "três"})
        monitor->IBSQLMonitorSQL(QString::fromUtf8(text), QDateTime::currentDateTime());
      QWindow* window = monitor->windowHandle();
      // A real click on row 1 shows its text, proving the monitor takes input while the modal
      // window runs.
      QTest::mouseClick(window, Qt::LeftButton, {}, rowPoint(*monitor, 1));
      EXPECT_EQ(monitor->CmMemo->toPlainText(), QStringLiteral("dois"));
      // Down moves from row 1 to row 2, and the memo follows.
      QTest::keyClick(window, Qt::Key_Down);
      EXPECT_EQ(monitor->CmMemo->toPlainText(), QStringLiteral("três"));
      reached = true;
      inner.accept();
    });
    inner.ShowModal();
    // The window under it is modal again; the monitor still answers.
    if (monitor) {
      QCoreApplication::processEvents();  // the monitor follows the next modal window
      QTest::mouseClick(monitor->windowHandle(), Qt::LeftButton, {}, rowPoint(*monitor, 0));
      EXPECT_EQ(monitor->CmMemo->toPlainText(), QStringLiteral("um"));
    }
    // Ends the outer loop so the ShowModal call below returns.
    outer.accept();
  });
  outer.ShowModal();
  ASSERT_TRUE(monitor);
  EXPECT_TRUE(reached);
  monitor->close();
  // Frees the closed monitor before the test ends.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(SqlMonitor, ClosesWithTheProgram) {
  // As in the program: closing the last window ends the event loop.
  QApplication::setQuitOnLastWindowClosed(true);
  // Puts the setting back for the other tests even when an expectation fails.
  const auto restore = qScopeGuard([] { QApplication::setQuitOnLastWindowClosed(false); });
  QWidget mainWindow;
  mainWindow.setWindowTitle(QStringLiteral("Principal"));
  mainWindow.show();
  QPointer<TClsSQLMonitorForm> monitor;
  bool timedOut = false;
  QTimer::singleShot(0, &mainWindow, [&] {
    monitor = TClsSQLMonitorForm::ShowMonitor();
    mainWindow.close();  // as "Sair" does
  });
  QTimer guard;
  guard.setSingleShot(true);
  // Watchdog: after ten seconds it records the hang, closes the monitor and ends the loop with
  // code 1, which fails the checks below.
  QObject::connect(&guard, &QTimer::timeout, [&] {
    timedOut = true;
    if (monitor) monitor->close();
    QCoreApplication::exit(1);
  });
  guard.start(10000);
  // The loop quits by itself only when no window is left open, so a 0 here means the monitor
  // closed along with the main window.
  const int rc = QApplication::exec();
  EXPECT_FALSE(timedOut);
  EXPECT_EQ(rc, 0);
  EXPECT_FALSE(monitor);  // closed and freed with the event loop
}
