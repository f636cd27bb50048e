/*
 * Implements the find window's life cycle. Execute checks the dataset, builds a window of the
 * given class, hands it the dataset through Prepare, runs it modally and restores the dataset
 * before returning. Prepare records the caller's ordering, and the first show records the starting
 * ID and parses the field list. A close with any result but Accepted moves the dataset back to the
 * start ID in done. RestoreDataSet, called from Execute and again from the destructor, puts the
 * ordering back and reopens the dataset only once, guarded by restored_.
 */
#include "CmFindForm.h"

#include "ActiveDataSetOwner.h"
#include "CmSearch.h"

#include "platform/Errors.h"
#include "platform/ExceptionHook.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// A double click that comes within this many milliseconds of a grid title click is taken as part
// of that title click, not as the choice of a row.
constexpr int kTitleClickMs = 500;

QImage standardGlyph(QStyle::StandardPixmap which) {
  return QApplication::style()->standardIcon(which).pixmap(24, 24).toImage();
}

// Null when the dataset has no field named ID; callers then have no ID to locate by.
pf::Field* idField(const pf::DataSet& dataSet) { return dataSet.findField(QStringLiteral("ID")); }

// The ID of the record a dataset is on (for a closed framework dataset: the one it was
// on when it closed); -1 without one.
int currentId(const pf::DataSet* dataSet) {
  if (!dataSet) return -1;
  // A framework dataset reports its own current ID, which also covers the closed case; any other
  // dataset must be open and have a non-null ID field.
  if (const auto* cm = qobject_cast<const TCmDataSet*>(dataSet)) return cm->CurrentID();
  const pf::Field* id = dataSet->active() ? idField(*dataSet) : nullptr;
  return id && !id->isNull() ? id->asInteger() : -1;
}

}  // namespace

// The grid starts as the only widget in pnlClient's column layout, and ClientLayout lets
// descendants add panels around it. btCad stays hidden until Prepare receives a registration form
// class.
TClsFindForm::TClsFindForm(QWidget* owner)
    : TClsForm(owner),
      pnlLeft(new QFrame(ClientArea())),
      btOk(new TCmButton(QStringLiteral("&OK"), pnlLeft)),
      btCancel(new TCmButton(QStringLiteral("&Fechar"), pnlLeft)),
      btCad(new TCmButton(QStringLiteral("&Cadastrar"), pnlLeft)),
      pnlClient(new QWidget(ClientArea())),
      grdBrowse(new TCmDBGrid(pnlClient)),
      Source(new pf::DataSource(this)),
      CmStatusBar1(new TCmStatusBar(this)),
      CmTimer(new TCmTimer(this)),
      clientLayout_(new QVBoxLayout(pnlClient)) {
  setObjectName(QStringLiteral("ClsFindForm"));
  setSizeable(true);
  resize(640, 420);
  pnlLeft->setObjectName(QStringLiteral("pnlLeft"));
  btOk->setObjectName(QStringLiteral("btOk"));
  btCancel->setObjectName(QStringLiteral("btCancel"));
  btCad->setObjectName(QStringLiteral("btCad"));
  pnlClient->setObjectName(QStringLiteral("pnlClient"));
  grdBrowse->setObjectName(QStringLiteral("grdBrowse"));
  Source->setObjectName(QStringLiteral("Source"));
  CmStatusBar1->setObjectName(QStringLiteral("CmStatusBar1"));
  CmTimer->setObjectName(QStringLiteral("CmTimer"));

  pnlLeft->setFixedWidth(66);
  QFont bold = pnlLeft->font();
  bold.setBold(true);
  pnlLeft->setFont(bold);
  btOk->setGlyph(standardGlyph(QStyle::SP_DialogApplyButton));
  btCancel->setGlyph(standardGlyph(QStyle::SP_DialogCloseButton));
  btCad->setGlyph(standardGlyph(QStyle::SP_FileDialogNewFolder));
  auto* buttons = new QVBoxLayout(pnlLeft);
  buttons->setContentsMargins(1, 2, 1, 2);
  buttons->setSpacing(2);
  for (TCmButton* b : {btOk, btCancel, btCad}) {
    b->setFixedSize(64, 40);
    b->setGlyphLayout(TButtonLayout::blGlyphTop);
    b->setFlat(true);
    b->setXPEffect(true);
    buttons->addWidget(b);
  }
  buttons->addStretch(1);
  btCad->hide();

  grdBrowse->setReadOnly(true);
  grdBrowse->setOptions(TGridOption::dgTitles | TGridOption::dgColumnResize |
                        TGridOption::dgColLines | TGridOption::dgRowLines |
                        TGridOption::dgRowSelect | TGridOption::dgAlwaysShowSelection);
  grdBrowse->setRowAlternate(true);
  grdBrowse->setRowAlternateColor(QColor(0xEA, 0xEA, 0xEA));
  grdBrowse->setMyRowHeight(17);
  grdBrowse->CommonProperties().setOwnerCommands(TOwnerCommand::ocDoControl |
                                                 TOwnerCommand::ocInverseBehave);
  grdBrowse->setDataSource(Source);
  grdBrowse->setActiveOrderBy(true);
  Source->setAutoEdit(false);
  clientLayout_->setContentsMargins(0, 0, 0, 0);
  clientLayout_->setSpacing(2);
  clientLayout_->addWidget(grdBrowse, 1);

  auto* body = new QHBoxLayout(ClientArea());
  body->setContentsMargins(2, 2, 2, 2);
  body->setSpacing(2);
  body->addWidget(pnlClient, 1);
  body->addWidget(pnlLeft);

  CmStatusBar1->setSizeGripEnabled(false);
  CmStatusBar1->setHintPanelIndex(-1);
  CmStatusBar1->AddPanel(200, QStringLiteral("Tecle Ctrl+Enter para confirmar"));
  RootLayout()->addWidget(CmStatusBar1);

  // Each title click restarts this single-shot timer; while it runs, grdBrowseDblClick ignores
  // double clicks.
  CmTimer->setInterval(kTitleClickMs);
  CmTimer->setSingleShot(true);
  grdBrowse->OnTitleClick = [this](TCmDBGrid&, TCmColumn&) { CmTimer->start(); };
  grdBrowse->OnDblClick = [this](TCmDBGrid&) { grdBrowseDblClick(); };
  connect(btOk, &QAbstractButton::clicked, this, [this] { pf::guarded([this] { btOkClick(); }); });
  connect(btCancel, &QAbstractButton::clicked, this,
          [this] { pf::guarded([this] { btCancelClick(); }); });
  connect(btCad, &QAbstractButton::clicked, this,
          [this] { pf::guarded([this] { btCadClick(); }); });
  setCancelButton(btCancel);
}

