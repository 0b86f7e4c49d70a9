// The graph settings dialogs: the grid of every row (frm_limit) opened by
// "&Settings", and the one-row dialog (frm_limit2) opened by a click on a
// reading or efficiency label.
#include <gtest/gtest.h>

#include <QScrollBar>
#include <QTest>

#include "busdeck/bus_channel.h"
#include "busdeck/channel_table.h"
#include "busdeck/frm_485.h"
#include "busdeck/frm_limit.h"
#include "busdeck/frm_limit2.h"
#include "busdeck/unit_roster.h"
#include "library/colour.h"
#include "library/layout_kit.h"
#include "library/settings.h"
#include "platform/boxes.h"
#include "tests/busdeck/bus_fixture.h"
#include "tests/support/scripted_boxes.h"

namespace {

using busdeck::channel_table;
using busdeck::frm_limit;
using busdeck::frm_limit2;
using zelm_test::ScriptedBoxes;
using zelm_test::when_shown;

// Index of the settings button as function_click takes it. with_grid fails its check on `ran` if
// this index stops opening frm_limit.
constexpr size_t kSettings = 5;

// Brings a palette index into the form that both back_colour() and an image pixel can be compared
// with.
QColor palette(int index) { return library::bgr_colour(busdeck::palette_colour(index)); }

class Limits : public zelm_test::BusFixture {
 protected:
  // The line and the stored roster are set before the window opens, so that it finds these units.
  // The timer is then turned off so that no timed polling runs between a test's steps.
  std::unique_ptr<busdeck::frm_485> paused_window(const std::string& roster) {
    start_line(roster);
    store("ID String", roster);
    auto w = open_window();
    w->able_timer(false);
    return w;
  }
  // Every stored value of the section, to tell that nothing was stored.
  static std::string section() {
    // Joins five keys as key=value; pairs, for comparison before and after an action. A test that
    // touches another key has to add it here, or the comparison will not see the change.
    std::string all;
    for (const auto& key : {"A-CHANNEL-1", "A-CHANNEL-2", "B-CHANNEL-2", "EFF-CHANNEL-B/A", "Seconds Per Screen"})
      all += std::string(key) + "=" + stored(key) + ";";
    return all;
  }
  // Opens the grid and runs `act` on it while it is shown.
  static void with_grid(busdeck::frm_485& w, std::function<void(frm_limit*)> act) {
    // The callback is registered before the click because the grid appears during function_click.
    // `ran` is checked afterwards, so a grid that never opened fails the test instead of silently
    // skipping the checks in `act`.
    bool ran = false;
    when_shown<frm_limit>([&](frm_limit* grid) {
      ran = true;
      act(grid);
      // An `act` that got through OK has already hidden the grid. Otherwise Cancel closes it here,
      // so refused or unfinished edits are not stored.
      if (grid->isVisible()) grid->btn_cancel->click();
    });
    w.function_click(kSettings);
    EXPECT_TRUE(ran);
  }
  // `row` counts as in channel_table: three readings for each unit, then the efficiencies. With
  // two units, row 4 is B's second reading (3 + 1) and row 6 the first efficiency (2 * 3).
  static void with_row(busdeck::frm_485& w, size_t row, std::function<void(frm_limit2*)> act) {
    bool ran = false;
    when_shown<frm_limit2>([&](frm_limit2* dialog) {
      ran = true;
      act(dialog);
      if (dialog->isVisible()) dialog->btn_cancel->click();
    });
    w.data_label_click(row);
    EXPECT_TRUE(ran);
  }
  // Reads the painted sheet one pixel left of the name label, at half its height. That shows the
  // band itself, where the label's own back colour would hide a missing repaint.
  static QColor band_of(frm_limit* grid, size_t i) {
    const QWidget* name = grid->lb_name[i];
    return grid->sheet->canvas().image().pixelColor(name->x() - 1, name->y() + name->height() / 2);
  }
};

// ------------------------------------------------------------------ grid

TEST_F(Limits, GridRowsAndAHiddenEmptySlot) {
  line.add_unit('B').set_noise(0);
  line.unit('B').set_module_type(2, "NONE");
  auto w = paused_window("AC");  // A, then B with its empty slot, then C
  // The window opened with A and C. Changing the roster afterwards has no effect on the grid until
  // the table is built again by the next call.
  busdeck::set_unit_roster("ABC");
  w->build_channel_table();
  with_grid(*w, [](frm_limit* grid) {
    EXPECT_EQ(grid->windowTitle().toStdString(), "Change Graphing Limits");
    // Three units give 3 * 3 reading rows and 3 efficiency rows, so the first efficiency is row 9.
    ASSERT_EQ(grid->lb_name.size(), 12u);
    EXPECT_EQ(grid->lb_name[0]->text().toStdString(), "A-1");
    EXPECT_EQ(grid->lb_name[9]->text().toStdString(), "EFF-B/A");
    EXPECT_EQ(grid->btn_ostrel[3]->text().toStdString(), "&Edit Zelm #B");
    EXPECT_EQ(grid->btn_ostrel[9]->text().toStdString(), "Mult:1");
    // Row 4 is B's slot 2 (3 + 1), the one of type NONE. It keeps its index, so the rows after it
    // do not shift in the arrays; its name is hidden and its controls are disabled.
    EXPECT_FALSE(grid->lb_name[4]->isVisible());
    EXPECT_FALSE(grid->txt_ulimit[4]->isEnabled());
    EXPECT_FALSE(grid->btn_ostrel[4]->isEnabled());
    // The hidden row takes no height: row 5 lies one pitch of 360 + 60 twips below row 3, at the
    // same place as row 4.
    EXPECT_EQ(grid->txt_ulimit[5]->y() - grid->txt_ulimit[3]->y(), library::twips_to_pixels(360 + 60));
    EXPECT_EQ(grid->txt_ulimit[5]->y(), grid->txt_ulimit[4]->y());
    EXPECT_FALSE(grid->lb_full_scale[0]->isEnabled());
    EXPECT_EQ(grid->txt_sec_per_screen->text().toStdString(), "10");
    // Tab order along each row.
    EXPECT_EQ(grid->txt_ulimit[0]->nextInFocusChain(), grid->txt_llimit[0]);
  });
}

TEST_F(Limits, TickingDrawsAColourAndPaintsTheBand) {
  auto w = paused_window("A");
  with_grid(*w, [](frm_limit* grid) {
    // Colour 0 stands for a row that is not graphed, and its band is painted in palette entry 7.
    ASSERT_EQ(grid->row_colours[0], 0);
    EXPECT_EQ(band_of(grid, 0), palette(7));
    grid->cb_graphit[0]->click();
    const int16_t first = grid->row_colours[0];
    // The drawn colour is not fixed, so the test checks its range and then compares band and text
    // box with whatever was drawn. Zero would mean not graphed.
    EXPECT_GE(first, 1);
    EXPECT_LE(first, 15);
    EXPECT_EQ(band_of(grid, 0), palette(first));
    EXPECT_EQ(library::back_colour(grid->txt_ulimit[0]), palette(first));
    grid->cb_graphit[0]->click();
    EXPECT_EQ(grid->row_colours[0], 0);
    EXPECT_EQ(band_of(grid, 0), palette(7));
    // Ticking again draws anew, and the result need not equal `first`.
    grid->cb_graphit[0]->click();
    EXPECT_GE(grid->row_colours[0], 1);
    EXPECT_LE(grid->row_colours[0], 15);
  });
}

TEST_F(Limits, OkRefusesInOrderAndStoresNothing) {
  auto w = paused_window("AB");
  // Taken once the window is open, so that whatever opening it stores is already included.
  const std::string before = section();
  struct Case {
    const char* sweep;
    size_t row;
    const char* upper;
    const char* lower;
    const char* message;
    bool focus_upper;
  };
  // The cases follow the order of the checks. The first has a bad sweep and a bad upper limit, and
  // the sweep must be reported. An empty lower limit counts as not numeric. Row 4 is named channel
  // 5 in the message, one more than its index.
  const Case cases[] = {
      {"abc", 0, "x", "1", "Seconds per screen must be numeric", false},
      {"10", 0, "x", "1", "Upper Limit value must be numeric", true},
      {"10", 1, "7", "", "Lower Limit value must be numeric", false},
      {"10", 4, "5", "5", "Upper and Lower graphing limits on channel 5 should be different", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    with_grid(*w, [&](frm_limit* grid) {
      grid->txt_sec_per_screen->setText(c.sweep);
      grid->txt_ulimit[c.row]->setText(c.upper);
      grid->txt_llimit[c.row]->setText(c.lower);
      ScriptedBoxes boxes;
      boxes.answer(c.message, platform::kOk);
      grid->btn_ok->click();
      // One box shown and none left over means that checking stopped at the first fault instead of
      // reporting several.
      EXPECT_EQ(boxes.pending(), 0u);
      ASSERT_EQ(boxes.shown().size(), 1u);
      EXPECT_EQ(boxes.shown()[0].text, c.message);
      EXPECT_TRUE(grid->isVisible());
      QWidget* expected = std::string(c.sweep) == "abc" ? static_cast<QWidget*>(grid->txt_sec_per_screen)
                          : c.focus_upper                ? grid->txt_ulimit[c.row]
                                                         : grid->txt_llimit[c.row];
      EXPECT_EQ(grid->focusWidget(), expected);
    });
    EXPECT_EQ(section(), before);
  }
}

TEST_F(Limits, OkStoresEveryRow) {
  auto w = paused_window("AB");
  with_grid(*w, [](frm_limit* grid) {
    grid->txt_ulimit[4]->setText("5");
    grid->txt_llimit[4]->setText("5.0");  // equal only as numbers: accepted
    // The colour is set by hand and the box ticked with setChecked(), which does not emit
    // clicked(). A click() would draw a colour and replace the 12.
    grid->row_colours[0] = 12;
    grid->cb_graphit[0]->setChecked(true);
    grid->txt_ulimit[0]->setText("100");
    grid->txt_llimit[0]->setText("-100");
    grid->txt_sec_per_screen->setText("20");
    grid->btn_ok->click();
    EXPECT_FALSE(grid->isVisible());
  });
  // The stored order is colour, lower limit, upper limit, ticked, so the lower limit comes before
  // the upper although the grid is filled the other way round here.
  EXPECT_EQ(stored("A-CHANNEL-1"), "12,-100,100,True,0");
  // Limits equal as numbers would leave no height to graph in, so 5 and 5 come out as 5 and 6.
  EXPECT_EQ(stored("B-CHANNEL-2"), "0,5,6,False,0");
  EXPECT_EQ(stored("Seconds Per Screen"), "20");
  EXPECT_EQ(w->sweep_length_ms, 20000);  // the rebuild laid the window out again
  EXPECT_EQ(library::back_colour(w->lb_data[0]), palette(12));
  EXPECT_EQ(channel_table()[4].upper, 6);
}

TEST_F(Limits, MultiplierButtonAndCancel) {
  auto w = paused_window("AB");
  with_grid(*w, [](frm_limit* grid) {
    EXPECT_EQ(grid->btn_ostrel[6]->text().toStdString(), "Mult:1");
    ScriptedBoxes boxes;
    boxes.type("How many units of the calculation on Zelm-A are in", "2.5");
    // Row 6 is the first efficiency row of two units, where the button asks for the multiplier
    // instead of editing a unit. The caption changes at once, before OK.
    grid->btn_ostrel[6]->click();
    EXPECT_EQ(grid->btn_ostrel[6]->text().toStdString(), "Mult:2.5");
    EXPECT_TRUE(grid->isVisible());
  });
  // Cancelled: the rebuild reads the stored multiplier again.
  EXPECT_EQ(channel_table()[6].multiplier, 1);
}

TEST_F(Limits, EightUnitsWithEfficienciesScroll) {
  auto w = paused_window("ABCDEFGH");
  ASSERT_EQ(channel_table().size(), 32u);
  with_grid(*w, [](frm_limit* grid) {
    EXPECT_EQ(grid->row_colours.size(), 32u);
    EXPECT_EQ(grid->lb_name[31]->text().toStdString(), "EFF-H/A");
    // Thirty-two rows (8 * 3 + 8) do not fit on the screen, so the dialog stops at the screen's
    // height and the rows scroll.
    EXPECT_LE(library::height(grid), library::screen_height());
    EXPECT_TRUE(grid->scroller->verticalScrollBar()->isVisible());
    // geometry() is relative to the button's parent, so this holds the OK button to a place within
    // the dialog, reachable without scrolling.
    EXPECT_TRUE(grid->rect().contains(grid->btn_ok->geometry()));
    // The last row lies beyond the scrolled view and must be stored all the same.
    grid->row_colours[31] = 3;
    grid->cb_graphit[31]->setChecked(true);
    grid->btn_ok->click();
  });
  EXPECT_EQ(stored("EFF-CHANNEL-H/A"), "3,0,1,True,1");
}

// --------------------------------------------------------------- one row

TEST_F(Limits, OneRowCaptions) {
  auto w = paused_window("AB");
  bool shown = false;
  when_shown<frm_limit2>([&](frm_limit2* d) {
    shown = true;
    EXPECT_EQ(d->windowTitle().toStdString(), "Change Graphing Limits ID:B CH2");
    EXPECT_EQ(d->btn_ostrel->text().toStdString(), "&Edit Zelm #B");
    EXPECT_FALSE(d->txt_input[0]->isEnabled());
    d->btn_cancel->click();
  });
  // A real mouse event tests the label's connection too, which with_row passes by when it calls
  // data_label_click itself.
  QTest::mouseClick(w->lb_data[4], Qt::LeftButton);  // the label's own click
  EXPECT_TRUE(shown);
  with_row(*w, 6, [](frm_limit2* d) {
    EXPECT_EQ(d->windowTitle().toStdString(), "Change Graphing Limits Calc:1 B/A");
    EXPECT_EQ(d->btn_ostrel->text().toStdString(), "Mult:1");
  });
}

TEST_F(Limits, OneRowOkColoursStoresAndCancelRebuilds) {
  auto w = paused_window("A");
  int16_t drawn = 0;
  with_row(*w, 0, [&](frm_limit2* d) {
    ASSERT_FALSE(d->cb_graphit->isChecked());
    d->cb_graphit->click();
    // Copied out while the dialog is open, because the checks after with_row have no dialog to
    // ask.
    drawn = d->row_colour;
    EXPECT_EQ(library::back_colour(d->cb_graphit), palette(drawn));
    d->btn_ok->click();
  });
  ASSERT_GE(drawn, 1);
  EXPECT_EQ(library::back_colour(w->lb_data[0]), palette(drawn));
  // The comma is part of the comparison: for a drawn 1 the prefix is "1,", which a stored 12 does
  // not match.
  EXPECT_EQ(stored("A-CHANNEL-1").substr(0, std::to_string(drawn).size() + 1), std::to_string(drawn) + ",");

  with_row(*w, 0, [](frm_limit2* d) {
    d->cb_graphit->click();  // unticked
    // Input 1 is the upper limit and input 2 the lower. This dialog accepts the same text in both,
    // where the grid refuses it, and the upper limit is stored as 10 + 1.
    d->txt_input[1]->setText("10");
    d->txt_input[2]->setText("10");
    d->btn_ok->click();
  });
  EXPECT_EQ(stored("A-CHANNEL-1"), "0,10,11,False,0");
  EXPECT_EQ(library::back_colour(w->lb_data[0]), library::button_face_colour());

  const std::string before = section();
  // Empties the trace so that received() holds just what this dialog causes. Cancel stores nothing
  // but still builds the table, whose first command is AUN1.
  line.clear_trace();
  with_row(*w, 0, [](frm_limit2* d) {
    d->txt_input[1]->setText("abc");
    ScriptedBoxes boxes;
    boxes.answer("Upper Limit value must be numeric", platform::kOk);
    d->btn_ok->click();
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(d->focusWidget(), d->txt_input[1]);
    // The upper limit is put right first, since it is checked before the lower one and would
    // otherwise be reported again.
    d->txt_input[1]->setText("20");
    d->txt_input[2]->setText("x");
    boxes.answer("Lower Limit value must be numeric", platform::kOk);
    d->btn_ok->click();
    EXPECT_EQ(d->focusWidget(), d->txt_input[2]);
    EXPECT_EQ(boxes.pending(), 0u);
  });  // then Cancel
  EXPECT_EQ(section(), before);
  EXPECT_FALSE(received().empty());  // the table was built again
  EXPECT_EQ(received().front(), "AUN1");
}

}  // namespace
