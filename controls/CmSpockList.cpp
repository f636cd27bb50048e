/*
 * A drop-down list for a Spock edit: items_ are shown in a frameless popup under the edit, and
 * values_ runs parallel to them for the stored values. While the list is open, the edit's events
 * come through a hook on the common properties into editMessage, which picks on Return, moves on
 * Up and Down, restores on Escape and ends the list when the focus leaves. A second filter on the
 * list box and its viewport turns hovering, clicks and Enter into highlighting and picking. A pick
 * writes the text through the set-text handler or the edit access, and CloseUp hides and deletes
 * the popup and then calls the close-up handler.
 */
#include "CmSpockList.h"

#include "CmThinWrappers.h"
#include "platform/Errors.h"
#include "platform/ExceptionHook.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>

// A tool-tip window: platforms that activate a shown tool window (offscreen among them)
// leave this one alone, so the edit's window stays active and the edit keeps the keys.
TCmSpockForm::TCmSpockForm(QWidget* edit)
    : QWidget(edit, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                        Qt::WindowDoesNotAcceptFocus) {
  // Shown without activation and never focused, so key presses keep going to the edit and reach
  // editMessage.
  setAttribute(Qt::WA_ShowWithoutActivating);
  setFocusPolicy(Qt::NoFocus);
  setObjectName(QStringLiteral("SpockForm"));
}

// Mouse and keys of the list box, ahead of the list box's own handling.
class TCmSpockList::ListBoxFilter final : public QObject {
 public:
  explicit ListBoxFilter(TCmSpockList& list) : list_(list) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    bool consumed = false;
    // consumed starts false, so the event goes on to the list box unless listBoxMessage ran and
    // returned true.
    pf::guarded([&] { consumed = list_.listBoxMessage(watched, event); });
    return consumed;
  }

 private:
  TCmSpockList& list_;
};

// For a plain QLineEdit, the text access goes straight to its text, setText and selectAll.
TCmSpockList::TCmSpockList(QLineEdit* edit, TCommonProperties& common)
    : TCmSpockList(edit, common,
                   {[edit] { return edit->text(); }, [edit](const QString& t) { edit->setText(t); },
                    [edit] { edit->selectAll(); }}) {}

TCmSpockList::TCmSpockList(QWidget* edit, TCommonProperties& common, TSpockListText access)
    : edit_(edit), access_(std::move(access)), common_(common) {
  // The hook handle is kept so the destructor can remove it.
  hook_ = common_.AddMessageFilterHook([this](QEvent* event) { return editMessage(event); });
}

TCmSpockList::~TCmSpockList() {
  // The hook goes first, so no edit event reaches editMessage while the list is being torn down.
  common_.RemoveMessageHook(hook_);
  // The edit is going: no close-up handler, and the window goes at once.
  closeUp_ = nullptr;
  CloseUp();
}

int TCmSpockList::ItemLookup(const QString& text) const {
  return ::ItemLookup(items_, separator_, text, listDataType_, trimValue_);
}

int TCmSpockList::ValueLookup(const QString& text) const {
  return ::ValueLookup(values_, text, mapDataType_);
}

QString TCmSpockList::StoredValue(const QString& text) const {
  const int index = ItemLookup(text);
  // A matched item needs a value at the same index, e.g. three items with two values throw for the
  // third item, and an unmatched text throws with index -1.
  if (index < 0 || index >= values_.size())
    throw pf::Error(QStringLiteral("List index out of bounds (%1)").arg(index));
  return values_[index];
}

QString TCmSpockList::ShownItem(const QString& fieldText) const {
  const int index = ValueLookup(fieldText);
  // The reverse mapping: the item at the value's index, or empty when no value matches.
  return index >= 0 && index < items_.size() ? items_[index] : QString();
}

void TCmSpockList::DropDown() {
  // A second call while open does nothing.
  if (open_) return;
  auto* popup = new TCmSpockForm(edit_);
  auto* listBox = new TCmListBox(popup);
  popup_ = popup;
  listBox_ = listBox;
  listBox->setObjectName(QStringLiteral("SpockListBox"));
  listBox->setFocusPolicy(Qt::NoFocus);
  listBox->setFont(edit_->font());
  listBox->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  listBox->setLineWidth(2);
  listBox->setUniformItemSizes(true);
  listBox->setSelectionMode(QAbstractItemView::SingleSelection);
  listBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  listBox->viewport()->setMouseTracking(true);
  // A new filter is made for each opening and set on both the list box and its viewport.
  listBoxFilter_ = std::make_unique<ListBoxFilter>(*this);
  listBox->installEventFilter(listBoxFilter_.get());
  listBox->viewport()->installEventFilter(listBoxFilter_.get());
  listBox->addItems(items_);
  setItemIndex(items_.isEmpty() ? -1 : 0);
  // Escape puts this text back.
  textAtOpening_ = editText();

  // Height is rows times row height plus both frames, capped at height_, e.g. 10 rows of 16 px
  // with a 2 px frame give 164, cut to 100 when height_ is 100.
  const int rowHeight = items_.isEmpty() ? 0 : listBox->sizeHintForRow(0);
  const int height = std::min(int(items_.size()) * rowHeight + 2 * listBox->frameWidth(), height_);
  // Two pixels below the edit's bottom, in screen coordinates; width_ of 0 or less takes the
  // edit's width.
  const QPoint at = edit_->mapToGlobal(QPoint(0, edit_->height() + 2));
  popup->setGeometry(at.x(), at.y(), width_ > 0 ? width_ : edit_->width(), height);
  listBox->setGeometry(popup->rect());
  popup->show();

  if (edit_->isEnabled() && edit_->isVisible()) {
    if (change_)
      change_();
    else
      HighlightTyped(editText());
    edit_->setFocus(Qt::PopupFocusReason);
  }
  // Set before the check below, so CloseUp passes its open guard and closes the window it just
  // showed when the edit is disabled or hidden.
  open_ = true;
  if (!edit_->isEnabled() || !edit_->isVisible()) CloseUp();
}

