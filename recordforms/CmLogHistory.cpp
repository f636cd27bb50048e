/*
 * Shows one record's change-log entries in a modal dialog. TClsLogHistory builds a read-only
 * dataset over USUARIO_LOG joined to USUARIO and binds it, through a data source, to
 * TLogHistoryGrid, which draws a fixed column of panels over the rows. FormShow opens the query in
 * the dialog's own transaction, from ShowModal or from the first show event. closeLog closes the
 * dataset and rolls the transaction back, from FormClose and from the destructor. Calculated
 * fields give each row the author's full name and the log text with its bar separators turned into
 * line breaks.
 */
#include "CmLogHistory.h"

#include "data/CmDataSet.h"
#include "login/CmDBDataModule.h"
#include "platform/Errors.h"
#include "platform/ExceptionHook.h"
#include "platform/Transaction.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

// ---- TLogHistoryGrid ----------------------------------------------------------------

TLogHistoryGrid::TLogHistoryGrid(QWidget* parent)
    : QFrame(parent), scrollBar_(new QScrollBar(Qt::Vertical, this)) {
  setFrameShape(QFrame::StyledPanel);
  setFrameShadow(QFrame::Sunken);
  // The panels stack in a column on the left and the grid's own scroll bar stands on the right;
  // the margins of 1 keep both inside the sunken frame.
  auto* outer = new QHBoxLayout(this);
  outer->setContentsMargins(1, 1, 1, 1);
  outer->setSpacing(0);
  auto* column = new QVBoxLayout;
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  outer->addLayout(column, 1);
  scrollBar_->setObjectName(QStringLiteral("sbDBCtrlGrid"));
  outer->addWidget(scrollBar_);

  // The grey palette is given to each panel's head bar, so the date, time and author stand apart
  // from the log text.
  QPalette bar = palette();
  bar.setColor(QPalette::Window, QColor(0xc0, 0xc0, 0xc0));
  // The number of panels is fixed at kRowCount: scrolling refills these same widgets and never
  // creates more.
  for (int i = 0; i < kRowCount; ++i) {
    TLogHistoryPanel& p = panels_[static_cast<size_t>(i)];
    p.panel = new QFrame(this);
    p.panel->setObjectName(QStringLiteral("pnlPanel%1").arg(i));
    p.panel->setFrameShape(QFrame::Box);
    p.panel->setFrameShadow(QFrame::Plain);
    p.panel->setMinimumHeight(kPanelHeight);
    QSizePolicy policy = p.panel->sizePolicy();
    // Hidden panels keep their space in the layout, so a history of two entries leaves its two
    // panels at their normal height instead of stretching them over the grid.
    policy.setRetainSizeWhenHidden(true);
    policy.setVerticalPolicy(QSizePolicy::Expanding);
    p.panel->setSizePolicy(policy);
    auto* inPanel = new QVBoxLayout(p.panel);
    inPanel->setContentsMargins(1, 1, 1, 1);
    inPanel->setSpacing(0);

    auto* head = new QFrame(p.panel);
    head->setObjectName(QStringLiteral("pnlBar%1").arg(i));
    head->setAutoFillBackground(true);
    head->setPalette(bar);
    auto* headLayout = new QHBoxLayout(head);
    headLayout->setContentsMargins(4, 1, 4, 1);
    headLayout->setSpacing(12);
    p.lblDATA = new QLabel(head);
    p.lblDATA->setObjectName(QStringLiteral("lblDATA"));
    p.lblHORA = new QLabel(head);
    p.lblHORA->setObjectName(QStringLiteral("lblHORA"));
    p.lblNOME_COMPLETO = new QLabel(head);
    p.lblNOME_COMPLETO->setObjectName(QStringLiteral("lblNOME_COMPLETO"));
    for (QLabel* label : {p.lblDATA, p.lblHORA, p.lblNOME_COMPLETO}) {
      QFont bold = label->font();
      bold.setBold(true);
      label->setFont(bold);
      headLayout->addWidget(label);
    }
    headLayout->addStretch(1);
    inPanel->addWidget(head);

    p.memLOG = new QPlainTextEdit(p.panel);
    p.memLOG->setObjectName(QStringLiteral("memLOG"));
    p.memLOG->setReadOnly(true);
    p.memLOG->setFrameShape(QFrame::NoFrame);
    // With the bar always shown, the wrap width stays the same whether or not the text needs
    // scrolling.
    p.memLOG->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    p.memLOG->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // The wheel over a memo that has nothing to scroll turns the grid's records.
    p.memLOG->viewport()->installEventFilter(this);
    inPanel->addWidget(p.memLOG, 1);
    column->addWidget(p.panel, 1);
  }
  // One step moves one record and a page moves a full set of panels. With 12 rows the range set by
  // refresh is 0..7, and a page jumps 5.
  scrollBar_->setSingleStep(1);
  scrollBar_->setPageStep(kRowCount);
  connect(scrollBar_, &QScrollBar::valueChanged, this, [this] { fillPanels(); });
  // No data source is set yet, so this clears and hides every panel.
  refresh();
}

