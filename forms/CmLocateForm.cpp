/*
 * Builds the locate window on top of the find form: a row of text inputs above the browse grid,
 * Clear, Previous and Next buttons, and a message line below. SetUpColumns decides which grid
 * columns are shown and fills columnList_, so that input column n searches field columnList_[n]. A
 * search runs SearchTypedTexts on the caller's dataset, reports the outcome in pnlMessage and
 * keeps the current row in view. FormShow runs SetUpColumns and then clears the inputs; each new
 * order-by in the grid runs SetUpColumns again.
 */
#include "CmLocateForm.h"

#include "platform/ExceptionHook.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

TClsLocateForm::TClsLocateForm(QWidget* owner)
    : TClsFindForm(owner),
      pnlTop(new QWidget(pnlClient)),
      Label1(new QLabel(pnlTop)),
      grdInput(new TSearchInputGrid(pnlTop)),
      pnlButtons(new QWidget(pnlClient)),
      btClear(new TCmButton(QStringLiteral("&Limpar"), pnlButtons)),
      CmButton1(new TCmButton(QStringLiteral("<< &Anterior"), pnlButtons)),
      btLocate(new TCmButton(QStringLiteral("&Próximo >>"), pnlButtons)),
      pnlMessage(new TSearchMessageLine(pnlClient)) {
  setObjectName(QStringLiteral("ClsLocateForm"));
  pnlTop->setObjectName(QStringLiteral("pnlTop"));
  Label1->setObjectName(QStringLiteral("Label1"));
  grdInput->setObjectName(QStringLiteral("grdInput"));
  pnlButtons->setObjectName(QStringLiteral("pnlButtons"));
  btClear->setObjectName(QStringLiteral("btClear"));
  CmButton1->setObjectName(QStringLiteral("CmButton1"));
  btLocate->setObjectName(QStringLiteral("btLocate"));
  Label1->setText(QStringLiteral(
      "Digite os desejados nas respectivas colunas e clique em 'Próximo' ou 'Anterior'"));

  auto* top = new QVBoxLayout(pnlTop);
  top->setContentsMargins(0, 0, 0, 0);
  top->setSpacing(2);
  top->addWidget(Label1);
  top->addWidget(grdInput);
  auto* buttons = new QHBoxLayout(pnlButtons);
  buttons->setContentsMargins(0, 0, 0, 0);
  buttons->addWidget(btClear);
  buttons->addStretch(1);
  buttons->addWidget(CmButton1);
  buttons->addWidget(btLocate);
  for (TCmButton* b : {btClear, CmButton1, btLocate}) b->setFixedSize(96, 24);
  // Tab never lands on Clear; it can only be clicked.
  btClear->setFocusPolicy(Qt::ClickFocus);
  // One default button: Enter outside the input searches forward.
  btLocate->setDefault(true);
  // The inputs and buttons go above whatever the find form already put in its client layout, and
  // the message line goes below it.
  ClientLayout()->insertWidget(0, pnlTop);
  ClientLayout()->insertWidget(1, pnlButtons);
  ClientLayout()->addWidget(pnlMessage);

  grdBrowse->setReadOnly(false);
  grdBrowse->setCanHideColumns(false);
  grdBrowse->setCanMoveColumns(false);
  // The highlight gets the address of columnList_, so each later rebuild of the list reaches it
  // without another call.
  grdBrowse->setCellHighlight(TypedTextHighlight(grdInput, &columnList_));
  // Each new order-by in the grid sets the input columns, their widths and their titles again.
  grdBrowse->OnAfterOrderBy = [this](TCmDBGrid&) { SetUpColumns(); };

  connect(btLocate, &QAbstractButton::clicked, this, [this] { btLocateClick(); });
  connect(CmButton1, &QAbstractButton::clicked, this, [this] { CmButton1Click(); });
  connect(btClear, &QAbstractButton::clicked, this, [this] { btClearClick(); });
  // Up and Down in an input move the dataset's current row by one.
  connect(grdInput, &TSearchInputGrid::ArrowKey, this,
          [this](bool down) { pf::guarded([&] { moveBy(down ? 1 : -1); }); });
  connect(grdInput, &TSearchInputGrid::EnterKey, this, [this] { btLocate->click(); });
  // Typing repaints the grid so that the highlight follows the typed text.
  connect(grdInput, &TSearchInputGrid::TextChanged, grdBrowse->viewport(),
          qOverload<>(&QWidget::update));
  connect(grdInput, &TSearchInputGrid::ColumnSelected, this,
          [this](int col) { inputColumnSelected(col); });
}

