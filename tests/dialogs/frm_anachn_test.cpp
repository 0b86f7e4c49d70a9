// The analog output sources dialog against the simulator.
#include "dialogs/frm_anachn.h"

#include <gtest/gtest.h>

#include "tests/dialogs/dialog_fixture.h"

namespace dialogs {
namespace {

using Lines = std::vector<std::string>;

// The options selected under outputs 1 and 2 (-1 for none).
std::pair<int, int> selected(const frm_anachn& w) {
  std::vector<QRadioButton*> one(w.rb_chn1.begin(), w.rb_chn1.begin() + 3);
  std::vector<QRadioButton*> two(w.rb_chn1.begin() + 3, w.rb_chn1.end());
  return {selected_option(one), selected_option(two)};
}

class AnalogSources : public zelm_test::DialogFixture {
 protected:
  sim::Unit& unit() { return line.unit('A'); }
};

TEST_F(AnalogSources, LoadSelectsTheDrivingChannelsAndWritesNothing) {
  unit().set_param("A1", "01");
  unit().set_param("A2", "02");
  line.clear_trace();
  frm_anachn w;
  run(w, [&] {
    EXPECT_EQ(w.windowTitle(), "Channels driving the Analog Outputs");
    EXPECT_EQ(w.fr_ana[0]->title(), "Analog Output 1");
    EXPECT_EQ(w.fr_ana[1]->title(), "Analog Output 2");
    EXPECT_EQ(w.rb_chn1[4]->text(), "Channel 2");
    EXPECT_EQ(selected(w), std::make_pair(1, 2));
    for (QRadioButton* option : w.rb_chn1) EXPECT_TRUE(option->isEnabled());
  });
  EXPECT_EQ(sent(), (Lines{"TY1", "TY2", "TY3", "A1", "A2"}));
  EXPECT_FALSE(dialogs::analog_adjust_pending);
  EXPECT_FALSE(dialogs::config_modified);
}

TEST_F(AnalogSources, AClickWritesTheSourceAndAsksForTheAdjustment) {
  line.clear_trace();
  frm_anachn w;
  run(w, [&] {
    mark_sent();
    w.rb_chn1[5]->click();  // Channel 3 under Analog Output 2
    EXPECT_EQ(sent_since(), Lines{"A202"});
    w.rb_chn1[5]->click();  // already selected: no change, no write
    w.rb_chn1[1]->click();
    EXPECT_EQ(sent_since(), Lines{"A101"});
    EXPECT_EQ(selected(w), std::make_pair(1, 2));
  });
  EXPECT_TRUE(dialogs::analog_adjust_pending);
  EXPECT_TRUE(dialogs::config_modified);
  EXPECT_EQ(unit().param("A2"), "02");
}

// A value without an option of its output (or a reply of neither form)
// selects nothing there; it never selects an option of the other output.
TEST_F(AnalogSources, ValuesOutsideTheChannelsSelectNothing) {
  struct Case {
    const char* a1;
    const char* a2;
    std::pair<int, int> shown;
  } cases[] = {{"03", "00", {-1, 0}}, {"02", "05", {2, -1}}, {"FF", "02", {-1, 2}}};
  for (const Case& c : cases) {
    unit().set_param("A1", c.a1);
    unit().set_param("A2", c.a2);
    frm_anachn w;
    run(w, [&] { EXPECT_EQ(selected(w), c.shown) << c.a1 << " " << c.a2; });
  }
  line.add_fault(sim::Fault(sim::FaultKind::error).for_unit('A').for_key("A1").with_text("12345"));
  frm_anachn w;
  run(w, [&] { EXPECT_EQ(selected(w).first, -1); });
  EXPECT_FALSE(dialogs::analog_adjust_pending);
}

TEST_F(AnalogSources, AnEmptySlotIsDisabledYetShowsItsSelection) {
  unit().set_module_type(2, "NONE");
  unit().set_param("A2", "01");
  frm_anachn w;
  run(w, [&] {
    EXPECT_FALSE(w.rb_chn1[1]->isEnabled());
    EXPECT_FALSE(w.rb_chn1[4]->isEnabled());
    EXPECT_TRUE(w.rb_chn1[3]->isEnabled());
    EXPECT_TRUE(w.rb_chn1[4]->isChecked());
  });
}

TEST_F(AnalogSources, LockedEverythingIsDisabledAndNothingWritten) {
  lock();
  line.clear_trace();
  frm_anachn w;
  run(w, [&] {
    for (QRadioButton* option : w.rb_chn1) EXPECT_FALSE(option->isEnabled());
    EXPECT_TRUE(w.btn_exit->isEnabled());
    w.rb_chn1[2]->setChecked(true);
    w.close();  // no close box
    EXPECT_TRUE(w.is_loaded());
  });
  EXPECT_EQ(sent(), (Lines{"TY1", "TY2", "TY3", "A1", "A2"}));
  EXPECT_FALSE(dialogs::analog_adjust_pending);
  EXPECT_FALSE(dialogs::config_modified);
}

// A "+" unit may answer with its whole output record; the driving channel
// is its third field, and the set command is the same two digits.
class PlusAnalogSources : public zelm_test::DialogFixture {
 protected:
  void SetUp() override {
    zelm_test::TempEnv::SetUp();
    line.add_unit('A', sim::Edition::plus);
    ::setenv("ZELM_COM1", line.start().c_str(), 1);
    zlink::set_link_error("");
    connect();
    reset_shared();
  }
};

TEST_F(PlusAnalogSources, TheRecordGivesTheDrivingChannel) {
  sim::Unit& unit = line.unit('A');
  unit.set_plus_analog_record(true);
  unit.set_param("A1", "02");
  unit.set_param("A2", "00");
  ASSERT_EQ(unit.command("A1").text.size(), 20u);
  line.clear_trace();
  frm_anachn w;
  run(w, [&] {
    EXPECT_EQ(selected(w), std::make_pair(2, 0));
    mark_sent();
    w.rb_chn1[4]->click();
    EXPECT_EQ(sent_since(), Lines{"A201"});
  });
  EXPECT_EQ(unit.param("A2"), "01");
  EXPECT_TRUE(dialogs::analog_adjust_pending);
}

}  // namespace
}  // namespace dialogs
