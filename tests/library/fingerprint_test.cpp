/*
 * Checks that text turns into a fixed 32-digit hexadecimal fingerprint and that an entered code
 * unlocks a level through a list of such fingerprints. The position of the match in the list picks
 * the entry of the level table. A match leaves its fingerprint in the settings store, where a
 * later call with the stored flag set finds it again, and a failed match removes it, so calls
 * within a test depend on their order.
 */
#include "library/fingerprint.h"

#include <gtest/gtest.h>

#include "library/text_values.h"
#include "platform/settings_store.h"
#include "tests/support/temp_env.h"

namespace {

using namespace library;

TEST(Fingerprint, RegistersAndFormat) {
  EXPECT_EQ(shift_left_24(0x123456AB), 0xAB000000u);
  EXPECT_EQ(shift_left_1(0x80000001u), 2u);
  // The byte enters at the top of the register as 0x01000000. Seven shifts bring its bit to
  // 0x80000000, and the eighth pushes it out, which XORs the polynomial into an empty register.
  EXPECT_EQ(fingerprint_pass(std::string(1, '\x01'), 0, 0x04C11DB7u), 0x04C11DB7u);
  // The plain MSB-first CRC-32 register of "123456789" (no reflection, no inversion).
  EXPECT_EQ(fingerprint_pass("123456789", 0, 0x04C11DB7u), 0x89A1897Fu);
  EXPECT_EQ(text_fingerprint(""), std::string(32, '0'));
  const std::string fp = text_fingerprint("Secret 1");
  ASSERT_EQ(fp.size(), 32u);
  EXPECT_EQ(fp.find_first_not_of("0123456789ABCDEF"), std::string::npos);
  EXPECT_NE(text_fingerprint("Secret 2"), fp);
  EXPECT_EQ(text_fingerprint("2C17398C93C7E2BD6626B7E36FB29648").size(), 32u);
  EXPECT_EQ(text_fingerprint("abc"), "2C17398C93C7E2BD6626B7E36FB29648") << "stored fingerprints must not change";
}

TEST(Fingerprint, BuiltInCodesAreFingerprintsOnly) {
  std::vector<std::string> parts(10);
  EXPECT_EQ(split_text(tech_code_fingerprints(), " ", parts), 5);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(parts[static_cast<size_t>(i)].size(), 32u);
    EXPECT_EQ(parts[static_cast<size_t>(i)].find_first_not_of("0123456789ABCDEF"), std::string::npos);
  }
}

class TechMode : public zelm_test::TempEnv {
 protected:
  std::optional<std::string> stored() { return platform::store::get("QEL-Shared", "Settings", "Tech Mode"); }
  const std::vector<int16_t> levels_{31, 30, 20, 24, 16};
  // A list of our own, of the codes "alpha", "beta" and "gamma".
  const std::string list_ = text_fingerprint("alpha") + " " + text_fingerprint("beta") + "  " + text_fingerprint("gamma");
};

TEST_F(TechMode, RightCodeIsRememberedWrongCodeForgotten) {
  EXPECT_EQ(tech_mode_level("beta", false, ' ', list_, levels_), 30);
  EXPECT_EQ(stored(), text_fingerprint("beta"));
  EXPECT_EQ(tech_mode_level("", true, ' ', list_, levels_), 30) << "the stored fingerprint comes back";
  // "gamma" is the third code and must get 20. If the gap between the two blanks counted as an
  // entry, it would be the fourth and get 24.
  EXPECT_EQ(tech_mode_level("gamma", false, ' ', list_, levels_), 20) << "two blanks make no code";
  EXPECT_EQ(tech_mode_level("wrong", false, ' ', list_, levels_), 0);
  EXPECT_FALSE(stored().has_value());
}

TEST_F(TechMode, EmptyCodeNeverMatchesAnEmptyEntry) {
  EXPECT_EQ(tech_mode_level("", false, ' ', "  " + list_ + " ", levels_), 0);
  EXPECT_FALSE(stored().has_value());
}

TEST_F(TechMode, StoredFlagWithNothingStoredDoesNothing) {
  EXPECT_EQ(tech_mode_level("alpha", true, ' ', list_, levels_), 0) << "the entered code plays no part";
  EXPECT_FALSE(stored().has_value());
  platform::store::set("QEL-Shared", "Settings", "Tech Mode", "0123");
  EXPECT_EQ(tech_mode_level("", true, ' ', list_, levels_), 0);
  EXPECT_FALSE(stored().has_value()) << "a fingerprint that matches no code is removed";
  EXPECT_EQ(tech_mode_level("alpha", false, ' ', list_, {}), 0) << "no level for the code";
}

}  // namespace
