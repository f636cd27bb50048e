#include "UserHierarchy.h"

#include <set>

#include "data/CmIBSQL.h"
#include "platform/Dialogs.h"
#include "platform/Errors.h"
#include "platform/Transaction.h"

namespace {

const QString kTransferCaption = QStringLiteral("Transferência para outro Supervisor");

void refuse(const QString& text) {
  pf::messageBox(text, kTransferCaption, pf::MsgKind::Error, {pf::MsgButton::Ok});
}

QString rowText(const TUser& u) {
  QString text;
  text.reserve(u.UserName.size() + u.FirstName.size() + u.LastName.size() + 6);
  text.append(u.UserName).append(QLatin1String(" - [")).append(u.FirstName).append(u' ');
  return text.append(u.LastName).append(u']');
}

bool isTrue(const pf::SqlField& flag) { return flag.asString().trimmed() == u"T"; }

QString notSupervisorText(const TUser& target) {
  return QStringLiteral("Atenção! \rO usuário \"") + target.FirstName + u' ' + target.LastName +
         QStringLiteral(" não é um supervisor.") + u'\r' +
         QStringLiteral("Escolha um supervisor e tente realizar a transferência novamente.");
}

const QString kOwnSubordinate =
    QStringLiteral("Atenção! Um supervisor não pode ser transferido para seu próprio subordinado!");
const QString kChangedElsewhere = QStringLiteral(
    "Atenção! Esse usuário foi alterado em outra estação de trabalho. Nada foi transferido; "
    "a lista de usuários será atualizada.");
const QString kBusyElsewhere = QStringLiteral(
    "Atenção! Outra estação de trabalho está alterando esses usuários neste momento. Nada foi "
    "transferido; tente realizar a transferência novamente.");

void rollbackTo(TCmIBSQL& sql) {
  sql.close();
  sql.ExecSQL(QStringLiteral("rollback to savepoint TRANSFERENCIA"));
  sql.close();
}

}  // namespace

bool UserNode::isDescendantOf(const UserNode* other) const {
  for (const UserNode* p = parent; p; p = p->parent)
    if (p == other) return true;
  return false;
}

UserHierarchy::UserHierarchy(pf::Database* database, pf::Transaction* transaction, int loggedUserId)
    : database_(database), transaction_(transaction), logged_(loggedUserId) {}

UserHierarchy::~UserHierarchy() = default;

bool UserHierarchy::canEdit(int userId, const UserNode* parent) const {
  return logged_ == kAdminId || userId == logged_ || parent->user.ID == logged_;
}

void UserHierarchy::BuildUserTree() {
  root_ = std::make_unique<UserNode>();
  root_->user.ID = kAdminId;
  root_->user.IsSupervisor = true;
  root_->user.CanEdit = logged_ == kAdminId;
  root_->user.SupervisorID = 0;
  root_->text = QStringLiteral("ADMIN");
  root_->icon = kSupervisorIcon;
  admin_ = TUser{};
  admin_.ID = kAdminId;
  admin_.UserName = root_->text;
  statements_ = 0;
  FetchUsers();

  menu_.clear();
  menu_.push_back({QStringLiteral("Escolha um Novo Supervisor"), 0, false, true});
  menu_.push_back({QString(), 0, true, true});
  menu_.push_back({QStringLiteral("ADMIN - [Administrador Sistema]"), kAdminId, false, true});
  // Every supervisor, deactivated ones too, in the order of the fetch.
  for (const FetchedUser& f : fetched_) {
    if (!f.inMenu) continue;
    if (f.user.ID == kAdminId)
      menu_[2].caption = rowText(f.user);
    else
      menu_.push_back({rowText(f.user), f.user.ID, false, true});
  }

  AddSubordinates(kAdminId, root_.get());
  fetched_.clear();
  bySupervisor_.clear();
}

