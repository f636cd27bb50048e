/*
 * Checks UserHierarchy against a ten-user USUARIO table in a temporary database. It covers how
 * BuildUserTree orders, labels and hides users, which nodes TreeChange lets the logged user edit,
 * which supervisors the transfer menu offers, and in what order TransferUser refuses a move. Each
 * test builds a fresh hierarchy with the build helper and finds nodes by ID. It then reads
 * SUPERVISORID back with supervisorOf to see what reached the database. The later tests add a
 * second connection or two threads to check that crossing transfers from two workstations are
 * refused.
 */
#include "app/UserHierarchy.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "data/CmIBSQL.h"
#include "platform/Dialogs.h"
#include "support/ScriptedDialogs.h"
#include "support/TestDb.h"
#include "support/UserTables.h"

using testing_support::ScriptedDialogs;
using testing_support::TempDatabase;

namespace {

// ADMIN
// ├─ SUP1 (supervisor)            ├─ SUP2 (supervisor)      └─ VELHO (deactivated sup.)
// │  ├─ SUP3 (supervisor)                                        └─ OCULTO
// │  │  └─ NETO
// │  ├─ BETO
// │  └─ ANA (null SUPERVISOR flag)
// └─ ... and ORFAO, whose supervisor 99 does not exist.
const QStringList kUsers = {
    "insert into USUARIO values (1, 'ADMIN', '', 'Administrador', 'Sistema', null, 'T', 1, null, null)",
    "insert into USUARIO values (2, 'SUP1', '', 'Sara', 'Um', null, 'T', 1, 's1@x', 'F')",
    "insert into USUARIO values (3, 'SUP2', '', 'Saulo', 'Dois', null, 'T', 1, null, null)",
    "insert into USUARIO values (4, 'BETO', '', 'Beto', 'B', null, 'F', 2, null, 'F')",
    "insert into USUARIO values (5, 'ANA', '', 'Ana', 'A', null, null, 2, null, null)",
    "insert into USUARIO values (6, 'SUP3', '', 'Sonia', 'Tres', null, 'T', 2, null, 'F')",
    "insert into USUARIO values (7, 'NETO', '', 'Neto', 'N', null, 'F', 6, null, 'F')",
    "insert into USUARIO values (8, 'VELHO', '', 'Velho', 'V', null, 'T', 1, null, 'T')",
    "insert into USUARIO values (9, 'OCULTO', '', 'Oculto', 'O', null, 'F', 8, null, 'F')",
    "insert into USUARIO values (10, 'ORFAO', '', 'Orfao', 'O', null, 'F', 99, null, 'F')",
};

class Hierarchy : public ::testing::Test {
 protected:
  // The table DDL is prepended to kUsers so one exec creates and fills USUARIO; db_ is connected
  // only after the rows are written.
  void SetUp() override {
    QStringList ddl = {testing_support::usuarioTable()};
    tmp_.exec(ddl + kUsers);
    db_ = tmp_.connect();
  }
  // showDeactivated has to be set before BuildUserTree: with it off the tree omits VELHO and its
  // subordinate OCULTO, with it on both appear.
  std::unique_ptr<UserHierarchy> build(int logged, bool deactivated = false) {
    auto h = std::make_unique<UserHierarchy>(db_.get(), db_->defaultTransaction(), logged);
    h->showDeactivated = deactivated;
    h->BuildUserTree();
    return h;
  }
  // Reads the stored supervisor through db_ rather than the tree, so a test can tell a move
  // written to the database from one made only in memory.
  int supervisorOf(int id) {
    TCmIBSQL sql;
    sql.setDatabase(db_.get());
    sql.ExecSQL(QStringLiteral("select SUPERVISORID from USUARIO where ID = %1").arg(id));
    return sql.field(0).asInteger();
  }
  // Children's user names in the order the hierarchy placed them, which is what the ordering
  // checks compare.
  static QStringList childNames(const UserNode* n) {
    QStringList out;
    for (const auto& c : n->children) out << c->user.UserName;
    return out;
  }

  // Declared before db_ so that, members being destroyed in reverse order, the connection is
  // released before the temporary database.
  TempDatabase tmp_;
  std::unique_ptr<pf::Database> db_;
};

}  // namespace

