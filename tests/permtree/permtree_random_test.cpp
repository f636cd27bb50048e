// The permission tree against a reference that reads the routines under each parent
// with a statement of its own, on seeded random catalogues: several levels, gaps in
// CTRL_INDEX, siblings with the same CTRL_INDEX told apart by NOME, inactive routines
// with active children, null CTRL_INDEX and owners, a routine numbered 0, links that
// lead back, and names that sort differently by case and accent. NOME is compared
// under the database's own collation and under a case- and accent-blind one.

#include "PermTreeFixture.h"

#include "app/SharedSettings.h"
#include "data/CmIBSQL.h"
#include "platform/Trace.h"

#include <QRandomGenerator>

#include <functional>

namespace permtree_test {
namespace {

// One row: "path|ID|MODULOID|NAME|CHILDREMCOUNT".
struct Built {
  // Each entry is "path|ID|MODULOID|NAME|CHILDREMCOUNT", in the order the rows were placed; a
  // parent always comes before the rows under it.
  QStringList rows;
  // Each entry is "NOME|ID|MODULOID|CTRL_INDEX_OWNER" for a routine left out because its
  // CTRL_INDEX is already on the path above it.
  QStringList errors;
  // Counts the queries the reference ran: one for the catalogue plus one per placed routine that
  // has a CTRL_INDEX.
  int statements = 0;
};

// The reference: the modules with their routines, then one statement per placed routine.
class Reference {
 public:
  explicit Reference(pf::Database* db) : db_(db) {}

  // Walks the joined rows once, opening a module row whenever INDEXMODULO changes and placing each
  // active top routine under it, then descends into each one's children with a query of its own.
  Built build() {
    TCmIBSQL sql;
    sql.setDatabase(db_);
    // The left outer join keeps modules without routines as one row whose routine fields are null,
    // so they still get a module row; module 3 is left out.
    sql.ExecSQL(
        "select M.MODULO, M.ID as INDEXMODULO, R.* from MODULO M left outer join ROTINA R "
        "on ( R.MODULOID = M.ID )where ( M.ID <> 3 ) order by M.MODULO, M.ID, R.CTRL_INDEX");
    ++out_.statements;
    // p numbers module rows and q numbers top routines within the current module; previous holds
    // the last module id, so each group in the sort order opens one module row.
    int p = -1, q = -1, moduleRow = -1, previous = -1;
    for (; !sql.eof(); sql.next()) {
      const int moduleId = sql.fieldByName("INDEXMODULO").asInteger();
      if (moduleRow < 0 || moduleId != previous) {
        previous = moduleId;
        ++p;
        q = -1;
        moduleRow = add(QString::number(p), 0, moduleId, KelvoModules(moduleId).Name);
      }
      const int id = sql.fieldByName("ID").asInteger();
      // A null or non-positive ID (an empty join row or a routine numbered 0), an owned routine or
      // an inactive one is not placed at the top; owned routines are reached only through their
      // owner.
      if (id <= 0 || sql.fieldByName("CTRL_INDEX_OWNER").asInteger() != 0 ||
          sql.fieldByName("ATIVO").asInteger() != 1)
        continue;
      ++q;
      // The module's CHILDREMCOUNT is raised as each top routine is placed, so after routines at q
      // = 0, 1 and 2 it reads 3.
      if (moduleId > 0) rows_[size_t(moduleRow)].children = q + 1;
      const QString path = QString::number(p) + u':' + QString::number(q);
      const int row = add(path, id, sql.fieldByName("MODULOID").asInteger(),
                          sql.fieldByName("NOME").asString());
      // With no CTRL_INDEX, nothing can name this routine as its owner, so it keeps 0 children and
      // no query runs.
      if (sql.fieldByName("CTRL_INDEX").isNull()) continue;
      const int index = sql.fieldByName("CTRL_INDEX").asInteger();
      // Resets the chain of indexes above for each top routine, so one top routine's path never
      // flags a link under another.
      ancestors_ = {index};
      rows_[size_t(row)].children = children(moduleId, index, path);
    }
    for (const Row& r : rows_)
      out_.rows << QStringLiteral("%1|%2|%3|%4|%5")
                       .arg(r.path)
                       .arg(r.id)
                       .arg(r.moduloId)
                       .arg(r.name)
                       .arg(r.children);
    return out_;
  }

