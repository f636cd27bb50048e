/*
 * Main window of the user manager: a tree of the supervisor hierarchy in which the logged user
 * moves users between supervisors by drag or a context menu, opens the editor to add or edit,
 * finds users by login or name, and exports permissions to a spreadsheet. A UserHierarchy read
 * from the database becomes QTreeWidgetItems; each item keeps its UserNode pointer under kNodeRole
 * and items_ maps nodes back to items, so the rows must go before the hierarchy that owns the
 * nodes. TUserTree passes drag, key and menu events to the form, which has the hierarchy accept
 * and perform a transfer before moving the row itself. The user data set is opened once in the
 * main transaction, and closing the window commits it.
 */
#include "MainMenu.h"

#include "app/AccessReport.h"
#include "app/AutoUpdate.h"
#include "app/UserFind.h"
#include "app/dtmSenha.h"

#include "login/CmDBDataModule.h"

#include "controls/CmXlsExport.h"
#include "data/CmSQLGlobals.h"
#include "platform/BusyCursor.h"
#include "platform/Database.h"
#include "platform/Dialogs.h"
#include "platform/ExceptionHook.h"
#include "platform/Transaction.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDialog>
#include <QDrag>
#include <QDragMoveEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTimer>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include <array>

namespace {

// Holds the row's UserNode address as a quintptr.
constexpr int kNodeRole = Qt::UserRole + 1;
// supervisorActions, PopupSupervisoresClick and TreeUserChange all skip these first entries.
constexpr int kFirstTarget = 2;  // menu items before it are the heading and a separator

// A person: head and shoulders, drawn in a box of `size` at `origin`.
void drawPerson(QPainter& p, QPointF origin, qreal size, const QColor& fill) {
  // The figure is drawn in a 16-unit box scaled by size/16: at size 28, s is 1.75 and the head's
  // centre falls at (14, 8.75) from origin.
  const qreal s = size / 16.0;
  p.save();
  p.translate(origin);
  p.scale(s, s);
  p.setPen(QPen(fill.darker(160), 1.0));
  p.setBrush(fill);
  QPainterPath body;
  body.moveTo(2.5, 15.5);
  body.cubicTo(2.5, 10.0, 4.5, 9.0, 8.0, 9.0);
  body.cubicTo(11.5, 9.0, 13.5, 10.0, 13.5, 15.5);
  body.closeSubpath();
  p.drawPath(body);
  p.setBrush(QColor(0xf2, 0xc9, 0x9e));
  p.setPen(QPen(QColor(0x9a, 0x6b, 0x3c), 1.0));
  p.drawEllipse(QPointF(8.0, 5.0), 3.3, 3.6);
  p.restore();
}

QPixmap drawIcon(int index, int size) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  // drawPerson restores the painter's transform, so the extras below scale their coordinates by s
  // themselves.
  const qreal s = size / 16.0;
  switch (index) {
    case TfrmMainForm::icoColaborador: drawPerson(p, {0, 0}, size, QColor(0x3a, 0x7b, 0xd5)); break;
    case TfrmMainForm::icoSupervisor: {
      drawPerson(p, {0, 0}, size, QColor(0x2e, 0x8b, 0x3e));
      // a tie
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(0xd8, 0x2c, 0x2c));
      const std::array<QPointF, 4> tie = {QPointF(8.0 * s, 9.2 * s), QPointF(9.1 * s, 11.0 * s),
                                          QPointF(8.0 * s, 15.0 * s), QPointF(6.9 * s, 11.0 * s)};
      p.drawPolygon(tie.data(), static_cast<int>(tie.size()));
      break;
    }
    // Every index other than collaborator and supervisor gets this picture.
    default: {
      // The figure is shifted left by 1.5 units to make room for the badge in the lower right.
      drawPerson(p, {-1.5 * s, 0}, size, QColor(0xa0, 0xa0, 0xa0));
      // a "no entry" badge
      p.setPen(QPen(QColor(0xc8, 0x10, 0x10), 1.6 * s, Qt::SolidLine, Qt::RoundCap));
      p.setBrush(Qt::white);
      p.drawEllipse(QPointF(11.6 * s, 11.6 * s), 3.9 * s, 3.9 * s);
      p.drawLine(QPointF(8.9 * s, 14.3 * s), QPointF(14.3 * s, 8.9 * s));
      break;
    }
  }
  return pixmap;
}