// The highlight refers to this form's columnList_, which is destroyed before the base class
// deletes grdBrowse, so it is removed first.
TClsLocateForm::~TClsLocateForm() { grdBrowse->setCellHighlight(nullptr); }

void TClsLocateForm::FormShow() {
  TClsFindForm::FormShow();
  SetUpColumns();
  // Runs after SetUpColumns, so the cleared input grid already has its final columns.
  btClear->click();
}

// With a field list, a column is shown when being named differs from ExcludeMode: for the list
// "NOME;CPF" only those two are shown, and for "@NOME;CPF" all columns but those two are shown.
// Only shown, listed columns go into columnList_. Without a field list the shown columns are only
// counted, columnList_ stays empty, and the second loop sets no widths or titles.
void TClsLocateForm::SetUpColumns() {
  columnList_.clear();
  TCmDBGridColumns& columns = grdBrowse->Columns();
  int inputs = 0;
  for (int i = 0; i < columns.Count(); ++i) {
    TCmColumn* column = columns[i];
    if (!FieldList().isEmpty()) {
      const bool named = FieldList().contains(column->FieldName(), Qt::CaseInsensitive);
      column->setVisible(named != ExcludeMode());
      if (column->Visible()) columnList_ << column->FieldName();
    } else if (column->Visible()) {
      ++inputs;
    }
  }
  grdInput->setColCount(FieldList().isEmpty() ? inputs : static_cast<int>(columnList_.size()));
  for (int i = 0; i < columns.Count(); ++i) {
    const TCmColumn* column = columns[i];
    // n is the field's place in columnList_, so input column n takes the width of browse column i
    // and its title.
    const qsizetype n = columnList_.indexOf(column->FieldName());
    if (n < 0) continue;
    grdInput->setColWidths(static_cast<int>(n), grdBrowse->columnWidth(i));
    grdInput->setCells(static_cast<int>(n), 0, column->TitleCaption());
  }
  grdBrowse->viewport()->update();
}

void TClsLocateForm::btClearClick() {
  grdInput->ClearTexts();
  pnlMessage->HideMessage();
  grdBrowse->viewport()->update();
}

void TClsLocateForm::btLocateClick() { search(true); }

void TClsLocateForm::CmButton1Click() { search(false); }

void TClsLocateForm::search(bool forward) {
  pnlMessage->HideMessage();
  // With no dataset nothing is searched, and the message shows the nothing-typed outcome.
  TSearchOutcome outcome = TSearchOutcome::soNothingTyped;
  // The command does nothing when it fails.
  try {
    if (DataSet()) outcome = SearchTypedTexts(*DataSet(), *grdInput, columnList_, forward);
  } catch (...) {
    return;
  }
  pnlMessage->ShowOutcome(outcome, forward);
  KeepCurrentRowInView(*grdBrowse);
  grdBrowse->viewport()->update();
}

void TClsLocateForm::moveBy(int distance) {
  // An inactive or missing dataset ignores the move.
  if (DataSet() && DataSet()->active()) DataSet()->moveBy(distance);
}

void TClsLocateForm::inputColumnSelected(int col) {
  // Column numbers that have no field, for example any column while columnList_ is empty, select
  // nothing.
  if (col < 0 || col >= columnList_.size()) return;
  if (const TCmColumn* column = grdBrowse->Columns().ColumnByField(columnList_[col]))
    grdBrowse->setSelectedIndex(column->Index());
}

bool TClsLocateForm::KeyDown(QKeyEvent* event) {
  // While an input has focus, the form's key handling steps aside so that the input grid itself
  // gets Enter and the arrows.
  if (grdInput->InputFocused()) return false;
  return TClsFindForm::KeyDown(event);
}

TLookUpFunction LocateLookUpFunction() {
  return [](pf::DataSet* dataSet, const QString& showFields, const QString& caption,
            const QMetaObject* formClass, const QVariant&) {
    // The QVariant argument is not used.
    TClsFindForm::Execute(dataSet, showFields, caption,
                          formClass ? formClass : &TClsLocateForm::staticMetaObject);
  };
}
