/*
 * Builds the record editor's tool bar, options menu and hidden shortcut items, and switches them
 * to follow the data. The constructor creates the form's own transaction, places the seven
 * buttons, fills the options menu and the shortcut popup, and connects each button and item to a
 * virtual handler run inside pf::guarded. EnterEditMode, LeaveEditMode and UpdateNavigation enable
 * commands by edit state, emptiness and cursor position; a button is switched only when its owner
 * commands include ocDoControl, while menu items are switched directly. The ordering is read from
 * a per-user parameter before the data opens, the "Ordenar por" menu is rebuilt from OrderFields,
 * and when the dataset had no fields yet the ordering is applied after the first opening and the
 * dataset reopened.
 */
#include "CmNavDBForm.h"

#include "CmLogHistory.h"

#include "controls/CmButtons.h"
#include "controls/CmCommon.h"
#include "data/CmDataSet.h"
#include "data/CmSQLGlobals.h"
#include "login/CmDBDataModule.h"
#include "platform/Dialogs.h"
#include "platform/ExceptionHook.h"
#include "platform/Transaction.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QStyle>

#include <algorithm>
#include <initializer_list>

// The whole "short|long" text is kept in a dynamic property so ItemHint can give it back; only its
// parts go to the tool tip and the status tip.
void setItemHint(QAction* item, const QString& hint) {
  item->setProperty("Hint", hint);
  item->setToolTip(GetShortHint(hint));
  item->setStatusTip(GetLongHint(hint));
}

// Reads back the text stored by setItemHint; an item never given a hint has no such property, so
// the result is an empty string.
QString ItemHint(const QAction* item) { return item->property("Hint").toString(); }

namespace {

// Each tool button is 24 pixels high and flat, with a 16-pixel standard icon; the constructor
// gives 76 pixels to the captioned buttons and 28 to the four move buttons.
TCmButton* makeToolButton(const QString& name, const QString& caption, int width,
                          QStyle::StandardPixmap glyph, QWidget* parent) {
  auto* button = new TCmButton(caption, parent);
  button->setObjectName(name);
  button->setGlyph(button->style()->standardIcon(glyph).pixmap(16).toImage());
  button->setFixedSize(width, 24);
  button->setFlat(true);
  button->setXPEffect(true);
  return button;
}

QAction* makeItem(const QString& name, const QString& caption, const QKeySequence& shortcut,
                  QObject* owner) {
  auto* item = new QAction(caption, owner);
  item->setObjectName(name);
  item->setShortcut(shortcut);
  return item;
}

// Serves two purposes: it guards every focus move, and it decides whether a shortcut may click a
// button, so a key press does nothing where a mouse click could not happen.
bool canTakeFocus(const QWidget* w) {
  return w->isEnabled() && w->isVisible() && w->focusPolicy() != Qt::NoFocus &&
         w->window()->isEnabled();
}

// Only Edit and Insert count; Browse, Inactive and any other state do not.
bool editing(pf::DataSetState state) {
  return state == pf::DataSetState::Edit || state == pf::DataSetState::Insert;
}

// The rules switch a button only when its owner commands ask for it.
void switchButton(TCmButton* button, bool enabled) {
  if (button->CommonProperties().OwnerCommands().testFlag(TOwnerCommand::ocDoControl))
    button->setEnabled(enabled);
}

// Exceptions from setFocus are swallowed so that a failed focus move does not interrupt the
// command that asked for it.
void focusQuietly(QWidget* w) {
  if (!canTakeFocus(w)) return;
  try {
    w->setFocus(Qt::OtherFocusReason);
  } catch (...) {
  }
}

// Hidden items stay hidden while the rules switch them; Qt reports them disabled anyway.
bool enabledAndVisible(const QAction* item) { return item->isVisible() && item->isEnabled(); }

}  // namespace

