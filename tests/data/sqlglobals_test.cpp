/*
 * Checks the current date held by TCmSQLGlobals and its effect on window captions. Each change to
 * DataAtual, whether through setData or a single part, rebuilds CaptionSuffix from the date and
 * the mask. The suffix is empty for the zero date or earlier, and the change posts a caption
 * refresh to windows whose Tag is not 1. The globals also keep a registry of datasets and a
 * published instance, which is cleared when that instance is deleted.
 */
#include "data/CmSQLGlobals.h"

#include "platform/FormMessages.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

TEST(DataAtual, StartsTodayAndSplitsItsParts) {
  TCmSQLGlobals g;
  EXPECT_EQ(g.DataAtual().Data().date(), QDate::currentDate());
  // Setting the date also rebuilds CaptionSuffix, here with the default day/month/year mask.
  g.DataAtual().setData(QDateTime(QDate(2026, 4, 30), QTime(0, 0)));
  EXPECT_EQ(g.DataAtual().Dia(), 30);
  EXPECT_EQ(g.DataAtual().Mes(), 4);
  EXPECT_EQ(g.DataAtual().Ano(), 2026);
  EXPECT_EQ(g.CaptionSuffix, QStringLiteral(" - (30/04/2026)"));
}

TEST(DataAtual, ImpossibleRecompositionKeepsTheDateButStillNotifies) {
  TCmSQLGlobals g;
  g.DataAtual().setData(QDateTime(QDate(2026, 4, 10), QTime(0, 0)));
  g.CaptionSuffix = QStringLiteral("stale");
  g.DataAtual().setDia(31);  // April has 30 days
  EXPECT_EQ(g.DataAtual().Data().date(), QDate(2026, 4, 10));
  EXPECT_EQ(g.CaptionSuffix, QStringLiteral(" - (10/04/2026)"));
  // setMes(2) applies because 10 February exists. The rejected day 31 was not kept.
  g.DataAtual().setMes(2);
  EXPECT_EQ(g.DataAtual().Data().date(), QDate(2026, 2, 10));
  // The year is changed first so that day 29 is valid: 29 February exists in 2024 but not in 2026.
  g.DataAtual().setAno(2024);
  g.DataAtual().setDia(29);
  EXPECT_EQ(g.DataAtual().Data().date(), QDate(2024, 2, 29));
}

TEST(DataAtual, ZeroDateOrEarlierGivesNoSuffix) {
  TCmSQLGlobals g;
  for (const QDateTime& d :
       {QDateTime(QDate(1899, 12, 30), QTime(0, 0)), QDateTime(QDate(1800, 1, 1), QTime(0, 0))}) {
    g.DataAtual().setData(d);
    EXPECT_TRUE(g.CaptionSuffix.isEmpty());
  }
  g.DataAtual().setData(QDateTime(QDate(1899, 12, 30), QTime(6, 0)));  // just after zero
  EXPECT_EQ(g.CaptionSuffix, QStringLiteral(" - (30/12/1899)"));
}

TEST(DataAtual, MaskFormatsAndIsCutAt255) {
  TCmSQLGlobals g;
  g.DataAtual().setMascara(QStringLiteral("yyyy-mm-dd"));
  g.DataAtual().setData(QDateTime(QDate(2026, 1, 2), QTime(0, 0)));
  EXPECT_EQ(g.CaptionSuffix, QStringLiteral(" - (2026-01-02)"));
  // A 300-character mask is kept as its first 255 characters.
  g.DataAtual().setMascara(QString(300, u'd'));
  EXPECT_EQ(g.DataAtual().Mascara().size(), 255);
}

namespace {
// Counts the caption-refresh events the widget receives and passes every event on to QWidget.
class Counter : public QWidget {
 public:
  int refreshes = 0;
  bool event(QEvent* e) override {
    if (e->type() == pf::kCaptionRefresh) ++refreshes;
    return QWidget::event(e);
  }
};
}  // namespace

TEST(SQLGlobals, DateChangePostsCaptionRefreshToWindowsWithoutTagOne) {
  int argc = 0;
  // The refresh is posted, so an application must exist and processEvents must run before the
  // counts are checked.
  QApplication app(argc, nullptr);
  Counter plain, tagged;
  tagged.setProperty("Tag", 1);
  TCmSQLGlobals g;
  g.DataAtual().setData(QDateTime(QDate(2026, 1, 2), QTime(0, 0)));
  QCoreApplication::processEvents();
  EXPECT_EQ(plain.refreshes, 1);
  EXPECT_EQ(tagged.refreshes, 0);
}

TEST(SQLGlobals, DataSetRegistryAndPublishedInstance) {
  auto* g = new TCmSQLGlobals;
  // The test only compares these pointers by value.
  auto* a = reinterpret_cast<TCmDataSet*>(0x10);
  auto* b = reinterpret_cast<TCmDataSet*>(0x20);
  g->RegisterDataSet(a);
  g->RegisterDataSet(b);
  g->RegisterDataSet(a);
  g->UnregisterDataSet(a);  // the first occurrence only
  // Removing a takes out its first entry only, which leaves b and then the second a, in insertion
  // order.
  ASSERT_EQ(g->DataSetCount(), 2);
  EXPECT_EQ(g->DataSets(0), b);
  EXPECT_EQ(g->DataSets(1), a);
  TCmSQLGlobals::Publish(g);
  EXPECT_EQ(TCmSQLGlobals::Instance(), g);
  // Deleting the published instance clears Instance().
  delete g;
  EXPECT_EQ(TCmSQLGlobals::Instance(), nullptr);
}
