// Numbers in instrument text, files and settings use "." whatever the user's
// locale; only texts meant for the user's eyes take the user's separator.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <string>

#include "library/frm_gib.h"
#include "library/number_format.h"
#include "library/number_text.h"
#include "library/numbers_dates.h"
#include "library/settings.h"
#include "tests/support/comma_locale.h"
#include "tests/support/temp_env.h"

namespace {

using namespace library;

class CommaLocaleNumbers : public zelm_test::TempEnv {
 protected:
  void SetUp() override {
    TempEnv::SetUp();
    if (!locale_.c_library_switched()) GTEST_SKIP() << "no German locale on this system (scripts/setup makes one)";
    // The locale really writes ",": otherwise the checks below prove nothing.
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 1.5);
    ASSERT_STREQ(probe, "1,5");
  }
  zelm_test::CommaLocale locale_;
};

TEST_F(CommaLocaleNumbers, TextsWrittenAndReadKeepThePoint) {
  int32_t two = 2;
  const struct {
    std::string produced;
    const char* expected;
  } writes[] = {
      {number_text(0.1), "0.1"},
      {number_text(-1234.5), "-1234.5"},
      {number_text(1.5e20), "1.5E+20"},
      {single_text(3.1415927f), "3.141593"},
      {format_number(1234.5, "0.00"), "1234.50"},
      {format_number(0.5, ".0"), ".5"},
      {format_real(2.675, 8, two, false, " "), "    2.68"},
  };
  for (const auto& w : writes) EXPECT_EQ(w.produced, w.expected);

  const struct {
    const char* text;
    std::optional<double> value;
  } reads[] = {
      {"1.5", 1.5},
      {" -2.5e3 ", -2500},
      {"1,5", std::nullopt},
      {"1.234,5", std::nullopt},
  };
  for (const auto& r : reads) EXPECT_EQ(parse_number(r.text), r.value) << r.text;
}

TEST_F(CommaLocaleNumbers, SettingsStoreAndReadThePoint) {
  save_real_setting("Ostrel", "Test", "Rate", 0.25);
  EXPECT_EQ(get_setting("Ostrel", "Test", "Rate", ""), "0.25");
  EXPECT_EQ(get_real_setting("Ostrel", "Test", "Rate", 0, 0, 0), 0.25);
  save_setting("Ostrel", "Test", "Typed", "1.5");
  EXPECT_EQ(real_setting("Ostrel", "Test", "Typed", 0, 0, 0), 1.5);
  EXPECT_EQ(get_setting("Ostrel", "Test", "Typed", ""), "1.5");
}

// The countdown of a timed message box is for the user: it takes the user's separator.
TEST(CommaLocaleCaption, TheCountdownShowsTheUsersSeparator) {
  zelm_test::CommaLocale german;
  EXPECT_EQ(countdown_caption(39), "<= 3,9 seconds left");
  EXPECT_EQ(countdown_caption(5), "<= ,5 seconds left");
}

}  // namespace
