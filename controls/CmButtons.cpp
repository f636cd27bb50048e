/*
 * Self-drawn buttons. TCmButton paints one of three looks (flat with an XP effect, flat, or
 * raised) and hands the glyph and caption to TCmButtonGlyph. It answers Enter only through
 * DialogKey, not through QPushButton's default-button rule. TCmSpeedButton follows its focus
 * control through a message hook on the control's common properties: it takes over the control's
 * enabled state and its moves, holds a QShortcut on the control that focuses it, and sends it
 * CM_CTRLENTER when clicked. Its icon images are drawn on first request and cached by resource
 * name.
 */
#include "CmButtons.h"

#include "platform/ExceptionHook.h"

#include <qdrawutil.h>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>
#include <QShortcut>

#include <map>

namespace {

// The rounded corners use half of this as their radius, 3.5 pixels.
constexpr int kCornerSize = 7;
const QColor kXPFrameGrey(0x80, 0x80, 0x80);
const QColor kXPHighlight(199, 207, 220);

// The window must be enabled as well, so a control on a window that is blocked by a modal dialog
// is not focused.
bool canFocus(const QWidget* w) {
  return w->isVisible() && w->isEnabled() && w->focusPolicy() != Qt::NoFocus &&
         w->window()->isEnabled();
}

bool isEnterKey(const QKeyEvent* event) {
  return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

// The light edge colour between the face and the highlight; styles do not agree on
// QPalette::Midlight, some make it darker than the face.
QColor light3D(const QPalette& pal) {
  const QColor face = pal.color(QPalette::Button);
  const QColor light = pal.color(QPalette::Light);
  return QColor((face.red() + light.red()) / 2, (face.green() + light.green()) / 2,
                (face.blue() + light.blue()) / 2);
}

// A frame of one-pixel lines: top and left in one colour, right and bottom in another.
void frame3D(QPainter& p, const QRect& r, const QColor& topLeft, const QColor& bottomRight) {
  p.setPen(topLeft);
  p.drawLine(r.topLeft(), r.topRight());
  p.drawLine(r.topLeft(), r.bottomLeft());
  p.setPen(bottomRight);
  p.drawLine(r.topRight(), r.bottomRight());
  p.drawLine(r.bottomLeft(), r.bottomRight());
}

}  // namespace

TCmButton::TCmButton(QWidget* parent) : TCmButton(QString(), parent) {}

TCmButton::TCmButton(const QString& caption, QWidget* parent) : QPushButton(caption, parent) {
  // Enter is the button's own affair (DialogKey), never the dialog's automatic default.
  setAutoDefault(false);
  resize(100, 25);
}

void TCmButton::setXPEffect(bool on) {
  if (xpEffect_ == on) return;
  xpEffect_ = on;
  update();
}

void TCmButton::setGlyph(const QImage& glyph) {
  glyph_.setGlyph(glyph);
  updateGeometry();
  update();
}

void TCmButton::setNumGlyphs(int count) {
  glyph_.setNumGlyphs(count);
  updateGeometry();
  update();
}

void TCmButton::setGlyphLayout(TButtonLayout layout) {
  layout_ = layout;
  update();
}

void TCmButton::setMargin(int margin) {
  margin_ = margin;
  update();
}

void TCmButton::setSpacing(int spacing) {
  spacing_ = spacing;
  update();
}

// The gap counts only when there is both a glyph and a caption. For example, a 16×16 glyph, a
// 40×13 caption and spacing 4 give a width of max(75, 16+4+40+16) = 76 and a height of max(25, 22,
// 21) = 25.
QSize TCmButton::sizeHint() const {
  const QSize glyph = glyph_.ImageSize();
  const QSize caption = fontMetrics().size(Qt::TextShowMnemonic, text());
  const int gap = glyph.isEmpty() || text().isEmpty() ? 0 : std::max(spacing_, 0);
  return {std::max(75, glyph.width() + gap + caption.width() + 16),
          std::max({25, glyph.height() + 6, caption.height() + 8})};
}

// Keypad Enter has KeypadModifier set, and masking it out makes it count as plain Enter. A button
// that is itself a window never answers. With CtrlEnterToClick on, only Ctrl+Enter passes; with it
// off, only plain Enter does, or Ctrl+Enter.
bool TCmButton::DialogKey(const QKeyEvent* event) {
  if (!isEnterKey(event) || isWindow()) return false;
  const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
  const bool clicks = mods == Qt::ControlModifier || (mods == Qt::NoModifier && !ctrlEnterToClick_);
  if (!clicks) return false;
  if (!isDefault() && window()->focusWidget() != this) return false;
  if (!isVisible() || !isEnabled()) return false;
  click();
  return true;
}

// Other keys keep QPushButton's handling. An ignored Enter goes on to the parent widget.
void TCmButton::keyPressEvent(QKeyEvent* event) {
  if (!isEnterKey(event)) {
    QPushButton::keyPressEvent(event);
    return;
  }
  // Enter never clicks through QPushButton's own rule.
  if (DialogKey(event))
    event->accept();
  else
    event->ignore();
}

void TCmButton::setHovered(bool on) {
  if (hovered_ == on) return;
  hovered_ = on;
  update();
}

// Nothing happens when the button is already hovered or is disabled. Mouse-enter focus applies to
// every look, but only flat buttons record the hover.
void TCmButton::enterEvent(QEnterEvent* event) {
  QPushButton::enterEvent(event);
  if (hovered_ || !isEnabled()) return;
  if (mouseEnterFocus_ && canFocus(this)) {
    setFocus(Qt::MouseFocusReason);
    update();
  }
  if (isFlat()) setHovered(true);
}

void TCmButton::leaveEvent(QEvent* event) {
  QPushButton::leaveEvent(event);
  if (isFlat() && isEnabled() && hovered_) setHovered(false);
}

// The hover is cleared even for a button that is not flat, because lit in DrawItem combines focus
// and hover.
void TCmButton::focusOutEvent(QFocusEvent* event) {
  QPushButton::focusOutEvent(event);
  setHovered(false);
}

void TCmButton::changeEvent(QEvent* event) {
  QPushButton::changeEvent(event);
  // A button disabled under the pointer would keep its frame until the next leave.
  if (event->type() == QEvent::EnabledChange && !isEnabled()) setHovered(false);
}

void TCmButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  TButtonDrawState state;
  state.pressed = isDown();
  state.focused = hasFocus();
  state.disabled = !isEnabled();
  DrawItem(painter, state);
}

