// The calculated channel dialog against the simulator (channel 3 of unit
// "A" is calculated; its type is "User Defined" and its string "A").
#include <gtest/gtest.h>

#include "dialogs/frm_calc.h"
#include "library/colour.h"
#include "library/layout_kit.h"
#include "sim/fault.h"
#include "tests/dialogs/dialog_fixture.h"
#include "tests/support/gestures.h"
#include "tests/support/scripted_boxes.h"
#include "tests/support/scripted_messages.h"

namespace dialogs {
namespace {

using Lines = std::vector<std::string>;
using zelm_test::ScriptedBoxes;
using zelm_test::ScriptedMessages;

QStringList entries(const QListWidget* list) {
  QStringList texts;
  for (int i = 0; i < list->count(); ++i) texts << list->item(i)->text();
  return texts;
}

// Writes each character as two hex digits and fills up with zeros to 24, that is 12 bytes: "12+"
// becomes "31322B" and 18 zeros. The text must not exceed 12 characters, or the fill length would
// wrap around.
std::string record_of(const std::string& rpn) {
  std::string hex;
  for (char c : rpn) {
    static const char* digits = "0123456789ABCDEF";
    hex += digits[(c >> 4) & 15];
    hex += digits[c & 15];
  }
  return hex + std::string(24 - hex.size(), '0');
}

// Tests set up the unit, select channel 3, build the dialog and check it inside run(), while it is
// open. sent_since() lists the commands since the last mark or the last such call, so successive
// checks see only what is new.
class Calculation : public zelm_test::DialogFixture {
 protected:
  // The recompute step answers after a short delay, well inside its time-out.
  void SetUp() override {
    DialogFixture::SetUp();
    unit().set_cal_delay_ms(20);
  }
  sim::Unit& unit() { return line.unit('A'); }
  // The link connects again so that its cached types and version follow.
  void reconnect(const std::string& identity = "Model Z32A v7.5") {
    unit().set_identity(identity);
    zlink::disconnect_instrument();
    connect();
  }
  // The value is in blue, green, red order, so its lowest byte is the red part.
  const QColor red = library::bgr_colour(0x0000FF);
};

// A code is the formula's place in the full list, not its row in the shortened one: without
// channel 1, row 0 is "CH2/A" with code 10. Formulas using both channels go as soon as either is
// missing, while "User Defined" (26) stays.
TEST(CalcTypes, FormulasOfAChannelWithoutAModuleAreLeftOut) {
  struct Case {
    bool none_1, none_2;
    std::vector<std::string> names;
    std::vector<int16_t> codes;
  } cases[] = {
      {true,
       false,
       {"CH2/A", "(CH2^2)/A", "Sqrt(CH2)/A", "CH2*A", "(CH2^2)*A", "Sqrt(CH2)*A", "User Defined"},
       {10, 11, 12, 23, 24, 25, 26}},
      {false,
       true,
       {"CH1/A", "(CH1^2)/A", "Sqrt(CH1)/A", "CH1*A", "(CH1^2)*A", "Sqrt(CH1)*A", "User Defined"},
       {7, 8, 9, 20, 21, 22, 26}},
      {true, true, {"User Defined"}, {26}},
  };
  for (const Case& c : cases) {
    CalcTypeList list = calc_type_list(c.none_1, c.none_2);
    EXPECT_EQ(list.names, c.names);
    // The code table is compared to its full length: the slots behind the last name must hold -1,
    // so that a leftover code cannot match a row.
    for (size_t i = 0; i < list.codes.size(); ++i) EXPECT_EQ(list.codes[i], i < c.codes.size() ? c.codes[i] : -1) << i;
  }
  CalcTypeList all = calc_type_list(false, false);
  ASSERT_EQ(all.names.size(), 27u);
  EXPECT_EQ(all.names[0], "(CH1*CH2)/A");
  EXPECT_EQ(all.names[13], "(CH1*CH2)*A");
  EXPECT_EQ(all.names[25], "Sqrt(CH2)*A");
  // With both channels present, row and code are the same number.
  for (int16_t k = 0; k < 27; ++k) EXPECT_EQ(all.codes[static_cast<size_t>(k)], k);
}

// The check follows the stack depth: operands add a value, + - * / need two and leave one, and D
// needs one and adds one. Five levels are allowed, so "1DDDD" passes and "1111DD" fails. A string
// may leave several values ("12") but may hold at most 11 characters: "12+3+A*B-C/" just fits, and
// one more "n" is refused.
TEST(RpnString, ValidityByStackDepthLengthAndFirmware) {
  struct Case {
    const char* text;
    const char* version;
    bool valid;
  } cases[] = {
      {"", "7.5", true},
      {"12", "7.5", true},
      {"1+", "7.5", false},
      {"n", "7.5", false},
      {"D", "7.5", false},
      {"1D", "7.5", true},
      {"11111D", "7.5", false},
      {"111111", "7.5", false},
      {"123AB", "7.5", true},
      {"1111DD", "7.5", false},
      {"1DDDD", "7.5", true},
      {"12+3+A*B-C/", "7.5", true},
      {"12+3+A*B-C/n", "7.5", false},
      {"1c", "3.9", true},
      {"1c", "3.5", false},
      {"c", "3.9", true},
      {"1a", "6.3", false},
      {"1a", "6.4", true},
      {"a", "6.4", false},
      {"1nrq", "3.5", true},
      {"1 2+", "7.5", false},
      {"12+", "10.05", true},
      {"1x2m+", "10.05", true},
      {"EIL**", "3.5", true},
  };
  // The same text can pass or fail by version, because a character outside the version's set makes
  // it invalid: "1a" fails on 6.3 and passes on 6.4.
  for (const Case& c : cases)
    EXPECT_EQ(rpn_is_valid(c.text, rpn_allowed_characters(c.version)), c.valid) << c.text << " on " << c.version;
}

// "10.05" must count as newer than "6.4", although compared as text it would sort before it. An
// empty version falls back to the smallest set.
TEST(RpnKeys, LinesByFirmware) {
  struct Case {
    const char* version;
    size_t lines;
    const char* allowed;
  } cases[] = {{"3.5", 17, "+-*/ABCDEIL123nrq"},         {"3.9", 22, "+-*/ABCDEIL123nrqcxmht"},
               {"6.3", 22, "+-*/ABCDEIL123nrqcxmht"},    {"6.4", 23, "+-*/ABCDEIL123nrqcxmhta"},
               {"10.05", 23, "+-*/ABCDEIL123nrqcxmhta"}, {"", 17, "+-*/ABCDEIL123nrq"}};
  for (const Case& c : cases) {
    std::vector<std::string> lines = rpn_key_lines(c.version);
    EXPECT_EQ(lines.size(), c.lines) << c.version;
    EXPECT_EQ(lines.front(), "'1' CH1");
    // Newer versions add their keys at the end, so these places hold for each version in the
    // table.
    EXPECT_EQ(lines[16], "'L' IM4");
    if (c.lines > 17) {
      EXPECT_EQ(lines[21], "'t' Tare data");
    }
    if (c.lines > 22) {
      EXPECT_EQ(lines[22], "'a' Absolute Value");
    }
    EXPECT_EQ(rpn_allowed_characters(c.version), c.allowed) << c.version;
  }
}

TEST_F(Calculation, LoadShowsTheTypeTheStringAndTheKeys) {
  struct Case {
    const char* identity;
    int lines;
  } cases[] = {{"Model Z32A v3.5", 17}, {"Model Z32A v6.3", 22}, {"Model Z32+ v3.05", 23}};
  // The model counts as well as the number: "Z32+ v3.05" gets all 23 keys, while "Z32A v3.5" gets
  // 17.
  for (const Case& c : cases) {
    reconnect(c.identity);
    select(3);
    frm_calc w;
    run(w, [&] {
      EXPECT_EQ(w.windowTitle(), "Calibrate CH3: Calculation");
      EXPECT_EQ(w.ls_calc_type->count(), 27);
      EXPECT_EQ(w.ls_calc_type->currentItem()->text(), "User Defined");
      EXPECT_EQ(w.txt_rpn->text(), "A");
      EXPECT_TRUE(w.txt_rpn->isEnabled());
      EXPECT_TRUE(w.lb_rpn->isEnabled());
      EXPECT_EQ(w.lb_rpn->text().split("\r\n").size(), c.lines) << c.identity;
      const double line = library::text_height(&w, "M");
      // The key list is as high as its lines plus half a line, so 17 lines take 17.5 line heights.
      EXPECT_NEAR(library::height(w.lb_rpn), (c.lines + 0.5) * line, library::twips_per_pixel());
      // The type list ends level with the key list, or above it by less than
      // a row: it shows whole rows.
      const double list_bottom = library::top(w.ls_calc_type) + library::height(w.ls_calc_type);
      const double keys_bottom = library::top(w.lb_rpn) + library::height(w.lb_rpn);
      const double row = library::pixels_to_twips(w.ls_calc_type->sizeHintForRow(0));
      EXPECT_LE(list_bottom, keys_bottom + library::twips_per_pixel());
      EXPECT_GT(list_bottom, keys_bottom - row);
      EXPECT_EQ(w.ls_calc_type->viewport()->height() % w.ls_calc_type->sizeHintForRow(0), 0);
      // The window ends one margin below its lowest control.
      const double lowest = std::max(library::top(w.lb_rpn) + library::height(w.lb_rpn),
                                     library::top(w.btn_exit) + library::height(w.btn_exit));
      EXPECT_NEAR(library::scale_height(&w), lowest + library::layout_margin(), library::twips_per_pixel());
    });
    // Loading only reads: no command carries a value, and showing the stored string does not write
    // it back.
    EXPECT_EQ(sent(), (Lines{"FS3", "CF3", "CC3A", "CC3B", "CC3C", "@B3"}));
  }
}

TEST_F(Calculation, ChannelsWithoutAModuleLeaveTheirFormulasOut) {
  struct Case {
    const char* none;
    QStringList first;
  } cases[] = {{"1", {"CH2/A", "(CH2^2)/A"}}, {"2", {"CH1/A", "(CH1^2)/A"}}, {"12", {"User Defined"}}};
  for (const Case& c : cases) {
    unit().set_module_type(1, std::string(c.none).find('1') != std::string::npos ? "NONE" : "RONK");
    unit().set_module_type(2, std::string(c.none).find('2') != std::string::npos ? "NONE" : "WEPI");
    reconnect();
    select(3);
    frm_calc w;
    run(w, [&] {
      QStringList shown = entries(w.ls_calc_type);
      EXPECT_EQ(shown.mid(0, static_cast<int>(c.first.size())), c.first) << c.none;
      // One missing channel leaves six formulas and "User Defined"; with both missing, "User
      // Defined" stands alone.
      EXPECT_EQ(shown.size(), std::string(c.none).size() == 2 ? 1 : 7);
      EXPECT_EQ(w.calc_type_codes.back(), -1);
    });
  }
}

// The type is the first byte of the CF3 word. 0x1E is 30, above the last code 26, and 0 is a
// formula that needs both channels. The list itself stays enabled so that a valid type can still
// be chosen.
TEST_F(Calculation, AStoredTypeWithoutAnEntrySelectsNothing) {
  for (const char* word : {"1E000000", "00000000"}) {  // 30; 0 with channel 2 "NONE"
    unit().set_module_type(2, "NONE");
    reconnect();
    unit().set_param("CF3", word);
    select(3);
    frm_calc w;
    run(w, [&] {
      EXPECT_EQ(w.ls_calc_type->selectedItems().size(), 0) << word;
      EXPECT_FALSE(w.txt_rpn->isEnabled());
      EXPECT_FALSE(w.lb_rpn->isEnabled());
      EXPECT_TRUE(w.ls_calc_type->isEnabled());
    });
  }
}

TEST_F(Calculation, EachValidStateIsWrittenAsItIsTyped) {
  // A record of zeros reads as an empty string, so the typing below starts from nothing.
  unit().set_param("@B3", std::string(24, '0'));
  select(3);
  frm_calc w;
  run(w, [&] {
    EXPECT_EQ(w.txt_rpn->text(), "");
    w.txt_rpn->setFocus(Qt::TabFocusReason);
    mark_sent();
    QTest::keyClicks(w.txt_rpn, "12+");
    // Every keystroke here leaves a valid string, and each time the whole record is written, not
    // just the new character.
    EXPECT_EQ(sent_since(), (Lines{"@B3" + record_of("1"), "@B3" + record_of("12"), "@B3" + record_of("12+")}));
    EXPECT_NE(library::back_colour(w.txt_rpn), red);
    QTest::keyClicks(w.txt_rpn, "+");  // "12++": invalid, red, not written
    EXPECT_EQ(sent_since(), Lines{});
    EXPECT_EQ(library::back_colour(w.txt_rpn), red);
    QTest::keyClick(w.txt_rpn, Qt::Key_Backspace);
    // Becoming valid again writes the record even though the unit already holds the same one.
    EXPECT_EQ(sent_since(), Lines{"@B3" + record_of("12+")});
    EXPECT_EQ(library::back_colour(w.txt_rpn), QApplication::palette().color(QPalette::Base));
  });
  EXPECT_EQ(unit().param("@B3"), record_of("12+"));
}

TEST_F(Calculation, ARefusedCharacterIsDroppedWithABeep) {
  for (const char* identity : {"Model Z32A v3.5", "Model Z32A v3.9"}) {
    reconnect(identity);
    unit().set_param("@B3", std::string(24, '0'));
    select(3);
    frm_calc w;
    run(w, [&] {
      ScriptedBoxes boxes;
      w.txt_rpn->setFocus(Qt::TabFocusReason);
      QTest::keyClicks(w.txt_rpn, "1c");
      // 'c' is missing from the 3.5 set but present in the 3.9 set, and 'Z' is in neither. beeps()
      // is a running total, so the old firmware reaches 2 where the newer one reaches 1.
      const bool old = std::string(identity).find("3.5") != std::string::npos;
      EXPECT_EQ(w.txt_rpn->text(), old ? "1" : "1c") << identity;
      EXPECT_EQ(boxes.beeps(), old ? 1 : 0);
      QTest::keyClicks(w.txt_rpn, "Z");
      EXPECT_EQ(boxes.beeps(), old ? 2 : 1);
      QTest::keyClick(w.txt_rpn, Qt::Key_Backspace);  // control keys pass
      EXPECT_EQ(w.txt_rpn->text(), old ? "" : "1");
    });
  }
}

TEST_F(Calculation, LeavingAnInvalidStringIsRefused) {
  select(3);
  frm_calc w;
  run(w, [&] {
    w.txt_rpn->setFocus(Qt::TabFocusReason);
    // The selection makes the typing replace the loaded "A". "1" is valid and written; "1+" lacks
    // an operand and is not.
    w.txt_rpn->selectAll();
    QTest::keyClicks(w.txt_rpn, "1+");
    ScriptedBoxes boxes;
    ScriptedMessages messages;
    messages.answer("Invalid RPN String -- Please correct", 0);
    mark_sent();
    w.ls_calc_type->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].style, 16);
    EXPECT_EQ(messages.shown()[0].buttons, "OK");
    EXPECT_EQ(messages.shown()[0].font_name, "Courier New");
    EXPECT_EQ(boxes.beeps(), 1);
    // Focus comes back to the box, so the user cannot move on with an invalid string, and the
    // refusal itself sends nothing.
    EXPECT_TRUE(w.txt_rpn->hasFocus());
    EXPECT_EQ(sent_since(), Lines{});
    QTest::keyClick(w.txt_rpn, Qt::Key_Backspace);  // "1" again, so that leaving passes
  });
  EXPECT_EQ(unit().param("@B3"), record_of("1"));
}

