// The user tree against a reference that reads each supervisor's users with a
// statement of its own, on seeded random hierarchies: deep chains, supervisors
// without subordinates, deactivated users at several levels, orphans, a loop, and
// login names that sort differently by case and accent. The columns are compared
// under the database's own collation and under a case- and accent-blind one.

#include "app/UserHierarchy.h"

#include <gtest/gtest.h>

#include "data/CmIBSQL.h"
#include "platform/Trace.h"
#include "support/TestDb.h"
#include "support/UserTables.h"

#include <QRandomGenerator>

#include <functional>
#include <ostream>

using testing_support::TempDatabase;

namespace {

// The tree as "depth|ID|text|icon|CanEdit|SupervisorID|IsSupervisor|names|email", one
// line per row, parents before their children; the menu as "tag|caption" lines.
struct Dump {
  QStringList rows;
  QStringList menu;
  int statements = 0;
};

QString rowText(const TUser& u) {
  return u.UserName + QStringLiteral(" - [") + u.FirstName + u' ' + u.LastName + u']';
}

QString line(int depth, const TUser& u, const QString& text, int icon) {
  return QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8|%9|%10")
      .arg(depth)
      .arg(u.ID)
      .arg(text)
      .arg(icon)
      .arg(int(u.CanEdit))
      .arg(u.SupervisorID)
      .arg(int(u.IsSupervisor))
      .arg(u.FirstName + u'/' + u.LastName)
      .arg(u.UserName)
      .arg(u.Email);
}

Dump dumpOf(const UserHierarchy& h) {
  Dump d;
  std::function<void(const UserNode*, int)> walk = [&](const UserNode* n, int depth) {
    d.rows << line(depth, n->user, n->text, n->icon);
    for (const auto& c : n->children) walk(c.get(), depth + 1);
  };
  walk(h.root(), 0);
  for (const SupervisorMenuItem& m : h.menu())
    d.menu << QStringLiteral("%1|%2|%3")
                  .arg(m.tag)
                  .arg(m.caption, m.separator ? QStringLiteral("true") : QStringLiteral("false"));
  return d;
}

// The reference: one statement per supervisor, then the menu's statement.
class Reference {
 public:
  Reference(pf::Database* db, int logged, bool deactivated)
      : db_(db), logged_(logged), deactivated_(deactivated) {}

  Dump build() {
    struct Row {
      int depth;
      TUser user;
      QString text;
      int icon;
    };
    std::vector<Row> rows;
    TUser root;
    root.ID = 1;
    root.IsSupervisor = true;
    root.CanEdit = logged_ == 1;
    rows.push_back({0, root, QStringLiteral("ADMIN"), 1});
    Dump d;
    std::function<void(int, const TUser&, int)> add = [&](int s, const TUser& parent, int depth) {
      TCmIBSQL sql;
      sql.setDatabase(db_);
      sql.ExecSQL(QStringLiteral("select * from USUARIO where SUPERVISORID = %1 order by "
                                 "SUPERVISOR desc, USUARIO ")
                      .arg(s));
      ++d.statements;
      struct Found {
        TUser user;
        bool off;
      };
      std::vector<Found> found;
      for (; !sql.eof(); sql.next()) {
        Found f;
        f.user.ID = sql.fieldByName("ID").asInteger();
        f.user.UserName = sql.fieldByName("USUARIO").asString();
        f.user.FirstName = sql.fieldByName("PRIMEIRO_NOME").asString();
        f.user.LastName = sql.fieldByName("ULTIMO_NOME").asString();
        f.user.Email = sql.fieldByName("EMAIL").asString();
        f.user.IsSupervisor = sql.fieldByName("SUPERVISOR").asString().trimmed() == "T";
        f.user.SupervisorID = s;
        f.off = sql.fieldByName("DESATIVADO").asString().trimmed() == "T";
        found.push_back(f);
      }
      for (Found& f : found) {
        if (f.off && !deactivated_) continue;
        f.user.CanEdit = logged_ == 1 || f.user.ID == logged_ || parent.ID == logged_;
        if (f.user.ID == 1) {
          rows[0].text = rowText(f.user);
          continue;
        }
        rows.push_back({depth, f.user, rowText(f.user), f.off ? 2 : (f.user.IsSupervisor ? 1 : 0)});
        if (f.user.IsSupervisor && f.user.ID != s) add(f.user.ID, f.user, depth + 1);
      }
    };
    add(1, root, 1);
    // In tree order: a row's subtree follows it, as the recursion appended them.
    for (const Row& r : rows) d.rows << line(r.depth, r.user, r.text, r.icon);

    d.menu << "0|Escolha um Novo Supervisor|false"
           << "0||true"
           << "1|ADMIN - [Administrador Sistema]|false";
    TCmIBSQL sql;
    sql.setDatabase(db_);
    sql.ExecSQL("select * from USUARIO where SUPERVISOR = 'T' order by SUPERVISOR desc , USUARIO");
    ++d.statements;
    for (; !sql.eof(); sql.next()) {
      TUser u;
      u.ID = sql.fieldByName("ID").asInteger();
      u.UserName = sql.fieldByName("USUARIO").asString();
      u.FirstName = sql.fieldByName("PRIMEIRO_NOME").asString();
      u.LastName = sql.fieldByName("ULTIMO_NOME").asString();
      if (u.ID == 1)
        d.menu[2] = QStringLiteral("1|%1|false").arg(rowText(u));
      else
        d.menu << QStringLiteral("%1|%2|false").arg(u.ID).arg(rowText(u));
    }
    return d;
  }