// All buttons are created in the initializer list with Tool as parent, and all items are owned by
// this form; the body then places them and connects them.
TClsNavDBForm::TClsNavDBForm(QWidget* owner)
    : TClsCustomDBForm(owner),
      trNavDBForm(new pf::Transaction(this)),
      bbtNew(makeToolButton(QStringLiteral("bbtNew"), QStringLiteral("&Novo"), 76,
                            QStyle::SP_FileIcon, Tool)),
      bbtModify(makeToolButton(QStringLiteral("bbtModify"), QStringLiteral("A&lterar"), 76,
                               QStyle::SP_FileDialogDetailedView, Tool)),
      bbtDelete(makeToolButton(QStringLiteral("bbtDelete"), QStringLiteral("&Excluir"), 76,
                               QStyle::SP_TrashIcon, Tool)),
      bbtFirst(makeToolButton(QStringLiteral("bbtFirst"), QString(), 28,
                              QStyle::SP_MediaSkipBackward, Tool)),
      bbtPrior(makeToolButton(QStringLiteral("bbtPrior"), QString(), 28,
                              QStyle::SP_MediaSeekBackward, Tool)),
      bbtNext(makeToolButton(QStringLiteral("bbtNext"), QString(), 28, QStyle::SP_MediaSeekForward,
                             Tool)),
      bbtLast(makeToolButton(QStringLiteral("bbtLast"), QString(), 28, QStyle::SP_MediaSkipForward,
                             Tool)),
      mnuSearch(makeItem(QStringLiteral("mnuSearch"),
                         QStringLiteral("&Pesquisar...") + QString(23, u' '),
                         QKeySequence(Qt::Key_F2), this)),
      mnuUpdate(makeItem(QStringLiteral("mnuUpdate"), QStringLiteral("&Atualizar"),
                         QKeySequence(Qt::Key_F5), this)),
      mnuHistory(makeItem(QStringLiteral("mnuHistory"), QStringLiteral("&Histórico do registro..."),
                          QKeySequence(Qt::Key_F6), this)),
      N3(new QAction(this)),
      mnuOrderBy(new QMenu(QStringLiteral("Ordenar por"), this)),
      N2(new QAction(this)),
      bbtNew1(
          makeItem(QStringLiteral("bbtNew1"), QString(), QKeySequence(Qt::CTRL | Qt::Key_N), this)),
      bbtModify1(makeItem(QStringLiteral("bbtModify1"), QString(),
                          QKeySequence(Qt::CTRL | Qt::Key_L), this)),
      bbtDelete1(makeItem(QStringLiteral("bbtDelete1"), QString(),
                          QKeySequence(Qt::CTRL | Qt::Key_E), this)),
      bbtFirst1(makeItem(QStringLiteral("bbtFirst1"), QString(),
                         QKeySequence(Qt::CTRL | Qt::Key_Up), this)),
      bbtPrior1(makeItem(QStringLiteral("bbtPrior1"), QString(),
                         QKeySequence(Qt::CTRL | Qt::Key_Left), this)),
      bbtNext1(makeItem(QStringLiteral("bbtNext1"), QString(),
                        QKeySequence(Qt::CTRL | Qt::Key_Right), this)),
      bbtLast1(makeItem(QStringLiteral("bbtLast1"), QString(),
                        QKeySequence(Qt::CTRL | Qt::Key_Down), this)),
      bbtSearch1(makeItem(QStringLiteral("bbtSearch1"), QString(),
                          QKeySequence(Qt::CTRL | Qt::Key_P), this)),
      bbtUpdate1(makeItem(QStringLiteral("bbtUpdate1"), QString(), QKeySequence(Qt::Key_F5), this)),
      GravarNovo1(makeItem(QStringLiteral("GravarNovo1"), QString(),
                           QKeySequence(Qt::CTRL | Qt::Key_Space), this)),
      Pesquisar1(makeItem(QStringLiteral("Pesquisar1"), QString(), QKeySequence(Qt::Key_F2), this)),
      HistorioRegistro1(
          makeItem(QStringLiteral("HistorioRegistro1"), QString(), QKeySequence(Qt::Key_F6), this)),
      orderGroup_(new QActionGroup(this)) {
  trNavDBForm->setObjectName(QStringLiteral("trNavDBForm"));
  trNavDBForm->setParams(
      {QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("nowait")});
  // The transaction's parameters and default end are fixed before it becomes the active one, so
  // every dataset attached to it later gets this isolation.
  trNavDBForm->setDefaultAction(pf::TransactionAction::RollbackRetaining);
  if (TClsDBDataModule* module = TClsDBDataModule::Instance())
    trNavDBForm->setDefaultDatabase(module->dbMain);
  // From here on, the data commands of the form start, commit and roll back this transaction.
  setActiveTransaction(trNavDBForm);

  // The seven buttons at the left of the tool bar, "&Opções" and "Sai&r" after them.
  auto* tool = qobject_cast<QHBoxLayout*>(Tool->layout());
  // Inserting at 0, 1, 2 and so on keeps the seven buttons in the list order, ahead of everything
  // the layout already held.
  int at = 0;
  for (TCmButton* b : {bbtNew, bbtModify, bbtDelete, bbtFirst, bbtPrior, bbtNext, bbtLast}) {
    tool->insertWidget(at++, b);
    AddBaseControl(b, bbtOptions);
  }

  mnuSearch->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
  mnuUpdate->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
  N3->setObjectName(QStringLiteral("N3"));
  N3->setSeparator(true);
  mnuOrderBy->setObjectName(QStringLiteral("mnuOrderBy"));
  mnuOrderBy->menuAction()->setObjectName(QStringLiteral("mnuOrderByItem"));
  // The menu reads, from the top: search, refresh, history, a separator, then the ordering
  // submenu.
  for (QAction* item : {mnuSearch, mnuUpdate, mnuHistory, N3}) mnuOptions->addAction(item);
  mnuOptions->addMenu(mnuOrderBy);
  // The menu is never a shortcut target itself: its keys are the hidden items' below.
  for (QAction* item : {mnuSearch, mnuUpdate, mnuHistory})
    item->setShortcutContext(Qt::WidgetShortcut);
  // At most one ordering is checked at a time, and the policy also allows none; OrderClick and
  // chooseOrdering check the chosen item again themselves.
  orderGroup_->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);

  N2->setObjectName(QStringLiteral("N2"));
  N2->setSeparator(true);
  // The separator goes to the shortcut popup before the twelve hidden items are added to it.
  POPUP_SHORTCUT->addAction(N2);
  for (QAction* item : {bbtNew1, bbtModify1, bbtDelete1, bbtFirst1, bbtPrior1, bbtNext1, bbtLast1,
                        bbtSearch1, bbtUpdate1, GravarNovo1, Pesquisar1, HistorioRegistro1})
    AddShortcutItem(item);

  // The handler is called through a pointer to member, so a subclass's override of the virtual
  // handler is the one that runs.
  auto onClick = [this](QAbstractButton* button, void (TClsNavDBForm::*handler)()) {
    connect(button, &QAbstractButton::clicked, this,
            [this, handler] { pf::guarded([this, handler] { (this->*handler)(); }); });
  };
  onClick(bbtNew, &TClsNavDBForm::bbtNewClick);
  onClick(bbtModify, &TClsNavDBForm::bbtModifyClick);
  onClick(bbtDelete, &TClsNavDBForm::bbtDeleteClick);
  onClick(bbtFirst, &TClsNavDBForm::bbtFirstClick);
  onClick(bbtPrior, &TClsNavDBForm::bbtPriorClick);
  onClick(bbtNext, &TClsNavDBForm::bbtNextClick);
  onClick(bbtLast, &TClsNavDBForm::bbtLastClick);
  auto onTrigger = [this](QAction* item, void (TClsNavDBForm::*handler)()) {
    connect(item, &QAction::triggered, this,
            [this, handler] { pf::guarded([this, handler] { (this->*handler)(); }); });
  };
  onTrigger(mnuSearch, &TClsNavDBForm::mnuSearchClick);
  onTrigger(mnuUpdate, &TClsNavDBForm::mnuUpdateClick);
  onTrigger(mnuHistory, &TClsNavDBForm::mnuHistoryClick);
  onTrigger(GravarNovo1, &TClsNavDBForm::GravarNovo1Click);
  // One connection serves every ordering item, including those fillOrderMenu creates later,
  // because each new item joins orderGroup_.
  connect(orderGroup_, &QActionGroup::triggered, this,
          [this](QAction* item) { pf::guarded([this, item] { OrderClick(item); }); });

  // A button's shortcut clicks it only when it could be clicked.
  const std::pair<QAction*, TCmButton*> buttonKeys[] = {
      {bbtNew1, bbtNew},     {bbtModify1, bbtModify}, {bbtDelete1, bbtDelete},
      {bbtFirst1, bbtFirst}, {bbtPrior1, bbtPrior},   {bbtNext1, bbtNext},
      {bbtLast1, bbtLast}};
  for (const auto& [item, button] : buttonKeys) {
    // click() emits the button's clicked signal, so the key runs the same guarded handler as a
    // mouse click.
    connect(item, &QAction::triggered, button, [b = button] {
      if (canTakeFocus(b)) b->click();
    });
  }
  // Ctrl+P and F5 test the menu item explicitly: an item that is hidden but enabled does not run
  // either.
  connect(bbtSearch1, &QAction::triggered, this, [this] {
    if (enabledAndVisible(mnuSearch)) mnuSearch->trigger();
  });
  connect(bbtUpdate1, &QAction::triggered, this, [this] {
    if (enabledAndVisible(mnuUpdate)) mnuUpdate->trigger();
  });
  // These two act through the item, which does nothing while disabled.
  connect(Pesquisar1, &QAction::triggered, mnuSearch, &QAction::trigger);
  connect(HistorioRegistro1, &QAction::triggered, mnuHistory, &QAction::trigger);
}