// Built from ADMIN's view, node text is the user name followed by first and last names in
// brackets, and SUP1's children come supervisors first.
TEST_F(Hierarchy, TreeOrderTextsAndIcons) {
  auto h = build(1);
  const UserNode* root = h->root();
  EXPECT_EQ(root->text, QStringLiteral("ADMIN - [Administrador Sistema]"));
  EXPECT_EQ(childNames(root), QStringList({"SUP1", "SUP2"}));  // VELHO hidden
  const UserNode* sup1 = root->children[0].get();
  // Supervisors first; a null flag sorts after "F" in descending order.
  EXPECT_EQ(childNames(sup1), QStringList({"SUP3", "BETO", "ANA"}));
  EXPECT_EQ(sup1->text, QStringLiteral("SUP1 - [Sara Um]"));
  EXPECT_EQ(sup1->icon, UserHierarchy::kSupervisorIcon);
  EXPECT_EQ(sup1->children[2]->icon, UserHierarchy::kCollaboratorIcon);  // null flag: collaborator
  // NETO sits under SUP3, SUP1's first child, so the tree is built more than one level deep.
  EXPECT_EQ(sup1->children[0]->children[0]->user.UserName, QStringLiteral("NETO"));
  EXPECT_EQ(h->FindUserNode(10), nullptr);  // under a supervisor that does not exist

  // With deactivated users shown, VELHO joins the root's children last, takes the deactivated icon
  // and keeps OCULTO under it.
  auto shown = build(1, true);
  EXPECT_EQ(childNames(shown->root()), QStringList({"SUP1", "SUP2", "VELHO"}));
  const UserNode* velho = shown->FindUserNode(8);
  EXPECT_EQ(velho->icon, UserHierarchy::kDeactivatedIcon);
  EXPECT_EQ(childNames(velho), QStringList({"OCULTO"}));
}

// Menu captions start with a heading and an empty separator entry, then every user flagged as
// supervisor, ADMIN included.
TEST_F(Hierarchy, MenuListsEverySupervisorAndHidesSelfAndCurrentSupervisor) {
  auto h = build(1);
  QStringList captions;
  for (const auto& m : h->menu()) captions << m.caption;
  EXPECT_EQ(captions,
            QStringList({"Escolha um Novo Supervisor", "", "ADMIN - [Administrador Sistema]",
                         "SUP1 - [Sara Um]", "SUP2 - [Saulo Dois]", "SUP3 - [Sonia Tres]",
                         "VELHO - [Velho V]"}));  // deactivated supervisors too
  // Selecting SUP3 hides SUP3 itself (6) and its current supervisor SUP1 (2), so of the tags 1, 2,
  // 3, 6 and 8 only 1, 3 and 8 stay visible; entries with a zero tag are skipped.
  h->TreeChange(h->FindUserNode(6));              // SUP3, under SUP1
  QList<int> visible;
  for (const auto& m : h->menu())
    if (m.tag && m.visible) visible << m.tag;
  EXPECT_EQ(visible, QList<int>({1, 3, 8}));
}

// Clearing ADMIN's SUPERVISORID makes the root show the bare user name instead of the bracketed
// form from the first test.
TEST_F(Hierarchy, AdminRootTextStaysWhenHisOwnSupervisorIsNotOne) {
  tmp_.exec({"update USUARIO set SUPERVISORID = null where ID = 1"});
  auto h = build(1);
  EXPECT_EQ(h->root()->text, QStringLiteral("ADMIN"));
}

// ADMIN may edit every listed node. SUP1 (2) may edit itself and its direct subordinates BETO, ANA
// and SUP3, but not ADMIN, SUP2, or NETO two levels down. A null node gives false.
TEST_F(Hierarchy, CanEditForAdminSelfAndDirectSubordinatesOnly) {
  auto admin = build(1);
  for (int id : {1, 2, 3, 4, 5, 6, 7})
    EXPECT_TRUE(admin->TreeChange(admin->FindUserNode(id))) << id;

  auto sup = build(2);
  struct Case {
    int id;
    bool canEdit;
  } cases[] = {{1, false}, {2, true}, {3, false}, {4, true}, {5, true}, {6, true}, {7, false}};
  for (const Case& c : cases)
    EXPECT_EQ(sup->TreeChange(sup->FindUserNode(c.id)), c.canEdit) << c.id;
  EXPECT_FALSE(sup->TreeChange(nullptr));
}

