/*
 * Builds the permission rows from MODULO and ROTINA, loads the granter's and a user's rights,
 * decides what each row shows and whether the granter may change it, and rewrites the edited
 * user's rights from the check tree. BuildPermissionTree must run first: it fills rows_, pathRows_
 * and TREE, whose record order LoadPermissions walks by position. LoadPermissions then sets TREE's
 * CHECKED and ENABLED, creates the nodes, lets the check tree settle them and writes the settled
 * values back into TREE. SavePermissions needs a loaded tree and compares the stored rights with
 * the snapshot rememberStoredRights took before it rewrites them.
 */
#include "PermissionTree.h"

#include "app/SharedSettings.h"
#include "data/CmSQLGlobals.h"
#include "platform/Dialogs.h"
#include "platform/Errors.h"

namespace {

// The user id that GrantVerdict lets change every row of other users, and whose own rights
// SavePermissions never rewrites.
constexpr int AdminID = 1;

}  // namespace

TPermissionTree::TPermissionTree(pf::Database* database, pf::Transaction* activeTransaction,
                                 TCmSQLGlobals* session, TPermissionEditor* editor,
                                 TPermissionCheckTree* tree)
    : database_(database),
      transaction_(activeTransaction),
      session_(session),
      editor_(editor),
      tree_(tree) {
  // TREE's layout is set once; the field pointers kept here are how every later read and write of
  // the current TREE row is done.
  TREE.setObjectName(QStringLiteral("TREE"));
  fId_ = &TREE.addField(QStringLiteral("ID"), pf::FieldType::Integer);
  fPath_ = &TREE.addField(QStringLiteral("PARENTINDEX"), pf::FieldType::String, 100);
  fChildren_ = &TREE.addField(QStringLiteral("CHILDREMCOUNT"), pf::FieldType::Integer);
  fName_ = &TREE.addField(QStringLiteral("NAME"), pf::FieldType::String, 255);
  fChecked_ = &TREE.addField(QStringLiteral("CHECKED"), pf::FieldType::Integer);
  fEnabled_ = &TREE.addField(QStringLiteral("ENABLED"), pf::FieldType::Integer);
  fModulo_ = &TREE.addField(QStringLiteral("MODULOID"), pf::FieldType::Integer);
  TREE.open();
  ROTINA_SUPERVISOR.setObjectName(QStringLiteral("ROTINA_SUPERVISOR"));
  ROTINA_USUARIO.setObjectName(QStringLiteral("ROTINA_USUARIO"));
  defineRights(ROTINA_SUPERVISOR);
  defineRights(ROTINA_USUARIO);
  sql_.setDatabase(database_);
  sql_.setTransaction(transaction_);
}

// The open statement is closed before the switch, so nothing read through the old transaction
// stays open on sql_.
void TPermissionTree::setActiveTransaction(pf::Transaction* transaction) {
  transaction_ = transaction;
  sql_.close();
  sql_.setTransaction(transaction);
}

void TPermissionTree::defineRights(TCmMemoryData& table) {
  table.addField(QStringLiteral("ROTINAID"), pf::FieldType::Integer);
  table.addField(QStringLiteral("USUARIOID"), pf::FieldType::Integer);
  table.addField(QStringLiteral("MODULOID"), pf::FieldType::Integer);
  table.addField(QStringLiteral("TUDO"), pf::FieldType::String, 1);
  table.addField(QStringLiteral("STATUS"), pf::FieldType::Integer);
  table.open();
}

// The returned position is what the next links use; writeTree keeps this order, and
// LoadPermissions treats position k as TREE record k + 1.
int TPermissionTree::appendTreeRow(int id, int moduloId, const QString& path, const QString& name) {
  rows_.push_back({id, moduloId, path, name});
  return static_cast<int>(rows_.size()) - 1;
}

// Looks the path up in pathRows_, which writeTree filled; an unknown path leaves the current row
// where it was.
bool TPermissionTree::LocatePath(const QString& path) {
  const auto it = pathRows_.constFind(path);
  if (it == pathRows_.constEnd()) return false;
  TREE.setRecNo(*it);
  return true;
}