// A destructor must not throw, so a failed rollback is swallowed.
TClsNavDBForm::~TClsNavDBForm() {
  if (trNavDBForm->inTransaction()) {
    try {
      trNavDBForm->rollback();
    } catch (...) {
    }
  }
}

// ---- overrides --------------------------------------------------------------------

void TClsNavDBForm::DoAtivaEmpresa() {
  UpdateNavigation();
  TClsCustomDBForm::DoAtivaEmpresa();
}

// The hints are built after the base call, which sets the captions and GenderCad read below.
// Example: with the female gender and CaptionSing "Cidade", "&Novo" gets "Incluir Registro|Inclui
// uma nova Cidade <Ctrl+N>".
void TClsNavDBForm::SetCaptions(const QString& sing, const QString& plur, TKelvoGender gender) {
  TClsCustomDBForm::SetCaptions(sing, plur, gender);
  const QString& S = CaptionSing;
  const QString XP = CaptionPrefix + CaptionPlur;
  setItemHint(mnuSearch, QStringLiteral("Pesquisar Registros|Pesquisa no ") + XP +
                             QStringLiteral(" <Ctrl+P>"));
  setItemHint(mnuUpdate, QStringLiteral("Atualizar Registros|Atualiza todos os registros no ") +
                             XP + QStringLiteral(" <F5>"));
  // Any gender other than gnFemale takes the male wording.
  const bool female = GenderCad == TKelvoGender::gnFemale;
  auto pick = [female](const char* male, const char* fem) {
    return QString::fromUtf8(female ? fem : male);
  };
  setControlHint(bbtNew,
                 pick("Incluir Registro|Inclui um novo ", "Incluir Registro|Inclui uma nova ") + S +
                     QStringLiteral(" <Ctrl+N>"));
  setControlHint(bbtModify, pick("Alterar Registro|Altera os dados do ",
                                 "Alterar Registro|Altera os dados da ") +
                                S + QStringLiteral(" <Ctrl+L>"));
  setControlHint(bbtDelete, pick("Excluir Registro|Exclui o ", "Excluir Registro|Exclui a ") + S +
                                QStringLiteral(" atual <Ctrl+E>"));
  setControlHint(bbtFirst, pick("Primeiro Registro|Vai para o primeiro ",
                                "Primeiro Registro|Vai para a primeira ") +
                               S + pick(" <Ctrl+\"seta p/ cima\">", " <Ctrl+ \"seta p/ cima\">"));
  setControlHint(bbtPrior, pick("Registro Anterior|Vai para o ", "Registro Anterior|Vai para a ") +
                               S + QStringLiteral(" anterior <Ctrl+\"seta esquerda\">"));
  setControlHint(bbtNext, pick("Próximo Registro|Vai para o próximo ",
                               "Próximo Registro|Vai para a próxima ") +
                              S + QStringLiteral(" <Ctrl+\"seta direita\">"));
  setControlHint(bbtLast,
                 pick("Último Registro|Vai para o último ", "Último Registro|Vai para a última ") +
                     S + pick(" <Ctrl+\"seta p/ abaixo\">", " <Ctrl+\"seta p/ baixo\">"));
}

