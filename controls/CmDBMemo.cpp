/*
 * Binds a plain-text editor to one field through a data link. The link's callbacks show the
 * field's value, follow its editing state by toggling read-only, and write the text back when the
 * record is updated. The showing_ flag stops displayed text from marking the link modified. Keys
 * that change text put the link in edit first, typed and pasted text follows the character case
 * setting, gaining focus shows the edit form, and losing focus writes the record.
 */
#include "CmDBMemo.h"

#include "platform/ExceptionHook.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QScopedValueRollback>

TCmDBMemo::TCmDBMemo(QWidget* parent)
    : QPlainTextEdit(parent), commonProperties_(this), link_(this) {
  // Tab moves on, as in the platform memo.
  setTabChangesFocus(true);
  // The memo starts read-only until the link reports editing.
  setWidgetReadOnly(true);
  link_.OnDataChange = [this] { DataChange(); };
  link_.OnEditingChange = [this] { EditingChange(); };
  link_.OnUpdateData = [this] { UpdateData(); };
  // Only changes made while not showing a value mark the link modified.
  connect(this, &QPlainTextEdit::textChanged, this, [this] {
    if (!showing_) link_.setModified();
  });
}

// Read-only still lets the keys move the cursor and select.
void TCmDBMemo::setWidgetReadOnly(bool value) {
  QPlainTextEdit::setReadOnly(value);
  if (value) setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}

QString TCmDBMemo::cased(const QString& text) const {
  switch (charCase_) {
    case TEditCharCase::ecUpperCase: return text.toUpper();
    case TEditCharCase::ecLowerCase: return text.toLower();
    default: return text;
  }
}

void TCmDBMemo::showText(const QString& text) {
  // The rollback resets showing_ even when setPlainText throws.
  QScopedValueRollback busy(showing_, true);
  // Stored texts break lines with CR LF, as the suite's other programs write them.
  QString shown = text;
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  // Equal text is not set again, so the cursor and selection stay where they are.
  if (shown != toPlainText()) setPlainText(shown);
}

void TCmDBMemo::DataChange() {
  const pf::Field* f = link_.Field();
  if (!f) {
    showText(QString());
    return;
  }
  // Memo and blob fields show their raw contents; other fields show their edit text while focused
  // and modifiable, and their display text otherwise.
  if (f->dataType() == pf::FieldType::Memo || f->dataType() == pf::FieldType::Blob)
    showText(f->asString());
  else
    showText(focused_ && link_.CanModify() ? f->text() : f->displayText());
}

void TCmDBMemo::EditingChange() { setWidgetReadOnly(!link_.Editing()); }

void TCmDBMemo::UpdateData() {
  QString text = toPlainText();
  // The reverse of showText. Example: "a\nb" is stored as "a\r\nb".
  text.replace(u'\n', QStringLiteral("\r\n"));
  link_.Field()->setAsString(text);
}

void TCmDBMemo::keyPressEvent(QKeyEvent* event) {
  pf::guarded([&] {
    const QString text = event->text();
    // A typed key is a printable character: code 32 or above and not DEL. Characters the field
    // rejects beep and are swallowed.
    const bool typed = !text.isEmpty() && text.at(0).unicode() >= 32 && text.at(0) != u'\x7f';
    const pf::Field* f = link_.Field();
    if (typed && f && !f->isValidChar(text.at(0))) {
      QApplication::beep();
      event->accept();
      return;
    }
    const int key = event->key();
    // Shift+Insert counts as paste; the link enters edit before Qt changes the text.
    const bool edits = typed || key == Qt::Key_Return || key == Qt::Key_Enter ||
                       key == Qt::Key_Backspace || key == Qt::Key_Delete ||
                       (key == Qt::Key_Insert && event->modifiers() & Qt::ShiftModifier) ||
                       event->matches(QKeySequence::Paste) || event->matches(QKeySequence::Cut);
    if (edits) link_.Edit();
    if (key == Qt::Key_Escape) link_.Reset();
    // A case change needs a new event, since the original key event's text cannot be changed.
    if (typed && cased(text) != text) {
      QKeyEvent converted(event->type(), key, event->modifiers(), cased(text),
                          event->isAutoRepeat(), event->count());
      QPlainTextEdit::keyPressEvent(&converted);
      event->setAccepted(converted.isAccepted());
      return;
    }
    QPlainTextEdit::keyPressEvent(event);
  });
}

void TCmDBMemo::insertFromMimeData(const QMimeData* source) {
  // Pasted text is converted only when a case setting applies and the clipboard holds text.
  if (charCase_ == TEditCharCase::ecNormal || !source->hasText()) {
    QPlainTextEdit::insertFromMimeData(source);
    return;
  }
  QMimeData converted;
  converted.setText(cased(source->text()));
  QPlainTextEdit::insertFromMimeData(&converted);
}

void TCmDBMemo::focusInEvent(QFocusEvent* event) {
  QPlainTextEdit::focusInEvent(event);
  // A repeated focus-in, such as after a popup, does not show the value again.
  if (focused_) return;
  focused_ = true;
  pf::guarded([this] {
    if (link_.Field() && !link_.Modified()) DataChange();
  });
}

// Leaving writes the text into the record; when that fails the memo keeps the focus.
void TCmDBMemo::focusOutEvent(QFocusEvent* event) {
  QPlainTextEdit::focusOutEvent(event);
  // Popups and window switches neither write the record nor clear focused_.
  if (event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason)
    return;
  const bool written = pf::guarded([this] { link_.UpdateRecord(); });
  if (!written) {
    // The focus returns so the failed text can be corrected.
    setFocus(Qt::OtherFocusReason);
    return;
  }
  focused_ = false;
  pf::guarded([this] {
    // Without pending changes the value is shown again in its display form.
    if (link_.Field() && !link_.Modified()) DataChange();
  });
}
