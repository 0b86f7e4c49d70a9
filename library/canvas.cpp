#include "library/canvas.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "library/colour.h"
#include "library/layout_kit.h"

namespace library {

Canvas::Canvas(QWidget* owner) : owner_(owner) {
  repaint_timer_.setSingleShot(true);
  QObject::connect(&repaint_timer_, &QTimer::timeout, [this] { repaint_held(); });
}
Canvas::~Canvas() = default;

void Canvas::resize(QSize pixels) {
  if (pixels == image_.size()) return;
  const bool batching = batch_painter_ != nullptr;
  if (batching) batch_painter_->end();
  QImage grown(pixels.expandedTo(QSize(1, 1)), image_format());
  grown.fill(back_colour_);
  if (!image_.isNull()) {
    QPainter p(&grown);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(0, 0, image_);
  }
  image_ = grown;
  whole_changed_ = true;
  if (batching) batch_painter_->begin(&image_);
}

QImage::Format Canvas::image_format() const {
  // An opaque drawing is copied to the screen without blending.
  return back_colour_.alpha() == 255 ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied;
}

void Canvas::set_back_colour(const QColor& colour) {
  back_colour_ = colour;
  whole_changed_ = true;
  if (image_.isNull() || image_.format() == image_format()) return;
  const bool batching = batch_painter_ != nullptr;
  if (batching) batch_painter_->end();
  image_.convertTo(image_format());
  if (batching) batch_painter_->begin(&image_);
}

uint32_t* Canvas::writable_bits() {
  if (!image_.isDetached() && batch_painter_) {
    // Someone holds a copy of the image: detach it under a new painter.
    batch_painter_->end();
    image_.detach();
    batch_painter_->begin(&image_);
  }
  return reinterpret_cast<uint32_t*>(image_.bits());
}

bool Canvas::direct(const QColor& colour) const {
  return colour.alpha() == 255 && image_.depth() == 32 &&
         (image_.format() == QImage::Format_RGB32 || image_.format() == QImage::Format_ARGB32_Premultiplied);
}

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
  if (batch_depth_++ > 0) return;
  batch_dirty_ = Area();
  batch_all_dirty_ = false;
}

void Canvas::end_batch() {
  if (batch_depth_ == 0 || --batch_depth_ > 0) return;
  batch_painter_.reset();
  if (batch_all_dirty_) {
    changed_all();
  } else if (!batch_dirty_.pieces.empty()) {
    tell_owner(batch_dirty_);
  }
}

template <class Draw>
void Canvas::paint(Draw&& draw) {
  // A batch opens its one painter when the first drawing needs it.
  if (batch_depth_ > 0 && !batch_painter_) batch_painter_ = std::make_unique<QPainter>(&image_);
  if (batch_painter_) {
    batch_painter_->save();
    draw(*batch_painter_);
    batch_painter_->restore();
    return;
  }
  QPainter p(&image_);
  draw(p);
}

void Canvas::Area::add(const QRect& rect) {
  // Many pieces are kept as their bounding rectangle.
  constexpr size_t kMostPieces = 64;
  if (rect.isEmpty()) return;
  bounds |= rect;
  if (pieces.size() < kMostPieces) {
    pieces.push_back(rect);
  } else {
    pieces.assign(1, bounds);
  }
}

QRegion Canvas::Area::region() const {
  // A repaint of many pieces costs more than that of their bounds, unless
  // the bounds are mostly empty (ticks round a box).
  constexpr qint64 kSlack = 4096;
  qint64 covered = 0;
  for (const QRect& piece : pieces) covered += qint64(piece.width()) * piece.height();
  if (qint64(bounds.width()) * bounds.height() <= 2 * covered + kSlack) return QRegion(bounds);
  QRegion r;
  for (const QRect& piece : pieces) r += piece;
  return r;
}

void Canvas::changed_all() {
  whole_changed_ = true;
  if (batch_depth_ > 0) {
    batch_all_dirty_ = true;
  } else if (owner_) {
    ask_repaint(true);
  }
}

void Canvas::changed(const QRect& pixels) {
  const QRect shown = pixels & image_.rect();
  if (shown.isEmpty()) return;
  drawn_.add(shown);
  if (batch_depth_ > 0) {
    batch_dirty_.add(shown);
  } else {
    Area one;
    one.add(shown);
    tell_owner(one);
  }
}

void Canvas::tell_owner(const Area& pixels) {
  // Runs at every drawing outside a batch and at every batch's end, so the
  // pieces are kept as rectangles; a region is made only for the repaint.
  if (!owner_) return;
  if (!has_origin_) {
    ask_repaint(true);
    return;
  }
  bool any = false;
  for (const QRect& piece : pixels.pieces) {
    const QRect shown = piece & image_.rect();
    if (shown.isEmpty()) continue;
    held_.add(shown.translated(origin_));
    any = true;
  }
  if (any) ask_repaint(false);
}

void Canvas::set_repaint_interval(std::chrono::milliseconds interval) { repaint_interval_ = interval; }

void Canvas::ask_repaint(bool all) {
  held_all_ = held_all_ || all;
  // A change after the interval repaints at once, with what was held; the
  // timer repaints only the last changes of a run, which no later change
  // takes along. A change made while an asked repaint has not yet painted
  // goes into it: that paint copies the image as it is then, and must not
  // show part of a drawing whose rest is held (Qt paints an update when it
  // next handles the window's repaint, which can come a poll cycle or two
  // later).
  const auto since = std::chrono::milliseconds(since_repaint_.isValid() ? since_repaint_.elapsed() : 0);
  if (repaint_asked_ || repaint_interval_.count() == 0 || !since_repaint_.isValid() || since >= repaint_interval_) {
    repaint_timer_.stop();
    repaint_held();
  } else if (!repaint_timer_.isActive()) {
    repaint_timer_.start(repaint_interval_ - since);
  }
}

