#include "CmNavChildDBForm.h"

#include "CmLogHistory.h"

#include "controls/CmButtons.h"
#include "controls/CmCommon.h"
#include "platform/Dialogs.h"
#include "platform/ExceptionHook.h"

#include <QAction>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QMenu>
#include <QScopedValueRollback>
#include <QStyle>
#include <QVBoxLayout>

namespace {

constexpr int kButtonWidth = 64;
constexpr int kButtonHeight = 40;
constexpr int kColumnWidth = 66;
// Where the column's buttons stand as laid out: "Sai&r" below the hidden "&Opções".
constexpr int kCancelTop = TClsNavChildDBForm::kButtonStep;
constexpr int kCloseTop = 3 * TClsNavChildDBForm::kButtonStep;

TCmButton* makeButton(const QString& name, const QString& caption, QStyle::StandardPixmap glyph,
                      QWidget* parent) {
  auto* button = new TCmButton(caption, parent);
  button->setObjectName(name);
  button->setGlyph(button->style()->standardIcon(glyph).pixmap(16).toImage());
  button->setGlyphLayout(TButtonLayout::blGlyphTop);
  button->setFixedSize(kButtonWidth, kButtonHeight);
  button->setFlat(true);
  button->setXPEffect(true);
  return button;
}

// The column's captions are set in the tool bar's bold font; where the font in use is wider
// than the button, the caption's font gets smaller until it fits.
void fitCaption(TCmButton* button) {
  QString caption = button->text();
  caption.remove(u'&');
  QFont font = button->font();
  while (font.pointSizeF() > 6 &&
         QFontMetrics(font).horizontalAdvance(caption) > button->width() - 6)
    font.setPointSizeF(font.pointSizeF() - 0.5);
  button->setFont(font);
}

bool editing(pf::DataSetState state) {
  return state == pf::DataSetState::Edit || state == pf::DataSetState::Insert;
}

}  // namespace

void TClsAreaChildDataLink::dataSetChanged() {
  pf::DataLink::dataSetChanged();
  form_.resumeEditing();
}

