/*
 * Runs the search-conditions window as one shared instance: the field list on the left mirrors the
 * entries of a TSqlSearchFilters built from the attached dataset, the middle group edits the
 * chosen field's kind and values, and the right list shows one description per active condition.
 * Control contents reach the filter store through storeFilter on radio clicks, on focus leaving an
 * input and on "&Adicionar"; loadFilter moves a stored filter back into the controls. The
 * updating_ flag is raised around programmatic changes so the list and radio handlers skip the
 * signals those changes emit. "&OK" writes the joined conditions into the dataset's select text
 * and reopens the dataset.
 */
#include "CmSearchFiltersForm.h"

#include "data/CmDataSet.h"
#include "platform/ExceptionHook.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// QPointer becomes null by itself when the window is deleted, so Instance builds a new one after
// that.
QPointer<TClsSqlSearchFiltersForm> theInstance;

// Post routine for QCoreApplication's teardown; when the window is already gone the QPointer is
// null and the delete does nothing.
void releaseInstance() { delete theInstance.data(); }

// A disabled input takes the application's button face as its background in every colour group, so
// it looks unavailable whatever the focus state; an enabled one takes the normal base colour.
void setInputColour(QWidget* input, bool enabled) {
  QPalette palette = input->palette();
  const QPalette::ColorRole face = enabled ? QPalette::Base : QPalette::Button;
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
    palette.setColor(group, QPalette::Base, QApplication::palette().color(QPalette::Active, face));
  input->setPalette(palette);
  input->setEnabled(enabled);
}

QLabel* caption(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  return label;
}

}  // namespace