void Canvas::repaint_held() {
  // Changes held together (a graph's strips of several cycles) are
  // repainted as their bounds when those are mostly covered: one rectangle
  // copies faster than a region of slivers.
  if (held_all_)
    owner_->update();
  else if (!held_.pieces.empty())
    owner_->update(held_.region());
  if (held_all_ || !held_.pieces.empty()) repaint_asked_ = true;
  held_ = Area();
  held_all_ = false;
  since_repaint_.start();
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
  // Only what was drawn since the last clear changes on the screen.
  const Area was_drawn = drawn_;
  const bool all = whole_changed_;
  if (all) {
    changed_all();
  } else if (batch_depth_ > 0) {
    for (const QRect& r : was_drawn.pieces) batch_dirty_.add(r);
  } else if (!was_drawn.pieces.empty()) {
    tell_owner(was_drawn);
  }
  drawn_ = Area();
  whole_changed_ = false;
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
  const QColor c = ink(colour);
  if (direct(c)) {
    const uint32_t value = 0xFF000000u | c.rgb();
    uint32_t* bits = writable_bits();
    const qsizetype stride = image_.bytesPerLine() / 4;
    for (int y = r.top(); y <= r.bottom(); ++y) std::fill_n(bits + y * stride + r.left(), r.width(), value);
  } else {
    paint([&](QPainter& p) { p.fillRect(r, c); });
  }
  changed(r);
}

void Canvas::hairline(double x1, double y1, double x2, double y2, const QColor& colour) {
  if (image_.isNull()) return;
  const QPoint a = pixel_of(x1, y1);
  const QPoint b = pixel_of(x2, y2);
  const QRect bounds(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                     QPoint(std::max(a.x(), b.x()), std::max(a.y(), b.y())));
  if (!bounds.intersects(image_.rect())) return;
  const QColor c = invert_ ? QColor(Qt::white) : ink(colour);
  if (direct(c)) {
    draw_hairline(a, b, 0xFF000000u | c.rgb());
  } else {
    paint([&](QPainter& p) {
      p.setRenderHint(QPainter::Antialiasing, false);
      if (invert_) p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
      QPen pen(c, 0);
      pen.setCapStyle(Qt::FlatCap);
      p.setPen(pen);
      if (a == b) {
        p.drawPoint(a);
      } else {
        p.drawLine(a, b);
      }
    });
  }
  changed(bounds);
}

void Canvas::draw_hairline(QPoint a, QPoint b, uint32_t value) {
  uint32_t* bits = writable_bits();
  const qsizetype stride = image_.bytesPerLine() / 4;
  const int w = image_.width(), h = image_.height();
  auto plot = [&](int x, int y) {
    if (x < 0 || y < 0 || x >= w || y >= h) return;
    uint32_t& p = bits[y * stride + x];
    p = invert_ ? p ^ 0x00FFFFFFu : value;
  };
  // Bresenham from a towards b; b itself is left out unless it is a.
  const int dx = std::abs(b.x() - a.x()), sx = a.x() < b.x() ? 1 : -1;
  const int dy = -std::abs(b.y() - a.y()), sy = a.y() < b.y() ? 1 : -1;
  if (dx == 0 && dy == 0) {
    plot(a.x(), a.y());
    return;
  }
  int x = a.x(), y = a.y(), err = dx + dy;
  while (x != b.x() || y != b.y()) {
    plot(x, y);
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
  }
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
  repaint_asked_ = false;
  if (!image_.isNull()) painter.drawImage(at, image_);
}

void Canvas::paint_on(QPainter& painter, QPoint at, const QRect& exposed) const {
  repaint_asked_ = false;
  if (image_.isNull()) return;
  const QRect part = exposed.translated(-at) & image_.rect();
  if (!part.isEmpty()) painter.drawImage(part.topLeft() + at, image_, part);
}

PictureBox::PictureBox(QWidget* parent) : QFrame(parent), canvas_(this) { set_border(false); }

void PictureBox::set_border(bool single) {
  setFrameShape(single ? QFrame::Box : QFrame::NoFrame);
  if (single) setAttribute(Qt::WA_OpaquePaintEvent, false);
  setLineWidth(1);
  canvas_.set_origin(contentsRect().topLeft());
  canvas_.resize(contentsRect().size());
}

void PictureBox::set_back_colour(const QColor& colour) {
  canvas_.set_back_colour(colour);
  library::set_back_colour(this, colour);
  setAttribute(Qt::WA_OpaquePaintEvent, colour.alpha() == 255 && frameShape() == QFrame::NoFrame && picture_.isNull());
}

void PictureBox::set_picture(const QImage& picture) {
  picture_ = picture;
  if (!picture_.isNull()) setAttribute(Qt::WA_OpaquePaintEvent, false);
  update();
}

void PictureBox::clear_picture() {
  picture_ = QImage();
  update();
}

// One painter for the frame and the picture. A box without a frame (the
// graph, repainted at every poll cycle) leaves out the style's frame
// drawing, which draws nothing there and cost more than the picture.
void PictureBox::paintEvent(QPaintEvent* event) {
  QPainter p(this);
  if (frameShape() != QFrame::NoFrame) drawFrame(&p);
  if (!picture_.isNull()) p.drawImage(contentsRect().topLeft(), picture_);
  canvas_.paint_on(p, contentsRect().topLeft(), event->rect());
}

void PictureBox::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  canvas_.set_origin(contentsRect().topLeft());
  canvas_.resize(contentsRect().size());
}

}  // namespace library
