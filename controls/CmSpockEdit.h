#pragma once
// The Spock edits: boxes bound to one field of a dataset that can, on Ctrl+Enter, drop
// a list of fixed entries or run a lookup dialog over a second dataset. TCmSpockCore
// holds what the family shares (field link, colours, companions, key rules, update lock,
// list and lookup kinds) and drives its widget through a few shell steps; the single-line
// members are QLineEdit shells (TCmSpockCustom and below), the memo a QPlainTextEdit shell.

#include "AreaClients.h"
#include "CmButtons.h"
#include "CmCommon.h"
#include "CmDBMemo.h"
#include "CmFieldDataLink.h"
#include "CmLabel.h"
#include "CmPanel.h"
#include "CmSpockList.h"

#include <QColor>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QKeyEvent;
class QMenu;
class TCmSpockCore;

namespace pf {
class DataSet;
class DataSource;
class Field;
}  // namespace pf

enum class TCmEditKind { ekEdit, ekList, ekLookup };

using TCmSpockLabel = TCmLabel;

using TNotifyEvent = std::function<void(QObject* sender)>;
using TChangeLookUpNotifyEvent = std::function<void(QObject* sender, bool Founded)>;

// The title label shown inside the top of a Spock edit.
class TCmStaticField {
 public:
  explicit TCmStaticField(TCmSpockCore& edit);
  virtual ~TCmStaticField();
  TCmStaticField(const TCmStaticField&) = delete;
  TCmStaticField& operator=(const TCmStaticField&) = delete;

  TCmSpockLabel* Label() const { return label_; }

  // Grows the edit by the label's height when shown, shrinks it when hidden.
  bool Visible() const { return visible_; }
  void setVisible(bool value);
  Qt::Alignment Alignment() const { return alignment_; }
  void setAlignment(Qt::Alignment alignment);
  QColor NormalColor() const { return normalColor_; }
  void setNormalColor(const QColor& colour);
  QColor NormalFontColor() const { return normalFontColor_; }
  void setNormalFontColor(const QColor& colour);
  // Kept for the label's focus colours.
  QColor FocusColor() const { return focusColor_; }
  void setFocusColor(const QColor& colour) { focusColor_ = colour; }
  QColor FocusFontColor() const { return focusFontColor_; }
  void setFocusFontColor(const QColor& colour) { focusFontColor_ = colour; }
  // The label's own binding; it shows that field as its caption.
  pf::DataSource* DataSource() const { return dataSource_; }
  void setDataSource(pf::DataSource* source) { dataSource_ = source; }
  const QString& DataField() const { return dataField_; }
  void setDataField(const QString& name) { dataField_ = name.toUpper(); }

  // The label's height while shown inside the edit, else 0.
  int Height() const;
  // Caption from the edit's name, place, parent; then the edit's text rectangle.
  virtual void Refresh();

 private:
  TCmSpockCore& edit_;
  QPointer<TCmSpockLabel> label_;
  bool visible_ = false;
  Qt::Alignment alignment_ = Qt::AlignLeft;
  QColor normalColor_;
  QColor normalFontColor_;
  QColor focusColor_;
  QColor focusFontColor_;
  QPointer<pf::DataSource> dataSource_;
  QString dataField_;
};

