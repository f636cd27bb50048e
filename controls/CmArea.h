#pragma once
// Areas: containers of data-aware controls that follow the edit state of a dataset.
// While the dataset edits or inserts, the area is active and enables the controls
// meant to be edited (by their owner commands) and focuses the first of them; back
// in browse state it disables them again.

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

// Tells its area when the watched dataset starts or stops editing.
class TAreaDataLink final : public pf::DataLink {
 public:
  explicit TAreaDataLink(AreaCore& area);

 protected:
  void activeChanged() override;
  void dataSetChanged() override;
  void editingChanged() override;

 private:
  bool listening() const;
  AreaCore& area_;
};

// What both areas share: the Active switch, the watched data source, the events and
// the lookup form class handed to the lookup edits inside.
class AreaCore {
 public:
  AreaCore();
  virtual ~AreaCore();
  AreaCore(const AreaCore&) = delete;
  AreaCore& operator=(const AreaCore&) = delete;

  bool Active() const { return active_; }
  // Runs the activation: the enabling pass over the controls, with the events.
  void setActive(bool value);
  pf::DataSource* DataSource() const { return link_->dataSource(); }
  void setDataSource(pf::DataSource* source) { link_->setDataSource(source); }

  // The form class that the lookup edits of the area open (a locate window).
  const QMetaObject* LookUpFormClass = nullptr;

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
  virtual void afterActivation() {}
  // Steps before storing the value: events and the enabling pass.
  void runActivation(bool value);

 private:
  std::unique_ptr<TAreaDataLink> link_;
  bool active_ = true;
};

// A panel whose controls follow the dataset's edit state; it can show a picture.
class TCmArea : public QFrame, public AreaCore, public CommonPropertiesOwner {
  Q_OBJECT
 public:
  explicit TCmArea(QWidget* parent = nullptr);

  TCommonProperties& CommonProperties() override { return commonProperties_; }
  const QPixmap& Picture() const { return picture_; }
  void setPicture(const QPixmap& picture);

 protected:
  QWidget* areaWidget() override { return this; }
  QWidget* passContainer() override { return this; }
  void paintEvent(QPaintEvent* event) override;

 private:
  TCommonProperties commonProperties_;
  QPixmap picture_;
};

// A page control whose active page is the area; Enter may turn its pages.
class TCmPageArea : public QTabWidget, public AreaCore {
  Q_OBJECT
  Q_PROPERTY(bool AutoChangePages READ AutoChangePages WRITE setAutoChangePages)
 public:
  explicit TCmPageArea(QWidget* parent = nullptr);

  // Enter on the last control of a page turns to the next page.
  bool AutoChangePages() const { return autoChangePages_; }
  void setAutoChangePages(bool on) { autoChangePages_ = on; }

  // The first and last control of the active page.
  QWidget* FirstControl() const { return firstControl_; }
  QWidget* LastControl() const { return lastControl_; }

 protected:
  QWidget* areaWidget() override { return this; }
  QWidget* passContainer() override { return currentWidget(); }
  void afterActivation() override;

 private:
  void pageChanged();

  QPointer<QWidget> firstControl_;
  QPointer<QWidget> lastControl_;
  bool autoChangePages_ = false;
};

// The enabling pass over the controls inside `container`, recursively.
void EnableAreaControls(QWidget* container, bool active, pf::DataSetState state, bool focusFirst);