TEST_F(Calculation, ChoosingUserDefinedWritesTheTypeTheStringAndReadsItBack) {
  unit().set_param("CF3", "00000000");
  select(3);
  frm_calc w;
  run(w, [&] {
    EXPECT_FALSE(w.txt_rpn->isEnabled());
    mark_sent();
    w.ls_calc_type->setCurrentRow(26);
    // Type 26 is 0x1A, the first byte of the CF3 word. The string goes out next, CL3A recomputes,
    // and "@B3" reads the record back. Showing that reply counts as a change of the text, so a
    // valid string is written once more.
    EXPECT_EQ(sent_since(), (Lines{"CF31A000000", "@B3" + record_of("A"), "CL3A", "@B3", "@B3" + record_of("A")}));
    EXPECT_TRUE(w.txt_rpn->isEnabled());
    EXPECT_TRUE(w.lb_rpn->isEnabled());
    w.ls_calc_type->setCurrentRow(13);
    // Type 13 is 0x0D. The same sequence runs when "User Defined" is left: the string is still
    // written, although its box is then disabled.
    EXPECT_EQ(sent_since(), (Lines{"CF30D000000", "@B3" + record_of("A"), "CL3A", "@B3", "@B3" + record_of("A")}));
    EXPECT_FALSE(w.txt_rpn->isEnabled());
  });
}