// The caller owns the result; BuildUserTree puts it in a unique_ptr at once.
UserHierarchy* makeHierarchy(TClsDBDataModule* module, int logged) {
  return new UserHierarchy(module->dbMain, module->trMain, logged);
}

int loggedUserId() {
  const TCmSQLGlobals* session = TCmSQLGlobals::Instance();
  return session ? session->UsuarioID : 0;
}

// Null without dmSenha; every caller checks before use.
TCmDataSet* users() { return dmSenha ? dmSenha->USUARIO : nullptr; }

QPushButton* button(const QString& name, const QString& caption) {
  auto* b = new QPushButton(caption);
  b->setObjectName(name);
  b->setMinimumWidth(150);
  return b;
}

QLabel* label(const QString& text) { return new QLabel(text); }

const QString kFindCaption = QStringLiteral("Localizar Usuário");

// Asks for the text to look for, starting from the last one; false when cancelled.
bool askFindText(QWidget* owner, QString& text) {
  QDialog dialog(owner);
  dialog.setObjectName(QStringLiteral("frmLocalizarUsuario"));
  dialog.setWindowTitle(kFindCaption);
  auto* edit = new QLineEdit(text);
  edit->setObjectName(QStringLiteral("edtLocalizar"));
  edit->selectAll();
  auto* prompt = new QLabel(QStringLiteral("&Login ou nome do usuário:"));
  prompt->setBuddy(edit);
  auto* ok = new QPushButton(QStringLiteral("OK"));
  ok->setObjectName(QStringLiteral("btnOK"));
  ok->setDefault(true);
  auto* cancel = new QPushButton(QStringLiteral("Cancelar"));
  cancel->setObjectName(QStringLiteral("btnCancelar"));
  QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
  QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
  auto* row = new QHBoxLayout;
  row->addStretch();
  row->addWidget(ok);
  row->addWidget(cancel);
  auto* column = new QVBoxLayout(&dialog);
  column->addWidget(prompt);
  column->addWidget(edit);
  column->addLayout(row);
  dialog.setMinimumWidth(320);
  edit->setFocus();
  if (pf::execModal(dialog) != QDialog::Accepted) return false;
  text = edit->text();
  return true;
}

void findMessage(const QString& text) {
  pf::messageBox(text, kFindCaption, pf::MsgKind::Information, {pf::MsgButton::Ok});
}

}  // namespace

// ---- the tree ---------------------------------------------------------------------

TUserTree::TUserTree(TfrmMainForm* form) : form_(form) {
  // InternalMove only lets the view start and accept drags; startDrag and dropEvent below replace
  // the default row handling.
  setObjectName(QStringLiteral("TreeUser"));
  setHeaderHidden(true);
  setColumnCount(1);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setAllColumnsShowFocus(true);
  setDragEnabled(true);
  setAcceptDrops(true);
  // Internal moves: the view itself never removes or inserts a dragged row.
  setDragDropMode(QAbstractItemView::InternalMove);
  setDefaultDropAction(Qt::MoveAction);
  setDropIndicatorShown(false);
}

void TUserTree::mousePressEvent(QMouseEvent* event) {
  // Kept so the drag picture can be held where the row was grabbed.
  pressedAt_ = event->position().toPoint();
  QTreeWidget::mousePressEvent(event);
}

// Qt's own drag code removes the dragged row after any drop it takes for a move; the
// drop has already moved the row, or left it, as the transfer decided.
void TUserTree::startDrag(Qt::DropActions supportedActions) {
  // Only the selected row is dragged. The hot spot is the press point when it lies inside that
  // row, else (8, 8), and only a move is offered.
  QTreeWidgetItem* row = form_->selectedRow();
  if (!row) return;
  QMimeData* data = model()->mimeData({indexFromItem(row)});
  if (!data) return;
  const QRect rect = visualItemRect(row);
  auto* drag = new QDrag(this);
  drag->setMimeData(data);
  drag->setPixmap(viewport()->grab(rect));
  drag->setHotSpot(rect.contains(pressedAt_) ? pressedAt_ - rect.topLeft() : QPoint(8, 8));
  drag->exec(supportedActions & Qt::MoveAction, Qt::MoveAction);
}

void TUserTree::dragEnterEvent(QDragEnterEvent* event) {
  // Drags from anywhere else are refused outright.
  if (event->source() == this)
    event->acceptProposedAction();
  else
    event->ignore();
}

