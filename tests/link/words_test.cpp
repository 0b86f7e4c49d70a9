/*
 * Checks the helpers that pack settings into bit words, unpack them again, and read the text
 * replies and records of the link. The packing tests build a word from flags and shifted fields
 * and compare it with a literal, so a moved or overlapping field shows up at once. Where a layout
 * depends on the module or the firmware version, the same value is tried on both sides of the
 * change. The parsing tests pair accepted texts with near misses, which have to give an empty
 * result and not a partly filled one.
 */
#include "link/words.h"

#include <gtest/gtest.h>

#include "link/numeric.h"

namespace {

using namespace zlink;

TEST(Words, FieldsComposeTheDocumentedWords) {
  namespace lc = limit_control_byte;
  namespace ss = system_options_word;
  namespace kd = key_display_byte;
  EXPECT_EQ(lc::kLatchHigh | field_put(1, lc::kLimitData), 0x12);
  // 4, 2 and 2 are one bit each, so together with the backlight flag they account for the four
  // bits set in 0x0494; no field overlaps another.
  EXPECT_EQ(field_put(4, ss::kPowerUpData) | field_put(2, ss::kPowerUpView) | field_put(2, ss::kPowerUpChannel) |
                ss::kBacklight,
            0x0494);
  EXPECT_EQ(kd::kTareDisabled | field_put(2, kd::kResolution), 0x21);
  EXPECT_EQ(kd::resolution_index(0x21), 2);
  // The resolution is the three bits from bit 4 up: 0x7F shifted right by 4 is 7, and the low bits
  // do not disturb it.
  EXPECT_EQ(kd::resolution_index(0x7F), 7);
}

TEST(Words, AmplifierCalibrationTypeByFirmware) {
  // Above 5.9: filter bits survive, the old top byte is replaced.
  EXPECT_EQ(cal_flags::put_amplifier_cal_type("RONK", 0x07050000, 3, "7.5"), 0x03050000);
  EXPECT_EQ(cal_flags::amplifier_cal_type("RONK", 0x07050000, "7.5"), 7);
  EXPECT_EQ(cal_flags::put_amplifier_cal_type("RONK", 0, 5, "7.5"), 0x05000000);
  // Up to 5.9: load 0x01000000, positive-only 0x02000000, no mV/V flag.
  EXPECT_EQ(cal_flags::put_amplifier_cal_type("RONK", 0x00050000, 3, "5.9"), 0x03050000);
  // In this layout the type is not stored as a number: type 1 sets only the positive-only flag,
  // type 2 only the load flag and type 3 both, which is why 1 and 2 look swapped in the word.
  EXPECT_EQ(cal_flags::put_amplifier_cal_type("RONK", 0, 1, "5.9"), 0x02000000);
  EXPECT_EQ(cal_flags::put_amplifier_cal_type("RONK", 0, 2, "5.9"), 0x01000000);
  // Type 4 has no flag of its own here, so nothing is set.
  EXPECT_EQ(cal_flags::put_amplifier_cal_type("RONK", 0, 4, "5.9"), 0);
  EXPECT_EQ(cal_flags::amplifier_cal_type("RONK", 0x02000000, "5.9"), 1);
  // SOPT: two entries, the load flag always set, the excitation kept.
  EXPECT_EQ(cal_flags::put_amplifier_cal_type("SOPT", 0x10050000, 1, "7.5"), 0x13050000);
  // The same 0x03 that means type 3 for "RONK" at 5.9 is type 1 here, because the load flag says
  // nothing about the type. The module must therefore be known before the word is read.
  EXPECT_EQ(cal_flags::amplifier_cal_type("SOPT", 0x13050000, "7.5"), 1);
  // The mV/V types only where the layout has the mV/V bit.
  struct Count {
    const char* module;
    const char* version;
    int types;
  } counts[] = {{"SOPT", "7.5", 2}, {"SOPT", "5.4", 2}, {"ROMB", "7.5", 4}, {"RONK", "7.5", 6},
                {"RONT", "6.0", 6}, {"RONK", "5.9", 4}, {"RONT", "5.4", 4}, {"PEXO", "5.4", 4}};
  for (const Count& c : counts)
    EXPECT_EQ(cal_flags::amplifier_cal_type_count(c.module, c.version), c.types) << c.module << " " << c.version;
  EXPECT_STREQ(cal_flags::amplifier_cal_type_names("ROMK")[0], "Remote-Pos/Neg Calibration");
  EXPECT_STREQ(cal_flags::amplifier_cal_type_names("RONT")[5], "mV/V-Positive Calibration");
}

TEST(Words, OtherModuleFlags) {
  namespace cf = cal_flags;
  // The old word is masked first because OR cannot clear bits: without the mask the old 0x0F in
  // the top byte would swallow the new 0x02.
  int32_t fomy = (0x0F0A12FF & cf::kFomyKept) | field_put(2, cf::kFomyInputType) | cf::kFomyInverted;
  EXPECT_EQ(fomy, 0x020A02FF);
  // The values hold seven set bits in all, and so does 0x11278000, so none of the fields overlap.
  // The two zero fields add nothing and are there for completeness.
  int32_t wepi = field_put(3, cf::kWepiCountMode) | field_put(1, cf::kWepiCountEdge) |
                 field_put(2, cf::kWepiResetSignal) | field_put(0, cf::kWepiResetArm) |
                 field_put(1, cf::kWepiResetPosition) | field_put(1, cf::kWepiSoftwareReset) |
                 field_put(1, cf::kWepiType) | field_put(0, cf::kWepiDirection);
  EXPECT_EQ(wepi, 0x11278000);
  // 0x1A in the top byte is 26, the last index that has a name; 27 gives an empty name below.
  EXPECT_EQ(field_get(0x1A000000, cf::kCalcType), cf::kCalcUserDefined);
  EXPECT_EQ(cf::calc_type_name(0), "(CH1*CH2)/A");
  EXPECT_EQ(cf::calc_type_name(25), "Sqrt(CH2)*A");
  EXPECT_EQ(cf::calc_type_name(26), "User Defined");
  EXPECT_EQ(cf::calc_type_name(27), "");
}

TEST(Words, PatternsAndRows) {
  EXPECT_EQ(pattern_word::word_count("4.186"), 32);
  EXPECT_EQ(pattern_word::word_count("4.0"), 12);
  // Versions are compared as numbers: as text "10.1" would sort before "4.0" and get the 12 words
  // of old firmware.
  EXPECT_EQ(pattern_word::word_count("10.1"), 32);
  EXPECT_EQ(pattern_word::word_letter(1, 0), 'E');
  EXPECT_EQ(pattern_word::word_letter(1, 3), 'H');
  // Letters run on from "A" by 4 * pattern + word: 4 * 7 + 3 is 31, and "A" (65) + 31 is 96, the
  // backquote. They pass "Z" and go on through the punctuation.
  EXPECT_EQ(pattern_word::word_letter(7, 3), '`');
  // "SPA4000" / "SPB4000": pattern 1 matches when logic input 3 is on.
  EXPECT_EQ(pattern_word::bit_state(0x4000, 0x4000, 14), '1');
  // Bit 13 is clear in the second word, the care mask, so its value in the first does not matter
  // and it shows as "-".
  EXPECT_EQ(pattern_word::bit_state(0x4000, 0x4000, 13), '-');
  EXPECT_EQ(pattern_word::bit_state(0x0000, 0x0001, 0), '0');
  int32_t match = 0, care = 0;
  // The leftmost character is bit 0. "1" sets bits 0 and 15 in both words, while "0" sets bit 1 in
  // the care mask only, giving 0x8001 and 0x8003.
  pattern_word::words_from_states("10-------------1", match, care);
  EXPECT_EQ(match, 0x8001);
  EXPECT_EQ(care, 0x8003);
  EXPECT_EQ(input_action_row::row_count("CALC"), 8);
  EXPECT_EQ(input_action_row::row_count("WEPI"), 11);
  EXPECT_EQ(input_action_row::row_count("RONK"), 10);
  // The file holds 10 rows for "CALC" although row_count gives 8, so the two counts must not be
  // swapped.
  EXPECT_EQ(input_action_row::file_row_count("CALC"), 10);
  EXPECT_EQ(input_action_row::file_row_count("WEPI"), 11);
}

TEST(Words, StatusLamps) {
  using channel_status_byte::Lamp;
  using channel_status_byte::lamp;
  // Lamp 0 is yellow on 0x04 alone and red once 0x08 joins it. Lamp 2 does the same with 0x01 and
  // 0x40, so each lamp has its own pair of bits.
  EXPECT_EQ(lamp(0x0C, 0), Lamp::red);
  EXPECT_EQ(lamp(0x04, 0), Lamp::yellow);
  EXPECT_EQ(lamp(0x41, 2), Lamp::red);
  EXPECT_EQ(lamp(0x01, 2), Lamp::yellow);
  EXPECT_EQ(lamp(0x02, 1), Lamp::green);
  EXPECT_EQ(lamp(0x80, 0), Lamp::white);
  auto st = channel_status_byte::parse("00,82,0C");
  ASSERT_TRUE(st);
  EXPECT_EQ((*st)[1], 0x82);
  EXPECT_EQ((*st)[2], 0x0C);
  // A status is exactly three fields of two hex digits each; a short, long or extra field refuses
  // the whole text.
  for (const char* bad : {"", "00,00", "00,00,0", "00,00,0G", "00,00,00,00", "000,00,00"})
    EXPECT_FALSE(channel_status_byte::parse(bad)) << bad;
  EXPECT_FALSE(channel_status_byte::shows_test_mode("00,00,00"));
  EXPECT_TRUE(channel_status_byte::shows_test_mode("00,01,00"));
}

TEST(Words, ReadingReplies) {
  // The counter is hexadecimal and takes up to eight digits, so the largest one needs all 32 bits
  // unsigned. The three values stay as text, which keeps the trailing zeros of "50.000".
  auto d = parse_current_data("FFFFFFFF,1.2345,-0.0012,50.000");
  ASSERT_TRUE(d);
  EXPECT_EQ(d->counter, 4294967295u);
  EXPECT_EQ(d->values[2], "50.000");
  EXPECT_EQ(parse_current_data("1E240,a,b,c")->counter, 0x1E240u);
  for (const char* bad : {"", "0001E240,1,2", "0001E240,1,2,3,4", "123456789,1,2,3", "XYZ,1,2,3", ",1,2,3"})
    EXPECT_FALSE(parse_current_data(bad)) << bad;
  auto sc = parse_scale_pair("0.1,0.25");
  ASSERT_TRUE(sc);
  // The first factor applies to positive readings and the second to negative ones: 10 * 0.1 is 1
  // and -4 * 0.25 is -1.
  EXPECT_DOUBLE_EQ(sc->scale(10), 1.0);
  EXPECT_DOUBLE_EQ(sc->scale(-4), -1.0);
  EXPECT_FALSE(parse_scale_pair("0.1"));
  EXPECT_FALSE(parse_scale_pair("0.1,x"));
}

TEST(Words, ModulesAndRecords) {
  EXPECT_EQ(module_title("CALC"), "Calculation");
  EXPECT_EQ(module_title("NONE"), "Unknown Model Id");
  EXPECT_EQ(module_title("RUXE"), "DC Current Amplifier (Model RUXE)");
  EXPECT_TRUE(is_amplifier("SOPT"));
  EXPECT_FALSE(is_amplifier("RUXE"));
  EXPECT_EQ(record::module_record_format("RONK", true), "ffsss");
  EXPECT_EQ(record::module_record_format("SOPT", true), "fssss");
  EXPECT_EQ(record::module_record_format("PEXO", false), "fssss");
  EXPECT_EQ(record::module_record_format("RUXE", true), "ffsss");
  EXPECT_EQ(record::module_record_format("WEPI", false), "");
  EXPECT_EQ(record::module_record_names("SOPT", false)[4], "Cal Flags Copy");
  EXPECT_EQ(record::module_record_names("ROMB", false)[4], "");
  EXPECT_EQ(record::module_record_names("RUXE", false)[3], "GGain");
  EXPECT_EQ(record::analog_output_channel("02"), 2);
  // In the 20-digit form the channel is the pair "02" after the first 16 digits, not the last
  // pair. The 18-digit text below is refused although it has that pair.
  EXPECT_EQ(record::analog_output_channel("00000000412000000201"), 2);
  EXPECT_EQ(record::analog_output_channel("0"), std::nullopt);
  EXPECT_EQ(record::analog_output_channel("0G"), std::nullopt);
  EXPECT_EQ(record::analog_output_channel("000000004120000002"), std::nullopt);
  // Each character becomes two hex digits ("A" is 41), filled up with zeros to 24 digits. Reading
  // back drops zero bytes and spaces at the end, and refuses an odd length, a bad digit or an
  // empty record.
  EXPECT_EQ(record::rpn_record("A"), "410000000000000000000000");
  EXPECT_EQ(record::rpn_from_record("410000000000000000000000"), "A");
  EXPECT_EQ(record::rpn_from_record("41422020"), "AB");
  EXPECT_EQ(record::rpn_from_record("4G"), std::nullopt);
  EXPECT_EQ(record::rpn_from_record("!E"), std::nullopt);
  EXPECT_EQ(record::rpn_from_record("414"), std::nullopt);
  EXPECT_EQ(record::rpn_from_record(""), std::nullopt);
}

}  // namespace