// Each case trips a different refusal, and the overlaps show their order. ADMIN is refused before
// the permission check, although SUP1 cannot edit ADMIN. SUP3 onto NETO gets "not a supervisor"
// before the own-subordinate check, although NETO is below SUP3. Moving BETO onto himself (target
// 4) is refused without a message.
TEST_F(Hierarchy, TransferRefusalsInOrder) {
  auto h = build(2);  // SUP1
  struct Case {
    int row;
    int target;
    const char* message;  // nullptr: refused silently
  } cases[] = {
      {1, 3, "Atenção! O usuário ADMIN não pode ser transferido!"},
      {4, 4, nullptr},
      {3, 2, "Atenção! Você não tem permissão para transferir esse usuário!"},
      {4, 5,
       "Atenção! \rO usuário \"Ana A não é um supervisor.\rEscolha um supervisor e tente "
       "realizar a transferência novamente."},
      {6, 7, "Atenção! \rO usuário \"Neto N não é um supervisor."},
      {2, 6, "Atenção! Um supervisor não pode ser transferido para seu próprio subordinado!"},
  };
  for (const Case& c : cases) {
    ScriptedDialogs dialogs;
    if (c.message) dialogs.expectMessage(QString::fromUtf8(c.message));
    EXPECT_FALSE(h->TransferUser(h->FindUserNode(c.row), c.target)) << c.row;
    EXPECT_FALSE(h->changedElsewhere()) << "the tree showed why";
    if (c.message) {
      ASSERT_EQ(dialogs.shown().size(), 1u);
      EXPECT_EQ(dialogs.shown()[0].title, QStringLiteral("Transferência para outro Supervisor"));
      EXPECT_EQ(dialogs.shown()[0].kind, pf::MsgKind::Error);
    }
  }
  // No refused case wrote anything: BETO keeps SUP1 and SUP1 keeps ADMIN.
  EXPECT_EQ(supervisorOf(4), 2);
  EXPECT_EQ(supervisorOf(2), 1);
}

// A transfer accepted by TransferUser is followed by MoveRow, which re-parents the node in memory
// with its whole subtree.
TEST_F(Hierarchy, TransferByMenuMovesTheBranchAndUpdatesTheMenu) {
  auto h = build(1);
  UserNode* sup3 = h->FindUserNode(6);
  int positioned = 0;
  h->onTransferred = [&](int id) { positioned = id; };
  ScriptedDialogs none;
  ASSERT_TRUE(h->TransferUser(sup3, 3));
  h->MoveRow(sup3, h->FindUserNode(3));
  // By the time both calls return, onTransferred has received the moved user's ID.
  EXPECT_EQ(positioned, 6);
  EXPECT_EQ(supervisorOf(6), 3);
  EXPECT_EQ(childNames(h->FindUserNode(3)), QStringList({"SUP3"}));
  EXPECT_EQ(childNames(h->FindUserNode(2)), QStringList({"BETO", "ANA"}));
  EXPECT_EQ(h->FindUserNode(7)->parent, sup3);  // the branch came along
  // Reselecting SUP3 after the move, its new supervisor SUP2 (3) is the hidden entry and SUP1 (2)
  // is offered again.
  h->TreeChange(sup3);
  QList<int> visible;
  for (const auto& m : h->menu())
    if (m.tag && m.visible) visible << m.tag;
  EXPECT_EQ(visible, QList<int>({1, 2, 8}));  // the old supervisor is offered now

  // Survives a rebuild: the move is in the database.
  auto again = build(1);
  EXPECT_EQ(childNames(again->FindUserNode(3)), QStringList({"SUP3"}));
}