void TClsNavDBForm::OpenSecondaryDataSets() {
  TClsCustomDBForm::OpenSecondaryDataSets();
  // Once all the datasets are open, focus goes to "&Novo", or to the options button when "&Novo"
  // cannot take it.
  if (canTakeFocus(bbtNew))
    focusQuietly(bbtNew);
  else
    focusQuietly(bbtOptions);
}

void TClsNavDBForm::OpenData() {
  // The ordering is prepared before the base opening so that a dataset whose fields already exist
  // opens in the stored order; otherwise orderingPending_ defers it until after the opening.
  prepareOrdering();
  TClsCustomDBForm::OpenData();
  if (orderingPending_) orderAfterFirstOpening();
}

void TClsNavDBForm::EnterEditMode() {
  TClsCustomDBForm::EnterEditMode();
  // While editing, every record and move command is off and only OK and Cancel are on; the menu
  // items are disabled directly, whatever their owner commands say.
  for (TCmButton* b : {bbtNew, bbtModify, bbtDelete, bbtFirst, bbtPrior, bbtNext, bbtLast})
    switchButton(b, false);
  for (QAction* item : {mnuSearch, mnuUpdate, mnuHistory, mnuOrderBy->menuAction()})
    item->setEnabled(false);
  switchButton(bbtOk, true);
  switchButton(bbtCancel, true);
}

