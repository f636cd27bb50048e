#include "PermTreeFixture.h"

#include <QTest>

namespace permtree_test {
namespace {

// Grants: A held in part [A1, A2 disabled, A3 [A31, A32]], B in part [B1, B2], C whole
// [C1 disabled and checked: handed down], D disabled, E in part [E1 disabled and
// checked], F in part.
class CheckTreeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QStandardItem* a = add(nullptr, "A", 2);
    add(a, "A1", 1);
    add(a, "A2", 0);
    QStandardItem* a3 = add(a, "A3", 1);
    add(a3, "A31", 0);
    add(a3, "A32", 0);
    QStandardItem* b = add(nullptr, "B", 2);
    add(b, "B1", 1);
    add(b, "B2", 1);
    QStandardItem* c = add(nullptr, "C", 1);
    add(c, "C1", 0, Qt::Checked);
    add(nullptr, "D", 0);
    QStandardItem* e = add(nullptr, "E", 2);
    add(e, "E1", 0, Qt::Checked);
    add(nullptr, "F", 2);
    tree_.settle();
  }
  QStandardItem* add(QStandardItem* parent, const char* name, int grant,
                     Qt::CheckState state = Qt::Unchecked) {
    QStandardItem* n = tree_.appendNode(parent, QString::fromLatin1(name), state, grant, 0, 0);
    nodes_[name] = n;
    return n;
  }
  QString shape() const {
    QStringList out;
    tree_.forEachNode([&](QStandardItem& n) {
      const Qt::CheckState s = n.checkState();
      out << n.text() + (s == Qt::Checked ? u'+' : s == Qt::PartiallyChecked ? u'~' : u'-');
    });
    return out.join(u' ');
  }

  TPermissionCheckTree tree_;
  std::map<std::string, QStandardItem*> nodes_;
};

TEST_F(CheckTreeTest, SettlingHandsDownWholeRowsAndShowsWhatIsBelow) {
  // C is held whole: C1 is checked under it and may be changed; E shows the E1 under it,
  // in part as the granter holds it.
  EXPECT_EQ(shape(), "A- A1- A2- A3- A31- A32- B- B1- B2- C+ C1+ D- E~ E1+ F-");
  std::string changeable;
  tree_.forEachNode([&](QStandardItem& n) {
    if (TPermissionCheckTree::canToggle(n)) changeable += n.text().toStdString() + ' ';
  });
  EXPECT_EQ(changeable, "A A1 A3 A31 A32 B B1 B2 C C1 E F ");

  // A row stored in part stays in part; a cleared one shows what is under it; a
  // checked one makes everything under it checked.
  TPermissionCheckTree tree;
  QStandardItem* m = tree.appendNode(nullptr, "M", Qt::PartiallyChecked, 0, 0, 1);
  tree.appendNode(m, "M1", Qt::Unchecked, 0, 1, 1);
  QStandardItem* n = tree.appendNode(nullptr, "N", Qt::Unchecked, 0, 0, 2);
  QStandardItem* n1 = tree.appendNode(n, "N1", Qt::Unchecked, 0, 2, 2);
  tree.appendNode(n1, "N11", Qt::Checked, 0, 3, 2);
  tree.appendNode(n1, "N12", Qt::Unchecked, 0, 4, 2);
  QStandardItem* o = tree.appendNode(nullptr, "O", Qt::Checked, 0, 0, 3);
  tree.appendNode(o, "O1", Qt::Unchecked, 0, 5, 3);
  tree.settle();
  QStringList out;
  tree.forEachNode([&](QStandardItem& i) {
    out << i.text() + QString::number(TPermissionCheckTree::checkedOf(i.checkState()));
  });
  EXPECT_EQ(out.join(u' '), "M2 M10 N2 N12 N111 N120 O1 O11");
}

TEST_F(CheckTreeTest, TogglesFollowTheRowsBelowAndSkipDisabledOnes) {
  struct Step {
    const char* toggle;
    const char* shape;
  } steps[] = {
      // Checking a branch leaves the disabled row under it, so it shows mixed.
      {"A", "A~ A1+ A2- A3+ A31+ A32+ B- B1- B2- C+ C1+ D- E~ E1+ F-"},
      // Checking it again would change nothing: it clears instead.
      {"A", "A- A1- A2- A3- A31- A32- B- B1- B2- C+ C1+ D- E~ E1+ F-"},
      {"A31", "A~ A1- A2- A3~ A31+ A32- B- B1- B2- C+ C1+ D- E~ E1+ F-"},
      {"A32", "A~ A1- A2- A3+ A31+ A32+ B- B1- B2- C+ C1+ D- E~ E1+ F-"},
      {"A3", "A- A1- A2- A3- A31- A32- B- B1- B2- C+ C1+ D- E~ E1+ F-"},
      // A row held in part by the granter never shows checked after a toggle.
      {"B", "A- A1- A2- A3- A31- A32- B~ B1+ B2+ C+ C1+ D- E~ E1+ F-"},
      {"B", "A- A1- A2- A3- A31- A32- B- B1- B2- C+ C1+ D- E~ E1+ F-"},
      {"B1", "A- A1- A2- A3- A31- A32- B~ B1+ B2- C+ C1+ D- E~ E1+ F-"},
      {"F", "A- A1- A2- A3- A31- A32- B~ B1+ B2- C+ C1+ D- E~ E1+ F~"},
      {"F", "A- A1- A2- A3- A31- A32- B~ B1+ B2- C+ C1+ D- E~ E1+ F-"},
      // What a whole row hands down goes with it.
      {"C", "A- A1- A2- A3- A31- A32- B~ B1+ B2- C- C1- D- E~ E1+ F-"},
      {"C", "A- A1- A2- A3- A31- A32- B~ B1+ B2- C+ C1+ D- E~ E1+ F-"},
      // Clearing a row keeps the checked row under it that the granter cannot take:
      // the row stays mixed.
      {"E", "A- A1- A2- A3- A31- A32- B~ B1+ B2- C+ C1+ D- E~ E1+ F-"},
      // Disabled rows can't be toggled.
      {"D", "A- A1- A2- A3- A31- A32- B~ B1+ B2- C+ C1+ D- E~ E1+ F-"},
      {"A2", "A- A1- A2- A3- A31- A32- B~ B1+ B2- C+ C1+ D- E~ E1+ F-"},
      {"E1", "A- A1- A2- A3- A31- A32- B~ B1+ B2- C+ C1+ D- E~ E1+ F-"},
  };
  for (const Step& s : steps) {
    tree_.toggle(nodes_.at(s.toggle));
    EXPECT_EQ(shape(), QString::fromLatin1(s.shape)) << "after " << s.toggle;
  }
}

