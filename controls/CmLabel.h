#pragma once
// The caption above an edit: it takes a focus font colour while its control has the
// focus, moves with the control, may show a field instead of a fixed caption, and on a
// click either searches the edit's dataset by the edit's field or opens a window listing
// fields of the current record.

#include "CmCommon.h"
#include "CmFieldDataLink.h"

#include <QColor>
#include <QLabel>
#include <QPoint>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QDialog;
class QKeyEvent;
class QLineEdit;
class TCmLabel;

// A control that keeps a reference to its caption label (a Spock edit). The label
// clears it when it is re-targeted away from the control.
class CmLabelHolder {
 public:
  virtual ~CmLabelHolder() = default;
  virtual TCmLabel* CmLabel() const = 0;
  virtual void setCmLabel(TCmLabel* label) = 0;

 protected:
  CmLabelHolder() = default;
  CmLabelHolder(const CmLabelHolder&) = default;
  CmLabelHolder& operator=(const CmLabelHolder&) = default;
};

// The editor the locate dialog offers for a labelled control: a new, unbound editor of
// the control's class. Registered per control class; a control whose class has none
// gets the one of its nearest registered base class, and no registered base: no search.
using TLocateEditorFactory = std::function<QLineEdit*(QWidget* parent)>;
void RegisterLocateEditor(const QMetaObject& controlClass, TLocateEditorFactory make);
void UnregisterLocateEditor(const QMetaObject& controlClass);
bool HasLocateEditor(const QWidget* control);
// None when the control's class has no locate editor.
QLineEdit* CreateLocateEditor(const QWidget* control, QWidget* parent);

// One field the zoom window lists.
class TZoomItem {
 public:
  // Stored upper-cased.
  const QString& DataField() const { return dataField_; }
  void setDataField(const QString& name) { dataField_ = name.toUpper(); }
  const QString& DisplayName() const { return dataField_; }
  void Assign(const TZoomItem& other) { dataField_ = other.dataField_; }

 private:
  QString dataField_;
};

// The fields of the zoom window, in order; owned by the label.
class TZoomItems {
 public:
  explicit TZoomItems(TCmLabel* owner) : owner_(owner) {}
  TZoomItems(const TZoomItems&) = delete;
  TZoomItems& operator=(const TZoomItems&) = delete;

  TCmLabel* Owner() const { return owner_; }
  TZoomItem& Add();
  // An item for the field, appended.
  TZoomItem& Add(const QString& dataField);
  int Count() const { return static_cast<int>(items_.size()); }
  TZoomItem& Items(int index) { return *items_.at(index); }
  const TZoomItem& Items(int index) const { return *items_.at(index); }
  void Delete(int index);
  void Clear() { items_.clear(); }

 private:
  TCmLabel* owner_;
  std::vector<std::unique_ptr<TZoomItem>> items_;
};

// Whether a click opens the zoom window, and the source of its fields.
class TZoomOptions {
 public:
  explicit TZoomOptions(TCmLabel* owner) : owner_(owner) {}
  TZoomOptions(const TZoomOptions&) = delete;
  TZoomOptions& operator=(const TZoomOptions&) = delete;

  TCmLabel* Owner() const { return owner_; }
  // On turns the label's LocateEnabled off.
  bool Enabled() const { return enabled_; }
  void setEnabled(bool value);
  pf::DataSource* DataSource() const { return dataSource_; }
  void setDataSource(pf::DataSource* source) { dataSource_ = source; }

 private:
  friend class TCmLabel;
  TCmLabel* owner_;
  bool enabled_ = false;
  QPointer<pf::DataSource> dataSource_;
};

class TCmLabel : public QLabel, public CommonPropertiesOwner, public FieldDataLinkOwner {
  Q_OBJECT
 public:
  explicit TCmLabel(QWidget* parent = nullptr);
  explicit TCmLabel(const QString& caption, QWidget* parent = nullptr);
  ~TCmLabel() override;