// The child widgets are created and parented in the initialiser list, so the layouts below only
// place them; the Clear at the end leaves no dataset, no field chosen, the criteria disabled and
// no radio checked.
TClsSqlSearchFiltersForm::TClsSqlSearchFiltersForm(QWidget* owner)
    : TClsForm(owner),
      lbFields(new TCmListBox(ClientArea())),
      gbCriteria(new QGroupBox(QStringLiteral("Critérios do campo"), ClientArea())),
      rbRange(new TCmRadioButton(gbCriteria)),
      edtMin(new QLineEdit(gbCriteria)),
      le(new QLabel(QStringLiteral("e"), gbCriteria)),
      lMenorQue(new QLabel(QStringLiteral("Menor que"), gbCriteria)),
      edtMax(new QLineEdit(gbCriteria)),
      rbEqual(new TCmRadioButton(gbCriteria)),
      rbLike(new TCmRadioButton(gbCriteria)),
      rbNotEqual(new TCmRadioButton(gbCriteria)),
      mmEqualVals(new TCmMemo(gbCriteria)),
      CmLabel2(new QLabel(gbCriteria)),
      CmButton1(new TCmButton(QStringLiteral("&Adicionar"), ClientArea())),
      CmButton2(new TCmButton(QStringLiteral("&Remover"), ClientArea())),
      lbFilters(new TCmListBox(ClientArea())),
      mmDescr(new TCmMemo(ClientArea())),
      bbtOk(new TCmButton(QStringLiteral("&OK"), ClientArea())),
      bbtCancel(new TCmButton(QStringLiteral("&Cancelar"), ClientArea())) {
  setObjectName(QStringLiteral("ClsSqlSearchFiltersForm"));
  setWindowTitle(QStringLiteral("Condições de Procura"));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint);

  const auto name = [](QObject* o, const char* n) { o->setObjectName(QLatin1String(n)); };
  name(lbFields, "lbFields");
  name(gbCriteria, "gbCriteria");
  name(rbRange, "rbRange");
  name(edtMin, "edtMin");
  name(le, "le");
  name(lMenorQue, "lMenorQue");
  name(edtMax, "edtMax");
  name(rbEqual, "rbEqual");
  name(rbLike, "rbLike");
  name(rbNotEqual, "rbNotEqual");
  name(mmEqualVals, "mmEqualVals");
  name(CmLabel2, "CmLabel2");
  name(CmButton1, "CmButton1");
  name(CmButton2, "CmButton2");
  name(lbFilters, "lbFilters");
  name(mmDescr, "mmDescr");
  name(bbtOk, "bbtOk");
  name(bbtCancel, "bbtCancel");

  rbRange->setText(QStringLiteral("&Maior que"));
  rbEqual->setText(QStringLiteral("&Igual a"));
  rbLike->setText(QStringLiteral("Contém"));
  rbNotEqual->setText(QStringLiteral("Diferente de"));
  CmLabel2->setText(QStringLiteral(
      "Informe ao lado uma lista de valores para o critéirio de busca selecionado acima"));
  CmLabel2->setWordWrap(true);
  CmLabel2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  mmDescr->setReadOnly(true);
  mmEqualVals->setTabChangesFocus(true);
  edtMin->setFixedWidth(62);
  edtMax->setFixedWidth(62);
  const QStyle* style = QApplication::style();
  bbtOk->setGlyph(style->standardIcon(QStyle::SP_DialogOkButton).pixmap(16).toImage());
  bbtCancel->setGlyph(style->standardIcon(QStyle::SP_DialogCancelButton).pixmap(16).toImage());
  CmButton1->setGlyph(style->standardIcon(QStyle::SP_ArrowRight).pixmap(16).toImage());
  CmButton2->setGlyph(style->standardIcon(QStyle::SP_ArrowLeft).pixmap(16).toImage());
  for (TCmButton* b : {CmButton1, CmButton2, bbtOk, bbtCancel}) b->setFixedSize(86, 24);

  // Criteria: the range on the first line, the value list beside the other three.
  auto* criteria = new QGridLayout(gbCriteria);
  criteria->setContentsMargins(6, 4, 6, 6);
  criteria->setHorizontalSpacing(4);
  criteria->setVerticalSpacing(2);
  auto* range = new QHBoxLayout;
  range->setSpacing(3);
  range->addWidget(rbRange);
  range->addWidget(edtMin);
  range->addWidget(le);
  range->addWidget(lMenorQue);
  range->addWidget(edtMax);
  range->addStretch(1);
  criteria->addLayout(range, 0, 0, 1, 3);
  criteria->addWidget(rbEqual, 1, 0);
  criteria->addWidget(rbLike, 2, 0);
  criteria->addWidget(rbNotEqual, 3, 0);
  criteria->addWidget(CmLabel2, 4, 0);
  criteria->addWidget(mmEqualVals, 1, 1, 4, 2);
  criteria->setColumnStretch(1, 1);
  CmLabel2->setFixedWidth(128);
  QFont small = CmLabel2->font();
  small.setPointSizeF(small.pointSizeF() * 0.85);
  CmLabel2->setFont(small);

  auto* fields = new QVBoxLayout;
  fields->setSpacing(2);
  fields->addWidget(caption(QStringLiteral("Lista de campos"), ClientArea()));
  fields->addWidget(lbFields, 1);
  lbFields->setFixedWidth(118);

  auto* commands = new QHBoxLayout;
  commands->addStretch(1);
  commands->addWidget(CmButton1);
  commands->addWidget(CmButton2);
  auto* middle = new QVBoxLayout;
  middle->setSpacing(4);
  middle->addWidget(gbCriteria, 1);
  middle->addLayout(commands);

  auto* selected = new QVBoxLayout;
  selected->setSpacing(2);
  selected->addWidget(caption(QStringLiteral("Critérios selecionados"), ClientArea()));
  selected->addWidget(lbFilters, 1);
  selected->addWidget(mmDescr);
  mmDescr->setFixedHeight(44);
  lbFilters->setFixedWidth(172);
  mmDescr->setFixedWidth(172);

  auto* body = new QHBoxLayout;
  body->setSpacing(6);
  body->addLayout(fields);
  body->addLayout(middle, 1);
  body->addLayout(selected);

  auto* bottom = new QHBoxLayout;
  bottom->addStretch(1);
  bottom->addWidget(bbtOk);
  bottom->addWidget(bbtCancel);

  auto* root = new QVBoxLayout(ClientArea());
  root->setContentsMargins(6, 6, 6, 6);
  root->setSpacing(6);
  root->addLayout(body, 1);
  root->addLayout(bottom);
  resize(660, 250);

  // Leaving any of these three inputs stores their contents through eventFilter, so typed values
  // reach the filter whenever the focus leaves them, not only through the buttons.
  for (QWidget* input : {static_cast<QWidget*>(edtMin), static_cast<QWidget*>(edtMax),
                         static_cast<QWidget*>(mmEqualVals)})
    input->installEventFilter(this);
  // Each radio passes itself so criterionClicked can tell "Contém" apart from the other three.
  for (TCmRadioButton* rb : {rbRange, rbEqual, rbLike, rbNotEqual})
    connect(rb, &QAbstractButton::clicked, this,
            [this, rb] { pf::guarded([&] { criterionClicked(rb); }); });
  connect(lbFields, &QListWidget::currentRowChanged, this,
          [this] { pf::guarded([this] { lbFieldsClick(); }); });
  // Both signals are needed: itemClicked reloads a line clicked while it is already current, which
  // fires no row change, and currentRowChanged follows keyboard moves.
  connect(lbFilters, &QListWidget::itemClicked, this,
          [this] { pf::guarded([this] { lbFiltersClick(); }); });
  connect(lbFilters, &QListWidget::currentRowChanged, this,
          [this] { pf::guarded([this] { lbFiltersClick(); }); });
  connect(CmButton1, &QAbstractButton::clicked, this,
          [this] { pf::guarded([this] { CmButton1Click(); }); });
  connect(CmButton2, &QAbstractButton::clicked, this,
          [this] { pf::guarded([this] { CmButton2Click(); }); });
  connect(bbtOk, &QAbstractButton::clicked, this,
          [this] { pf::guarded([this] { bbtOkClick(); }); });
  connect(bbtCancel, &QAbstractButton::clicked, this, [this] { done(QDialog::Rejected); });
  setCancelButton(bbtCancel);
  Clear();
}

