// The main window's layout as rectangles in twips, against the simulator
// (the channel refresh reads the modules and units).

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <cmath>
#include <gtest/gtest.h>

#include "frontend/frm_ostrel.h"
#include "frontend/graph_settings.h"
#include "frontend/main_layout.h"
#include "library/layout_kit.h"
#include "library/settings.h"
#include "tests/support/instrument_fixture.h"
#include "tests/support/scripted_boxes.h"

namespace {

using library::height;
using library::left;
using library::top;
using library::width;

// One pixel of rounding, in twips.
constexpr double kPixel = 15;

// Gives each test its own window on a connected instrument, with the channel displays and the
// graph file already built. A test writes the stored settings or window fields it needs, calls
// lay_out for a chosen size and then reads the controls' rectangles back.
class LayoutTest : public zelm_test::InstrumentFixture {
 protected:
  // The setting "2" is the one that apply_window_state turns into a maximised window; a test that
  // needs another state has to overwrite it.
  void SetUp() override {
    InstrumentFixture::SetUp();
    connect();
    library::save_setting("Ostrel", "Settings", "WindowState", "2");
    w = std::make_unique<ostrel::frm_ostrel>();
    w->build_channel_displays();
    w->graph.create_graph_file(root());
  }
  void TearDown() override {
    // The window goes while the base fixture is still up. Left to the member's own destructor, it
    // would outlive the base TearDown.
    w.reset();
    InstrumentFixture::TearDown();
  }

  // Channel n's stored graph setting with its display flag.
  static void store_display(int n, bool display) {
    // Rewrites the whole setting, not just the flag: store_display(2, false) stores
    // "13,0,-100,100,1,0". The first field is the trace colour index and the last the display
    // flag. The tests store before they call lay_out.
    library::save_setting(ostrel::kGraphApp, ostrel::kGraphSection, ostrel::channel_setting_key("A", n),
                          std::string(n == 2 ? "13" : "11") + ",0,-100,100,1," + (display ? "1" : "0"));
  }

  // Lays the controls out for a client area of sw x sh twips.
  void lay_out(double sw, double sh) {
    // The size set is that of the whole window, so the difference between window and client area
    // is added first. If the window were 300 twips wider than its client area, sw = 12000 would
    // set 12300.
    library::set_width(w.get(), sw + width(w.get()) - library::scale_width(w.get()));
    library::set_height(w.get(), sh + height(w.get()) - library::scale_height(w.get()));
    // The flag is up only during the layout and is then set to false, not to its earlier value, so
    // lay_out must not be called inside another update.
    w->controls_updating = true;
    ostrel::lay_out_controls(*w);
    w->controls_updating = false;
  }

  // Lower edge of the graph in twips, from which the time labels and the lower limit boxes are
  // measured.
  double pic_bottom() const { return top(w->pic) + height(w->pic); }

