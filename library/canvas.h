#pragma once
// Drawing that a window keeps: everything is drawn into a backing image in
// user units, and the owner's paintEvent only copies the image, so a repaint
// never runs program logic. `PictureBox` is a picture box built on it.

#include <QFrame>
#include <QImage>

namespace library {

class Canvas {
 public:
  explicit Canvas(QWidget* owner) : owner_(owner) {}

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

  void clear();
  void fill_rect(double x1, double y1, double x2, double y2, const QColor& colour);
  // A line `pen_pixels` wide.
  void line(double x1, double y1, double x2, double y2, const QColor& colour, int pen_pixels);
  // A filled sector from angle `from` counter-clockwise to `to` (radians,
  // 0 at 3 o'clock) with both edge radii; the radius is in x units.
  void pie(double cx, double cy, double radius, double from, double to, const QColor& colour);
  void disc(double cx, double cy, double radius, const QColor& colour);

  void paint_on(QPainter& painter, QPoint at) const;

 private:
  QColor ink(const QColor& c) const { return blackness_ ? QColor(Qt::black) : c; }
  double unit_x() const;  // pixels per user unit
  double unit_y() const;
  void changed();
  void changed(const QRectF& pixels, int pen_pixels);

  QWidget* owner_;
  QImage image_;
  bool user_scale_ = false;
  double left_ = 0, top_ = 0, width_ = 1, height_ = 1;
  bool blackness_ = false;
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

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  Canvas canvas_;
  QImage picture_;
};

}  // namespace library