TClsSqlSearchFiltersForm::~TClsSqlSearchFiltersForm() = default;

TClsSqlSearchFiltersForm* TClsSqlSearchFiltersForm::Instance() {
  if (!theInstance) {
    theInstance = new TClsSqlSearchFiltersForm;
    // Owned by the application: it goes when the application does.
    theInstance->setAttribute(Qt::WA_QuitOnClose, false);
    // Keeps the post routine registered once even when the window is deleted and created again.
    static bool routineAdded = false;
    if (!routineAdded) {
      qAddPostRoutine(releaseInstance);
      routineAdded = true;
    }
  }
  return theInstance;
}

TClsSqlSearchFiltersForm* TClsSqlSearchFiltersForm::Existing() { return theInstance; }

void TClsSqlSearchFiltersForm::Attach(TCmDataSet* dataSet) {
  // A dataset deleted meanwhile leaves nothing to keep.
  if (dataSet != dataSet_.data() || filters_.DataSet() != dataSet) Clear();
  // A dataset already attached on both sides skipped the Clear above and returns here, keeping its
  // conditions and lists; null ends with the window cleared.
  if (!dataSet || filters_.DataSet() == dataSet) return;
  dataSet_ = dataSet;
  filters_.Attach(dataSet);
  const QScopedValueRollback updating(updating_, true);
  // Field rows are added in filter order, so a row number is a filter index, which selectedField
  // relies on; updating_ keeps lbFieldsClick out while the list fills.
  for (int i = 0; i < filters_.Count(); ++i) lbFields->addItem(filters_.Caption(i));
}

void TClsSqlSearchFiltersForm::Clear() {
  // The flag stays raised for the whole reset, so clearing lbFields and lbFilters runs no handler;
  // the rollback restores its previous value afterwards.
  const QScopedValueRollback updating(updating_, true);
  filters_.Clear();
  dataSet_ = nullptr;
  filterText_.clear();
  lbFields->clear();
  lbFilters->clear();
  mmDescr->clear();
  emptyInputs();
  enableInputs(fkNone);
  enableCriteria(false);
  checkKind(fkNone);
}

void TClsSqlSearchFiltersForm::showEvent(QShowEvent* event) {
  // Lowers the flag as the window shows, so the handlers act on what the user does from then on,
  // whatever value it held before.
  updating_ = false;
  TClsForm::showEvent(event);
}

bool TClsSqlSearchFiltersForm::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusOut &&
      (watched == edtMin || watched == edtMax || watched == mmEqualVals))
    pf::guarded([&] { inputLeft(static_cast<QWidget*>(watched)); });
  // The focus event is only observed, never consumed, so the inputs still handle it themselves.
  return TClsForm::eventFilter(watched, event);
}

int TClsSqlSearchFiltersForm::selectedField() const {
  const int row = lbFields->currentRow();
  // -1 both for no current row and for a row outside the filters, so callers need test only for a
  // negative index.
  return row >= 0 && row < filters_.Count() ? row : -1;
}