  // Declared before the window, so it is constructed first and destroyed after it.
  zelm_test::ScriptedBoxes boxes;
  std::unique_ptr<ostrel::frm_ostrel> w;
};

// Both heights fit 0.003 points per twip: 6000 gives 18 and 5000 gives 15. The same window is laid
// out twice, so the font must also shrink again.
TEST_F(LayoutTest, TheChannelRowsFontFollowsTheClientHeight) {
  for (auto [sh, points] : {std::pair{6000.0, 18}, std::pair{5000.0, 15}}) {
    lay_out(12000, sh);
    EXPECT_EQ(w->lb_data_data[0]->font().pointSize(), points) << sh;
    EXPECT_EQ(w->lb_data_unit[2]->font().pointSize(), points) << sh;
    // The window's own font is its drawing font; the controls keep theirs.
    EXPECT_EQ(w->btn_save->font().pointSizeF(), 9.75);
  }
}

// With no rows the list's place comes out as 0, and the graph's top is set by the keys and the
// logic-I/O rows instead of by the list.
TEST_F(LayoutTest, WithNoChannelDisplayedTheListIsHiddenAndTheGraphStartsBelowTheKeys) {
  for (int n = 1; n <= 3; ++n) store_display(n, false);
  lay_out(12000, 6000);
  EXPECT_FALSE(w->cmb_displayed_type->isVisibleTo(w.get()));
  EXPECT_NEAR(top(w->cmb_displayed_type), 0, kPixel);
  const double below_keys = top(w->btn_key[1]) + height(w->btn_key[1]) + 3 * height(w->lb_io[0]) + 120;
  // With no rows, the list rule would put the graph at 360 plus the list's height. Unless the keys
  // reach lower than that, the next check could not tell which of the two rules was used.
  ASSERT_GT(below_keys, 360 + height(w->cmb_displayed_type));
  EXPECT_NEAR(top(w->pic), below_keys, kPixel);
}

// Rows are handed out to displayed channels only, so channel 3 moves up into the second row, at
// 0.08 * 6000 = 480 twips, and the list follows two rows down at 960.
TEST_F(LayoutTest, ChannelsOneAndThreeTakeTheFirstTwoRows) {
  store_display(2, false);
  lay_out(12000, 6000);
  EXPECT_NEAR(top(w->lb_data_title[0]), 0, kPixel);
  EXPECT_NEAR(top(w->lb_data_data[2]), 0.08 * 6000, kPixel);
  // Index 8 is 2 * 3 + 2, the third lamp of channel 3: two steps of 288 / 2 = 144 twips below the
  // row's top at 480, which makes 768.
  EXPECT_NEAR(top(w->sh_stat[8]), (0.08 + 2 * 0.024) * 6000, kPixel);
  EXPECT_NEAR(left(w->lb_data_unit[2]), 0.64 * 12000, kPixel);
  // A row's controls are 432 twips high in a pitch of 480, which leaves 48 between rows.
  EXPECT_NEAR(height(w->lb_data_data[2]), 0.072 * 6000, kPixel);
  EXPECT_TRUE(w->cmb_displayed_type->isVisibleTo(w.get()));
  EXPECT_NEAR(top(w->cmb_displayed_type), 0.16 * 6000, kPixel);
  EXPECT_NEAR(left(w->cmb_displayed_type), (12000 - width(w->cmb_displayed_type)) / 2, kPixel);
  EXPECT_NEAR(top(w->lb_points_plotted), top(w->cmb_displayed_type) + height(w->cmb_displayed_type) + 60, kPixel);
}

// All three channels are displayed here, so the rows take 0.08 * 3 * 9000 = 2160 twips above the
// list.
TEST_F(LayoutTest, TheGraphFillsTheRestWithItsLabelsAndBoxesAround) {
  lay_out(15000, 9000);
  const double box_width = width(w->txt_graph_limits[0]);
  EXPECT_NEAR(left(w->pic), box_width + 240, kPixel);
  EXPECT_NEAR(top(w->pic), 0.08 * 3 * 9000 + 360 + height(w->cmb_displayed_type), kPixel);
  // Left edge plus width comes to 15000 - 120, so the graph ends on the same right margin as the
  // time label and the clear button below.
  EXPECT_NEAR(width(w->pic), 15000 - 360 - box_width, kPixel);
  EXPECT_NEAR(top(w->txt_label), 9000 - height(w->txt_label), kPixel);
  EXPECT_NEAR(top(w->lb_graph_time_beg), pic_bottom() + 120, kPixel);
  EXPECT_NEAR(left(w->lb_graph_time_end) + width(w->lb_graph_time_end), left(w->pic) + width(w->pic), kPixel);
  EXPECT_NEAR(left(w->lb_time) + width(w->lb_time), 15000 - 120, kPixel);
  EXPECT_NEAR(left(w->txt_time) + width(w->txt_time), left(w->lb_time), kPixel);
  EXPECT_EQ(w->txt_time->text(), "10");
  EXPECT_NEAR(left(w->btn_clrscrn) + width(w->btn_clrscrn), 15000 - 120, kPixel);
  // The logic-I/O rows above the graph: outputs lowest, inputs highest.
  EXPECT_NEAR(top(w->lb_io[0]), top(w->pic) - 360, kPixel);
  // Tops grow downwards, so the greater top is the lower row.
  EXPECT_GT(top(w->pic_io[0]), top(w->pic_io[12]));
  EXPECT_EQ(w->pic_io[13]->toolTip(), "Status of Logic Input 2");
  EXPECT_EQ(w->pic_io[6]->toolTip(), "Status of Internal Matrix 1");
  EXPECT_EQ(w->lb_vars[1]->text(), "Wafer Offset (in):");
}

// The channel index counts from 0, so 1 is channel 2. Boxes 0 to 2 hold the upper limits and 3 to
// 5 the lower ones; the X channel's pair, 1 and 4, goes to the right and left corners.
TEST_F(LayoutTest, TheXChannelsBoxesStandUnderTheGraphsCorners) {
  w->x_axis_channel = 1;
  lay_out(15000, 9000);
  const double bottom = pic_bottom(), h = height(w->txt_graph_limits[5]);
  EXPECT_NEAR(top(w->txt_graph_limits[1]), bottom, kPixel);
  EXPECT_NEAR(left(w->txt_graph_limits[1]) + width(w->txt_graph_limits[1]), left(w->pic) + width(w->pic), kPixel);
  EXPECT_NEAR(top(w->txt_graph_limits[4]), bottom, kPixel);
  EXPECT_NEAR(left(w->txt_graph_limits[4]), left(w->pic), kPixel);
  // Channels 1 and 3 stack as two plotted channels.
  EXPECT_NEAR(top(w->txt_graph_limits[0]), top(w->pic), kPixel);
  // Channel 3's upper box comes straight after channel 1's, with no gap for the X channel; the
  // lower boxes stack upwards from the graph's bottom in the same way.
  EXPECT_NEAR(top(w->txt_graph_limits[2]), top(w->pic) + h, kPixel);
  EXPECT_NEAR(top(w->txt_graph_limits[3]), bottom - 2 * h, kPixel);
  EXPECT_NEAR(top(w->txt_graph_limits[5]), bottom - h, kPixel);
  EXPECT_NEAR(left(w->txt_graph_limits[5]), 120, kPixel);
}

// Several heights do not shrink with the window, so what is left for the graph would be negative
// here and has to stop at 0.
TEST_F(LayoutTest, AWindowTooSmallGivesEmptyControlsNeverNegativeOnes) {
  lay_out(1500, 1500);
  EXPECT_EQ(height(w->pic), 0);
  EXPECT_GE(width(w->pic), 0);
  EXPECT_GE(height(w->lb_points_plotted), 0);
  EXPECT_GE(height(w->lb_show_limits), 0);
}

// This platform's fonts are wider than the ones the layout's sizes were drawn
// for: at the usual window sizes every text stays whole in its control.
TEST_F(LayoutTest, TextsStayWholeInTheirControls) {
  // Measures in pixels with the control's own font, so its result is compared with contentsRect(),
  // which is in pixels too, and not with the twips of left() and width().
  const auto text_width = [](const QWidget* c, const QString& text) {
    return QFontMetrics(c->font()).horizontalAdvance(text);
  };
  // In pixels, at 15 twips each, these are 800 x 780, 1024 x 700 and 1920 x 1020.
  for (auto [sw, sh] : {std::pair{12000.0, 11700.0}, std::pair{15360.0, 10500.0}, std::pair{28800.0, 15300.0}}) {
    SCOPED_TRACE(std::to_string(sw) + " x " + std::to_string(sh));
    lay_out(sw, sh);
    w->graph.reset_graph(true, true);
    for (size_t i = 0; i < 3; ++i) {
      const QLabel* title = w->lb_data_title[i];
      EXPECT_LE(left(title) + width(title), left(w->lb_data_data[i])) << i;
      EXPECT_LE(text_width(title, title->text()), title->contentsRect().width()) << i;
      // Keeps the fit above from being reached by shrinking the title until it is unreadable.
      EXPECT_GT(title->font().pointSizeF(), 6) << i;
    }
    for (const QCheckBox* box : {w->cb_stop_graphing, w->cb_single_screen, w->cb_style, w->cb_no_erase}) {
      EXPECT_GE(left(box), 0);
      EXPECT_LE(left(box) + width(box), library::scale_width(w.get()));
      // A fresh box with the same text and font gives the width that the indicator and the text
      // need together.
      QCheckBox whole(box->text());
      whole.setFont(box->font());
      EXPECT_LE(whole.sizeHint().width(), box->width()) << box->text().toStdString();
    }
    for (const QLabel* label : {w->lb_graph_time_beg, w->lb_graph_time_end}) {
      // An empty label would pass the width check, so the full length is required first.
      EXPECT_EQ(label->text().size(), 19);  // 2026-12-19T08:13:45
      EXPECT_LE(text_width(label, label->text()), label->contentsRect().width());
    }
  }
}

// "1" gives a normal window that still covers the whole screen from its corner, and "2" a
// maximised one. Both are applied to the same window, so the second must replace the first.
TEST_F(LayoutTest, TheStoredWindowState) {
  library::save_setting("Ostrel", "Settings", "WindowState", "1");
  ostrel::apply_window_state(*w);
  EXPECT_FALSE(w->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized));
  EXPECT_EQ(left(w.get()), 0);
  EXPECT_EQ(top(w.get()), 0);
  EXPECT_NEAR(width(w.get()), library::screen_width(), kPixel);
  EXPECT_NEAR(height(w.get()), library::screen_height(), kPixel);
  library::save_setting("Ostrel", "Settings", "WindowState", "2");
  ostrel::apply_window_state(*w);
  EXPECT_TRUE(w->windowState() & Qt::WindowMaximized);
}