// What the family shares. A shell derives from its Qt widget first and from this core
// second, and implements the shell steps below.
class TCmSpockCore : public CommonPropertiesOwner,
                     public FieldDataLinkOwner,
                     public SpockLookUpClient,
                     public CmPanelHolder,
                     public SpeedButtonHolder,
                     public CmLabelHolder {
 public:
  ~TCmSpockCore() override;
  TCmSpockCore(const TCmSpockCore&) = delete;
  TCmSpockCore& operator=(const TCmSpockCore&) = delete;

  QWidget* Widget() const { return self_; }
  TCommonProperties& CommonProperties() override { return common_; }
  TCmFieldDataLink& FieldDataLink() override { return link_; }

  // Binding.
  pf::DataSource* DataSource() const;
  virtual void setDataSource(pf::DataSource* source);
  // Stored and returned upper-cased.
  QString DataField() const;
  virtual void setDataField(const QString& name);
  // When bound, the link's flag.
  bool ReadOnly() const;
  virtual void setReadOnly(bool value);
  TCmEditKind EditKind() const { return editKind_; }
  virtual void setEditKind(TCmEditKind kind) { editKind_ = kind; }
  pf::Field* GetField() const;
  // Bound: the field's null state; unbound: a flag that starts true.
  virtual bool IsNull() const;
  // Bound to a data source (with or without a field).
  bool Bound() const;

  TCmSpockList* SpockList() const { return spockList_.get(); }
  TCmStaticField& StaticField() { return *staticField_; }

  // Lookup kind.
  pf::DataSet* LookUpDataSet() const { return lookUpDataSet_; }
  virtual void setLookUpDataSet(pf::DataSet* dataSet);
  const QString& LookUpKeyField() const { return lookUpKeyField_; }
  virtual void setLookUpKeyField(const QString& name) { lookUpKeyField_ = name.toUpper(); }
  const QString& LookUpResultField() const { return lookUpResultField_; }
  virtual void setLookUpResultField(const QString& name) { lookUpResultField_ = name.toUpper(); }
  const QString& LookUpShowFields() const { return lookUpShowFields_; }
  virtual void setLookUpShowFields(const QString& names) { lookUpShowFields_ = names.toUpper(); }
  const QString& LookUpCaption() const { return lookUpCaption_; }
  virtual void setLookUpCaption(const QString& caption) { lookUpCaption_ = caption; }
  const TLookUpFunction& LookUpFunction() const { return lookUpFunction_; }
  const QMetaObject* LookUpFormClass() const { return lookUpFormClass_; }
  bool IsLookUpKind() const override { return editKind_ == TCmEditKind::ekLookup; }
  void setLookUpFunction(const TLookUpFunction& function) override { lookUpFunction_ = function; }
  void setLookUpFormClass(const QMetaObject* formClass) override { lookUpFormClass_ = formClass; }

  // Colours: background and text of the box now, while focused and while disabled.
  QColor Color() const;
  void setColor(const QColor& colour);
  QColor FontColor() const;
  void setFontColor(const QColor& colour);
  QColor FocusColor() const { return focusColor_; }
  virtual void setFocusColor(const QColor& colour);
  QColor FocusFontColor() const { return focusFontColor_; }
  virtual void setFocusFontColor(const QColor& colour);
  QColor DisabledColor() const { return disabledColor_; }
  virtual void setDisabledColor(const QColor& colour);
  QColor DisabledFontColor() const { return disabledFontColor_; }
  void setDisabledFontColor(const QColor& colour);

  // Free for the application; the edit never reads it.
  qint32 CmTag() const { return cmTag_; }
  void setCmTag(qint32 tag) { cmTag_ = tag; }
  // Enter moves the focus on (single-line members only).
  bool EnterToNext() const { return enterToNext_; }
  void setEnterToNext(bool value) { enterToNext_ = value; }

  // Companions: the label above, the button at the left, the panel at the right. One on
  // another parent is refused and the old one stays.
  TCmSpockLabel* CmLabel() const override { return cmLabel_; }
  void setCmLabel(TCmSpockLabel* label) override;
  TCmSpeedButton* CmSpeedButton() const override { return cmSpeedButton_; }
  void setCmSpeedButton(TCmSpeedButton* button) override;
  TCmPanel* CmPanel() const override { return cmPanel_; }
  void setCmPanel(TCmPanel* panel) override;
  // Made with a unique name under the edit's owner when none is attached.
  virtual void CreateCmLabel();
  virtual void CreateCmPanel();
  virtual void CreateCmSpeedButton();

  // The text shown: the field's display text here; the numeric and date members format.
  virtual QString GetFieldText() const;
  // The text compared with GetFieldText to tell whether the user changed it.
  virtual QString GetTrimmedText() const;

  // The link's steps.
  virtual void ActiveChange();
  virtual void DataChange();
  virtual void EditingChange();
  virtual void UpdateData();
  // MaxLength goes back to 0 when it was taken from the field.
  virtual void FitMaxLength() {}
  // Switches between the editing form (focused) and the display form of the value.
  virtual void SetFocused(bool value);
  bool Focused() const { return focused_; }
  // The list's width: to the panel's right edge, else the edit's width.
  virtual void FitListWidth();
  // The panel shows the description of the key in the text (lookup kind).
  virtual void UpdateLookUp();
  virtual void LookUpDataSetAfterOpen(pf::DataSet& dataSet);

  // The text replaced as a whole by code or by the list: written to the field at once
  // unless focused; a list text with the separator is split into code and description.
  virtual void SetText(const QString& text);
  // Empties the edit and the field.
  virtual void Clear();
  // After a write the field refused: nothing of the text stays; the edit and the field are
  // emptied, or, when the field refuses that too, the edit shows what the field holds.
  void ClearRefusedWrite();
  // Shows the field's value again.
  virtual void Reset();
  void SelectAll() { SelectAllText(); }
  // The Ctrl+Enter command: the event, then the list or the lookup dialog.
  virtual void CtrlEnter();

  // The list popup is open: Up and Down belong to it.
  bool ListShowing() const;
  bool MultiLine() const { return multiLine_; }
  // Text set by the edit itself, under the lock, does not write back to the field.
  int UpdateLockCount() const { return updateLock_; }

  TNotifyEvent OnCtrlEnter;
  TNotifyEvent OnDropDown;
  TNotifyEvent OnCloseUp;
  TNotifyEvent OnInitDialog;
  TNotifyEvent OnCloseDialog;
  TNotifyEvent OnDataChange;
  TNotifyEvent OnUpdateError;
  TChangeLookUpNotifyEvent OnChangeLookUp;
  // The platform's key events, before the family's steps; a key set to 0 (a character
  // set to null) is dropped.
  std::function<void(QObject* sender, int& key, Qt::KeyboardModifiers modifiers)> OnKeyDown;
  std::function<void(QObject* sender, QChar& key)> OnKeyPress;

 protected:
  TCmSpockCore(QWidget* self, bool multiLine);

  // Held while the edit sets its own text.
  class UpdateLock {
   public:
    explicit UpdateLock(TCmSpockCore& core) : core_(core) { ++core_.updateLock_; }
    ~UpdateLock() { --core_.updateLock_; }
    UpdateLock(const UpdateLock&) = delete;
    UpdateLock& operator=(const UpdateLock&) = delete;

   private:
    TCmSpockCore& core_;
  };

  // Shell steps.
  virtual QString EditText() const = 0;
  // The widget's own text change, without any family step.
  virtual void ShowEditText(const QString& text) = 0;
  virtual void SelectAllText() = 0;
  virtual void setEditReadOnly(bool value) = 0;
  virtual bool EditModified() const = 0;
  virtual void setEditModified(bool value) = 0;
  // A bound field's edit mask and size, where the shell has them.
  virtual void ApplyFieldFormat(const pf::Field& field) { (void)field; }
  // The widget's own clipboard and undo steps, for the context menu.
  virtual void PlatformPaste() = 0;
  virtual void PlatformCut() = 0;
  virtual void PlatformCopy() = 0;
  virtual void PlatformUndo() = 0;
  virtual void PlatformDelete() = 0;
  // Throws when the text does not fill the edit mask.
  virtual void ValidateEdit() {}
  // The platform's reset of an unbound edit.
  virtual void PlatformReset() {}
  // The text rectangle below the title label.
  virtual void SetEditRect() {}
  // Whether a field of this type can be bound; others raise the invalid-field-type error.
  virtual bool AcceptsField(const pf::Field& field) const {
    (void)field;
    return true;
  }

  // Event steps the shells call. KeyDown and KeyPress drop a key by setting it to 0.
  virtual void KeyDown(int& key, Qt::KeyboardModifiers modifiers);
  virtual void KeyPress(QChar& key);
  // Every change of the text.
  virtual void Change();
  virtual void DoEnter();
  // Writes the record; false (the error handled, the focus kept) when that fails.
  virtual bool DoExit();
  // The widget's own enabled flag changed.
  void EnabledChanged(bool enabled);
  // The clipboard keeps only its first line; then the edit may paste.
  void PrepareClipboardPaste();
  // Cut and undo change the text: the dataset edits first.
  void EditForChange();
  // The shell's handling of one key press; false when the key was dropped.
  bool HandleKey(QKeyEvent* event);
  // A parent was set: the label is made and the title label placed.
  void ParentChanged();
  // First in a shell's destructor: nothing of the core may run while the shell goes.
  void ShutdownCore();
  // The edit moved or was resized.
  void BoundsChanged();
  // The list kind's separator split of the current text.
  void SplitListText();
  // The edit's context menu, as the platform's edit menu. Its actions run the same steps
  // as their keys; a bound edit that is read-only until it edits offers them as its
  // keys would work.
  struct TMenuState {
    bool undo;       // something to undo
    bool selection;  // selected text
    bool copyable;   // the selected text may be copied (not a password)
  };
  QMenu* CreateContextMenu(const TMenuState& state);

 private:
  friend class TCmStaticField;
  void setRoleColour(int role, const QColor& colour);
  QColor roleColour(int role) const;
  void restoreLookUpAfterOpen();
  void lookUpLocate(bool& found);
  QString listSeparator() const;
  bool listMapValues() const;
  void placeLabel();
  void placePanel();
  QString mappedFieldText(const QString& fieldText) const;
  QString valueOfText(const QString& text) const;

  QWidget* self_;
  TCommonProperties common_;
  TCmFieldDataLink link_;
  std::unique_ptr<TCmSpockList> spockList_;
  std::unique_ptr<TCmStaticField> staticField_;
  TCmEditKind editKind_ = TCmEditKind::ekEdit;
  bool multiLine_;
  bool focused_ = false;
  bool isNull_ = true;
  bool readOnly_ = false;
  bool enterToNext_ = false;
  bool ownEnabled_ = true;
  int updateLock_ = 0;
  qint32 cmTag_ = 0;
  QColor focusColor_;
  QColor focusFontColor_;
  QColor disabledColor_;
  QColor disabledFontColor_;
  QColor focusSavedColor_;
  QColor focusSavedFontColor_;
  QColor disabledSavedColor_;
  QColor disabledSavedFontColor_;
  QPointer<TCmSpockLabel> cmLabel_;
  QPointer<TCmSpeedButton> cmSpeedButton_;
  QPointer<TCmPanel> cmPanel_;
  QPointer<pf::DataSet> lookUpDataSet_;
  std::function<void(pf::DataSet&)> previousAfterOpen_;
  QString lookUpKeyField_;
  QString lookUpResultField_;
  QString lookUpShowFields_;
  QString lookUpCaption_;
  TLookUpFunction lookUpFunction_;
  const QMetaObject* lookUpFormClass_ = nullptr;

 protected:
  // The platform beep of a typed key the field refuses.
  virtual void Beep();
};

