/*
 * Checks the number parser and writers and the small text helpers, mostly through tables of inputs
 * and expected results. Positions in text count from 1, and 0 reports a failed search. Several
 * helpers also change their arguments, so the tests look at those as well as at the return value.
 */
#include "library/text_values.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <climits>

#include "library/number_text.h"

namespace {

using namespace library;

TEST(NumberText, GrammarAcceptsPlainDecimalWithExponentOnly) {
  const struct {
    const char* text;
    bool numeric;
    double value;
  } cases[] = {
      {"0", true, 0},          {" -12.5 ", true, -12.5}, {"+.5", true, 0.5},  {"5.", true, 5},
      {"1e3", true, 1000},     {"2.5E-2", true, 0.025},  {"\t7\t", true, 7},  {"", false, 0},
      {" ", false, 0},         {".", false, 0},          {"+", false, 0},     {"1e", false, 0},
      {"1e+", false, 0},       {"inf", false, 0},        {"nan", false, 0},   {"0x1F", false, 0},
      {"1,5", false, 0},       {"1 000", false, 0},      {"--1", false, 0},   {"1.2.3", false, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_numeric(c.text), c.numeric) << c.text;
    // The parser's result is dereferenced, so rows without a number must not reach it.
    if (c.numeric) {
      EXPECT_DOUBLE_EQ(*parse_number(c.text), c.value) << c.text;
    }
  }
  // Overflow is not a parse failure: it gives an infinity with the right sign, and underflow gives
  // zero. The integer setting readers need this to clamp "1e999" to a limit.
  EXPECT_EQ(*parse_number("1e999"), HUGE_VAL);
  EXPECT_EQ(*parse_number("-1e999"), -HUGE_VAL);
  EXPECT_EQ(*parse_number("1e-999"), 0.0);
  EXPECT_EQ(*parse_number("0.0000001e-400"), 0.0);
}

TEST(NumberText, WritesWhatItReadsBack) {
  EXPECT_EQ(number_text(0.1), "0.1");
  EXPECT_EQ(number_text(-5), "-5");
  EXPECT_EQ(number_text(1.5e20), "1.5E+20");
  // Negative zero loses its sign in the text.
  EXPECT_EQ(number_text(-0.0), "0");
  // Seven significant digits are kept for a float.
  EXPECT_EQ(single_text(3.14159265f), "3.141593");
  EXPECT_EQ(single_text(1e-5f), "1E-05");
  // Both sides read the same text, so this compares parse_number with std::stod and does not
  // require v itself to come back exactly.
  for (double v : {0.1, 1.0 / 3, -123456.789, 6.02e23, 1e-300}) EXPECT_EQ(*parse_number(number_text(v)), std::stod(number_text(v)));
}

TEST(TextValues, FlagConversions) {
  EXPECT_EQ(bool_to_bit(-1), 1);
  EXPECT_EQ(bool_to_bit(0), 0);
  // The smallest int32_t has no positive counterpart, so the conversion must not depend on
  // negating it.
  EXPECT_EQ(long_to_bit(INT32_MIN), 1);
  EXPECT_EQ(normalize_bool(5), -1);
  EXPECT_EQ(normalize_bool(0), 0);
  QCheckBox box;
  set_check_box_value(-1, &box);
  EXPECT_EQ(value_if_checked(&box, 8), 8);
  set_check_box_value(0, &box);
  EXPECT_EQ(value_if_checked(&box, 8), 0);
}

// The digit count is shared between the two sides of the point: 123.4 with 5 digits has three
// places before it and two after. A plus sign uses up one place, leaving "+##0.0". The sign of the
// value does not matter, and 999.99999999 already gets the four-place window of 1000.
TEST(TextValues, NumberFormatPatternWindows) {
  const struct {
    double value;
    int digits;
    bool plus;
    const char* pattern;
  } cases[] = {
      {0.5, 5, false, "0.0000"},      {123.4, 5, false, "##0.00"},   {99999, 5, false, "#####0"},
      {1, 6, false, "0.00000"},       {50, 6, false, "#0.0000"},     {5000, 6, false, "###0.00"},
      {100000, 6, false, "######0"},  {-50, 6, false, "#0.0000"},    {999.99999999, 5, false, "###0.0"},
      {0.5, 5, true, "+0.000;-0.000"}, {123.4, 5, true, "+##0.0;-##0.0"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(number_format_pattern(c.value, c.digits, c.plus), c.pattern) << c.value << " " << c.digits;
  for (double v : {0.0, 0.3, 7.0, 1e6, -42.0}) EXPECT_EQ(number_format_pattern(v, 1, false), "#0") << v;
}

TEST(TextValues, SplitText) {
  std::vector<std::string> nine(9, "old");
  EXPECT_EQ(split_text("a,b,c", ",", nine), 3);
  // Slots beyond the returned count keep their old contents, here "old" in the fourth.
  EXPECT_EQ(std::vector<std::string>(nine.begin(), nine.begin() + 4), (std::vector<std::string>{"a", "b", "c", "old"}));
  std::vector<std::string> three(3);
  // Three slots take two pieces, and the second holds the unsplit rest, "b,c". A single slot still
  // receives the whole text.
  EXPECT_EQ(split_text("a,b,c", ",", three), 2);
  EXPECT_EQ(three[0], "a");
  EXPECT_EQ(three[1], "b,c");
  std::vector<std::string> one(1, "x");
  EXPECT_EQ(split_text("a,b", ",", one), 1);
  EXPECT_EQ(one[0], "a,b");
  EXPECT_EQ(split_text("", ",", three), 1);
  EXPECT_EQ(three[0], "");
  EXPECT_EQ(split_text("a,", ",", three), 2);
  EXPECT_EQ(three[1], "");

  std::vector<std::string> eleven(11);
  // An empty separator splits into single characters, with the same limit on pieces: three slots
  // give "a" and "bcd".
  EXPECT_EQ(split_text("abcd", "", eleven), 4);
  EXPECT_EQ(std::vector<std::string>(eleven.begin(), eleven.begin() + 4), (std::vector<std::string>{"a", "b", "c", "d"}));
  EXPECT_EQ(split_text("abcd", "", three), 2);
  EXPECT_EQ(three[0], "a");
  EXPECT_EQ(three[1], "bcd");
  std::vector<std::string> none;
  EXPECT_EQ(split_text("a,b", ",", none), 0);
}

TEST(TextValues, SearchInsertReplaceJoin) {
  EXPECT_EQ(find_nth("aaa", "aa", 1, 1), 1);
  // Matches may overlap, so "aa" is found in "aaa" at 1 and again at 2.
  EXPECT_EQ(find_nth("aaa", "aa", 1, 2), 2);
  EXPECT_EQ(find_nth("aaa", "aa", 1, 3), 0);
  EXPECT_EQ(find_nth("aaa", "aa", 1, 0), 2);
  // With occurrence 0 a miss does not return 0: searching from position 2 gives 1.
  EXPECT_EQ(find_nth("abc", "x", 2, 0), 1);
  // The search starts at 3, but the result still counts from the beginning of the text.
  EXPECT_EQ(find_nth("abcabc", "b", 3, 1), 5);
  EXPECT_EQ(find_nth("abc", "", 1, 1), 0);

  EXPECT_EQ(insert_text("abc", 2, "X"), "aXbc");
  // Positions outside the text are pulled to the nearer end instead of failing.
  EXPECT_EQ(insert_text("abc", 9, "X"), "abcX");
  EXPECT_EQ(insert_text("abc", 0, "X"), "Xabc");
  EXPECT_EQ(insert_text("abc", -3, "X"), "Xabc");

  // Unlike find_nth, replacement moves past each match, so "aaaa" holds two.
  EXPECT_EQ(replace_text("aaaa", "aa", "b"), "bb");
  EXPECT_EQ(replace_text("aaaa", "aa", ""), "");
  // Inserted text is not searched again; otherwise replacing "a" by "aa" would never end.
  EXPECT_EQ(replace_text("a-a", "a", "aa"), "aa-aa");
  EXPECT_EQ(replace_text("abc", "", "x"), "abc");

  // A separator is added once the result has some text. Leading empty values therefore vanish,
  // while an empty value in the middle leaves two separators side by side.
  EXPECT_EQ(join_values(",", {"1", "", "3"}), "1,,3");
  EXPECT_EQ(join_values(",", {"", "2"}), "2");
  EXPECT_EQ(join_values(",", {"", "", "x"}), "x");
  EXPECT_EQ(join_values("", {"a", "b"}), "ab");
  EXPECT_EQ(join_values(",", {}), "");
  EXPECT_EQ(repeat_text("ab", 3), "ababab");
  EXPECT_EQ(repeat_text("ab", -1), "");
}

TEST(TextValues, Unescape) {
  EXPECT_EQ(unescape_text("a\\nb\\rc\\td"), "a\nb\rc\td");
  // The length is given because the expected string begins with a null character, which would
  // otherwise end it at once.
  EXPECT_EQ(unescape_text("\\0\\f\\b\\v"), std::string("\0\f\b\v", 4));
  // The input holds two backslashes and an n. The pair is consumed first, so the n stays a letter
  // and no newline appears.
  EXPECT_EQ(unescape_text("x\\\\n"), "x\\n");
  // An unknown escape keeps its backslash, and so does a lone one at the end.
  EXPECT_EQ(unescape_text("\\q"), "\\q");
  EXPECT_EQ(unescape_text("end\\"), "end\\");
}

TEST(TextValues, Lists) {
  EXPECT_EQ(find_in_list("b", ",", "a,b,c"), "b");
  // The result is the entry found, or empty text for a miss, so a matching empty entry looks the
  // same as no match.
  EXPECT_EQ(find_in_list("", ",", "a,,c"), "");
  EXPECT_EQ(find_in_list("ab", ",", "a,b"), "");
  EXPECT_EQ(find_in_list("c", ",", "a,b,c"), "c");
  // The list is cut into entries as wide as the item sought: "1234" is read as 12 and 34.
  EXPECT_TRUE(in_fixed_list("34", "1234"));
  EXPECT_FALSE(in_fixed_list("23", "1234"));  // only across two entries
  EXPECT_TRUE(in_fixed_list("", "x"));
  EXPECT_FALSE(in_fixed_list("", ""));
  EXPECT_TRUE(is_line_break("\r\n"));
  EXPECT_TRUE(is_line_break("\r"));
  EXPECT_FALSE(is_line_break("\n\r"));
  EXPECT_FALSE(is_line_break(""));
}

TEST(TextValues, RadixAndLetters) {
  const struct {
    int32_t value;
    int radix;
    const char* text;
  } cases[] = {{255, 16, "ff"}, {-255, 16, "-ff"}, {0, 16, "0"}, {61, 64, "Z"}, {63, 64, "\\"},
               {62, 64, "["},   {5, 2, "101"},     {INT32_MIN, 16, "-80000000"}};
  for (const auto& c : cases) {
    // radix_text takes the value by reference and leaves it at 0, so each row is copied first.
    int32_t v = c.value;
    EXPECT_EQ(radix_text(v, c.radix), c.text);
    EXPECT_EQ(v, 0);
  }
  int32_t v = 5;
  // A radix of 1 gives empty text, as no digits could be formed.
  EXPECT_EQ(radix_text(v, 1), "");
  EXPECT_EQ(channel_letter(0), "A");
  EXPECT_EQ(channel_letter(2), "C");
}

// The result is the position after the last character consumed: "-42abc" gives 4, and 1 means
// nothing was read. A lone "-" is consumed, giving 2 with value 0. Digits beyond the limit are
// still consumed while the value stays at 2147483647 or -2147483647.
TEST(TextValues, ParseLeadingInt) {
  const struct {
    const char* text;
    bool sign;
    int32_t value;
    int pos;
  } cases[] = {
      {"-42abc", true, -42, 4},  {"-42abc", false, 0, 1},         {"+7", true, 7, 3},
      {"", true, 0, 1},          {"abc", true, 0, 1},              {"-", true, 0, 2},
      {"38400", false, 38400, 6}, {"99999999999999999999x", false, 2147483647, 21},
      {"-99999999999", true, -2147483647, 13},
  };
  for (const auto& c : cases) {
    // The preset 123 shows that the value is set to 0 even when no digit is found.
    int32_t value = 123;
    EXPECT_EQ(parse_leading_int(c.text, value, c.sign), c.pos) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
  }
}

TEST(TextValues, Hex8) {
  EXPECT_EQ(hex8(255), "000000FF");
  // Negative numbers are written as their two's complement bits, not with a minus sign as
  // radix_text does.
  EXPECT_EQ(hex8(-1), "FFFFFFFF");
  EXPECT_EQ(hex8(INT32_MIN), "80000000");
}

}  // namespace
