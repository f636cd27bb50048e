#pragma once
// What the button tests share: showing a window for real input, and an edit that plays
// the Spock edit's part towards its companion button.

#include "controls/CmButtons.h"
#include "controls/CmCommon.h"
#include "platform/FormMessages.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QLineEdit>
#include <QTest>

namespace buttons_test {

inline void showAndActivate(QWidget& w) {
  w.show();
  QApplication::setActiveWindow(&w);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
}

// A single-line edit with common properties that knows its companion button and counts
// the Ctrl+Enter commands it receives.
class CompanionEdit : public QLineEdit, public CommonPropertiesOwner, public SpeedButtonHolder {
 public:
  explicit CompanionEdit(QWidget* parent = nullptr) : QLineEdit(parent) {}
  ~CompanionEdit() override {
    if (button_) button_->setFocusControl(nullptr);
  }

  TCommonProperties& CommonProperties() override { return common_; }
  TCmSpeedButton* CmSpeedButton() const override { return button_; }
  void setCmSpeedButton(TCmSpeedButton* button) override {
    button_ = button;
    if (button) button->PlaceBeside(this);
  }

  int commands = 0;
  std::function<void()> onCommand;

 protected:
  bool event(QEvent* e) override {
    if (e->type() == pf::kEditCommand) {
      ++commands;
      if (onCommand) onCommand();
      return true;
    }
    return QLineEdit::event(e);
  }

 private:
  TCommonProperties common_{this};
  QPointer<TCmSpeedButton> button_;
};

// A glyph of `count` images of w × h: each a solid square of its colour on a fuchsia
// background (the transparent colour, taken from the bottom-left pixel).
inline QImage squareGlyph(int w, int h, std::vector<QColor> colours) {
  QImage image(w * static_cast<int>(colours.size()), h, QImage::Format_RGB32);
  image.fill(QColor(255, 0, 255));
  for (size_t i = 0; i < colours.size(); ++i)
    for (int y = 2; y < h - 2; ++y)
      for (int x = 2; x < w - 2; ++x)
        image.setPixelColor(static_cast<int>(i) * w + x, y, colours[i]);
  return image;
}

// The top-left pixel of the first occurrence of the colour, row by row; (-1, -1) when
// it does not occur.
inline QPoint findColour(const QImage& image, const QColor& colour) {
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixelColor(x, y).rgb() == colour.rgb()) return {x, y};
  return {-1, -1};
}

inline QImage grabbed(QWidget& w) {
  return w.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

}  // namespace buttons_test
