// The main window's layout as a function of twips, and the window applying
// it: rows, titles, chart and tick marks.
#include <gtest/gtest.h>

#include <QPainter>
#include <algorithm>
#include <vector>

#include "busdeck/frm_485.h"
#include "busdeck/main_layout.h"
#include "library/layout_kit.h"
#include "tests/busdeck/bus_fixture.h"

namespace {

using busdeck::arrange_layout;
using busdeck::layout_input;

// The design sizes, nine buttons of 375 at the left, a window of 12000 x
// 9000 twips, exact twips (no pixel grid) unless a case sets one.
layout_input design(size_t units) {
  layout_input in;
  in.units = units;
  in.first_button = {60, 60, 1275, 375};
  in.last_button = {60, 60 + 8 * 435, 1275, 375};
  in.inner_width = 12000;
  in.inner_height = 9000;
  in.pixel = 0;
  return in;
}

TEST(Layout, AShortWindowGrowsToTheLastButtonFirst) {
  layout_input in = design(2);
  in.inner_height = 3000;  // the ninth button ends at 3915
  auto out = arrange_layout(in);
  ASSERT_TRUE(out.grow_by);
  EXPECT_DOUBLE_EQ(*out.grow_by, 3915 + 60 - 3000);
  EXPECT_TRUE(out.rows.empty());
  in.inner_height = 3915;
  EXPECT_FALSE(arrange_layout(in).grow_by);
}

// Every rectangle of a unit's row.
std::vector<busdeck::twips_rect> row_rects(const busdeck::unit_layout& r) {
  std::vector<busdeck::twips_rect> all{r.name, r.eff, r.eff_units};
  for (const auto* rects : {&r.data, &r.units}) all.insert(all.end(), rects->begin(), rects->end());
  all.insert(all.end(), r.lamps.begin(), r.lamps.end());
  all.insert(all.end(), r.io.begin(), r.io.end());
  return all;
}

double row_top(const busdeck::unit_layout& r) {
  double top = 1e9;
  for (const auto& x : row_rects(r)) top = std::min(top, x.top);
  return top;
}

double row_bottom(const busdeck::unit_layout& r) {
  double bottom = -1e9;
  for (const auto& x : row_rects(r)) bottom = std::max(bottom, x.bottom());
  return bottom;
}

TEST(Layout, RowsTitlesAndChart) {
  // Titles end at 315; rows as high as their lamp column (three lamps of
  // 105 and two gaps of 30: 375), one margin apart; the chart one margin
  // below the last row (or below the titles).
  struct Case {
    size_t units;
    double chart_top;
  };
  for (const Case& c : {Case{0, 375}, Case{1, 810}, Case{3, 1680}}) {
    SCOPED_TRACE(c.units);
    auto out = arrange_layout(design(c.units));
    ASSERT_EQ(out.rows.size(), c.units);
    EXPECT_DOUBLE_EQ(out.chart.top, c.chart_top);
    EXPECT_DOUBLE_EQ(out.chart.left, 60 + 1275 + 60);
    EXPECT_DOUBLE_EQ(out.chart.width, 12000 - 1275 - 180);
    EXPECT_DOUBLE_EQ(out.chart.bottom(), 9000 - 60);
    for (size_t u = 0; u < c.units; ++u) {
      const auto& r = out.rows[u];
      const double top = u == 0 ? 375 : row_bottom(out.rows[u - 1]) + 60;  // one gap below the row above
      EXPECT_DOUBLE_EQ(row_top(r), top);
      EXPECT_DOUBLE_EQ(row_bottom(r), top + 375);
      // Each box in the middle of the row, and each channel's lamp column.
      const double middle = top + 375.0 / 2;
      std::vector<busdeck::twips_rect> boxes{r.name, r.eff, r.eff_units};
      for (const auto* rects : {&r.data, &r.units}) boxes.insert(boxes.end(), rects->begin(), rects->end());
      boxes.insert(boxes.end(), r.io.begin(), r.io.end());
      for (const auto& x : boxes) EXPECT_NEAR(x.top + x.height / 2, middle, 1e-9);
      for (size_t ch = 0; ch < 3; ++ch)  // each channel's lamp column
        EXPECT_NEAR((r.lamps[3 * ch].top + r.lamps[3 * ch + 2].bottom()) / 2, middle, 1e-9);
    }
    if (c.units > 0) {
      EXPECT_DOUBLE_EQ(out.chart.top, row_bottom(out.rows.back()) + 60);
    }
  }
}

TEST(Layout, RowsStandApartOnThePixelGrid) {
  // At 96 dpi with the value boxes taller than the lamp column: no box of
  // a row reaches the next row.
  layout_input in = design(3);
  in.pixel = 15;
  in.data_height = 420;
  auto out = arrange_layout(in);
  for (size_t u = 1; u < out.rows.size(); ++u) EXPECT_GE(row_top(out.rows[u]) - row_bottom(out.rows[u - 1]), 60);
}

TEST(Layout, LampsBoxesAndColumns) {
  auto out = arrange_layout(design(1));
  const auto& r = out.rows[0];
  for (size_t c = 0; c < 3; ++c) {
    for (size_t k = 0; k < 3; ++k) {
      const auto& lamp = r.lamps[3 * c + k];
      // Seven pixels square at 96 dpi, two pixels below the lamp above.
      EXPECT_DOUBLE_EQ(lamp.width, 105);
      EXPECT_DOUBLE_EQ(lamp.height, 105);
      if (k > 0) {
        EXPECT_DOUBLE_EQ(lamp.top, r.lamps[3 * c + k - 1].bottom() + 30);
      }
    }
    EXPECT_DOUBLE_EQ(r.lamps[3 * c].left, r.data[c].right() + 60);
    EXPECT_DOUBLE_EQ(r.units[c].left, r.lamps[3 * c].right() + 60);
  }
  for (size_t b = 1; b < 16; ++b) {
    const double gap = r.io[b].left - r.io[b - 1].right();
    EXPECT_DOUBLE_EQ(gap, b == 6 || b == 12 ? 60 : 0) << b;
  }
  // The pitch takes the lamps' width as the layout starts: the design 255,
  // then their laid-out 105.
  const double pitch_first = r.data[1].left - r.data[0].left;
  EXPECT_DOUBLE_EQ(pitch_first, 1035 + 255 + 1035 + 180);
  layout_input later = design(1);
  later.lamp_width = 105;
  auto again = arrange_layout(later);
  EXPECT_DOUBLE_EQ(again.rows[0].data[1].left - again.rows[0].data[0].left, 1035 + 105 + 1035 + 180);
  EXPECT_DOUBLE_EQ(again.titles[0].width, 1035 + 105 + 1035 + 180 - 60);
  EXPECT_DOUBLE_EQ(again.titles[3].left, again.rows[0].io[0].left);
  EXPECT_DOUBLE_EQ(again.titles[5].width, 4 * 0.75 * 255);
  EXPECT_DOUBLE_EQ(again.titles[6].left, again.titles[5].right() + 60);
  EXPECT_DOUBLE_EQ(again.underlines[6].y1, 315);
}

TEST(Layout, ElevenTicksASideForWholePixelHeights) {
  for (double pixels : {1.0, 7.0, 100.0, 333.0, 517.0, 1001.0}) {
    layout_input in = design(0);
    in.pixel = 15;
    in.last_button = in.first_button;  // short charts too
    in.inner_height = 375 + 60 + pixels * 15;
    auto out = arrange_layout(in);
    ASSERT_EQ(out.ticks.size(), 22u) << pixels;
    for (const auto& t : out.ticks) {
      EXPECT_TRUE(t.x1 <= out.chart.left || t.x1 >= out.chart.right());
      EXPECT_TRUE(t.x2 == out.chart.left || t.x2 == out.chart.right());
    }
    EXPECT_DOUBLE_EQ(out.ticks.back().y1, out.chart.bottom());
  }
}

TEST(Layout, TheChartKeepsOnePixelInACrowdedWindow) {
  layout_input in = design(12);
  in.pixel = 15;
  in.inner_height = 4000;
  in.inner_width = 1000;
  auto out = arrange_layout(in);
  EXPECT_DOUBLE_EQ(out.chart.height, 15);
  EXPECT_DOUBLE_EQ(out.chart.width, 15);
}

class WindowLayout : public zelm_test::BusFixture {};

TEST_F(WindowLayout, TickMarksStayThroughRepaints) {
  start_line("AB");
  store("ID String", "AB");
  auto w = open_window();
  w->able_timer(false);
  w->resize(900, 600);
  w->arrange_controls();
  const QImage& kept = w->canvas().image();
  const int x = w->pic->x() - 2;
  const int y0 = w->pic->y() - library::client_top(w.get());
  EXPECT_EQ(kept.pixelColor(x, y0), QColor(Qt::black));
  EXPECT_EQ(kept.pixelColor(w->pic->geometry().right() + 3, y0), QColor(Qt::black));
  QImage shot = w->grab().toImage();
  EXPECT_EQ(shot.pixelColor(x, w->pic->y()), QColor(Qt::black));
  w->update();
  QCoreApplication::processEvents();
  EXPECT_EQ(w->grab().toImage().pixelColor(x, w->pic->y()), QColor(Qt::black));
  // The rows follow the layout: B's name one row below A's.
  EXPECT_EQ(w->lb_name[1]->y() - w->lb_name[0]->y(), library::twips_to_pixels(375 + 60));
  EXPECT_EQ(w->lb_name[1]->text().toStdString(), "B");
  w->able_timer(true);
}

}  // namespace
