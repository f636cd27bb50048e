/*
 * Runs the search window over its own query. On show it copies the caller's database, transaction,
 * select text and order, opens the query and builds one input column per grid column. SetUpColumns
 * gives each field the looks of the caller's field of the same name and rebuilds columnList_. That
 * list maps input columns to fields, both for SearchTypedTexts and for the bold highlight. Arrow
 * keys in the input move the query's row, while Enter and Ctrl+Enter click "&Próximo >>" and
 * "&OK". On an accepted close the caller's dataset moves to the chosen ID.
 */
#include "CmSqlSearchForm.h"

#include "CmSearchFiltersForm.h"

#include "platform/Errors.h"
#include "platform/ExceptionHook.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>

// Makes one pass and remembers the opening quote; nothing changes until the same character comes
// again. For select a from t where b = 'x "y' only the words outside the single quotes change,
// because a double quote inside them opens nothing. After an unclosed quote the rest is left as
// typed.
QString UpperCaseSelect(const QString& text) {
  QString out = text;
  QChar quote;
  for (QChar& c : out) {
    if (!quote.isNull()) {
      if (c == quote) quote = QChar();
    } else if (c == u'\'' || c == u'"') {
      quote = c;
    } else {
      c = c.toUpper();
    }
  }
  return out;
}

namespace {

// Only these types take the caller's display format in SetUpColumns.
bool isFloat(const pf::Field& field) {
  const pf::FieldType type = field.dataType();
  return type == pf::FieldType::Float || type == pf::FieldType::Currency ||
         type == pf::FieldType::BCD;
}

}  // namespace

TClsSqlSearchForm::TClsSqlSearchForm(QWidget* owner)
    : TClsFindForm(owner),
      CmButton1(new TCmButton(QStringLiteral("Fil&trar"), pnlLeft)),
      pnlInput(new QWidget(pnlClient)),
      Label1(new QLabel(pnlInput)),
      grdInput(new TSearchInputGrid(pnlInput)),
      pnlSearchButtons(new QWidget(pnlInput)),
      btClear(new TCmButton(QStringLiteral("&Limpar"), pnlSearchButtons)),
      CmButton2(new TCmButton(QStringLiteral("<< &Anterior"), pnlSearchButtons)),
      btLocate(new TCmButton(QStringLiteral("&Próximo >>"), pnlSearchButtons)),
      pnlMessage(new TSearchMessageLine(pnlClient)),
      Query(new TCmDataSet(this)) {
  setObjectName(QStringLiteral("ClsSqlSearchForm"));
  CmButton1->setObjectName(QStringLiteral("CmButton1"));
  pnlInput->setObjectName(QStringLiteral("pnlInput"));
  Label1->setObjectName(QStringLiteral("Label1"));
  grdInput->setObjectName(QStringLiteral("grdInput"));
  pnlSearchButtons->setObjectName(QStringLiteral("pnlSearchButtons"));
  btClear->setObjectName(QStringLiteral("btClear"));
  CmButton2->setObjectName(QStringLiteral("CmButton2"));
  btLocate->setObjectName(QStringLiteral("btLocate"));
  Query->setObjectName(QStringLiteral("Query"));
  Label1->setText(QStringLiteral(
      "Digite os desejados nas respectivas colunas e clique em 'Próximo' ou 'Anterior'"));

  // "Fil&trar" goes above "&Cadastrar".
  CmButton1->setFixedSize(64, 40);
  CmButton1->setGlyphLayout(TButtonLayout::blGlyphTop);
  CmButton1->setFlat(true);
  CmButton1->setXPEffect(true);
  CmButton1->setGlyph(
      QApplication::style()->standardIcon(QStyle::SP_FileDialogContentsView).pixmap(24).toImage());
  // Placed just above btCad when pnlLeft's layout is a QVBoxLayout; with any other layout the
  // button is not put in a layout.
  if (auto* column = qobject_cast<QVBoxLayout*>(pnlLeft->layout()))
    column->insertWidget(column->indexOf(btCad), CmButton1);

  auto* buttons = new QHBoxLayout(pnlSearchButtons);
  buttons->setContentsMargins(0, 0, 0, 0);
  buttons->addWidget(btClear);
  buttons->addStretch(1);
  buttons->addWidget(CmButton2);
  buttons->addWidget(btLocate);
  for (TCmButton* b : {btClear, CmButton2, btLocate}) {
    b->setFixedSize(96, 24);
    // Tab passes these buttons by, so the keyboard stays in the input grid; a click still focuses
    // them.
    b->setFocusPolicy(Qt::ClickFocus);
  }
  auto* input = new QVBoxLayout(pnlInput);
  input->setContentsMargins(0, 0, 0, 0);
  input->setSpacing(2);
  input->addWidget(Label1);
  input->addWidget(grdInput);
  input->addWidget(pnlSearchButtons);
  // The input panel goes above the record grid at index 0, and the message line goes last, under
  // the grid.
  ClientLayout()->insertWidget(0, pnlInput);
  ClientLayout()->addWidget(pnlMessage);

  // Every open of Query first copies the caller's parameters, so a select with parameters opens
  // with the caller's values.
  Query->beforeOpen = [this](pf::DataSet&) { copyParams(); };
  // After the grid changes its order, the fields and columnList_ are set up again.
  grdBrowse->OnAfterOrderBy = [this](TCmDBGrid&) { SetUpColumns(); };
  // The highlight refers to grdInput and columnList_, which is why the destructor removes it.
  grdBrowse->setCellHighlight(TypedTextHighlight(grdInput, &columnList_));

  connect(CmButton1, &QAbstractButton::clicked, this,
          [this] { pf::guarded([this] { CmButton1Click(); }); });
  connect(btLocate, &QAbstractButton::clicked, this, [this] { btLocateClick(); });
  connect(CmButton2, &QAbstractButton::clicked, this, [this] { CmButton2Click(); });
  connect(btClear, &QAbstractButton::clicked, this, [this] { btClearClick(); });
  connect(grdInput, &TSearchInputGrid::ArrowKey, this,
          [this](bool down) { pf::guarded([&] { moveBy(down ? 1 : -1); }); });
  connect(grdInput, &TSearchInputGrid::EnterKey, this, [this] { btLocate->click(); });
  connect(grdInput, &TSearchInputGrid::CtrlEnterKey, this, [this] { btOk->click(); });
  // Each edit repaints the grid, so the bold runs follow the typed text at once.
  connect(grdInput, &TSearchInputGrid::TextChanged, grdBrowse->viewport(),
          qOverload<>(&QWidget::update));
  connect(grdInput, &TSearchInputGrid::ColumnSelected, this,
          [this](int col) { inputColumnSelected(col); });
}