void TClsNavDBForm::LeaveEditMode() {
  TClsCustomDBForm::LeaveEditMode();
  pf::DataSet* dataSet = GetActiveDataSet();
  const bool some = dataSet && !dataSet->isEmpty();
  // "&Novo" and refresh need only a dataset; modify, delete, the moves, search, history and
  // ordering also need at least one record.
  switchButton(bbtNew, dataSet != nullptr);
  for (TCmButton* b : {bbtModify, bbtDelete, bbtFirst, bbtPrior, bbtNext, bbtLast})
    switchButton(b, some);
  for (QAction* item : {mnuSearch, mnuHistory, mnuOrderBy->menuAction()}) item->setEnabled(some);
  mnuUpdate->setEnabled(dataSet != nullptr);
  switchButton(bbtOk, false);
  switchButton(bbtCancel, false);
}

// Example: on the first record (bof) First and Prior go off while Next, Last, Modify and Delete go
// on, and focus that was on Prior moves to Next. bof is tested before eof, so a position reporting
// both is handled as the first record.
void TClsNavDBForm::UpdateNavigation() {
  TClsCustomDBForm::UpdateNavigation();
  pf::DataSet* dataSet = GetActiveDataSet();
  if (!dataSet) return;
  // Disabling the focused button hands the focus on: the rule looks at where it was.
  QWidget* had = QApplication::focusWidget();
  auto hadOneOf = [had](std::initializer_list<QWidget*> buttons) {
    return had && std::find(buttons.begin(), buttons.end(), had) != buttons.end();
  };
  auto apply = [this](bool first, bool last, bool some) {
    switchButton(bbtFirst, first);
    switchButton(bbtPrior, first);
    switchButton(bbtNext, last);
    switchButton(bbtLast, last);
    switchButton(bbtModify, some);
    switchButton(bbtDelete, some);
    for (QAction* item : {mnuSearch, mnuHistory, mnuOrderBy->menuAction()}) item->setEnabled(some);
  };
  // With no data, every move and record command except "&Novo" goes off.
  if (!dataSet->active() || dataSet->isEmpty()) {
    apply(false, false, false);
    if (hadOneOf({bbtFirst, bbtPrior, bbtNext, bbtLast, bbtDelete})) focusQuietly(bbtNew);
  } else if (dataSet->bof()) {
    apply(false, true, true);
    if (hadOneOf({bbtFirst, bbtPrior})) focusQuietly(bbtNext);
  } else if (dataSet->eof()) {
    apply(true, false, true);
    if (hadOneOf({bbtNext, bbtLast})) focusQuietly(bbtPrior);
  } else {
    apply(true, true, true);
  }
}