// face starts as the whole widget and shrinks by the frame of the chosen look. It then becomes the
// area where the glyph and caption are drawn.
void TCmButton::DrawItem(QPainter& p, const TButtonDrawState& state) {
  const QPalette& pal = palette();
  const QColor btnFace = pal.color(QPalette::Button);
  const QColor btnShadow = pal.color(QPalette::Dark);
  const QColor btnHighlight = pal.color(QPalette::Light);
  const bool lit = state.focused || hovered_;
  QRect face = rect();

  const TButtonState glyphState = state.disabled  ? TButtonState::bsDisabled
                                  : state.pressed ? TButtonState::bsDown
                                                  : TButtonState::bsUp;
  if (isFlat() && xpEffect_) {
    p.fillRect(face, light3D(pal));
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    // Inset 2 on the top and left and 3 on the bottom and right, so that the antialiasing-free
    // one-pixel pen stays inside the widget.
    const QRectF rounded = QRectF(face.adjusted(2, 2, -3, -3));
    p.setPen(kXPFrameGrey);
    p.setBrush(light3D(pal));
    p.drawRoundedRect(rounded, kCornerSize / 2.0, kCornerSize / 2.0);
    // The highlight is drawn over the grey shape, both the frame and the fill, while the button is
    // lit or pressed.
    if (lit || state.pressed) {
      p.setPen(QColor(Qt::darkBlue));
      p.setBrush(kXPHighlight);
      p.drawRoundedRect(rounded, kCornerSize / 2.0, kCornerSize / 2.0);
    }
    p.restore();
    face.adjust(1, 1, -1, -1);
  } else if (isFlat()) {
    p.fillRect(face, btnFace);
    const QRect edge = face.adjusted(0, 0, -1, -1);
    if (lit) frame3D(p, edge, btnHighlight, btnShadow);
    if (state.pressed) frame3D(p, edge, btnShadow, btnHighlight);
    face.adjust(1, 1, -1, -1);
  } else {
    // A focused raised button gets a one-pixel dark frame outside, and the button itself is drawn
    // inside it.
    if (state.focused) {
      p.setPen(pal.color(QPalette::Shadow));
      p.setBrush(Qt::NoBrush);
      p.drawRect(face.adjusted(0, 0, -1, -1));
      face.adjust(1, 1, -1, -1);
    }
    // Unpressed, the raised Windows-style button is drawn; pressed, a flat rectangle is drawn in
    // the shadow colour instead of a sunken one.
    if (!state.pressed) {
      const QBrush fill(btnFace);
      qDrawWinButton(&p, face, pal, false, &fill);
    } else {
      p.setPen(btnShadow);
      p.setBrush(btnFace);
      p.drawRect(face.adjusted(0, 0, -1, -1));
    }
  }
  // Focus resets the content area to a one-pixel inset whatever look was drawn, so the glyph does
  // not jump when the focus frame appears.
  if (state.focused) face = rect().adjusted(1, 1, -1, -1);

  p.setFont(font());
  QColor textColor = pal.color(QPalette::ButtonText);
  if (xpEffect_ && lit) textColor = QColor(Qt::darkBlue);
  // Pressing shifts the content one pixel down and right.
  if (state.pressed) face.translate(1, 1);
  glyph_.Draw(p, face, text(), layout_, margin_, spacing_, glyphState,
              layoutDirection() == Qt::RightToLeft, textColor);

  if (state.focused && !isFlat()) {
    QPen dots(pal.color(QPalette::ButtonText));
    dots.setDashPattern({1.0, 1.0});
    p.setPen(dots);
    p.setBrush(Qt::NoBrush);
    // The dotted focus rectangle is drawn only on raised buttons, 4 pixels inside the edge.
    p.drawRect(rect().adjusted(4, 4, -5, -5));
  }
}

