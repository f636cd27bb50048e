#pragma once

#include "CmCommon.h"

#include <QWidget>

#include <functional>

// The bevel's lines: a box, an etched frame, one line along an edge, or nothing.
enum class TBevelShape {
  bsBox,
  bsFrame,
  bsTopLine,
  bsBottomLine,
  bsLeftLine,
  bsRightLine,
  bsSpacer
};
// Lowered: shadow above and left, highlight below and right; raised the other way.
enum class TBevelStyle { bsLowered, bsRaised };
// A double border adds an inner line in the dark-shadow and light colours.
enum class TCtl3DStyle { csSingleBorder, csDoubleBorder };

// A painted bevel with common properties.
class TCmBevel : public QWidget, public CommonPropertiesOwner {
  Q_OBJECT
 public:
  explicit TCmBevel(QWidget* parent = nullptr);

  TCommonProperties& CommonProperties() override { return commonProperties_; }

  TBevelShape Shape() const { return shape_; }
  void setShape(TBevelShape shape);
  TBevelStyle Style() const { return style_; }
  void setStyle(TBevelStyle style);
  TCtl3DStyle Ctl3DStyle() const { return ctl3DStyle_; }
  void setCtl3DStyle(TCtl3DStyle style);

  // Fired after every painting, with the bevel as sender.
  std::function<void(QObject* sender)> OnPaint;

  QSize sizeHint() const override { return {50, 50}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  TCommonProperties commonProperties_;
  TBevelShape shape_ = TBevelShape::bsBox;
  TBevelStyle style_ = TBevelStyle::bsLowered;
  TCtl3DStyle ctl3DStyle_ = TCtl3DStyle::csSingleBorder;
};