 private:
  struct Row {
    QString path;
    int id, moduloId;
    QString name;
    int children = 0;
  };

  int add(const QString& path, int id, int moduloId, const QString& name) {
    rows_.push_back({path, id, moduloId, name});
    return int(rows_.size()) - 1;
  }

  // Places the active routines of module m owned by c under path, recursing depth first, and
  // returns how many were placed; the order by CTRL_INDEX then NOME makes equal indexes depend on
  // the column's collation.
  int children(int m, int c, const QString& path) {
    TCmIBSQL sql;
    sql.setDatabase(db_);
    sql.ExecSQL(QStringLiteral("select * from ROTINA where (MODULOID = %1 and CTRL_INDEX_OWNER "
                               "= %2) and ( ATIVO = 1 )  order by CTRL_INDEX, NOME")
                    .arg(m)
                    .arg(c));
    ++out_.statements;
    int k = 0;
    for (; !sql.eof(); sql.next()) {
      const int id = sql.fieldByName("ID").asInteger();
      if (id <= 0) continue;
      const pf::SqlField index = sql.fieldByName("CTRL_INDEX");
      const QString name = sql.fieldByName("NOME").asString();
      // A routine whose CTRL_INDEX is already above it would loop forever. For example, Agenda (1)
      // > Compromissos (2) > Volta (1) has ancestors {1, 2} when Volta is read, so Volta is
      // reported. A routine numbered 0 queried as owner 0 sees itself among the top routines and
      // is reported the same way.
      if (!index.isNull() && ancestors_.contains(index.asInteger())) {
        out_.errors << QStringLiteral("%1|%2|%3|%4").arg(name).arg(id).arg(m).arg(c);
        continue;
      }
      // k only advances for placed rows, so a skipped routine leaves no gap in the paths.
      const QString at = path + u':' + QString::number(k++);
      const int row = add(at, id, sql.fieldByName("MODULOID").asInteger(), name);
      if (index.isNull()) continue;
      ancestors_.append(index.asInteger());
      rows_[size_t(row)].children = children(m, index.asInteger(), at);
      // Popping after the recursion keeps ancestors_ equal to the current path, so siblings do not
      // see each other's indexes.
      ancestors_.removeLast();
    }
    return k;
  }