// While editing, closing asks first; declining (the default answer) sets caNone and keeps the form
// open, while accepting cancels the record and leaves edit mode before the base close runs.
void TClsNavDBForm::FormClose(TCloseAction& action) {
  if (GetActiveDataSet() && AreaActive() && editing(State())) {
    if (!pf::confirmDefaultNo(QStringLiteral("Deseja realmente abandonar as alterações?"))) {
      action = TCloseAction::caNone;
      return;
    }
    CancelRecord();
    SetAreaActive(false);
  }
  TClsCustomDBForm::FormClose(action);
}

// Items are named "Order<n>", where n is the entry's position in OrderFields, so the result is
// null for -1, for an index past the entries, and for an entry whose field was not found.
QAction* TClsNavDBForm::OrderItem(int index) const {
  return mnuOrderBy->findChild<QAction*>(QStringLiteral("Order") + QString::number(index),
                                         Qt::FindDirectChildrenOnly);
}

// ---- commands ---------------------------------------------------------------------

void TClsNavDBForm::focusNewAfterEdit() {
  // Focus moves to "&Novo" only when the save or cancel has left the edit area.
  if (!AreaActive()) focusQuietly(bbtNew);
}

void TClsNavDBForm::bbtOkClick() {
  TClsCustomDBForm::bbtOkClick();
  focusNewAfterEdit();
}

void TClsNavDBForm::bbtCancelClick() {
  TClsCustomDBForm::bbtCancelClick();
  focusNewAfterEdit();
}

void TClsNavDBForm::bbtNewClick() {
  NewRecord();
  // The area is marked active whenever there is a dataset, even when NewRecord returned without
  // adding a record.
  if (GetActiveDataSet()) SetAreaActive(true);
}

void TClsNavDBForm::bbtModifyClick() {
  EditRecord();
  if (GetActiveDataSet()) SetAreaActive(true);
}

void TClsNavDBForm::bbtDeleteClick() {
  // The question defaults to No and shows the stop icon; after the delete the commands are
  // recomputed, because the record count and position have changed.
  if (!pf::confirmDefaultNo(QStringLiteral("Deseja realmente excluir este registro?"),
                            pf::MsgIcon::Stop))
    return;
  DeleteRecord();
  UpdateNavigation();
}