// One statement for the whole tree and the menu. Sorted as the tree and the menu list
// users (supervisors first, then by login name), the rows of each supervisor keep among
// themselves the order a statement of their own would give them; the server decides
// which rows the menu lists, by the menu's own condition.
void UserHierarchy::FetchUsers() {
  fetched_.clear();
  bySupervisor_.clear();
  TCmIBSQL sql;
  sql.setDatabase(database_);
  sql.setTransaction(transaction_);
  sql.ExecSQL(QStringLiteral(
      "select ID, USUARIO, PRIMEIRO_NOME, ULTIMO_NOME, EMAIL, SUPERVISOR, SUPERVISORID, "
      "DESATIVADO, case when SUPERVISOR = 'T' then 1 else 0 end as MENU "
      "from USUARIO order by SUPERVISOR desc, USUARIO"));
  ++statements_;
  for (; !sql.eof(); sql.next()) {
    FetchedUser f;
    f.user.ID = sql.field(0).asInteger();
    f.user.UserName = sql.field(1).asString();
    f.user.FirstName = sql.field(2).asString();
    f.user.LastName = sql.field(3).asString();
    f.user.Email = sql.field(4).asString();
    f.user.IsSupervisor = isTrue(sql.field(5));
    const pf::SqlField supervisor = sql.field(6);
    f.deactivated = isTrue(sql.field(7));
    f.inMenu = sql.field(8).asInteger() == 1;
    if (!supervisor.isNull())  // a null supervisor matches no one
      bySupervisor_[supervisor.asInteger()].push_back(static_cast<int>(fetched_.size()));
    fetched_.push_back(std::move(f));
  }
}

// Places the fetched subordinates of `supervisorId` under `parent`, and theirs under
// them. A branch's place among its siblings does not depend on when it is filled, so
// the branches wait in a list instead of on the call stack (chains may be deep).
void UserHierarchy::AddSubordinates(int supervisorId, UserNode* parent) {
  std::vector<std::pair<int, UserNode*>> pending{{supervisorId, parent}};
  while (!pending.empty()) {
    const auto [s, p] = pending.back();
    pending.pop_back();
    const auto rows = bySupervisor_.constFind(s);
    if (rows == bySupervisor_.constEnd()) continue;
    for (int i : *rows) {
      FetchedUser& f = fetched_[static_cast<size_t>(i)];
      if (f.deactivated && !showDeactivated) continue;  // and everyone under him
      if (f.user.ID == kAdminId) {
        root_->text = rowText(f.user);
        admin_ = f.user;
        continue;
      }
      auto node = std::make_unique<UserNode>();
      node->text = rowText(f.user);
      node->icon = f.deactivated ? kDeactivatedIcon
                                 : (f.user.IsSupervisor ? kSupervisorIcon : kCollaboratorIcon);
      node->user = std::move(f.user);  // every user has one place at most
      node->user.SupervisorID = s;
      node->user.CanEdit = canEdit(node->user.ID, p);
      node->parent = p;
      UserNode* added = node.get();
      p->children.push_back(std::move(node));
      if (added->user.IsSupervisor && added->user.ID != s)
        pending.emplace_back(added->user.ID, added);
    }
  }
}

bool UserHierarchy::TreeChange(const UserNode* row) {
  for (size_t i = 2; i < menu_.size(); ++i)
    menu_[i].visible =
        !row || (menu_[i].tag != row->user.ID && menu_[i].tag != row->user.SupervisorID);
  return row && row->user.CanEdit;
}

UserNode* UserHierarchy::FindUserNode(int id) const {
  if (!root_) return nullptr;
  std::vector<UserNode*> stack{root_.get()};
  while (!stack.empty()) {  // depth first, children in order
    UserNode* n = stack.back();
    stack.pop_back();
    if (n->user.ID == id) return n;
    for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) stack.push_back(it->get());
  }
  return nullptr;
}

bool UserHierarchy::IsInSupervisorChain(int userId, int supervisorId) {
  // Other programs write these rows too: a chain that loops without reaching the
  // administrator ends with false.
  std::set<int> seen;
  for (int a = userId;;) {
    if (a == kAdminId) return false;
    if (a == supervisorId) return true;
    if (!seen.insert(a).second) return false;
    TCmIBSQL sql;
    sql.setDatabase(database_);
    sql.setTransaction(transaction_);
    sql.ExecSQL(QStringLiteral("select SUPERVISORID from USUARIO where ID = ") +
                QString::number(a));
    ++statements_;
    if (sql.eof() || sql.field(0).isNull()) return false;
    const int next = sql.field(0).asInteger();
    if (next == supervisorId) return true;
    a = next;
  }
}