int TClsSqlSearchFiltersForm::checkedKind() const {
  if (rbRange->isChecked()) return fkRange;
  if (rbEqual->isChecked()) return fkEqual;
  if (rbNotEqual->isChecked()) return fkDifferent;
  if (rbLike->isChecked()) return fkContains;
  return fkNone;
}

void TClsSqlSearchFiltersForm::checkKind(int kind) {
  // Radio buttons of one group uncheck only through another one, or without the group.
  for (TCmRadioButton* rb : {rbRange, rbEqual, rbLike, rbNotEqual}) {
    rb->setAutoExclusive(false);
    rb->setChecked(false);
  }
  // fkNone or any unknown kind leaves all four unchecked, which works only because exclusivity
  // stays off until the loop below.
  switch (kind) {
    case fkEqual: rbEqual->setChecked(true); break;
    case fkDifferent: rbNotEqual->setChecked(true); break;
    case fkRange: rbRange->setChecked(true); break;
    case fkContains: rbLike->setChecked(true); break;
    default: break;
  }
  for (TCmRadioButton* rb : {rbRange, rbEqual, rbLike, rbNotEqual}) rb->setAutoExclusive(true);
}

void TClsSqlSearchFiltersForm::enableInputs(int kind) {
  // The memo serves the three list kinds, the two edits only the range; fkNone disables all three.
  const bool list = kind == fkEqual || kind == fkDifferent || kind == fkContains;
  setInputColour(mmEqualVals, list);
  setInputColour(edtMin, kind == fkRange);
  setInputColour(edtMax, kind == fkRange);
}

void TClsSqlSearchFiltersForm::emptyInputs() {
  edtMin->clear();
  edtMax->clear();
  mmEqualVals->clear();
}

void TClsSqlSearchFiltersForm::enableCriteria(bool on) {
  for (QWidget* w : {static_cast<QWidget*>(rbRange), static_cast<QWidget*>(rbEqual),
                     static_cast<QWidget*>(rbLike), static_cast<QWidget*>(rbNotEqual),
                     static_cast<QWidget*>(le), static_cast<QWidget*>(lMenorQue)})
    w->setEnabled(on);
}

void TClsSqlSearchFiltersForm::loadFilter(int index) {
  if (index < 0) return;
  const QScopedValueRollback updating(updating_, true);
  const TFieldFilter& filter = filters_.Filter(index);
  checkKind(filter.Kind);
  // Emptied before filling so no value of the previously shown field remains; a list {"SP", "RJ"}
  // shows as two memo lines, and a missing range bound shows as an empty edit through value().
  emptyInputs();
  enableInputs(filter.Kind);
  if (filter.Kind == fkRange) {
    edtMin->setText(filter.Values.value(0));
    edtMax->setText(filter.Values.value(1));
  } else if (filter.Kind != fkNone) {
    mmEqualVals->setPlainText(filter.Values.join(u'\n'));
  }
}

QStringList TClsSqlSearchFiltersForm::memoLines() const {
  const QString text = mmEqualVals->toPlainText();
  // An empty memo gives no values rather than one empty line, since splitting an empty text yields
  // a single empty string.
  if (text.isEmpty()) return {};
  // "a\nb\n" splits into a, b and an empty text, and only that one trailing empty text is dropped
  // below.
  QStringList lines = text.split(u'\n');
  // A closing line break starts no line of its own.
  if (lines.last().isEmpty()) lines.removeLast();
  return lines;
}

void TClsSqlSearchFiltersForm::storeFilter(int index) {
  if (index < 0) return;
  const QScopedValueRollback updating(updating_, true);
  // Values follow the checked kind, not the stored one: a range takes both edits even when empty,
  // a list kind takes the memo lines, and no checked kind stores an empty list, which Store turns
  // into an inactive fkNone filter.
  const int kind = checkedKind();
  QStringList values;
  if (kind == fkRange)
    values = {edtMin->text(), edtMax->text()};
  else if (kind != fkNone)
    values = memoLines();
  filters_.Store(index, kind, values);
}

// Picking "&Maior que", "&Igual a" or "Diferente de" starts the field over: inputs emptied, filter
// reset to inactive and its description line removed, then the empty inputs stored. "Contém" skips
// the reset, so a value list typed under another list kind is kept as texts to look for.
void TClsSqlSearchFiltersForm::criterionClicked(TCmRadioButton* button) {
  enableInputs(checkedKind());
  const int index = selectedField();
  if (index < 0) return;
  if (!updating_ && button != rbLike) {
    emptyInputs();
    filters_.Reset(index);
    rebuildDescriptions();
  }
  storeFilter(index);
}