namespace {

// The 16 colours of the icon resources; index 13 (fuchsia) is their transparent colour.
const QList<QRgb>& iconColours() {
  static const QList<QRgb> colours = {
      qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
      qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(128, 128, 128),
      qRgb(192, 192, 192), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
      qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)};
  return colours;
}

// Indices into iconColours(), as the image's pixels are stored.
enum IconColour : uint { kBlack = 0, kGrey = 7, kTransparent = 13, kWhite = 15 };

struct IconLook {
  TCmIcon icon;
  const char* name;
  QRgb font;  // as red, green, blue
  uint fill;  // index into iconColours()
};

// Each fill index points at the table entry of the icon's own font colour; bcRed's 9, for example,
// is qRgb(255, 0, 0). bcCustom has no entry.
constexpr IconLook kIcons[] = {
    {TCmIcon::bcRed, "SPEEDBTNRED", 0xFF0000, 9},
    {TCmIcon::bcYellow, "SPEEDBTNYELLOW", 0xFFFF00, 11},
    {TCmIcon::bcBlue, "SPEEDBTNBLUE", 0x0000FF, 12},
    {TCmIcon::bcBlack, "SPEEDBTNBLACK", 0x000000, kBlack},
    {TCmIcon::bcGreen, "SPEEDBTNGREEN", 0x00FF00, 10},
};

