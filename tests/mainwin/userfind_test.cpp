// The rules of finding a user, on a tree built by hand.
#include "app/UserFind.h"

#include <gtest/gtest.h>

namespace {

// ADMIN (names given aside, as the window does)
// ├─ SUP1    Sara Conceição  (supervisor)
// │  ├─ JOAO    João Silva
// │  └─ MARIA   Maria Joanete
// ├─ VELHO   Velho Joá       (deactivated supervisor)
// │  └─ PRADO   Joana Prado
// └─ ZECA    José Moura
class Tree : public ::testing::Test {
 protected:
  void SetUp() override {
    root_.user.ID = 1;
    root_.icon = UserHierarchy::kSupervisorIcon;
    admin_ = {1, "ADMIN", "Administrador", "Sistema", {}, true, 0, true};
    UserNode* sup1 = add(&root_, 2, "SUP1", "Sara", "Conceição", UserHierarchy::kSupervisorIcon);
    add(sup1, 3, "JOAO", "João", "Silva");
    add(sup1, 4, "MARIA", "Maria", "Joanete");
    UserNode* velho = add(&root_, 5, "VELHO", "Velho", "Joá", UserHierarchy::kDeactivatedIcon);
    add(velho, 6, "PRADO", "Joana", "Prado");
    add(&root_, 7, "ZECA", "José", "Moura");
  }

  UserNode* add(UserNode* parent, int id, const char* login, const char* first, const char* last,
                int icon = UserHierarchy::kCollaboratorIcon) {
    auto node = std::make_unique<UserNode>();
    node->user.ID = id;
    node->user.UserName = QString::fromUtf8(login);
    node->user.FirstName = QString::fromUtf8(first);
    node->user.LastName = QString::fromUtf8(last);
    node->icon = icon;
    node->parent = parent;
    parent->children.push_back(std::move(node));
    return parent->children.back().get();
  }

  UserFind find(const char* text, bool deactivated = false) const {
    return UserFind(&root_, QString::fromUtf8(text), deactivated, &admin_);
  }
  static QString login(const UserNode* n) { return n ? n->user.UserName : QStringLiteral("-"); }
  // The first match and then every F3, until the walk is back at the first.
  QStringList walk(const char* text, bool deactivated = false) const {
    const UserFind f = find(text, deactivated);
    QStringList out;
    const UserNode* first = f.First();
    if (!first) return {QStringLiteral("-")};
    out << (first == &root_ ? QStringLiteral("ADMIN") : login(first));
    for (const UserNode* n = f.Next(first); n && n != first; n = f.Next(n))
      out << (n == &root_ ? QStringLiteral("ADMIN") : login(n));
    return out;
  }

  UserNode root_;
  TUser admin_;
};

TEST(UserFindFold, CaseAndAccentsFoldAway) {
  const struct {
    const char* text;
    const char* folded;
  } cases[] = {
      {"Conceição", "conceicao"},
      {"JOÃO", "joao"},
      {"ÁÉÍÓÚ âêô àü ñ", "aeiou aeo au n"},
      {"Müller-Ågård", "muller-agard"},
      {"abc 12", "abc 12"},
      {"", ""},
      // beyond Latin-1, and a Latin-1 sign that unfolds to more than one character
      {"Ōtsuka", "otsuka"},
      {"Łódź", "łodz"},
      {"½", "1⁄2"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(UserFind::Fold(QString::fromUtf8(c.text)), QString::fromUtf8(c.folded)) << c.text;
}

TEST_F(Tree, FirstMatchByLoginFirstOrLastName) {
  const struct {
    const char* text;
    bool deactivated;
    const char* expected;  // "-": none
  } cases[] = {
      {"joao", false, "JOAO"},  // login; also the first name João
      {"JOÃO", false, "JOAO"},
      {"silva", false, "JOAO"},      // last name
      {"conceicao", false, "SUP1"},  // last name with accents, found without them
      {"CONCEIÇÃO", false, "SUP1"},
      {"ara", false, "SUP1"},   // inside the first name
      {"jose", false, "ZECA"},  // first name only
      {"sistema", false, "ADMIN"},
      {"admin", false, "ADMIN"},   // the root's own names
      {"  sara ", false, "SUP1"},  // blanks around the text do not count
      {"prado", false, "-"},       // under a hidden deactivated supervisor
      {"prado", true, "PRADO"},
      {"velho", false, "-"},
      {"velho", true, "VELHO"},
      {"xyz", false, "-"},
      {"   ", false, "-"},
      {"sara conceicao", false, "-"},  // one name at a time
      {"-", false, "-"},               // the row's decoration is not a name
  };
  for (const auto& c : cases) {
    const UserFind f = find(c.text, c.deactivated);
    const UserNode* n = f.First();
    const QString got = n == &root_ ? QStringLiteral("ADMIN") : login(n);
    EXPECT_EQ(got, QString::fromUtf8(c.expected)) << c.text << " deactivated " << c.deactivated;
  }
}

TEST_F(Tree, NextWalksInTreeOrderAndWraps) {
  const struct {
    const char* text;
    bool deactivated;
    QStringList expected;
  } cases[] = {
      {"jo", false, {"JOAO", "MARIA", "ZECA"}},
      {"jo", true, {"JOAO", "MARIA", "VELHO", "PRADO", "ZECA"}},
      {"a", false, {"ADMIN", "SUP1", "JOAO", "MARIA", "ZECA"}},
      {"silva", false, {"JOAO"}},
      {"nada", true, {"-"}},
  };
  for (const auto& c : cases) EXPECT_EQ(walk(c.text, c.deactivated), c.expected) << c.text;
}

TEST_F(Tree, NextStartsAfterAnyRow) {
  const UserFind f = find("jo");
  const UserNode* sup1 = root_.children[0].get();
  const UserNode* zeca = root_.children[2].get();
  const UserNode* prado = root_.children[1]->children[0].get();
  EXPECT_EQ(login(f.Next(sup1)), "JOAO");   // from a row that does not match
  EXPECT_EQ(login(f.Next(zeca)), "JOAO");   // past the last row, from the top again
  EXPECT_EQ(login(f.Next(prado)), "JOAO");  // a hidden row: from the top
  EXPECT_EQ(login(f.Next(nullptr)), "JOAO");
  // The only match: itself, so the window can say there is no other.
  const UserFind only = find("moura");
  EXPECT_EQ(only.Next(zeca), zeca);
  EXPECT_EQ(find("").Next(sup1), nullptr);
}

TEST(UserFindDeep, ALongChainIsWalkedWithoutRecursion) {
  UserNode root;
  UserNode* p = &root;
  for (int i = 2; i < 20000; ++i) {
    auto n = std::make_unique<UserNode>();
    n->user.ID = i;
    n->user.UserName = QStringLiteral("U%1").arg(i);
    n->parent = p;
    p->children.push_back(std::move(n));
    p = p->children.back().get();
  }
  p->user.FirstName = QStringLiteral("Último");
  const UserFind f(&root, QStringLiteral("ultimo"), false);
  EXPECT_EQ(f.First(), p);
  // The nodes own their children: undo the chain from the bottom.
  while (p != &root) {
    UserNode* up = p->parent;
    up->children.clear();
    p = up;
  }
}

}  // namespace