// An invalid string (here one of 12 characters, which would leave the record
// without its end) never reaches the instrument: the type change skips it
// and shows the instrument's string.
TEST_F(Calculation, ATypeChangeDoesNotWriteAnInvalidString) {
  select(3);
  frm_calc w;
  run(w, [&] {
    w.txt_rpn->selectAll();
    w.txt_rpn->insert("123456789012");  // as a paste puts it in
    EXPECT_EQ(library::back_colour(w.txt_rpn), red);
    mark_sent();
    w.ls_calc_type->setCurrentRow(0);
    // The "@B3" write that normally comes between the type and CL3A is absent. The one at the end
    // carries "A", the string just read back.
    EXPECT_EQ(sent_since(), (Lines{"CF300000000", "CL3A", "@B3", "@B3" + record_of("A")}));
    EXPECT_EQ(w.txt_rpn->text(), "A");
    EXPECT_NE(library::back_colour(w.txt_rpn), red);
  });
}

// A refused "@B" read kept by Ignore, at load and at the type change's read
// back: the box shows the reply as it arrived and the dialog goes on without
// writing it.
TEST_F(Calculation, ARecordReplyThatIsNoRecordIsShownAsItArrived) {
  select(3);
  // The fault makes reads of the record answer "!E", which is not hex. One Ignore is needed for
  // the load and one for the read after the type change.
  line.add_fault(sim::Fault(sim::FaultKind::error).for_unit('A').for_key("@B3").with_text("!E"));
  ScriptedBoxes boxes;
  boxes.answer("", platform::kIgnore).answer("", platform::kIgnore);
  frm_calc w;
  run(w, [&] {
    EXPECT_EQ(w.txt_rpn->text(), "!E");
    mark_sent();
    zelm_test::click_entry(w.ls_calc_type, 0);
    // The three "@B3" entries are tries of the same read before the box asks. None carries a
    // value, because "!E" is no valid string and so is not written before or after the read.
    EXPECT_EQ(sent_since(), (Lines{"CF300000000", "CL3A", "@B3", "@B3", "@B3"}));
    EXPECT_EQ(w.txt_rpn->text(), "!E");
    EXPECT_EQ(library::back_colour(w.txt_rpn), red);  // checked as typed: no valid string
    EXPECT_TRUE(w.is_loaded());
  });
  EXPECT_EQ(boxes.shown().size(), 2u);
  EXPECT_EQ(unit().param("CF3"), "00000000");
}

