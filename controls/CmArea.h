#pragma once
// Areas: containers of data-aware controls that follow the edit state of a dataset.
// While the dataset edits or inserts, the area is active and enables the controls
// meant to be edited (by their owner commands) and focuses the first of them; back
// in browse state it disables them again.

#include "AreaClients.h"
#include "CmCommon.h"
#include "platform/DataSource.h"

#include <QFrame>
#include <QPixmap>
#include <QPointer>
#include <QTabWidget>

#include <functional>
#include <memory>

struct QMetaObject;
class AreaCore;

using TAreaEvent = std::function<void(QObject* sender)>;

// Tells its area when the watched dataset opens, starts or stops editing, and when a
// field of it asks for the focus.
class TAreaDataLink final : public pf::DataLink {
 public:
  explicit TAreaDataLink(AreaCore& area);

 protected:
  void activeChanged() override;
  void dataSetChanged() override;
  void editingChanged() override;
  void focusControl(pf::Field*& field) override;

 private:
  bool listening() const;
  AreaCore& area_;
};

// What both areas share: the Active switch, the watched data source, the events and
// the lookup function and form class handed to the lookup edits inside.
class AreaCore {
 public:
  AreaCore();
  virtual ~AreaCore();
  AreaCore(const AreaCore&) = delete;
  AreaCore& operator=(const AreaCore&) = delete;

  bool Active() const { return active_; }
  // Runs the activation: the events and the enabling pass over the controls. Writing
  // True always runs it, False only when the area is active; an area without controls
  // ignores it.
  void setActive(bool value);
  pf::DataSource* DataSource() const { return link_->dataSource(); }
  void setDataSource(pf::DataSource* source) { link_->setDataSource(source); }

  // Handed to the lookup edits inside on every activation and deactivation.
  const TLookUpFunction& LookUpFunction() const { return lookUpFunction_; }
  void setLookUpFunction(TLookUpFunction function) { lookUpFunction_ = std::move(function); }
  const QMetaObject* LookUpFormClass() const { return lookUpFormClass_; }
  void setLookUpFormClass(const QMetaObject* formClass) { lookUpFormClass_ = formClass; }

  TAreaEvent BeforeActivate;
  TAreaEvent AfterActivate;
  TAreaEvent BeforeDeactivate;
  TAreaEvent AfterDeactivate;

 protected:
  // The area as a widget.
  virtual QWidget* areaWidget() = 0;
  // The container whose controls follow the area (the area, or its active page);
  // null: none.
  virtual QWidget* passContainer() = 0;
  // Whether writing Active does anything at all.
  virtual bool hasControls() = 0;
  // After the value was stored.
  virtual void afterActivation() {}
  // A field of the watched dataset should take the focus.
  virtual void fieldFocusRequested(pf::Field* field) { (void)field; }
  // The events and the enabling pass, without storing the value.
  void runActivation(bool value);

 private:
  friend class TAreaDataLink;

  std::unique_ptr<TAreaDataLink> link_;
  TLookUpFunction lookUpFunction_;
  const QMetaObject* lookUpFormClass_ = nullptr;
  bool active_ = true;
};

// A panel whose controls follow the dataset's edit state; it can show a picture, which
// it frames with a border.
class TCmArea : public QFrame, public AreaCore, public CommonPropertiesOwner {
  Q_OBJECT
 public:
  explicit TCmArea(QWidget* parent = nullptr);

  TCommonProperties& CommonProperties() override { return commonProperties_; }
  // Drawn at the top-left corner; none when null.
  const QPixmap& Picture() const { return picture_; }
  void setPicture(const QPixmap& picture);

  // The colour of the border drawn around a picture.
  static QColor PictureBorderColor() { return QColor(199, 207, 220); }

 protected:
  QWidget* areaWidget() override { return this; }
  QWidget* passContainer() override { return this; }
  bool hasControls() override;
  void paintEvent(QPaintEvent* event) override;

 private:
  TCommonProperties commonProperties_;
  QPixmap picture_;
};

// A page control whose active page is the area; Enter may turn its pages. A field that
// should take the focus brings its page forward.
class TCmPageArea : public QTabWidget, public AreaCore {
  Q_OBJECT
  Q_PROPERTY(bool AutoChangePages READ AutoChangePages WRITE setAutoChangePages)
 public:
  explicit TCmPageArea(QWidget* parent = nullptr);
  ~TCmPageArea() override;

  // Enter on the last control of a page turns to the next page.
  bool AutoChangePages() const { return autoChangePages_; }
  void setAutoChangePages(bool on) { autoChangePages_ = on; }

  // The first and last control of the active page.
  QWidget* FirstControl() const { return firstControl_; }
  QWidget* LastControl() const { return lastControl_; }

 protected:
  QWidget* areaWidget() override { return this; }
  QWidget* passContainer() override { return currentWidget(); }
  bool hasControls() override { return count() > 0 && currentWidget(); }
  void afterActivation() override;
  void fieldFocusRequested(pf::Field* field) override;

 private:
  void pageChanged();

  QPointer<QWidget> firstControl_;
  QPointer<QWidget> lastControl_;
  bool autoChangePages_ = false;
};

// The enabling pass over the controls inside `container`, recursively: each lookup
// edit takes the lookup function and form class; each control whose owner commands
// hold ocDoControl is enabled or disabled for the state and coloured to match. With
// `focusFirst`, activating also focuses the first control of the container that takes
// the focus by Tab.
void EnableAreaControls(QWidget* container, bool active, pf::DataSetState state,
                        const TLookUpFunction& lookUpFunction, const QMetaObject* lookUpFormClass,
                        bool focusFirst);

// The system colours the pass gives the controls.
enum class TAreaColor { WindowText, InactiveCaptionText, BtnFace, Window };
QColor AreaSystemColor(TAreaColor color);
