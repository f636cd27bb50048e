/*
 * Provides the typing row of the search window and the steps around it. TSearchInputGrid is a
 * one-row table whose cells are line edits under a header of column titles; it reports focus,
 * Enter, Ctrl+Enter and Up/Down as signals and moves between cells with Left/Right at the text
 * edges. SearchTypedTexts reads those cells, builds a request through SearchRequest, locates
 * forward or backward and returns an outcome that TSearchMessageLine shows or hides.
 * KeepCurrentRowInView settles the layouts and scrolls a data grid to its current row, and
 * TypedTextHighlight marks the typed text inside that grid's cells.
 */
#include "CmSearchInput.h"

#include "CmSearch.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QScrollBar>
#include <QStyle>

// ---- input grid -----------------------------------------------------------------

TSearchInputGrid::TSearchInputGrid(QWidget* parent) : QTableWidget(1, 0, parent) {
  // One row and no columns at start, as setColCount adds the editors; the table takes no selection
  // or edits of its own, all typing happens in the line edits.
  verticalHeader()->hide();
  verticalHeader()->setMinimumSectionSize(kRowHeight);
  verticalHeader()->setDefaultSectionSize(kRowHeight);
  horizontalHeader()->setFixedHeight(kRowHeight + 2);
  horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  horizontalHeader()->setSectionsClickable(false);
  horizontalHeader()->setHighlightSections(false);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setSelectionMode(QAbstractItemView::NoSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setTabKeyNavigation(false);
  // The cells take the focus, not the table.
  setFocusPolicy(Qt::NoFocus);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void TSearchInputGrid::setColCount(int count) {
  const int old = columnCount();
  setColumnCount(count);
  // Only columns beyond the old count get a header item and an editor; when the count shrinks, the
  // remaining columns keep their editors and text.
  for (int col = old; col < count; ++col) {
    setHorizontalHeaderItem(col, new QTableWidgetItem);
    auto* edit = new QLineEdit;
    edit->setObjectName(QStringLiteral("grdInputCell%1").arg(col));
    edit->setFrame(false);
    edit->installEventFilter(this);
    connect(edit, &QLineEdit::textChanged, this, &TSearchInputGrid::TextChanged);
    setCellWidget(0, col, edit);
  }
  // col_ returns to 0 when its column is gone, so FocusInput does not aim past the last column.
  if (col_ >= count) col_ = 0;
  updateGeometry();
}

QString TSearchInputGrid::Cells(int col, int row) const {
  // Row 0 is the header title; any other row reads the column's editor, so callers use row 1 for
  // the typed text.
  if (row == 0) {
    const QTableWidgetItem* title = horizontalHeaderItem(col);
    return title ? title->text() : QString();
  }
  const QLineEdit* edit = Editor(col);
  return edit ? edit->text() : QString();
}

void TSearchInputGrid::setCells(int col, int row, const QString& text) {
  if (row == 0) {
    if (QTableWidgetItem* title = horizontalHeaderItem(col)) title->setText(text);
  } else if (QLineEdit* edit = Editor(col)) {
    edit->setText(text);
  }
}

void TSearchInputGrid::setColWidths(int col, int width) { setColumnWidth(col, width); }

QStringList TSearchInputGrid::Texts() const {
  QStringList texts;
  for (int col = 0; col < columnCount(); ++col) texts << Cells(col, 1);
  return texts;
}

void TSearchInputGrid::setTexts(const QStringList& texts) {
  // Texts beyond the columns are ignored, and columns beyond the list keep their text.
  for (int col = 0; col < columnCount() && col < texts.size(); ++col) setCells(col, 1, texts[col]);
}

void TSearchInputGrid::ClearTexts() {
  for (int col = 0; col < columnCount(); ++col) setCells(col, 1, QString());
}

QLineEdit* TSearchInputGrid::Editor(int col) const {
  return qobject_cast<QLineEdit*>(cellWidget(0, col));
}

void TSearchInputGrid::FocusInput() { focusCell(col_); }

bool TSearchInputGrid::InputFocused() const {
  const QWidget* focused = QApplication::focusWidget();
  // True while any cell editor has the focus, since the table itself never takes it.
  return focused && isAncestorOf(focused);
}

QSize TSearchInputGrid::sizeHint() const {
  // One header plus exactly one row plus the frame, so the fixed vertical size shows no empty
  // space; were kRowHeight 18 and the frame 1 pixel, (18 + 2) + 18 + 2 = 40.
  const int frame = 2 * frameWidth();
  return {QTableWidget::sizeHint().width(), horizontalHeader()->height() + kRowHeight + frame};
}

QSize TSearchInputGrid::minimumSizeHint() const {
  return {QTableWidget::minimumSizeHint().width(), sizeHint().height()};
}

void TSearchInputGrid::focusCell(int col) {
  if (QLineEdit* edit = Editor(col)) {
    edit->setFocus(Qt::OtherFocusReason);
    // The scroll bars are hidden, so scrollTo is what brings a cell cut off at the edge into view.
    scrollTo(model()->index(0, col));
  }
}

bool TSearchInputGrid::eventFilter(QObject* watched, QEvent* event) {
  auto* edit = qobject_cast<QLineEdit*>(watched);
  if (!edit) return QTableWidget::eventFilter(watched, event);
  int col = -1;
  // Finds the editor's column by comparing each cell widget; an edit not found in the row is left
  // alone.
  for (int c = 0; c < columnCount(); ++c)
    if (Editor(c) == edit) col = c;
  if (col < 0) return false;
  if (event->type() == QEvent::FocusIn) {
    // Remembers the column so FocusInput returns to the last cell used.
    col_ = col;
    scrollTo(model()->index(0, col));
    emit ColumnSelected(col);
    return false;
  }
  if (event->type() != QEvent::KeyPress) return false;
  const auto* key = static_cast<QKeyEvent*>(event);
  // The keypad flag is stripped so keypad arrows and Enter behave like the main keys.
  const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
  switch (key->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
      // Up and Down go to the owner as ArrowKey, true for Down, and never reach the edit; with a
      // modifier the edit keeps them.
      if (mods != Qt::NoModifier) return false;
      emit ArrowKey(key->key() == Qt::Key_Down);
      return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // Both are consumed; any modifier other than Ctrl alone, Shift for one, counts as plain
      // Enter.
      if (mods == Qt::ControlModifier)
        emit CtrlEnterKey();
      else
        emit EnterKey();
      return true;
    case Qt::Key_Left:
      // Left moves to the previous cell only from the start of the text with no selection, e.g.
      // cursor at 0 in column 2 focuses column 1; otherwise the edit moves its own cursor.
      if (mods != Qt::NoModifier || edit->cursorPosition() > 0 || edit->hasSelectedText() ||
          col == 0)
        return false;
      focusCell(col - 1);
      return true;
    case Qt::Key_Right:
      if (mods != Qt::NoModifier || edit->cursorPosition() < edit->text().size() ||
          edit->hasSelectedText() || col == columnCount() - 1)
        return false;
      focusCell(col + 1);
      return true;
    default: return false;
  }
}

// Keys the table itself receives are ignored so they pass on to the parent.
void TSearchInputGrid::keyPressEvent(QKeyEvent* event) { event->ignore(); }

// ---- message line ----------------------------------------------------------------

namespace {

QPixmap messagePicture(QStyle::StandardPixmap which) {
  return QApplication::style()->standardIcon(which).pixmap(16, 16);
}

}  // namespace

TSearchMessageLine::TSearchMessageLine(QWidget* parent)
    : QFrame(parent),
      imgFimRegistro(new TCmImage(this)),
      imgNaoEncontrado(new TCmImage(this)),
      lblMsg(new QLabel(this)) {
  setObjectName(QStringLiteral("pnlMessage"));
  setFrameShape(QFrame::StyledPanel);
  setFrameShadow(QFrame::Sunken);
  imgFimRegistro->setObjectName(QStringLiteral("imgFimRegistro"));
  imgNaoEncontrado->setObjectName(QStringLiteral("imgNaoEncontrado"));
  lblMsg->setObjectName(QStringLiteral("lblMsg"));
  imgFimRegistro->setPicture(messagePicture(QStyle::SP_BrowserReload));
  imgNaoEncontrado->setPicture(messagePicture(QStyle::SP_MessageBoxWarning));
  for (TCmImage* image : {imgFimRegistro, imgNaoEncontrado}) {
    image->setFixedSize(18, 18);
    image->setCenter(true);
  }
  QFont bold = lblMsg->font();
  bold.setBold(true);
  lblMsg->setFont(bold);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(4, 2, 4, 2);
  layout->setSpacing(4);
  layout->addWidget(imgFimRegistro);
  layout->addWidget(imgNaoEncontrado);
  layout->addWidget(lblMsg, 1);
  hide();
}

void TSearchMessageLine::ShowOutcome(TSearchOutcome outcome, bool forward) {
  // Only the wrap and not-found outcomes show the line, each with its own picture; every other
  // outcome hides it, and forward chooses which end the wrap message names.
  if (outcome == TSearchOutcome::soWrapped) {
    lblMsg->setText(forward
                        ? QStringLiteral("Atingido o fim dos registros, continuando do início")
                        : QStringLiteral("Atingido o início dos registros, continuando do final"));
  } else if (outcome == TSearchOutcome::soNotFound) {
    lblMsg->setText(QStringLiteral("Texto não encontrado"));
  } else {
    HideMessage();
    return;
  }
  imgFimRegistro->setVisible(outcome == TSearchOutcome::soWrapped);
  imgNaoEncontrado->setVisible(outcome == TSearchOutcome::soNotFound);
  show();
}

void TSearchMessageLine::HideMessage() {
  lblMsg->clear();
  hide();
}

QString TSearchMessageLine::Text() const {
  // Empty while the line is hidden, so callers can read the message without testing visibility.
  return isVisibleTo(parentWidget()) ? lblMsg->text() : QString();
}

void KeepCurrentRowInView(TCmDBGrid& grid) {
  // Each layout between the window and the grid, outermost first: a shown or hidden
  // child changes only the layout it sits in.
  std::vector<QLayout*> layouts;
  for (QWidget* w = grid.parentWidget(); w; w = w->isWindow() ? nullptr : w->parentWidget())
    if (w->layout()) layouts.insert(layouts.begin(), w->layout());
  // The scroll below is worked out against the grid's height after a child has been shown or
  // hidden, not the height before.
  for (QLayout* layout : layouts) layout->activate();
  const int row = grid.CurrentRow();
  if (row < 0) return;
  QScrollBar* across = grid.horizontalScrollBar();
  // Only the vertical position follows the row: the horizontal scroll is saved and put back, since
  // scrollTo may move it toward the current column, or the first one when none is current.
  const int left = across->value();
  grid.scrollTo(grid.model()->index(row, qMax(0, grid.currentIndex().column())));
  across->setValue(left);
}

// ---- the search step -------------------------------------------------------------

TSearchOutcome SearchTypedTexts(pf::DataSet& dataSet, TSearchInputGrid& input,
                                const QStringList& columnFields, bool forward) {
  QStringList cells = input.Texts();
  QStringList fields = columnFields;
  while (fields.size() < cells.size()) fields << QString();
  // A column without a field (an empty field list) finds nothing.
  QStringList searched;
  // Columns without a field are blanked in the copy SearchRequest gets, so their text neither
  // searches nor counts as typed; fields {NOME, ""} with cells {" ab ", "x"} search NOME for "ab"
  // only.
  for (qsizetype i = 0; i < cells.size(); ++i)
    searched << (fields[i].isEmpty() ? QString() : cells[i]);
  QString fieldNames;
  QVariant values;
  const bool typed = SearchRequest(searched, fields, fieldNames, values);
  // The visible cells are trimmed separately, since only the copy went through SearchRequest, and
  // written back even when nothing was typed: " ab " comes back as "ab".
  for (QString& cell : cells) cell = cell.trimmed();
  input.setTexts(cells);
  if (!typed) return TSearchOutcome::soNothingTyped;
  const pf::LocateOptions options =
      pf::LocateOption::CaseInsensitive | pf::LocateOption::PartialKey;
  bool wrapped = false;
  const bool found = forward ? LocateNext(dataSet, fieldNames, values, options, wrapped)
                             : LocatePrior(dataSet, fieldNames, values, options, wrapped);
  // When nothing is found the dataset stays on its row; a match reached only past the end or the
  // start reports soWrapped rather than soFound.
  if (!found) return TSearchOutcome::soNotFound;
  return wrapped ? TSearchOutcome::soWrapped : TSearchOutcome::soFound;
}

TCellHighlight TypedTextHighlight(const TSearchInputGrid* input, const QStringList* columnFields) {
  // The closure holds the two pointers, so the grid and the field list must outlive it. A column
  // whose field is not in columnFields, or whose position has no input cell, gets an empty list
  // and no highlight; a field listed twice uses its first position.
  return [input, columnFields](int, const TCmColumn& column, const QString& text) {
    const qsizetype n = columnFields->indexOf(column.FieldName());
    if (n < 0 || n >= input->ColCount()) return QList<bool>();
    return HighlightedCharacters(text, input->Cells(static_cast<int>(n), 1));
  };
}