// Drops the highlight, which refers to this form's members, before those members are destroyed.
TClsSqlSearchForm::~TClsSqlSearchForm() { grdBrowse->setCellHighlight(nullptr); }

void TClsSqlSearchForm::FormShow() {
  TClsFindForm::FormShow();
  // Read before the query opens; a hidden input panel skips building the input columns.
  const bool input = !pnlInput->isHidden();
  TCmDataSet* caller = DataSet();
  // Without a caller nothing is opened, and the grid keeps whatever it showed before.
  if (!caller) return;
  // Closed first, so a second show reopens it with the caller's current SQL, order and parameters.
  Query->close();
  Query->setDatabase(caller->database());
  Query->setTransaction(caller->transaction());
  Query->setSelectSql(UpperCaseSelect(caller->selectSql()));
  Query->setOrderByFields(caller->OrderByFields());
  Query->open();
  Source->setDataSet(Query);
  // Runs after the source points at Query, so the grid's columns come from Query's fields.
  SetUpColumns();
  if (input) {
    const TCmDBGridColumns& columns = grdBrowse->Columns();
    grdInput->setColCount(columns.Count());
    for (int i = 0; i < columns.Count(); ++i) {
      // Input column i takes the width and title of grid column i, so each typed cell lines up
      // under its grid column.
      grdInput->setColWidths(i, grdBrowse->columnWidth(i));
      grdInput->setCells(i, 0, columns[i]->TitleCaption());
    }
    // The click empties the texts, focuses the input and hides the message.
    btClear->click();
  }
}

void TClsSqlSearchForm::copyParams() {
  const TCmDataSet* caller = DataSet();
  if (!caller) return;
  try {
    // Parameters are copied by position. Any failure is replaced by one generic error thrown from
    // beforeOpen, so the open fails with that message.
    for (int i = 0; i < caller->paramCount(); ++i) Query->setParam(i, caller->param(i));
  } catch (...) {
    throw pf::Error(QStringLiteral("Erro interno - Favor entrar em contato com a KelvoSolutions"));
  }
}