int TLogHistoryGrid::TopRow() const { return scrollBar_->value(); }

void TLogHistoryGrid::setTopRow(int row) { scrollBar_->setValue(row); }

void TLogHistoryGrid::refresh() {
  const pf::DataSet* data = dataSet();
  // A missing or closed dataset counts as zero rows.
  const int rows = data && data->active() ? data->viewRowCount() : 0;
  // setRange may clamp the value and emit valueChanged; blocking it makes fillPanels run just
  // once, below.
  const QSignalBlocker quiet(scrollBar_);
  // With 3 rows the range is 0..0; with 12 rows it is 0..7, so the last top row shows rows 7 to
  // 11.
  scrollBar_->setRange(0, std::max(0, rows - kRowCount));
  fillPanels();
}

void TLogHistoryGrid::fillPanels() {
  pf::DataSet* data = dataSet();
  const int rows = data && data->active() ? data->viewRowCount() : 0;
  for (int i = 0; i < kRowCount; ++i) {
    const TLogHistoryPanel& p = panels_[static_cast<size_t>(i)];
    // Panel i shows record TopRow()+i; panels past the last record are emptied and hidden.
    const int row = scrollBar_->value() + i;
    if (row >= rows) {
      for (QLabel* label : {p.lblDATA, p.lblHORA, p.lblNOME_COMPLETO}) label->clear();
      p.memLOG->clear();
      p.panel->setVisible(false);
      continue;
    }
    // The field reads below take the values of `row` while `read` is alive.
    const pf::ActiveRow read(*data, row);
    p.lblDATA->setText(data->fieldByName(QStringLiteral("DATA"))->displayText());
    p.lblHORA->setText(data->fieldByName(QStringLiteral("HORA"))->displayText());
    p.lblNOME_COMPLETO->setText(data->fieldByName(QStringLiteral("NOME_COMPLETO"))->asString());
    QString log = data->fieldByName(QStringLiteral("calcLOG"))->asString();
    // calcLOG holds "\r\n" breaks, which are turned into "\n" for the editor.
    // "Nome:Ana>>Bia\r\nIdade:>>30." becomes two lines.
    p.memLOG->setPlainText(log.replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    p.panel->setVisible(true);
  }
}

void TLogHistoryGrid::wheelEvent(QWheelEvent* event) {
  // One wheel notch is 120. Turning the wheel away gives a positive y and moves the top row up;
  // deltas under 120 give 0 steps and are dropped. setValue keeps the row inside the range.
  const int steps = event->angleDelta().y() / 120;
  if (steps != 0) setTopRow(TopRow() - steps);
  // The event is accepted even when it moved nothing, so it does not reach the parent.
  event->accept();
}

bool TLogHistoryGrid::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Wheel) {
    // The filter sits on the memo's viewport, whose parent is the memo itself.
    auto* memo = qobject_cast<QPlainTextEdit*>(watched->parent());
    // A maximum of 0 means the text fits, so the wheel turns the records. Otherwise the memo
    // scrolls its own text.
    if (memo && memo->verticalScrollBar()->maximum() == 0) {
      wheelEvent(static_cast<QWheelEvent*>(event));
      // Returning true keeps the memo from also handling the wheel.
      return true;
    }
  }
  return QFrame::eventFilter(watched, event);
}

// ---- TClsLogHistory -----------------------------------------------------------------