void TUserTree::dragMoveEvent(QDragMoveEvent* event) {
  // The base call is kept for auto-scrolling and expanding; acceptance is then decided by the form
  // alone.
  QTreeWidget::dragMoveEvent(event);  // auto-scrolling and auto-expanding
  if (form_->TreeUserDragOver(event->source(), itemAt(event->position().toPoint()))) {
    event->setDropAction(Qt::MoveAction);
    event->accept();
  } else {
    event->ignore();
  }
}

void TUserTree::dropEvent(QDropEvent* event) {
  QTreeWidgetItem* target = itemAt(event->position().toPoint());
  // Checked again at drop time against the item actually under the cursor.
  if (!form_->TreeUserDragOver(event->source(), target)) {
    event->ignore();
    return;
  }
  event->setDropAction(Qt::MoveAction);
  event->accept();
  pf::guarded([&] { form_->TreeUserDragDrop(target); });
}

void TUserTree::contextMenuEvent(QContextMenuEvent* event) {
  // From the keyboard the menu opens under the selected row; from the mouse only when the click
  // lands on a row.
  if (event->reason() == QContextMenuEvent::Keyboard) {
    form_->PopupTransferMenu();
    return;
  }
  // A right click has selected the row under it.
  if (itemAt(event->pos())) {
    const QPoint at = event->globalPos();
    form_->PopupTransferMenu(&at);
  }
}

// The menu key arrives as a key when the platform makes no menu event of it; Shift+F10
// is the other key that opens a menu.
void TUserTree::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Menu ||
      (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier)) {
    // Pressing the key again while the menu is up does not reopen it.
    if (!form_->PopupSupervisores->isVisible()) form_->PopupTransferMenu();
    return;
  }
  // Enter on a row the logged user may edit opens the editor on it.
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  // Any modifier other than the keypad one, e.g. Ctrl+Enter, falls through to the base handler.
  if (enter && !(event->modifiers() & ~Qt::KeypadModifier) && form_->selectedRow() &&
      form_->btnEdit->isEnabled()) {
    pf::guarded([&] { form_->btnEditClick(); });
    return;
  }
  QTreeWidget::keyPressEvent(event);
}

// A double click on a row the logged user may edit opens the editor instead of
// folding the row; on any other row it folds as usual.
void TUserTree::mouseDoubleClickEvent(QMouseEvent* event) {
  QTreeWidgetItem* row = itemAt(event->position().toPoint());
  // The click must hit the selected row and the edit button must be enabled; otherwise the base
  // folds or unfolds the row.
  if (event->button() == Qt::LeftButton && row && row == form_->selectedRow() &&
      form_->btnEdit->isEnabled()) {
    event->accept();
    pf::guarded([&] { form_->btnEditClick(); });
    return;
  }
  QTreeWidget::mouseDoubleClickEvent(event);
}

// ---- the window -------------------------------------------------------------------