// Two statements read the modules shown and every active routine; the routines are then
// placed in memory where statements of their own per parent would place them. The
// routines come sorted by CTRL_INDEX and NOME within each module, so those under one
// parent keep the order (and the server's collation) such a statement would give them.
// The routines are not joined to MODULO: without an index on ROTINA.MODULOID the server
// would read the whole table once per module.
void TPermissionTree::BuildPermissionTree() {
  // Everything a previous build left is dropped, so a rebuild never mixes old rows, positions or
  // errors with new ones.
  TREE.emptyTable();
  pathRows_.clear();
  dataErrors_.clear();
  rows_.clear();
  catalogue_.clear();
  ModuleRowCount = 0;
  // Modules are told apart by id: two modules may carry the same name.
  sql_.ExecSQL(
      QStringLiteral("select ID, MODULO from MODULO where ( ID <> 3 ) order by MODULO, ID"));
  std::vector<int> modules;
  for (; !sql_.eof(); sql_.next()) modules.push_back(sql_.field(0).asInteger());
  sql_.ExecSQL(QStringLiteral(
      "select ID, MODULOID, CTRL_INDEX, CTRL_INDEX_OWNER, NOME from ROTINA where ( ATIVO = 1 ) "
      "order by MODULOID, CTRL_INDEX, NOME"));
  // Positions in `routines`, not ids: catalogue_ and tops both index into routines_.
  QHash<int, std::vector<int>> tops;  // the top routines of each module
  std::vector<Routine> routines;
  for (; !sql_.eof(); sql_.next()) {
    const int routineId = sql_.field(0).asInteger();
    const pf::SqlField module = sql_.field(1);
    // A routine with id 0 or less, or without a module, is left out of both the top lists and the
    // catalogue.
    if (routineId <= 0 || module.isNull()) continue;
    const int moduleId = module.asInteger();
    const pf::SqlField index = sql_.field(2);
    const pf::SqlField owner = sql_.field(3);
    const int at = static_cast<int>(routines.size());
    routines.push_back(
        {routineId, moduleId, !index.isNull(), index.asInteger(), sql_.field(4).asString()});
    if (owner.asInteger() == 0) tops[moduleId].push_back(at);  // null counts as 0
    // A null owner matches no parent.
    if (!owner.isNull()) catalogue_[moduleId][owner.asInteger()].push_back(at);
  }
  sql_.close();
  // AddChildRoutines reads routines by position from routines_, so the list must be in place
  // before the module loop.
  routines_ = std::move(routines);

  int previousModule = -1;
  for (const int moduleId : modules) {
    // A module's path is its position among the modules read, and each level below appends ":k";
    // the second top routine of the third module gets "2:1".
    const QString modulePath = QString::number(ModuleRowCount++);
    const int moduleRow = appendTreeRow(0, moduleId, modulePath, KelvoModules(moduleId).Name);
    if (previousModule >= 0) rows_[static_cast<size_t>(previousModule)].next = moduleRow;
    previousModule = moduleRow;
    int q = 0, previous = -1;
    const auto top = tops.constFind(moduleId);
    for (int at : top == tops.constEnd() ? std::vector<int>() : *top) {
      const Routine& r = routines_[static_cast<size_t>(at)];
      const QString path = modulePath + u':' + QString::number(q++);
      const int row = appendTreeRow(r.id, r.moduloId, path, r.name);
      if (previous >= 0) rows_[static_cast<size_t>(previous)].next = row;
      previous = row;
      // A routine without CTRL_INDEX can own nothing, so its child count stays 0.
      if (!r.hasIndex) continue;
      // Each top routine starts a fresh way down holding only its own index, so a descendant
      // carrying that index is reported as a loop.
      ancestors_ = {r.index};
      rows_[static_cast<size_t>(row)].children = AddChildRoutines(r.moduloId, r.index, path);
    }
    // A module whose id is not positive keeps a child count of 0, so createNodes makes no nodes
    // for the routine rows written under it.
    if (moduleId > 0) rows_[static_cast<size_t>(moduleRow)].children = q;
  }
  ancestors_.clear();
  writeTree();
}

