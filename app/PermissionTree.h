#pragma once
// The model behind the user editor's permission tree: module and routine rows built
// from MODULO and ROTINA, the logged user's (granter's) and the edited user's rights,
// which rows the granter may change, and the rewrite of the edited user's rights.
//
// Routine links come from the suite's other programs. A link that leads back to a
// routine already on the way down (itself included) is left out of the tree and
// recorded in DataErrors(), which the editor may show; the build goes on.

#include "app/PermissionCheckTree.h"
#include "data/CmIBSQL.h"
#include "data/CmMemoryData.h"

#include <QHash>
#include <QSet>
#include <QStringList>

#include <optional>
#include <vector>

class TCmSQLGlobals;

namespace pf {
class Database;
class Transaction;
}  // namespace pf

// Why the granter may not change a row (None: he may).
enum class TGrantReason {
  None,
  AdminRights,           // ADMIN on himself
  OwnRights,             // a user on himself
  ModuleNotHeld,         // a module row the granter does not hold
  RoutineNotHeld,        // a routine of a module he holds, but not the routine
  RoutineModuleNotHeld,  // a routine of a module he does not hold
};

// CanGrant's answer: 0 or the granter's status on the row, and why it is 0.
struct TGrantVerdict {
  int status = 0;
  TGrantReason reason = TGrantReason::None;
};

// The sentence a locked row's tool tip shows; empty for None.
QString GrantReasonText(TGrantReason reason);

// What the model needs of the editor's current user record and check boxes.
class TPermissionEditor {
 public:
  virtual ~TPermissionEditor() = default;
  // ID of the user record being edited.
  virtual int EditedUserID() const = 0;
  // The record's SUPERVISOR is "T".
  virtual bool EditedUserIsSupervisor() const = 0;
  // chbSupervisor and chbDesativado.
  virtual void setUserFlagsEnabled(bool enabled) = 0;
};

class TPermissionTree {
 public:
  // Without a tree (null) the model builds and loads its rows only; nothing can be saved.
  TPermissionTree(pf::Database* database, pf::Transaction* activeTransaction,
                  TCmSQLGlobals* session, TPermissionEditor* editor, TPermissionCheckTree* tree);
  TPermissionTree(const TPermissionTree&) = delete;
  TPermissionTree& operator=(const TPermissionTree&) = delete;

  // The editor's transaction, which every statement of the model runs in.
  void setActiveTransaction(pf::Transaction* transaction);

  TCmMemoryData TREE;
  TCmMemoryData ROTINA_SUPERVISOR;
  TCmMemoryData ROTINA_USUARIO;

  bool TreeLoaded = false;
  int ModuleRowCount = 0;

  void BuildPermissionTree();
  int AddChildRoutines(int moduloId, int parentIndex, const QString& parentPath);
  static QString NodePath(const QStandardItem* node);
  void LoadPermissions(int usuarioId);
  void LoadGranterRights();
  void LoadUserRights(int usuarioId);
  // On the current TREE row.
  TGrantVerdict GrantVerdict() const;
  int CanGrant() const { return GrantVerdict().status; }
  int GrantedState() const;
  void SavePermissions();

  // After a load of another user's rights (a profile copy): the rows he holds that the
  // granter may not change, which keep what the edited user holds. One line per row in
  // tree order, "module > routine > routine"; rows under a row listed as held whole are
  // not repeated.
  const QStringList& LeftOutOfCopy() const { return leftOut_; }

  // Routine links left out by the last build, one message each.
  const QStringList& DataErrors() const { return dataErrors_; }

  // The TREE row with this path becomes current; false when there is none.
  bool LocatePath(const QString& path);

 private:
  struct Rights {
    QHash<int, int> routines;  // ROTINAID -> STATUS
    QHash<int, int> modules;   // MODULOID -> STATUS
    bool operator==(const Rights&) const = default;
  };
  void defineRights(TCmMemoryData& table);
  void loadRights(TCmMemoryData& table, Rights& index, int fromUser, int asUser);
  // An active routine read by the build.
  struct Routine {
    int id;
    int moduloId;
    bool hasIndex;  // CTRL_INDEX is not null
    int index;
    QString name;
  };
  // A TREE row as the build places it; rows are kept parents first, in TREE's order.
  struct TreeRow {
    int id;
    int moduloId;
    QString path;
    QString name;
    int children = 0;
    int next = -1;  // the next row under the same parent
  };
  // What a node shows, from its TREE row.
  struct NodeState {
    int id;
    int moduloId;
    int children;
    int checked;
    int enabled;
    TGrantReason reason;
    QString name;
  };
  int appendTreeRow(int id, int moduloId, const QString& path, const QString& name);
  void writeTree();
  static int routineState(const Rights& rights, int routineId, int moduloId, bool zeroIsNone);
  void createNodes(QStandardItem* parent, int first, int count, QList<QStandardItem*>& tops);
  Rights storedRights(int usuarioId);
  void rememberStoredRights(int loadedFrom);
  void rewriteRights(int id);

  pf::Database* database_;
  pf::Transaction* transaction_;
  TCmSQLGlobals* session_;
  TPermissionEditor* editor_;
  TPermissionCheckTree* tree_;
  TCmIBSQL sql_;
  QHash<QString, int> pathRows_;  // PARENTINDEX -> TREE record number
  QSet<int> ancestors_;           // CTRL_INDEX of the routines above the one being added
  // The last build's active routines, and for each module the positions of those under
  // each CTRL_INDEX_OWNER, in the order CTRL_INDEX, NOME.
  std::vector<Routine> routines_;
  QHash<int, QHash<int, std::vector<int>>> catalogue_;
  std::vector<TreeRow> rows_;
  std::vector<NodeState> states_;
  std::vector<QStandardItem*> nodeOfRow_;  // the node made from each TREE row
  QStringList dataErrors_;
  QStringList leftOut_;
  Rights granter_;
  Rights user_;
  // The edited user's rights as stored when the editor loaded them, and as this editor
  // last rewrote them in its transaction: anything else was saved by another workstation.
  int loadedFor_ = 0;
  Rights loaded_;
  std::optional<Rights> written_;

  pf::Field* fId_ = nullptr;
  pf::Field* fPath_ = nullptr;
  pf::Field* fChildren_ = nullptr;
  pf::Field* fName_ = nullptr;
  pf::Field* fChecked_ = nullptr;
  pf::Field* fEnabled_ = nullptr;
  pf::Field* fModulo_ = nullptr;
};