bool UserHierarchy::TransferUser(UserNode* row, int targetId) {
  changedElsewhere_ = false;
  if (!row) return false;
  const TUser& r = row->user;
  if (r.ID == kAdminId) {
    refuse(QStringLiteral("Atenção! O usuário ADMIN não pode ser transferido!"));
    return false;
  }
  if (targetId == r.ID) return false;
  if (!r.CanEdit) {
    refuse(QStringLiteral("Atenção! Você não tem permissão para transferir esse usuário!"));
    return false;
  }
  const UserNode* target = FindUserNode(targetId);
  if (!target) return false;  // not in the tree (a hidden deactivated supervisor)
  if (!target->user.IsSupervisor) {
    refuse(notSupervisorText(target->user));
    return false;
  }
  if (IsInSupervisorChain(targetId, r.ID)) {
    changedElsewhere_ = !target->isDescendantOf(row);  // stored, but not shown
    refuse(kOwnSubordinate);
    return false;
  }
  if (!lockedTransfer(r, target->user)) return false;
  if (onTransferred) onTransferred(r.ID);
  row->user.SupervisorID = targetId;
  return true;
}

// Another workstation may move these users between the check above and the update: the
// moved user and the target's supervisor chain are locked and checked again, so two
// crossing transfers can never both pass and close a loop.
bool UserHierarchy::lockedTransfer(const TUser& r, const TUser& target) {
  const int targetId = target.ID;
  TCmIBSQL sql;
  sql.setDatabase(database_);
  sql.setTransaction(transaction_);
  sql.ExecSQL(QStringLiteral("savepoint TRANSFERENCIA"));
  bool moved = false;
  QString message;
  try {
    sql.ExecSQL(QStringLiteral("select SUPERVISORID from USUARIO where ID = ") +
                QString::number(r.ID) + QStringLiteral(" with lock"));
    ++statements_;
    if (sql.eof() || sql.field(0).isNull() || sql.field(0).asInteger() != r.SupervisorID) {
      message = kChangedElsewhere;
      changedElsewhere_ = true;
    }
    std::set<int> seen;
    for (int a = targetId; message.isEmpty() && a != kAdminId && seen.insert(a).second;) {
      if (a == r.ID) {
        message = kOwnSubordinate;
        changedElsewhere_ = true;
        break;
      }
      sql.ExecSQL(QStringLiteral("select SUPERVISORID, SUPERVISOR from USUARIO where ID = ") +
                  QString::number(a) + QStringLiteral(" with lock"));
      ++statements_;
      if (sql.eof()) {
        if (a == targetId) {  // removed meanwhile
          message = kChangedElsewhere;
          changedElsewhere_ = true;
        }
        break;
      }
      if (a == targetId && !isTrue(sql.field(1))) {
        message = notSupervisorText(target);
        changedElsewhere_ = true;
        break;
      }
      if (sql.field(0).isNull()) break;
      a = sql.field(0).asInteger();
    }
    if (message.isEmpty()) {
      sql.ExecSQL(QStringLiteral("update USUARIO set SUPERVISORID = ") + QString::number(targetId) +
                  QStringLiteral(" where ID = ") + QString::number(r.ID));
      ++statements_;
      moved = true;
    }
  } catch (const pf::DatabaseError& e) {
    if (!e.isLockConflict()) {
      try {
        rollbackTo(sql);
      } catch (...) {  // the first error is the one to report
      }
      throw;
    }
    message = kBusyElsewhere;
    changedElsewhere_ = true;
  }
  if (moved) {
    sql.close();
    transaction_->commitRetaining();
    return true;
  }
  rollbackTo(sql);  // releases the locks taken above
  refuse(message);
  return false;
}

void UserHierarchy::MoveRow(UserNode* row, UserNode* target) {
  if (!row || !target || row == target || !row->parent || target->isDescendantOf(row)) return;
  auto& siblings = row->parent->children;
  for (auto it = siblings.begin(); it != siblings.end(); ++it) {
    if (it->get() != row) continue;
    std::unique_ptr<UserNode> owned = std::move(*it);
    siblings.erase(it);
    owned->parent = target;
    target->children.insert(target->children.begin(), std::move(owned));
    return;
  }
}

bool UserHierarchy::AcceptsDrop(const UserNode* dragged, const UserNode* target) {
  return dragged && target && dragged != target && !target->isDescendantOf(dragged);
}
