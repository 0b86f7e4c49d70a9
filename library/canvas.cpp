#include "library/canvas.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "library/layout_kit.h"

namespace library {

Canvas::Canvas(QWidget* owner) : owner_(owner) {}
Canvas::~Canvas() = default;

void Canvas::resize(QSize pixels) {
  if (pixels == image_.size()) return;
  const bool batching = batch_painter_ != nullptr;
  if (batching) batch_painter_->end();
  QImage grown(pixels.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
  grown.fill(back_colour_);
  if (!image_.isNull()) {
    QPainter p(&grown);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(0, 0, image_);
  }
  image_ = grown;
  if (batching) batch_painter_->begin(&image_);
}

void Canvas::set_back_colour(const QColor& colour) { back_colour_ = colour; }

void Canvas::set_origin(QPoint origin) {
  has_origin_ = true;
  origin_ = origin;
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

QPoint Canvas::pixel_of(double x, double y) const {
  // Limited well inside int, so a point far outside the image stays outside;
  // a hair's breadth is added so that a point computed onto a pixel's edge
  // lands in that pixel rather than the one before it.
  auto whole = [](double v) {
    constexpr double kFar = 1 << 24;
    if (!(v > -kFar)) return -static_cast<int>(kFar);
    if (!(v < kFar)) return static_cast<int>(kFar);
    return static_cast<int>(std::floor(v + 1e-6));
  };
  QPointF p = to_pixels(x, y);
  return {whole(p.x()), whole(p.y())};
}

Canvas::Batch::Batch(Canvas& canvas) : canvas_(canvas) { canvas_.begin_batch(); }
Canvas::Batch::~Batch() { canvas_.end_batch(); }

void Canvas::begin_batch() {
  if (batch_depth_++ > 0 || image_.isNull()) return;
  batch_painter_ = std::make_unique<QPainter>(&image_);
  batch_dirty_ = QRect();
  batch_all_dirty_ = false;
}

void Canvas::end_batch() {
  if (batch_depth_ == 0 || --batch_depth_ > 0) return;
  const bool drawn = batch_painter_ != nullptr;
  batch_painter_.reset();
  if (!drawn) return;
  if (batch_all_dirty_) {
    changed();
  } else if (!batch_dirty_.isEmpty()) {
    changed(batch_dirty_);
  }
}

template <class Draw>
void Canvas::paint(Draw&& draw) {
  if (batch_painter_) {
    batch_painter_->save();
    draw(*batch_painter_);
    batch_painter_->restore();
    return;
  }
  QPainter p(&image_);
  draw(p);
}

void Canvas::changed(const QRect& pixels) {
  if (batch_depth_ > 0) {
    if (pixels.isEmpty()) {
      batch_all_dirty_ = true;
    } else {
      batch_dirty_ |= pixels;
    }
    return;
  }
  if (!owner_) return;
  const QRect shown = pixels & image_.rect();
  if (!has_origin_ || pixels.isEmpty()) {
    owner_->update();
  } else if (!shown.isEmpty()) {
    owner_->update(shown.translated(origin_));
  }
}

void Canvas::clear() {
  if (batch_painter_) {
    batch_painter_->save();
    batch_painter_->setCompositionMode(QPainter::CompositionMode_Source);
    batch_painter_->fillRect(image_.rect(), back_colour_);
    batch_painter_->restore();
  } else {
    image_.fill(back_colour_);
  }
  changed();
}

void Canvas::fill_rect(double x1, double y1, double x2, double y2, const QColor& colour) {
  if (image_.isNull()) return;
  QRectF r = QRectF(to_pixels(x1, y1), to_pixels(x2, y2)).normalized();
  paint([&](QPainter& p) { p.fillRect(r, ink(colour)); });
  changed(r.toAlignedRect());
}

void Canvas::fill_box(double x1, double y1, double x2, double y2, const QColor& colour) {
  if (image_.isNull()) return;
  QPoint a = pixel_of(x1, y1);
  QPoint b = pixel_of(x2, y2);
  int left = std::min(a.x(), b.x()), right = std::max(a.x(), b.x());
  int top = std::min(a.y(), b.y()), bottom = std::max(a.y(), b.y());
  QRect r(QPoint(left, top), QPoint(std::max(left, right - 1), std::max(top, bottom - 1)));
  r &= image_.rect();
  if (r.isEmpty()) return;
  paint([&](QPainter& p) { p.fillRect(r, ink(colour)); });
  changed(r);
}

void Canvas::hairline(double x1, double y1, double x2, double y2, const QColor& colour) {
  if (image_.isNull()) return;
  const QPoint a = pixel_of(x1, y1);
  const QPoint b = pixel_of(x2, y2);
  // The pixels from a up to, not including, b (a alone when they meet).
  auto span = [](int from, int to) {
    if (from == to) return std::pair{from, from};
    return from < to ? std::pair{from, to - 1} : std::pair{to + 1, from};
  };
  QRect straight;
  if (a.x() == b.x()) {
    auto [top, bottom] = span(a.y(), b.y());
    straight = QRect(QPoint(a.x(), top), QPoint(a.x(), bottom));
  } else if (a.y() == b.y()) {
    auto [left, right] = span(a.x(), b.x());
    straight = QRect(QPoint(left, a.y()), QPoint(right, a.y()));
  }
  const QRect bounds = straight.isNull() ? QRect(a, b).normalized() : straight;
  if (!bounds.intersects(image_.rect())) return;
  const QColor ink_colour = invert_ ? QColor(Qt::white) : ink(colour);
  paint([&](QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing, false);
    if (invert_) p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    if (!straight.isNull()) {
      p.fillRect(straight & image_.rect(), ink_colour);
    } else {
      QPen pen(ink_colour, 0);
      pen.setCapStyle(Qt::FlatCap);
      p.setPen(pen);
      p.drawLine(a, b);
    }
  });
  changed(bounds);
}

void Canvas::line(double x1, double y1, double x2, double y2, const QColor& colour, int pen_pixels) {
  if (image_.isNull()) return;
  QPointF a = to_pixels(x1, y1), b = to_pixels(x2, y2);
  paint([&](QPainter& p) {
    p.setPen(QPen(ink(colour), std::max(pen_pixels, 1)));
    p.drawLine(a, b);
  });
  const int grow = std::max(pen_pixels, 1) + 1;
  changed(QRectF(a, b).normalized().toAlignedRect().adjusted(-grow, -grow, grow, grow));
}

void Canvas::pie(double cx, double cy, double radius, double from, double to, const QColor& colour) {
  if (image_.isNull()) return;
  QPointF c = to_pixels(cx, cy);
  double r = std::abs(radius * unit_x());
  QRectF box(c.x() - r, c.y() - r, 2 * r, 2 * r);
  paint([&](QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(ink(colour));
    p.setBrush(ink(colour));
    constexpr double kSixteenthsPerRadian = 180.0 * 16 / std::numbers::pi;
    p.drawPie(box, static_cast<int>(std::lround(from * kSixteenthsPerRadian)),
              static_cast<int>(std::lround((to - from) * kSixteenthsPerRadian)));
  });
  changed(box.toAlignedRect().adjusted(-1, -1, 1, 1));
}

void Canvas::disc(double cx, double cy, double radius, const QColor& colour) {
  if (image_.isNull()) return;
  QPointF c = to_pixels(cx, cy);
  double r = std::abs(radius * unit_x());
  paint([&](QPainter& p) {
    p.setPen(ink(colour));
    p.setBrush(ink(colour));
    p.drawEllipse(c, r, r);
  });
  changed(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r).toAlignedRect().adjusted(-1, -1, 1, 1));
}

void Canvas::paint_on(QPainter& painter, QPoint at) const {
  if (!image_.isNull()) painter.drawImage(at, image_);
}

PictureBox::PictureBox(QWidget* parent) : QFrame(parent), canvas_(this) { set_border(false); }

void PictureBox::set_border(bool single) {
  setFrameShape(single ? QFrame::Box : QFrame::NoFrame);
  setLineWidth(1);
  canvas_.set_origin(contentsRect().topLeft());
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
  canvas_.set_origin(contentsRect().topLeft());
  canvas_.resize(contentsRect().size());
}

}  // namespace library