// The four move buttons share this through a pointer to a DataSet member; without an active
// dataset nothing moves and nothing is recomputed.
void TClsNavDBForm::moveTo(void (pf::DataSet::*move)()) {
  pf::DataSet* dataSet = GetActiveDataSet();
  if (!dataSet) return;
  (dataSet->*move)();
  UpdateNavigation();
}

void TClsNavDBForm::bbtFirstClick() { moveTo(&pf::DataSet::first); }
void TClsNavDBForm::bbtPriorClick() { moveTo(&pf::DataSet::prior); }
void TClsNavDBForm::bbtNextClick() { moveTo(&pf::DataSet::next); }
void TClsNavDBForm::bbtLastClick() { moveTo(&pf::DataSet::last); }

void TClsNavDBForm::mnuSearchClick() {
  SearchRecords();
  UpdateNavigation();
}

void TClsNavDBForm::mnuUpdateClick() {
  RefreshData();
  UpdateNavigation();
}

void TClsNavDBForm::mnuHistoryClick() {
  // The shortcut triggers this item directly, so visibility and enablement are checked here as
  // well.
  if (!enabledAndVisible(mnuHistory)) return;
  pf::DataSet* dataSet = GetActiveDataSet();
  if (!dataSet || !dataSet->active()) return;
  const int id = dataSet->fieldByName(QStringLiteral("ID"))->asInteger();
  // Only a stored record has history: an ID of 0 or below does nothing. The log is looked up under
  // the form's object name.
  if (id > 0) TClsLogHistory::Execute(objectName(), id);
}

void TClsNavDBForm::GravarNovo1Click() {
  // Ctrl+Space does nothing while OK cannot be clicked, which is always the case outside edit
  // mode.
  if (!canTakeFocus(bbtOk)) return;
  bbtOk->click();
  // A new record starts only when the save has left the edit area, so a save that kept the form
  // editing does not start one.
  if (!AreaActive() && canTakeFocus(bbtNew)) bbtNew->click();
}

// ---- ordering ---------------------------------------------------------------------

void TClsNavDBForm::prepareOrdering() {
  // The index is reset first so that a missing connection or an unreadable parameter falls back to
  // the rule below.
  setOrderFieldsIndex(-1);
  TClsDBDataModule* module = TClsDBDataModule::Instance();
  const TCmSQLGlobals* globals = TCmSQLGlobals::Instance();
  if (module && globals && module->dbMain->connected()) {
    bool isNumber = false;
    // The parameter is keyed by OrderParamKey, the user and the module. Example: a stored " 2 "
    // trims to 2, while a non-number gives -1 and then 0 when there are order fields. A stored
    // index is not checked against the entries; OrderItem simply finds nothing.
    const int stored =
        module->GetParam(OrderParamKey(), globals->Usuario, QString::number(globals->ModuloID))
            .trimmed()
            .toInt(&isNumber);
    setOrderFieldsIndex(isNumber ? stored : -1);
  }
  if (OrderFieldsIndex() == -1 && !OrderFields().isEmpty()) setOrderFieldsIndex(0);
  pf::DataSet* dataSet = GetActiveDataSet();
  if (!dataSet) return;
  // Fields made by the opening are not there yet: the menu waits for them.
  orderingPending_ = !dataSet->active() && dataSet->fieldCount() == 0;
  fillOrderMenu();
  if (orderingPending_) return;
  // Triggering the item runs OrderClick through the group, which checks it and reopens the dataset
  // when it is active.
  if (QAction* item = OrderItem(OrderFieldsIndex())) item->trigger();
}

