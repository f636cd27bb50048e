/*
 * Sets up the picture label's alignment and emits MouseEnter and MouseLeave after the label's own
 * enter and leave handling.
 */
#include "CmImage.h"

#include <QEnterEvent>

// Starts at the top left, which Center() reads as off.
TCmImage::TCmImage(QWidget* parent) : QLabel(parent) { setAlignment(Qt::AlignLeft | Qt::AlignTop); }

void TCmImage::setCenter(bool on) {
  setAlignment(on ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignTop);
}

void TCmImage::enterEvent(QEnterEvent* event) {
  QLabel::enterEvent(event);
  emit MouseEnter();
}

void TCmImage::leaveEvent(QEvent* event) {
  QLabel::leaveEvent(event);
  emit MouseLeave();
}
