/*
 * A group box whose radio buttons are rebuilt from the item list. Each button joins an exclusive
 * button group with an id equal to its index and is placed in a grid that fills column by column.
 * itemIndexChanged fires when a button becomes checked, and fires with -1 when a rebuild or
 * setItemIndex leaves nothing checked. paintEvent paints the outline and caption itself instead of
 * calling the group box's own painting.
 */
#include "CmRadioGroup.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QPainter>
#include <QRadioButton>
#include <QStyle>

#include <algorithm>

namespace {

// The outline of the pixels from top-left to bottom-right, both included.
void outline(QPainter& painter, QPoint topLeft, QPoint bottomRight, const QColor& colour) {
  const int l = topLeft.x(), t = topLeft.y(), r = bottomRight.x(), b = bottomRight.y();
  // A widget too small for the rectangle draws nothing.
  if (r < l || b < t) return;
  // Each side is a one-pixel-thick rectangle, and QRect built from two points includes both
  // corners.
  painter.fillRect(QRect(QPoint(l, t), QPoint(r, t)), colour);
  painter.fillRect(QRect(QPoint(l, b), QPoint(r, b)), colour);
  painter.fillRect(QRect(QPoint(l, t), QPoint(l, b)), colour);
  painter.fillRect(QRect(QPoint(r, t), QPoint(r, b)), colour);
}

}  // namespace

TCmRadioGroup::TCmRadioGroup(QWidget* parent)
    : QGroupBox(parent),
      commonProperties_(this),
      group_(new QButtonGroup(this)),
      grid_(new QGridLayout(this)) {
  connect(group_, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
    // Unchecking the previous button also fires idToggled; only the checked side is reported, so
    // one change gives one signal.
    if (checked) emit itemIndexChanged(id);
  });
}

void TCmRadioGroup::setItems(const QStringList& items) {
  // The index is read before the rebuild. The new buttons start unchecked, so -1 is emitted only
  // when a button was checked before.
  const int index = ItemIndex();
  for (QRadioButton* button : buttons_) delete button;
  buttons_.clear();
  items_ = items;
  for (int i = 0; i < items_.size(); ++i) {
    auto* button = new QRadioButton(items_.at(i), this);
    button->setObjectName(QStringLiteral("Item%1").arg(i));
    group_->addButton(button, i);
    buttons_.push_back(button);
  }
  arrangeButtons();
  if (index >= 0) emit itemIndexChanged(-1);
}

int TCmRadioGroup::ItemIndex() const { return group_->checkedId(); }

void TCmRadioGroup::setItemIndex(int index) {
  // An index past the end becomes -1; any negative index likewise falls through to unchecking
  // every button.
  if (index >= static_cast<int>(buttons_.size())) index = -1;
  if (index == ItemIndex()) return;
  if (index >= 0) {
    buttons_.at(index)->setChecked(true);
    return;
  }
  // An exclusive group cannot uncheck its last button.
  group_->setExclusive(false);
  for (QRadioButton* button : buttons_) button->setChecked(false);
  group_->setExclusive(true);
  emit itemIndexChanged(-1);
}

void TCmRadioGroup::setColumns(int columns) {
  // For example, 0 becomes 1 and 20 becomes 16.
  columns_ = std::clamp(columns, 1, 16);
  arrangeButtons();
}

void TCmRadioGroup::arrangeButtons() {
  for (QRadioButton* button : buttons_) grid_->removeWidget(button);
  const int count = static_cast<int>(buttons_.size());
  // This is the ceiling of count / columns: 7 items in 3 columns give 3 per column, so items 0–2
  // go in column 0, 3–5 in column 1 and 6 in column 2.
  const int perColumn = std::max(1, (count + columns_ - 1) / columns_);
  for (int i = 0; i < count; ++i) grid_->addWidget(buttons_[i], i % perColumn, i / perColumn);
}

void TCmRadioGroup::setDrawBorder(bool on) {
  drawBorder_ = on;
  update();
}

void TCmRadioGroup::setCtl3D(bool on) {
  ctl3D_ = on;
  update();
}

void TCmRadioGroup::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QPalette& pal = palette();
  const int w = width(), h = height();
  const int textHeight = fontMetrics().height();
  // The frame's top line sits at half the text height, so the caption straddles it.
  const int top = textHeight / 2 - 1;
  if (drawBorder_) {
    if (ctl3D_) {
      // The light outline, offset one pixel right and down beneath the dark one, gives the etched
      // look.
      outline(painter, {1, top + 1}, {w - 1, h - 1}, pal.color(QPalette::Light));
      outline(painter, {0, top}, {w - 2, h - 2}, pal.color(QPalette::Dark));
    } else {
      outline(painter, {0, top}, {w - 1, h - 1}, pal.color(QPalette::WindowText));
    }
  }
  const QString caption = title();
  if (caption.isEmpty()) return;
  const int flags = Qt::TextShowMnemonic | Qt::AlignLeft | Qt::AlignVCenter;
  const int textWidth = fontMetrics().size(flags, caption).width();
  const int left = layoutDirection() == Qt::RightToLeft ? w - 8 - textWidth : 8;
  const QRect captionRect(left, 0, textWidth, textHeight);
  // Filling the caption's rectangle with the background cuts the frame line behind the text.
  painter.fillRect(captionRect, pal.color(backgroundRole()));
  style()->drawItemText(&painter, captionRect, flags, pal, isEnabled(), caption,
                        QPalette::WindowText);
}