// The menu is rebuilt now that the opening has created the fields; nothing more happens when the
// stored index has no item or the ordering menu is hidden or disabled.
void TClsNavDBForm::orderAfterFirstOpening() {
  orderingPending_ = false;
  fillOrderMenu();
  QAction* item = OrderItem(OrderFieldsIndex());
  if (!item || !enabledAndVisible(mnuOrderBy->menuAction())) return;
  // chooseOrdering is used instead of a trigger, so the reopen below is the only one.
  chooseOrdering(item);
  // Opened anew in the chosen order, from its first record.
  pf::DataSet* dataSet = GetActiveDataSet();
  if (!dataSet->active()) return;
  const pf::ControlsDisabled quiet(*dataSet);
  dataSet->close();
  dataSet->open();
}

// Expects the active dataset to exist. Entries are separated by ';', and only the part after the
// first dot is looked up. Example: "C.NOME;CODIGO" gives Order0 for NOME and Order1 for CODIGO; a
// missing field is skipped but keeps its number, so item names follow entry positions, not menu
// positions.
void TClsNavDBForm::fillOrderMenu() {
  pf::DataSet* dataSet = GetActiveDataSet();
  const QStringList entries = OrderFields().isEmpty() ? QStringList() : OrderFields().split(u';');
  // Each fill replaces every item of the previous fill.
  for (QAction* item : mnuOrderBy->actions()) {
    orderGroup_->removeAction(item);
    delete item;
  }
  // Without order fields the submenu is hidden, which also makes OrderClick and
  // orderAfterFirstOpening refuse to act.
  mnuOrderBy->menuAction()->setVisible(!entries.isEmpty());
  for (qsizetype n = 0; n < entries.size(); ++n) {
    const QString& entry = entries[n];
    const qsizetype dot = entry.indexOf(u'.');
    const pf::Field* field = dataSet->findField(dot < 0 ? entry : entry.mid(dot + 1));
    if (!field) continue;
    auto* item = new QAction(field->displayLabel() + QString(7, u' '), mnuOrderBy);
    item->setObjectName(QStringLiteral("Order") + QString::number(n));
    // The entry index stored here is the one chooseOrdering reads back.
    item->setData(static_cast<int>(n));
    item->setCheckable(true);
    orderGroup_->addAction(item);
    mnuOrderBy->addAction(item);
  }
}

void TClsNavDBForm::OrderClick(QAction* item) {
  if (!enabledAndVisible(mnuOrderBy->menuAction())) {
    // Triggering checked it: the chosen ordering stays the one shown.
    item->setChecked(false);
    if (QAction* current = OrderItem(OrderFieldsIndex())) current->setChecked(true);
    return;
  }
  chooseOrdering(item);
  pf::DataSet* dataSet = GetActiveDataSet();
  // An inactive dataset keeps the new ORDER for its next opening instead of being reopened.
  if (dataSet && dataSet->active()) reopenOrdered();
}

void TClsNavDBForm::chooseOrdering(QAction* item) {
  item->setChecked(true);
  // Nothing is given to the dataset for a negative index or a dataset that is not a TCmDataSet;
  // value() returns an empty string for an index past the entries, so that sets no ORDER either.
  const int index = item->data().toInt();
  setOrderFieldsIndex(index);
  pf::DataSet* dataSet = GetActiveDataSet();
  if (!dataSet || index < 0) return;
  const QString entry = OrderFields().split(u';').value(index);
  auto* sql = qobject_cast<TCmDataSet*>(dataSet);
  if (!entry.isEmpty() && sql) sql->setOrderByFields(entry);
}

// Expects an active dataset. After the reopen it returns to the record current before the close,
// through LastClosedID; on failure the controls are enabled again and the exception is passed on.
void TClsNavDBForm::reopenOrdered() {
  pf::DataSet* dataSet = GetActiveDataSet();
  dataSet->disableControls();
  try {
    dataSet->close();
    dataSet->open();
    if (auto* sql = qobject_cast<TCmDataSet*>(dataSet)) sql->setCurrentID(sql->LastClosedID());
    UpdateNavigation();
  } catch (...) {
    dataSet->enableControls();
    throw;
  }
  dataSet->enableControls();
}
