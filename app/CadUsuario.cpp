/*
 * Builds the user editor: edits and check boxes bound to dmSenha's USUARIO source, a permission
 * check tree beside them, and a button that copies permissions from a user picked from the PERFIL
 * query. On the first show, FormShow binds SQL and the permission tree to the form's active
 * transaction and positions the user list on the row the main window left. It then enters insert
 * or edit mode and builds and loads the tree for the edited user. GetCanPost fills SUPERVISORID
 * for a new user, blanks SENHA when a new password is asked for, and saves the permissions before
 * the post goes on. ExecuteUserEditor runs all of this modally.
 */
#include "CadUsuario.h"

#include "app/PermissionCheckTree.h"
#include "app/dtmSenha.h"
#include "controls/CmArea.h"
#include "controls/CmButtons.h"
#include "controls/CmCheckBox.h"
#include "controls/CmSpockEdit.h"
#include "controls/CmSpockMemo.h"
#include "controls/KelvoPicClip.h"
#include "data/CmDataSet.h"
#include "data/CmIBSQL.h"
#include "data/CmSQLGlobals.h"
#include "login/CmDBDataModule.h"
#include "platform/DataSet.h"
#include "platform/Dialogs.h"
#include "platform/ExceptionHook.h"
#include "recordforms/CmFindWindows.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// Returns null when there is no data module instance; SQL, PERFIL and the permission tree all take
// their database from here in the constructor.
pf::Database* mainDatabase() {
  TClsDBDataModule* module = TClsDBDataModule::Instance();
  return module ? module->dbMain : nullptr;
}

TCmSQLGlobals* session() { return TCmSQLGlobals::Instance(); }

// Falls back to 0 without a session object; the value is both the SUPERVISORID a new user gets and
// the PERFIL filter.
int loggedUserID() {
  const TCmSQLGlobals* globals = session();
  return globals ? globals->UsuarioID : 0;
}

// An empty field name leaves the edit unbound, which edtSupervisor relies on: its text is set by
// hand from the session or a query. The data source is attached only when dmSenha exists.
TCmSpockEdit* makeEdit(const QString& name, const QString& field, QWidget* parent) {
  auto* edit = new TCmSpockEdit(parent);
  edit->setObjectName(name);
  if (!field.isEmpty()) {
    edit->setDataField(field);
    if (dmSenha) edit->setDataSource(dmSenha->dsUSUARIO);
  }
  return edit;
}

// Bound boxes store "T" or "F" in their field, the same letter EditedUserIsSupervisor compares
// against. An unbound box (chbNovaSenha) only keeps on-screen state, which GetCanPost reads.
TCmCheckBox* makeCheck(const QString& name, const QString& field, const QString& caption,
                       QWidget* parent) {
  auto* check = new TCmCheckBox(parent);
  check->setObjectName(name);
  if (!field.isEmpty()) {
    if (dmSenha) check->setDataSource(dmSenha->dsUSUARIO);
    check->setDataField(field);
    check->setValueForTrue(QStringLiteral("T"));
    check->setValueForFalse(QStringLiteral("F"));
  }
  check->setText(caption);
  return check;
}

// The buddy lets the label's mnemonic move focus to its control.
QLabel* makeLabel(const QString& caption, QWidget* buddy, QWidget* parent) {
  auto* label = new QLabel(caption, parent);
  label->setBuddy(buddy);
  return label;
}

}  // namespace

