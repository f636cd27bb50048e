/*
 * Implements the shared behaviour of the data-aware Spock edits: TCmSpockCore keeps the field data
 * link, the companion label, panel and speed button, the drop-down list, the lookup dataset and
 * the focus and disabled colour swaps, and TCmSpockCustom puts that core on a QLineEdit. The
 * link's callbacks, wired in the core's constructor, drive the flow: DataChange shows the field's
 * text through ShowEditText under an update lock, typed keys pass through keyPressEvent,
 * HandleKey, KeyDown and KeyPress, which put the dataset into edit, UpdateData writes EditText
 * back to the field, and DoExit posts the record when focus leaves. TCmStaticField is an optional
 * caption label laid over the top of the edit. TCmSpockCustom's destructor calls ShutdownCore,
 * which clears the link callbacks and hands the lookup dataset its previous afterOpen hook back.
 */
#include "CmSpockEdit.h"

#include "CmEditRules.h"
#include "platform/DataSet.h"
#include "platform/DataSource.h"
#include "platform/Dialogs.h"
#include "platform/Errors.h"
#include "platform/ExceptionHook.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPalette>
#include <QScopedValueRollback>

#include <cmath>

namespace {

// Thin wrappers over the companion label's constructor and setters, shared by the static field and
// the core's own label.
TCmSpockLabel* NewCompanionLabel(QWidget* parent) { return new TCmSpockLabel(parent); }
void setLabelCaption(TCmSpockLabel* label, const QString& caption) { label->setText(caption); }
void setLabelFontColour(TCmSpockLabel* label, const QColor& colour) { label->setFontColor(colour); }

// The label of a text edit searches with an empty, unbound text edit.
const bool kLocateEditorRegistered = [] {
  // The lambda runs once, during static initialization, because it is invoked at once to
  // initialize a namespace-scope constant; the factory builds the edit under the given parent.
  RegisterLocateEditor(TCmSpockEdit::staticMetaObject,
                       [](QWidget* parent) { return new TCmSpockEdit(parent); });
  return true;
}();

// The font colour setCmLabel gives every companion label it accepts.
const QColor kNavy(0, 0, 128);

// Key_Return is the main keyboard's key and Key_Enter the keypad's; HandleKey treats both alike.
bool isLineBreakKey(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

// Characters as the platform's key-press step sees them.
constexpr char16_t kBackspace = 8;
// KeyPress drops both line feed and carriage return on a single-line edit, but only carriage
// return starts editing on a multi-line one.
constexpr char16_t kLineFeed = 10;
constexpr char16_t kReturn = 13;
constexpr char16_t kEscape = 27;

// The edit's width for a field of this display width under a label of width labelWidth.
int widthForField(int displayWidth, int labelWidth) {
  // Round half to even, as the platform's Round.
  const int w = static_cast<int>(std::nearbyint(displayWidth * 6.5 + 0.5)) / 4 * 4 + 5;
  // Example: display width 10 gives 10*6.5+0.5 = 65.5, which rounds to the even 66; 66/4*4 = 64,
  // plus 5 is 69. Under a label 100 wide, 69 < 100, so the width becomes 100/4*4+5 = 105.
  return w < labelWidth ? labelWidth / 4 * 4 + 5 : w;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// TCmStaticField

TCmStaticField::TCmStaticField(TCmSpockCore& edit)
    : edit_(edit), label_(NewCompanionLabel(nullptr)) {
  // Normal and focus colours start equal, taken from the application's active Base and Text roles,
  // so nothing visibly changes until a setter is called.
  const QPalette system = QApplication::palette();
  normalColor_ = focusColor_ = system.color(QPalette::Active, QPalette::Base);
  normalFontColor_ = focusFontColor_ = system.color(QPalette::Active, QPalette::Text);
  label_->setObjectName(QStringLiteral("StaticFieldLabel"));
  label_->setAutoFillBackground(true);
  // The label starts without a parent and hidden; Refresh places it on the edit only while the
  // field is visible.
  label_->hide();
}

// Deletes the label whether it currently sits under the edit or has no parent.
TCmStaticField::~TCmStaticField() { delete label_.data(); }

// SetEditRect uses this as the top text margin, so a hidden field leaves the text at the top of
// the edit.
int TCmStaticField::Height() const { return visible_ && label_ ? label_->height() : 0; }

// Same-value calls return early; otherwise the edit would grow or shrink by the label height a
// second time.
void TCmStaticField::setVisible(bool value) {
  if (value == visible_) return;
  QWidget* edit = edit_.Widget();
  // Measured before the flag flips so the same amount is added on show and removed on hide.
  // Example: a hint height of 15 makes a 21-high edit 36 high, and hiding brings it back to 21.
  const int by = label_ ? label_->sizeHint().height() : 0;
  visible_ = value;
  if (label_) label_->resize(label_->width(), by);
  edit->resize(edit->width(), edit->height() + (value ? by : -by));
  Refresh();
}

void TCmStaticField::setAlignment(Qt::Alignment alignment) {
  alignment_ = alignment;
  // Vertical centring is always added to whatever horizontal alignment is asked for.
  if (label_) label_->setAlignment(alignment | Qt::AlignVCenter);
}

// The colour is stored even without a label so that Refresh can apply it again later; the label
// fills its background, so its Window role is what shows.
void TCmStaticField::setNormalColor(const QColor& colour) {
  normalColor_ = colour;
  if (!label_) return;
  QPalette palette = label_->palette();
  palette.setColor(QPalette::Window, colour);
  label_->setPalette(palette);
}

void TCmStaticField::setNormalFontColor(const QColor& colour) {
  normalFontColor_ = colour;
  if (label_) setLabelFontColour(label_, colour);
}

// Returns before the edit has a parent. Example caption: an edit named "Edit12" loses every digit
// and shows "EditTitle".
void TCmStaticField::Refresh() {
  QWidget* edit = edit_.Widget();
  if (!label_ || !edit->parentWidget()) return;
  setLabelCaption(label_, RemoveChars(edit->objectName(), QStringLiteral("0123456789")) +
                              QStringLiteral("Title"));
  if (visible_) {
    // Reparented only when needed; while visible it spans the edit's contents width at its hint
    // height.
    if (label_->parentWidget() != edit) label_->setParent(edit);
    label_->setGeometry(0, 0, edit->contentsRect().width(), label_->sizeHint().height());
    label_->show();
  } else {
    label_->hide();
    label_->setParent(nullptr);
  }
  // Colours are applied again after any reparenting, then the edit's text rectangle is recomputed
  // so that its text starts below the label.
  setNormalColor(normalColor_);
  setNormalFontColor(normalFontColor_);
  edit_.SetEditRect();
}

// ---------------------------------------------------------------------------------------
// TCmSpockCore

TCmSpockCore::TCmSpockCore(QWidget* self, bool multiLine)
    : self_(self),
      common_(self),
      link_(self),
      staticField_(std::make_unique<TCmStaticField>(*this)),
      multiLine_(multiLine) {
  // Focus and disabled colours default to the palette's Base and Text, so entering or disabling
  // changes nothing until they are set.
  const QPalette system = QApplication::palette();
  focusColor_ = disabledColor_ = system.color(QPalette::Active, QPalette::Base);
  focusFontColor_ = disabledFontColor_ = system.color(QPalette::Active, QPalette::Text);
  // The link calls back into the virtual steps, so subclasses such as the date edit override
  // DataChange and UpdateData.
  link_.OnDataChange = [this] { DataChange(); };
  link_.OnEditingChange = [this] { EditingChange(); };
  link_.OnUpdateData = [this] { UpdateData(); };
  link_.OnActiveChange = [this] { ActiveChange(); };
  // Tooltips show even when the window is not the active one.
  self->setAttribute(Qt::WA_AlwaysShowToolTips);
  // The list reads and writes the edit only through these three callbacks, so SetText and its
  // record write also apply to a value picked from the list.
  spockList_ = std::make_unique<TCmSpockList>(
      self, common_,
      TSpockListText{[this] { return EditText(); }, [this](const QString& text) { SetText(text); },
                     [this] { SelectAllText(); }});
  spockList_->setChangeHandler([this] { Change(); });
  spockList_->setCloseUpHandler([this] {
    if (OnCloseUp) OnCloseUp(self_);
  });
}

TCmSpockCore::~TCmSpockCore() = default;

// The list goes first and the callbacks are cleared so that nothing calls into a half-destroyed
// edit; the lookup dataset gets its previous afterOpen back because the installed hook captures
// this.
void TCmSpockCore::ShutdownCore() {
  spockList_.reset();
  link_.OnDataChange = nullptr;
  link_.OnEditingChange = nullptr;
  link_.OnUpdateData = nullptr;
  link_.OnActiveChange = nullptr;
  restoreLookUpAfterOpen();
  lookUpDataSet_ = nullptr;
  staticField_.reset();
}

// Binding ------------------------------------------------------------------------------

bool TCmSpockCore::Bound() const { return link_.dataSource() != nullptr; }

// Bound() is true exactly when this source is non-null.
pf::DataSource* TCmSpockCore::DataSource() const { return link_.dataSource(); }

// The text stays read-only while the edit's own flag is set, or while it is bound and the link is
// not editing.
void TCmSpockCore::setDataSource(pf::DataSource* source) {
  link_.setDataSource(source);
  setEditReadOnly(readOnly_ || (Bound() && !link_.Editing()));
}

QString TCmSpockCore::DataField() const { return link_.FieldName(); }

pf::Field* TCmSpockCore::GetField() const { return link_.Field(); }

// Field names are stored upper-cased, so "name" and "NAME" bind the same field.
void TCmSpockCore::setDataField(const QString& name) {
  const QString fieldName = name.toUpper();
  pf::DataSet* dataSet = link_.dataSet();
  // Checked before binding: binding shows the field, which a shell may refuse on its own.
  pf::Field* field = dataSet && !fieldName.isEmpty() ? dataSet->findField(fieldName) : nullptr;
  if (field && !AcceptsField(*field)) {
    // The name is cleared before the throw, so a rejected field leaves the edit bound to no field.
    link_.setFieldName(QString());
    throw pf::Error(
        InvalidFieldTypeMessage(field->fieldName(), dataSet->objectName(), self_->objectName()));
  }
  link_.setFieldName(fieldName);
  // The link's own field wins over the one found beforehand; with neither (no dataset, empty name
  // or no such field) caption and width are left unchanged.
  if (link_.Field()) field = link_.Field();
  if (!field) return;
  if (cmLabel_) setLabelCaption(cmLabel_, field->displayLabel());
  // The label is captioned first so that its width, used as the edit's minimum in widthForField,
  // matches the new text.
  const int labelWidth = cmLabel_ ? cmLabel_->width() : 0;
  // A memo's width is its layout's: the display width counts one line's characters.
  if (!multiLine_) self_->resize(widthForField(field->displayWidth(), labelWidth), self_->height());
}

// The own flag is kept alongside the link's so that unbinding still reports what was last set.
bool TCmSpockCore::ReadOnly() const { return Bound() ? link_.readOnly() : readOnly_; }

// Stored in both places; the text is also read-only whenever a bound link is not editing.
void TCmSpockCore::setReadOnly(bool value) {
  readOnly_ = value;
  link_.setReadOnly(value);
  setEditReadOnly(value || (Bound() && !link_.Editing()));
}

// Bound but with no field counts as null; unbound, the stored isNull_ flag is reported.
bool TCmSpockCore::IsNull() const {
  if (!Bound()) return isNull_;
  const pf::Field* field = link_.Field();
  return !field || field->isNull();
}

// Colours ------------------------------------------------------------------------------

void TCmSpockCore::setRoleColour(int role, const QColor& colour) {
  // Setting all three groups keeps the colour the same when the window loses focus or the edit is
  // disabled.
  QPalette palette = self_->palette();
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
    palette.setColor(group, QPalette::ColorRole(role), colour);
  self_->setPalette(palette);
}

// Only the Active group is read; setRoleColour keeps the three groups equal.
QColor TCmSpockCore::roleColour(int role) const {
  return self_->palette().color(QPalette::Active, QPalette::ColorRole(role));
}

QColor TCmSpockCore::Color() const { return roleColour(QPalette::Base); }
void TCmSpockCore::setColor(const QColor& colour) { setRoleColour(QPalette::Base, colour); }
QColor TCmSpockCore::FontColor() const { return roleColour(QPalette::Text); }
void TCmSpockCore::setFontColor(const QColor& colour) { setRoleColour(QPalette::Text, colour); }

// The new colour shows at once only while focused; otherwise DoEnter applies it on the next entry.
void TCmSpockCore::setFocusColor(const QColor& colour) {
  focusColor_ = colour;
  if (focused_) setColor(colour);
}

void TCmSpockCore::setFocusFontColor(const QColor& colour) {
  focusFontColor_ = colour;
  if (focused_) setFontColor(colour);
}

// Shown at once only while the edit is disabled; otherwise EnabledChanged applies it on the next
// disable.
void TCmSpockCore::setDisabledColor(const QColor& colour) {
  disabledColor_ = colour;
  if (!ownEnabled_) setColor(colour);
}

void TCmSpockCore::setDisabledFontColor(const QColor& colour) {
  disabledFontColor_ = colour;
  if (!ownEnabled_) setFontColor(colour);
}

// Without the early return, a repeated disable would save the disabled colours as the ones to
// restore.
void TCmSpockCore::EnabledChanged(bool enabled) {
  if (enabled == ownEnabled_) return;
  ownEnabled_ = enabled;
  if (!enabled) {
    // The current colours are saved before the disabled ones replace them, so enabling gives back
    // exactly what was showing.
    disabledSavedColor_ = Color();
    disabledSavedFontColor_ = FontColor();
    setColor(disabledColor_);
    setFontColor(disabledFontColor_);
  } else {
    setColor(disabledSavedColor_);
    setFontColor(disabledSavedFontColor_);
  }
  // A focused edit is repainted by its focus handling; here only an unfocused one is asked to
  // repaint.
  if (!focused_) self_->update();
}

// Companions ---------------------------------------------------------------------------

void TCmSpockCore::placeLabel() { cmLabel_->move(self_->x(), self_->y() - cmLabel_->height() - 2); }

// The panel sits 4 pixels right of the edit, at the same top and height.
void TCmSpockCore::placePanel() {
  cmPanel_->setGeometry(self_->x() + self_->width() + 4, self_->y(), cmPanel_->width(),
                        self_->height());
}

// Passing null only forgets the label; a label with a different parent is ignored without error,
// since placeLabel works in the shared parent's coordinates.
void TCmSpockCore::setCmLabel(TCmSpockLabel* label) {
  if (label == cmLabel_) return;
  if (!label) {
    cmLabel_ = nullptr;
    return;
  }
  if (label->parentWidget() != self_->parentWidget()) return;
  cmLabel_ = label;
  label->setFocusControl(self_);
  setLabelFontColour(label, kNavy);
  placeLabel();
  // With a bound field the caption becomes its display label at once.
  if (const pf::Field* field = link_.Field()) setLabelCaption(label, field->displayLabel());
}

void TCmSpockCore::setCmSpeedButton(TCmSpeedButton* button) {
  if (button == cmSpeedButton_) return;
  if (!button) {
    cmSpeedButton_ = nullptr;
    return;
  }
  // As with the label, only a sibling button is accepted.
  if (button->parentWidget() != self_->parentWidget()) return;
  cmSpeedButton_ = button;
  button->PlaceBeside(self_);
}

void TCmSpockCore::setCmPanel(TCmPanel* panel) {
  if (panel == cmPanel_) return;
  if (!panel) {
    cmPanel_ = nullptr;
    return;
  }
  if (panel->parentWidget() != self_->parentWidget()) return;
  cmPanel_ = panel;
  panel->setFocusControl(self_);
  placePanel();
  panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  panel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  // The list width is refit so that it can span the edit and the new panel.
  FitListWidth();
}

// Does nothing without a parent or with a label already set; the unique name also serves as the
// caption until a field supplies its display label.
void TCmSpockCore::CreateCmLabel() {
  QWidget* parent = self_->parentWidget();
  if (cmLabel_ || !parent) return;
  TCmSpockLabel* label = NewCompanionLabel(parent);
  const QString name = UniqueComponentName(self_->window(), QStringLiteral("CmLabel"));
  label->setObjectName(name);
  setLabelCaption(label, name);
  label->adjustSize();
  label->show();
  setCmLabel(label);
}

void TCmSpockCore::CreateCmPanel() {
  QWidget* parent = self_->parentWidget();
  if (cmPanel_ || !parent) return;
  auto* panel = new TCmPanel(parent);
  const QString name = UniqueComponentName(self_->window(), QStringLiteral("CmPanel"));
  panel->setObjectName(name);
  panel->setCaption(name);
  // The panel is at least 150 pixels wide and as high as the edit.
  panel->resize(qMax(panel->sizeHint().width(), 150), self_->height());
  panel->show();
  setCmPanel(panel);
}

void TCmSpockCore::CreateCmSpeedButton() {
  QWidget* parent = self_->parentWidget();
  if (cmSpeedButton_ || !parent) return;
  auto* button = new TCmSpeedButton(parent);
  button->setObjectName(UniqueComponentName(self_->window(), QStringLiteral("CmSpeedButton")));
  button->show();
  setCmSpeedButton(button);
}

// Runs from the ParentChange event; a companion label is created once the edit has a parent, and
// the static field is laid out again.
void TCmSpockCore::ParentChanged() {
  if (!self_->parentWidget()) return;
  CreateCmLabel();
  if (staticField_) staticField_->Refresh();
}

void TCmSpockCore::BoundsChanged() { FitListWidth(); }

// Texts --------------------------------------------------------------------------------

QString TCmSpockCore::GetFieldText() const {
  // The field's display form, as opposed to field->text(), which DataChange shows only while
  // editing.
  const pf::Field* field = link_.Field();
  return field ? field->displayText() : QString();
}

QString TCmSpockCore::GetTrimmedText() const { return EditText().trimmed(); }

// An empty separator turns off both SplitListText and the description lookup in Change.
QString TCmSpockCore::listSeparator() const {
  return spockList_ ? spockList_->Separator() : QString();
}
bool TCmSpockCore::listMapValues() const { return spockList_ && spockList_->MapValues(); }
bool TCmSpockCore::ListShowing() const { return spockList_ && spockList_->IsOpen(); }
// Callers check listMapValues first, so the list exists whenever these run.
QString TCmSpockCore::mappedFieldText(const QString& fieldText) const {
  return spockList_->ShownItem(fieldText);
}
QString TCmSpockCore::valueOfText(const QString& text) const {
  return spockList_->StoredValue(text);
}

// Sets the width only while it is still 0, so a width set elsewhere is kept. Example: an edit at x
// 10 with a panel at x 114 and 150 wide gives 114+150-10 = 254.
void TCmSpockCore::FitListWidth() {
  if (!spockList_ || spockList_->Width() != 0) return;
  spockList_->setWidth(cmPanel_ ? cmPanel_->x() + cmPanel_->width() - self_->x() : self_->width());
}

// The link's steps ---------------------------------------------------------------------

void TCmSpockCore::ActiveChange() {
  // Runs when the link reports an active change; the max length is refit and the read-only state
  // follows the link's editing.
  if (!Bound()) return;
  FitMaxLength();
  setEditReadOnly(readOnly_ || !link_.Editing());
}

// The lock covers only the text update; SetText writes nothing back to the link while it is held,
// and the lookup panel and OnDataChange run after it is released.
void TCmSpockCore::DataChange() {
  {
    UpdateLock lock(*this);
    if (Bound()) {
      if (const pf::Field* field = link_.Field()) {
        ApplyFieldFormat(*field);
        // While focused on a modifiable record the field's edit text is shown (field->text());
        // otherwise its display text is shown.
        const bool editForm = focused_ && link_.CanModify();
        QString text = editForm ? field->text() : GetFieldText();
        if (editKind_ == TCmEditKind::ekList && listMapValues()) text = mappedFieldText(text);
        ShowEditText(text);
        // The modified flag is restored when a pending change on the record is shown in display
        // form.
        if (!editForm && link_.Editing() && link_.Modified()) setEditModified(true);
      } else {
        ShowEditText(QString());
      }
    }
  }
  UpdateLookUp();
  if (OnDataChange) OnDataChange(self_);
}

// When even clearing is refused, resetting the link leaves the edit showing the field as it
// stands.
void TCmSpockCore::ClearRefusedWrite() {
  try {
    Clear();
  } catch (...) {
    link_.Reset();
  }
}

// ValidateEdit throws on an incomplete mask before anything is written; Abort propagates, and any
// other failure writing the field clears the edit, fires OnUpdateError and is not rethrown.
void TCmSpockCore::UpdateData() {
  if (!Bound()) return;
  UpdateLock lock(*this);
  ValidateEdit();
  pf::Field* field = link_.Field();
  if (!field) return;
  try {
    const QString text = EditText();
    field->setText(editKind_ == TCmEditKind::ekList && listMapValues() ? valueOfText(text) : text);
  } catch (const pf::Abort&) {
    throw;
  } catch (...) {
    ClearRefusedWrite();
    if (OnUpdateError) OnUpdateError(self_);
  }
}

void TCmSpockCore::EditingChange() {
  if (Bound()) setEditReadOnly(readOnly_ || !link_.Editing());
}

// The link is reset only when the focus state actually changes.
void TCmSpockCore::SetFocused(bool value) {
  if (value == focused_) return;
  focused_ = value;
  link_.Reset();
}

// Writes to the record only when the text comes from code or the list: not focused, bound and not
// under an update lock. Edit and setModified come first so that UpdateRecord has something to
// post.
void TCmSpockCore::SetText(const QString& text) {
  const bool writes = updateLock_ == 0 && !focused_ && Bound();
  if (writes) {
    link_.Edit();
    link_.setModified();
  }
  ShowEditText(text);
  // The split goes first so that the field gets the code, not the whole text.
  SplitListText();
  if (writes) link_.UpdateRecord();
}

void TCmSpockCore::SplitListText() {
  const QString separator = listSeparator();
  if (editKind_ != TCmEditKind::ekList || separator.isEmpty()) return;
  UpdateLock lock(*this);
  const TCodeSplit split = SplitCodeAndDescription(EditText(), separator);
  if (!split.split) return;
  if (cmPanel_) cmPanel_->setCaption(split.description);
  ShowEditText(split.code);
}

// Runs on every text change and on list changes; bound edits are marked modified before the list
// checks.
void TCmSpockCore::Change() {
  if (Bound()) link_.setModified();
  const QString separator = listSeparator();
  if (editKind_ != TCmEditKind::ekList || separator.isEmpty()) return;
  // The panel never keeps the description of another code.
  const QString text = EditText();
  // The list highlights the entry matching the typed text and returns its index. Example: entry
  // "01 - Cash" with separator " - " sets the panel to "Cash"; index -1 or an empty text clears
  // it.
  const int index = spockList_->HighlightTyped(text);
  if (!cmPanel_) return;
  QString description;
  if (index >= 0 && !text.isEmpty()) {
    const QString& entry = spockList_->Items().at(index);
    const qsizetype at = entry.indexOf(separator);
    if (at >= 0) description = entry.mid(at + separator.size());
  }
  cmPanel_->setCaption(description);
}

// The edit is cleared first; a bound, active field is then cleared through the dataset, and
// otherwise only the null flag is set.
void TCmSpockCore::Clear() {
  {
    UpdateLock lock(*this);
    ShowEditText(QString());
  }
  if (!Bound()) return;
  pf::Field* field = link_.Field();
  if (link_.active() && field) {
    // Clearing is a change of the text: the dataset edits first.
    link_.Edit();
    field->clear();
  } else {
    isNull_ = true;
  }
}

// Bound, the link restores the field's value; unbound, the line edit undoes its change.
void TCmSpockCore::Reset() {
  if (Bound()) {
    link_.Reset();
    SelectAllText();
  } else {
    PlatformReset();
  }
}

// Focus --------------------------------------------------------------------------------

void TCmSpockCore::DoEnter() {
  // The current colours are saved before the focus colours replace them; DoExit gives them back.
  SetFocused(true);
  focusSavedColor_ = Color();
  focusSavedFontColor_ = FontColor();
  setColor(focusColor_);
  setFontColor(focusFontColor_);
  SelectAllText();
}

bool TCmSpockCore::DoExit() {
  // A refused post keeps the focus and selects all, and false tells focusOutEvent to leave the
  // selection.
  if (Bound() && !pf::guarded([this] { link_.UpdateRecord(); })) {
    SelectAllText();
    self_->setFocus(Qt::OtherFocusReason);
    return false;
  }
  SetFocused(false);
  if (ownEnabled_) {
    setColor(focusSavedColor_);
    setFontColor(focusSavedFontColor_);
  } else {
    // Disabled while focused: the disabled colours stay, enabling gives these back.
    disabledSavedColor_ = focusSavedColor_;
    disabledSavedFontColor_ = focusSavedFontColor_;
  }
  SelectAllText();
  UpdateLookUp();
  return true;
}

// Keys ---------------------------------------------------------------------------------

void TCmSpockCore::KeyDown(int& key, Qt::KeyboardModifiers modifiers) {
  // A handler can set key to 0 to cancel all further handling.
  if (OnKeyDown) OnKeyDown(self_, key, modifiers);
  if (!key || !Bound()) return;
  // Delete and Shift+Insert change the text, so the dataset enters edit first.
  if (key == Qt::Key_Delete || (key == Qt::Key_Insert && (modifiers & Qt::ShiftModifier)))
    link_.Edit();
  // Escape undoes only when the text really differs from the field; the key is then consumed.
  if (key == Qt::Key_Escape && EditModified() && GetTrimmedText() != GetFieldText()) {
    link_.Reset();
    SelectAllText();
    key = 0;
  }
}

void TCmSpockCore::KeyPress(QChar& key) {
  // A handler can null the character to cancel it.
  if (OnKeyPress) OnKeyPress(self_, key);
  if (key.isNull()) return;
  if (!multiLine_ && (key == kReturn || key == kLineFeed)) {
    key = QChar();
    return;
  }
  if (!Bound()) return;
  const pf::Field* field = link_.Field();
  // A printable character the field rejects beeps and is dropped before any edit starts.
  if (key.unicode() >= 32 && field && !field->isValidChar(key)) {
    Beep();
    key = QChar();
    return;
  }
  if ((key == kReturn && multiLine_) || key == kBackspace || key.unicode() >= 32) link_.Edit();
  if (key == kEscape) {
    link_.Reset();
    SelectAllText();
    key = QChar();
  }
}

void TCmSpockCore::Beep() { QApplication::beep(); }

// Only the first line of the clipboard is pasted, and the system clipboard itself is replaced with
// it. Example: "abc\r\ndef" becomes "abc".
void TCmSpockCore::PrepareClipboardPaste() {
  QClipboard* clipboard = QGuiApplication::clipboard();
  const QString text = clipboard->text();
  qsizetype end = 0;
  while (end < text.size() && text.at(end) != u'\r' && text.at(end) != u'\n') ++end;
  if (end < text.size()) {
    clipboard->clear();
    clipboard->setText(text.left(end));
  }
  if (Bound()) link_.Edit();
}

void TCmSpockCore::EditForChange() {
  if (Bound()) link_.Edit();
}

// Returns true when the event should go on to QLineEdit and false when it was consumed or ignored
// here.
bool TCmSpockCore::HandleKey(QKeyEvent* event) {
  const Qt::KeyboardModifiers modifiers = event->modifiers();
  int key = event->key();
  // Ctrl+Enter goes back to the widget as CM_CTRLENTER, which event() turns into CtrlEnter.
  if (isLineBreakKey(key) && (modifiers & Qt::ControlModifier)) {
    QEvent command(CM_CTRLENTER);
    QCoreApplication::sendEvent(self_, &command);
    event->accept();
    return false;
  }
  // On a single-line edit Enter moves focus (Shift+Enter backwards) when enterToNext_ is set;
  // otherwise it is ignored so that a parent can use it.
  if (isLineBreakKey(key) && !multiLine_) {
    if (enterToNext_) {
      const bool back = modifiers & Qt::ShiftModifier;
      QKeyEvent tab(QEvent::KeyPress, back ? Qt::Key_Backtab : Qt::Key_Tab,
                    back ? Qt::ShiftModifier : Qt::NoModifier);
      QCoreApplication::sendEvent(self_, &tab);
      event->accept();
    } else {
      event->ignore();
    }
    return false;
  }
  KeyDown(key, modifiers);
  if (!key) {
    event->accept();
    return false;
  }
  // Paste, cut, undo and redo bypass KeyPress; they only prepare the clipboard or start editing.
  if (event->matches(QKeySequence::Paste)) {
    PrepareClipboardPaste();
    return true;
  }
  if (event->matches(QKeySequence::Cut) || event->matches(QKeySequence::Undo) ||
      event->matches(QKeySequence::Redo)) {
    EditForChange();
    return true;
  }
  // Escape, Backspace and Enter become the control characters KeyPress checks; other keys use
  // their first typed character, and keys with no text pass straight on.
  QChar ch;
  if (key == Qt::Key_Escape)
    ch = QChar(kEscape);
  else if (key == Qt::Key_Backspace)
    ch = QChar(kBackspace);
  else if (isLineBreakKey(key))
    ch = QChar(kReturn);
  else if (!event->text().isEmpty())
    ch = event->text().at(0);
  if (ch.isNull()) return true;
  KeyPress(ch);
  if (ch.isNull()) {
    event->accept();
    return false;
  }
  return true;
}

// Ctrl+Enter ---------------------------------------------------------------------------

void TCmSpockCore::CtrlEnter() {
  // A list edit toggles its drop-down, starting an edit before it opens; a lookup edit needs its
  // function and form class, otherwise an error box is shown.
  if (OnCtrlEnter) OnCtrlEnter(self_);
  if (editKind_ == TCmEditKind::ekList) {
    if (ListShowing()) {
      spockList_->CloseUp();
      return;
    }
    if (OnDropDown) OnDropDown(self_);
    if (Bound()) {
      link_.Edit();
      link_.setModified();
    }
    spockList_->DropDown();
    return;
  }
  if (editKind_ != TCmEditKind::ekLookup) return;
  if (!lookUpFunction_) {
    pf::messageBox(QStringLiteral("Property LookUpFunction not Assigned"), QString(),
                   pf::MsgKind::Error, {pf::MsgButton::Ok});
    return;
  }
  if (!lookUpFormClass_) {
    pf::messageBox(QStringLiteral("Property LookUpFormClass not Assigned"), QString(),
                   pf::MsgKind::Error, {pf::MsgButton::Ok});
    return;
  }
  pf::DataSet* dataSet = lookUpDataSet_;
  // Without a dataset, show fields or result field the lookup silently does nothing.
  if (!dataSet || lookUpShowFields_.isEmpty() || lookUpResultField_.isEmpty()) return;
  if (OnInitDialog) OnInitDialog(self_);
  lookUpFunction_(dataSet, lookUpShowFields_, lookUpCaption_, lookUpFormClass_, QVariant());
  // The lookup function leaves the dataset on the chosen record; its key goes into the bound
  // field, or through SetText when there is no dataset.
  const pf::Field* key = dataSet->fieldByName(lookUpKeyField_);
  if (link_.dataSet()) {
    if (pf::Field* field = link_.Field()) {
      link_.Edit();
      field->setValue(key->value());
    }
  } else {
    SetText(key->asString());
  }
  UpdateLookUp();
  if (OnCloseDialog) OnCloseDialog(self_);
}

// Lookup kind --------------------------------------------------------------------------

void TCmSpockCore::restoreLookUpAfterOpen() {
  // Gives the dataset its own previous hook back so that no hook capturing this edit remains.
  if (lookUpDataSet_) lookUpDataSet_->afterOpen = previousAfterOpen_;
  previousAfterOpen_ = nullptr;
}

void TCmSpockCore::setLookUpDataSet(pf::DataSet* dataSet) {
  if (dataSet == lookUpDataSet_) return;
  restoreLookUpAfterOpen();
  lookUpDataSet_ = dataSet;
  if (!dataSet) return;
  // The dataset's existing hook is kept and chained from LookUpDataSetAfterOpen.
  previousAfterOpen_ = dataSet->afterOpen;
  dataSet->afterOpen = [this](pf::DataSet& opened) { LookUpDataSetAfterOpen(opened); };
}

void TCmSpockCore::LookUpDataSetAfterOpen(pf::DataSet& dataSet) {
  UpdateLookUp();
  if (previousAfterOpen_) previousAfterOpen_(dataSet);
}

// Fast path: the current key already shows the trimmed text. A bound edit locates by the field's
// value; otherwise the typed text is converted to the key's type.
void TCmSpockCore::lookUpLocate(bool& found) {
  pf::DataSet* dataSet = lookUpDataSet_;
  const pf::Field* key = dataSet->fieldByName(lookUpKeyField_);
  const QString text = GetTrimmedText();
  if (key->text() == text) {
    found = true;
    return;
  }
  const pf::LocateOptions options = pf::LocateOption::CaseInsensitive;
  if (!DataField().isEmpty() && link_.dataSet()) {
    const pf::Field* field = link_.Field();
    found = field && dataSet->locate(lookUpKeyField_, field->value(), options);
    return;
  }
  QVariant wanted;
  const QString typed = EditText();
  switch (key->dataType()) {
    case pf::FieldType::String:
    case pf::FieldType::Memo: wanted = typed; break;
    case pf::FieldType::SmallInt:
    case pf::FieldType::Integer:
    case pf::FieldType::LargeInt:
    case pf::FieldType::Boolean: {
      bool ok = false;
      const qlonglong n = typed.trimmed().toLongLong(&ok);
      // A non-numeric text searches for 0 rather than failing.
      wanted = ok ? n : 0;
      break;
    }
    case pf::FieldType::Float:
    case pf::FieldType::Currency:
    case pf::FieldType::BCD: {
      bool ok = false;
      const double n = ParseText(typed, &ok);
      // An unparsable number, or a date in neither form, leaves found false without searching.
      if (!ok) return;
      wanted = n;
      break;
    }
    case pf::FieldType::Date:
    case pf::FieldType::Time:
    case pf::FieldType::DateTime: {
      const QString t = typed.trimmed();
      // Full date-time form first, then date only at midnight.
      QDateTime when = QDateTime::fromString(t, QStringLiteral("dd/MM/yyyy hh:mm:ss"));
      if (!when.isValid()) when = QDateTime(QDate::fromString(t, QStringLiteral("dd/MM/yyyy")), {});
      if (!when.isValid()) return;
      wanted = when;
      break;
    }
    default: return;
  }
  found = dataSet->locate(lookUpKeyField_, wanted, options);
}

// Runs only for lookup edits with a panel; any exception while locating or reading the result
// counts as not found, and the panel then shows an empty caption.
void TCmSpockCore::UpdateLookUp() {
  if (editKind_ != TCmEditKind::ekLookup || !cmPanel_) return;
  bool found = false;
  pf::DataSet* dataSet = lookUpDataSet_;
  if (dataSet && dataSet->active() && !lookUpKeyField_.isEmpty() && !lookUpResultField_.isEmpty()) {
    try {
      lookUpLocate(found);
    } catch (...) {
      found = false;
    }
  }
  QString description;
  if (found) {
    try {
      description = dataSet->fieldByName(lookUpResultField_)->text();
    } catch (...) {
      found = false;
    }
  }
  cmPanel_->setCaption(description);
  if (OnChangeLookUp) OnChangeLookUp(self_, found);
}

QMenu* TCmSpockCore::CreateContextMenu(const TMenuState& state) {
  // The menu is parented to the edit; contextMenuEvent deletes it on close.
  auto* menu = new QMenu(self_);
  menu->setObjectName(QStringLiteral("mnuEdit"));
  // The guarded pointer makes an action do nothing if the edit is deleted before it fires; every
  // step also runs under pf::guarded.
  const QPointer<QWidget> self = self_;
  const bool editable = !ReadOnly() && self_->isEnabled();
  auto add = [&](const char* name, const QString& text, QKeySequence::StandardKey key, bool enabled,
                 std::function<void()> step) {
    QAction* action = menu->addAction(text);
    action->setObjectName(QLatin1String(name));
    action->setShortcut(key);
    action->setEnabled(enabled);
    QObject::connect(action, &QAction::triggered, self_, [self, step] {
      if (self) pf::guarded(step);
    });
  };
  // Actions that change the text call EditForChange first so that the dataset is in edit.
  add("edit-undo", QStringLiteral("&Desfazer"), QKeySequence::Undo, editable && state.undo, [this] {
    EditForChange();
    PlatformUndo();
  });
  menu->addSeparator();
  add("edit-cut", QStringLiteral("Recor&tar"), QKeySequence::Cut,
      editable && state.selection && state.copyable, [this] {
        EditForChange();
        PlatformCut();
      });
  add("edit-copy", QStringLiteral("&Copiar"), QKeySequence::Copy, state.copyable && state.selection,
      [this] { PlatformCopy(); });
  add("edit-paste", QStringLiteral("Co&lar"), QKeySequence::Paste,
      editable && !QGuiApplication::clipboard()->text().isEmpty(), [this] {
        PrepareClipboardPaste();
        PlatformPaste();
      });
  add("edit-delete", QStringLiteral("&Excluir"), QKeySequence::Delete, editable && state.selection,
      [this] {
        EditForChange();
        PlatformDelete();
      });
  menu->addSeparator();
  add("select-all", QStringLiteral("Selecionar &tudo"), QKeySequence::SelectAll,
      !EditText().isEmpty(), [this] { SelectAllText(); });
  return menu;
}

// ---------------------------------------------------------------------------------------
// TCmSpockCustom

TCmSpockCustom::TCmSpockCustom(QWidget* parent) : QLineEdit(parent), TCmSpockCore(this, false) {
  // Starts 21 high.
  resize(width(), 21);
  // Every text change, typed or set by code, runs Change.
  connect(this, &QLineEdit::textChanged, this, [this] { pf::guarded([this] { Change(); }); });
}

// Disconnecting first keeps Change from running while the core shuts down; ShutdownCore runs while
// the line edit still exists.
TCmSpockCustom::~TCmSpockCustom() {
  disconnect(this, &QLineEdit::textChanged, this, nullptr);
  ShutdownCore();
}

// ecNormal and any other case return the text unchanged.
QString TCmSpockCustom::cased(const QString& text) const {
  switch (charCase_) {
    case TEditCharCase::ecUpperCase: return text.toUpper();
    case TEditCharCase::ecLowerCase: return text.toLower();
    default: return text;
  }
}

// The same text again keeps the selection: the dataset's edit re-shows the record while
// a typed key is on its way to replace the selected text.
void TCmSpockCustom::ShowEditText(const QString& text) {
  // An unchanged text only clears the modified flag.
  if (text == QLineEdit::text())
    setModified(false);
  else
    QLineEdit::setText(text);
}

// The stored mask is converted for QLineEdit by QtInputMask.
void TCmSpockCustom::setEditMask(const QString& mask) {
  editMask_ = mask;
  setInputMask(QtInputMask(mask));
}

// Negative lengths clamp to 0, which means no limit and gives the line edit 32767.
void TCmSpockCustom::setMaxLength(int length) {
  maxLength_ = qMax(0, length);
  QLineEdit::setMaxLength(maxLength_ > 0 ? maxLength_ : 32767);
}

// A non-blank own mask wins; a field's length applies only to string fields when none was set.
void TCmSpockCustom::ApplyFieldFormat(const pf::Field& field) {
  if (editMask_.trimmed().isEmpty() && !field.editMask().isEmpty()) setEditMask(field.editMask());
  // A mapped list shows entries, not the stored values the field's size is for.
  const bool mapped = EditKind() == TCmEditKind::ekList && SpockList() && SpockList()->MapValues();
  if (field.dataType() == pf::FieldType::String && maxLength_ == 0 && !mapped)
    setMaxLength(field.size());
}

// A length equal to the bound field's size counts as taken from the field and is cleared (30 and a
// 30-character field give 0), so the next field's size can apply.
void TCmSpockCustom::FitMaxLength() {
  const pf::DataSet* dataSet = FieldDataLink().dataSet();
  if (maxLength_ <= 0 || !dataSet) return;
  const pf::Field* field = dataSet->findField(DataField());
  if (field && field->dataType() == pf::FieldType::String && field->size() == maxLength_)
    setMaxLength(0);
}

// Fails only for a masked edit with some text that does not satisfy the mask; an empty text
// passes.
void TCmSpockCustom::ValidateEdit() {
  if (!inputMask().isEmpty() && !hasAcceptableInput() && !text().isEmpty())
    throw pf::Error(QStringLiteral("Valor inválido para a máscara de edição"));
}

// Undoes one step, only if modified.
void TCmSpockCustom::PlatformReset() {
  if (isModified()) {
    undo();
    setModified(false);
  }
}

// The text starts below the static field's label, or at the top when it is hidden.
void TCmSpockCustom::SetEditRect() {
  const int top = StaticField().Height();
  setTextMargins(0, top, 0, 0);
}

// CM_CTRLENTER is consumed here; parent changes still reach QLineEdit after the core's handling.
bool TCmSpockCustom::event(QEvent* event) {
  if (event->type() == CM_CTRLENTER) {
    pf::guarded([this] { CtrlEnter(); });
    return true;
  }
  if (event->type() == QEvent::ParentChange) pf::guarded([this] { ParentChanged(); });
  return QLineEdit::event(event);
}

// The key goes to QLineEdit only when HandleKey allows it. Example: with ecUpperCase, "a" is
// re-sent as a copy of the event carrying "A".
void TCmSpockCustom::keyPressEvent(QKeyEvent* event) {
  pf::guarded([&] {
    if (!HandleKey(event)) return;
    const QString text = event->text();
    if (!text.isEmpty() && cased(text) != text) {
      QKeyEvent converted(event->type(), event->key(), event->modifiers(), cased(text),
                          event->isAutoRepeat(), event->count());
      QLineEdit::keyPressEvent(&converted);
      event->setAccepted(converted.isAccepted());
      return;
    }
    // A cased paste inserts the converted clipboard text instead of QLineEdit's own paste.
    if (event->matches(QKeySequence::Paste) && charCase_ != TEditCharCase::ecNormal) {
      insert(cased(QGuiApplication::clipboard()->text()));
      return;
    }
    QLineEdit::keyPressEvent(event);
  });
}

// The Focused() check keeps DoEnter from running again when DoExit took the focus back.
void TCmSpockCustom::focusInEvent(QFocusEvent* event) {
  QLineEdit::focusInEvent(event);
  if (Focused()) return;
  pf::guarded([this] { DoEnter(); });
}

// Popups and window switches are not treated as leaving the edit.
void TCmSpockCustom::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  if (event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason)
    return;
  pf::guarded([this] {
    // Without the focus no selection is shown; the next visit selects all again.
    if (DoExit() && !hasFocus()) deselect();
  });
}

void TCmSpockCustom::changeEvent(QEvent* event) {
  QLineEdit::changeEvent(event);
  // WA_ForceDisabled marks the edit as disabled itself; being disabled only through its parent
  // does not switch colours.
  if (event->type() == QEvent::EnabledChange)
    EnabledChanged(!testAttribute(Qt::WA_ForceDisabled));
  else if (event->type() == QEvent::FontChange)
    SetEditRect();
}

// Moves and resizes refit the list width; a resize also lays out a visible static field again.
void TCmSpockCustom::moveEvent(QMoveEvent* event) {
  QLineEdit::moveEvent(event);
  BoundsChanged();
}

void TCmSpockCustom::resizeEvent(QResizeEvent* event) {
  QLineEdit::resizeEvent(event);
  BoundsChanged();
  if (StaticField().Visible()) StaticField().Refresh();
}

// The ecNormal case uses QLineEdit's own paste, which keeps its undo.
void TCmSpockCustom::PlatformPaste() {
  if (CharCase() == TEditCharCase::ecNormal)
    paste();
  else
    insert(cased(QGuiApplication::clipboard()->text()));
}

// The actions' states come from the line edit: undo, a selection, and copying only in Normal echo
// mode.
void TCmSpockCustom::contextMenuEvent(QContextMenuEvent* event) {
  QMenu* menu = CreateContextMenu({isUndoAvailable(), hasSelectedText(), echoMode() == Normal});
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->popup(event->globalPos());
  event->accept();
}
