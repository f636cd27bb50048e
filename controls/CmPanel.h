#pragma once
// A panel that can accompany a control (it follows the control's enabled state and
// position and takes focus colours while the control has the focus), show a field's
// text as its caption and a picture with a rounded border.

#include "CmCommon.h"
#include "CmFieldDataLink.h"

#include <QColor>
#include <QFrame>
#include <QPixmap>
#include <QPoint>
#include <QPointer>

class TCmPanel;

// A control that keeps a reference to its description panel (a Spock edit). The panel
// clears it when it is re-targeted away from the control.
class CmPanelHolder {
 public:
  virtual ~CmPanelHolder() = default;
  virtual TCmPanel* CmPanel() const = 0;
  virtual void setCmPanel(TCmPanel* panel) = 0;

 protected:
  CmPanelHolder() = default;
  CmPanelHolder(const CmPanelHolder&) = default;
  CmPanelHolder& operator=(const CmPanelHolder&) = default;
};

enum class TPanelKind { pkExternal, pkInternal };

class TCmPanel : public QFrame, public CommonPropertiesOwner, public FieldDataLinkOwner {
  Q_OBJECT
 public:
  explicit TCmPanel(QWidget* parent = nullptr);
  ~TCmPanel() override;

  TCommonProperties& CommonProperties() override { return commonProperties_; }
  TCmFieldDataLink& FieldDataLink() override { return link_; }

  const QString& Caption() const { return caption_; }
  void setCaption(const QString& caption);
  // Centred in the panel, as the platform panel shows it.
  Qt::Alignment Alignment() const { return alignment_; }
  void setAlignment(Qt::Alignment alignment);
  // Background and text colours.
  QColor Color() const;
  void setColor(const QColor& colour);
  QColor FontColor() const;
  void setFontColor(const QColor& colour);

  // The control the panel accompanies.
  QWidget* FocusControl() const { return focusControl_; }
  void setFocusControl(QWidget* control);
  QColor FocusColor() const { return focusColor_; }
  void setFocusColor(const QColor& colour) { focusColor_ = colour; }
  QColor FocusFontColor() const { return focusFontColor_; }
  void setFocusFontColor(const QColor& colour) { focusFontColor_ = colour; }
  // Kept; nothing reads it.
  TPanelKind PanelKind() const { return panelKind_; }
  void setPanelKind(TPanelKind kind) { panelKind_ = kind; }

  pf::DataSource* DataSource() const { return link_.dataSource(); }
  void setDataSource(pf::DataSource* source);
  // Stored upper-cased.
  const QString& DataField() const { return link_.FieldName(); }
  void setDataField(const QString& name) { link_.setFieldName(name.toUpper()); }

  const QPixmap& Picture() const { return picture_; }
  void setPicture(const QPixmap& picture);

  // A panel holding a layout asks it; otherwise one line of caption.
  QSize sizeHint() const override;

 signals:
  void OnMouseEnter();
  void OnMouseLeave();

 protected:
  virtual void DataChange();
  virtual void ActiveChange();

  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void focusControlEvent(QEvent* event);

  TCommonProperties commonProperties_;
  TCmFieldDataLink link_;
  QString caption_;
  Qt::Alignment alignment_ = Qt::AlignCenter;
  QPointer<QWidget> focusControl_;
  TMessageHookHandle hook_ = 0;
  bool retargeting_ = false;
  QPoint controlPos_;
  QColor focusColor_;
  QColor focusFontColor_;
  // The colours saved while the focus control has the focus.
  bool focusColours_ = false;
  QColor savedColor_;
  QColor savedFontColor_;
  TPanelKind panelKind_ = TPanelKind::pkExternal;
  QPixmap picture_;
};
