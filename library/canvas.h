#pragma once
// Drawing that a window keeps: everything is drawn into a backing image in
// user units, and the owner's paintEvent only copies the image, so a repaint
// never runs program logic. `PictureBox` is a picture box built on it.

#include <QElapsedTimer>
#include <QFrame>
#include <QImage>
#include <QRegion>
#include <QTimer>
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

class QPainter;

namespace library {

class Canvas {
 public:
  explicit Canvas(QWidget* owner);
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  // Grows or shrinks the image to the owner's drawing area, keeping what was drawn.
  void resize(QSize pixels);
  QSize size() const { return image_.size(); }
  const QImage& image() const { return image_; }

  // The user scale: x runs from `left` to `left + width`, y from `top` to
  // `top + height` (a negative height puts 0 at the bottom). Without one the
  // scale is twips from the top left corner.
  void set_scale(double left, double top, double width, double height);
  void set_twips_scale();
  QPointF to_pixels(double x, double y) const;

  // Every later drawing is black (the splash screen's drawing mode).
  void set_blackness(bool on) { blackness_ = on; }
  // Inverting drawing mode: hairlines then invert every pixel they cover
  // (drawn with white), so drawing the same line twice restores the image.
  void set_invert(bool on) { invert_ = on; }
  bool invert() const { return invert_; }

  // The colour that `clear` fills with and that a resize gives the added
  // area; without one (the default) the drawing is transparent there.
  void set_back_colour(const QColor& colour);
  const QColor& back_colour() const { return back_colour_; }

  // Where the owner shows the image, in its own pixels: a change then asks
  // the owner to repaint only the pixels that changed. Without an origin a
  // change repaints the whole owner.
  void set_origin(QPoint origin);

  // At most one repaint in each `interval`: what changes sooner is held and
  // repainted together once the interval has passed. A drawing changed at
  // every poll cycle (the graph) so repaints at a rate the screen shows,
  // not at the cycle rate. Zero (the default) repaints at each change.
  void set_repaint_interval(std::chrono::milliseconds interval);

  // While a batch is open every drawing shares one painter (opened when a
  // drawing first needs one; boxes and hairlines of opaque colours are
  // written straight into the pixels), and the owner is asked once, when
  // the last batch closes, to repaint what changed.
  class Batch {
   public:
    explicit Batch(Canvas& canvas);
    ~Batch();
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

   private:
    Canvas& canvas_;
  };

  void clear();
  void fill_rect(double x1, double y1, double x2, double y2, const QColor& colour);
  // A line `pen_pixels` wide.
  void line(double x1, double y1, double x2, double y2, const QColor& colour, int pen_pixels);
  // A filled sector from angle `from` counter-clockwise to `to` (radians,
  // 0 at 3 o'clock) with both edge radii; the radius is in x units.
  void pie(double cx, double cy, double radius, double from, double to, const QColor& colour);
  void disc(double cx, double cy, double radius, const QColor& colour);
  // A box of whole pixels: from the pixel of the first corner up to, not
  // including, the pixel of the second, and at least one pixel each way (so
  // a box from (x, y) to (x, y) is the pixel at (x, y)).
  void fill_box(double x1, double y1, double x2, double y2, const QColor& colour);
  // A line one pixel wide from the pixel of its first end up to, not
  // including, the pixel of its second (the first alone when they meet), so
  // that lines drawn end to end, or dashes of an inverting grid, meet
  // without a pixel drawn twice.
  void hairline(double x1, double y1, double x2, double y2, const QColor& colour);
  // The pixel that a point lies in.
  QPoint pixel_of(double x, double y) const;

  void paint_on(QPainter& painter, QPoint at) const;
  // Only the part of the image that lies in `exposed` (owner's pixels).
  void paint_on(QPainter& painter, QPoint at, const QRect& exposed) const;

 private:
  // Pixels that changed: a few rectangles, or their bounds.
  struct Area {
    std::vector<QRect> pieces;
    QRect bounds;
    void add(const QRect& rect);
    QRegion region() const;
  };
  QColor ink(const QColor& c) const { return blackness_ ? QColor(Qt::black) : c; }
  double unit_x() const;  // pixels per user unit
  double unit_y() const;
  QImage::Format image_format() const;
  // Whether a colour is written straight into the image's pixels.
  bool direct(const QColor& colour) const;
  uint32_t* writable_bits();
  void draw_hairline(QPoint a, QPoint b, uint32_t value);
  // Runs `draw` with the batch's painter, or with a painter of its own.
  template <class Draw>
  void paint(Draw&& draw);
  void begin_batch();
  void end_batch();
  // `pixels` of the image changed, or all of it.
  void changed(const QRect& pixels);
  void changed_all();
  // Holds the changed `pixels` of the image for the owner's repaint.
  void tell_owner(const Area& pixels);
  // Asks the owner to repaint what is held, or all of it, now or once the
  // repaint interval has passed.
  void ask_repaint(bool all);
  void repaint_held();

  QWidget* owner_;
  QImage image_;
  bool user_scale_ = false;
  double left_ = 0, top_ = 0, width_ = 1, height_ = 1;
  bool blackness_ = false;
  bool invert_ = false;
  QColor back_colour_ = Qt::transparent;
  bool has_origin_ = false;
  QPoint origin_;
  std::unique_ptr<QPainter> batch_painter_;
  int batch_depth_ = 0;
  Area batch_dirty_;
  bool batch_all_dirty_ = false;
  // What was drawn since the last clear, or all of it.
  Area drawn_;
  bool whole_changed_ = true;
  std::chrono::milliseconds repaint_interval_{0};
  QElapsedTimer since_repaint_;
  QTimer repaint_timer_;
  Area held_;  // in the owner's pixels
  bool held_all_ = false;
  // The owner was asked to repaint and has not painted yet (paint_on ends it).
  mutable bool repaint_asked_ = false;
};

// A picture box that keeps its drawing, with an optional picture shown from
// its top left corner beneath what is drawn.
class PictureBox : public QFrame {
  Q_OBJECT
 public:
  explicit PictureBox(QWidget* parent = nullptr);
  Canvas& canvas() { return canvas_; }
  void set_picture(const QImage& picture);
  void clear_picture();
  const QImage& picture() const { return picture_; }
  // A single-line border, or none.
  void set_border(bool single);
  // The colour the drawing is cleared with and the box's own back colour;
  // an opaque one lets the box paint without the window beneath it.
  void set_back_colour(const QColor& colour);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  Canvas canvas_;
  QImage picture_;
};

}  // namespace library