TfrmMainForm::TfrmMainForm(QWidget* parent)
    : QMainWindow(parent),
      lblUSER(new QLabel),
      chbDesativados(new QCheckBox(QStringLiteral("Exibir Usuários Desativados"))),
      TreeUser(new TUserTree(this)),
      PopupSupervisores(new QMenu(this)),
      btnAdd(button(QStringLiteral("btnAdd"), QStringLiteral("&Adicionar Usuário..."))),
      btnEdit(button(QStringLiteral("btnEdit"), QStringLiteral("&Editar Usuário..."))),
      btnSair(button(QStringLiteral("btnSair"), QStringLiteral("Sair"))) {
  setObjectName(QStringLiteral("frmMainForm"));
  setWindowTitle(QStringLiteral("Gerenciador de Usuários"));
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                 Qt::WindowCloseButtonHint);
  lblUSER->setObjectName(QStringLiteral("lblUSER"));
  chbDesativados->setObjectName(QStringLiteral("chbDesativados"));
  PopupSupervisores->setObjectName(QStringLiteral("PopupSupervisores"));
  TreeUser->setIconSize(QSize(16, 16));
  // One icon per index, so fillItems can look up node->icon directly.
  for (int i = 0; i < static_cast<int>(icons_.size()); ++i)
    icons_[static_cast<size_t>(i)] = UserIcon(i);

  auto* header = new QFrame;
  header->setObjectName(QStringLiteral("pnlHeader"));
  header->setAutoFillBackground(true);
  QPalette white = header->palette();
  white.setColor(QPalette::Window, Qt::white);
  header->setPalette(white);
  header->setFrameShape(QFrame::StyledPanel);
  auto* headerRow = new QHBoxLayout(header);
  auto* picture = new QLabel;
  picture->setObjectName(QStringLiteral("imgHeader"));
  picture->setPixmap(HeaderPicture());
  headerRow->addWidget(picture, 0, Qt::AlignTop);

  auto* titles = new QVBoxLayout;
  auto* title = label(QStringLiteral("SUPERVISOR"));
  QFont big = title->font();
  big.setBold(true);
  big.setPointSizeF(big.pointSizeF() * 1.6);
  title->setFont(big);
  titles->addWidget(title);
  auto* userRow = new QHBoxLayout;
  userRow->addWidget(label(QStringLiteral("Usuário Supervisor")));
  QFont bold = lblUSER->font();
  bold.setBold(true);
  lblUSER->setFont(bold);
  userRow->addWidget(lblUSER);
  userRow->addStretch();
  titles->addLayout(userRow);
  titles->addStretch();
  titles->addWidget(chbDesativados);
  headerRow->addLayout(titles, 1);

  auto* legend = new QGridLayout;
  legend->setVerticalSpacing(2);
  const std::array<std::pair<int, const char*>, 3> entries = {{
      {icoSupervisor, "Usuário Supervisor"},
      {icoColaborador, "Usuário Colaborador"},
      {icoDesativado, "Usuário Desativado"},
  }};
  for (int row = 0; row < static_cast<int>(entries.size()); ++row) {
    auto* icon = new QLabel;
    icon->setPixmap(UserIcon(entries[row].first).pixmap(16, 16));
    legend->addWidget(icon, row, 0);
    legend->addWidget(label(QString::fromUtf8(entries[row].second)), row, 1);
  }
  headerRow->addLayout(legend);

  auto* buttons = new QVBoxLayout;
  buttons->addWidget(btnAdd);
  buttons->addWidget(btnEdit);
  // These two buttons are made here rather than in the initializer list.
  btnLocalizar = button(QStringLiteral("btnLocalizar"), QStringLiteral("&Localizar..."));
  buttons->addWidget(btnLocalizar);
  buttons->addWidget(btnExportar = button(QStringLiteral("btnExportar"),
                                          QStringLiteral("Exportar &permissões...")));
  buttons->addStretch();
  buttons->addWidget(btnSair);
  // Stays disabled until TreeUserChange finds a row the hierarchy lets the logged user edit.
  btnEdit->setEnabled(false);

  auto* body = new QHBoxLayout;
  body->addWidget(TreeUser, 1);
  body->addLayout(buttons);

  auto* central = new QWidget;
  auto* column = new QVBoxLayout(central);
  column->addWidget(header);
  column->addLayout(body, 1);
  setCentralWidget(central);
  statusBar()->setObjectName(QStringLiteral("StatusBar"));
  resize(640, 520);

  connect(btnAdd, &QPushButton::clicked, this, [this] { pf::guarded([this] { btnAddClick(); }); });
  connect(btnEdit, &QPushButton::clicked, this,
          [this] { pf::guarded([this] { btnEditClick(); }); });
  connect(btnSair, &QPushButton::clicked, this, &QWidget::close);
  connect(btnExportar, &QPushButton::clicked, this,
          [this] { pf::guarded([this] { btnExportarClick(); }); });
  // clicked, not toggled: only a user's click rebuilds the tree.
  connect(chbDesativados, &QCheckBox::clicked, this, [this] { chbDesativadosClick(); });
  // The selection, not the current row: a click on empty space clears the one and
  // keeps the other.
  connect(TreeUser, &QTreeWidget::itemSelectionChanged, this,
          [this] { TreeUserChange(selectedRow()); });
  connect(btnLocalizar, &QPushButton::clicked, this,
          [this] { pf::guarded([this] { btnLocalizarClick(); }); });
  auto* find = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), this);
  connect(find, &QShortcut::activated, this,
          [this] { pf::guarded([this] { btnLocalizarClick(); }); });
  auto* next = new QShortcut(QKeySequence(Qt::Key_F3), this);
  connect(next, &QShortcut::activated, this, [this] { pf::guarded([this] { FindNext(); }); });
  // Exceptions from a menu transfer are caught here and passed to the application handler.
  connect(PopupSupervisores, &QMenu::triggered, this, [this](QAction* item) {
    try {
      PopupSupervisoresClick(item);
    } catch (...) {
      handleApplicationException(std::current_exception());
    }
  });
}

TfrmMainForm::~TfrmMainForm() {
  // The update thread is stopped and waited for before any member it might touch is destroyed.
  stopUpdateCheck();
  // The rows point into the hierarchy.
  TreeUser->clear();
}