 private:
  pf::Database* db_;
  int logged_;
  bool deactivated_;
};

// Names whose order changes with case and accents; the id keeps each login unique.
const char* const kStems[] = {"ana",  "Ana",  "ÁNA",   "andré", "Andre", "beto", "Bia",  "élio",
                              "Elio", "zeca", "Çelso", "celso", "_x",    "10",   "ábaco"};
const char* const kFirst[] = {"Ana", "José", "joão", "Érica", "Zé", "", "Óscar"};

QString sqlText(const QString& s) { return u'\'' + QString(s).replace(u'\'', "''") + u'\''; }
QString sqlOrNull(const QString& s, bool null) {
  return null ? QStringLiteral("null") : sqlText(s);
}

struct Generated {
  QStringList inserts;
  QList<int> supervisors;  // under ADMIN's tree
  QList<int> collaborators;
};

// ADMIN, supervisors under supervisors (now and then a long chain), collaborators under
// them, orphans and a pair of supervisors that answer for each other.
Generated generate(quint32 seed) {
  QRandomGenerator rng(seed);
  auto chance = [&](int percent) { return int(rng.bounded(100)) < percent; };
  auto pick = [&](const auto& list) { return list[int(rng.bounded(int(std::size(list))))]; };
  Generated g;
  const bool adminUnderOther = chance(20);
  int next = 2;
  QList<int> sups = {1};
  auto insert = [&](int id, const QString& flag, int supervisor, bool supNull, const QString& off) {
    const QString login = QString::fromUtf8(pick(kStems)) + QString::number(id);
    const bool nullNames = chance(5);
    g.inserts << QStringLiteral(
                     "insert into USUARIO values (%1, %2, '', %3, %4, null, %5, %6, "
                     "%7, %8)")
                     .arg(id)
                     .arg(sqlText(login))
                     .arg(sqlOrNull(QString::fromUtf8(pick(kFirst)), nullNames))
                     .arg(sqlOrNull(QStringLiteral("Sobrenome %1").arg(rng.bounded(50)), nullNames))
                     .arg(flag)
                     .arg(supNull ? QStringLiteral("null") : QString::number(supervisor))
                     .arg(chance(30) ? sqlText(QStringLiteral("u%1@x").arg(id))
                                     : QStringLiteral("null"))
                     .arg(off);
  };
  auto offFlag = [&] {
    const int r = int(rng.bounded(100));
    return r < 12 ? QStringLiteral("'T'") : r < 60 ? QStringLiteral("'F'") : QStringLiteral("null");
  };
  const int supervisors = 8 + int(rng.bounded(15));
  for (int i = 0; i < supervisors; ++i) {
    // A chain now and then: under the supervisor made last.
    const int under = chance(35) ? sups.last() : sups[int(rng.bounded(int(sups.size())))];
    insert(next, QStringLiteral("'T'"), under, false, i == 0 ? QStringLiteral("'F'") : offFlag());
    sups << next;
    g.supervisors << next;
    ++next;
  }
  for (int i = 0; i < 3; ++i) {  // a long chain of supervisors
    insert(next, QStringLiteral("'T'"), sups.last(), false,
           i == 1 ? QStringLiteral("'F'") : offFlag());
    sups << next;
    g.supervisors << next;
    ++next;
  }
  const int collaborators = 30 + int(rng.bounded(60));
  for (int i = 0; i < collaborators; ++i) {
    const int r = int(rng.bounded(100));
    const QString flag = r < 70   ? QStringLiteral("'F'")
                         : r < 90 ? QStringLiteral("null")
                                  : QStringLiteral("'N'");
    insert(next, flag, sups[int(rng.bounded(int(sups.size())))], false, offFlag());
    g.collaborators << next;
    ++next;
  }
  // Supervisors nobody answers to, one with a lower-case flag: no supervisor to the
  // program, yet listed where the collation does not tell cases apart.
  for (const char* flag : {"'T'", "'t'", "'T'"})
    insert(next++, QString::fromLatin1(flag), sups[int(rng.bounded(int(sups.size())))], false,
           offFlag());
  // Orphans: a missing supervisor, a collaborator as supervisor, no supervisor.
  insert(next++, QStringLiteral("'F'"), 9999, false, QStringLiteral("'F'"));
  if (!g.collaborators.isEmpty())
    insert(next++, QStringLiteral("'T'"), g.collaborators.first(), false, QStringLiteral("'F'"));
  insert(next++, QStringLiteral("'T'"), 0, true, QStringLiteral("null"));
  // Two supervisors that answer for each other, away from ADMIN.
  insert(next, QStringLiteral("'T'"), next + 1, false, QStringLiteral("'F'"));
  insert(next + 1, QStringLiteral("'T'"), next, false, QStringLiteral("'F'"));
  next += 2;
  g.inserts.prepend(
      QStringLiteral("insert into USUARIO values (1, 'ADMIN', '', 'Administrador', "
                     "'Sistema', null, 'T', %1, null, null)")
          .arg(adminUnderOther && !g.supervisors.isEmpty() ? g.supervisors.first() : 1));
  return g;
}

struct Collation {
  const char* name;
  const char* clause;  // added to the text columns
};

void PrintTo(const Collation& c, std::ostream* os) { *os << c.name; }

class UserTreeAgainstReference : public ::testing::TestWithParam<Collation> {};

TEST_P(UserTreeAgainstReference, SameRowsOrderTextsAndMenuOnSeededHierarchies) {
  const QString clause = QString::fromLatin1(GetParam().clause);
  for (quint32 seed = 1; seed <= 6; ++seed) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    TempDatabase tmp;
    QString table = testing_support::usuarioTable();
    for (const char* column : {"USUARIO varchar(10)", "SUPERVISOR char(1)"})
      table.replace(QString::fromLatin1(column), QString::fromLatin1(column) + clause);
    const Generated g = generate(seed);
    tmp.exec({table, "create unique index USUARIO_01 on USUARIO (USUARIO)"});
    auto db = tmp.connect();
    {  // one transaction for the rows: quicker than one each
      TCmIBSQL insert;
      insert.setDatabase(db.get());
      for (const QString& statement : g.inserts) insert.ExecSQL(statement);
      db->defaultTransaction()->commitRetaining();
    }
    QList<int> logins = {1};
    logins << g.supervisors[int(seed) % g.supervisors.size()] << g.supervisors.last()
           << g.collaborators[int(seed) % g.collaborators.size()];
    for (int logged : logins) {
      for (bool deactivated : {false, true}) {
        SCOPED_TRACE(testing::Message() << "logged " << logged << " deactivated " << deactivated);
        const Dump expected = Reference(db.get(), logged, deactivated).build();
        UserHierarchy h(db.get(), db->defaultTransaction(), logged);
        h.showDeactivated = deactivated;
        QStringList executed;  // what the SQL monitor lists
        const int listener = pf::Trace::addListener([&](const pf::TraceEvent& e) {
          if (e.kind == pf::TraceKind::Execute) executed << e.text;
        });
        h.BuildUserTree();
        pf::Trace::removeListener(listener);
        ASSERT_EQ(executed.size(), 1);
        EXPECT_TRUE(executed[0].contains("from USUARIO order by SUPERVISOR desc, USUARIO"));
        const Dump built = dumpOf(h);
        ASSERT_EQ(built.rows, expected.rows);
        ASSERT_EQ(built.menu, expected.menu);
        EXPECT_EQ(h.statementsRun(), 1);
        if (deactivated) {
          EXPECT_GT(expected.statements, 5);  // a tree of some depth
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Collations, UserTreeAgainstReference,
                         ::testing::Values(Collation{"Default", ""},
                                           Collation{"CaseAndAccentBlind", " collate WIN_PTBR"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