// Members are initialized in header order, so chbSupervisor, chbDesativado and SQL already exist
// when editorState_ takes them, and editorState_ exists when evaluation_ takes it; Area comes from
// the base form, which is built first.
TfrmCadUsuario::TfrmCadUsuario(QWidget* owner)
    : TClsAreaDBForm(owner),
      edtSupervisor(makeEdit(QStringLiteral("edtSupervisor"), QString(), Area)),
      edtUsuario(makeEdit(QStringLiteral("edtUsuario"), QStringLiteral("USUARIO"), Area)),
      edtPrimeiroNome(
          makeEdit(QStringLiteral("edtPrimeiroNome"), QStringLiteral("PRIMEIRO_NOME"), Area)),
      edtUltimoNome(makeEdit(QStringLiteral("edtUltimoNome"), QStringLiteral("ULTIMO_NOME"), Area)),
      edtSenha(makeEdit(QStringLiteral("edtSenha"), QStringLiteral("EMAIL"), Area)),
      CmSpockMemo1(new TCmSpockMemo(Area)),
      chbSupervisor(makeCheck(QStringLiteral("chbSupervisor"), QStringLiteral("SUPERVISOR"),
                              QStringLiteral("Supervisor"), Area)),
      chbDesativado(makeCheck(QStringLiteral("chbDesativado"), QStringLiteral("DESATIVADO"),
                              QStringLiteral("Desativado"), Area)),
      chbNovaSenha(makeCheck(QStringLiteral("chbNovaSenha"), QString(),
                             QStringLiteral("Solicitar nova senha no próximo login"), Area)),
      pnlPermissoes(new QFrame(Area)),
      lblPermissoes(new QLabel(QStringLiteral("Permissões do Usuário"), pnlPermissoes)),
      VirtualTree(new TPermissionCheckTree(pnlPermissoes)),
      CmButton1(new TCmButton(QStringLiteral("Copiar perfil de outro usuário..."), Area)),
      SQL(new TCmIBSQL(this)),
      PERFIL(new TCmDataSet(this)),
      editorState_(chbSupervisor, chbDesativado, *SQL),
      evaluation_(editorState_) {
  setObjectName(QStringLiteral("frmCadUsuario"));
  // The registered class is the one every validation finding from EvalUsuario.cpp carries; each
  // new editor writes the same value again.
  RegisterUserEditorClass(&staticMetaObject);
  // The user only saves or cancels.
  Tool->hide();
  bvlSepTool->hide();

  // edtSupervisor only displays a login: read-only, unfocusable, bold, painted in the button-face
  // colour so it reads as information rather than input.
  edtSupervisor->setReadOnly(true);
  edtSupervisor->CommonProperties().setOwnerCommands({});
  edtSupervisor->setFocusPolicy(Qt::NoFocus);
  QFont bold = edtSupervisor->font();
  bold.setBold(true);
  edtSupervisor->setFont(bold);
  QPalette grey = edtSupervisor->palette();
  grey.setColor(QPalette::Base, AreaSystemColor(TAreaColor::BtnFace));
  grey.setColor(QPalette::Text, AreaSystemColor(TAreaColor::WindowText));
  edtSupervisor->setPalette(grey);
  edtSupervisor->setAutoFillBackground(true);

  edtUsuario->setCharCase(TEditCharCase::ecUpperCase);
  edtUsuario->CommonProperties().setOwnerCommands(TOwnerCommand::ocDoControl |
                                                  TOwnerCommand::ocInsertOnly);
  CmSpockMemo1->setObjectName(QStringLiteral("CmSpockMemo1"));
  CmSpockMemo1->setDataField(QStringLiteral("OBSERVACAO"));
  if (dmSenha) CmSpockMemo1->setDataSource(dmSenha->dsUSUARIO);
  CmSpockMemo1->setScrollBars(TCmSpockMemo::TScrollStyle::ssVertical);

  pnlPermissoes->setObjectName(QStringLiteral("pnlPermissoes"));
  lblPermissoes->setObjectName(QStringLiteral("lblPermissoes"));
  VirtualTree->setObjectName(QStringLiteral("VirtualTree"));
  CmButton1->setObjectName(QStringLiteral("CmButton1"));
  // The click is run through pf::guarded, like the first show, so an exception from the copy does
  // not escape the Qt signal.
  connect(CmButton1, &QPushButton::clicked, this,
          [this] { pf::guarded([this] { CmButton1Click(); }); });

  SQL->setObjectName(QStringLiteral("SQL"));
  // The main database is only the default here; FormShow moves SQL to the form's transaction so
  // its lookups see the record being edited.
  SQL->setDatabase(mainDatabase());

  PERFIL->setObjectName(QStringLiteral("PERFIL"));
  PERFIL->setDatabase(mainDatabase());
  PERFIL->setSQLGlobals(session());
  // The candidates are the logged user's direct subordinates, minus the user being edited, ordered
  // by login; both parameters are filled in PERFILBeforeOpen on every open.
  PERFIL->setSelectSql(QStringList{
      QStringLiteral("select ID,USUARIO, PRIMEIRO_NOME || ' ' || "
                     "ULTIMO_NOME as NOME_COMPLETO from USUARIO where"),
      QStringLiteral("ID <> :USUARIOID_EDITANDO and"),
      QStringLiteral("SUPERVISORID = :SUPERVISORID"), QStringLiteral("order by USUARIO")}
                           .join(u'\n'));
  PERFIL->addField(QStringLiteral("ID"), pf::FieldType::Integer).setRequired(true);
  PERFIL->addField(QStringLiteral("USUARIO"), pf::FieldType::String, 10)
      .setDisplayLabel(QStringLiteral("Usuário"));
  PERFIL->addField(QStringLiteral("NOME_COMPLETO"), pf::FieldType::String, 41)
      .setDisplayLabel(QStringLiteral("Nome"));
  PERFIL->beforeOpen = [this](pf::DataSet&) { PERFILBeforeOpen(); };

  // Hooks the user validation into the form's evaluation component; see UserEvaluation::Attach.
  evaluation_.Attach(*CMEVALUATE);
  // The form is passed as TPermissionEditor, through which the tree reads EditedUserID and
  // EditedUserIsSupervisor and switches the two flag boxes. Its transaction is rebound in
  // FormShow.
  permissions_ =
      std::make_unique<TPermissionTree>(mainDatabase(), ActiveTransaction(), session(),
                                        static_cast<TPermissionEditor*>(this), VirtualTree);
  // Layout runs after every widget above exists, since it places them all.
  layOut();

  if (TClsDBDataModule* module = TClsDBDataModule::Instance())
    Area->setPicture(module->PicClip->Picture());
  SetCaptions(QStringLiteral("Usuário"), QStringLiteral("Usuários"), TKelvoGender::gnMale);
  // Without dmSenha the form gets no active data source and registers neither data set.
  if (dmSenha) {
    SetActiveDataSource(dmSenha->dsUSUARIO);
    RegisterDataSets({dmSenha->USUARIO_MODULO, PERFIL});
  }
  setUseIDPrimaryKey(true);
}