// Adds the children of one parent depth first and returns how many were placed; ancestors_ holds
// the CTRL_INDEX of every routine on the current way down. Example: A (index 5) owns B (index 7),
// and B owns C (index 5); while C is looked at, ancestors_ is {5, 7}, so C and all under it are
// left out and one message is added.
int TPermissionTree::AddChildRoutines(int moduloId, int parentIndex, const QString& parentPath) {
  const auto module = catalogue_.constFind(moduloId);
  if (module == catalogue_.constEnd()) return 0;
  const auto children = module->constFind(parentIndex);
  if (children == module->constEnd()) return 0;
  int k = 0, previous = -1;
  for (int at : *children) {
    const Routine& r = routines_[static_cast<size_t>(at)];
    if (r.hasIndex && ancestors_.contains(r.index)) {
      dataErrors_ << QStringLiteral(
                         "A rotina \"%1\" (ID %2) do módulo %3 leva de volta a si mesma pelo "
                         "vínculo CTRL_INDEX_OWNER %4 e foi deixada fora da árvore.")
                         .arg(r.name)
                         .arg(r.id)
                         .arg(moduloId)
                         .arg(parentIndex);
      // k does not advance for a skipped routine, so the paths of its siblings stay numbered
      // without gaps.
      continue;
    }
    const QString path = parentPath + u':' + QString::number(k++);
    const int row = appendTreeRow(r.id, r.moduloId, path, r.name);
    if (previous >= 0) rows_[static_cast<size_t>(previous)].next = row;
    previous = row;
    if (!r.hasIndex) continue;
    // The index is removed once its branch is done, so only the routines actually above a child
    // count as its ancestors.
    ancestors_.insert(r.index);
    rows_[static_cast<size_t>(row)].children = AddChildRoutines(moduloId, r.index, path);
    ancestors_.remove(r.index);
  }
  return k;
}

// The rows go to TREE once their counts are known, parents before their children.
void TPermissionTree::writeTree() {
  pathRows_.reserve(static_cast<qsizetype>(rows_.size()));
  for (const TreeRow& r : rows_) {
    // CHECKED and ENABLED start at 0; LoadPermissions sets them per user.
    TREE.append();
    fId_->setValue(r.id);
    fPath_->setValue(r.path);
    fChildren_->setValue(r.children);
    fName_->setValue(r.name);
    fChecked_->setValue(0);
    fEnabled_->setValue(0);
    fModulo_->setValue(r.moduloId);
    TREE.post();
    // LoadPermissions turns these record numbers back into positions in rows_ and states_ by
    // subtracting one.
    pathRows_.insert(r.path, TREE.recNo());
  }
}

QString TPermissionTree::NodePath(const QStandardItem* node) {
  QStringList parts;
  // Gives the same colon-separated form as PARENTINDEX, e.g. "2:1:0", built from the node's row at
  // each level.
  for (; node; node = node->parent()) parts.prepend(QString::number(node->row()));
  return parts.join(u':');
}

// Reads `fromUser`'s module and routine rights into `table` under the id `asUser`, and into
// `index` for lookups. Module rows get ROTINAID 0; routine rows get MODULOID 0 and TUDO "N".
void TPermissionTree::loadRights(TCmMemoryData& table, Rights& index, int fromUser, int asUser) {
  sql_.ExecSQL(QStringLiteral("select * from USUARIO_MODULO where USUARIOID = %1").arg(fromUser));
  for (; !sql_.eof(); sql_.next()) {
    const QString tudo = sql_.field(QStringLiteral("TUDO")).asString().trimmed();
    const int moduloId = sql_.field(QStringLiteral("MODULOID")).asInteger();
    // Any TUDO other than "S", an empty one included, counts as part (2).
    const int status = tudo == u"S" ? 1 : 2;
    table.append();
    table.fieldByName(QStringLiteral("ROTINAID"))->setValue(0);
    table.fieldByName(QStringLiteral("USUARIOID"))->setValue(asUser);
    table.fieldByName(QStringLiteral("MODULOID"))->setValue(moduloId);
    table.fieldByName(QStringLiteral("TUDO"))->setValue(tudo);
    table.fieldByName(QStringLiteral("STATUS"))->setValue(status);
    table.post();
    index.modules.insert(moduloId, status);
  }
  sql_.ExecSQL(QStringLiteral("Select * from USUARIO_ROTINA where USUARIOID = %1").arg(fromUser));
  for (; !sql_.eof(); sql_.next()) {
    const int rotinaId = sql_.field(QStringLiteral("ROTINAID")).asInteger();
    const int status = sql_.field(QStringLiteral("STATUS")).asInteger();
    table.append();
    table.fieldByName(QStringLiteral("ROTINAID"))->setValue(rotinaId);
    table.fieldByName(QStringLiteral("USUARIOID"))->setValue(asUser);
    table.fieldByName(QStringLiteral("MODULOID"))->setValue(0);
    table.fieldByName(QStringLiteral("TUDO"))->setValue(QStringLiteral("N"));
    table.fieldByName(QStringLiteral("STATUS"))->setValue(status);
    table.post();
    index.routines.insert(rotinaId, status);
  }
  sql_.close();
}