TClsLogHistory::TClsLogHistory(QWidget* owner)
    : TClsCustomDialog(owner),
      ActiveTransaction(new pf::Transaction(this)),
      USUARIO_LOG(new TCmDataSet(this)),
      dsUSUARIO_LOG(new pf::DataSource(this)),
      DBCtrlGrid(new TLogHistoryGrid(pnArea)) {
  setObjectName(QStringLiteral("ClsLogHistory"));
  setCaption(QStringLiteral("Histórico do Registro"));
  setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setSizeable(true);
  // Only OK is left, and it just accepts.
  btnCancel->hide();
  connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });

  ActiveTransaction->setObjectName(QStringLiteral("ActiveTransaction"));
  // A snapshot, read only. A table-stability ("consistency") transaction would lock
  // USUARIO_LOG and USUARIO against every writer while the window is open.
  ActiveTransaction->setParams(
      {QStringLiteral("read"), QStringLiteral("concurrency"), QStringLiteral("nowait")});
  USUARIO_LOG->setObjectName(QStringLiteral("USUARIO_LOG"));
  USUARIO_LOG->setReadOnly(true);
  if (TClsDBDataModule* module = TClsDBDataModule::Instance()) {
    ActiveTransaction->setDefaultDatabase(module->dbMain);
    USUARIO_LOG->setDatabase(module->dbMain);
  }
  USUARIO_LOG->setTransaction(ActiveTransaction);
  using pf::FieldType;
  // The two name columns come from the joined USUARIO. Their 20 characters each, plus a space, fit
  // the 60 of NOME_COMPLETO.
  const struct {
    const char* name;
    FieldType type;
    int size;
  } columns[] = {{"ID", FieldType::Integer, 0},         {"USUARIOID", FieldType::Integer, 0},
                 {"MODULOID", FieldType::Integer, 0},   {"DATA", FieldType::Date, 0},
                 {"HORA", FieldType::Time, 0},          {"TABLEID", FieldType::Integer, 0},
                 {"FORMNAME", FieldType::String, 128},  {"TELA", FieldType::String, 255},
                 {"LOG", FieldType::String, 255},       {"PRIMEIRO_NOME", FieldType::String, 20},
                 {"ULTIMO_NOME", FieldType::String, 20}};
  for (const auto& c : columns) USUARIO_LOG->addField(QString::fromLatin1(c.name), c.type, c.size);
  USUARIO_LOG->addField(QStringLiteral("NOME_COMPLETO"), FieldType::String, 60,
                        pf::FieldKind::Calculated);
  // Room for every bar of a full LOG turned into a line break.
  USUARIO_LOG->addField(QStringLiteral("calcLOG"), FieldType::String, 510,
                        pf::FieldKind::Calculated);
  // Fills both calculated fields for each record the dataset computes.
  USUARIO_LOG->onCalcFields = [this](pf::DataSet& data) { USUARIO_LOGCalcFields(data); };
  // Gives LOG's text its bars as "\r" breaks, for display and for edit text alike.
  USUARIO_LOG->fieldByName(QStringLiteral("LOG"))->onGetText = [this](pf::Field& field,
                                                                      QString& text, bool display) {
    USUARIO_LOGLOGGetText(field, text, display);
  };
  dsUSUARIO_LOG->setObjectName(QStringLiteral("dsUSUARIO_LOG"));
  dsUSUARIO_LOG->setDataSet(USUARIO_LOG);
  // Without auto edit, the grid cannot put the read-only dataset into edit state.
  dsUSUARIO_LOG->setAutoEdit(false);

  DBCtrlGrid->setObjectName(QStringLiteral("DBCtrlGrid"));
  DBCtrlGrid->setDataSource(dsUSUARIO_LOG);
  // The area takes the base colour, so the gaps around the panels match the text background.
  QPalette window = pnArea->palette();
  window.setColor(QPalette::Window, window.color(QPalette::Base));
  pnArea->setPalette(window);
  pnArea->setAutoFillBackground(true);
  auto* area = new QVBoxLayout(pnArea);
  area->setContentsMargins(0, 0, 0, 0);
  area->addWidget(DBCtrlGrid);
  // Five panels of 76 plus 60 for the rest of the dialog gives a height of 440.
  resize(520, TLogHistoryGrid::kRowCount * TLogHistoryGrid::kPanelHeight + 60);
}

TClsLogHistory::~TClsLogHistory() { closeLog(); }

void TClsLogHistory::Execute(const QString& FormName, int TableID) {
  // The dialog lives on the stack. Its destructor runs closeLog when ShowModal returns, so the
  // snapshot is always rolled back.
  TClsLogHistory form(MainFormReference ? *MainFormReference : nullptr);
  form.FormName = FormName;
  form.TableID = TableID;
  form.ShowModal();
}