TfrmCadUsuario::~TfrmCadUsuario() = default;

// Column 0 holds the labels, column 1 the fields, column 2 the permission panel spanning every
// field row with the copy button under it. Six addRow calls fill rows 0 to 5, the flag boxes take
// row 6, chbNovaSenha row 7 and the stretch row 8, so the panel spans rows 0 to 8 and the button
// sits on row 9.
void TfrmCadUsuario::layOut() {
  auto* grid = new QGridLayout(Area);
  grid->setContentsMargins(12, 12, 12, 12);
  grid->setHorizontalSpacing(8);
  grid->setVerticalSpacing(6);
  int row = 0;
  auto addRow = [&](const QString& caption, QWidget* control) {
    // The memo is 96 pixels tall, so its label is pinned to the top instead of centred.
    const Qt::Alignment side = control == CmSpockMemo1 ? Qt::AlignTop : Qt::AlignVCenter;
    grid->addWidget(makeLabel(caption, control, Area), row, 0, Qt::AlignRight | side);
    grid->addWidget(control, row, 1);
    ++row;
  };
  addRow(QStringLiteral("Supervisor"), edtSupervisor);
  addRow(QStringLiteral("Usuário"), edtUsuario);
  addRow(QStringLiteral("Primeiro Nome"), edtPrimeiroNome);
  addRow(QStringLiteral("Ultimo Nome"), edtUltimoNome);
  addRow(QStringLiteral("Email"), edtSenha);
  CmSpockMemo1->setFixedHeight(96);
  addRow(QStringLiteral("Observação"), CmSpockMemo1);
  auto* flags = new QHBoxLayout;
  flags->addWidget(chbSupervisor);
  flags->addSpacing(16);
  flags->addWidget(chbDesativado);
  flags->addStretch(1);
  grid->addLayout(flags, row++, 1);
  grid->addWidget(chbNovaSenha, row++, 1);
  // This empty row takes the spare height, keeping the fields packed at the top.
  grid->setRowStretch(row++, 1);
  edtSupervisor->setMinimumWidth(220);

  pnlPermissoes->setFrameShape(QFrame::StyledPanel);
  auto* panel = new QVBoxLayout(pnlPermissoes);
  panel->setContentsMargins(1, 1, 1, 1);
  panel->setSpacing(0);
  QFont bold = lblPermissoes->font();
  bold.setBold(true);
  lblPermissoes->setFont(bold);
  lblPermissoes->setAutoFillBackground(true);
  lblPermissoes->setBackgroundRole(QPalette::Button);
  lblPermissoes->setContentsMargins(6, 4, 6, 4);
  panel->addWidget(lblPermissoes);
  VirtualTree->setHeaderHidden(true);
  VirtualTree->setFrameShape(QFrame::NoFrame);
  panel->addWidget(VirtualTree, 1);
  pnlPermissoes->setMinimumSize(300, 300);
  grid->addWidget(pnlPermissoes, 0, 2, row, 1);
  grid->addWidget(CmButton1, row, 2, Qt::AlignRight);
  CmButton1->setMinimumWidth(220);
  // Fields and permission panel share extra width equally.
  grid->setColumnStretch(1, 1);
  grid->setColumnStretch(2, 1);
  Area->setMinimumSize(680, 360);
}