// A drop-down triangle in each 15-pixel image: outlined in the up image, embossed grey
// in the disabled one.
QImage drawIcon(uint fill) {
  // Every pixel starts as the transparent index, so only the triangles are painted.
  QImage image(31, 21, QImage::Format_Indexed8);
  image.setColorTable(iconColours());
  image.fill(kTransparent);
  constexpr int kTop = 8;
  constexpr int kCentre = 7;
  // The row half-width shrinks by one per row: y 8 gives half 4, so x runs 3..11, and y 12 gives
  // half 0, the single tip pixel at x 7.
  auto row = [](int y, int& from, int& to) {
    const int half = 4 - (y - kTop);
    from = kCentre - half;
    to = kCentre + half;
  };
  // Up image: the top row and each row's two ends are black and the inside is the icon's fill
  // colour. In the same pass the disabled image at x offset 15 gets a white copy shifted one pixel
  // down and right.
  for (int y = kTop; y <= kTop + 4; ++y) {
    int from = 0;
    int to = 0;
    row(y, from, to);
    for (int x = from; x <= to; ++x) {
      const bool edge = y == kTop || x == from || x == to;
      image.setPixel(x, y, edge ? kBlack : fill);
      image.setPixel(15 + x + 1, y + 1, kWhite);
    }
  }
  // The grey pass runs only after all the white is drawn; otherwise the white of one row, written
  // one row lower, would cover the grey of the next row. Left over, the white shows only on the
  // lower right edges as an emboss.
  for (int y = kTop; y <= kTop + 4; ++y) {
    int from = 0;
    int to = 0;
    row(y, from, to);
    for (int x = from; x <= to; ++x) image.setPixel(15 + x, y, kGrey);
  }
  return image;
}

}  // namespace

// Images are cached by name in a function-local map and are drawn once each. Unknown names return
// a null image and are not cached.
QImage SpeedButtonResource(const QString& name) {
  static std::map<QString, QImage> made;
  auto found = made.find(name);
  if (found != made.end()) return found->second;
  for (const IconLook& look : kIcons) {
    if (name != QLatin1String(look.name)) continue;
    return made.emplace(name, drawIcon(look.fill)).first->second;
  }
  return {};
}

// A linear search of kIcons; bcCustom finds no entry and gives an empty name. SpeedButtonFontColor
// below gives an invalid colour for it.
QString SpeedButtonResourceName(TCmIcon icon) {
  for (const IconLook& look : kIcons)
    if (look.icon == icon) return QString::fromLatin1(look.name);
  return {};
}

QColor SpeedButtonFontColor(TCmIcon icon) {
  for (const IconLook& look : kIcons)
    if (look.icon == icon) return QColor::fromRgb(look.font);
  return {};
}

// The focus policy is NoFocus, so clicking never takes focus from the edit. It holds two glyph
// images, up and disabled, as the icon resources are drawn.
TCmSpeedButton::TCmSpeedButton(QWidget* parent) : QAbstractButton(parent) {
  setFocusPolicy(Qt::NoFocus);
  QFont f = font();
  f.setBold(true);
  f.setUnderline(true);
  setFont(f);
  glyph_.setNumGlyphs(2);
  resize(23, 22);
  connect(this, &QAbstractButton::clicked, this, [this] { clickStep(); });
}

// focusControl_ is a QPointer, so a control that is already destroyed is skipped and its hook is
// not touched. Deleting through the shortcut's QPointer does nothing when the shortcut went with
// its control.
TCmSpeedButton::~TCmSpeedButton() {
  if (focusControl_ && hook_) {
    if (TCommonProperties* common = FindCommonProperties(focusControl_))
      common->RemoveMessageHook(hook_);
  }
  delete shortcutItem_.data();
}

// Setting the font colour in both ButtonText and WindowText covers either role a style may use for
// the caption.
void TCmSpeedButton::setCmIcon(TCmIcon icon) {
  icon_ = icon;
  if (icon == TCmIcon::bcCustom) return;
  setGlyph(SpeedButtonResource(SpeedButtonResourceName(icon)));
  QPalette pal = palette();
  const QColor colour = SpeedButtonFontColor(icon);
  pal.setColor(QPalette::ButtonText, colour);
  pal.setColor(QPalette::WindowText, colour);
  setPalette(pal);
}