  TCommonProperties& CommonProperties() override { return commonProperties_; }
  TCmFieldDataLink& FieldDataLink() override { return link_; }

  // The labelled control. Its focus and moves reach the label through the control's
  // message hook when it has common properties; it is also the label's buddy.
  QWidget* FocusControl() const { return focusControl_; }
  virtual void setFocusControl(QWidget* control);
  // Kept; the label does not take it.
  QColor FocusColor() const { return focusColor_; }
  virtual void setFocusColor(const QColor& colour) { focusColor_ = colour; }
  // The font colour while the focus control has the focus.
  QColor FocusFontColor() const { return focusFontColor_; }
  virtual void setFocusFontColor(const QColor& colour);

  // The fixed caption; ignored while a data source is set.
  QString Caption() const { return text(); }
  void setCaption(const QString& caption);
  // Background (shown when not transparent) and text colours.
  QColor Color() const;
  void setColor(const QColor& colour);
  QColor FontColor() const;
  void setFontColor(const QColor& colour);
  bool Transparent() const { return !autoFillBackground(); }
  void setTransparent(bool value) { setAutoFillBackground(!value); }

  // A set source makes the caption the field's display text.
  pf::DataSource* DataSource() const { return link_.dataSource(); }
  void setDataSource(pf::DataSource* source);
  // Stored upper-cased.
  const QString& DataField() const { return link_.FieldName(); }
  void setDataField(const QString& name);

  TZoomItems& ZoomItems() { return zoomItems_; }
  const TZoomItems& ZoomItems() const { return zoomItems_; }
  TZoomOptions& ZoomOptions() { return zoomOptions_; }
  const TZoomOptions& ZoomOptions() const { return zoomOptions_; }
  // On turns ZoomOptions.Enabled off.
  bool LocateEnabled() const { return locateEnabled_; }
  void setLocateEnabled(bool value);

  // Whether a click offers the search by the focus control's field: the control is a
  // bound edit with a locate editor, its dataset browses, and locating is enabled.
  virtual bool CanLocate() const;
  // Whether the zoom window has something to show.
  virtual bool CanZoom() const;
  // The zoom window while it is open.
  QWidget* ZoomWindow() const { return zoomWindow_; }

 protected:
  virtual void DataChange();
  virtual void ActiveChange();
  // The focus control moved to (newLeft, newTop): the label keeps its offset.
  virtual void FollowFocusControl(int newLeft, int newTop);
  // A key of the locate dialog, before its editor sees it; true when it was taken.
  virtual bool LocateDialogKey(QDialog& dialog, QKeyEvent* key);
  // Opens the zoom window, or closes the open one; `asker` is the window when it asks
  // itself, being hidden.
  virtual void ToggleZoomWindow(QWidget* asker);
  virtual void ShowLocateDialog();

  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  friend class TZoomOptions;
  class LocateKeys;
  class ZoomWindowFrame;
  void focusControlEvent(QEvent* event);
  void focusControlGone();
  void restoreFocusColours();
  void buildZoomWindow(QWidget& window);

  TCommonProperties commonProperties_;
  TCmFieldDataLink link_;
  TZoomItems zoomItems_;
  TZoomOptions zoomOptions_;
  QPointer<QWidget> focusControl_;
  QMetaObject::Connection controlGone_;
  TMessageHookHandle hook_ = 0;
  bool retargeting_ = false;
  // The focus control is a Spock edit (it holds a caption label and a field link).
  bool spockControl_ = false;
  QPoint controlPos_;
  QColor focusColor_;
  QColor focusFontColor_ = QColor(Qt::red);
  // The colours saved while the focus control has the focus.
  bool focusColours_ = false;
  QColor savedColor_;
  QColor savedFontColor_;
  bool locateEnabled_ = true;
  QPointer<QWidget> zoomWindow_;
  QLineEdit* locateEditor_ = nullptr;
};
