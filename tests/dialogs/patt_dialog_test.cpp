// The system patterns dialog against the simulator.
#include <gtest/gtest.h>

#include "dialogs/frm_patt.h"
#include "library/colour.h"
#include "library/layout_kit.h"
#include "link/connection.h"
#include "tests/dialogs/dialog_fixture.h"
#include "tests/dialogs/io_grid_support.h"
#include "tests/support/scripted_boxes.h"

namespace dialogs {
namespace {

using Lines = std::vector<std::string>;
using zelm_test::next_tab;
using zelm_test::ScriptedBoxes;

// A definition button is red when its input must be 1 and green when it must be 0. An output
// button is red when its bit is set.
const QColor kRed(255, 0, 0), kGreen(0, 255, 0);

// "SP" & the letter of each of the first `words` words.
Lines pattern_keys(int words, const std::string& value = "") {
  // Without a value these are the reads, with one the writes. Letters follow the character codes
  // and do not stop at Z, so 32 words end at the grave accent.
  Lines keys;
  for (int i = 0; i < words; ++i) keys.push_back(std::string("SP") + char('A' + i) + value);
  return keys;
}

class Patterns : public zelm_test::DialogFixture {};

// The count compares the version as a number: above 4.0 eight patterns.
TEST_F(Patterns, CountFollowsTheVersionAsANumber) {
  // Compared as text, "10.2" would sort below "4" and get three patterns. "4" itself is not above
  // 4.0 and stays at three.
  struct Case {
    const char* identity;
    const char* version;
    int patterns;
  } cases[] = {{"Model Z32A v4.01", "4.01", 8}, {"Model Z32A v4.10", "4.1", 8},   {"Model Z32A v5.2", "5.2", 8},
               {"Model Z32A v10.2", "10.2", 8}, {"Model Z32+ v3.05", "10.05", 8}, {"Model Z32A v4.00", "4", 3},
               {"Model Z32A v3.9", "3.9", 3}};
  for (const Case& c : cases) {
    firmware(c.identity);
    // Stops here when the identity was not turned into the expected version, since the pattern
    // count below depends on it.
    ASSERT_EQ(zlink::instrument_version(), c.version);
    frm_patt w;
    run(w, [&] {
      EXPECT_EQ(w.pattern_count(), c.patterns) << c.version;
      EXPECT_EQ(w.lb_pd.size(), static_cast<size_t>(c.patterns));
      EXPECT_EQ(w.btn_pd.size(), static_cast<size_t>(16 * c.patterns));
      // Each pattern has two output rows of 12 buttons, one for matched and one for not matched.
      EXPECT_EQ(w.btn_po.size(), static_cast<size_t>(24 * c.patterns));
    });
    // SS is read first, then four words for each pattern: three patterns use SPA to SPL, eight use
    // 32 words. Nothing is pressed in the dialog above, so the writes of 0000 come from run()
    // leaving it.
    Lines expected{"SS"};
    for (const std::string& k : pattern_keys(4 * c.patterns)) expected.push_back(k);
    for (const std::string& k : pattern_keys(4 * c.patterns, "0000")) expected.push_back(k);
    EXPECT_EQ(sent(), expected) << c.version;
  }
}

// Pattern 1: match "00F5" under care "000F" shows 1 0 1 0 and the rest
// not compared; outputs "F00A" and "0800". Exit writes every word, the
// match bits outside the care mask and output bits 12 to 15 as 0.
TEST_F(Patterns, WordsAreShownAndWrittenBackNormalised) {
  // A pattern's four words are match, care, outputs when matched and outputs when not. SPH is
  // therefore the last word of pattern 2, shown in output row 3.
  unit().set_param("SPA", "00F5");
  unit().set_param("SPB", "000F");
  unit().set_param("SPC", "F00A");
  unit().set_param("SPD", "0800");
  unit().set_param("SPH", "0003");
  line.clear_trace();
  frm_patt w;
  run(w, [&] {
    // Bit 0 stands leftmost. The low digit 5 is binary 0101 and reads 1, 0, 1, 0 from that end;
    // care bits 4 to 15 are 0 and show as dashes.
    const char* states = "1010------------";
    for (size_t c = 0; c < 16; ++c) EXPECT_EQ(w.btn_pd[c]->text(), QString(states[c])) << c;
    EXPECT_EQ(library::back_colour(w.btn_pd[0]), kRed);
    EXPECT_EQ(library::back_colour(w.btn_pd[1]), kGreen);
    EXPECT_FALSE(library::painted_flat(w.btn_pd[4]));
    EXPECT_EQ(w.btn_po[1]->text(), "1");
    EXPECT_EQ(w.btn_po[3]->text(), "1");
    EXPECT_EQ(w.btn_po[2]->text(), "-");
    EXPECT_EQ(w.btn_po[12 + 11]->text(), "1");
    EXPECT_EQ(w.btn_po[3 * 12 + 0]->text(), "1");  // SPH: pattern 2, not matched
    mark_sent();
    w.btn_exit->press();
    EXPECT_FALSE(w.is_loaded());
  });
  // All 32 words are written, though no button was changed.
  Lines expected = pattern_keys(32, "0000");
  // 00F5 masked with care 000F leaves 0005.
  expected[0] = "SPA0005";
  expected[1] = "SPB000F";
  // F00A keeps only its low 12 bits, 00A, which are the buttons 1 and 3 seen above.
  expected[2] = "SPC000A";
  expected[3] = "SPD0800";
  expected[7] = "SPH0003";
  EXPECT_EQ(sent_since(), expected);
}

TEST_F(Patterns, ButtonsCycleTheirStatesAndExitWritesThem) {
  // With the match word at 0 this bit starts as "0", so the first click of the cycle leads to "-".
  unit().set_param("SPB", "0001");  // bit 0 cared for, must be 0
  line.clear_trace();
  frm_patt w;
  run(w, [&] {
    library::CommandButton* d = w.btn_pd[0];
    struct Step {
      const char* caption;
      bool flat;
      QColor colour;
    } steps[] = {{"-", false, {}}, {"1", true, kRed}, {"0", true, kGreen}, {"-", false, {}}};
    EXPECT_EQ(d->text(), "0");
    for (const Step& s : steps) {
      d->click();
      EXPECT_EQ(d->text(), s.caption);
      EXPECT_EQ(library::painted_flat(d), s.flat) << s.caption;
      // An unpainted button has no colour to compare; its step holds only an empty QColor.
      if (s.flat) {
        EXPECT_EQ(library::back_colour(d), s.colour) << s.caption;
      }
    }
    // The cycle ended at "-", so one more click gives "1", which sets the bit in both the match
    // and the care word: SPA0001 and SPB0001.
    d->click();                                    // "1"
    library::CommandButton* o = w.btn_po[12 + 2];  // not matched, bit 2
    o->click();
    EXPECT_EQ(o->text(), "1");
    EXPECT_EQ(library::back_colour(o), kRed);
    o->click();
    EXPECT_EQ(o->text(), "-");
    // The third click leaves bit 2 set, which Exit writes as SPD0004.
    o->click();
    EXPECT_EQ(sent().size(), 33u);  // SS and the reads only, until Exit
    mark_sent();
  });
  Lines expected = pattern_keys(32, "0000");
  expected[0] = "SPA0001";
  expected[1] = "SPB0001";
  expected[3] = "SPD0004";
  EXPECT_EQ(sent_since(), expected);
}

TEST_F(Patterns, CaptionsFollowTheStateMachine) {
  struct Case {
    const char* ss;
    const char* definitions;
    const char* outputs;
    const char* output_word;
  } cases[] = {{"0000", "Pattern Definitions", "Pattern Outputs", "Pattern"},
               {"2000", "Define Patterns", "State Outputs", "State"}};
  for (const Case& c : cases) {
    // Set before the dialog is built, which reads SS as it loads. The second case differs from the
    // first in bit 13 alone.
    unit().set_param("SS", c.ss);
    frm_patt w;
    run(w, [&] {
      EXPECT_EQ(w.windowTitle(), "System Logic I/O");
      EXPECT_EQ(w.fr_pd->title(), c.definitions);
      EXPECT_EQ(w.fr_po->title(), c.outputs);
      for (int k = 0; k < 8; ++k) {
        const std::string n = std::to_string(k + 1);
        EXPECT_EQ(w.lb_pd[static_cast<size_t>(k)]->text().toStdString(), "Pattern" + n);
        // Each pattern has two output labels, the matched one at 2k and the "Not" one after it:
        // pattern 3 uses labels 4 and 5.
        EXPECT_EQ(w.lb_po[static_cast<size_t>(2 * k)]->text().toStdString(), c.output_word + n + " OUT");
        EXPECT_EQ(w.lb_po[static_cast<size_t>(2 * k + 1)]->text().toStdString(),
                  "Not " + std::string(c.output_word) + n + " OUT");
      }
      EXPECT_EQ(w.lb_patdef[2]->text(), "Logic Inputs");
      EXPECT_EQ(w.lb_patout.size(), 2u);
    });
  }
}

TEST_F(Patterns, EightPatternsRunUpToTheGraveAccent) {
  frm_patt w;
  run(w, [&] {
    mark_sent();
    w.btn_exit->press();
  });
  Lines last_eight(sent_since());
  // Also guards the erase below, which needs at least eight lines.
  ASSERT_EQ(last_eight.size(), 32u);
  last_eight.erase(last_eight.begin(), last_eight.end() - 8);
  // The words of patterns 7 and 8. After Z come the next character codes up to 96, which is 'A' +
  // 31.
  EXPECT_EQ(last_eight,
            (Lines{"SPY0000", "SPZ0000", "SP[0000", "SP\\0000", "SP]0000", "SP^0000", "SP_0000", "SP`0000"}));
}

// A refused word: Retry/Cancel, Cancel, and the words after it still go.
TEST_F(Patterns, ARefusedWordIsSkippedAfterCancel) {
  frm_patt w;
  run(w, [&] {
    // Added after loading, so that the single fault meets the write of SPB and not its read.
    line.add_fault(sim::Fault(sim::FaultKind::error).for_unit('A').for_key("SPB").with_text("ERR").times(1));
    ScriptedBoxes boxes;
    boxes.answer("SPB0000", platform::kCancel);
    mark_sent();
    w.btn_exit->press();
    EXPECT_EQ(boxes.shown().size(), 1u);
  });
  // SPB0000 appears once: Cancel does not send it again, and SPC onwards follows as usual.
  EXPECT_EQ(sent_since(), pattern_keys(32, "0000"));
}

// While the Edit menus are locked Exit writes nothing and closes; nothing
// but Exit closes the window.
TEST_F(Patterns, LockedExitWritesNothingAndOnlyExitCloses) {
  // The unlocked pass has to come first, because the lock set in the second is not lifted within
  // the loop.
  for (bool locked : {false, true}) {
    if (locked) lock();
    line.clear_trace();
    frm_patt w;
    run(w, [&] {
      for (auto* b : w.btn_pd) EXPECT_EQ(b->isEnabled(), !locked);
      for (auto* b : w.btn_po) EXPECT_EQ(b->isEnabled(), !locked);
      // Neither the window's close nor Escape may unload the dialog; the check after both covers
      // them together.
      w.close();
      QTest::keyClick(&w, Qt::Key_Escape);
      EXPECT_TRUE(w.is_loaded());
      mark_sent();
      w.btn_exit->press();
      EXPECT_FALSE(w.is_loaded());
    });
    EXPECT_EQ(sent_since().size(), locked ? 0u : 32u) << locked;
  }
}

TEST_F(Patterns, LayoutByItsTwipsConstants) {
  frm_patt w;
  run(w, [&] {
    const double px = library::twips_per_pixel(), m = library::layout_margin();
    auto left = [](QWidget* b) { return library::left(b); };
    EXPECT_NEAR(left(w.btn_pd[0]), library::left(w.lb_pd[0]) + library::width(w.lb_pd[0]) + m, px);
    EXPECT_NEAR(left(w.btn_pd[12]) - left(w.btn_pd[11]), 360, px);
    EXPECT_NEAR(left(w.btn_po[0]), left(w.btn_pd[0]), px);
    EXPECT_NEAR(library::top(w.lb_pd[1]) - library::top(w.lb_pd[0]), 300, px);
    // The two output rows of a pattern lie 240 apart and the next pattern starts 300 further on,
    // so a pattern takes 540 in all.
    EXPECT_NEAR(library::top(w.lb_po[1]) - library::top(w.lb_po[0]), 240, px);
    EXPECT_NEAR(library::top(w.lb_po[2]) - library::top(w.lb_po[1]), 300, px);
    EXPECT_NEAR(library::left(w.lb_patdef[2]), left(w.btn_pd[12]) - 240, px);
    // Label 7 belongs to the last of eight patterns, so the column numbers stand directly below
    // the final row.
    EXPECT_NEAR(library::top(w.lb_input_io_line_number[0]), library::top(w.lb_pd[7]) + 240, px);
    EXPECT_NEAR(library::top(w.lb_output_io_line_number[0]), library::top(w.lb_po[15]) + 240, px);
    EXPECT_NEAR(library::height(w.fr_pd), library::top(w.lb_input_io_line_number[0]) + 240 + m, px);
    EXPECT_NEAR(library::top(w.fr_po), library::top(w.fr_pd) + library::height(w.fr_pd), px);
    EXPECT_NEAR(library::scale_width(&w), library::left(w.fr_pd) + library::width(w.fr_pd) + m, px);
    EXPECT_NEAR(library::scale_height(&w), library::top(w.fr_po) + library::height(w.fr_po) + m, px);
    EXPECT_NEAR(library::left(w.btn_exit) + library::width(w.btn_exit), library::scale_width(&w) - m, px);
    EXPECT_NEAR(library::top(w.btn_exit) + library::height(w.btn_exit), library::scale_height(&w) - m, px);
    // The tab order wraps from Exit to the first definition button, runs through all 128 of them
    // and goes on to the outputs.
    EXPECT_EQ(next_tab(w.btn_exit), w.btn_pd[0]);
    EXPECT_EQ(next_tab(w.btn_pd[8 * 16 - 1]), w.btn_po[0]);
  });
}

}  // namespace
}  // namespace dialogs