TEST_F(CheckTreeTest, TheViewsOwnFlipsGoThroughTheSameRules) {
  const QString rest = QStringLiteral(" C+ C1+ D- E~ E1+ F-");
  // The view flips a box through the model, as a click does.
  QStandardItemModel& m = tree_.nodes();
  m.setData(nodes_.at("A3")->index(), Qt::Checked, Qt::CheckStateRole);
  EXPECT_EQ(shape(), "A~ A1- A2- A3+ A31+ A32+ B- B1- B2-" + rest);
  // A mixed box flipped to checked by the view, when checking changes nothing, clears.
  m.setData(nodes_.at("B")->index(), Qt::Checked, Qt::CheckStateRole);
  m.setData(nodes_.at("B")->index(), Qt::Checked, Qt::CheckStateRole);
  EXPECT_EQ(nodes_.at("B")->checkState(), Qt::Unchecked);
  // Nor does a flip of a disabled box get through.
  m.setData(nodes_.at("D")->index(), Qt::Checked, Qt::CheckStateRole);
  EXPECT_EQ(nodes_.at("D")->checkState(), Qt::Unchecked);
  // The space bar on the current row.
  tree_.setCurrentIndex(nodes_.at("A")->index());
  QTest::keyClick(&tree_, Qt::Key_Space);
  EXPECT_EQ(shape(), "A~ A1+ A2- A3+ A31+ A32+ B- B1- B2-" + rest);
  QTest::keyClick(&tree_, Qt::Key_Space);
  EXPECT_EQ(shape(), "A- A1- A2- A3- A31- A32- B- B1- B2-" + rest);
  QTest::keyClick(&tree_, Qt::Key_Space);
  EXPECT_EQ(shape(), "A~ A1+ A2- A3+ A31+ A32+ B- B1- B2-" + rest);
  // A click on A1's check box.
  tree_.resize(300, 400);
  tree_.expandAll();
  tree_.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree_));
  QStyleOptionViewItem option;
  option.initFrom(&tree_);
  option.rect = tree_.visualRect(nodes_.at("A1")->index());
  option.features |= QStyleOptionViewItem::HasCheckIndicator;
  const QRect box =
      tree_.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, &tree_);
  QTest::mouseClick(tree_.viewport(), Qt::LeftButton, {}, box.center());
  EXPECT_EQ(shape(), "A~ A1- A2- A3+ A31+ A32+ B- B1- B2-" + rest);
  // The double-click event itself changes nothing; its presses toggle.
  QTest::mouseDClick(tree_.viewport(), Qt::LeftButton, {}, box.center());
  EXPECT_EQ(nodes_.at("A1")->checkState(), Qt::Unchecked);
  // Beside the box a click only selects.
  QTest::mouseClick(tree_.viewport(), Qt::LeftButton, {}, box.center() + QPoint(60, 0));
  EXPECT_EQ(nodes_.at("A1")->checkState(), Qt::Unchecked);
  // A disabled row's box does nothing, yet a click selects the row.
  option.rect = tree_.visualRect(nodes_.at("A2")->index());
  const QRect a2 =
      tree_.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, &tree_);
  QTest::mouseClick(tree_.viewport(), Qt::LeftButton, {}, a2.center());
  EXPECT_EQ(nodes_.at("A2")->checkState(), Qt::Unchecked);
  EXPECT_EQ(tree_.currentIndex(), nodes_.at("A2")->index());
}

TEST_F(CheckTreeTest, ClearingTheNodesDropsThemWithoutRules) {
  tree_.clearNodes();
  EXPECT_EQ(tree_.topCount(), 0);
  QStandardItem* n = tree_.appendNode(nullptr, "M", Qt::PartiallyChecked, 2, 7, 9);
  EXPECT_EQ(n->checkState(), Qt::PartiallyChecked);
  EXPECT_EQ(TPermissionCheckTree::routineId(*n), 7);
  EXPECT_EQ(TPermissionCheckTree::moduleId(*n), 9);
  EXPECT_EQ(TPermissionCheckTree::grant(*n), 2);
}

}  // namespace
}  // namespace permtree_test
