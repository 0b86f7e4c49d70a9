/*
 * Checks conversions between numbers, text and hexadecimal digits, and the record decoder built
 * around them. The decoder walks a format string item by item, takes the digits each item needs
 * from the record and appends the result as decimal or plain text. A program-wide switch reverses
 * the byte order of multi-byte fields, so tests that turn it on must turn it off again. Malformed
 * input shows a message and ends the program instead of returning an error.
 */
#include "library/hexstr.h"

#include <gtest/gtest.h>

#include <cmath>

#include "library/files.h"
#include "tests/support/scripted_boxes.h"
#include "tests/support/temp_env.h"

namespace {

using namespace library;

// Leaves the byte swap off for the next test whatever happens.
struct SwapGuard {
  explicit SwapGuard(bool on) { set_hex_byte_swap(on); }
  // Sets the switch to off and does not restore an earlier state, so an inner guard would also end
  // the swap of an outer one.
  ~SwapGuard() { set_hex_byte_swap(false); }
};

std::vector<std::string> decode(const std::string& format, const std::string& hex) {
  std::vector<std::string> fields;
  decode_hex_record(format, hex, fields);
  return fields;
}

TEST(Hex, ToHexAndBack) {
  EXPECT_EQ(to_hex(255, 4), "00FF");
  EXPECT_EQ(to_hex(-1, 4), "FFFF");
  // Digits beyond the requested width are cut from the left, so the width is exact for large and
  // negative numbers, not just a minimum.
  EXPECT_EQ(to_hex(0x12345, 4), "2345");
  EXPECT_EQ(to_hex(0, 2), "00");
  EXPECT_EQ(to_hex(1, 20), "00000000000000001");  // at most 16 zeros are added
  EXPECT_EQ(to_hex(-1, 8), "FFFFFFFF");
  EXPECT_EQ(hex_to_long("FFFFFFFF"), -1);
  EXPECT_EQ(hex_to_long("7fffffff"), 2147483647);
  EXPECT_EQ(hex_to_long("1F"), 31);
  // The result is a floating-point number because 4294967295 does not fit a signed 32-bit integer;
  // the same digits give -1 through hex_to_long.
  EXPECT_DOUBLE_EQ(hex_to_ulong("FFFFFFFF"), 4294967295.0);
  EXPECT_EQ(hex_to_int("FFFF"), -1);
  EXPECT_EQ(hex_to_int("FF"), 255);
  // The count is in characters: two missing ones are filled with zero bytes. The separator goes in
  // front of each byte, the first included.
  EXPECT_EQ(text_to_hex("AB", 4, ""), "41420000");
  EXPECT_EQ(text_to_hex("AB", 2, " "), " 41 42");
  // A plain char may be signed, so this byte must not be sign-extended to FFFFFFE9.
  EXPECT_EQ(text_to_hex("\xe9", 1, ""), "E9");
  EXPECT_FALSE(is_hex_text(""));
  EXPECT_TRUE(is_hex_text("0aF9"));
  EXPECT_FALSE(is_hex_text("0x1F"));
}

TEST(Hex, SingleFromItsBits) {
  EXPECT_EQ(hex_to_single("3F800000"), 1.0f);
  // The sign bit is set, the exponent field is 128 and the fraction is 0, which gives -1 x
  // 2^(128-127) = -2.
  EXPECT_EQ(hex_to_single("C0000000"), -2.0f);
  EXPECT_EQ(hex_to_single("00000000"), 0.0f);
  EXPECT_EQ(hex_to_single("7F800000"), std::ldexp(1.0f, 127)) << "no infinity";
  EXPECT_TRUE(std::isfinite(hex_to_single("FFFFFFFF")));
  // With an exponent field of 0 the leading one is still assumed, giving -1 x 2^(0-127). Only the
  // all-zero pattern is expected to yield zero.
  EXPECT_EQ(hex_to_single("80000000"), -std::ldexp(1.0f, -127)) << "no minus zero";
}

TEST(Hex, AsciiStopsOrKeeps) {
  // The third byte is zero. Without the flag the text ends there; with it a question mark takes
  // that place and decoding goes on.
  EXPECT_EQ(hex_to_ascii("4142004344", false), "AB");
  EXPECT_EQ(hex_to_ascii("4142004344", true), "AB?CD");
  EXPECT_EQ(hex_to_ascii("414", false), "A") << "a final odd digit is ignored";
}

TEST(Hex, SwapsOnlyWhenSet) {
  EXPECT_EQ(swap_hex32("11223344"), "11223344");
  SwapGuard swap(true);
  EXPECT_EQ(swap_hex32("11223344"), "44332211");
  EXPECT_EQ(swap_hex16("1122"), "2211");
  // Text shorter than the full eight digits has no complete set of bytes to reorder and passes
  // through unchanged.
  EXPECT_EQ(swap_hex32("1F"), "1F");
  EXPECT_EQ(hex_to_long("11223344"), 0x11223344) << "plain conversions never reorder";
}

TEST(HexRecord, FieldsByFormat) {
  const std::string hex64 = "3F800000" "0001" "C0000000" "FFFF" "00000000" "7FFF" "2A" + std::string(26, '9');
  // The seven fields use 38 digits; the 26 nines after them fill the record to 64 and are ignored.
  EXPECT_EQ(decode("fsfsfsb", hex64), (std::vector<std::string>{"1", "1", "-2", "-1", "0", "32767", "42"}));
  std::vector<std::string> fields;
  EXPECT_EQ(decode_hex_record("ffs", "3F800000" "40000000" "0003", fields), 3);
  EXPECT_EQ(decode(" f2 l ", "3F800000" "40400000" "FFFFFFFE"), (std::vector<std::string>{"1", "3", "-2"}));
  // x2 skips the two bytes AABB and the dash skips the one byte CC, and neither adds a field.
  EXPECT_EQ(decode("x2b-b", "AABB" "01" "CC" "02"), (std::vector<std::string>{"1", "2"}));
  // a3 reads six digits as three characters, S2 copies two characters as they stand, and h3 reads
  // three digits as one number, 0x1FF = 511.
  EXPECT_EQ(decode("a3S2h3", "414243" "zz" "1FF"), (std::vector<std::string>{"ABC", "zz", "511"}));
  EXPECT_EQ(decode("l", "1F"), std::vector<std::string>{"31"});
  EXPECT_EQ(decode("f", "40490FDB"), std::vector<std::string>{"3.141593"});
}

TEST(HexRecord, SizeCountsAreUsedOnce) {
  EXPECT_EQ(decode("B4B4", "A5"), (std::vector<std::string>{"10", "5"}));
  // A5 is 10100101 in bits: the top three, 101, give 5 and the other five, 00101, give 5 as well.
  // Bit fields are taken from the high end.
  EXPECT_EQ(decode("B3B5", "A5"), (std::vector<std::string>{"5", "5"}));
  EXPECT_EQ(decode("B12B4", "ABCD"), (std::vector<std::string>{"2748", "13"}));
  // Eight bits use up the byte exactly, so the whole-byte item that follows starts at the next
  // one.
  EXPECT_EQ(decode("B8b", "FF01"), (std::vector<std::string>{"255", "1"}));
  EXPECT_EQ(decode("a2b", "4142" "07"), (std::vector<std::string>{"AB", "7"}));
  EXPECT_EQ(decode("S2S1", "xyz"), (std::vector<std::string>{"xy", "z"}));
  EXPECT_EQ(decode("h2h2", "1FF0"), (std::vector<std::string>{"31", "240"}));
  EXPECT_EQ(decode("a1a2", "41" "4243"), (std::vector<std::string>{"A", "BC"}));
  EXPECT_EQ(decode("S1h1", "q" "F"), (std::vector<std::string>{"q", "15"}));
}

TEST(HexRecord, ByteSwappedFields) {
  SwapGuard swap(true);
  EXPECT_EQ(decode("f", "0000803F"), std::vector<std::string>{"1"});
  EXPECT_EQ(decode("s", "3412"), std::vector<std::string>{"4660"});
  EXPECT_EQ(decode("l", "78563412"), std::vector<std::string>{"305419896"});
  // h fields are reordered too when they have four digits: 3412 becomes 1234, which is 4660.
  EXPECT_EQ(decode("h4", "3412"), std::vector<std::string>{"4660"});
  EXPECT_EQ(decode("b", "12"), std::vector<std::string>{"18"});
  EXPECT_EQ(decode("l", "1F"), std::vector<std::string>{"31"});
}

TEST(HexRecord, TokenizerWalksItems) {
  // These three variables carry the walk from one call to the next. A repeat count such as f2 is
  // handed out as f2 and then f1, while the number after B is a size and yields a single item.
  size_t pos = 0;
  char letter = 0;
  int count = 0;
  std::string seen;
  while (next_format_item(" f2 B12 x", 1, pos, letter, count)) seen += std::string(1, letter) + std::to_string(count) + " ";
  EXPECT_EQ(seen, "f2 f1 B12 x1 ");
}

using HexFatal = zelm_test::TempEnv;

TEST_F(HexFatal, MalformedTextEndsTheProgramAfterItsMessage) {
  const struct {
    std::function<void()> call;
    const char* message;
  } cases[] = {
      {[] { hex_to_long("12G4"); }, "Bad 32-bit Integer Hex Number:\"12G4\"\r\n(Length=4: 31 32 47 34)\r\n"},
      {[] { hex_to_long(""); }, "Bad 32-bit Integer Hex Number:\"\"\r\n(Length=0:)\r\n"},
      {[] { hex_to_long("123456789"); }, "Bad 32-bit Integer Hex Number:\"123456789\""},
      {[] { hex_to_ulong("-1"); }, "Bad Unsigned 32-bit Int Hex Number:\"-1\""},
      {[] { hex_to_int("12345"); }, "Bad 16-bit Integer Hex Number:\"12345\""},
      {[] { hex_to_int(" 1"); }, "Bad 16-bit Integer Hex Number:\" 1\""},
      {[] { decode("f", ""); }, "Bad 32-bit Integer Hex Number:\"\""},
      {[] { decode("fs", "3F800000"); }, "Bad 16-bit Integer Hex Number:\"\""},
      {[] { decode("B4b", "A5"); }, "Bad Bit Mask\r\nFORMAT=B4b\r\nfrmt_pos=3\r\nfmt_ch=b\r\nbit_mask=16\r\nrepeat_count=1"},
      {[] { decode("a", "41"); }, "Need number: format \"a\"!"},
      {[] { decode("B0", "41"); }, "Need number: format \"B\"!"},
      {[] { decode("fq", "3F800000"); }, "Unknown format designator:q"},
  };
  // The trap turns the end of the program into an exception, so that the row can go on to inspect
  // the file. Trap and scripted boxes must both be in place before the call runs.
  for (const auto& c : cases) {
    // A data file open at the time keeps what was written to it.
    const int file = open_file(path("data.csv"), file_mode_output);
    print_line(file, "row", true);
    zelm_test::EndProgramTrap trap;
    zelm_test::ScriptedBoxes boxes;
    boxes.answer(c.message, platform::kOk);
    EXPECT_THROW(c.call(), zelm_test::ProgramEnded) << c.message;
    EXPECT_EQ(zelm_test::read_file(path("data.csv")), "row\r\n");
    EXPECT_TRUE(end_of_file(file)) << "closed by the fatal end";
  }
}

}  // namespace