QIcon TfrmMainForm::UserIcon(int index) {
  QIcon icon;
  // The same picture on a selected row: no tint over it.
  for (int size : {16, 32}) {
    const QPixmap pixmap = drawIcon(index, size);
    icon.addPixmap(pixmap, QIcon::Normal);
    icon.addPixmap(pixmap, QIcon::Selected);
  }
  return icon;
}

QPixmap TfrmMainForm::HeaderPicture() {
  QPixmap pixmap(56, 48);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  // Two collaborator figures at 28 pixels side by side, then a 40-pixel supervisor icon shrunk to
  // 36 over their middle.
  drawPerson(p, {0, 8}, 28, QColor(0x3a, 0x7b, 0xd5));
  drawPerson(p, {28, 8}, 28, QColor(0x3a, 0x7b, 0xd5));
  p.drawPixmap(
      10, 4,
      drawIcon(icoSupervisor, 40).scaled(36, 36, Qt::KeepAspectRatio, Qt::SmoothTransformation));
  return pixmap;
}

// ---- rows -------------------------------------------------------------------------

UserNode* TfrmMainForm::nodeOf(const QTreeWidgetItem* item) const {
  // Reverses the pointer stored by fillItems; the pointer stays valid only while hierarchy_ owns
  // that node.
  if (!item) return nullptr;
  return reinterpret_cast<UserNode*>(item->data(0, kNodeRole).value<quintptr>());
}

QTreeWidgetItem* TfrmMainForm::itemOf(const UserNode* node) const {
  return node ? items_.value(node) : nullptr;
}

QTreeWidgetItem* TfrmMainForm::FindUserItem(int id) const {
  // Null when there is no hierarchy or the ID has no row in the tree.
  return hierarchy_ ? itemOf(hierarchy_->FindUserNode(id)) : nullptr;
}

QTreeWidgetItem* TfrmMainForm::selectedRow() const {
  const QList<QTreeWidgetItem*> selected = TreeUser->selectedItems();
  // Single selection, so there is never more than one.
  return selected.isEmpty() ? nullptr : selected.first();
}

QList<QAction*> TfrmMainForm::supervisorActions() const {
  return PopupSupervisores->actions().mid(kFirstTarget);
}

// The rows are made outside the view and join it at once, so the view takes in one
// insertion instead of one per row.
QTreeWidgetItem* TfrmMainForm::fillItems(UserNode* root) {
  // Children are created when pushed, so they join their parent in node->children order even
  // though the stack fills them last-first; the explicit stack keeps deep chains off the call
  // stack.
  items_.clear();
  auto* top = new QTreeWidgetItem;
  std::vector<std::pair<QTreeWidgetItem*, UserNode*>> pending{{top, root}};
  while (!pending.empty()) {  // a list, not the call stack: chains may be deep
    const auto [item, node] = pending.back();
    pending.pop_back();
    item->setText(0, node->text);
    // at() throws for an icon index outside icons_.
    item->setIcon(0, icons_.at(static_cast<size_t>(node->icon)));
    item->setData(0, kNodeRole, QVariant::fromValue(reinterpret_cast<quintptr>(node)));
    items_.insert(node, item);
    for (const auto& child : node->children)
      pending.emplace_back(new QTreeWidgetItem(item), child.get());
  }
  return top;
}

void TfrmMainForm::rebuildMenu() {
  // Separators are actions too, so action i always matches menu item i, which TreeUserChange
  // depends on. Entries before kFirstTarget become bold, disabled headings.
  PopupSupervisores->clear();
  const std::vector<SupervisorMenuItem>& items = hierarchy_->menu();
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i].separator) {
      PopupSupervisores->addSeparator();
      continue;
    }
    QAction* action = PopupSupervisores->addAction(items[i].caption);
    action->setData(items[i].tag);
    if (static_cast<int>(i) < kFirstTarget) {
      QFont heading = action->font();
      heading.setBold(true);
      action->setFont(heading);
      action->setEnabled(false);
    }
  }
}

// ---- building -----------------------------------------------------------------------

