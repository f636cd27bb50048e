#include "datasets/Locale.h"

#include "controls/CmCommon.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTabWidget>
#include <QVBoxLayout>

TEST(Helpers, IsFloatTextReadsTheProgramsDecimalSeparator) {
  const testing_support::BrazilianLocale locale;  // decimal comma, thousands dot
  struct Case {
    QString text;
    bool expected;
  } cases[] = {
      {"0", true},
      {"-12,5", true},
      {"+3", true},
      {",5", true},
      {"1,", true},
      {"1E5", true},
      {"2,5e-3", true},
      {"12.5", false},  // the thousands separator is no decimal separator
      {"1.000", false},
      {"", false},
      {"-", false},
      {"E", false},
      {"1E", false},
      {"1-", false},
      {" 1", false},  // blanks are no number characters
      {"1 ", false},
      {"1x", false},
      {"١", false},  // only the ASCII digits count
      {"0x10", false},
      {QString(63, u'1'), true},
      // Only the first 63 characters are read: what follows is never checked.
      {QString(63, u'1') + "E+", true},
      {QString(62, u'1') + "E+", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsFloatText(c.text), c.expected) << c.text.toStdString();

  pf::formatSettings().decimalSeparator = u'.';
  EXPECT_TRUE(IsFloatText("12.5"));
  EXPECT_FALSE(IsFloatText("12,5"));
}

TEST(Helpers, ExpandYearOnlyChangesYearsBelowAThousand) {
  struct Case {
    int year, pivot, expected;
  } cases[] = {
      {0, 50, 2000},
      {9, 50, 2009},
      {10, 5, 1910},
      {10, 10, 2010},
      {50, 50, 2050},
      {51, 50, 1951},
      {99, 50, 1999},
      {99, 99, 2099},
      {100, 50, 2100},
      {899, 50, 2899},
      {900, 50, 1900},
      {999, 50, 1999},
      {1000, 50, 1000},
      {2024, 50, 2024},
      {-1, 50, -1},
      // Only the pivot's low 8 bits take part: 1950 compares as 158, 300 as 44.
      {60, 1950, 2060},
      {45, 300, 1945},
      {44, 300, 2044},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ExpandYear(c.year, c.pivot), c.expected) << c.year << " pivot " << c.pivot;
}

TEST(Helpers, RemoveCharsDropsEveryOccurrence) {
  struct Case {
    QString text, characters, expected;
  } cases[] = {
      {"123.456.789-01", ".-", "12345678901"},
      {"aaa", "a", ""},
      {"abc", "", "abc"},
      {"", "abc", ""},
      {"São Paulo", "ã ", "SoPaulo"},
      {"a.b", "A.", "ab"},  // the case counts
  };
  for (const Case& c : cases) EXPECT_EQ(RemoveChars(c.text, c.characters), c.expected);
}

TEST(Helpers, PaddedPartsCutAndPadOnTheirOwnSide) {
  struct Case {
    QString text;
    int n;
    bool padded;
    QString left, right;
  } cases[] = {
      {"ABCDE", 3, false, "ABC", "CDE"}, {"ABCDE", 3, true, "ABC", "CDE"},
      {"AB", 4, false, "AB", "AB"},      {"AB", 4, true, "AB  ", "  AB"},
      {"", 2, true, "  ", "  "},         {"ABC", 0, true, "", ""},
      {"ABC", -1, true, "", ""},         {"TRUE", 1, true, "T", "E"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LeftPart(c.text, c.n, c.padded), c.left) << c.text.toStdString() << ' ' << c.n;
    EXPECT_EQ(RightPart(c.text, c.n, c.padded), c.right) << c.text.toStdString() << ' ' << c.n;
  }
}

TEST(Helpers, DayMonthAndYearOfADate) {
  EXPECT_EQ(DayOf(QDate(2024, 2, 29)), 29);
  EXPECT_EQ(MonthOf(QDate(2024, 2, 29)), 2);
  EXPECT_EQ(YearOf(QDate(2024, 2, 29)), 2024);
  EXPECT_EQ(DayOf(QDate()), 0);
  EXPECT_EQ(MonthOf(QDate()), 0);
  EXPECT_EQ(YearOf(QDate()), 0);
}

TEST(Helpers, UniqueComponentNameTakesTheFirstFreeNumber) {
  QWidget owner;
  auto* nested = new QWidget(&owner);
  (new QLabel(&owner))->setObjectName("CmLabel1");
  (new QLabel(nested))->setObjectName("CmLabel2");  // owned further down: still taken
  EXPECT_EQ(UniqueComponentName(&owner, "CmLabel"), "CmLabel3");
  EXPECT_EQ(UniqueComponentName(&owner, "CmPanel"), "CmPanel1");
  // A gap is filled; names differing only in case are taken.
  (new QLabel(&owner))->setObjectName("cmpanel1");
  (new QLabel(&owner))->setObjectName("CmPanel3");
  EXPECT_EQ(UniqueComponentName(&owner, "CmPanel"), "CmPanel2");
  EXPECT_EQ(UniqueComponentName(nullptr, "CmLabel"), "CmLabel1");
}

namespace {

// A form with two tab widgets: pages holds p0, p1 (hidden tab) and p2, whose page
// carries an inner tab widget; a control outside any page.
struct PagesForm {
  QWidget form;
  QTabWidget* pages = new QTabWidget;
  QTabWidget* inner = new QTabWidget;
  QLineEdit* onPage[3];
  QLineEdit* onInnerPage[2];
  QLineEdit* outside = new QLineEdit;
  QSignalSpy* changes;

  PagesForm() {
    auto* root = new QVBoxLayout(&form);
    root->addWidget(pages);
    root->addWidget(outside);
    for (int i = 0; i < 3; ++i) {
      auto* page = new QWidget;
      auto* layout = new QVBoxLayout(page);
      auto* box = new QWidget;  // the control sits deeper than the page
      (new QVBoxLayout(box))->addWidget(onPage[i] = new QLineEdit);
      layout->addWidget(box);
      if (i == 2) layout->addWidget(inner);
      pages->addTab(page, QStringLiteral("Página %1").arg(i));
    }
    for (int i = 0; i < 2; ++i) inner->addTab(onInnerPage[i] = new QLineEdit, "Interna");
    pages->setTabVisible(1, false);
    changes = new QSignalSpy(pages, &QTabWidget::currentChanged);
  }
  ~PagesForm() { delete changes; }
};

}  // namespace

TEST(Helpers, ShowControlPageBringsTheControlsPageForward) {
  PagesForm f;
  f.form.show();
  ASSERT_EQ(f.pages->currentIndex(), 0);

  // The current page: nothing to do, no change step.
  ShowControlPage(f.onPage[0]);
  EXPECT_EQ(f.changes->count(), 0);

  // A hidden tab is shown and made current, with one change step.
  ShowControlPage(f.onPage[1]);
  EXPECT_TRUE(f.pages->isTabVisible(1));
  EXPECT_EQ(f.pages->currentIndex(), 1);
  EXPECT_EQ(f.changes->count(), 1);
  EXPECT_TRUE(f.onPage[1]->isVisible());

  // The walk stops at the first page: the inner tab widget turns, the outer does not.
  ShowControlPage(f.onInnerPage[1]);
  EXPECT_EQ(f.inner->currentIndex(), 1);
  EXPECT_EQ(f.pages->currentIndex(), 1);
  // A page itself is its own first page.
  ShowControlPage(f.pages->widget(2));
  EXPECT_EQ(f.pages->currentIndex(), 2);
  EXPECT_EQ(f.changes->count(), 2);

  // Outside any page, or no control: nothing changes.
  ShowControlPage(f.outside);
  ShowControlPage(nullptr);
  EXPECT_EQ(f.pages->currentIndex(), 2);
  EXPECT_EQ(f.changes->count(), 2);
}