// Maps TUDO to 1 or 2 exactly as loadRights does, so its result can be compared with loaded_ and
// written_.
TPermissionTree::Rights TPermissionTree::storedRights(int usuarioId) {
  Rights rights;
  sql_.ExecSQL(QStringLiteral("select MODULOID, TUDO from USUARIO_MODULO where USUARIOID = %1")
                   .arg(usuarioId));
  for (; !sql_.eof(); sql_.next())
    rights.modules.insert(sql_.field(0).asInteger(),
                          sql_.field(1).asString().trimmed() == u"S" ? 1 : 2);
  sql_.ExecSQL(QStringLiteral("select ROTINAID, STATUS from USUARIO_ROTINA where USUARIOID = %1")
                   .arg(usuarioId));
  for (; !sql_.eof(); sql_.next())
    rights.routines.insert(sql_.field(0).asInteger(), sql_.field(1).asInteger());
  sql_.close();
  return rights;
}

// Three cases: the user's own rights were just loaded and are taken as the snapshot; another
// profile was loaded while the snapshot belongs to someone else, so the stored rights are read; or
// the snapshot of this user is kept. Example: editing user 7, loading from 9 after 7's own rights
// were read leaves loaded_ alone.
void TPermissionTree::rememberStoredRights(int loadedFrom) {
  const int edited = editor_->EditedUserID();
  if (loadedFrom == edited) {
    loaded_ = user_;
  } else if (loadedFor_ != edited) {
    loaded_ = storedRights(edited);  // a profile copied before the user's own were read
  } else {
    return;  // a copied profile: the user's stored rights are still the ones read before
  }
  loadedFor_ = edited;
  // A new snapshot; nothing this editor wrote before counts any more.
  written_.reset();
}

void TPermissionTree::LoadGranterRights() {
  ROTINA_SUPERVISOR.emptyTable();
  granter_ = {};
  loadRights(ROTINA_SUPERVISOR, granter_, session_->UsuarioID, session_->UsuarioID);
}

void TPermissionTree::LoadUserRights(int usuarioId) {
  ROTINA_USUARIO.emptyTable();
  user_ = {};
  // The loaded rows carry the edited user's id even when a profile is copied from another user.
  loadRights(ROTINA_USUARIO, user_, usuarioId, editor_->EditedUserID());
}

// The routine's own status wins; otherwise the routine counts as held whole (1) only when its
// module is held with TUDO "S". With zeroIsNone, a stored status 0 falls through to the module, so
// a 0 routine in a module held whole gives 1, and 0 without it.
int TPermissionTree::routineState(const Rights& rights, int routineId, int moduloId,
                                  bool zeroIsNone) {
  const auto it = rights.routines.constFind(routineId);
  if (it != rights.routines.constEnd() && (!zeroIsNone || *it != 0)) return *it;
  return rights.modules.value(moduloId) == 1 ? 1 : 0;
}

TGrantVerdict TPermissionTree::GrantVerdict() const {
  const int logged = session_->UsuarioID;
  // Checked before the ADMIN case, so ADMIN too may not change his own rows.
  if (editor_->EditedUserID() == logged) return {0, TGrantReason::OwnRights};
  if (logged == AdminID) return {1, TGrantReason::None};
  const int id = fId_->asInteger();
  const int moduloId = fModulo_->asInteger();
  if (id > 0) {
    // A nonzero status comes back with reason None.
    if (const int status = routineState(granter_, id, moduloId, true)) return {status};
    return {0, granter_.modules.contains(moduloId) ? TGrantReason::RoutineNotHeld
                                                   : TGrantReason::RoutineModuleNotHeld};
  }
  const int status = granter_.modules.value(moduloId);
  return {status, status == 0 ? TGrantReason::ModuleNotHeld : TGrantReason::None};
}