void TfrmMainForm::BuildUserTree(bool selectLoggedUser) {
  TClsDBDataModule* module = TClsDBDataModule::Instance();
  if (!module) return;
  const int logged = loggedUserId();
  TCmDataSet* data = users();
  // The logged user's row when asked for, or when there is no data set; otherwise the data set's
  // current user.
  const int target = selectLoggedUser || !data ? logged : data->CurrentID();

  // Built aside first: a database error leaves the tree as it was.
  std::unique_ptr<UserHierarchy> built(makeHierarchy(module, logged));
  built->showDeactivated = chbDesativados->isChecked();
  // After each transfer the data set is put on the moved user, so a later rebuild can find him
  // again.
  built->onTransferred = [](int id) {
    if (TCmDataSet* d = users(); d && d->active()) d->setCurrentID(id);
  };
  built->BuildUserTree();

  {
    // Signals are blocked so clearing the rows does not call TreeUserChange with rows that are
    // going away. The old hierarchy is replaced only after the clear, because the old rows still
    // point into it.
    const QSignalBlocker quiet(TreeUser);
    TreeUser->clear();
    hierarchy_ = std::move(built);
    TreeUser->addTopLevelItem(fillItems(hierarchy_->root()));
  }
  // The menu is rebuilt before a row is made current, so the change handler sets visibility on the
  // new actions.
  rebuildMenu();
  QTreeWidgetItem* root = TreeUser->topLevelItem(0);
  TreeUser->setCurrentItem(root);  // the tree change for the root
  root->setExpanded(true);
  if (QTreeWidgetItem* row = FindUserItem(target)) {
    TreeUser->setCurrentItem(row);
    row->setExpanded(true);
  }
  TreeUser->setFocus();
}

// ---- events -------------------------------------------------------------------------

void TfrmMainForm::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (event->spontaneous()) return;  // restored from the task bar
  // The window is centred on its screen only the first time.
  if (!shownOnce_) {
    if (QScreen* screen = this->screen())
      move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
  }
  FormShow();
}

void TfrmMainForm::closeEvent(QCloseEvent* event) {
  FormClose();
  QMainWindow::closeEvent(event);
}

// Runs on every non-spontaneous show and always rebuilds on the logged user; open_ makes sure the
// data set is opened only once per open-close cycle.
void TfrmMainForm::FormShow() {
  const TCmSQLGlobals* session = TCmSQLGlobals::Instance();
  lblUSER->setText(u'[' + (session ? session->Usuario : QString()) + u']');
  TClsDBDataModule* module = TClsDBDataModule::Instance();
  if (module && !open_) {
    if (TCmDataSet* data = users()) {
      data->setTransaction(module->trMain);
      if (!module->trMain->inTransaction()) module->trMain->startTransaction();
      data->OpenCounted();
      open_ = true;
    }
  }
  BuildUserTree(true);
  if (!shownOnce_) {
    shownOnce_ = true;
    startUpdateCheck();
  }
}

void TfrmMainForm::FormClose() {
  // Commits the data set's transaction only if it opened it; a second close does nothing.
  if (!open_) return;
  open_ = false;
  TCmDataSet* data = users();
  if (!data) return;
  data->CloseCounted();
  if (pf::Transaction* t = data->activeTransaction(); t && t->inTransaction()) t->commit();
}

void TfrmMainForm::TreeUserChange(QTreeWidgetItem* row) {
  if (!hierarchy_) {
    btnEdit->setEnabled(false);
    return;
  }
  // The hierarchy decides, for the selected node, whether it may be edited and which supervisors
  // the menu offers.
  btnEdit->setEnabled(hierarchy_->TreeChange(nodeOf(row)));
  const QList<QAction*> actions = PopupSupervisores->actions();
  const std::vector<SupervisorMenuItem>& items = hierarchy_->menu();
  for (qsizetype i = kFirstTarget; i < actions.size() && i < qsizetype(items.size()); ++i)
    actions[i]->setVisible(items[static_cast<size_t>(i)].visible);
}

void TfrmMainForm::chbDesativadosClick() { BuildUserTree(true); }

bool TfrmMainForm::TransferUser(QTreeWidgetItem* row, int targetSupervisorId) {
  UserNode* node = nodeOf(row);
  if (!hierarchy_ || !node) return false;
  // A false result means the hierarchy refused the transfer or found the rows changed in the
  // database.
  if (hierarchy_->TransferUser(node, targetSupervisorId)) return true;
  if (hierarchy_->changedElsewhere()) {
    // Another workstation moved these users: show what is stored now, once the drag or
    // the menu that asked is done with the rows.
    const int id = node->user.ID;
    // Deferred to the next event loop pass so the rebuild does not delete rows the drop or menu
    // handler is still using.
    QTimer::singleShot(0, this, [this, id] {
      try {
        BuildUserTree(true);
        if (QTreeWidgetItem* moved = FindUserItem(id)) TreeUser->setCurrentItem(moved);
      } catch (...) {
        handleApplicationException(std::current_exception());
      }
    });
  }
  return false;
}

