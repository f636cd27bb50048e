/*
 * Shows permissions as a tree of check boxes over its own item model, each node carrying a routine
 * id, a module id, a grant level and the state the rules last set. Nodes are built with newNode,
 * appendNode or appendTopNodes, and settle then hands checked states and grant 1 down the branches
 * and derives the states of unchecked branches from their rows. A click on a box, Space or Select,
 * or a flip by the view itself all end in toggle, which sets a node's subtree and then recomputes
 * each ancestor from its rows. The updating_ flag is held while the rules change states, so
 * itemChanged reacts only to changes they did not make.
 */
#include "PermissionCheckTree.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QStyledItemDelegate>

namespace {

// ShownRole keeps the state the rules last set, so a flip by the view can be undone.
enum Role { RoutineRole = Qt::UserRole + 1, ModuleRole, GrantRole, ShownRole };

// Appends the states of `node` and its whole subtree in pre-order; runToggle compares two such
// lists to see whether a toggle changed anything.
void snapshot(const QStandardItem& node, QList<int>& out) {
  out.append(node.checkState());
  for (int r = 0; r < node.rowCount(); ++r) snapshot(*node.child(r), out);
}

// Calls `visit` on `node` first, then on each row below it, depth first.
void visitAll(QStandardItem& node, const std::function<void(QStandardItem&)>& visit) {
  visit(node);
  for (int r = 0; r < node.rowCount(); ++r) visitAll(*node.child(r), visit);
}

// Nodes the granter may not change are drawn disabled; for the view they stay enabled,
// so that the keyboard reaches and expands them.
class GrantDelegate final : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

 protected:
  // Only the style option is changed, so the look follows GrantRole on every repaint while the
  // item's own flags stay as they are.
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    if (index.data(GrantRole).toInt() == 0) option->state &= ~QStyle::State_Enabled;
  }
};

}  // namespace

// Every change of the model's items goes to itemChanged, which undoes the check flips the rules
// did not make.
TPermissionCheckTree::TPermissionCheckTree(QWidget* parent) : QTreeView(parent) {
  setObjectName(QStringLiteral("VirtualTree"));
  setModel(&model_);
  setItemDelegate(new GrantDelegate(this));
  setHeaderHidden(true);
  setUniformRowHeights(true);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  connect(&model_, &QStandardItemModel::itemChanged, this, &TPermissionCheckTree::itemChanged);
}

// 1 is Checked, 2 PartiallyChecked, and any other value, such as 0 or 5, Unchecked; checkedOf maps
// back the same way.
Qt::CheckState TPermissionCheckTree::stateOf(int checked) {
  return checked == 1 ? Qt::Checked : checked == 2 ? Qt::PartiallyChecked : Qt::Unchecked;
}

int TPermissionCheckTree::checkedOf(Qt::CheckState state) {
  return state == Qt::Checked ? 1 : state == Qt::PartiallyChecked ? 2 : 0;
}

// The previous flag is restored rather than cleared, so a clear inside another guarded step leaves
// that guard in place.
void TPermissionCheckTree::clearNodes() {
  const bool was = updating_;
  updating_ = true;
  model_.clear();
  updating_ = was;
}

// ShownRole starts equal to the given state, so the first change the view makes is already seen as
// a flip.
QStandardItem* TPermissionCheckTree::newNode(const QString& text, Qt::CheckState state, int grant,
                                             int routineId, int moduleId) {
  auto* node = new QStandardItem(text);
  node->setEditable(false);
  node->setCheckable(false);  // shows the box; the view toggles it
  node->setCheckState(state);
  node->setData(int(state), ShownRole);
  node->setData(routineId, RoutineRole);
  node->setData(moduleId, ModuleRole);
  node->setData(grant, GrantRole);
  return node;
}

QStandardItem* TPermissionCheckTree::appendNode(QStandardItem* parent, const QString& text,
                                                Qt::CheckState state, int grant, int routineId,
                                                int moduleId) {
  QStandardItem* node = newNode(text, state, grant, routineId, moduleId);
  const bool was = updating_;
  updating_ = true;
  if (parent)
    parent->appendRow(node);
  else
    model_.appendRow(node);
  updating_ = was;
  return node;
}

