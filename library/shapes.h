#pragma once
// The two drawn controls of the suite's windows: `Shape`, a rectangle with a
// fill and a border (the status lamps), and `Line`, a straight line between
// two points (dividers). Both are placed in twips like every other control;
// neither takes the mouse or the focus, so what lies under them gets the clicks.

#include <QWidget>
#include <cstdint>

namespace library {

class Shape : public QWidget {
  Q_OBJECT
 public:
  explicit Shape(QWidget* parent = nullptr);

  // Colours are 0x00BBGGRR values.
  void set_fill_colour(int32_t bgr);
  int32_t fill_colour() const { return fill_colour_; }
  // Without a fill only the border is drawn.
  void set_filled(bool on);
  bool filled() const { return filled_; }
  void set_border_colour(int32_t bgr);
  int32_t border_colour() const { return border_colour_; }
  // The border's width in pixels; 0 draws no border.
  void set_border_width(int pixels);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int32_t fill_colour_ = 0xFFFFFF;
  int32_t border_colour_ = 0;
  bool filled_ = true;
  int border_width_ = 1;
};

class Line : public QWidget {
  Q_OBJECT
 public:
  explicit Line(QWidget* parent = nullptr);

  // The end points in twips of the parent's client area.
  void set_points(double x1, double y1, double x2, double y2);
  double x1() const { return x1_; }
  double y1() const { return y1_; }
  double x2() const { return x2_; }
  double y2() const { return y2_; }
  void set_border_colour(int32_t bgr);
  int32_t border_colour() const { return border_colour_; }
  // The pen width in pixels (at least 1).
  void set_border_width(int pixels);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void place();

  double x1_ = 0, y1_ = 0, x2_ = 0, y2_ = 0;
  int32_t border_colour_ = 0;
  int border_width_ = 1;
};

}  // namespace library