// AcceptsDrop(row, target) refuses the row itself and any descendant (SUP3 a child, NETO a
// grandchild) and accepts other targets, including a node dropped on its own ancestor.
TEST_F(Hierarchy, DropRuleRefusesTheRowAndItsDescendants) {
  auto h = build(1);
  const UserNode* sup1 = h->FindUserNode(2);
  EXPECT_FALSE(UserHierarchy::AcceptsDrop(sup1, sup1));
  EXPECT_FALSE(UserHierarchy::AcceptsDrop(sup1, h->FindUserNode(6)));
  EXPECT_FALSE(UserHierarchy::AcceptsDrop(sup1, h->FindUserNode(7)));
  EXPECT_TRUE(UserHierarchy::AcceptsDrop(sup1, h->FindUserNode(3)));
  EXPECT_TRUE(UserHierarchy::AcceptsDrop(h->FindUserNode(7), sup1));
}

// VELHO (8) is offered in the menu although hidden from the tree; choosing it leaves BETO under
// SUP1.
TEST_F(Hierarchy, HiddenDeactivatedSupervisorInTheMenuMovesNothing) {
  auto h = build(1);
  ScriptedDialogs none;
  EXPECT_FALSE(h->TransferUser(h->FindUserNode(4), 8));
  EXPECT_EQ(supervisorOf(4), 2);
}

// IsInSupervisorChain(user, sup) is true when sup is the user or any supervisor above it, except
// that ADMIN is not in his own chain. It is false on a missing supervisor or a cycle.
TEST_F(Hierarchy, SupervisorChainEndsOnLoopsAndMissingUsers) {
  auto h = build(1);
  EXPECT_TRUE(h->IsInSupervisorChain(7, 2));  // NETO -> SUP3 -> SUP1
  EXPECT_TRUE(h->IsInSupervisorChain(6, 6));
  EXPECT_FALSE(h->IsInSupervisorChain(1, 1));  // the administrator is nobody's subordinate
  EXPECT_FALSE(h->IsInSupervisorChain(7, 3));
  EXPECT_FALSE(h->IsInSupervisorChain(10, 2));  // supervisor 99 does not exist
  // LOOP1 and LOOP2 are inserted after the tree was built and are still found, so the walk reads
  // the database rather than the tree.
  tmp_.exec({"insert into USUARIO values (20, 'LOOP1', '', 'L', '1', null, 'T', 21, null, 'F')",
             "insert into USUARIO values (21, 'LOOP2', '', 'L', '2', null, 'T', 20, null, 'F')"});
  EXPECT_FALSE(h->IsInSupervisorChain(20, 2));
  EXPECT_TRUE(h->IsInSupervisorChain(20, 21));
}

// ---- two workstations ---------------------------------------------------------------

namespace {

// Message fragments shared by the concurrency tests below.
const QString kBusy = QStringLiteral("Outra estação de trabalho está alterando esses usuários");
const QString kLoop = QStringLiteral("não pode ser transferido para seu próprio subordinado");

// Runs statements on a connection of its own and leaves them uncommitted until told:
// another workstation in the middle of its own transfer.
class OtherWorkstation {
 public:
  // A connection of its own, so its open transaction holds rows that the hierarchy's connection
  // runs into.
  explicit OtherWorkstation(const TempDatabase& tmp) : db_(tmp.connect()) {}
  void run(const QString& text) {
    TCmIBSQL sql;
    sql.setDatabase(db_.get());
    sql.ExecSQL(text);
  }
  // The retaining variants end the pending work but leave the connection able to run further
  // statements.
  void commit() { db_->defaultTransaction()->commitRetaining(); }
  void rollback() { db_->defaultTransaction()->rollbackRetaining(); }

 private:
  std::unique_ptr<pf::Database> db_;
};

}  // namespace