void TPermissionCheckTree::appendTopNodes(const QList<QStandardItem*>& nodes) {
  if (nodes.isEmpty()) return;
  const bool was = updating_;
  updating_ = true;
  // One row at a time: appendRows would not pass the model on to the nodes below the
  // tops, and a change of those would then never reach the view.
  for (QStandardItem* node : nodes) model_.appendRow(node);
  updating_ = was;
}

// An empty reason removes the tool tip instead of storing an empty one.
void TPermissionCheckTree::setLockedReason(QStandardItem& node, const QString& reason) {
  node.setData(reason.isEmpty() ? QVariant() : QVariant(reason), Qt::ToolTipRole);
}

void TPermissionCheckTree::forEachNode(const std::function<void(QStandardItem&)>& visit) const {
  for (int r = 0; r < model_.rowCount(); ++r) visitAll(*model_.item(r), visit);
}

int TPermissionCheckTree::routineId(const QStandardItem& node) {
  return node.data(RoutineRole).toInt();
}

int TPermissionCheckTree::moduleId(const QStandardItem& node) {
  return node.data(ModuleRole).toInt();
}

int TPermissionCheckTree::grant(const QStandardItem& node) { return node.data(GrantRole).toInt(); }

// Builds the option the delegate would draw with, forced to have a check indicator, and asks the
// style for that indicator's rectangle; null when `pos` is on no row or beside the box.
QStandardItem* TPermissionCheckTree::boxAt(const QPoint& pos) const {
  const QModelIndex index = indexAt(pos);
  if (!index.isValid()) return nullptr;
  QStyleOptionViewItem option;
  initViewItemOption(&option);
  option.rect = visualRect(index);
  option.features |= QStyleOptionViewItem::HasCheckIndicator;
  const QRect box = style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, this);
  return box.contains(pos) ? model_.itemFromIndex(index) : nullptr;
}

// A left press on a box selects its row and toggles it without reaching the base class; any other
// press behaves as usual.
void TPermissionCheckTree::mousePressEvent(QMouseEvent* event) {
  QStandardItem* node =
      event->button() == Qt::LeftButton ? boxAt(event->position().toPoint()) : nullptr;
  if (!node) return QTreeView::mousePressEvent(event);
  setCurrentIndex(node->index());
  toggle(node);
}

// The presses of a double click toggle already; on a box it neither expands nor edits.
void TPermissionCheckTree::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && boxAt(event->position().toPoint())) return;
  QTreeView::mouseDoubleClickEvent(event);
}

// Space or Select toggles the current row and is not passed on, so the view's own check handling
// does not run as well.
void TPermissionCheckTree::keyPressEvent(QKeyEvent* event) {
  if ((event->key() == Qt::Key_Space || event->key() == Qt::Key_Select) &&
      currentIndex().isValid()) {
    toggle(model_.itemFromIndex(currentIndex()));
    return;
  }
  QTreeView::keyPressEvent(event);
}

// A null node, or one canToggle refuses, is left as it is.
void TPermissionCheckTree::toggle(QStandardItem* node) {
  if (!node || !canToggle(*node)) return;
  runToggle(node);
}

// For each top row, states are first handed down, then branch states are derived bottom up.
void TPermissionCheckTree::settle() {
  const bool was = updating_;
  updating_ = true;
  for (int r = 0; r < model_.rowCount(); ++r) {
    handDown(model_.item(r));
    showBelow(model_.item(r));
  }
  updating_ = was;
}

// A checked node checks every row below it, and grant 1 passes down with the tool tip cleared; the
// recursion follows, so a checked top row checks its grandchildren too.
void TPermissionCheckTree::handDown(QStandardItem* node) {
  for (int r = 0; r < node->rowCount(); ++r) {
    QStandardItem* child = node->child(r);
    if (node->checkState() == Qt::Checked) {
      child->setCheckState(Qt::Checked);
      child->setData(int(Qt::Checked), ShownRole);
    }
    if (grant(*node) == 1) {
      child->setData(1, GrantRole);
      setLockedReason(*child, QString());
    }
    handDown(child);
  }
}

