#pragma once
// The permission tree's check tree: one node per row, each with a check box that
// shows checked, mixed or cleared.
//
// A row always shows what the rows below it hold: all checked, all cleared, or mixed,
// whether the granter may change those rows or not. A node he may not change (grant 0)
// can still be reached and expanded with the keyboard; only its box refuses.
//
// Toggling a node checks it (or clears it when it was checked) together with every
// node under it that the granter may change; the others, and everything under them,
// keep their state: checking a branch never hands them out and clearing it never takes
// away what he could not give. The toggled node and every node above it then show what
// lies under them. When checking changes nothing (the branch is already as checked as
// the rules allow) the toggle clears instead.
// A node the granter holds only in part (grant 2) shows mixed instead of checked after
// a toggle, so a save never stores more of it than he has.
// The boxes are toggled by this view itself (a click on the box, the space bar), not by
// the item delegate, so every toggle goes through these rules.

#include <QStandardItemModel>
#include <QTreeView>

#include <functional>

class TPermissionCheckTree : public QTreeView {
  Q_OBJECT
 public:
  explicit TPermissionCheckTree(QWidget* parent = nullptr);

  // The stored check values: 0 none, 1 all, 2 part.
  static Qt::CheckState stateOf(int checked);
  static int checkedOf(Qt::CheckState state);

  void clearNodes();
  // Appends a node under `parent` (null: a top node). `grant` is 0 for a disabled
  // node, otherwise the granter's status on it (1 all, 2 part).
  QStandardItem* appendNode(QStandardItem* parent, const QString& text, Qt::CheckState state,
                            int grant, int routineId, int moduleId);
  // A node outside the tree: a whole branch is put together first and then joins the
  // view at once (appendTopNodes), instead of one change of the view per node.
  static QStandardItem* newNode(const QString& text, Qt::CheckState state, int grant, int routineId,
                                int moduleId);
  void appendTopNodes(const QList<QStandardItem*>& nodes);
  // The tool tip of a node the granter may not change: why he may not. It goes when
  // the node becomes his to change (settle).
  static void setLockedReason(QStandardItem& node, const QString& reason);

  int topCount() const { return model_.rowCount(); }
  QStandardItem* top(int row) const { return model_.item(row); }
  // Visits every node, parents before their children, in row order.
  void forEachNode(const std::function<void(QStandardItem&)>& visit) const;

  // Once every node is appended: a node held whole hands that down to every node
  // under it (checked, and for the granter, grant 1); then a node shown cleared shows
  // what the nodes under it hold. A node stored in part keeps showing mixed.
  void settle();

  // The user's toggle; does nothing on a node the granter may not change.
  void toggle(QStandardItem* node);
  // Whether the granter may change the node's box (grant not 0).
  static bool canToggle(const QStandardItem& node) { return grant(node) != 0; }

  static Qt::CheckState state(const QStandardItem& node) { return node.checkState(); }
  static int routineId(const QStandardItem& node);
  static int moduleId(const QStandardItem& node);
  static int grant(const QStandardItem& node);

  QStandardItemModel& nodes() { return model_; }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // The node whose check box is at `pos` in the viewport, or null.
  QStandardItem* boxAt(const QPoint& pos) const;
  void itemChanged(QStandardItem* item);
  void runToggle(QStandardItem* node);
  void setShown(QStandardItem* node, Qt::CheckState state);
  void applyToggle(QStandardItem* node, Qt::CheckState wanted);
  void setBelow(QStandardItem* node, Qt::CheckState wanted);
  static Qt::CheckState fromChildren(const QStandardItem* node, Qt::CheckState own);
  static void handDown(QStandardItem* node);
  static void showBelow(QStandardItem* node);
  static Qt::CheckState capped(const QStandardItem* node, Qt::CheckState state);

  QStandardItemModel model_;
  bool updating_ = false;
};