// The old control is detached first: its holder is cleared only if it still points at this button,
// its hook is removed, and its destroyed connection is dropped. The new control's position becomes
// the starting point for following its moves. The font takes the control's family and size but
// keeps its own bold and underline; a point size of 0 or less means a pixel-sized font.
void TCmSpeedButton::setFocusControl(QWidget* control) {
  if (control == focusControl_) return;
  if (QWidget* old = focusControl_) {
    if (auto* holder = dynamic_cast<SpeedButtonHolder*>(old);
        holder && holder->CmSpeedButton() == this)
      holder->setCmSpeedButton(nullptr);
    if (TCommonProperties* common = FindCommonProperties(old); common && hook_)
      common->RemoveMessageHook(hook_);
    disconnect(controlGone_);
  }
  hook_ = 0;
  focusControl_ = control;
  if (control) {
    if (TCommonProperties* common = FindCommonProperties(control))
      hook_ = common->AddMessageHook([this](QEvent* event) { controlEvent(event); });
    controlGone_ = connect(control, &QObject::destroyed, this, [this] { controlDestroyed(); });
    controlPos_ = control->pos();
  }
  // The shortcut lives on the control, so it is rebuilt for the new one or deleted when there is
  // none.
  registerShortCut();
  if (control) {
    QFont f = font();
    f.setFamily(control->font().family());
    if (control->font().pointSizeF() > 0)
      f.setPointSizeF(control->font().pointSizeF());
    else
      f.setPixelSize(control->font().pixelSize());
    setFont(f);
  }
}

void TCmSpeedButton::controlDestroyed() {
  // The control's common properties, and the hook with them, are already gone.
  hook_ = 0;
  focusControl_ = nullptr;
  delete shortcutItem_.data();
}

// isEnabledTo(parent) takes the control's own enabled flag, regardless of whether its ancestors
// are disabled.
void TCmSpeedButton::controlEvent(QEvent* event) {
  switch (event->type()) {
    case QEvent::EnabledChange:
      setEnabled(focusControl_->isEnabledTo(focusControl_->parentWidget()));
      break;
    case QEvent::Move: {
      // Measured from the last place seen: a hidden control's moves arrive as one
      // event when it is shown, without the old place.
      const QPoint now = focusControl_->pos();
      // For example, with the last place (100,50), the control now at (110,50) and the button at
      // (80,50), the button moves to (90,50).
      if (now != controlPos_) move(pos() + now - controlPos_);
      controlPos_ = now;
      break;
    }
    default: break;
  }
}

// A non-empty shortcut passes its native text to setControlHint; an empty one clears the caption.
void TCmSpeedButton::setShortCut(const QKeySequence& shortCut) {
  shortCut_ = shortCut;
  registerShortCut();
  if (!shortCut_.isEmpty())
    setControlHint(this, shortCut_.toString(QKeySequence::NativeText));
  else
    setText(QString());
}

void TCmSpeedButton::registerShortCut() {
  // The old shortcut is always removed first, so at most one exists even when no new one is made.
  delete shortcutItem_.data();
  if (!focusControl_ || shortCut_.isEmpty()) return;
  // On the control, so that it goes with it; it answers in the control's whole window.
  shortcutItem_ = new QShortcut(shortCut_, focusControl_);
  shortcutItem_->setContext(Qt::WindowShortcut);
  connect(shortcutItem_, &QShortcut::activated, this, [this] { focusTheControl(); });
}

void TCmSpeedButton::focusTheControl() {
  QWidget* control = focusControl_;
  // Controls that are hidden, disabled, without focus policy or on a disabled window are left
  // alone. An exception from setFocus is swallowed.
  if (!control || !canFocus(control)) return;
  try {
    control->setFocus(Qt::ShortcutFocusReason);
  } catch (...) {
  }
}

