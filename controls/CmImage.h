#pragma once

#include "CmCommon.h"

#include <QLabel>

class QEnterEvent;

// A picture with common properties that tells when the pointer enters or leaves it.
class TCmImage : public QLabel, public CommonPropertiesOwner {
  Q_OBJECT
 public:
  explicit TCmImage(QWidget* parent = nullptr);

  TCommonProperties& CommonProperties() override { return common_; }

  QPixmap Picture() const { return pixmap(); }
  void setPicture(const QPixmap& picture) { setPixmap(picture); }
  // The picture fills the control.
  bool Stretch() const { return hasScaledContents(); }
  void setStretch(bool on) { setScaledContents(on); }
  // The picture sits in the middle instead of the top left corner.
  bool Center() const { return alignment() == Qt::AlignCenter; }
  void setCenter(bool on);

 signals:
  void MouseEnter();
  void MouseLeave();

 protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  TCommonProperties common_{this};
};
