// Graph settings, colours, presets and the handlers of the graph's controls.

#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

#include "frontend/graph_settings.h"
#include "library/colour.h"
#include "library/settings.h"
#include "link/szelm.h"
#include "tests/frontend/graph_fixture.h"

namespace {

using ostrel::graph_centre;
using zelm_test::GraphFixture;

// Each case pairs a stored text with the setting it must give. Only exactly six fields are read;
// any other count gives the channel's default, whose trace colour is 11, 13 or 10 for channels 1
// to 3, with limits of -10000 and 10000 and both flags on. Colour indices are held to 0..15, so 22
// becomes 15 and -3 becomes 0.
TEST(GraphChannelSetting, ReadsSixFieldsOrTheChannelsDefault) {
  struct Case {
    const char* text;
    int channel;
    int trace, text_colour;
    float lower, upper;
    bool plot, display;
  };
  const Case cases[] = {
      {"3,4,-1.5,2.5,1,0", 1, 3, 4, -1.5f, 2.5f, true, false},
      {"22,-3,0,1,5,1", 1, 15, 0, 0, 1, true, true},  // clamped indices, any non-zero flag
      {"1,2,3,4,5", 2, 13, 0, -10000, 10000, true, true},        // five fields: default
      {"1,2,3,4,5,6,7", 3, 10, 0, -10000, 10000, true, true},    // seven fields: default
      {"", 1, 11, 0, -10000, 10000, true, true},
      {"x,0,abc,1,0,0", 1, 0, 0, 0, 1, false, false},  // a field that is no number counts as 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ostrel::graph_channel_setting s = ostrel::parse_channel_setting(c.text, c.channel);
    EXPECT_EQ(s.trace_colour_index, c.trace);
    EXPECT_EQ(s.text_colour_index, c.text_colour);
    EXPECT_EQ(s.lower_limit, c.lower);
    EXPECT_EQ(s.upper_limit, c.upper);
    EXPECT_EQ(s.plot, c.plot);
    EXPECT_EQ(s.display, c.display);
  }
  // The writer keeps the field order of the parser: trace colour, text colour, lower limit, upper
  // limit, plot, display, with the flags as 1 or 0.
  EXPECT_EQ(ostrel::channel_setting_text({3, 4, -1.5f, 2.5f, true, false}), "3,4,-1.5,2.5,1,0");
}

// The starting limits 100 and 0 have their centre at 50 and a span of 100. The factor scales that
// span around the chosen centre: 0.25 gives 25, so 50 + 12.5 and 50 - 12.5, and 4 gives 400, so
// 250 and -150. Factor 0 uses the full scale on both sides of zero instead. A shown text that is
// no number falls back to the current centre, which is why OVER leaves 100 and 0.
TEST(GraphPreset, CentresAndSpans) {
  ostrel::channel_trace c;
  c.upper_limit = 100;
  c.lower_limit = 0;
  struct Case {
    float factor;
    graph_centre centre;
    const char* shown;
    double full_scale;
    float upper, lower;
  };
  const Case cases[] = {
      {0, graph_centre::about_zero, "", 500, 500, -500},            // F2
      {1, graph_centre::about_zero, "", 0, 50, -50},                // F3
      {1, graph_centre::displayed_value, " 42 ", 0, 92, -8},        // F4
      {1, graph_centre::displayed_value, "OVER", 0, 100, 0},        // F4, no number shown
      {0.25f, graph_centre::current_centre, "", 0, 62.5f, 37.5f},   // F5
      {4, graph_centre::current_centre, "", 0, 250, -150},          // F6
  };
  for (const Case& k : cases) {
    ostrel::preset_limits p = ostrel::preset_channel_limits(c, k.factor, k.centre, k.shown, k.full_scale);
    EXPECT_EQ(p.upper, k.upper) << k.factor;
    EXPECT_EQ(p.lower, k.lower) << k.factor;
    EXPECT_EQ(p.range, k.upper - k.lower) << k.factor;
  }
}

// The vertical position is a fraction counted from the top of the box, so 0.25 on channel 1 reads
// 10 - 0.25 * 20 = 5.0. Channel 2 has a range of 0 and reads its upper limit at any height. With
// channel 1 as X, its line shows the X value 2.5 and it is not listed again among the Y channels.
TEST(GraphReadout, ListsTheXAndEveryOtherPlottedChannel) {
  std::array<ostrel::channel_trace, 3> ch;
  for (ostrel::channel_trace& c : ch) {
    c.plot = true;
    c.upper_limit = 10;
    c.lower_limit = -10;
    c.range = 20;
    c.number_format = "0.0";
  }
  ch[2].plot = false;
  ch[1].lower_limit = 10;  // equal limits: not drawn, still read out
  ch[1].range = 0;
  EXPECT_EQ(ostrel::mouse_readout(ch, -1, 1.256, 0.25), "X:1.26s\nCH1:5.0\nCH2:10.0\n");
  EXPECT_EQ(ostrel::mouse_readout(ch, 0, 2.5, 0.5), "CH1:2.5\nCH2:10.0\n");
}

class GraphSettingsTest : public GraphFixture {};

// The unit id is part of the settings key, so switching to B finds nothing stored and loads the
// defaults. Going back to A must bring back the saved 4 and 77, which shows that loading for B did
// not overwrite them.
TEST_F(GraphSettingsTest, EachUnitIdKeepsItsOwnChannelSettings) {
  channel(1).trace_colour_index = 4;
  channel(1).upper_limit = 77;
  graph().save_channel_graph_settings();
  EXPECT_EQ(library::get_setting("Ostrel", "Graphing Settings", "A-CHANNEL1", ""), "4,0,-10,77,1,1");
  ASSERT_TRUE(zlink::set_unit_id("B"));
  graph().load_graph_settings();
  EXPECT_EQ(channel(1).trace_colour_index, 11);
  EXPECT_EQ(channel(1).upper_limit, 10000);
  ASSERT_TRUE(zlink::set_unit_id("A"));
  graph().load_graph_settings();
  EXPECT_EQ(channel(1).trace_colour_index, 4);
  EXPECT_EQ(channel(1).upper_limit, 77);
}

TEST_F(GraphSettingsTest, LoadingTakesEverySettingIntoTheGraphAndItsControls) {
  const std::pair<const char*, const char*> stored[] = {
      {"Graphing Backcolor", "3"}, {"Graphing Style", "0"}, {"Seconds Per Screen", "0.5"},
      {"Single Screen", "1"},      {"Show Grid", "True"},   {"Label", "run 7"},
      {"Data Type", "9"},
  };
  for (auto [key, value] : stored) library::save_setting("Ostrel", "Graphing Settings", key, value);
  graph().load_graph_settings();
  EXPECT_EQ(state().graph_back_colour_index, 3);
  EXPECT_EQ(state().graph_style, 0);
  EXPECT_FALSE(w->cb_style->isChecked());
  // The seconds box refuses the same 0.5 when it is typed.
  EXPECT_EQ(state().seconds_per_screen, 0.5f);  // accepted at load
  EXPECT_TRUE(w->cb_single_screen->isChecked());
  EXPECT_EQ(w->btn_clrscrn->text(), "Start S&can");
  EXPECT_TRUE(w->menu_view[13]->isChecked());
  EXPECT_EQ(w->txt_label->text(), "run 7");
  // The stored 9 comes out as 5, and the corrected number is written back to the settings.
  EXPECT_EQ(w->display_type, 5);
  EXPECT_EQ(library::get_setting("Ostrel", "Graphing Settings", "Data Type", ""), "5");
  EXPECT_TRUE(w->mn_file[6]->isChecked());  // windows hidden: "Visible Windows" false

  // The width of the time scale is taken from seconds_per_screen at a restart, so one is needed
  // before it is checked.
  w->graph.reset_graph(false, true);
  EXPECT_EQ(state().scale_width, 0.5);
}

// The three limit boxes for the upper limits come first, then the three for the lower ones, so
// index 4 is the lower limit of channel 2. Its full scale of 25 becomes the limits 25 and -25,
// which reach the box and the settings as well as the channel.
TEST_F(GraphSettingsTest, TheFullScalePresetAsksTheInstrument) {
  line.unit('A').set_param("FS1", "500");
  line.unit('A').set_param("FS2", "25");
  graph().view_menu_clicked(15);
  std::vector<std::string> sent = received();
  // A query is the unit letter followed by the parameter name, as in AFS1. Other traffic may stand
  // around it, so only its presence is checked.
  for (const char* key : {"FS1", "FS2", "FS3"}) {
    EXPECT_NE(std::find(sent.begin(), sent.end(), std::string("A") + key), sent.end()) << key;
  }
  EXPECT_EQ(channel(1).upper_limit, 500);
  EXPECT_EQ(channel(1).lower_limit, -500);
  EXPECT_EQ(channel(2).upper_limit, 25);
  EXPECT_EQ(w->txt_graph_limits[4]->text(), "-25");
  EXPECT_EQ(library::get_setting("Ostrel", "Graphing Settings", "A-CHANNEL2", ""), "0,0,-25,25,1,1");
}

// Setting the text runs the change handler at once, so state, scale and stored setting follow
// without a further step. A refused entry turns the box red and keeps the last good value; the
// next good entry takes the red away.
TEST_F(GraphSettingsTest, TheSecondsBoxTakesOneSecondAndRefusesAHalf) {
  w->txt_time->setText("1");
  EXPECT_EQ(state().seconds_per_screen, 1);
  EXPECT_EQ(state().scale_width, 1);
  EXPECT_EQ(library::get_setting("Ostrel", "Graphing Settings", "Seconds Per Screen", ""), "1");
  for (const char* refused : {"0.5", "abc", "2e6"}) {
    w->txt_time->setText(refused);
    EXPECT_EQ(library::back_colour(w->txt_time), QColor(255, 0, 0)) << refused;
    EXPECT_EQ(state().seconds_per_screen, 1) << refused;
  }
  w->txt_time->setText("20");
  EXPECT_NE(library::back_colour(w->txt_time), QColor(255, 0, 0));
  EXPECT_EQ(state().scale_width, 20);
}

// The range is worked out again from both limits: 10 - (-2.5) = 12.5. The new limit is also stored
// at once.
TEST_F(GraphSettingsTest, ALimitBoxSetsItsLimitAndRange) {
  w->txt_graph_limits[4]->setText("-2.5");  // lower limit of channel 2
  EXPECT_EQ(channel(2).lower_limit, -2.5f);
  EXPECT_EQ(channel(2).range, 12.5f);
  EXPECT_EQ(library::get_setting("Ostrel", "Graphing Settings", "A-CHANNEL2", ""), "0,0,-2.5,10,1,1");
  w->txt_graph_limits[4]->setText("-");  // a half-typed entry changes nothing
  EXPECT_EQ(channel(2).lower_limit, -2.5f);
}

TEST_F(GraphSettingsTest, WhileControlsUpdateTheirHandlersDoNothing) {
  w->controls_updating = true;
  w->txt_graph_limits[0]->setText("3");
  // With the handlers active this entry would be refused and turn the box red, so an unchanged
  // colour shows that the handler stood back.
  w->txt_time->setText("0.5");
  EXPECT_EQ(channel(1).upper_limit, 10);
  EXPECT_NE(library::back_colour(w->txt_time), QColor(255, 0, 0));
  w->txt_graph_limits[0]->setText("12345");
  // Getting the focus selects the whole text, but only while the flag is down; the same signal is
  // sent again below with the flag cleared.
  emit w->txt_graph_limits[0]->got_focus();
  EXPECT_FALSE(w->txt_graph_limits[0]->hasSelectedText());
  w->controls_updating = false;
  emit w->txt_graph_limits[0]->got_focus();
  EXPECT_EQ(w->txt_graph_limits[0]->selectedText(), "12345");
}

// The left button steps the index up and the right one down, wrapping at both ends of 0..15: 15
// goes to 0 and back to 15.
TEST_F(GraphSettingsTest, CtrlWithAMouseButtonStepsTheBackColour) {
  state().graph_back_colour_index = 15;
  QTest::mouseClick(w->pic, Qt::LeftButton, Qt::ControlModifier, QPoint(5, 5));
  EXPECT_EQ(state().graph_back_colour_index, 0);
  // This corner is far from the click, so it shows that the box was repainted and not just the
  // spot under the mouse.
  EXPECT_EQ(image().pixelColor(199, 0), QColor(0, 0, 0));
  QTest::mouseClick(w->pic, Qt::RightButton, Qt::ControlModifier, QPoint(5, 5));
  EXPECT_EQ(state().graph_back_colour_index, 15);
  EXPECT_EQ(library::get_setting("Ostrel", "Graphing Settings", "Graphing Backcolor", ""), "15");
}

// In the box of 200 x 100 pixels, column 50 is a quarter of 10 seconds, 2.50, and row 25 is a
// quarter of the way from 10 down to -10, 5.00. The three channels share their limits and so read
// alike. A click with Shift empties the readout.
TEST_F(GraphSettingsTest, AMouseClickReadsTheGraphOut) {
  QTest::mouseClick(w->pic, Qt::LeftButton, Qt::NoModifier, QPoint(50, 25));
  EXPECT_EQ(w->lb_mouse_data->text(), "X:2.50s\nCH1:5.00\nCH2:5.00\nCH3:5.00\n");
  QTest::mouseClick(w->pic, Qt::LeftButton, Qt::ShiftModifier, QPoint(50, 25));
  EXPECT_EQ(w->lb_mouse_data->text(), "");
}

TEST_F(GraphSettingsTest, ColoursGoToTheBoxesLabelsAndTheGraph) {
  channel(2).trace_colour_index = 12;
  channel(2).text_colour_index = 14;
  state().graph_back_colour_index = 1;
  graph().apply_colours();
  // Red is in the low byte of a colour number, so this is the same red as the QColor below.
  EXPECT_EQ(channel(2).trace_colour, 0x0000FF);
  // The trace colour becomes the background of a channel's limit boxes and the text colour their
  // foreground; index 1 is the upper and index 4 the lower box of channel 2.
  EXPECT_EQ(library::back_colour(w->txt_graph_limits[1]), QColor(255, 0, 0));
  EXPECT_EQ(library::fore_colour(w->txt_graph_limits[4]), QColor(255, 255, 0));
  EXPECT_EQ(library::back_colour(w->lb_data_data[1]), QColor(255, 0, 0));
  EXPECT_EQ(image().pixelColor(100, 50), QColor(0, 0, 128));
  EXPECT_EQ(w->window_colour, 0xFFFFFF);  // no technician level
  EXPECT_FALSE(w->btn_dump->isVisibleTo(w.get()));
}

// On the time axis each plotted channel has its line in the Y label and the X label stays empty.
// x_axis_channel counts from 0, so 1 moves channel 2 from the Y label to the X label, in bold.
// Channel 3 is not plotted but still gets its units beside its data.
TEST_F(GraphSettingsTest, AxisLabelsNameThePlottedChannels) {
  channel(1).units = "lbs";
  channel(2).units = "in";
  channel(3).units = "psi";
  channel(3).plot = false;
  graph().update_axis_labels();
  EXPECT_EQ(w->lb_y_axis->text(), "CH1:lbs\nCH2:in\n");
  EXPECT_EQ(w->lb_x_axis->text(), "");
  EXPECT_FALSE(w->lb_x_axis->font().bold());
  w->x_axis_channel = 1;
  graph().update_axis_labels();
  EXPECT_EQ(w->lb_y_axis->text(), "CH1:lbs\n");
  EXPECT_EQ(w->lb_x_axis->text(), "CH2:in");
  EXPECT_TRUE(w->lb_x_axis->font().bold());
  EXPECT_EQ(w->lb_data_unit[2]->text(), "psi");
}

TEST_F(GraphSettingsTest, TheViewMenuEnablesWhatMayChange) {
  // X-Y with CH1 as X and only CH2 also plotted.
  channel(3).plot = false;
  w->x_axis_channel = 0;
  graph().update_view_menu();
  // Entries 5 to 7 switch the plotting of channels 1 to 3. Channel 1 is in use as X and channel 2
  // is the last one left to draw against it, so neither may be switched off; channel 3 may still
  // be added.
  EXPECT_FALSE(w->menu_view[5]->isEnabled());
  EXPECT_FALSE(w->menu_view[6]->isEnabled());
  EXPECT_TRUE(w->menu_view[7]->isEnabled());
  EXPECT_TRUE(w->menu_view[1]->isChecked());
  EXPECT_FALSE(w->cb_single_screen->isEnabled());
  EXPECT_EQ(library::get_setting("Ostrel", "Graphing Settings", "X-Y Plot", ""), "1");
  // The time axis with one plotted channel: no channel can be X.
  channel(2).plot = false;
  w->x_axis_channel = -1;
  graph().update_view_menu();
  for (int e : {1, 2, 3}) EXPECT_FALSE(w->menu_view[static_cast<size_t>(e)]->isEnabled()) << e;
  EXPECT_TRUE(w->menu_view[0]->isChecked());
  EXPECT_TRUE(w->txt_time->isEnabled());
}

// The order matters: taking channel 2 off the plot first is what disables its X axis entry, and
// triggering a disabled action does nothing. Channel 1 can still become X because channel 3
// remains plotted against it.
TEST_F(GraphSettingsTest, AViewEntryChangesTheGraphAndItsCheckMark) {
  w->menu_view[6]->trigger();  // "Plot CHN2"
  EXPECT_FALSE(channel(2).plot);
  EXPECT_FALSE(w->menu_view[6]->isChecked());
  w->menu_view[13]->trigger();  // grid
  EXPECT_TRUE(w->menu_view[13]->isChecked());
  EXPECT_EQ(library::get_setting("Ostrel", "Graphing Settings", "Show Grid", ""), "True");
  w->menu_view[2]->trigger();  // "X Axis - CHN 2" is not plotted now: disabled
  EXPECT_EQ(w->x_axis_channel, -1);
  w->menu_view[1]->trigger();  // "X Axis - CHN 1"
  EXPECT_EQ(w->x_axis_channel, 0);
  EXPECT_TRUE(w->menu_view[1]->isChecked());
  EXPECT_FALSE(w->menu_view[0]->isChecked());
}

}  // namespace
