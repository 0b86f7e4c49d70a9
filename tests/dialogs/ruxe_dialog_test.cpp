// The current amplifier dialog against the simulator, and its gain pair.
#include <gtest/gtest.h>

#include "dialogs/frm_ruxe.h"
#include "library/colour.h"
#include "tests/dialogs/pexo_fixture.h"
#include "tests/support/scripted_messages.h"
#include "tests/support/sim_line.h"

namespace dialogs {
namespace {

using zelm_test::Lines;
using zelm_test::WaitWatch;

TEST(RuxeGainPair, FullScaleOverEachScaleNumberPlusOne) {
  struct Case {
    const char* full_scale;
    const char* scale_pair;
    std::optional<std::pair<int, int>> gains;
  } cases[] = {
      {"1000", "0.5,0.25", std::make_pair(2001, 4001)},
      {"1000", "3,3", std::make_pair(334, 334)},
      {"1000", "0.5,0.25,7", std::make_pair(2001, 4001)},  // the first two numbers
      {" 1e3 ", "-0.5,2", std::make_pair(-1999, 501)},
      {"1000", "0.001,-0.001", std::make_pair(32767, -32768)},  // beyond 16 bits
      {"1000", "0,0.25", std::nullopt},
      {"1000", "0.5,0", std::nullopt},
      {"1000", "0.5", std::nullopt},
      {"1000", "0.5;0.25", std::nullopt},
      {"1000", "x,0.25", std::nullopt},
      {"1000", "", std::nullopt},
      {"1000", "1e999,1", std::nullopt},
      {"abc", "0.5,0.25", std::nullopt},
      {"", "0.5,0.25", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.full_scale) + " / " + c.scale_pair);
    std::optional<GainPair> g = current_amp_gain_pair(c.full_scale, c.scale_pair);
    ASSERT_EQ(g.has_value(), c.gains.has_value());
    if (g) {
      EXPECT_EQ(std::make_pair(int{g->g1}, int{g->g2}), *c.gains);
    }
  }
  const auto pair = current_amp_gain_pair("1000", "3,3");
  EXPECT_TRUE(same_gains(pair, pair));
  EXPECT_FALSE(same_gains(pair, current_amp_gain_pair("1000", "3,4")));
  EXPECT_FALSE(same_gains(std::nullopt, std::nullopt));  // never equal when missing
}

class RuxeDialog : public zelm_test::CalibrationFixture {
 protected:
  void SetUp() override {
    CalibrationFixture::SetUp();
    unit().set_cal_delay_ms(100);
    channel_1("RUXE", "00050000");
  }
  int count(const std::string& command) const {
    int n = 0;
    for (const std::string& s : sent()) n += s == command;
    return n;
  }
};

TEST_F(RuxeDialog, OpenAndCloseWithoutAChangeAdjustsNothing) {
  frm_ruxe w;
  run(w, [&] {
    EXPECT_EQ(w.windowTitle(), "Calibrate CH1: DC Current Amplifier (Model RUXE)");
    QStringList ranges;
    for (int i = 0; i < w.ls_range->count(); ++i) ranges << w.ls_range->item(i)->text();
    EXPECT_EQ(ranges, (QStringList{"+/-10 mA", "+/-20 mA", "4-20 mA", "12+/-8 mA"}));
    EXPECT_EQ(w.ls_range->currentRow(), 0);
    EXPECT_EQ(w.txt_fullscale->text(), "10000");
    EXPECT_EQ(w.lb_unit->text(), "lbs");
  });
  EXPECT_EQ(sent(), (Lines{"CF1", "FS1", "SC1", "UN1", "FS1", "FS1", "SC1"}));
  EXPECT_FALSE(dialogs::analog_adjust_pending);
}

// Bit 27 is written as 0 and the range goes in bits 24-26; a word that
// ends as it was read (bit 27 clear) with the same gains adjusts nothing.
TEST_F(RuxeDialog, RangeChangesWriteTheWordAtOnce) {
  struct Case {
    const char* read;
    std::vector<int> chosen;
    Lines written;
    bool adjusted;
  } cases[] = {
      {"00050000", {1, 0}, {"CF101050000", "CF100050000"}, false},
      {"0A123456", {1, 2}, {"CF101123456", "CF102123456"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.read);
    unit().set_param("CF1", c.read);
    select(1);
    frm_ruxe w;
    run(w, [&] {
      mark_sent();
      for (int index : c.chosen) w.ls_range->setCurrentRow(index);
      EXPECT_EQ(sent_since(), c.written);
    });
    EXPECT_EQ(count("CL1A"), c.adjusted ? 1 : 0);
  }
}

// Each change of the text is judged at once: a full scale above 0 goes out
// as its number text, anything else turns the box red and writes nothing.
TEST_F(RuxeDialog, FullScaleIsWrittenOnEveryValidChange) {
  frm_ruxe w;
  run(w, [&] {
    const QColor window = library::back_colour(w.txt_fullscale);
    const QColor red = library::bgr_colour(0x0000FF);
    struct Step {
      const char* text;
      const char* written;  // "" for none
    } steps[] = {
        {"", ""},        {"1", "FS11"}, {"10", "FS110"},      {"100", "FS1100"}, {"", ""},
        {"0", ""},       {"0.", ""},    {"0.5", "FS10.5"},    {"-5", ""},        {"1e3", "FS11000"},
        {"2000000", ""}, {"abc", ""},   {"12.50", "FS112.5"},
    };
    for (const Step& s : steps) {
      SCOPED_TRACE(s.text);
      mark_sent();
      w.txt_fullscale->setText(s.text);
      EXPECT_EQ(sent_since(), *s.written ? Lines{s.written} : Lines{});
      EXPECT_EQ(library::back_colour(w.txt_fullscale), *s.written ? window : red);
    }
  });
  EXPECT_EQ(unit().param("FS1"), "12.5");
}

// A new range shows in the gains only after the adjustment, which runs in
// the wait box at the close; changed gains call for the analog outputs.
TEST_F(RuxeDialog, ARangeChangeIsAdjustedAtTheClose) {
  frm_ruxe w;
  WaitWatch watch(nullptr);
  run(w, [&] {
    w.ls_range->setCurrentRow(1);
    mark_sent();
    w.btn_next->press();
    EXPECT_FALSE(w.is_loaded());
  });
  EXPECT_EQ(sent_since(), (Lines{"FS1", "SC1", "CL1A", "FS1", "SC1"}));
  EXPECT_EQ(watch.boxes, Lines{"Adjusting The RUXE|Please Wait while the RUXE is adjusted|CL1A"});
  EXPECT_TRUE(dialogs::analog_adjust_pending);
  EXPECT_EQ(dialogs::next_channel_requested, 1);
}

// Only the full scale changed: the unit adjusts, and its gains come back
// the same, so the analog outputs stay as they are.
TEST_F(RuxeDialog, SameGainsAfterTheAdjustmentLeaveTheOutputs) {
  frm_ruxe w;
  run(w, [&] { w.txt_fullscale->setText("5000"); });
  EXPECT_EQ(count("CL1A"), 1);
  EXPECT_FALSE(dialogs::analog_adjust_pending);
}

// A pair that cannot be worked out equals no other: zero and malformed
// replies at load make the close adjust.
TEST_F(RuxeDialog, AGainPairThatCannotBeWorkedOutAdjusts) {
  for (const char* reply : {"0,0", "0.3125"}) {
    SCOPED_TRACE(reply);
    line.add_fault(zelm_test::fault(sim::FaultKind::error, "SC1", 1, [&](sim::Fault& f) { f.text = reply; }));
    select(1);
    dialogs::analog_adjust_pending = false;
    frm_ruxe w;
    run(w);
    EXPECT_EQ(count("CL1A"), 1);
    EXPECT_TRUE(dialogs::analog_adjust_pending);
  }
}

// The close box closes too, through the same close step, once; a second
// request while the adjustment runs changes nothing.
TEST_F(RuxeDialog, EveryWayOutRunsTheCloseStepOnce) {
  frm_ruxe w;
  WaitWatch watch(nullptr, [&] { w.btn_exit->click(); });
  run(w, [&] {
    w.ls_range->setCurrentRow(3);
    w.close();
    EXPECT_FALSE(w.is_loaded());
  });
  EXPECT_EQ(count("CL1A"), 1);
  EXPECT_EQ(count("SC1"), 3);
  EXPECT_EQ(watch.boxes.size(), 1u);
  EXPECT_EQ(dialogs::next_channel_requested, 0);
}

// Locked: shown, not editable, nothing written; the close still reads the
// gains but runs no adjustment, even when they cannot be compared.
TEST_F(RuxeDialog, LockedReadsTheGainsAtTheCloseAndAdjustsNothing) {
  line.add_fault(zelm_test::fault(sim::FaultKind::error, "SC1", 1, [](sim::Fault& f) { f.text = "0,0"; }));
  lock();
  frm_ruxe w;
  run(w, [&] {
    EXPECT_FALSE(w.ls_range->isEnabled());
    EXPECT_FALSE(w.txt_fullscale->isEnabled());
    EXPECT_EQ(w.ls_range->currentRow(), 0);
    EXPECT_TRUE(w.btn_next->isEnabled());
  });
  EXPECT_EQ(sent(), (Lines{"CF1", "FS1", "SC1", "UN1", "FS1", "FS1", "SC1"}));
  EXPECT_FALSE(dialogs::analog_adjust_pending);
}

// A range field of 4 to 7 has no entry: none is shown, and a range chosen
// replaces it.
TEST_F(RuxeDialog, ARangeWithoutAnEntryShowsNone) {
  unit().set_param("CF1", "05000001");
  select(1);
  frm_ruxe w;
  run(w, [&] {
    EXPECT_TRUE(w.ls_range->selectedItems().isEmpty());
    mark_sent();
    w.ls_range->setCurrentRow(2);
    EXPECT_EQ(sent_since(), Lines{"CF102000001"});
  });
}

}  // namespace
}  // namespace dialogs