TEST_F(Calculation, FullScaleRecomputesAndConstantsDoNot) {
  select(3);
  frm_calc w;
  run(w, [&] {
    mark_sent();
    enter(w.txt_fs, "250.0", w.txt_input[0]);
    enter(w.txt_input[0], "-1.5", w.txt_input[1]);
    enter(w.txt_input[1], "1e3", w.txt_input[2]);
    enter(w.txt_input[2], "0", w.txt_fs);
    // Only the full scale is followed by CL3A. Numbers are sent in their short form and not as
    // typed: "250.0" goes out as 250 and "1e3" as 1000.
    EXPECT_EQ(sent_since(), (Lines{"FS3250", "CL3A", "CC3A-1.5", "CC3B1000", "CC3C0"}));
    ScriptedBoxes boxes;
    boxes.answer("Number must be > 0", platform::kOk);
    enter(w.txt_fs, "-1", w.btn_next);
    EXPECT_EQ(sent_since(), Lines{});
    EXPECT_EQ(boxes.shown().size(), 1u);
    // Puts an acceptable number back in place of the refused -1 before the dialog closes.
    w.txt_fs->setText("250");
  });
}

TEST_F(Calculation, LockedShowsEverythingAndWritesNothing) {
  lock();
  select(3);
  frm_calc w;
  run(w, [&] {
    for (QWidget* c :
         std::initializer_list<QWidget*>{w.ls_calc_type, w.txt_rpn, w.lb_rpn, w.txt_fs, w.txt_input[0], w.txt_input[2]})
      EXPECT_FALSE(c->isEnabled());
    EXPECT_EQ(w.txt_rpn->text(), "A");
    EXPECT_EQ(w.ls_calc_type->currentItem()->text(), "User Defined");
    // setText() raises the change signal even on a disabled box, so the lock itself has to hold
    // back this write.
    w.txt_rpn->setText("12");  // by the code: a valid string, not written
    w.btn_next->press();
  });
  // The complete trace equals the reads of a normal load, so neither the changed text nor the
  // press of the next button wrote anything.
  EXPECT_EQ(sent(), (Lines{"FS3", "CF3", "CC3A", "CC3B", "CC3C", "@B3"}));
  EXPECT_EQ(dialogs::next_channel_requested, 1);
}

}  // namespace
}  // namespace dialogs