// The single-line shell: text, list, lookup, numeric and date members.
class TCmSpockCustom : public QLineEdit, public TCmSpockCore {
  Q_OBJECT
 public:
  explicit TCmSpockCustom(QWidget* parent = nullptr);
  ~TCmSpockCustom() override;

  using TCmSpockCore::setReadOnly;

  // A stored mask ("!99/99/9999;1; "); Qt's form goes to the widget.
  const QString& EditMask() const { return editMask_; }
  void setEditMask(const QString& mask);
  // Typed and pasted text is converted to this case.
  TEditCharCase CharCase() const { return charCase_; }
  void setCharCase(TEditCharCase value) { charCase_ = value; }
  // 0: no limit.
  int MaxLength() const { return maxLength_; }
  void setMaxLength(int length);
  void FitMaxLength() override;

 protected:
  QString EditText() const override { return text(); }
  void ShowEditText(const QString& text) override;
  void SelectAllText() override { selectAll(); }
  void setEditReadOnly(bool value) override { QLineEdit::setReadOnly(value); }
  bool EditModified() const override { return isModified(); }
  void setEditModified(bool value) override { setModified(value); }
  void ApplyFieldFormat(const pf::Field& field) override;
  void ValidateEdit() override;
  void PlatformReset() override;
  void SetEditRect() override;
  void PlatformPaste() override;
  void PlatformCut() override { cut(); }
  void PlatformCopy() override { copy(); }
  void PlatformUndo() override { undo(); }
  void PlatformDelete() override { del(); }

  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void changeEvent(QEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  QString cased(const QString& text) const;

  QString editMask_;
  TEditCharCase charCase_ = TEditCharCase::ecNormal;
  int maxLength_ = 0;
};

// The text edit of the family, with the list and lookup kinds.
class TCmSpockEdit : public TCmSpockCustom {
  Q_OBJECT
 public:
  explicit TCmSpockEdit(QWidget* parent = nullptr) : TCmSpockCustom(parent) {}
};