QString TClsLogHistory::LogLines(const QString& log, const QString& lineBreak) {
  // Only one leading bar is dropped. "|Nome:Ana>>Bia|Idade:>>30." with "\r\n" gives
  // "Nome:Ana>>Bia\r\nIdade:>>30.", while "||x" gives "\r\nx".
  QString lines = log.startsWith(u'|') ? log.mid(1) : log;
  return lines.replace(u'|', lineBreak);
}

void TClsLogHistory::FormShow() {
  // ShowModal opens the log and then the show event finds opened_ set, so the query runs once per
  // opening.
  if (opened_) return;
  try {
    // A new snapshot starts only when none is running; closeLog rolls it back, so each opening
    // reads the current state.
    if (!ActiveTransaction->inTransaction()) ActiveTransaction->startTransaction();
    // The dataset is closed before its SQL and parameters are replaced.
    USUARIO_LOG->close();
    QString sql = QStringLiteral(
        "select UL.*, U.PRIMEIRO_NOME, U.ULTIMO_NOME from USUARIO_LOG UL  left outer join "
        "USUARIO U on ( U.ID = UL.USUARIOID )  where FORMNAME = :FORMNAME ");
    // With a TableID of 0 or less the clause is left out and every entry of the form is listed.
    if (TableID > 0) sql += QStringLiteral(" and TABLEID = :TABLEID ");
    // The ID orders the entries written within the same second (HORA keeps seconds).
    sql += QStringLiteral(" order by UL.DATA desc, UL.HORA desc, UL.ID desc");
    USUARIO_LOG->setSelectSql(sql);
    USUARIO_LOG->setParam(QStringLiteral("FORMNAME"), FormName);
    // The parameter exists only when the TABLEID clause was added above.
    if (USUARIO_LOG->HasParam(QStringLiteral("TABLEID")))
      USUARIO_LOG->setParam(QStringLiteral("TABLEID"), TableID);
    USUARIO_LOG->open();
    // Goes back to the first panel, which holds the newest entry.
    DBCtrlGrid->setTopRow(0);
    opened_ = true;
  } catch (...) {
    // Nothing is left open before the error goes on; from ShowModal, the dialog then never runs.
    closeLog();
    throw;
  }
}

void TClsLogHistory::FormClose(TCloseAction& action) {
  // Closing the log here lets the next show open it afresh.
  TClsCustomDialog::FormClose(action);
  closeLog();
}

void TClsLogHistory::btnOKClick() { accept(); }

void TClsLogHistory::USUARIO_LOGCalcFields(pf::DataSet& dataSet) {
  dataSet.fieldByName(QStringLiteral("NOME_COMPLETO"))
      ->setAsString(dataSet.fieldByName(QStringLiteral("PRIMEIRO_NOME"))->asString() + u' ' +
                    dataSet.fieldByName(QStringLiteral("ULTIMO_NOME"))->asString());
  dataSet.fieldByName(QStringLiteral("calcLOG"))
      ->setAsString(
          LogLines(dataSet.fieldByName(QStringLiteral("LOG"))->asString(), QStringLiteral("\r\n")));
}

void TClsLogHistory::USUARIO_LOGLOGGetText(pf::Field& field, QString& text, bool) {
  // The display flag is ignored: edit text and display text alike get "\r" breaks.
  text = LogLines(field.asString(), QStringLiteral("\r"));
}

int TClsLogHistory::ShowModal() {
  // Opening before the modal loop lets an error reach ShowModal's caller instead of an event
  // handler.
  FormShow();
  return TClsCustomDialog::ShowModal();
}

void TClsLogHistory::showEvent(QShowEvent* event) {
  // A plain show without ShowModal opens the log here; since this runs inside an event, errors go
  // through pf::guarded.
  if (!opened_) pf::guarded([this] { FormShow(); });
  TClsCustomDialog::showEvent(event);
}

void TClsLogHistory::closeLog() noexcept {
  // Cleared first, so the next show reopens even when a step below fails.
  opened_ = false;
  try {
    // Each step swallows its own errors, so a failed close still rolls back and the destructor
    // never throws.
    USUARIO_LOG->close();
  } catch (...) {
  }
  try {
    if (ActiveTransaction->inTransaction()) ActiveTransaction->rollback();
  } catch (...) {
  }
}