// RestoreDataSet does nothing here if Execute already ran it; otherwise it runs while the form's
// members still exist.
TClsFindForm::~TClsFindForm() {
  pf::guarded([this] { RestoreDataSet(); });
  // The grid's link goes before the data source.
  grdBrowse->setDataSource(nullptr);
}

// Throws pf::Error when the dataset is not a TCmDataSet, or when formClass is not this class or a
// descendant; a null formClass means TClsFindForm itself. The unique_ptr frees the window both on
// return and on a throw. RestoreDataSet runs right after the modal loop, so the caller's dataset
// is reordered and reopened before Execute returns.
bool TClsFindForm::Execute(pf::DataSet* dataSet, const QString& fields, const QString& caption,
                           const QMetaObject* formClass, const QMetaObject* registrationFormClass) {
  auto* cmDataSet = qobject_cast<TCmDataSet*>(dataSet);
  if (!cmDataSet) throw pf::Error(QStringLiteral("LocateForm needs CmDataSet"));
  std::unique_ptr<TClsFindForm> form =
      CreateFormAs<TClsFindForm>(formClass ? formClass : &TClsFindForm::staticMetaObject);
  if (!form) throw pf::Error(QStringLiteral("Not a find window class"));
  form->setCaption(caption);
  form->Prepare(cmDataSet, fields, registrationFormClass);
  const bool confirmed = form->ShowModal() == QDialog::Accepted;
  form->RestoreDataSet();
  return confirmed;
}

// savedOrderBy_ is taken before the window runs, so RestoreDataSet can put back whatever ordering
// the dataset had, however it changes meanwhile.
void TClsFindForm::Prepare(TCmDataSet* dataSet, const QString& fields,
                           const QMetaObject* registrationFormClass) {
  dataSet_ = dataSet;
  savedOrderBy_ = dataSet ? dataSet->OrderByFields() : QString();
  Source->setDataSet(dataSet);
  fields_ = fields;
  registrationFormClass_ = registrationFormClass;
  btCad->setVisible(registrationFormClass != nullptr);
}

