/*
 * Implements the multi-line Spock edit and its line list. The widget holds line feeds, while every
 * text the memo hands out or stores breaks lines with CR LF; shownForm and storedForm convert
 * between the two. MaxLength counts stored characters, so a line break uses two. A key press first
 * goes through the core's HandleKey, then the length check, then the Shift+Enter rewrite, then the
 * case conversion, in that order. TCmMemoStrings edits the widget's text blocks through text
 * cursors, so each of its changes raises textChanged and from there runs the core's Change.
 */
#include "CmSpockMemo.h"

#include "platform/DataSet.h"
#include "platform/ExceptionHook.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextOption>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// The widget breaks lines with a bare line feed.
QString shownForm(QString text) {
  // CR LF is replaced first, because replacing lone CRs first would turn each CR LF into two line
  // feeds, so "a\r\nb" would become "a\n\nb".
  text.replace(kCrLf, QStringLiteral("\n"));
  text.replace(u'\r', u'\n');
  return text;
}

// A CR already in the text would end up doubled, so callers pass it through shownForm first.
QString storedForm(QString text) { return text.replace(u'\n', kCrLf); }

// Characters a text takes in the field, CR LF counted as two.
qsizetype storedLength(const QString& shown) { return shown.size() + shown.count(u'\n'); }

bool isLineBreakKey(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

}  // namespace

// ---------------------------------------------------------------------------------------
// TCmMemoStrings

int TCmMemoStrings::rawCount() const { return memo_.document()->blockCount(); }

// The empty block after a final line break is not counted, so "a\nb\n" counts 2 lines, not 3. An
// empty memo has one empty block and counts 0.
int TCmMemoStrings::Count() const {
  const int raw = rawCount();
  return memo_.document()->lastBlock().text().isEmpty() ? raw - 1 : raw;
}

QString TCmMemoStrings::Get(int index) const {
  if (index < 0 || index >= rawCount()) return QString();
  return memo_.document()->findBlockByNumber(index).text();
}

void TCmMemoStrings::Put(int index, const QString& line) {
  if (index < 0 || index >= rawCount()) return;
  const QTextBlock block = memo_.document()->findBlockByNumber(index);
  QTextCursor cursor(block);
  // Selects from the block's start to its end, leaving out the line break, so only the line's own
  // text is replaced.
  cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
  // A line that holds breaks becomes several blocks.
  cursor.insertText(shownForm(line));
}

void TCmMemoStrings::Insert(int index, const QString& line) {
  if (index < 0) return;
  QTextDocument* document = memo_.document();
  if (index < rawCount()) {
    QTextCursor cursor(document->findBlockByNumber(index));
    // Inserting at the block's start with a trailing line feed pushes line i down to i + 1.
    cursor.insertText(shownForm(line) + u'\n');
    return;
  }
  // Beyond the existing blocks, only index == rawCount(), appending after the last block, goes on.
  if (index - 1 >= rawCount()) return;
  const QTextBlock previous = document->findBlockByNumber(index - 1);
  // Example: the text "a\n" has blocks "a" and "", so rawCount is 2 and Insert(2, "b") does
  // nothing. Add uses Count(), which is 1 here, and so gives "a\nb\n".
  if (previous.text().isEmpty()) return;
  QTextCursor cursor(previous);
  cursor.movePosition(QTextCursor::EndOfBlock);
  cursor.insertText(u'\n' + shownForm(line));
}

void TCmMemoStrings::Delete(int index) {
  if (index < 0 || index >= rawCount()) return;
  const QTextBlock block = memo_.document()->findBlockByNumber(index);
  QTextCursor cursor(block);
  // Removing up to the next block's start takes the line break with it. The last block has no
  // break to take, so only its text goes.
  if (block.next().isValid())
    cursor.setPosition(block.next().position(), QTextCursor::KeepAnchor);
  else
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
  cursor.removeSelectedText();
}

void TCmMemoStrings::Clear() { memo_.Clear(); }

QString TCmMemoStrings::Text() const { return memo_.EditText(); }

void TCmMemoStrings::setText(const QString& text) {
  const QString stored = storedForm(shownForm(text));
  // Comparing in stored form makes "a\nb" and "a\r\nb" the same text, so a change of break style
  // alone does not reach the memo.
  if (stored == Text()) return;
  memo_.SetText(stored);
}

void TCmMemoStrings::BeginUpdate() {
  // Only the outermost call turns painting off; the counter tracks the nesting.
  if (updating_++ == 0) memo_.setUpdatesEnabled(false);
}

void TCmMemoStrings::EndUpdate() {
  // An EndUpdate at zero does nothing rather than going negative. Only the call that brings the
  // count back to 0 turns painting on and repaints the viewport.
  if (updating_ == 0 || --updating_ > 0) return;
  memo_.setUpdatesEnabled(true);
  memo_.viewport()->update();
}

// ---------------------------------------------------------------------------------------
// TCmSpockMemo