QString GrantReasonText(TGrantReason reason) {
  switch (reason) {
    case TGrantReason::None: break;
    case TGrantReason::AdminRights:
      return QStringLiteral("As permissões do ADMIN nunca são alteradas.");
    case TGrantReason::OwnRights:
      return QStringLiteral("Ninguém pode alterar as próprias permissões.");
    case TGrantReason::ModuleNotHeld:
      return QStringLiteral("Você não tem este módulo e por isso não pode concedê-lo.");
    case TGrantReason::RoutineNotHeld:
      return QStringLiteral("Você não tem esta rotina e por isso não pode concedê-la.");
    case TGrantReason::RoutineModuleNotHeld:
      return QStringLiteral("Você não tem o módulo desta rotina e por isso não pode concedê-la.");
  }
  return QString();
}

// What the loaded user holds on the current TREE row: a routine's status as routineState gives it,
// or the module's status, 0 when absent.
int TPermissionTree::GrantedState() const {
  const int id = fId_->asInteger();
  if (id > 0) return routineState(user_, id, fModulo_->asInteger(), false);
  return user_.modules.value(fModulo_->asInteger());
}

void TPermissionTree::LoadPermissions(int usuarioId) {
  ROTINA_SUPERVISOR.emptyTable();
  if (tree_) tree_->clearNodes();
  LoadGranterRights();
  LoadUserRights(usuarioId);
  rememberStoredRights(usuarioId);
  const int logged = session_->UsuarioID;
  // ADMIN editing himself: every row is locked with AdminRights and shown checked.
  const bool adminOnHimself = logged == AdminID && editor_->EditedUserID() == AdminID;
  // The nodes take the rows' values as they stand in TREE, by position.
  states_.clear();
  states_.reserve(static_cast<size_t>(TREE.recordCount()));
  // A copied profile shows no more than the granter may give: a row he may not change
  // keeps what the edited user holds, and a row he holds in part shows part at most.
  // A routine held whole holds everything under it, for the granter and for both users.
  const bool copied = usuarioId != editor_->EditedUserID();
  leftOut_.clear();
  struct Held {
    int loaded;  // by the user whose rights are loaded
    int kept;    // by the edited user as stored
    bool leftOut;
    QString path;
  };
  std::vector<Held> held;
  held.reserve(static_cast<size_t>(TREE.recordCount()));
  // TREE holds parents before their children, so `held` and states_ already hold a row's parent
  // when the row is read.
  for (TREE.first(); !TREE.eof(); TREE.next()) {
    const int id = fId_->asInteger();
    const QString path = fPath_->asString();
    const int cut = path.lastIndexOf(u':');
    // The parent's path is the path up to its last colon; top rows have none. Example: "2:1:0"
    // finds "2:1", whose record number less one is its position.
    const int parent = cut < 0 ? -1 : pathRows_.value(path.left(cut)) - 1;
    const Held* up = parent >= 0 ? &held[static_cast<size_t>(parent)] : nullptr;
    TGrantVerdict verdict =
        adminOnHimself ? TGrantVerdict{0, TGrantReason::AdminRights} : GrantVerdict();
    const bool routineLocked = verdict.reason == TGrantReason::RoutineNotHeld ||
                               verdict.reason == TGrantReason::RoutineModuleNotHeld;
    // A routine the granter lacks becomes his to change when its parent row is his whole; since
    // states_ keeps the adjusted grant, this passes down through every level.
    if (routineLocked && up && states_[static_cast<size_t>(parent)].enabled == 1) verdict = {1};
    const int moduloId = fModulo_->asInteger();
    // A row under one held whole counts as held whole, for the loaded user and for the edited
    // user's stored rights alike.
    const int loaded = up && up->loaded == 1 ? 1 : GrantedState();
    const int kept = up && up->kept == 1 ? 1
                     : id > 0            ? routineState(loaded_, id, moduloId, false)
                                         : loaded_.modules.value(moduloId);
    const QString name = fName_->asString();
    Held h{loaded, kept, false, up ? up->path + QStringLiteral(" > ") + name : name};
    const int enabled = verdict.status;
    int checked = adminOnHimself ? 1 : loaded;
    // On a copy, a row the granter may not change keeps what the edited user holds, and is marked
    // left out when the copied profile holds anything there.
    if (copied && !adminOnHimself && enabled == 0) {
      checked = kept;
      h.leftOut = loaded != 0;
      // Under a row listed as held whole, everything is held through it.
      if (h.leftOut && !(up && up->leftOut && up->loaded == 1)) leftOut_ << h.path;
    } else if (copied && enabled == 2 && checked == 1) {
      checked = 2;
    }
    held.push_back(std::move(h));
    TREE.edit();
    fEnabled_->setValue(enabled);
    fChecked_->setValue(checked);
    TREE.post();
    states_.push_back(
        {id, moduloId, fChildren_->asInteger(), checked, enabled, verdict.reason, name});
  }
  if (tree_) {
    TreeLoaded = true;
    QList<QStandardItem*> modules;
    modules.reserve(ModuleRowCount);
    nodeOfRow_.assign(states_.size(), nullptr);
    // Top rows start at position 0 and follow the next links; ModuleRowCount of them go to the
    // view in one call.
    createNodes(nullptr, rows_.empty() ? -1 : 0, ModuleRowCount, modules);
    tree_->appendTopNodes(modules);
    // A row shows what the rows under it hold; TREE keeps what the rows show.
    tree_->settle();
    for (size_t row = 0; row < nodeOfRow_.size(); ++row) {
      const QStandardItem* node = nodeOfRow_[row];
      if (!node) continue;
      const int checked = TPermissionCheckTree::checkedOf(TPermissionCheckTree::state(*node));
      const int enabled = TPermissionCheckTree::grant(*node);
      if (checked == states_[row].checked && enabled == states_[row].enabled) continue;
      TREE.setRecNo(static_cast<int>(row) + 1);
      TREE.edit();
      fChecked_->setValue(checked);
      fEnabled_->setValue(enabled);
      TREE.post();
    }
    nodeOfRow_.clear();
    tree_->collapseAll();
  }
  // The user flags may not be changed while a user edits himself.
  editor_->setUserFlagsEnabled(editor_->EditedUserID() != logged);
}