void TfrmMainForm::moveItem(QTreeWidgetItem* row, QTreeWidgetItem* target) {
  // The root has no parent and is never moved. The hierarchy is updated first, then the row goes
  // to the top of the target with signals blocked, and the change is reported once afterwards.
  QTreeWidgetItem* from = row->parent();
  if (!from) return;
  hierarchy_->MoveRow(nodeOf(row), nodeOf(target));
  {
    const QSignalBlocker quiet(TreeUser);
    from->takeChild(from->indexOfChild(row));
    target->insertChild(0, row);
    target->setExpanded(true);
    TreeUser->setCurrentItem(row);
  }
  TreeUserChange(row);
  TreeUser->scrollToItem(row);
}

void TfrmMainForm::PopupSupervisoresClick(QAction* item) {
  // A heading action, or no hierarchy, does nothing; a target action's data is the supervisor's
  // user ID.
  if (!hierarchy_ || PopupSupervisores->actions().indexOf(item) < kFirstTarget) return;
  const int tag = item->data().toInt();
  QTreeWidgetItem* target = FindUserItem(tag);
  if (!target) return;
  QTreeWidgetItem* row = selectedRow();
  if (TransferUser(row, tag)) moveItem(row, target);
}

void TfrmMainForm::PopupTransferMenu(const QPoint* globalPos) {
  QTreeWidgetItem* row = selectedRow();
  if (!row) return;
  QPoint at;
  if (globalPos) {
    at = *globalPos;
  } else {
    TreeUser->scrollToItem(row);
    const QRect rect = TreeUser->visualItemRect(row);
    // With no point given (keyboard), the menu opens 24 pixels in from the row's left edge, just
    // under it.
    at = TreeUser->viewport()->mapToGlobal(QPoint(rect.left() + 24, rect.bottom()));
  }
  PopupSupervisores->popup(at);
}

bool TfrmMainForm::TreeUserDragOver(const QObject* source, const QTreeWidgetItem* target) const {
  // Only drags from the tree itself, with the hierarchy's consent for this row and target.
  return source == TreeUser && UserHierarchy::AcceptsDrop(nodeOf(selectedRow()), nodeOf(target));
}

void TfrmMainForm::TreeUserDragDrop(QTreeWidgetItem* target) {
  QTreeWidgetItem* row = selectedRow();
  const UserNode* node = nodeOf(target);
  if (!row || !node) return;
  // The target's user ID is the new supervisor; the row moves only after the transfer succeeds.
  if (TransferUser(row, node->user.ID)) moveItem(row, target);
}

void TfrmMainForm::refreshUsers(int positionOn) {
  TCmDataSet* data = users();
  if (!data) return;
  // Bound controls stay still while the data set reopens. A negative position means the ID the
  // data set last closed on.
  pf::ControlsDisabled quiet(*data);
  data->close();
  data->open();
  data->setCurrentID(positionOn >= 0 ? positionOn : data->LastClosedID());
}

void TfrmMainForm::btnAddClick() {
  if (OpenUserEditor) OpenUserEditor(true);
  // The editor's close leaves the list's last closed ID on the user it handled; the tree is
  // rebuilt on that position, then the logged user's row is selected and expanded.
  refreshUsers(-1);
  BuildUserTree(false);
  if (QTreeWidgetItem* row = FindUserItem(loggedUserId())) {
    TreeUser->setCurrentItem(row);
    if (!row->isExpanded()) row->setExpanded(true);
  }
  TreeUser->setFocus();
}

void TfrmMainForm::btnEditClick() {
  QTreeWidgetItem* row = selectedRow();
  if (!row) {
    pf::messageBox(QStringLiteral("Escolha um usuário para poder editar."),
                   QStringLiteral("Atenção!"), pf::MsgKind::Error, {pf::MsgButton::Ok});
    return;
  }
  TCmDataSet* data = users();
  const int id = nodeOf(row)->user.ID;
  if (!data || !data->active()) return;
  // The current row is checked after positioning; when the ID is not in the data set, no editor
  // opens.
  data->setCurrentID(id);
  if (data->CurrentID() != id) return;
  const bool expanded = row->isExpanded();
  if (OpenUserEditor) OpenUserEditor(false);
  refreshUsers(id);
  // A collapsed row is rebuilt on the logged user, an expanded one on the data set's current user;
  // either way the edited user's row is then selected.
  BuildUserTree(!expanded);
  if (QTreeWidgetItem* edited = FindUserItem(data->CurrentID())) TreeUser->setCurrentItem(edited);
  TreeUser->setFocus();
}