void TCmSpockList::CloseUp() {
  if (!open_) return;
  // Cleared first, so a nested CloseUp from the handler or from hiding returns at once.
  open_ = false;
  leftButtonDown_ = false;
  // The window may be closing from inside its own list box's mouse handling.
  if (listBox_) listBox_->removeEventFilter(listBoxFilter_.get());
  if (listBox_) listBox_->viewport()->removeEventFilter(listBoxFilter_.get());
  if (popup_) {
    popup_->hide();
    popup_->deleteLater();
  }
  popup_ = nullptr;
  listBox_ = nullptr;
  // Exceptions of the close-up handler are dropped, so closing always completes.
  if (closeUp_) {
    try {
      closeUp_();
    } catch (...) {
    }
  }
}

TCmListBox* TCmSpockList::ListBox() const { return listBox_; }

int TCmSpockList::ItemIndex() const { return listBox_ ? listBox_->currentRow() : -1; }

void TCmSpockList::setItemIndex(int index) {
  if (!listBox_) return;
  // An out-of-range index, -1 included, leaves no current row and no selection.
  if (index < 0 || index >= listBox_->count()) {
    listBox_->setCurrentRow(-1);
    listBox_->clearSelection();
    return;
  }
  listBox_->setCurrentRow(index);
}

int TCmSpockList::HighlightTyped(const QString& text) {
  // Without a separator nothing is highlighted and -1 is returned.
  if (separator_.isEmpty()) return -1;
  const int index = TypedItemLookup(items_, separator_, text, listDataType_, trimValue_);
  setItemIndex(index);
  return index;
}

void TCmSpockList::Pick(const QString& text, bool close) {
  // Text is written only while the list is open and a row is highlighted; the close request holds
  // either way.
  if (listBox_ && ItemIndex() >= 0) {
    setEditText(text);
    access_.selectAll();
  }
  if (close) CloseUp();
}

void TCmSpockList::PickHighlighted(bool close) {
  const int index = ItemIndex();
  // With no row highlighted the empty text is passed, and Pick writes nothing because ItemIndex is
  // negative.
  Pick(index >= 0 ? listBox_->item(index)->text() : QString(), close);
}

void TCmSpockList::setSetTextHandler(std::function<void(const QString&)> handler) {
  setText_ = std::move(handler);
}

void TCmSpockList::setChangeHandler(std::function<void()> handler) { change_ = std::move(handler); }

void TCmSpockList::setCloseUpHandler(std::function<void()> handler) {
  closeUp_ = std::move(handler);
}

void TCmSpockList::setEditText(const QString& text) {
  if (setText_)
    setText_(text);
  else
    access_.setText(text);
}

bool TCmSpockList::editMessage(QEvent* event) {
  // A true return consumes the edit's event; false leaves it to the edit's own handling.
  if (!open_) return false;
  switch (event->type()) {
    case QEvent::FocusOut: {
      // The popup never takes the focus; anything else that does ends the list.
      const QWidget* now = QApplication::focusWidget();
      // The focus staying in the edit or moving into the popup keeps the list open; anywhere else
      // takes the highlighted row and closes.
      if (now == edit_ || (now && popup_ && popup_->isAncestorOf(now))) return false;
      PickHighlighted(true);
      return false;
    }
    case QEvent::Hide: CloseUp(); return false;
    case QEvent::KeyPress: {
      auto* key = static_cast<QKeyEvent*>(event);
      switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter: PickHighlighted(true); return true;
        case Qt::Key_Up:
        case Qt::Key_Down: {
          // A copy moves the list box's current row, and the new row's text goes into the edit
          // while the list stays open.
          QKeyEvent copy(QEvent::KeyPress, key->key(), key->modifiers());
          if (listBox_) QApplication::sendEvent(listBox_, &copy);
          PickHighlighted(false);
          return true;
        }
        case Qt::Key_Escape:
          // The text of the opening comes back even when nothing is highlighted.
          if (editText() != textAtOpening_) {
            setEditText(textAtOpening_);
            access_.selectAll();
          }
          CloseUp();
          return true;
        default: return false;
      }
    }
    default: return false;
  }
}

bool TCmSpockList::listBoxMessage(QObject* watched, QEvent* event) {
  if (!listBox_) return false;
  // Mouse messages come to the viewport, keys to the list box.
  const bool onRows = watched == listBox_->viewport();
  switch (event->type()) {
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress: {
      // Hover and press highlight the row under the pointer; a left press is remembered so that
      // only a release following it picks.
      if (!onRows) return false;
      auto* mouse = static_cast<QMouseEvent*>(event);
      const QModelIndex under = listBox_->indexAt(mouse->position().toPoint());
      if (under.isValid()) setItemIndex(under.row());
      if (event->type() == QEvent::MouseMove) return true;
      if (mouse->button() != Qt::LeftButton) return false;
      leftButtonDown_ = true;
      return true;
    }
    case QEvent::MouseButtonRelease: {
      if (!onRows) return false;
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() != Qt::LeftButton || !leftButtonDown_) return false;
      leftButtonDown_ = false;
      PickHighlighted(true);
      return true;
    }
    // Double clicks on the rows are swallowed.
    case QEvent::MouseButtonDblClick: return onRows;
    case QEvent::KeyPress: {
      const int key = static_cast<QKeyEvent*>(event)->key();
      // Keys other than Return and Enter go on to the list box.
      if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
      PickHighlighted(true);
      return true;
    }
    default: return false;
  }
}