// Every node is created with its state at once, each branch before it joins the view:
// `count` nodes under `parent` (null: into `tops`), from row `first` on along its
// siblings. A node without a row stays blank, without ids and disabled.
void TPermissionTree::createNodes(QStandardItem* parent, int first, int count,
                                  QList<QStandardItem*>& tops) {
  int row = first;
  for (int k = 0; k < count; ++k) {
    // A row position outside states_ or rows_, or -1, yields a blank, disabled node.
    const bool known = row >= 0 && static_cast<size_t>(row) < states_.size() &&
                       static_cast<size_t>(row) < rows_.size();
    QStandardItem* node = nullptr;
    if (known) {
      const NodeState& s = states_[static_cast<size_t>(row)];
      node = TPermissionCheckTree::newNode(s.name, TPermissionCheckTree::stateOf(s.checked),
                                           s.enabled, s.id, s.moduloId);
      if (s.enabled == 0) TPermissionCheckTree::setLockedReason(*node, GrantReasonText(s.reason));
      nodeOfRow_[static_cast<size_t>(row)] = node;
    } else {
      node = TPermissionCheckTree::newNode(QString(), Qt::Unchecked, 0, 0, 0);
    }
    if (parent)
      parent->appendRow(node);
    else
      tops.append(node);
    // Without a known row there is no next link; row stays where it is, so the remaining siblings
    // are blank too.
    if (!known) continue;
    const int children = states_[static_cast<size_t>(row)].children;
    // A node's children are created right after it, before its next sibling, matching TREE's
    // order.
    if (children > 0) createNodes(node, row + 1, children, tops);
    row = rows_[static_cast<size_t>(row)].next;
  }
}