// ---- finding a user ---------------------------------------------------------------

bool TfrmMainForm::btnLocalizarClick() {
  QString text = findText_;
  // No search runs when the dialog is cancelled.
  const bool found = askFindText(this, text) && FindUser(text);
  TreeUser->setFocus();
  return found;
}

bool TfrmMainForm::FindUser(const QString& text) {
  if (!hierarchy_) return false;
  const UserFind find(hierarchy_->root(), text, chbDesativados->isChecked(), &hierarchy_->admin());
  // An empty search text is refused without overwriting the remembered one.
  if (find.text().isEmpty()) return false;
  findText_ = text.trimmed();
  const UserNode* found = find.First();
  if (!found) {
    findMessage(QStringLiteral("Nenhum usuário encontrado com \"%1\".").arg(findText_));
    return false;
  }
  showFound(found);
  return true;
}

bool TfrmMainForm::FindNext() {
  if (!hierarchy_) return false;
  // With no earlier search, F3 acts like Localizar.
  if (findText_.isEmpty()) return btnLocalizarClick();
  const UserFind find(hierarchy_->root(), findText_, chbDesativados->isChecked(),
                      &hierarchy_->admin());
  const UserNode* from = nodeOf(selectedRow());
  const UserNode* found = find.Next(from);
  if (!found) {
    findMessage(QStringLiteral("Nenhum usuário encontrado com \"%1\".").arg(findText_));
    return false;
  }
  // Getting back the row the search started from means it is the only match.
  if (found == from) {
    findMessage(QStringLiteral("Não há outro usuário com \"%1\".").arg(findText_));
    return false;
  }
  showFound(found);
  return true;
}

void TfrmMainForm::showFound(const UserNode* node) {
  QTreeWidgetItem* row = itemOf(node);
  if (!row) return;
  // Every ancestor is expanded so the found row is visible.
  for (QTreeWidgetItem* up = row->parent(); up; up = up->parent()) up->setExpanded(true);
  TreeUser->setCurrentItem(row);
  TreeUser->scrollToItem(row);
  TreeUser->setFocus();
}

// ---- the update check ---------------------------------------------------------------

void TfrmMainForm::startUpdateCheck() {
  // UpdateCheckWork replaces the default check when set. The default copies the module ID, host
  // and flag pointer, so the thread reads no session data after it starts.
  TThreadAutoUpdate::Work work = UpdateCheckWork;
  if (!work) {
    const TCmSQLGlobals* session = TCmSQLGlobals::Instance();
    const int moduleId = session ? session->ModuloID : 0;
    const QString host = UpdateHost(QString());
    std::atomic<bool>* flag = &CloseForUpdate;
    work = [flag, moduleId, host](const std::atomic<bool>& stop) {
      UpdateCheckOptions options;
      options.stop = &stop;
      CheckForUpdate(flag, moduleId, host, std::move(options));
    };
  }
  updateThread_ = TThreadAutoUpdate::Start(&CloseForUpdate, std::move(work), ShutdownForUpdate);
}

void TfrmMainForm::stopUpdateCheck() {
  // Safe to call when no check was started.
  if (updateThread_) updateThread_->cancelAndWait();
}

// ---- the access review export --------------------------------------------------------

// Deactivated users only while the tree shows them.
void TfrmMainForm::btnExportarClick() {
  TClsDBDataModule* module = TClsDBDataModule::Instance();
  if (!module) return;
  const QString fileName = AskXlsFileName();
  // An empty name means the file dialog was cancelled.
  if (fileName.isEmpty()) return;
  bool written = false;
  {
    // The busy cursor covers only the build and the write and is gone before any error message
    // appears.
    pf::BusyCursor busy;
    const std::vector<TAccessLine> lines =
        TAccessReport::Build(module->dbMain, module->trMain, chbDesativados->isChecked());
    written = WriteXlsFile(fileName,
                           [&](TCmXlsWriter& writer) { TAccessReport::WriteXls(writer, lines); });
  }
  if (!written)
    pf::messageBox(QStringLiteral("Não foi possível gravar o arquivo %1.").arg(fileName),
                   QStringLiteral("Exportar permissões"), pf::MsgKind::Error, {pf::MsgButton::Ok});
}
