/*
 * Paints a bevel as whole pixels in palette colours: a box, an etched frame, one double line along
 * an edge, or nothing, with an optional inner double border. The setters store the look and
 * repaint. segment and polyLine draw axis-aligned runs that leave each segment's end pixel out,
 * and outline draws inclusive rectangles. OnPaint runs after all drawing.
 */
#include "CmBevel.h"

#include "platform/ExceptionHook.h"

#include <QPainter>

#include <algorithm>
#include <initializer_list>

namespace {

// Pixels from a to b, b left out (the next segment or nothing draws it), as the
// platform's lines are drawn. Segments run along one axis.
void segment(QPainter& painter, QPoint a, QPoint b, const QColor& colour) {
  // A run with no length draws nothing. Otherwise b is stepped one pixel back towards a: for a
  // (0,0) and b (5,0) the last pixel is (4,0), so x 0..4 is filled.
  if (a == b) return;
  QPoint last = b;
  if (a.y() == b.y())
    last.rx() += b.x() > a.x() ? -1 : 1;
  else
    last.ry() += b.y() > a.y() ? -1 : 1;
  const QRect pixels(QPoint(std::min(a.x(), last.x()), std::min(a.y(), last.y())),
                     QPoint(std::max(a.x(), last.x()), std::max(a.y(), last.y())));
  painter.fillRect(pixels, colour);
}

// Pointers into the initializer_list stay valid for the whole call. Each point after the first
// ends the previous segment and starts the next one.
void polyLine(QPainter& painter, std::initializer_list<QPoint> points, const QColor& colour) {
  const QPoint* previous = nullptr;
  for (const QPoint& point : points) {
    if (previous) segment(painter, *previous, point, colour);
    previous = &point;
  }
}

// The outline of the pixels from top-left to bottom-right, both included.
void outline(QPainter& painter, QPoint topLeft, QPoint bottomRight, const QColor& colour) {
  const int l = topLeft.x(), t = topLeft.y(), r = bottomRight.x(), b = bottomRight.y();
  // An empty area, for example a widget with w or h of 0, draws nothing.
  if (r < l || b < t) return;
  painter.fillRect(QRect(QPoint(l, t), QPoint(r, t)), colour);
  painter.fillRect(QRect(QPoint(l, b), QPoint(r, b)), colour);
  painter.fillRect(QRect(QPoint(l, t), QPoint(l, b)), colour);
  painter.fillRect(QRect(QPoint(r, t), QPoint(r, b)), colour);
}

}  // namespace

TCmBevel::TCmBevel(QWidget* parent) : QWidget(parent), commonProperties_(this) {}

void TCmBevel::setShape(TBevelShape shape) {
  shape_ = shape;
  update();
}

void TCmBevel::setStyle(TBevelStyle style) {
  style_ = style;
  update();
}

void TCmBevel::setCtl3DStyle(TCtl3DStyle style) {
  ctl3DStyle_ = style;
  update();
}

void TCmBevel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QPalette& pal = palette();
  const int w = width(), h = height();
  QColor first = pal.color(QPalette::Dark);  // the button shadow
  QColor second = pal.color(QPalette::Light);
  // Swapping the two colours is all that separates raised from lowered.
  if (style_ == TBevelStyle::bsRaised) std::swap(first, second);
  switch (shape_) {
    case TBevelShape::bsBox:
      // With the end pixels left out, the top-right pixel (w-1,0) is not drawn here and comes from
      // the second colour.
      polyLine(painter, {{0, h - 1}, {0, 0}, {w - 1, 0}}, first);
      // The run ends at -1 so that its left-out end falls outside the widget and the bottom-left
      // pixel (0,h-1) is drawn in the second colour.
      polyLine(painter, {{w - 1, 0}, {w - 1, h - 1}, {-1, h - 1}}, second);
      break;
    case TBevelShape::bsFrame:
      // The outline in the second colour is offset one pixel down and right and drawn after the
      // first, so it covers the first one's bottom and right edges and leaves an etched groove.
      outline(painter, {0, 0}, {w - 2, h - 2}, first);
      outline(painter, {1, 1}, {w - 1, h - 1}, second);
      break;
    case TBevelShape::bsTopLine:
      // Ending at w, one pixel past the widget, draws the full width, because the end pixel is
      // left out.
      polyLine(painter, {{0, 0}, {w, 0}}, first);
      polyLine(painter, {{0, 1}, {w, 1}}, second);
      break;
    case TBevelShape::bsBottomLine:
      polyLine(painter, {{0, h - 2}, {w, h - 2}}, first);
      polyLine(painter, {{0, h - 1}, {w, h - 1}}, second);
      break;
    case TBevelShape::bsLeftLine:
      polyLine(painter, {{0, 0}, {0, h}}, first);
      polyLine(painter, {{1, 0}, {1, h}}, second);
      break;
    case TBevelShape::bsRightLine:
      polyLine(painter, {{w - 2, 0}, {w - 2, h}}, first);
      polyLine(painter, {{w - 1, 0}, {w - 1, h}}, second);
      break;
    case TBevelShape::bsSpacer: break;
  }
  if (ctl3DStyle_ == TCtl3DStyle::csDoubleBorder) {
    polyLine(painter, {{1, h - 3}, {1, 1}, {w - 2, 1}}, pal.color(QPalette::Shadow));
    polyLine(painter, {{1, h - 2}, {w - 2, h - 2}, {w - 2, 0}}, pal.color(QPalette::Midlight));
    // The inner lines leave the bottom-left corner pixel unpainted, so it is set in the light
    // colour.
    painter.fillRect(QRect(0, h - 1, 1, 1), pal.color(QPalette::Light));
  }
  // The painter is ended first so that a handler painting on the widget does not meet a second
  // active painter.
  painter.end();
  if (OnPaint) pf::guarded([this] { OnPaint(this); });
}