void TPermissionTree::SavePermissions() {
  // An unloaded tree would store no rights at all.
  if (!TreeLoaded) throw pf::Error(QStringLiteral("The permission tree is not loaded"));
  const int id = editor_->EditedUserID();
  // ADMIN's rights are never rewritten.
  if (id == AdminID) return;
  // The user's row is locked first, so that two editors of the same user save one after
  // the other; the second one finds the rights changed and stores nothing.
  sql_.ExecSQL(QStringLiteral("select ID from USUARIO where ID = %1 with lock").arg(id));
  sql_.close();
  const Rights now = storedRights(id);
  // A user without a snapshot is taken to have had no rights stored.
  const Rights loaded = loadedFor_ == id ? loaded_ : Rights();  // a new user had none
  // Saving goes on when the stored rights match either the snapshot or what this editor itself
  // last wrote; with no earlier save, written_ is empty and only the snapshot counts.
  if (now != loaded && now != written_) {
    pf::messageBox(QStringLiteral("As permissões deste usuário foram alteradas em outra estação "
                                  "de trabalho depois que este cadastro foi aberto. Nada foi "
                                  "gravado: feche o cadastro e abra-o novamente."),
                   QStringLiteral("Atenção!"), pf::MsgKind::Warning, {pf::MsgButton::Ok});
    pf::abort();
  }
  // All or nothing: a statement that fails leaves none of the rewrite behind.
  sql_.ExecSQL(QStringLiteral("savepoint PERMISSOES"));
  try {
    rewriteRights(id);
  } catch (...) {
    try {
      sql_.ExecSQL(QStringLiteral("rollback to savepoint PERMISSOES"));
      sql_.close();
    } catch (...) {  // the first error is the one to report
    }
    throw;
  }
  // The rights just written become the second accepted state, so a later save in the same
  // transaction passes the check.
  written_ = storedRights(id);
}

void TPermissionTree::rewriteRights(int id) {
  // Every right of the user is deleted first; what stays is what the nodes show.
  sql_.ExecSQL(QStringLiteral("delete from USUARIO_MODULO where USUARIOID = %1").arg(id));
  sql_.ExecSQL(QStringLiteral("delete from USUARIO_ROTINA where USUARIOID = %1").arg(id));
  // A supervisor also gets a module row for the session's module, with no TUDO given.
  if (editor_->EditedUserIsSupervisor())
    sql_.ExecSQL(QStringLiteral("insert into USUARIO_MODULO ( USUARIOID, MODULOID ) values "
                                "(%1 ,%2 )")
                     .arg(id)
                     .arg(session_->ModuloID));
  TCmIBSQL routine, module;
  for (TCmIBSQL* s : {&routine, &module}) {
    s->setDatabase(database_);
    s->setTransaction(transaction_);
  }
  routine.setSql(
      QStringLiteral("insert into USUARIO_ROTINA ( USUARIOID, ROTINAID, STATUS ) "
                     "values ( :USUARIOID, :ROTINAID, :STATUS )"));
  module.setSql(
      QStringLiteral("insert into USUARIO_MODULO ( USUARIOID, MODULOID, TUDO ) "
                     "values ( :USUARIOID, :MODULOID, :TUDO )"));
  // Parents are visited before children; a cleared node stores nothing, checked stores 1 or "S"
  // and mixed 2 or "N". Nodes with neither a routine id nor a module id above 0, blank ones
  // included, store nothing.
  tree_->forEachNode([&](QStandardItem& node) {
    const Qt::CheckState state = TPermissionCheckTree::state(node);
    if (state == Qt::Unchecked) return;
    const bool all = state == Qt::Checked;
    if (TPermissionCheckTree::routineId(node) > 0) {
      routine.param(QStringLiteral("USUARIOID")).setInteger(id);
      routine.param(QStringLiteral("ROTINAID")).setInteger(TPermissionCheckTree::routineId(node));
      routine.param(QStringLiteral("STATUS")).setInteger(all ? 1 : 2);
      routine.execQuery();
    } else if (TPermissionCheckTree::moduleId(node) > 0) {
      module.param(QStringLiteral("USUARIOID")).setInteger(id);
      module.param(QStringLiteral("MODULOID")).setInteger(TPermissionCheckTree::moduleId(node));
      module.param(QStringLiteral("TUDO"))
          .setString(all ? QStringLiteral("S") : QStringLiteral("N"));
      module.execQuery();
    }
  });
}