  pf::Database* db_;
  std::vector<Row> rows_;
  QList<int> ancestors_;
  Built out_;
};

// The stored rights as the user editor would show them, from the rights tables.
struct Rights {
  // modules maps module id to 1 for TUDO 'S' and 2 for anything else, null included; routines maps
  // routine id to its raw STATUS.
  QHash<int, int> modules, routines;
};

Rights rightsOf(pf::Database* db, int user) {
  Rights r;
  TCmIBSQL sql;
  sql.setDatabase(db);
  sql.ExecSQL(
      QStringLiteral("select MODULOID, TUDO from USUARIO_MODULO where USUARIOID = %1").arg(user));
  for (; !sql.eof(); sql.next())
    r.modules.insert(sql.field(0).asInteger(), sql.field(1).asString().trimmed() == "S" ? 1 : 2);
  sql.ExecSQL(
      QStringLiteral("select ROTINAID, STATUS from USUARIO_ROTINA where USUARIOID = %1").arg(user));
  for (; !sql.eof(); sql.next())
    r.routines.insert(sql.field(0).asInteger(), sql.field(1).asInteger());
  return r;
}

// "path|text|routine|module|state|enabled" for every node, in tree order.
QStringList nodesOf(const TPermissionCheckTree& view) {
  QStringList out;
  view.forEachNode([&](QStandardItem& n) {
    out << QStringLiteral("%1|%2|%3|%4|%5|%6")
               .arg(TPermissionTree::NodePath(&n), n.text())
               .arg(TPermissionCheckTree::routineId(n))
               .arg(TPermissionCheckTree::moduleId(n))
               .arg(TPermissionCheckTree::checkedOf(n.checkState()))
               .arg(int(TPermissionCheckTree::canToggle(n)));
  });
  return out;
}

// The nodes the reference rows give for `logged` editing `edited`.
QStringList expectedNodes(const QStringList& rows, pf::Database* db, int logged, int edited) {
  const Rights granter = rightsOf(db, logged), user = rightsOf(db, edited);
  // A routine's own row wins; without one, a whole module (1) gives 1 and anything else 0. With
  // zeroIsNone a stored STATUS 0 counts as no row, so the granter's status 0 on a routine falls
  // back to his module.
  auto routineState = [](const Rights& r, int id, int module, bool zeroIsNone) {
    const auto it = r.routines.constFind(id);
    if (it != r.routines.constEnd() && (!zeroIsNone || *it != 0)) return *it;
    return r.modules.value(module) == 1 ? 1 : 0;
  };
  struct Node {
    QString path, name;
    int id, module, checked, grant;
  };
  std::vector<Node> nodes;
  for (const QString& row : rows) {
    const QStringList f = row.split(u'|');
    const int id = f[1].toInt(), module = f[2].toInt();
    int enabled, checked;
    // ADMIN on himself sees every row checked and none changeable.
    if (logged == 1 && edited == 1) {
      enabled = 0;
      checked = 1;
    } else {
      // Nobody may change his own rows; ADMIN may change any row of others; anyone else gets his
      // own state for that routine or module, 0, 1 or 2.
      enabled = edited == logged ? 0
                : logged == 1    ? 1
                : id > 0         ? routineState(granter, id, module, true)
                                 : granter.modules.value(module);
      checked = id > 0 ? routineState(user, id, module, false) : user.modules.value(module);
    }
    // Any checked value other than 1 or 2, such as a user's STATUS 0, shows as cleared.
    nodes.push_back({f[0], f[3], id, module, checked == 1 || checked == 2 ? checked : 0, enabled});
  }
  // Rows come parent first. A whole right passes down; a cleared row with rows under
  // it shows what they hold (mixed at most where the granter holds it only in part).
  QHash<QString, size_t> at;
  for (size_t i = 0; i < nodes.size(); ++i) at.insert(nodes[i].path, i);
  auto parentOf = [&](const Node& n) -> Node* {
    const qsizetype cut = n.path.lastIndexOf(u':');
    return cut < 0 ? nullptr : &nodes[at.value(n.path.left(cut))];
  };
  // Parents come first, so a whole right reaches every depth in one pass: a checked parent checks
  // its child, and a parent the granter holds whole makes the child grantable whole.
  for (Node& n : nodes)
    if (const Node* up = parentOf(n)) {
      if (up->checked == 1) n.checked = 1;
      if (up->grant == 1) n.grant = 1;
    }
  QHash<QString, std::pair<bool, bool>> below;  // path -> any, all (of its children)
  // Walking backwards meets every child before its parent, so below holds a finished any/all for a
  // parent by the time it is reached.
  for (auto n = nodes.rbegin(); n != nodes.rend(); ++n) {
    if (below.contains(n->path) && n->checked == 0) {
      const auto [any, all] = below.value(n->path);
      // Only a cleared row is replaced: all children whole gives 1, or 2 when the granter holds
      // this row only in part; some children held gives 2; none keeps 0. A row already at 1 or 2
      // keeps its own state.
      n->checked = all ? (n->grant == 2 ? 2 : 1) : any ? 2 : 0;
    }
    if (const Node* up = parentOf(*n)) {
      auto it = below.find(up->path);
      // A parent starts as none held and all whole, so each child can only clear "all" or set
      // "any".
      if (it == below.end()) it = below.insert(up->path, {false, true});
      it->first = it->first || n->checked != 0;
      it->second = it->second && n->checked == 1;
    }
  }
  QStringList out;
  for (const Node& n : nodes)
    out << QStringLiteral("%1|%2|%3|%4|%5|%6")
               .arg(n.path, n.name)
               .arg(n.id)
               .arg(n.module)
               .arg(n.checked)
               .arg(int(n.grant != 0));
  return out;
}

// Quotes s as an SQL literal, doubling inner quotes: O'x becomes 'O''x'.
QString sqlText(const QString& s) { return u'\'' + QString(s).replace(u'\'', "''") + u'\''; }

// Stems that differ only by case or accent, so NOME order changes with the collation under test.
const char* const kStems[] = {"Ábaco", "abaco", "ABACO", "Caixa", "çaixa", "élan",    "Elan",
                              "zebra", "Zebra", "ótimo", "Otimo", "_sub",  "10 itens"};

// Modules (one without a catalogue entry, one without routines, two with the same
// name, and the user manager's own, never shown) and their routines.
QStringList generate(quint32 seed) {
  // Seeding fixes the whole catalogue and its rights per seed, so a failing seed can be rerun.
  QRandomGenerator rng(seed);
  auto chance = [&](int percent) { return int(rng.bounded(100)) < percent; };
  QStringList s = {
      "insert into MODULO values (3, 'USUÁRIOS')", "insert into MODULO values (1, 'CAIXA')",
      "insert into MODULO values (8, 'balanço')",  "insert into MODULO values (9, 'Balanco')",
      "insert into MODULO values (12, 'CAIXA')",   "insert into MODULO values (15, 'Ágil')",
      "insert into MODULO values (25, 'agenda')",  "insert into MODULO values (2, 'VAZIO')",
  };
  // The number appended to each stem makes every NOME distinct, so equal-index siblings always
  // have a defined order.
  int nextId = 1000, name = 0;
  auto routine = [&](int id, int module, const QString& index, const QString& owner, int ativo) {
    const QString stem = QString::fromUtf8(kStems[rng.bounded(int(std::size(kStems)))]);
    const QString active = ativo < 0 ? QStringLiteral("null") : QString::number(ativo);
    s << QStringLiteral("insert into ROTINA values (%1, %2, %3, %4, %5, %6, 0)")
             .arg(id)
             .arg(module)
             .arg(index, owner, sqlText(stem + u' ' + QString::number(++name)), active);
  };
  auto ativo = [&] {
    const int r = int(rng.bounded(100));
    // About 80% active, 12% inactive, 4% null and 4% with the value 2; only ATIVO = 1 is placed.
    return r < 80 ? 1 : r < 92 ? 0 : r < 96 ? -1 : 2;
  };
  if (chance(40)) routine(0, 1, "99", "0", 1);  // an id of 0 is no routine
  // Module 77 has no MODULO row, so the left join from MODULO never shows its routines; module 3's
  // routines are created but never shown.
  for (int module : {3, 1, 8, 9, 12, 15, 25, 77}) {
    struct R {
      int index;     // -1: null
      int owner;     // -1: null
      int ancestor;  // the owner's own owner, for links that lead back
    };
    std::vector<R> made;
    int index = 0;
    auto add = [&](int idx, int owner, int ancestor) {
      routine(nextId++, module, idx < 0 ? QStringLiteral("null") : QString::number(idx),
              owner < 0 ? QStringLiteral("null") : QString::number(owner), ativo());
      made.push_back({idx, owner, ancestor});
    };
    // At most one top routine per module gets a null CTRL_INDEX.
    bool nullTop = false;
    const int tops = 2 + int(rng.bounded(7));
    for (int i = 0; i < tops; ++i) {
      index += 1 + int(rng.bounded(5));  // gaps
      const bool nullIndex = !nullTop && chance(10);
      nullTop = nullTop || nullIndex;
      // Top routines get rising indexes with gaps of 1 to 5, and 15% of them a null owner.
      add(nullIndex ? -1 : index, chance(15) ? -1 : 0, 0);
    }
    // A routine with CTRL_INDEX 0 owns every top routine of its module.
    if (chance(20)) add(0, 0, 0);  // numbered 0: owns every top routine
    const int children = int(rng.bounded(45));
    for (int i = 0; i < children; ++i) {
      // Under the routine made last (a chain) or any other with a number.
      std::vector<size_t> owners;
      for (size_t k = 0; k < made.size(); ++k)
        if (made[k].index > 0) owners.push_back(k);
      // Only routines with a positive CTRL_INDEX can own others; if none exist, no children are
      // made.
      if (owners.empty()) break;
      const size_t o = chance(30) && made.back().index > 0
                           ? made.size() - 1
                           : owners[size_t(rng.bounded(int(owners.size())))];
      const R parent = made[o];
      if (chance(8)) {  // leads back to the owner's owner
        // The child takes the owner's owner as its index (or the parent's own index for a top
        // parent) and the parent as owner. For example, a parent with index 7 owned by 3 gets a
        // child with index 3, which is reported and left out.
        add(parent.owner > 0 ? parent.owner : parent.index, parent.index, parent.owner);
        continue;
      }
      std::vector<int> siblings;
      for (const R& r : made)
        if (r.owner == parent.index && r.index > 0) siblings.push_back(r.index);
      int idx;
      if (!siblings.empty() && chance(8)) {
        // Reuses a sibling's CTRL_INDEX, so only NOME orders the two.
        idx = siblings[size_t(rng.bounded(int(siblings.size())))];  // told apart by NOME
      } else if (chance(6)) {
        idx = -1;
      } else {
        index += 1 + int(rng.bounded(5));
        idx = index;
      }
      add(idx, parent.index, parent.owner);
    }
    if (chance(30)) {  // two routines that own each other, under nothing placed
      // Indexes past any used ones, owning each other, so no query from a placed routine reaches
      // them.
      add(index + 50, index + 51, 0);
      add(index + 51, index + 50, 0);
    }
  }
  // Rights: the supervisor (2) and his collaborator (3).
  s << "insert into USUARIO_MODULO values (2, 3, null)";
  // User 2 belongs to module 3 with a null TUDO, which the fixture treats as supervisor; each user
  // then holds each module with a 50% chance, whole 40% of the time.
  for (int user : {2, 3})
    for (int module : {1, 8, 9, 12, 15, 25})
      if (chance(50))
        s << QStringLiteral("insert into USUARIO_MODULO values (%1, %2, '%3')")
                 .arg(user)
                 .arg(module)
                 .arg(chance(40) ? QStringLiteral("S") : QStringLiteral("N"));
  // Routine rights are spread over every generated id; a STATUS of 0 is stored 15% of the time to
  // exercise the zero case.
  for (int user : {2, 3})
    for (int id = 1000; id < nextId; ++id)
      if (chance(25))
        s << QStringLiteral(
                 "insert into USUARIO_ROTINA (USUARIOID, ROTINAID, STATUS) "
                 "values (%1, %2, %3)")
                 .arg(user)
                 .arg(id)
                 .arg(chance(15) ? 0 : 1 + int(rng.bounded(2)));
  return s;
}

// clause is appended to the NOME column definition; an empty clause keeps the database's default
// collation.
struct Collation {
  const char* name;
  const char* clause;
};

// Lets the test output name a case by its collation instead of dumping the raw struct.
void PrintTo(const Collation& c, std::ostream* os) { *os << c.name; }

class PermTreeAgainstReference : public ::testing::TestWithParam<Collation> {};

QStringList treeRows(TCmMemoryData& t) {
  QStringList out;
  for (t.first(); !t.eof(); t.next()) {
    QStringList parts;
    for (const char* f : {"PARENTINDEX", "ID", "MODULOID", "NAME", "CHILDREMCOUNT"})
      parts << t.fieldByName(QString::fromLatin1(f))->asString();
    out << parts.join(u'|');
  }
  return out;
}

TEST_P(PermTreeAgainstReference, SameRowsPathsCountsAndStatesOnSeededCatalogues) {
  // Each seed gets a fresh database, so one seed's catalogue never leaks into the next.
  for (quint32 seed = 1; seed <= 10; ++seed) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    testing_support::TempDatabase tmp;
    QStringList ddl = schema();
    for (QString& statement : ddl)
      statement.replace("NOME varchar(255)", "NOME varchar(255)" + QString(GetParam().clause));
    tmp.exec(ddl);
    auto db = tmp.connect();
    {  // one transaction for the rows: quicker than one each
      TCmIBSQL insert;
      insert.setDatabase(db.get());
      for (const QString& statement : generate(seed)) insert.ExecSQL(statement);
      db->defaultTransaction()->commitRetaining();
    }
    // The reference reads the committed rows before the model runs, so both see the same
    // catalogue.
    const Built expected = Reference(db.get()).build();
    // Guards against a seed so sparse that the comparison would prove little.
    ASSERT_GT(expected.rows.size(), 20);

    TCmSQLGlobals session;
    session.ModuloID = 3;
    FakeEditor editor;
    TPermissionCheckTree view;
    // One model serves all four cases; clearing TreeLoaded before each build makes it build again
    // from scratch.
    TPermissionTree model(db.get(), db->defaultTransaction(), &session, &editor, &view);
    struct Case {
      int logged, edited;
    } cases[] = {{1, 3}, {1, 1}, {2, 3}, {2, 2}};
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "logged " << c.logged << " edits " << c.edited);
      session.UsuarioID = c.logged;
      editor.id = c.edited;
      int statements = 0;
      // Counts executed statements during build and load: the tree must be built with two queries
      // no matter how deep it is.
      const int listener = pf::Trace::addListener([&](const pf::TraceEvent& e) {
        if (e.kind == pf::TraceKind::Execute) ++statements;
      });
      model.TreeLoaded = false;
      model.BuildPermissionTree();
      const int building = statements;
      model.LoadPermissions(c.edited);
      pf::Trace::removeListener(listener);
      EXPECT_EQ(building, 2);    // the modules and the routines
      EXPECT_EQ(statements, 6);  // and the four of the rights
      ASSERT_EQ(treeRows(model.TREE), expected.rows);
      QStringList errors;
      // The model's messages are parsed back into the reference's
      // "NOME|ID|MODULOID|CTRL_INDEX_OWNER" form: the text between the first quotes, the word
      // after "(ID" without its ")", and the words after "módulo" and "CTRL_INDEX_OWNER".
      for (const QString& e : model.DataErrors()) {
        // "A rotina "NAME" (ID n) do módulo m ... CTRL_INDEX_OWNER c ..."
        const QStringList quoted = e.split(u'"');
        const QStringList words = e.split(u' ');
        errors << QStringLiteral("%1|%2|%3|%4")
                      .arg(quoted.value(1), words.value(words.indexOf("(ID") + 1).chopped(1),
                           words.value(words.indexOf("módulo") + 1),
                           words.value(words.indexOf("CTRL_INDEX_OWNER") + 1));
      }
      EXPECT_EQ(errors, expected.errors);
      // Seven catalogue modules besides module 3 are shown whatever the routines are.
      EXPECT_EQ(model.ModuleRowCount, 7);
      ASSERT_EQ(nodesOf(view), expectedNodes(expected.rows, db.get(), c.logged, c.edited));
    }
  }
}

// Runs the whole test once per collation, named by Collation::name.
INSTANTIATE_TEST_SUITE_P(Collations, PermTreeAgainstReference,
                         ::testing::Values(Collation{"Default", ""},
                                           Collation{"CaseAndAccentBlind", " collate WIN_PTBR"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace permtree_test