// ---- the permission model's view of the record ------------------------------------

int TfrmCadUsuario::EditedUserID() const {
  // Returns 0 when there is no active data set or it has no ID field.
  const pf::DataSet* dataSet = GetActiveDataSet();
  const pf::Field* id = dataSet ? dataSet->findField(QStringLiteral("ID")) : nullptr;
  return id ? id->asInteger() : 0;
}

bool TfrmCadUsuario::EditedUserIsSupervisor() const {
  const pf::DataSet* dataSet = GetActiveDataSet();
  const pf::Field* flag = dataSet ? dataSet->findField(QStringLiteral("SUPERVISOR")) : nullptr;
  // The field is trimmed before comparing, so a padded "T " counts; "F", null or a missing field
  // all give false.
  return flag && flag->asString().trimmed() == u"T";
}

// Called by the permission tree to lock or free both flag boxes together.
void TfrmCadUsuario::setUserFlagsEnabled(bool enabled) {
  chbSupervisor->setEnabled(enabled);
  chbDesativado->setEnabled(enabled);
}

// ---- showing ------------------------------------------------------------------------

void TfrmCadUsuario::showEvent(QShowEvent* event) {
  // The base handler runs first; only the first show runs FormShow, so hiding and showing again
  // keeps the record and tree as they are.
  TClsAreaDBForm::showEvent(event);
  if (shown_) return;
  shown_ = true;
  pf::guarded([this] { FormShow(); });
}

void TfrmCadUsuario::FormShow() {
  // SQL and the permission tree join the form's transaction so the supervisor lookup, the
  // subordinate count and the permission save all work alongside the record's own changes.
  SQL->setTransaction(ActiveTransaction());
  permissions_->setActiveTransaction(ActiveTransaction());
  auto* users = qobject_cast<TCmDataSet*>(GetActiveDataSet());
  // With no open user list, the form is left without a record mode and without a permission tree.
  if (!users || !users->active()) return;
  // The user the main window had positioned.
  users->setCurrentID(users->LastClosedID());
  // An empty list also forces insert mode, since there is no row to edit.
  if (InsertMode || users->isEmpty())
    NewRecord();
  else
    EditRecord();
  UpdateNavigation();
  bbtOk->setEnabled(true);
  bbtCancel->setEnabled(true);
  SetAreaActive(true);
  // The area's pass enables every control it switches; a new user's box stays fixed.
  if (State() == pf::DataSetState::Insert) chbNovaSenha->setEnabled(false);
  // The tree is built only after the record mode is chosen, so EditedUserID reads the record that
  // is actually shown.
  permissions_->BuildPermissionTree();
  permissions_->LoadPermissions(EditedUserID());
}

void TfrmCadUsuario::NewRecord() {
  TClsAreaDBForm::NewRecord();
  // Shows the logged login; GetCanPost stores the matching ID in SUPERVISORID.
  if (const TCmSQLGlobals* globals = session()) edtSupervisor->setText(globals->Usuario);
  // A new user always chooses his password at the first login.
  chbNovaSenha->setChecked(true);
  chbNovaSenha->setEnabled(false);
}

// Fills edtSupervisor with the supervisor's login, or blanks it when the ID matches no row (eof).
void TfrmCadUsuario::EditRecord() {
  TClsAreaDBForm::EditRecord();
  const pf::DataSet* dataSet = GetActiveDataSet();
  const pf::Field* supervisor =
      dataSet ? dataSet->findField(QStringLiteral("SUPERVISORID")) : nullptr;
  // Without a supervisor there is nobody to name (and no statement to run).
  if (!supervisor || supervisor->isNull()) {
    edtSupervisor->clear();
    return;
  }
  SQL->ExecSQL(QStringLiteral("select USUARIO from USUARIO where ID = ") +
               QString::number(supervisor->asInteger()));
  edtSupervisor->setText(SQL->eof() ? QString() : SQL->field(0).asString());
  // Closed at once so the same statement can serve the subordinate count during validation.
  SQL->close();
}

// ---- saving ---------------------------------------------------------------------------

