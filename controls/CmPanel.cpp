/*
 * A framed panel that can shadow a focus control by hooking that control's messages through its
 * common properties. It mirrors the control's enabled state, shifts by the control's moves, and
 * switches to focus colours on focus in, restoring the saved colours on focus out. With a data
 * source set, the link's data-change callback makes the caption the linked field's display text.
 * Painting draws the caption on a single, vertically centred line, then an optional picture at the
 * origin with a rounded border.
 */
#include "CmPanel.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QScopedValueRollback>

TCmPanel::TCmPanel(QWidget* parent) : QFrame(parent), commonProperties_(this), link_(this) {
  setFrameStyle(QFrame::Panel | QFrame::Raised);
  setLineWidth(1);
  setAutoFillBackground(true);
  const QPalette system = QApplication::palette();
  // The focus colour defaults are read once from the application palette here; later palette
  // changes do not alter them.
  focusColor_ = system.color(QPalette::Active, QPalette::Midlight);
  focusFontColor_ = system.color(QPalette::Active, QPalette::WindowText);
  link_.OnDataChange = [this] { DataChange(); };
  link_.OnActiveChange = [this] { ActiveChange(); };
}

TCmPanel::~TCmPanel() {
  // The hook's callback captures this panel, so it is removed from a still-living focus control
  // before the panel is destroyed.
  if (focusControl_ && hook_)
    if (TCommonProperties* common = FindCommonProperties(focusControl_))
      common->RemoveMessageHook(hook_);
}

void TCmPanel::setCaption(const QString& caption) {
  if (caption == caption_) return;
  caption_ = caption;
  // sizeHint depends on the caption's width, so the layout is told the hint changed.
  updateGeometry();
  update();
}

void TCmPanel::setAlignment(Qt::Alignment alignment) {
  alignment_ = alignment;
  update();
}

QColor TCmPanel::Color() const { return palette().color(QPalette::Active, QPalette::Window); }

void TCmPanel::setColor(const QColor& colour) {
  QPalette p = palette();
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
    p.setColor(group, QPalette::Window, colour);
  setPalette(p);
}

QColor TCmPanel::FontColor() const {
  return palette().color(QPalette::Active, QPalette::WindowText);
}

// The disabled text keeps the platform's grey.
void TCmPanel::setFontColor(const QColor& colour) {
  QPalette p = palette();
  // The Disabled group is left out of the loop.
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
    p.setColor(group, QPalette::WindowText, colour);
  setPalette(p);
}

void TCmPanel::setFocusControl(QWidget* control) {
  // The holder's setter may call back while the panel leaves it.
  if (retargeting_ || control == focusControl_) return;
  // retargeting_ is reset when this scope ends, including on the early return for a null control.
  QScopedValueRollback busy(retargeting_, true);
  QPointer<QWidget> old = focusControl_;
  // The focus colours are restored before leaving the old control, since the FocusOut that would
  // restore them comes only through the old control's hook, which is removed next.
  if (focusColours_) {
    focusColours_ = false;
    setColor(savedColor_);
    setFontColor(savedFontColor_);
  }
  if (old && hook_)
    if (TCommonProperties* common = FindCommonProperties(old)) common->RemoveMessageHook(hook_);
  hook_ = 0;
  focusControl_ = control;
  // focusControl_ already points at the new control here, so if the old holder's setter calls back
  // into setFocusControl, the retargeting_ guard drops that call.
  if (old)
    if (auto* holder = dynamic_cast<CmPanelHolder*>(old.data());
        holder && holder->CmPanel() == this)
      holder->setCmPanel(nullptr);
  if (!control) return;
  // The starting position is stored so each Move event can be turned into an offset.
  controlPos_ = control->pos();
  if (TCommonProperties* common = FindCommonProperties(control))
    hook_ = common->AddMessageHook([this](QEvent* event) { focusControlEvent(event); });
}

void TCmPanel::focusControlEvent(QEvent* event) {
  QWidget* control = focusControl_;
  if (!control) return;
  switch (event->type()) {
    // The panel follows only an explicit disable of the control (WA_ForceDisabled), not one the
    // control inherits from a disabled parent.
    case QEvent::EnabledChange: setEnabled(!control->testAttribute(Qt::WA_ForceDisabled)); break;
    case QEvent::FocusIn:
      // A repeated FocusIn must not overwrite the saved colours with the focus colours.
      if (focusColours_) break;
      savedColor_ = Color();
      savedFontColor_ = FontColor();
      focusColours_ = true;
      setColor(focusColor_);
      setFontColor(focusFontColor_);
      break;
    case QEvent::FocusOut:
      if (!focusColours_) break;
      focusColours_ = false;
      setColor(savedColor_);
      setFontColor(savedFontColor_);
      break;
    case QEvent::Move: {
      // For example, a control moving from (10, 20) to (15, 20) gives an offset of (5, 0), and the
      // panel shifts 5 pixels right.
      const QPoint by = control->pos() - controlPos_;
      controlPos_ = control->pos();
      if (!by.isNull()) move(pos() + by);
      break;
    }
    default: break;
  }
}

void TCmPanel::setDataSource(pf::DataSource* source) {
  link_.setDataSource(source);
  DataChange();
}

void TCmPanel::DataChange() {
  // Without a data source the fixed caption stays; with a source but no field, the caption is
  // cleared.
  if (!link_.dataSource()) return;
  const pf::Field* field = link_.Field();
  setCaption(field ? field->displayText() : QString());
}

void TCmPanel::ActiveChange() { update(); }

QSize TCmPanel::sizeHint() const {
  if (layout()) return QFrame::sizeHint();
  // For example, a 40-pixel caption with a frame width of 1 gives a hint 40 + 2 + 8 = 50 pixels
  // wide.
  const int frame = 2 * frameWidth();
  return {fontMetrics().horizontalAdvance(caption_) + frame + 8,
          fontMetrics().height() + frame + 6};
}

void TCmPanel::setPicture(const QPixmap& picture) {
  picture_ = picture;
  update();
}

void TCmPanel::paintEvent(QPaintEvent* event) {
  QFrame::paintEvent(event);
  QPainter painter(this);
  if (!caption_.isEmpty()) {
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(contentsRect(), int(alignment_ | Qt::AlignVCenter) | Qt::TextSingleLine,
                     caption_);
  }
  if (picture_.isNull()) return;
  // The picture is painted after the caption, so it covers the caption where they overlap.
  painter.drawPixmap(0, 0, picture_);
  QPen pen(QColor(199, 207, 220));
  pen.setWidth(3);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  painter.setRenderHint(QPainter::Antialiasing);
  // The rectangle is inset by half the 3-pixel pen width so the whole stroke stays inside the
  // widget.
  painter.drawRoundedRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5), 6, 6);
}

void TCmPanel::enterEvent(QEnterEvent* event) {
  QFrame::enterEvent(event);
  emit OnMouseEnter();
}

void TCmPanel::leaveEvent(QEvent* event) {
  QFrame::leaveEvent(event);
  emit OnMouseLeave();
}