TCmSpockMemo::TCmSpockMemo(QWidget* parent) : QPlainTextEdit(parent), TCmSpockCore(this, true) {
  resize(185, 89);
  // Tab moves the focus instead of being typed into the text.
  setTabChangesFocus(true);
  setScrollBars(TScrollStyle::ssNone);
  setWordWrap(true);
  // Every document change, whether typed or set, runs the core's change step, wrapped in
  // pf::guarded like the other entry points from Qt.
  connect(this, &QPlainTextEdit::textChanged, this, [this] { pf::guarded([this] { Change(); }); });
}

TCmSpockMemo::~TCmSpockMemo() {
  // Disconnecting first keeps text changes during the core's shutdown from running Change.
  disconnect(this, &QPlainTextEdit::textChanged, this, nullptr);
  ShutdownCore();
}

void TCmSpockMemo::setScrollBars(TScrollStyle style) {
  scrollBars_ = style;
  const bool horizontal = style == TScrollStyle::ssHorizontal || style == TScrollStyle::ssBoth;
  const bool vertical = style == TScrollStyle::ssVertical || style == TScrollStyle::ssBoth;
  setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}

void TCmSpockMemo::setWordWrap(bool wrap) {
  wordWrap_ = wrap;
  setLineWrapMode(wrap ? WidgetWidth : NoWrap);
}

void TCmSpockMemo::setAlignment(Qt::Alignment alignment) {
  alignment_ = alignment;
  // The alignment lives in the document's default text option together with its other settings, so
  // the option is copied, changed and set back rather than replaced.
  QTextOption option = document()->defaultTextOption();
  option.setAlignment(alignment);
  document()->setDefaultTextOption(option);
}

QString TCmSpockMemo::cased(const QString& text) const {
  switch (charCase_) {
    case TEditCharCase::ecUpperCase: return text.toUpper();
    case TEditCharCase::ecLowerCase: return text.toLower();
    default: return text;
  }
}

QString TCmSpockMemo::GetFieldText() const {
  const pf::Field* field = GetField();
  // Other field types get the core's display text.
  if (field &&
      (field->dataType() == pf::FieldType::Memo || field->dataType() == pf::FieldType::Blob))
    return field->asString();
  return TCmSpockCore::GetFieldText();
}

QString TCmSpockMemo::EditText() const { return storedForm(toPlainText()); }

// The same text again keeps the cursor and the selection.
void TCmSpockMemo::ShowEditText(const QString& text) {
  const QString shown = shownForm(text);
  // An unchanged text still clears the modified flag, so the core sees no pending edit.
  if (shown == toPlainText())
    document()->setModified(false);
  else
    setPlainText(shown);
}

// Read-only, the keys still move the cursor and select, as in a single-line edit.
void TCmSpockMemo::setEditReadOnly(bool value) {
  QPlainTextEdit::setReadOnly(value);
  if (value) setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}

bool TCmSpockMemo::EditModified() const { return document()->isModified(); }

void TCmSpockMemo::setEditModified(bool value) { document()->setModified(value); }

void TCmSpockMemo::ApplyFieldFormat(const pf::Field& field) {
  // The string field's size becomes the limit only when no limit is set, so a limit chosen by hand
  // stays.
  if (field.dataType() == pf::FieldType::String && maxLength_ == 0) setMaxLength(field.size());
}

void TCmSpockMemo::FitMaxLength() {
  const pf::DataSet* dataSet = FieldDataLink().dataSet();
  if (maxLength_ <= 0 || !dataSet) return;
  const pf::Field* field = dataSet->findField(DataField());
  // Drops a limit equal to the bound string field's size. ApplyFieldFormat only fills a zero
  // limit, so it can then take the size of whatever field is bound later.
  if (field && field->dataType() == pf::FieldType::String && field->size() == maxLength_)
    setMaxLength(0);
}

// The text starts below the static field, because the top viewport margin is the static field's
// height.
void TCmSpockMemo::SetEditRect() { setViewportMargins(0, StaticField().Height(), 0, 0); }

qsizetype TCmSpockMemo::room() const {
  if (maxLength_ <= 0) return -1;
  // Typed or pasted text replaces the selection, so the selection's stored length counts as free.
  // Example: MaxLength 10 and "abc\ndef" (8 stored) with "de" selected leave 10 - 6 = 4.
  const qsizetype used = storedLength(toPlainText()) - storedLength(textCursor().selectedText());
  return qMax<qsizetype>(0, maxLength_ - used);
}

bool TCmSpockMemo::event(QEvent* event) {
  if (event->type() == CM_CTRLENTER) {
    pf::guarded([this] { CtrlEnter(); });
    // The Ctrl+Enter message is consumed here and never reaches the base class.
    return true;
  }
  if (event->type() == QEvent::ParentChange) pf::guarded([this] { ParentChanged(); });
  return QPlainTextEdit::event(event);
}