void TClsSqlSearchForm::SetUpColumns() {
  const TCmDataSet* caller = DataSet();
  for (int i = 0; i < Query->fieldCount(); ++i) {
    pf::Field* field = Query->fields(i);
    const pf::Field* own = caller ? caller->findField(field->fieldName()) : nullptr;
    if (!own) {
      field->setVisible(false);
    } else {
      field->onGetText = own->onGetText;
      field->setDisplayWidth(own->displayWidth());
      field->setDisplayLabel(own->displayLabel());
      field->setVisible(own->visible());
      field->setEditMask(own->editMask());
      if (isFloat(*field)) field->setDisplayFormat(own->displayFormat());
    }
    // A non-empty FieldList decides visibility over the caller's choice: a field shows when listed
    // XOR ExcludeMode. With FieldList {NOME}, NOME alone shows when ExcludeMode is false and NOME
    // alone hides when it is true.
    if (!FieldList().isEmpty())
      field->setVisible(FieldList().contains(field->fieldName(), Qt::CaseInsensitive) !=
                        ExcludeMode());
  }
  grdBrowse->Columns().RebuildColumns();
  // Entry n is the field of the n-th visible grid column, in grid order; the search and the
  // highlight both read it.
  columnList_.clear();
  const TCmDBGridColumns& columns = grdBrowse->Columns();
  for (int i = 0; i < columns.Count(); ++i)
    if (columns[i]->Visible()) columnList_ << columns[i]->FieldName();
  grdBrowse->viewport()->update();
}

void TClsSqlSearchForm::btClearClick() {
  grdInput->ClearTexts();
  grdInput->FocusInput();
  pnlMessage->HideMessage();
  grdBrowse->viewport()->update();
}

void TClsSqlSearchForm::btLocateClick() { search(true); }

void TClsSqlSearchForm::CmButton2Click() { search(false); }

void TClsSqlSearchForm::search(bool forward) {
  // Hidden first, so a failed or empty search leaves no message from an earlier one.
  pnlMessage->HideMessage();
  TSearchOutcome outcome = TSearchOutcome::soNothingTyped;
  // The command does nothing when it fails.
  try {
    outcome = SearchTypedTexts(*Query, *grdInput, columnList_, forward);
  } catch (...) {
    // Any error is swallowed, and the message line stays hidden.
    return;
  }
  // With nothing typed, nothing is shown, scrolled or refocused.
  if (outcome == TSearchOutcome::soNothingTyped) return;
  pnlMessage->ShowOutcome(outcome, forward);
  // The message line makes the grid shorter, so the current row is brought back into view.
  KeepCurrentRowInView(*grdBrowse);
  grdInput->FocusInput();
  grdBrowse->viewport()->update();
}

void TClsSqlSearchForm::moveBy(int distance) {
  // With the query closed the keys do nothing.
  if (Query->active()) Query->moveBy(distance);
}

void TClsSqlSearchForm::inputColumnSelected(int col) {
  // A column outside the grid's range is ignored.
  if (col >= 0 && col < grdBrowse->Columns().Count()) grdBrowse->setSelectedIndex(col);
}

void TClsSqlSearchForm::locateCaller() {
  TCmDataSet* caller = DataSet();
  // Both datasets must be open.
  if (!caller || !caller->active() || !Query->active()) return;
  const pf::Field* id = Query->findField(QStringLiteral("ID"));
  // Both datasets need an ID field, and Query needs a current record.
  if (!id || !caller->findField(QStringLiteral("ID")) || Query->isEmpty()) return;
  // A record registered here is not among the caller's rows until it is reopened.
  if (!caller->locate(QStringLiteral("ID"), id->asInteger(), pf::LocateOptions()))
    setChosenID(id->asInteger());
}

void TClsSqlSearchForm::btOkClick() {
  // The base handling runs first, then the caller is moved to the chosen record.
  TClsFindForm::btOkClick();
  locateCaller();
}

void TClsSqlSearchForm::btCadClick() {
  TClsFindForm::btCadClick();
  // Registering can change the fields, so columns and columnList_ are set up again.
  SetUpColumns();
}

void TClsSqlSearchForm::CmButton1Click() {
  TClsSqlSearchFiltersForm* builder = TClsSqlSearchFiltersForm::Instance();
  builder->Attach(Query);
  // A cancelled builder leaves the columns as they were.
  if (builder->ShowModal() == QDialog::Rejected) return;
  SetUpColumns();
}

void TClsSqlSearchForm::FormClose(TCloseAction& action) {
  TClsFindForm::FormClose(action);
  // Only an accepted close moves the caller. The filter builder, if one exists, is detached from
  // Query either way.
  if (closingResult() == QDialog::Accepted) locateCaller();
  if (TClsSqlSearchFiltersForm* builder = TClsSqlSearchFiltersForm::Existing())
    builder->Attach(nullptr);
}

bool TClsSqlSearchForm::KeyDown(QKeyEvent* event) {
  // Returns false before the find form sees the key, so keys typed into a cell stay with the
  // cell's own handling.
  if (grdInput->InputFocused()) return false;
  return TClsFindForm::KeyDown(event);
}