// The window as a user sees it, with a sweep of synthetic samples: saved
// as PNG files when ZELM_SHOT_DIR names a folder.
TEST_F(LayoutTest, TheWindowWithASweepOfSamples) {
  const char* folder = std::getenv("ZELM_SHOT_DIR");
  // The first pass plots against time, with -1 for no X channel; the second, on the same window,
  // takes channel 1 as X.
  for (bool xy : {false, true}) {
    w->x_axis_channel = xy ? 0 : -1;
    w->controls_updating = true;
    w->graph.layout_main_window();  // maximised on the offscreen screen
    w->controls_updating = false;
    w->menu_view[13]->setChecked(xy);
    w->graph.apply_colours();
    w->graph.update_axis_labels();
    w->graph.reset_graph(true, true);
    w->btn_clrscrn->click();
    for (int k = 0; k < 1500; ++k) {
      // Runs from 0 to 7.495 seconds. The counter passed below advances 10 per sample, which is
      // the same 0.005 seconds at 2000 counts per second.
      const double t = k * 0.005;
      const std::array<std::string, 3> values = {std::to_string(8000 * std::sin(t * 2)),
                                                 std::to_string(6000 * std::cos(t * 3)),
                                                 std::to_string(3000 * std::sin(t * 7) - 2000)};
      // The values go in as text, and the last argument is true for every hundredth sample,
      // fifteen times a pass.
      w->graph.plot_sample(2000 + k * 10, values, k % 100 == 0);
    }
    EXPECT_GT(w->points_plotted, 1000);
    // Without the variable the folder is null and no picture is written, but the sweep and its
    // check still run.
    if (folder) w->grab().save(QDir(folder).filePath(xy ? "ostrel_xy.png" : "ostrel_graph.png"));
  }
}

}  // namespace
