/*
 * Checks the settings readers and writers against the raw text in the settings store. A test
 * usually plants text with store::set, calls a library function, then reads the store directly to
 * see whether the call also wrote. The get_ readers for booleans and integers leave the store
 * alone, whereas bool_setting, int_setting, long_setting and real_setting write the cleaned value
 * back. The fixture is TempEnv under another name, and the tests rely on it for an empty store at
 * the start, because they reuse the same App, Sec and Key names.
 */
#include "library/settings.h"

#include <gtest/gtest.h>

#include "platform/settings_store.h"
#include "tests/support/temp_env.h"

namespace {

using namespace library;
using Settings = zelm_test::TempEnv;
namespace store = platform::store;

// An empty application, section or key name makes a read return its default and a save return its
// argument. The entry planted first shows that these calls neither changed it nor added a section.
TEST_F(Settings, EmptyNamesNeverTouchTheStore) {
  store::set("App", "Sec", "Key", "stored");
  EXPECT_EQ(get_setting("App", "", "Key", "def"), "def");
  EXPECT_EQ(get_setting("", "Sec", "Key", "def"), "def");
  EXPECT_EQ(save_setting("App", "Sec", "", "text"), "text");
  EXPECT_EQ(get_setting_or_store_default("", "Sec", "Key", "def", false), "def");
  delete_setting("App", "Sec", "");
  EXPECT_EQ(save_int_setting("App", "", "Key", 5), 5);
  EXPECT_EQ(store::list_sections("App"), std::vector<std::string>{"Sec"});
  EXPECT_EQ(store::list_section("App", "Sec"), (std::vector<store::Entry>{{"Key", "stored"}}));
}

TEST_F(Settings, TextAccessAndDeletion) {
  EXPECT_EQ(get_setting("App", "Sec", "Key", "def"), "def");
  save_setting("App", "Sec", "Key", "v");
  // Names are matched without regard to case, so this finds what was saved as App, Sec, Key.
  EXPECT_EQ(get_setting("app", "SEC", "key", "def"), "v");
  save_setting("App", "Sec", "Empty", "");
  delete_setting("App", "Sec", "Empty");  // an empty value stays
  EXPECT_EQ(store::get("App", "Sec", "Empty"), std::optional<std::string>(""));
  // Deleting a key that was never stored must pass quietly.
  delete_setting("App", "Sec", "Absent");
  delete_setting("App", "Sec", "Key");
  EXPECT_FALSE(store::get("App", "Sec", "Key").has_value());
}

TEST_F(Settings, StoreDefaultWhenAbsentOrForced) {
  // The key is absent, so the default is returned and also stored; the next line reads it back
  // from the store.
  EXPECT_EQ(get_setting_or_store_default("App", "Sec", "Key", "def", false), "def");
  EXPECT_EQ(store::get("App", "Sec", "Key", "none"), "def");
  store::set("App", "Sec", "Key", "mine");
  EXPECT_EQ(get_setting_or_store_default("App", "Sec", "Key", "def", false), "mine");
  // The last argument forces the default over the stored "mine", in the result and in the store.
  EXPECT_EQ(get_setting_or_store_default("App", "Sec", "Key", "def", true), "def");
  EXPECT_EQ(store::get("App", "Sec", "Key", "none"), "def");
  // A stored text that happens to equal the sentinel is still a stored text.
  store::set("App", "Sec", "Odd", not_present_sentinel());
  EXPECT_EQ(get_setting_or_store_default("App", "Sec", "Odd", "def", false), not_present_sentinel());
  EXPECT_EQ(not_present_sentinel().size(), 297u);
}

TEST_F(Settings, ListAndDeleteWholeSection) {
  save_setting("App", "Sec", "b", "2");
  save_setting("App", "Sec", "a", "1");
  save_setting("App", "Other", "k", "v");
  // Entries come back in the order they were saved, b before a, not sorted by name.
  EXPECT_EQ(get_all_settings("App", "sec"), (std::vector<std::pair<std::string, std::string>>{{"b", "2"}, {"a", "1"}}));
  EXPECT_TRUE(get_all_settings("App", "Missing").empty());
  delete_settings_section("App", "SEC");
  EXPECT_TRUE(get_all_settings("App", "Sec").empty());
  EXPECT_EQ(get_setting("App", "Other", "k", ""), "v");
}

// Text is matched by spelling before it is judged as a number. "true" in lower case is not
// recognised and gives the fallback, as "yes" and "maybe" do. "0" gives false, but "0.0" gives
// true although its value is zero.
TEST_F(Settings, BooleanReadsAndNormalises) {
  const struct {
    const char* stored;
    bool fallback;
    bool result;
  } cases[] = {
      {"True", false, true},  {"False", true, false}, {"1", false, true},    {"-1", false, true},
      {"2.5", false, true},   {"0.0", false, true},   {"0", true, false},    {"true", false, false},
      {"yes", true, true},    {"", false, false},     {"maybe", false, false},
  };
  for (const auto& c : cases) {
    store::set("App", "Sec", "Flag", c.stored);
    EXPECT_EQ(get_bool_setting("App", "Sec", "Flag", c.fallback), c.result) << c.stored;
    EXPECT_EQ(store::get("App", "Sec", "Flag", ""), c.stored) << "the reader stores nothing";
  }
  EXPECT_TRUE(get_bool_setting("App", "Sec", "Absent", true));
  // Unlike get_bool_setting, bool_setting replaces the text it read: "1" becomes "True", and the
  // unrecognised "maybe" becomes the fallback, "False".
  store::set("App", "Sec", "Flag", "1");
  EXPECT_TRUE(bool_setting("App", "Sec", "Flag", false));
  EXPECT_EQ(store::get("App", "Sec", "Flag", ""), "True");
  store::set("App", "Sec", "Flag", "maybe");
  EXPECT_FALSE(bool_setting("App", "Sec", "Flag", false));
  EXPECT_EQ(store::get("App", "Sec", "Flag", ""), "False");
}

// Unreadable text returns the fallback as it is, so "abc" gives 50 despite the range 0 to 10,
// while an absent key gives 50 clamped to 10. Halves round to the even neighbour: 7.5 gives 8 and
// 6.5 gives 6. Numbers too large for a double still clamp, so "1e999" gives the maximum 9 and
// "-1e999" the minimum 0.
TEST_F(Settings, IntegerReadersClampRoundAndKeepGarbageAsDefault) {
  const struct {
    const char* stored;  // nullptr: absent
    int16_t fallback, min, max, result;
  } cases[] = {
      {"abc", 50, 0, 10, 50},  {nullptr, 50, 0, 10, 10}, {"7.5", 0, 0, 100, 8},  {"6.5", 0, 0, 100, 6},
      {"1e3", 0, 0, 100, 100}, {"-5", 0, -10, 10, -5},   {" 3 ", 0, 0, 9, 3},    {"1e999", 0, 0, 9, 9},
      {"-1e999", 0, 0, 9, 0},  {"", 4, 0, 9, 4},         {"0x10", 4, 0, 99, 4},
  };
  for (const auto& c : cases) {
    if (c.stored) {
      store::set("App", "Sec", "N", c.stored);
    } else {
      // The value from the previous row is still stored, here "abc", so an absent key has to be
      // made by deleting it.
      store::delete_value("App", "Sec", "N");
    }
    EXPECT_EQ(get_int_setting("App", "Sec", "N", c.fallback, c.min, c.max), c.result) << (c.stored ? c.stored : "absent");
    EXPECT_EQ(get_long_setting("App", "Sec", "N", c.fallback, c.min, c.max), c.result) << (c.stored ? c.stored : "absent");
    if (!c.stored) {
      EXPECT_FALSE(store::get("App", "Sec", "N").has_value()) << "readers store nothing";
    }
  }
}

// A minimum above the maximum stands for the whole range of the type, and the bounds passed as
// variables are overwritten with it. The stored number lies outside both integer types, so the
// result shows which limit was applied.
TEST_F(Settings, InvertedRangeMeansTheFullRangeWrittenBack) {
  store::set("App", "Sec", "N", "99999999999");
  int16_t lo = 10, hi = 1;
  EXPECT_EQ(get_int_setting("App", "Sec", "N", 0, lo, hi), 32767);
  EXPECT_EQ(lo, -32768);
  EXPECT_EQ(hi, 32767);
  int32_t llo = 10, lhi = 1;
  EXPECT_EQ(get_long_setting("App", "Sec", "N", 0, llo, lhi), 2147483647);
  // The 32-bit range starts at -2147483647, one above the smallest int32_t, whereas the 16-bit
  // range above starts at the true minimum, -32768.
  EXPECT_EQ(llo, -2147483647);
  EXPECT_EQ(lhi, 2147483647);
  store::set("App", "Sec", "N", "-99999999999");
  EXPECT_EQ(get_long_setting("App", "Sec", "N", 0, 10, 1), -2147483647);
  // Garbage returns the default before the range is looked at.
  store::set("App", "Sec", "N", "x");
  int16_t a = 10, b = 1;
  EXPECT_EQ(get_int_setting("App", "Sec", "N", 3, a, b), 3);
  // The early return leaves the caller's bounds as they were, still inverted.
  EXPECT_EQ(a, 10);
}

TEST_F(Settings, NormalisingFormsWriteBack) {
  store::set("App", "Sec", "N", " 7.5 ");
  // The surrounding blanks are ignored and 7.5 rounds to 8, which then replaces the original text
  // in the store.
  EXPECT_EQ(int_setting("App", "Sec", "N", 0, 0, 100), 8);
  EXPECT_EQ(store::get("App", "Sec", "N", ""), "8");
  // An absent key is created with the default, so a later read finds "-5".
  EXPECT_EQ(long_setting("App", "Sec", "Absent", -5, -10, 10), -5);
  EXPECT_EQ(store::get("App", "Sec", "Absent", ""), "-5");
  store::set("App", "Sec", "R", "garbage");
  // Text that cannot be read is replaced by the default too, so the garbage does not survive the
  // call.
  EXPECT_DOUBLE_EQ(real_setting("App", "Sec", "R", 0.25, 0, 1), 0.25);
  EXPECT_EQ(store::get("App", "Sec", "R", ""), "0.25");
}

TEST_F(Settings, RealReader) {
  store::set("App", "Sec", "R", "12.5");
  // Equal bounds switch the clamping off, so 12.5 passes although both are 5.
  EXPECT_DOUBLE_EQ(get_real_setting("App", "Sec", "R", 0, 5, 5), 12.5);
  EXPECT_DOUBLE_EQ(get_real_setting("App", "Sec", "R", 0, 0, 10), 10);
  EXPECT_DOUBLE_EQ(get_real_setting("App", "Sec", "R", 0, 20, 30), 20);
  store::set("App", "Sec", "R", "1e999");
  // An infinite value needs a bound to clamp to. Without a range the default 1.5 is returned; with
  // 0 to 3 the result is 3.
  EXPECT_DOUBLE_EQ(get_real_setting("App", "Sec", "R", 1.5, 0, 0), 1.5);
  EXPECT_DOUBLE_EQ(get_real_setting("App", "Sec", "R", 1.5, 0, 3), 3);
  // The sum is 0.30000000000000004 as a double. The stored text has fewer digits, which hides the
  // rounding error.
  save_real_setting("App", "Sec", "R", 0.1 + 0.2);
  EXPECT_EQ(store::get("App", "Sec", "R", ""), "0.3");
  save_real_setting("App", "Sec", "R", -2.5e-7);
  // A small value stored with an exponent must be read back unharmed; the equal bounds again mean
  // no clamping.
  EXPECT_DOUBLE_EQ(get_real_setting("App", "Sec", "R", 0, 0, 0), -2.5e-7);
}

TEST_F(Settings, WritersStoreCanonicalText) {
  save_bool_setting("App", "Sec", "B", true);
  save_int_setting("App", "Sec", "I", -5);
  save_long_setting("App", "Sec", "L", -2147483647);
  EXPECT_EQ(store::get("App", "Sec", "B", ""), "True");
  EXPECT_EQ(store::get("App", "Sec", "I", ""), "-5");
  EXPECT_EQ(store::get("App", "Sec", "L", ""), "-2147483647");
}

}  // namespace