// In each case the other connection leaves an update or a locking select on SUP1 and SUP2
// uncommitted. The crossing transfer here must fail with the busy message, set changedElsewhere
// and leave the tree's supervisor at 1.
TEST_F(Hierarchy, CrossingTransferWhileAnotherWorkstationHoldsTheRowsIsRefused) {
  // SUP1 (2) and SUP2 (3) are both under ADMIN; one workstation moves SUP1 under SUP2 while
  // this one moves SUP2 under SUP1, or the other way round.
  struct Case {
    const char* name;
    const char* other;  // what the other workstation has done, uncommitted
    int moved;
    int target;
  } cases[] = {
      {"other moved SUP1 under SUP2", "update USUARIO set SUPERVISORID = 3 where ID = 2", 3, 2},
      {"other moved SUP2 under SUP1", "update USUARIO set SUPERVISORID = 2 where ID = 3", 2, 3},
      {"other locked both before its update", "select ID from USUARIO where ID in (2, 3) with lock",
       3, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Created inside the loop so each case starts a fresh connection with nothing left over from
    // the previous one.
    OtherWorkstation other(tmp_);
    other.run(QString::fromUtf8(c.other));
    auto h = build(1);
    ScriptedDialogs dialogs;
    dialogs.expectMessage(kBusy);
    EXPECT_FALSE(h->TransferUser(h->FindUserNode(c.moved), c.target));
    EXPECT_TRUE(h->changedElsewhere());
    EXPECT_EQ(dialogs.shown().at(0).title, QStringLiteral("Transferência para outro Supervisor"));
    EXPECT_EQ(h->FindUserNode(c.moved)->user.SupervisorID, 1) << "the tree is left alone";
    // Nothing of this workstation's stays locked: the other one goes on and commits.
    other.run(QStringLiteral("update USUARIO set EMAIL = 'x' where ID in (2, 3)"));
    other.rollback();
    // After the other side rolls back, both still have ADMIN (1), so nothing from this side was
    // written either.
    EXPECT_EQ(supervisorOf(2), 1);
    EXPECT_EQ(supervisorOf(3), 1);
  }
}

// The stale tree still shows SUP1 beside SUP2. While the other update is pending the move is
// refused as busy. Once committed, SUP1 is under SUP2, so putting SUP2 under SUP1 would close a
// loop. It is refused as one even though the tree never saw the change.
TEST_F(Hierarchy, CrossingTransferAfterTheOtherCommitIsRefusedAsALoop) {
  auto stale = build(1);  // shows SUP1 and SUP2 side by side under ADMIN
  OtherWorkstation other(tmp_);
  other.run(QStringLiteral("update USUARIO set SUPERVISORID = 3 where ID = 2"));
  {
    ScriptedDialogs dialogs;
    dialogs.expectMessage(kBusy);
    EXPECT_FALSE(stale->TransferUser(stale->FindUserNode(3), 2));
  }
  other.commit();
  ScriptedDialogs dialogs;
  dialogs.expectMessage(kLoop);
  EXPECT_FALSE(stale->TransferUser(stale->FindUserNode(3), 2));
  EXPECT_TRUE(stale->changedElsewhere());
  EXPECT_EQ(supervisorOf(2), 3);
  EXPECT_EQ(supervisorOf(3), 1);
}

// The tree is built before a change is committed behind it. TransferUser must notice that the
// stored row no longer matches: the moved user has a new supervisor, or the target lost its
// supervisor flag.
TEST_F(Hierarchy, TransferOfAUserMovedOrDemotedElsewhereIsRefused) {
  struct Case {
    const char* name;
    const char* other;
    int moved;
    int target;
    const char* message;
  } cases[] = {
      {"the moved user got another supervisor", "update USUARIO set SUPERVISORID = 3 where ID = 4",
       4, 6, "foi alterado em outra estação de trabalho"},
      {"the target is no longer a supervisor", "update USUARIO set SUPERVISOR = 'F' where ID = 3",
       4, 3, "Saulo Dois não é um supervisor."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto stale = build(1);
    const int before = supervisorOf(c.moved);
    tmp_.exec({QString::fromUtf8(c.other)});
    ScriptedDialogs dialogs;
    dialogs.expectMessage(QString::fromUtf8(c.message));
    EXPECT_FALSE(stale->TransferUser(stale->FindUserNode(c.moved), c.target));
    EXPECT_TRUE(stale->changedElsewhere());
    EXPECT_NE(supervisorOf(c.moved), c.target);
    // Both rows are put back to their seeded values so the next case starts from the same data.
    tmp_.exec({"update USUARIO set SUPERVISORID = 2 where ID = 4",
               "update USUARIO set SUPERVISOR = 'T' where ID = 3"});
    EXPECT_EQ(supervisorOf(c.moved), before);
  }
}

namespace {

// Answers every message with OK from any thread and keeps the texts.
class ThreadSafeDialogs final : public pf::DialogService {
 public:
  // Registers itself as the dialog service for its lifetime and unregisters on destruction, so
  // messages from both worker threads land here.
  ThreadSafeDialogs() { pf::setDialogService(this); }
  ~ThreadSafeDialogs() override { pf::setDialogService(nullptr); }
  // Locked because both workstation threads may report at once; every message is answered OK.
  pf::MsgButton message(const pf::MessageRequest& request) override {
    const std::lock_guard lock(mutex_);
    texts_ << request.text;
    return pf::MsgButton::Ok;
  }
  int execDialog(QDialog&) override { return 0; }
  QStringList texts() {
    const std::lock_guard lock(mutex_);
    return texts_;
  }

 private:
  std::mutex mutex_;
  QStringList texts_;
};

// The supervisor chain of a user, up to ADMIN; empty when it loops or breaks.
QList<int> chainToAdmin(const TempDatabase& tmp, int id) {
  auto db = tmp.connect();
  TCmIBSQL sql;
  sql.setDatabase(db.get());
  QList<int> chain{id};
  while (chain.last() != UserHierarchy::kAdminId) {
    if (chain.size() > 20) return {};
    sql.ExecSQL(QStringLiteral("select SUPERVISORID from USUARIO where ID = %1").arg(chain.last()));
    if (sql.eof() || sql.field(0).isNull()) return {};
    chain << sql.field(0).asInteger();
  }
  return chain;
}

}  // namespace

// Two threads, each on its own connection to a server database, keep rebuilding the tree and
// moving SUP1 and SUP2 under each other or back to ADMIN. Afterwards both must still reach ADMIN
// and no exception may have escaped. At least one move must have succeeded, and every message must
// be one of the expected refusals.
TEST(HierarchyRace, CrossingTransfersOnTwoConnectionsNeverCloseALoop) {
  TempDatabase tmp(TempDatabase::Kind::Server);
  tmp.exec(QStringList{testing_support::usuarioTable()} + kUsers);
  ThreadSafeDialogs dialogs;
  constexpr int kRounds = 150;
  std::atomic<int> moves{0};
  std::mutex failures;
  QStringList failed;
  // Each workstation moves one supervisor under the other and back, on its own attachment.
  auto workstation = [&](int moved, int target) {
    try {
      auto db = tmp.connect();
      for (int i = 0; i < kRounds; ++i) {
        // Rebuilt each round, so the tree starts from what the database holds at that moment.
        UserHierarchy h(db.get(), db->defaultTransaction(), UserHierarchy::kAdminId);
        h.BuildUserTree();
        UserNode* row = h.FindUserNode(moved);
        if (!row) return;  // gone from the tree: the two closed a loop
        // A supervisor directly under ADMIN is moved under the other; one already moved is sent
        // back to ADMIN.
        if (row->user.SupervisorID == UserHierarchy::kAdminId) {
          if (h.TransferUser(row, target)) ++moves;
        } else if (h.TransferUser(row, UserHierarchy::kAdminId)) {
          ++moves;
        }
      }
    } catch (const std::exception& e) {
      const std::lock_guard lock(failures);
      failed << QString::fromUtf8(e.what());
    }
  };
  std::thread first(workstation, 2, 3);
  std::thread second(workstation, 3, 2);
  first.join();
  second.join();

  EXPECT_TRUE(failed.isEmpty()) << failed.join(u'\n').toStdString();
  EXPECT_FALSE(chainToAdmin(tmp, 2).isEmpty()) << "SUP1 lost in a loop";
  EXPECT_FALSE(chainToAdmin(tmp, 3).isEmpty()) << "SUP2 lost in a loop";
  EXPECT_GT(moves.load(), 0);
  for (const QString& text : dialogs.texts())
    EXPECT_TRUE(text.contains(kBusy) || text.contains(kLoop) ||
                text.contains(QStringLiteral("outra estação de trabalho")))
        << text.toStdString();
}