void TCmSpockMemo::keyPressEvent(QKeyEvent* event) {
  pf::guarded([&] {
    // The core may take the key first; the memo handles the key itself only when HandleKey returns
    // true.
    if (!HandleKey(event)) return;
    // A typed character or line break that no longer fits the field is refused.
    const QString typed = event->text();
    // These are the stored characters the key would add: 2 for a line break, the text's length for
    // a printable character, and 0 for control keys, DEL and keys without text.
    qsizetype adds = 0;
    if (isLineBreakKey(event->key()))
      adds = 2;
    else if (!typed.isEmpty() && typed.at(0).unicode() >= 32 && typed.at(0) != u'\x7f')
      adds = typed.size();
    const qsizetype left = room();
    // Example: with MaxLength 10 and "abc\ndef" (8 stored), Enter needs 2 and fits. After that
    // room is 0, and any printable key beeps.
    if (adds > 0 && left >= 0 && adds > left) {
      Beep();
      event->accept();
      return;
    }
    // Shift+Enter breaks the line as Enter does: no line inside a line.
    if (isLineBreakKey(event->key()) && (event->modifiers() & Qt::ShiftModifier)) {
      QKeyEvent plain(event->type(), event->key(), event->modifiers() & ~Qt::ShiftModifier,
                      event->text(), event->isAutoRepeat(), event->count());
      // The copy without Shift goes through the base class, and its accepted state is copied back
      // to the original event.
      QPlainTextEdit::keyPressEvent(&plain);
      event->setAccepted(plain.isAccepted());
      return;
    }
    // The case conversion runs only for a printable key whose cased text differs; the key then
    // goes on carrying the converted text.
    if (adds > 0 && cased(typed) != typed) {
      QKeyEvent converted(event->type(), event->key(), event->modifiers(), cased(typed),
                          event->isAutoRepeat(), event->count());
      QPlainTextEdit::keyPressEvent(&converted);
      event->setAccepted(converted.isAccepted());
      return;
    }
    QPlainTextEdit::keyPressEvent(event);
  });
}

// Pasted and dropped text is cut to what the field still takes.
void TCmSpockMemo::insertFromMimeData(const QMimeData* source) {
  if (!source || !source->hasText()) return;
  // Pasted line breaks of any style become line feeds before they are counted.
  QString text = cased(shownForm(source->text()));
  const qsizetype left = room();
  if (left >= 0) {
    qsizetype n = 0;
    qsizetype size = 0;
    // Takes characters while they fit, with a line feed counting 2. Example: with 3 left and
    // "a\nb", "a" uses 1 and the line feed brings the total to 3; "b" would need 4, so "a\n" is
    // inserted.
    while (n < text.size() && size + (text.at(n) == u'\n' ? 2 : 1) <= left)
      size += text.at(n++) == u'\n' ? 2 : 1;
    text.truncate(n);
  }
  insertPlainText(text);
}

void TCmSpockMemo::focusInEvent(QFocusEvent* event) {
  QPlainTextEdit::focusInEvent(event);
  // DoEnter runs only when the core does not already count the memo as focused.
  if (Focused()) return;
  pf::guarded([this] { DoEnter(); });
}

void TCmSpockMemo::focusOutEvent(QFocusEvent* event) {
  QPlainTextEdit::focusOutEvent(event);
  // A popup such as the context menu, or another window taking the focus, does not count as
  // leaving the memo.
  if (event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason)
    return;
  pf::guarded([this] {
    // Without the focus no selection is shown.
    if (DoExit() && !hasFocus()) {
      // This is reached only when DoExit returned true and the focus did not come back during it.
      QTextCursor cursor = textCursor();
      cursor.clearSelection();
      setTextCursor(cursor);
    }
  });
}

void TCmSpockMemo::changeEvent(QEvent* event) {
  QPlainTextEdit::changeEvent(event);
  // WA_ForceDisabled reflects the memo's own disabling, not a disabled parent.
  if (event->type() == QEvent::EnabledChange)
    EnabledChanged(!testAttribute(Qt::WA_ForceDisabled));
  else if (event->type() == QEvent::FontChange)
    SetEditRect();
}

void TCmSpockMemo::moveEvent(QMoveEvent* event) {
  QPlainTextEdit::moveEvent(event);
  BoundsChanged();
}

void TCmSpockMemo::resizeEvent(QResizeEvent* event) {
  QPlainTextEdit::resizeEvent(event);
  BoundsChanged();
  // The static field follows the memo's bounds and, when visible, is redrawn for the new size.
  if (StaticField().Visible()) StaticField().Refresh();
}

void TCmSpockMemo::contextMenuEvent(QContextMenuEvent* event) {
  const bool selection = textCursor().hasSelection();
  // The menu's flags are whether undo is possible and, twice, whether any text is selected.
  QMenu* menu = CreateContextMenu({document()->isUndoAvailable(), selection, selection});
  // popup returns at once, so the menu deletes itself when it closes.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->popup(event->globalPos());
  event->accept();
}
