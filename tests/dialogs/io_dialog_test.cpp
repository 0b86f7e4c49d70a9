// The channel logic I/O dialog against the simulator (unit "A": RONK, WEPI,
// CALC on channels 1 to 3).
#include <gtest/gtest.h>

#include "dialogs/frm_io.h"
#include "library/colour.h"
#include "library/layout_kit.h"
#include "tests/dialogs/dialog_fixture.h"
#include "tests/dialogs/io_grid_support.h"
#include "tests/support/scripted_boxes.h"

namespace dialogs {
namespace {

using Lines = std::vector<std::string>;
using zelm_test::next_tab;
using zelm_test::ScriptedBoxes;

const QColor kRed(255, 0, 0);

// The commands the dialog sends while it loads, in wire order: the input action rows in use, then
// all ten output event rows. Channel 2 with 11 rows gives IA2A to IA2K, then OE2A to OE2J, 21
// lines. The cast to char is needed because 'A' + r is an int, which a string cannot append.
Lines reads(int channel, int input_rows) {
  Lines lines;
  for (int r = 0; r < input_rows; ++r) lines.push_back("IA" + std::to_string(channel) + char('A' + r));
  for (int r = 0; r < 10; ++r) lines.push_back("OE" + std::to_string(channel) + char('A' + r));
  return lines;
}

class LogicIo : public zelm_test::DialogFixture {
 protected:
  // Tests preset words here before the dialog opens, because it reads them only while loading, and
  // look here afterwards for what a write left behind.
  sim::Unit& unit() { return line.unit('A'); }
};

TEST_F(LogicIo, RowsInUseFollowTheModuleAndOnlyThoseAreReadAndWritten) {
  struct Case {
    int channel;
    int rows;
    const char* caption;
  } cases[] = {{1, 10, "Logic I/O CH1: DC Strain Gage Amplifier (Model RONK)"},
               {2, 11, "Logic I/O CH2: Up/Down Counter Module (Model WEPI)"},
               {3, 8, "Logic I/O CH3: Calculation"}};
  for (const Case& c : cases) {
    select(c.channel);
    frm_io w;
    run(w, [&] {
      EXPECT_EQ(w.windowTitle().toStdString(), c.caption);
      EXPECT_EQ(w.input_rows(), c.rows);
      // The loop runs to 11, the largest row count, so the labels and buttons beyond the rows in
      // use are checked as hidden too. Buttons lie row by row, 16 to a row, so r * 16 + 15 is the
      // last one of row r.
      for (int r = 0; r < 11; ++r) {
        EXPECT_EQ(w.lb_ia[static_cast<size_t>(r)]->isVisible(), r < c.rows) << c.channel << " row " << r;
        EXPECT_EQ(w.btn_ia[static_cast<size_t>(r * 16 + 15)]->isVisible(), r < c.rows) << c.channel << " row " << r;
      }
      for (QLabel* label : w.lb_oe) EXPECT_TRUE(label->isVisible());
      EXPECT_GE(library::width(&w), library::caption_width(&w)) << c.caption;
      mark_sent();
      // On channel 2 this is button 160, bit 0 of row K, and the write is IA2K0001.
      w.btn_ia[static_cast<size_t>((c.rows - 1) * 16)]->click();  // the last row in use
      // Button 119 is bit 11 of the tenth output row, hence OE, the channel, J and 0800.
      w.btn_oe[9 * 12 + 11]->click();
      const std::string n = std::to_string(c.channel);
      EXPECT_EQ(sent_since(), (Lines{"IA" + n + char('A' + c.rows - 1) + "0001", "OE" + n + "J0800"}));
    });
    Lines all = sent();
    // The two extra lines are the two clicks' writes. This must stop the test on a mismatch, since
    // the next check steps back two lines from the end.
    ASSERT_EQ(all.size(), reads(c.channel, c.rows).size() + 2);
    EXPECT_EQ(Lines(all.begin(), all.end() - 2), reads(c.channel, c.rows)) << c.channel;
  }
}

TEST_F(LogicIo, LabelsHeadingsAndNumbers) {
  select(2);
  frm_io w;
  run(w, [&] {
    EXPECT_EQ(w.fr_input_actions->title(), "Input Actions");
    EXPECT_EQ(w.fr_output_events->title(), "Output Events");
    // The order is also that of the row letters on the wire: "Hold" is third and so is written as
    // IA2C.
    const char* actions[] = {"Tare",           "Clear Tare",           "Hold",         "Clear Hold",
                             "Reset Max/Mins", "Clear Latched Limits", "Check Limits", "Do Max/Mins",
                             "Apply +CAL",     "Apply -CAL",           "Reset Counter"};
    for (size_t r = 0; r < 11; ++r) EXPECT_EQ(w.lb_ia[r]->text(), actions[r]);
    const char* events[] = {"High Limit",    "Not High Limit", "In Limit",   "Not In Limit", "Low Limit",
                            "Not Low Limit", "At Max",         "Not At Max", "At Min",       "Not At Min"};
    for (size_t r = 0; r < 10; ++r) EXPECT_EQ(w.lb_oe[r]->text(), events[r]);
    ASSERT_EQ(w.lb_ia_top.size(), 3u);
    EXPECT_EQ(w.lb_ia_top[0]->text(), "Logic Outputs");
    EXPECT_EQ(w.lb_ia_top[1]->text(), "Internal Matrix");
    EXPECT_EQ(w.lb_ia_top[2]->text(), "Logic Inputs");
    ASSERT_EQ(w.lb_oe_top.size(), 2u);
    QStringList numbers;
    for (QLabel* l : w.lb_ia_line_number) numbers << l->text();
    // Sixteen columns in three groups, each numbered from 1: six logic outputs, six of the
    // internal matrix and four logic inputs.
    EXPECT_EQ(numbers.join(""), "1234561234561234");
    EXPECT_EQ(w.lb_oe_line_number.size(), 12u);
    EXPECT_EQ(w.lb_oe_line_number[11]->text(), "6");
  });
}

TEST_F(LogicIo, LayoutByItsTwipsConstants) {
  select(3);  // 8 rows in use
  frm_io w;
  run(w, [&] {
    // Positions are compared in twips but fall on whole pixels, so each check allows a difference
    // of one pixel.
    const double px = library::twips_per_pixel(), m = library::layout_margin();
    auto left = [](QWidget* b) { return library::left(b); };
    EXPECT_NEAR(library::width(w.btn_ia[0]), 240, px);
    EXPECT_NEAR(library::height(w.btn_ia[0]), 240, px);
    EXPECT_NEAR(left(w.btn_ia[0]), library::left(w.lb_ia[0]) + library::width(w.lb_ia[0]) + 120, px);
    EXPECT_NEAR(left(w.btn_ia[1]) - left(w.btn_ia[0]), 240, px);
    // Buttons within a group touch, 240 apart. A new group starts after a further 120, at columns
    // 6 and 12.
    EXPECT_NEAR(left(w.btn_ia[6]) - left(w.btn_ia[5]), 360, px);
    EXPECT_NEAR(left(w.btn_ia[12]) - left(w.btn_ia[11]), 360, px);
    EXPECT_NEAR(library::top(w.lb_ia[1]) - library::top(w.lb_ia[0]), 300, px);
    EXPECT_NEAR(library::height(w.lb_ia[0]), 300, px);
    EXPECT_NEAR(library::top(w.btn_ia[16]), library::top(w.lb_ia[1]), px);
    EXPECT_NEAR(library::left(w.lb_oe[0]), library::left(w.lb_ia[0]), px);
    EXPECT_NEAR(library::width(w.lb_oe[0]), library::width(w.lb_ia[0]), px);
    EXPECT_NEAR(library::left(w.lb_ia_top[2]), left(w.btn_ia[12]) - 120, px);
    // Four buttons of 240 with 120 to spare on either side: 960 + 240 = 1200.
    EXPECT_NEAR(library::width(w.lb_ia_top[2]), 1200, px);
    EXPECT_NEAR(library::left(w.lb_ia_top[1]), left(w.btn_ia[6]), px);
    // The numbers under the last row in use (H on a calculated channel).
    const double numbers_top = library::top(w.lb_ia[7]) + 300;
    EXPECT_NEAR(library::top(w.lb_ia_line_number[0]), numbers_top, px);
    EXPECT_NEAR(library::height(w.fr_input_actions), numbers_top + 360, px);
    EXPECT_NEAR(library::top(w.fr_output_events),
                library::top(w.fr_input_actions) + library::height(w.fr_input_actions), px);
    EXPECT_NEAR(library::left(w.fr_output_events), library::left(w.fr_input_actions), px);
    const double output_right = library::left(w.fr_output_events) + library::width(w.fr_output_events);
    // A calculated channel's caption is narrower than the window.
    EXPECT_NEAR(library::scale_width(&w), output_right + library::width(w.btn_exit) + 2 * m, px);
    // One margin stays free below the lower frame.
    EXPECT_NEAR(library::scale_height(&w), library::top(w.fr_output_events) + library::height(w.fr_output_events) + m,
                px);
    EXPECT_NEAR(library::top(w.btn_next), library::top(w.fr_output_events) + m, px);
    EXPECT_NEAR(library::top(w.btn_exit), library::top(w.btn_next) + library::height(w.btn_next), px);
    EXPECT_NEAR(library::left(w.btn_exit) + library::width(w.btn_exit), library::scale_width(&w) - m, px);
    // Tab order: input rows in use, then the output rows.
    EXPECT_EQ(next_tab(w.btn_ia[15]), w.btn_ia[16]);
    // Button 127 ends row H. The buttons of the three hidden rows still exist, so the focus must
    // pass over them to the first output button.
    EXPECT_EQ(next_tab(w.btn_ia[8 * 16 - 1]), w.btn_oe[0]);
    EXPECT_EQ(next_tab(w.btn_oe[119]), w.btn_next);
  });
}

// Only Logic Outputs 1 in the "Hold" row of channel 2: Internal Matrix 2
// (column 7) toggles on and off.
TEST_F(LogicIo, AClickTogglesItsBitAndWritesTheRow) {
  // Must be set before the dialog opens. A preset made later would not show in the buttons.
  unit().set_param("IA2C", "0001");
  select(2);
  frm_io w;
  run(w, [&] {
    // Button 39 is row C, bit 7, worth 0080. Added to the preset 0001 it makes 0081, so the write
    // carries the whole row and not just the bit clicked.
    library::CommandButton* b = w.btn_ia[2 * 16 + 7];
    EXPECT_EQ(w.btn_ia[2 * 16]->text(), "1");
    EXPECT_EQ(library::back_colour(w.btn_ia[2 * 16]), kRed);
    EXPECT_EQ(b->text(), "-");
    mark_sent();
    b->click();
    EXPECT_EQ(b->text(), "1");
    EXPECT_EQ(library::back_colour(b), kRed);
    EXPECT_EQ(sent_since(), Lines{"IA2C0081"});
    b->click();
    EXPECT_EQ(b->text(), "-");
    EXPECT_FALSE(library::painted_flat(b));
    // Only the second write is expected although mark_sent() is not called again: sent_since() has
    // to move the mark forward itself.
    EXPECT_EQ(sent_since(), Lines{"IA2C0001"});
  });
  EXPECT_EQ(unit().param("IA2C"), "0001");
}

TEST_F(LogicIo, AnOutputEventRowHoldsTwelveBits) {
  unit().set_param("OE1D", "F000");  // bits 12 to 15 have no button
  select(1);
  frm_io w;
  run(w, [&] {
    mark_sent();
    w.btn_oe[3 * 12 + 5]->click();  // Logic Outputs 6 of "Not In Limit"
    // Bit 5 is worth 0020. The four high bits read from the instrument are dropped, so the row
    // does not go back as F020.
    EXPECT_EQ(sent_since(), Lines{"OE1D0020"});
  });
}

TEST_F(LogicIo, ACancelledWriteLeavesTheButtonToggled) {
  select(1);
  frm_io w;
  run(w, [&] {
    // Added once the dialog is open, so that the fault, which works a single time, meets the write
    // of IA1A and not the read of the same key during loading.
    line.add_fault(sim::Fault(sim::FaultKind::error).for_unit('A').for_key("IA1A").with_text("ERR").times(1));
    ScriptedBoxes boxes;
    boxes.answer("Expected:\"OK\"", platform::kCancel);
    w.btn_ia[3]->click();
    EXPECT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(w.btn_ia[3]->text(), "1");
    mark_sent();
    w.btn_ia[4]->click();
    // Bit 3 is worth 0008 and bit 4 is worth 0010. The bit whose write was cancelled stays in the
    // row and goes out with the next click; had it been taken back, this would be 0010.
    EXPECT_EQ(sent_since(), Lines{"IA1A0018"});
  });
}

TEST_F(LogicIo, LockedShowsTheBitsDisabledAndWritesNothing) {
  lock();
  // Bits 15 and 0, the two ends of the row, so a reversed or shortened row would show here.
  unit().set_param("IA1A", "8001");
  select(1);
  frm_io w;
  run(w, [&] {
    for (auto* b : w.btn_ia) EXPECT_FALSE(b->isEnabled());
    for (auto* b : w.btn_oe) EXPECT_FALSE(b->isEnabled());
    EXPECT_EQ(w.btn_ia[0]->text(), "1");
    EXPECT_EQ(w.btn_ia[15]->text(), "1");
    EXPECT_EQ(w.btn_ia[1]->text(), "-");
    EXPECT_TRUE(w.btn_next->isEnabled());
    // Qt ignores click() on a disabled button, so no write may follow. Next stays usable and still
    // asks for the following channel.
    w.btn_ia[1]->click();
    w.btn_next->press();
  });
  EXPECT_EQ(sent(), reads(1, 10));
  EXPECT_EQ(dialogs::next_channel_requested, 1);
}

TEST_F(LogicIo, LeavingWritesNothing) {
  // The first pass leaves the dialog open for run() to end, the second closes it by its window.
  // Both must send the loading reads and nothing more.
  for (bool close_box : {false, true}) {
    select(1);
    frm_io w;
    run(w, [&] {
      if (close_box) w.close();
      EXPECT_EQ(w.is_loaded(), !close_box);
    });
    EXPECT_EQ(sent(), reads(1, 10));
    EXPECT_EQ(dialogs::next_channel_requested, 0);
  }
}

}  // namespace
}  // namespace dialogs