// OnClick runs before the command. The CM_CTRLENTER event lives on the stack and is delivered with
// sendEvent, that is, synchronously, to the control.
void TCmSpeedButton::clickStep() {
  pf::guarded([this] {
    if (OnClick) OnClick(this);
    if (QWidget* control = focusControl_) {
      QEvent command(CM_CTRLENTER);
      QCoreApplication::sendEvent(control, &command);
    }
  });
}

// For example, an edit at (120,10) with height 21 gives a 21×21 button at (97,10). setFocusControl
// runs first, so the button has already taken the edit's font.
void TCmSpeedButton::PlaceBeside(QWidget* edit) {
  setFocusControl(edit);
  const int side = edit->height();
  resize(side, side);
  move(edit->x() - width() - 2, edit->y());
  if (glyph_.IsEmpty()) {
    setGlyphLayout(TButtonLayout::blGlyphRight);
    setCmIcon(TCmIcon::bcBlack);
  }
  setAutoSize(true);
  setFlat(true);
}

void TCmSpeedButton::setFlat(bool on) {
  flat_ = on;
  update();
}

void TCmSpeedButton::setGlyph(const QImage& glyph) {
  glyph_.setGlyph(glyph);
  updateGeometry();
  update();
}

void TCmSpeedButton::setNumGlyphs(int count) {
  glyph_.setNumGlyphs(count);
  update();
}

void TCmSpeedButton::setGlyphLayout(TButtonLayout layout) {
  layout_ = layout;
  update();
}

void TCmSpeedButton::setMargin(int margin) {
  margin_ = margin;
  update();
}

void TCmSpeedButton::setSpacing(int spacing) {
  spacing_ = spacing;
  update();
}

// Unlike TCmButton's, this adds no spacing between the glyph and the caption, and the minimum is
// 23×22.
QSize TCmSpeedButton::sizeHint() const {
  const QSize glyph = glyph_.ImageSize();
  const QSize caption = fontMetrics().size(Qt::TextShowMnemonic, text());
  return {std::max(23, glyph.width() + caption.width() + 6),
          std::max({22, glyph.height() + 4, caption.height() + 4})};
}

// Only a flat, enabled button becomes hovered; leaving clears the hover in every case.
void TCmSpeedButton::enterEvent(QEnterEvent* event) {
  QAbstractButton::enterEvent(event);
  if (flat_ && isEnabled()) {
    hovered_ = true;
    update();
  }
}

void TCmSpeedButton::leaveEvent(QEvent* event) {
  QAbstractButton::leaveEvent(event);
  if (hovered_) {
    hovered_ = false;
    update();
  }
}

void TCmSpeedButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QPalette& pal = palette();
  // A checked button is drawn sunk like a pressed one.
  const bool down = isDown() || isChecked();
  QRect face = rect();
  if (flat_) {
    p.fillRect(face, pal.color(QPalette::Button));
    const QRect edge = face.adjusted(0, 0, -1, -1);
    if (down)
      frame3D(p, edge, pal.color(QPalette::Dark), pal.color(QPalette::Light));
    else if (hovered_ && isEnabled())
      frame3D(p, edge, pal.color(QPalette::Light), pal.color(QPalette::Dark));
    face.adjust(1, 1, -1, -1);
  } else {
    const QBrush fill(pal.color(QPalette::Button));
    qDrawWinButton(&p, face, pal, down, &fill);
    face.adjust(2, 2, -2, -2);
  }
  if (down) face.translate(1, 1);
  // Order of preference: disabled, then checked (bsExclusive), then pressed, then up.
  const TButtonState state = !isEnabled()  ? TButtonState::bsDisabled
                             : isChecked() ? TButtonState::bsExclusive
                             : isDown()    ? TButtonState::bsDown
                                           : TButtonState::bsUp;
  p.setFont(font());
  glyph_.Draw(p, face, text(), layout_, margin_, spacing_, state,
              layoutDirection() == Qt::RightToLeft, pal.color(QPalette::ButtonText));
}
