// The forms of the poll cycles' data replies: what the instrument sends is
// taken, and a line changed on the way or meant for another command is not.
#include "link/reply_form.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace zlink;
using std::string_literals::operator""s;
using Replies = std::initializer_list<std::string>;

// Runs one check over both lists, so each test states a form by what it takes and what it refuses.
// The expectations do not stop at the first mismatch, and the quoted reply in the message makes
// blanks and empty replies visible.
template <typename Check>
void expect_forms(const char* what, Check check, Replies taken, Replies refused) {
  for (const std::string& reply : taken) EXPECT_TRUE(check(reply)) << what << " \"" << reply << "\" refused";
  for (const std::string& reply : refused) EXPECT_FALSE(check(reply)) << what << " \"" << reply << "\" taken";
}

// A number needs at least one digit, at most one point and, after an exponent letter, at least one
// more digit: "1e" is refused, while "E" passes as a word. Digits and letters mixed otherwise, as
// in "49B9949", are neither.
TEST(ReplyForm, ReadingIsADecimalNumberOrAWordOfLettersOnly) {
  // Blanks are allowed around a number but not around a word, so "1.25 " is taken and "OVLD " is
  // not. CR and LF do not count as such blanks: a reading with a line end still attached is
  // refused.
  expect_forms("reading", is_reading_field,
               {"1.2345", "-0.0012", "+50", "50.", ".5", "0", "1.5E+05", "-2e-3", "OVLD", "Over", "E", " 1.25", "1.25 ",
                "\t1.2"},  // blanks around a number leave its value whole
               {"",
                "-",
                ".",
                "+.",
                "1e",
                "1e+",
                "e5",
                "1.2.3",
                "--1",
                "1-",
                "49B9949",
                "1.24Y5",
                "OV1D",
                "1OVLD",
                "OVLD ",
                "OV LD",
                "1 2",
                "1,2",
                "1.2\r",
                "1.2\n",
                "49.9\x13"
                "03",
                "1\0"
                "2"s,
                "0x1F",
                "\xC3\x84",
                "1.2;"});
  // The literal is split because a hex escape takes in every hex digit that follows; joined, \x13
  // and 03 would be one escape.
  EXPECT_FALSE(
      is_reading_field("49.9\x13"
                       "03"));
  // Split so that \0 does not become the octal escape \02. The s suffix keeps all three
  // characters; without it the string would end at the NUL and be "1", a reading that is taken.
  EXPECT_FALSE(
      is_reading_field("1\0"
                       "2"s));
}

TEST(ReplyForm, CurrentDataIsAHexCounterThenThreeReadings) {
  // The counter is one to eight bare hex digits, without sign, blank or prefix. The merged line
  // fails twice over: it splits at its commas into seven fields instead of four, and its fourth
  // holds a CR between two numbers.
  expect_forms("EC0", is_current_data_reply,
               {"0001E240,1.2345,-0.0012,50.000", "0,1,2,3", "FFFFFFFF,OVLD,-0.0012,OVLD",
                "0001e240,1,2,3"},  // the hex conversions take either case
               {
                   "",
                   "0001E240",
                   "0001E240,1.2345,-0.0012",
                   "0001E240,1.2345,-0.0012,50.000,",
                   "0001E240,1.2345,-0.0012,50.000,7",
                   "0001E240,1.2345,,50.000",
                   ",1.2345,-0.0012,50.000",
                   "100000000,1,2,3",  // nine digits: more than the 32-bit counter
                   "0001G240,1,2,3",
                   "-0001E240,1,2,3",
                   "+1E240,1,2,3",
                   " 1E240,1,2,3",
                   "0x1E240,1,2,3",
                   "0001E240,1.2345,-0.0012,50.000\r0001E241,1.2,-0.1,50.1",  // two replies merged
                   "0001E240,1.2345,-0.0012\r,50.000",
                   "0001E240,49B9949,-0.0012,50.000",
                   "0001E240,1.2345,-0.0012,5O.000",
                   "1.2345,-0.0012,50.000",  // a DC0 reply: its first reading is no counter
                   "00,00,00",               // an ST0 reply
                   "!E",
               });
}

TEST(ReplyForm, ReadingsAreExactlyTheAskedNumberOfFields) {
  // Both the number of fields and the form of each must hold. ",," has the right count, but its
  // three fields are empty; the line with semicolons is a single field.
  struct Count {
    std::string reply;
    size_t count;
    bool taken;
  } cases[] = {
      {"1.2345,-0.0012,50.000", 3, true},
      {"OVLD,OVLD,OVLD", 3, true},
      {"1,2,3,4", 4, true},
      {"1", 1, true},
      {"00,00,00", 3, true},  // zeros in the form of ST0 are three numbers too: the link's drains keep it out
      {"", 3, false},
      {",,", 3, false},
      {"1.2345,-0.0012", 3, false},
      {"1.2345,-0.0012,", 3, false},
      {"1.2345,-0.0012,50.000,", 3, false},
      {"1.2345,,-0.0012,50.000", 3, false},
      {"1.2345,-0.0012,50.000,1", 3, false},
      {"1.2345;-0.0012;50.000", 3, false},
      {"0001E240,1.2345,-0.0012,50.000", 3, false},
      {"1.2345,-0.0012,50.000\r1.2345,-0.0012,50.000", 3, false},
      {"1.2345,-0.0012,OV3R", 3, false},
      {"!V", 3, false},
  };
  for (const Count& c : cases)
    EXPECT_EQ(reading_fields(c.reply, c.count).has_value(), c.taken) << "\"" << c.reply << "\" as " << c.count;
  // The fields are returned as they came.
  EXPECT_EQ(reading_fields(" 1.2345,OVLD,-5", 3), (std::vector<std::string>{" 1.2345", "OVLD", "-5"}));
}

TEST(ReplyForm, StatusIsThreeTwoDigitHexFields) {
  // The width is fixed, so "0,00,00" is refused although it would convert. "1.2,-0.1,5.0" shows
  // that three readings do not pass for a status.
  expect_forms("ST0", is_status_reply, {"00,00,00", "84,02,FF", "0a,0b,0c"},
               {"", "00,00", "00,00,00,", "00,00,00,00", "0,00,00", "000,00,00", "00,,00", "00,0G,00", "00,00,0 ",
                " 00,00,00", "00,-1,00", "00,00,00\r00,00,00", "00;00;00", "1.2,-0.1,5.0", "0000", "!E"});
}

TEST(ReplyForm, IoIsFourHexDigits) {
  // Length alone is not enough: "+000", "0x00" and "00,0" are four characters long too, so each
  // character must be a hex digit.
  expect_forms(
      "IO", is_io_reply, {"0000", "F03F", "f03f"},
      {"", "000", "00000", "000G", " 000", "000 ", "+000", "-001", "0x00", "00\r0", "00,0", "00,00,00", "OK", "!E"});
}

TEST(ReplyForm, TestStateIsZeroOrOne) {
  // The whole reply is one character. "0\r" is refused, so the line end has to be gone before the
  // check.
  expect_forms("T?", is_test_reply, {"0", "1"},
               {"", "2", "00", "01", " 0", "0 ", "0\r", "0\r1", "-1", "+1", "O", "l", "0000", "00,00,00"});
}

}  // namespace