void TClsSqlSearchFiltersForm::inputLeft(QWidget* input) {
  if (input == mmEqualVals) {
    QStringList lines = memoLines();
    // Blank or whitespace-only lines are dropped, e.g. "a\n  \nb" becomes "a\nb"; the memo is
    // rewritten only when that changes its text, so an unchanged memo keeps its cursor and undo
    // history.
    lines.removeIf([](const QString& line) { return line.trimmed().isEmpty(); });
    const QString text = lines.join(u'\n');
    if (text != mmEqualVals->toPlainText()) mmEqualVals->setPlainText(text);
  }
  // Nothing is stored while updating_ is raised, so focus lost during a programmatic change does
  // not overwrite the filter.
  if (!updating_) storeFilter(selectedField());
}

void TClsSqlSearchFiltersForm::lbFieldsClick() {
  const int index = selectedField();
  // Skipped while updating_ is raised, as when lbFiltersClick moves the row itself and loads the
  // filter afterwards.
  if (index < 0 || updating_) return;
  loadFilter(index);
  enableCriteria(true);
}

void TClsSqlSearchFiltersForm::rebuildDescriptions() {
  const QScopedValueRollback updating(updating_, true);
  lbFilters->clear();
  for (const TFilterLine& line : filters_.Descriptions()) {
    auto* item = new QListWidgetItem(line.Text, lbFilters);
    // Each line carries its field index; lbFiltersClick and CmButton2Click read the field from
    // here, not from the line's position.
    item->setData(Qt::UserRole, line.FieldIndex);
  }
}

void TClsSqlSearchFiltersForm::lbFiltersClick() {
  if (updating_) return;
  const QListWidgetItem* item = lbFilters->currentItem();
  if (!item) return;
  mmDescr->setPlainText(item->text());
  const int index = item->data(Qt::UserRole).toInt();
  {
    // The row moves with updating_ raised so lbFieldsClick does not load the same filter a second
    // time.
    const QScopedValueRollback updating(updating_, true);
    lbFields->setCurrentRow(index);
  }
  loadFilter(index);
  enableCriteria(true);
}

void TClsSqlSearchFiltersForm::CmButton1Click() {
  const int index = selectedField();
  if (index < 0) return;
  // Stores the controls first, so "&Adicionar" activates what they show; Add gets the kind and
  // values as Store left them.
  storeFilter(index);
  const TFieldFilter& filter = filters_.Filter(index);
  filters_.Add(index, filter.Kind, filter.Values);
  rebuildDescriptions();
}

void TClsSqlSearchFiltersForm::CmButton2Click() {
  const QListWidgetItem* item = lbFilters->currentItem();
  // A chosen description line decides which field loses its condition; without one, the field
  // selected in lbFields does.
  const int index = item ? item->data(Qt::UserRole).toInt() : selectedField();
  if (index < 0) return;
  filters_.Remove(index);
  rebuildDescriptions();
  // The description memo is cleared only once no line is left.
  if (lbFilters->count() == 0) mmDescr->clear();
}

void TClsSqlSearchFiltersForm::bbtOkClick() {
  TCmDataSet* query = dataSet_;
  if (!query) {
    // Without a dataset there is nothing to filter; the window just closes as accepted.
    done(QDialog::Accepted);
    return;
  }
  // Kept so the dataset can return to it when the conditioned text fails to open.
  const QString select = query->selectSql();
  // A value that does not convert ends here, with the dataset untouched.
  filterText_ = filters_.FilterText(select);
  // The dataset is closed before its select text changes and opened again to apply it.
  query->close();
  query->setSelectSql(SelectWithConditions(select, filterText_));
  try {
    query->open();
  } catch (...) {
    // The conditions the database refuses are not kept: the list comes back as it was.
    const std::exception_ptr error = std::current_exception();
    query->setSelectSql(select);
    // Reopening with the old text goes through pf::guarded; the error rethrown afterwards is the
    // one the conditioned open raised, and done is never reached, so the window stays open.
    pf::guarded([query] { query->open(); });
    std::rethrow_exception(error);
  }
  done(QDialog::Accepted);
}