TClsNavChildDBForm::TClsNavChildDBForm(QWidget* owner)
    : TClsSpockDBForm(owner),
      bvlVertButtons(new QFrame(pnlButtons)),
      bbtOk(makeButton(QStringLiteral("bbtOk"), QStringLiteral("&Adicionar"),
                       QStyle::SP_DialogSaveButton, pnlButtons)),
      bbtCancel(makeButton(QStringLiteral("bbtCancel"), QStringLiteral("&Cancelar"),
                           QStyle::SP_DialogCancelButton, pnlButtons)),
      pnlDelete(new QWidget(pnlButtons)),
      bbtDelete(makeButton(QStringLiteral("bbtDelete"), QStringLiteral("&Excluir"),
                           QStyle::SP_TrashIcon, pnlDelete)),
      HistricodoRegistro1(new QAction(QStringLiteral("Histórico do Registro..."), this)),
      childLink_(std::make_unique<TClsAreaChildDataLink>(*this)) {
  // The tool panel fills the form: the descendant's controls on the left, the command
  // column on the right.
  RootLayout()->removeWidget(ClientArea());
  RootLayout()->setStretchFactor(Tool, 1);
  Tool->setMinimumHeight(0);
  Tool->setMaximumHeight(QWIDGETSIZE_MAX);
  bvlSepTool->hide();
  auto* tool = qobject_cast<QHBoxLayout*>(Tool->layout());
  delete tool->takeAt(0);  // the stretch before the buttons
  tool->insertWidget(0, ClientArea(), 1);
  QFont plain = ClientArea()->font();
  plain.setBold(false);
  ClientArea()->setFont(plain);

  // The column: from the top "&Adicionar", "&Cancelar", "&Opções" (hidden) and "Sai&r";
  // "&Excluir" at the bottom.
  delete pnlButtons->layout();
  pnlButtons->setFixedWidth(kColumnWidth);
  bvlVertButtons->setObjectName(QStringLiteral("bvlVertButtons"));
  bvlVertButtons->setFrameShape(QFrame::VLine);
  bvlVertButtons->setFrameShadow(QFrame::Sunken);
  bvlVertButtons->setFixedWidth(kColumnWidth - kButtonWidth);
  auto* commands = new QWidget(pnlButtons);
  commands->setObjectName(QStringLiteral("pnlCommands"));
  commands->setFixedSize(kButtonWidth, kOptionsTop + kButtonHeight);
  for (TCmButton* b : {bbtOk, bbtCancel, bbtOptions, bbtClose}) {
    b->setParent(commands);
    b->setFixedSize(kButtonWidth, kButtonHeight);
  }
  bbtOptions->setGlyphLayout(TButtonLayout::blGlyphTop);
  bbtClose->setGlyphLayout(TButtonLayout::blGlyphTop);
  bbtClose->setGlyph(style()->standardIcon(QStyle::SP_DialogCloseButton).pixmap(16).toImage());
  bbtOk->move(0, 0);
  bbtCancel->move(0, kCancelTop);
  bbtOptions->move(0, kOptionsTop);
  bbtClose->move(0, kCloseTop);
  bbtOptions->hide();
  pnlDelete->setObjectName(QStringLiteral("pnlDelete"));
  auto* deleteBox = new QVBoxLayout(pnlDelete);
  deleteBox->setContentsMargins(0, 0, 0, 0);
  deleteBox->addWidget(bbtDelete);
  auto* column = new QVBoxLayout;
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(commands);
  column->addStretch(1);
  column->addWidget(pnlDelete);
  auto* buttons = new QHBoxLayout(pnlButtons);
  buttons->setContentsMargins(0, 0, 0, 0);
  buttons->setSpacing(0);
  buttons->addWidget(bvlVertButtons);
  buttons->addLayout(column);
  for (TCmButton* b : {bbtOk, bbtCancel, bbtClose, bbtDelete}) fitCaption(b);
  AddBaseControl(bbtOk, bbtOptions);
  AddBaseControl(bbtCancel, bbtOptions);
  AddBaseControl(bbtDelete);

  HistricodoRegistro1->setObjectName(QStringLiteral("HistricodoRegistro1"));
  HistricodoRegistro1->setShortcut(QKeySequence(Qt::Key_F6));
  AddShortcutItem(HistricodoRegistro1);

  connect(bbtOk, &QAbstractButton::clicked, this,
          [this] { pf::guarded([this] { bbtOkClick(); }); });
  connect(bbtCancel, &QAbstractButton::clicked, this,
          [this] { pf::guarded([this] { bbtCancelClick(); }); });
  connect(bbtDelete, &QAbstractButton::clicked, this,
          [this] { pf::guarded([this] { bbtDeleteClick(); }); });
  connect(HistricodoRegistro1, &QAction::triggered, this,
          [this] { pf::guarded([this] { HistricodoRegistro1Click(); }); });
  // The opening of the data ends in browse state, unheard by the link while Busy.
  connect(this, &TClsSpockDBForm::SecondaryDataSetsOpened, this, [this] { resumeEditing(); });

  // On the owner's transaction; the owner commits.
  if (TClsSpockDBForm* form = OwnerForm()) {
    setActiveTransaction(form->ActiveTransaction());
    setLogOwner(form);
  }
  SetDisableSpock(true);
  setAllowCommit_RollBack(false);
}

TClsNavChildDBForm::~TClsNavChildDBForm() {
  // The link must not call back into a form being destroyed.
  childLink_.reset();
}

TClsSpockDBForm* TClsNavChildDBForm::OwnerForm() const {
  return qobject_cast<TClsSpockDBForm*>(parentWidget());
}

// ---- overrides --------------------------------------------------------------------

void TClsNavChildDBForm::SetDisableSpock(bool value) {
  TClsSpockDBForm::SetDisableSpock(value);
  // Measured from the laid-out places, so switching back and forth never lays "Sai&r"
  // over "&Cancelar".
  bbtClose->move(bbtClose->x(), value ? bbtOptions->y() : bbtOk->y() + (kCloseTop - kCancelTop));
}

void TClsNavChildDBForm::SetCaptions(const QString& sing, const QString& plur,
                                     TKelvoGender gender) {
  TClsSpockDBForm::SetCaptions(sing, plur, gender);
  const bool female = GenderCad == TKelvoGender::gnFemale;
  setControlHint(bbtClose, QStringLiteral("Abandonar|Sai do cadastro de ") + CaptionPlur);
  setControlHint(bbtCancel, QStringLiteral("Cancelar|Cancela a operação"));
  setControlHint(bbtOk, (female ? QStringLiteral("Gravar Registro|Grava os dados na ")
                                : QStringLiteral("Gravar Registro|Grava os dados no ")) +
                            CaptionSing);
  setControlHint(bbtDelete, (female ? QStringLiteral("Excluir Registro|Exclui a ")
                                    : QStringLiteral("Excluir Registro|Exclui o ")) +
                                CaptionSing + QStringLiteral(" atual <Ctrl+E>"));
}