// Post-order, so each branch reads children already settled. Only an unchecked branch is derived:
// rows Checked and Unchecked make it PartiallyChecked; a checked branch keeps its state.
void TPermissionCheckTree::showBelow(QStandardItem* node) {
  if (node->rowCount() == 0) return;
  for (int r = 0; r < node->rowCount(); ++r) showBelow(node->child(r));
  if (node->checkState() != Qt::Unchecked) return;
  const Qt::CheckState shown = fromChildren(node, Qt::Unchecked);
  node->setCheckState(shown);
  node->setData(int(shown), ShownRole);
}

void TPermissionCheckTree::itemChanged(QStandardItem* item) {
  if (updating_ || !item) return;
  const auto shown = static_cast<Qt::CheckState>(item->data(ShownRole).toInt());
  // A change that leaves the check state equal to ShownRole is not a flip; otherwise the flip is
  // undone under the guard and replayed as a toggle, so the rules decide the new state.
  if (item->checkState() == shown) return;
  updating_ = true;
  item->setCheckState(shown);
  updating_ = false;
  toggle(item);
}

// A checked node is cleared; any other is checked as far as the rules allow, and
// cleared when that changes nothing (a branch that is as checked as it can be).
void TPermissionCheckTree::runToggle(QStandardItem* node) {
  // Example: a partial branch with a checked row and an unchecked row canToggle refuses: checking
  // leaves both rows and the branch as they were, the lists match, and the second call clears the
  // checked row, leaving the branch Unchecked.
  if (node->checkState() == Qt::Checked) {
    applyToggle(node, Qt::Unchecked);
    return;
  }
  QList<int> before, after;
  snapshot(*node, before);
  applyToggle(node, Qt::Checked);
  snapshot(*node, after);
  if (after == before) applyToggle(node, Qt::Unchecked);
}

// The subtree is set first, then each ancestor up to the top is recomputed from its rows; the
// ancestor's own state is ignored there, as it has rows.
void TPermissionCheckTree::applyToggle(QStandardItem* node, Qt::CheckState wanted) {
  updating_ = true;
  setBelow(node, wanted);
  for (QStandardItem* up = node->parent(); up; up = up->parent())
    setShown(up, fromChildren(up, up->checkState()));
  updating_ = false;
}

// Keeping ShownRole in step with the box is what lets itemChanged tell these changes from a flip
// by the view.
void TPermissionCheckTree::setShown(QStandardItem* node, Qt::CheckState state) {
  node->setCheckState(state);
  node->setData(int(state), ShownRole);
}

// Rows are set before the node, so the node is read from their new states; a row canToggle refuses
// keeps its state and its whole subtree. A leaf takes `wanted`, capped by its grant.
void TPermissionCheckTree::setBelow(QStandardItem* node, Qt::CheckState wanted) {
  for (int r = 0; r < node->rowCount(); ++r)
    if (canToggle(*node->child(r))) setBelow(node->child(r), wanted);
  setShown(node, fromChildren(node, wanted));
}

// A node with rows under it shows what they hold, enabled or not; a leaf keeps `own`.
Qt::CheckState TPermissionCheckTree::fromChildren(const QStandardItem* node, Qt::CheckState own) {
  // Example: rows Checked, Checked give Checked; PartiallyChecked, Unchecked give
  // PartiallyChecked; all Unchecked give Unchecked; the result is then capped.
  if (node->rowCount() == 0) return capped(node, own);
  bool any = false, all = true;
  for (int r = 0; r < node->rowCount(); ++r) {
    const Qt::CheckState s = node->child(r)->checkState();
    any = any || s != Qt::Unchecked;
    all = all && s == Qt::Checked;
  }
  return capped(node, all ? Qt::Checked : any ? Qt::PartiallyChecked : Qt::Unchecked);
}

// A node with grant 2 never shows Checked: a full check becomes PartiallyChecked, other states
// pass through.
Qt::CheckState TPermissionCheckTree::capped(const QStandardItem* node, Qt::CheckState state) {
  return state == Qt::Checked && grant(*node) == 2 ? Qt::PartiallyChecked : state;
}