// FormShow runs only on the first show; later shows keep the start ID already taken.
void TClsFindForm::showEvent(QShowEvent* event) {
  TClsForm::showEvent(event);
  if (shown_) return;
  shown_ = true;
  pf::guarded([this] { FormShow(); });
}

// startId_ and the parsed field list are set only here, so an override that skips this leaves
// StartID at -1 and FieldList empty.
void TClsFindForm::FormShow() {
  startId_ = dataSet_ ? dataSet_->CurrentID() : -1;
  const TFieldListText list = ParseFieldList(fields_);
  fieldList_ = list.Fields;
  excludeMode_ = list.ExcludeMode;
}

void TClsFindForm::btOkClick() { done(QDialog::Accepted); }

// The move back happens before done, which then finds the dataset already on the start ID and does
// not move it again.
void TClsFindForm::btCancelClick() {
  if (dataSet_) dataSet_->setCurrentID(startId_);
  done(QDialog::Rejected);
}

// Runs the registration form modally; if that form edits a dataset, the ID it ends on counts as
// the new record. The browsed dataset is then reopened and placed on that ID, or else back on the
// ID it was on. Example: the list is on ID 12 and the form ends on ID 40, so locate(ID, 40) puts
// the list on 40; if the form ends with no record, locate(ID, 12) runs instead.
void TClsFindForm::btCadClick() {
  if (!registrationFormClass_) return;
  int registered = -1;
  {
    std::unique_ptr<TClsForm> form = CreateForm(registrationFormClass_, this);
    form->ShowModal();
    const auto* owner = dynamic_cast<const ActiveDataSetOwner*>(form.get());
    registered = currentId(owner ? owner->ActiveDataSet() : nullptr);
  }
  pf::DataSet* browsed = BrowsedDataSet();
  if (!browsed) return;
  const int before = currentId(browsed);
  browsed->close();
  browsed->open();
  // Without an ID field there is nothing to position by, so the list stays where open leaves it.
  if (!idField(*browsed)) return;
  if (registered >= 0 && browsed->locate(QStringLiteral("ID"), registered, pf::LocateOptions()))
    return;
  // Nothing registered: the list stays on the record it was on.
  if (before >= 0) browsed->locate(QStringLiteral("ID"), before, pf::LocateOptions());
}

void TClsFindForm::grdBrowseDblClick() {
  // The second click of a title click is no choice of a row.
  if (TitleJustClicked()) return;
  const pf::DataSet* browsed = BrowsedDataSet();
  // A missing, closed or empty list cancels instead of confirming, so a double click confirms only
  // when there is a row to choose.
  if (!browsed || !browsed->active() || browsed->isEmpty())
    btCancel->click();
  else
    btOk->click();
}

// Ctrl+Enter, on the main or the keypad key, confirms from any control, as the status bar says;
// every other key gets the form's usual handling.
bool TClsFindForm::KeyDown(QKeyEvent* event) {
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  if (enter && (event->modifiers() & Qt::ControlModifier)) {
    btOk->click();
    return true;
  }
  return TClsForm::KeyDown(event);
}

// Example: the start ID is 7 and the user moves to 9 and presses Esc; the result is Rejected, so
// the dataset goes back to 7 before the window closes.
void TClsFindForm::done(int result) {
  // Stored before the base done runs, so FormClose can read it through closingResult.
  closingResult_ = result;
  // Every way out but "&OK" (the close button too) puts the caller back where it was.
  if (result != QDialog::Accepted && shown_ && dataSet_ && dataSet_->CurrentID() != startId_)
    dataSet_->setCurrentID(startId_);
  TClsForm::done(result);
}

// Reopens the dataset so the restored ordering takes effect, then places it on chosenId_ if a
// descendant set one, else on the ID it held before the reopen. Reading CurrentID back decides
// whether the move to chosenId_ worked. Example: chosenId_ 55 is not found after the reopen, so
// CurrentID differs and the dataset goes to the earlier ID, say 30.
void TClsFindForm::RestoreDataSet() {
  if (restored_) return;
  restored_ = true;
  TCmDataSet* ds = dataSet_;
  if (!ds) return;
  ds->setOrderByFields(savedOrderBy_);
  // A closed dataset, or one without an ID, gets only the ordering back; there is no position to
  // carry across a reopen.
  if (!ds->active() || !idField(*ds)) return;
  const int id = ds->CurrentID();
  ds->close();
  ds->open();
  if (chosenId_ >= 0) {
    ds->setCurrentID(chosenId_);
    if (ds->CurrentID() == chosenId_) return;
  }
  ds->setCurrentID(id);
}
