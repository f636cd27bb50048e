#pragma once
// The framework's buttons: TCmButton, the self-drawn push button of every command on
// the forms, and TCmSpeedButton, the small companion button at the left of a Spock
// edit that focuses the edit by its shortcut and sends it the Ctrl+Enter command.

#include "CmCommon.h"
#include "CmGlyphCache.h"

#include <QAbstractButton>
#include <QKeySequence>
#include <QPointer>
#include <QPushButton>

#include <functional>

class QKeyEvent;
class QShortcut;

// The item state a TCmButton is drawn in.
struct TButtonDrawState {
  bool pressed = false;
  bool focused = false;
  bool disabled = false;
};

class TCmButton : public QPushButton, public CommonPropertiesOwner {
  Q_OBJECT
 public:
  explicit TCmButton(QWidget* parent = nullptr);
  explicit TCmButton(const QString& caption, QWidget* parent = nullptr);

  TCommonProperties& CommonProperties() override { return common_; }

  // QPushButton's own flat flag, which repaints on change.
  bool Flat() const { return isFlat(); }
  bool XPEffect() const { return xpEffect_; }
  void setXPEffect(bool on);
  bool MouseEnterFocus() const { return mouseEnterFocus_; }
  void setMouseEnterFocus(bool on) { mouseEnterFocus_ = on; }
  // Only Ctrl+Enter clicks the button, not plain Enter.
  bool CtrlEnterToClick() const { return ctrlEnterToClick_; }
  void setCtrlEnterToClick(bool on) { ctrlEnterToClick_ = on; }
  // The pointer is over a flat button.
  bool Hovered() const { return hovered_; }

  const QImage& Glyph() const { return glyph_.Glyph(); }
  void setGlyph(const QImage& glyph);
  int NumGlyphs() const { return glyph_.NumGlyphs(); }
  void setNumGlyphs(int count);
  TButtonLayout GlyphLayout() const { return layout_; }
  void setGlyphLayout(TButtonLayout layout);
  int Margin() const { return margin_; }
  void setMargin(int margin);
  int Spacing() const { return spacing_; }
  void setSpacing(int spacing);
  TCmButtonGlyph& ButtonGlyph() { return glyph_; }

  // The Enter keys the button answers as its form's dialog key: Ctrl+Enter, or plain
  // Enter without CtrlEnterToClick, click it when it is the window's default button or
  // focused. Answers whether it was clicked (the key is then consumed).
  bool DialogKey(const QKeyEvent* event);

  QSize sizeHint() const override;

 protected:
  // Draws the whole button; called by every paint.
  virtual void DrawItem(QPainter& painter, const TButtonDrawState& state);

  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void changeEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void setHovered(bool on);

  TCommonProperties common_{this};
  TCmButtonGlyph glyph_;
  TButtonLayout layout_ = TButtonLayout::blGlyphLeft;
  int margin_ = -1;
  int spacing_ = 4;
  bool xpEffect_ = false;
  bool mouseEnterFocus_ = false;
  bool ctrlEnterToClick_ = false;
  bool hovered_ = false;
};

enum class TCmIcon { bcRed, bcYellow, bcBlue, bcBlack, bcGreen, bcCustom };

// The program's own icon resources "SPEEDBTNRED" … "SPEEDBTNGREEN": 31 × 21, two images
// side by side (up, disabled), 16 colours. A null image for any other name.
QImage SpeedButtonResource(const QString& name);
// The resource name and font colour of an icon; empty for bcCustom.
QString SpeedButtonResourceName(TCmIcon icon);
QColor SpeedButtonFontColor(TCmIcon icon);

class TCmSpeedButton;

// Implemented by the Spock edits: the edit's side of its companion button.
class SpeedButtonHolder {
 public:
  virtual ~SpeedButtonHolder() = default;
  virtual TCmSpeedButton* CmSpeedButton() const = 0;
  // Called with none when the button is given another control.
  virtual void setCmSpeedButton(TCmSpeedButton* button) = 0;

 protected:
  SpeedButtonHolder() = default;
  SpeedButtonHolder(const SpeedButtonHolder&) = default;
  SpeedButtonHolder& operator=(const SpeedButtonHolder&) = default;
};

// Never takes the focus. Follows its focus control: enabled with it, moved with it;
// its shortcut focuses the control and its click sends the control the Ctrl+Enter
// command (an event of type CM_CTRLENTER).
class TCmSpeedButton : public QAbstractButton, public CommonPropertiesOwner {
  Q_OBJECT
 public:
  explicit TCmSpeedButton(QWidget* parent = nullptr);
  ~TCmSpeedButton() override;

  TCommonProperties& CommonProperties() override { return common_; }

  // Sets glyph and font colour; bcCustom leaves both as they are.
  TCmIcon CmIcon() const { return icon_; }
  void setCmIcon(TCmIcon icon);

  QWidget* FocusControl() const { return focusControl_; }
  void setFocusControl(QWidget* control);

  // Works while the focus control's window is active. Its text becomes the hint; an
  // empty shortcut empties the caption.
  QKeySequence ShortCut() const { return shortCut_; }
  void setShortCut(const QKeySequence& shortCut);

  // Stored; nothing reads it.
  bool AutoSize() const { return autoSize_; }
  void setAutoSize(bool on) { autoSize_ = on; }
  bool Flat() const { return flat_; }
  void setFlat(bool on);

  const QImage& Glyph() const { return glyph_.Glyph(); }
  void setGlyph(const QImage& glyph);
  int NumGlyphs() const { return glyph_.NumGlyphs(); }
  void setNumGlyphs(int count);
  TButtonLayout GlyphLayout() const { return layout_; }
  void setGlyphLayout(TButtonLayout layout);
  int Margin() const { return margin_; }
  void setMargin(int margin);
  int Spacing() const { return spacing_; }
  void setSpacing(int spacing);
  TCmButtonGlyph& ButtonGlyph() { return glyph_; }

  // Runs on a click before the command goes to the focus control.
  std::function<void(QObject* sender)> OnClick;

  // What a Spock edit does to the companion it is given: the button focuses the edit,
  // is made square with the edit's height and placed 2 pixels left of it; without a
  // glyph it shows the black icon at the right of its caption; auto-size and flat.
  void PlaceBeside(QWidget* edit);

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void clickStep();
  void controlEvent(QEvent* event);
  void controlDestroyed();
  void registerShortCut();
  void focusTheControl();

  TCommonProperties common_{this};
  TCmButtonGlyph glyph_;
  TButtonLayout layout_ = TButtonLayout::blGlyphLeft;
  int margin_ = -1;
  int spacing_ = 0;
  TCmIcon icon_ = TCmIcon::bcCustom;
  QPointer<QWidget> focusControl_;
  TMessageHookHandle hook_ = 0;
  QMetaObject::Connection controlGone_;
  QPoint controlPos_;
  QKeySequence shortCut_;
  QPointer<QShortcut> shortcutItem_;
  bool autoSize_ = false;
  bool flat_ = false;
  bool hovered_ = false;
};