void TClsNavChildDBForm::CheckKeyField(QWidget* keyControl, QWidget* returnControl, bool autoPost) {
  // Leaving a key edit by clicking Cancel skips the check.
  if (focusWidget() == bbtCancel) return;
  TClsSpockDBForm::CheckKeyField(keyControl, returnControl, autoPost);
}

void TClsNavChildDBForm::SetActiveDataSource(pf::DataSource* value) {
  TClsSpockDBForm::SetActiveDataSource(value);
  childLink_->setDataSource(value);
}

void TClsNavChildDBForm::FormClose(TCloseAction& action) {
  // Closing the datasets must not start new items.
  setDataOpened(false);
  TClsSpockDBForm::FormClose(action);
  if (action == TCloseAction::caHide || action == TCloseAction::caFree) CancelRecord();
}

// ---- always editing ---------------------------------------------------------------

void TClsNavChildDBForm::resumeEditing() {
  pf::DataSet* dataSet = GetActiveDataSet();
  if (!dataSet || Busy() || !DataOpened()) return;
  if (dataSet->state() == pf::DataSetState::Edit && !dataSet->modified() && !refreshing_) {
    // A move ends the edit first, which resumes it, and then moves on: the untouched
    // edit must not be carried to another record. It starts again on the current one.
    pf::guarded([dataSet] { dataSet->cancel(); });
    return;
  }
  if (dataSet->state() != pf::DataSetState::Browse) return;
  // This runs inside the dataset's own post, cancel or scroll: a failure here goes to
  // the handler and does not undo what the dataset has done.
  pf::guarded([this, dataSet] {
    if (dataSet->isEmpty())
      ResumeInsert();
    else
      ResumeEdit();
  });
}

bool TClsNavChildDBForm::prepareResume() {
  pf::DataSet* dataSet = GetActiveDataSet();
  if (refreshing_ || !dataSet || dataSet->state() != pf::DataSetState::Browse) return false;
  const pf::Field* id = dataSet->findField(QStringLiteral("ID"));
  if (id && id->asInteger() > 0) {
    const QScopedValueRollback refreshing(refreshing_, true);
    try {
      dataSet->refresh();
    } catch (...) {
      // The item is edited as it was read.
    }
  }
  return true;
}

void TClsNavChildDBForm::enterEditMode() {
  if (editing(State())) SetAreaActive(true);
}

void TClsNavChildDBForm::ResumeInsert() {
  if (!prepareResume()) return;
  NewRecord();
  enterEditMode();
}

void TClsNavChildDBForm::ResumeEdit() {
  if (!prepareResume()) return;
  EditRecord();
  enterEditMode();
}

// ---- commands ---------------------------------------------------------------------

void TClsNavChildDBForm::bbtOkClick() {
  if (!GetActiveDataSet() || !AreaActive() || !editing(State())) return;
  setEnabledEvaluate(true);
  try {
    SaveRecord();
    NewRecord();
  } catch (...) {
    setEnabledEvaluate(false);
    throw;
  }
  setEnabledEvaluate(false);
}

void TClsNavChildDBForm::bbtCancelClick() {
  if (!GetActiveDataSet() || !AreaActive() || !editing(State())) return;
  if (pf::confirmDefaultNo(QStringLiteral("Deseja realmente cancelar as alterações?")))
    CancelRecord();
}

void TClsNavChildDBForm::bbtDeleteClick() {
  if (!pf::confirmDefaultNo(QStringLiteral("Deseja realmente excluir este registro?"),
                            pf::MsgIcon::Stop))
    return;
  // An item not stored yet has nothing to delete: it is dropped without a log line.
  if (State() == pf::DataSetState::Insert)
    CancelRecord();
  else
    DeleteRecord();
}

void TClsNavChildDBForm::HistricodoRegistro1Click() {
  pf::DataSet* dataSet = GetActiveDataSet();
  if (!dataSet || !dataSet->active()) return;
  // The items' lines are logged under the owner's record: its history holds them.
  TClsSpockDBForm* owner = OwnerForm();
  pf::DataSet* logged = owner ? owner->GetActiveDataSet() : dataSet;
  const pf::Field* id =
      logged && logged->active() ? logged->findField(QStringLiteral("ID")) : nullptr;
  if (id && id->asInteger() >= 1)
    TClsLogHistory::Execute((owner ? owner : this)->objectName(), id->asInteger());
}
