#include "library/canvas.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <numbers>

#include "library/layout_kit.h"

namespace library {

void Canvas::resize(QSize pixels) {
  if (pixels == image_.size()) return;
  QImage grown(pixels.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
  grown.fill(Qt::transparent);
  if (!image_.isNull()) {
    QPainter p(&grown);
    p.drawImage(0, 0, image_);
  }
  image_ = grown;
}

void Canvas::set_scale(double left, double top, double width, double height) {
  user_scale_ = width != 0 && height != 0;
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
}

void Canvas::set_twips_scale() { user_scale_ = false; }

double Canvas::unit_x() const { return user_scale_ ? image_.width() / width_ : 1.0 / twips_per_pixel(); }
double Canvas::unit_y() const { return user_scale_ ? image_.height() / height_ : 1.0 / twips_per_pixel(); }

QPointF Canvas::to_pixels(double x, double y) const {
  if (!user_scale_) return {x / twips_per_pixel(), y / twips_per_pixel()};
  return {(x - left_) * unit_x(), (y - top_) * unit_y()};
}

void Canvas::changed() {
  if (owner_) owner_->update();
}

// A picture box repaints only the part that shows the changed pixels, so a
// chart that draws a little each time repaints a little.
void Canvas::changed(const QRectF& pixels, int pen_pixels) {
  auto* box = qobject_cast<PictureBox*>(owner_);
  if (!box) return changed();
  const int grow = pen_pixels + 1;
  box->update(pixels.toAlignedRect().adjusted(-grow, -grow, grow, grow).translated(box->contentsRect().topLeft()));
}

void Canvas::clear() {
  image_.fill(Qt::transparent);
  changed();
}

void Canvas::fill_rect(double x1, double y1, double x2, double y2, const QColor& colour) {
  if (image_.isNull()) return;
  QPainter p(&image_);
  const QRectF rect = QRectF(to_pixels(x1, y1), to_pixels(x2, y2)).normalized();
  p.fillRect(rect, ink(colour));
  changed(rect, 0);
}

void Canvas::line(double x1, double y1, double x2, double y2, const QColor& colour, int pen_pixels) {
  if (image_.isNull()) return;
  QPainter p(&image_);
  p.setPen(QPen(ink(colour), std::max(pen_pixels, 1)));
  p.drawLine(to_pixels(x1, y1), to_pixels(x2, y2));
  changed(QRectF(to_pixels(x1, y1), to_pixels(x2, y2)).normalized(), std::max(pen_pixels, 1));
}

void Canvas::pie(double cx, double cy, double radius, double from, double to, const QColor& colour) {
  if (image_.isNull()) return;
  QPointF c = to_pixels(cx, cy);
  double r = std::abs(radius * unit_x());
  QRectF box(c.x() - r, c.y() - r, 2 * r, 2 * r);
  QPainter p(&image_);
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setPen(ink(colour));
  p.setBrush(ink(colour));
  constexpr double kSixteenthsPerRadian = 180.0 * 16 / std::numbers::pi;
  p.drawPie(box, static_cast<int>(std::lround(from * kSixteenthsPerRadian)),
            static_cast<int>(std::lround((to - from) * kSixteenthsPerRadian)));
  changed();
}

void Canvas::disc(double cx, double cy, double radius, const QColor& colour) {
  if (image_.isNull()) return;
  QPointF c = to_pixels(cx, cy);
  double r = std::abs(radius * unit_x());
  QPainter p(&image_);
  p.setPen(ink(colour));
  p.setBrush(ink(colour));
  p.drawEllipse(c, r, r);
  changed();
}

void Canvas::paint_on(QPainter& painter, QPoint at) const {
  if (!image_.isNull()) painter.drawImage(at, image_);
}

PictureBox::PictureBox(QWidget* parent) : QFrame(parent), canvas_(this) { set_border(false); }

void PictureBox::set_border(bool single) {
  setFrameShape(single ? QFrame::Box : QFrame::NoFrame);
  setLineWidth(1);
  canvas_.resize(contentsRect().size());
}

void PictureBox::set_picture(const QImage& picture) {
  picture_ = picture;
  update();
}

void PictureBox::clear_picture() {
  picture_ = QImage();
  update();
}

void PictureBox::paintEvent(QPaintEvent* event) {
  QFrame::paintEvent(event);
  QPainter p(this);
  if (!picture_.isNull()) p.drawImage(contentsRect().topLeft(), picture_);
  canvas_.paint_on(p, contentsRect().topLeft());
}

void PictureBox::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  canvas_.resize(contentsRect().size());
}

}  // namespace library
