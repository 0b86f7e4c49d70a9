/*
 * Checks the form's menu bar and the drawn shapes at the border between twips, in which positions
 * are set, and pixels, in which Qt places and paints them. The tests set geometry through the
 * layout helpers, then compare it with Qt's own coordinates or with pixels grabbed from the
 * widget.
 */
#include "library/shapes.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QMenu>
#include <QMenuBar>

#include "library/colour.h"
#include "library/form.h"
#include "library/layout_kit.h"

namespace {

using namespace library;

TEST(FormMenuBar, TheClientAreaBeginsBelowTheBar) {
  Form form;
  auto* label = new QWidget(&form);
  set_bounds(label, 120, 60, 300, 600);
  set_width(&form, 6000);
  set_height(&form, 4000);
  // Taken before the first menu_bar() call, because that call creates the bar and shrinks the
  // client area.
  double client_before = scale_height(&form);

  QMenuBar* bar = form.menu_bar();
  bar->addMenu("&File");
  EXPECT_EQ(form.menu_bar(), bar);  // one bar a window
  int bar_px = bar->height();
  ASSERT_GT(bar_px, 0);

  // The control keeps its twips, now counted from below the bar.
  EXPECT_DOUBLE_EQ(top(label), 120);
  EXPECT_EQ(label->y(), twips_to_pixels(120) + bar_px);
  EXPECT_NEAR(scale_height(&form), client_before - pixels_to_twips(bar_px), 0.01);
  // Setting a position also counts from below the bar, so top 0 lands at pixel row bar_px.
  set_top(label, 0);
  EXPECT_EQ(label->y(), bar_px);
  EXPECT_EQ(bar->width(), form.width());
  EXPECT_EQ(form.canvas().size().height(), form.height() - bar_px);
}

TEST(Shapes, ALampFillsItsRectangleInsideItsBorder) {
  Shape lamp;
  lamp.resize(20, 10);
  lamp.set_fill_colour(0x0000FF);  // red
  lamp.set_border_colour(0x000000);
  QImage image = lamp.grab().toImage();
  // Colours hold red in the low byte. The centre of the 20 by 10 widget shows the fill, its corner
  // the border.
  EXPECT_EQ(image.pixelColor(10, 5), bgr_colour(0x0000FF));
  EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::black));
  EXPECT_TRUE(lamp.testAttribute(Qt::WA_TransparentForMouseEvents));
}

TEST(Shapes, ALineCoversItsPointsWhicheverWayItRuns) {
  QWidget parent;
  parent.resize(400, 400);
  Line line(&parent);
  line.set_points(1500, 600, 300, 600);  // right to left, horizontal
  line.set_border_colour(0x00FF00);
  // The widget starts at the smaller x, 300, less half a pixel, and is one pixel wider than the
  // 1200 twips between the points. One pixel of tolerance absorbs the rounding.
  EXPECT_NEAR(left(&line), 300 - pixels_to_twips(1) / 2, twips_per_pixel());
  EXPECT_NEAR(width(&line), 1200 + pixels_to_twips(1), twips_per_pixel());
  QImage image = line.grab().toImage();
  EXPECT_EQ(image.pixelColor(image.width() / 2, 0), bgr_colour(0x00FF00));
  line.set_points(300, 0, 300, 3000);  // vertical
  EXPECT_NEAR(height(&line), 3000 + pixels_to_twips(1), twips_per_pixel());
}

}  // namespace