bool TfrmCadUsuario::GetCanPost() {
  // When the base check fails, nothing below runs: no field is touched and no permission is saved.
  if (!TClsAreaDBForm::GetCanPost()) return false;
  pf::DataSet* dataSet = GetActiveDataSet();
  // A new user always goes under the supervisor who creates him.
  if (State() == pf::DataSetState::Insert)
    dataSet->fieldByName(QStringLiteral("SUPERVISORID"))->setAsInteger(loggedUserID());
  // For a new user the box is always checked (NewRecord), so a new user always gets an empty
  // SENHA.
  if (chbNovaSenha->isChecked())
    dataSet->fieldByName(QStringLiteral("SENHA"))->setAsString(QString());
  // Permissions are written before the base form posts the record, in the form's transaction.
  permissions_->SavePermissions();
  return true;
}

void TfrmCadUsuario::FormClose(TCloseAction& action) {
  // The ID is read before the base close, which may end the edit and reopen the list on its first
  // row.
  const int id = EditedUserID();
  TClsAreaDBForm::FormClose(action);
  // Only a hide or free repositions the list; any other close action leaves it where it is.
  if (action != TCloseAction::caHide && action != TCloseAction::caFree) return;
  // The list was reopened in its own transaction on its first row.
  if (auto* users = qobject_cast<TCmDataSet*>(GetActiveDataSet()); users && users->active())
    users->setCurrentID(id);
}

// After OK or Cancel the form closes only when the data set is back in browse; a post refused by
// validation leaves it in insert or edit, and the form stays open.
void TfrmCadUsuario::closeWhenBrowsing() {
  if (State() == pf::DataSetState::Browse) close();
}

void TfrmCadUsuario::bbtOkClick() {
  TClsAreaDBForm::bbtOkClick();
  closeWhenBrowsing();
}

void TfrmCadUsuario::bbtCancelClick() {
  TClsAreaDBForm::bbtCancelClick();
  closeWhenBrowsing();
}

// ---- profile copy ------------------------------------------------------------------------

void TfrmCadUsuario::PERFILBeforeOpen() {
  // Excludes the user being edited and keeps only users whose supervisor is the logged user.
  PERFIL->setParam(QStringLiteral("USUARIOID_EDITANDO"), EditedUserID());
  PERFIL->setParam(QStringLiteral("SUPERVISORID"), loggedUserID());
}

// Does nothing without a find function. When the pick is cancelled, the tree keeps its current
// checks; otherwise it is rebuilt from the picked user's rights, and nothing reaches the database
// until GetCanPost saves it.
void TfrmCadUsuario::CmButton1Click() {
  const TFindWindows& find = FindWindows();
  if (!find.Execute) return;
  // The candidates depend on the record being edited: read them afresh.
  if (PERFIL->active()) PERFIL->close();
  PERFIL->setTransaction(ActiveTransaction());
  PERFIL->open();
  if (!find.Execute(PERFIL, QStringLiteral("USUARIO;NOME_COMPLETO"),
                    QStringLiteral("Escolha o usuário que deseja copiar o perfil de permissões."),
                    find.LocateFormClass, nullptr))
    return;
  reloadTree(PERFIL->fieldByName(QStringLiteral("ID"))->asInteger());
  reportLeftOut(PERFIL->fieldByName(QStringLiteral("USUARIO"))->asString().trimmed());
}

// Before anything is saved, the user learns which of the picked user's rights he could
// not hand on.
void TfrmCadUsuario::reportLeftOut(const QString& picked) {
  // The rights the copy skipped; an empty list means everything was copied and no message is
  // shown.
  const QStringList& leftOut = permissions_->LeftOutOfCopy();
  if (leftOut.isEmpty()) return;
  pf::messageBox(QStringLiteral("Algumas permissões de %1 não foram copiadas porque você não pode "
                                "concedê-las; elas continuam como estavam neste cadastro:\n\n%2")
                     .arg(picked, leftOut.join(u'\n')),
                 QStringLiteral("Atenção!"), pf::MsgKind::Warning, {pf::MsgButton::Ok});
}

// TreeLoaded is reset and the old nodes are removed so the build starts from an empty tree rather
// than adding to the previous one.
void TfrmCadUsuario::reloadTree(int rightsOf) {
  permissions_->TreeLoaded = false;
  VirtualTree->clearNodes();
  permissions_->BuildPermissionTree();
  permissions_->LoadPermissions(rightsOf);
}

// The unique_ptr destroys the form when ShowModal returns or throws.
void ExecuteUserEditor(bool inserting, QWidget* owner) {
  auto editor = std::make_unique<TfrmCadUsuario>(owner);
  editor->InsertMode = inserting;
  editor->ShowModal();
}
