/*
 * Draws a filled or bordered rectangle and a straight line as passive widgets. Setters store a
 * value and call update(), which queues a repaint, and paintEvent draws from the stored fields.
 * The line also derives its own position and size from its end points and pen width, so a change
 * to either has to go through place().
 */
#include "library/shapes.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "library/colour.h"
#include "library/layout_kit.h"

namespace library {

namespace {
void inert(QWidget* w) {
  w->setAttribute(Qt::WA_TransparentForMouseEvents);
  w->setFocusPolicy(Qt::NoFocus);
}
}  // namespace

Shape::Shape(QWidget* parent) : QWidget(parent) { inert(this); }

void Shape::set_fill_colour(int32_t bgr) {
  // An unchanged colour queues no repaint, so setting the same colour repeatedly is cheap.
  if (fill_colour_ == bgr) return;
  fill_colour_ = bgr;
  update();
}

void Shape::set_filled(bool on) {
  filled_ = on;
  update();
}

void Shape::set_border_colour(int32_t bgr) {
  border_colour_ = bgr;
  update();
}

void Shape::set_border_width(int pixels) {
  border_width_ = std::max(0, pixels);
  update();
}

void Shape::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // The fill is painted first so that the border lies on top of it.
  if (filled_) p.fillRect(rect(), bgr_colour(fill_colour_));
  if (border_width_ > 0) {
    QPen pen(bgr_colour(border_colour_), border_width_);
    // Mitred joins keep the corners square; the pen's default join would bevel them.
    pen.setJoinStyle(Qt::MiterJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // The border lies inside the rectangle, as the lamps' outlines do.
    double inset = border_width_ / 2.0;
    // A stroke is centred on its path, so half its width must be taken off each side. With width 3
    // the inset is 1.5 and the stroke covers 0 to 3.
    p.drawRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset));
  }
}

Line::Line(QWidget* parent) : QWidget(parent) { inert(this); }

void Line::set_points(double x1, double y1, double x2, double y2) {
  x1_ = x1;
  y1_ = y1;
  x2_ = x2;
  y2_ = y2;
  place();
}

void Line::set_border_colour(int32_t bgr) {
  border_colour_ = bgr;
  update();
}

void Line::set_border_width(int pixels) {
  border_width_ = std::max(1, pixels);
  // The bounding box depends on the pen width, so a new width needs place() and not just a
  // repaint.
  place();
}

// The widget covers the line's bounding box, widened by the pen.
void Line::place() {
  // The padding keeps a vertical or horizontal line from getting a widget of no width or height.
  // At 15 twips per pixel, a width of 2 gives pad 30, and a line from x 300 to 900 gets left 285
  // and width 630.
  double pad = pixels_to_twips(border_width_);
  double left = std::min(x1_, x2_) - pad / 2;
  double top = std::min(y1_, y2_) - pad / 2;
  set_left(this, left);
  set_top(this, top);
  set_width(this, std::fabs(x2_ - x1_) + pad);
  set_height(this, std::fabs(y2_ - y1_) + pad);
  update();
}

void Line::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setPen(QPen(bgr_colour(border_colour_), border_width_, Qt::SolidLine, Qt::FlatCap));
  // The same left and top as in place(); the two must stay in step or the line shifts within its
  // widget. In the example there, x 300 is drawn at (300 - 285) / 15 = 1 pixel.
  double l = std::min(x1_, x2_) - pixels_to_twips(border_width_) / 2;
  double t = std::min(y1_, y2_) - pixels_to_twips(border_width_) / 2;
  auto at = [&](double x, double y) {
    return QPointF((x - l) / twips_per_pixel(), (y - t) / twips_per_pixel());
  };
  p.drawLine(at(x1_, y1_), at(x2_, y2_));
}

}  // namespace library
