/*
 * Stores fingerprints of technician codes in the shared settings and checks the level, colours and
 * new-version check that follow from them. The level is a bit mask: 20 is bits 4 and 2 (16 + 4).
 * Codes are picked by their position in the library's fingerprint list. A stored value takes
 * effect when a later call reads it, so the tests store first and then load, enter the code or run
 * the check.
 */
#include "link/technician.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>

#include "library/fingerprint.h"
#include "library/gib.h"
#include "library/settings.h"
#include "link/passwordzelm.h"
#include "tests/support/scripted_messages.h"
#include "tests/support/temp_env.h"

namespace zlink {
namespace {

// Red sits in the lowest byte and blue in the third: rgb(0, 224, 96) is 0x60E000.
constexpr int32_t rgb(int32_t r, int32_t g, int32_t b) { return r | (g << 8) | (b << 16); }

// Counts n from 0 and reads n + 1 words. With n past the end of the list the failed read leaves fp
// at the last fingerprint, so no error shows.
std::string code_fingerprint(size_t n) {
  std::istringstream in(library::tech_code_fingerprints());
  std::string fp;
  for (size_t i = 0; i <= n; ++i) in >> fp;
  return fp;
}

void store_tech_mode(const std::string& value) { library::save_setting("QEL-Shared", "Settings", "Tech Mode", value); }

class Technician : public zelm_test::TempEnv {
 protected:
  // The technician mode is held outside the fixture, so it is reset here to keep one test's level
  // from reaching the next.
  void TearDown() override {
    set_tech_mode("", false);
    TempEnv::TearDown();
  }
};

TEST_F(Technician, NoStoredCodeIsNoTechnicianMode) {
  load_tech_mode();
  EXPECT_EQ(tech_level(), 0);
  EXPECT_FALSE(tech_bit0() || tech_bit1() || tech_bit2() || tech_bit3() || tech_bit4());
  // An arbitrary start value, to show that the colour is left alone when the call returns false.
  int32_t colour = 12345;
  EXPECT_FALSE(tech_mode_colour(colour));
  EXPECT_EQ(colour, 12345);
  EXPECT_EQ(tech_key_colour(), rgb(224, 224, 32));
}

TEST_F(Technician, LevelsAndColoursOfTheCodes) {
  struct Case {
    int16_t level;
    int32_t colour;
  } cases[] = {{31, rgb(0, 224, 96)},
               {30, rgb(200, 162, 200)},
               {20, rgb(0, 208, 208)},
               {24, rgb(160, 160, 160)},
               {16, rgb(128, 160, 128)}};
  for (size_t n = 0; n < 5; ++n) {
    store_tech_mode(code_fingerprint(n));
    load_tech_mode();
    EXPECT_EQ(tech_level(), cases[n].level) << "code " << n + 1;
    int32_t colour = 0;
    EXPECT_TRUE(tech_mode_colour(colour));
    EXPECT_EQ(colour, cases[n].colour) << "code " << n + 1;
  }
  // The third code: bits 2 and 4; the dump stays hidden (bit 0).
  store_tech_mode(code_fingerprint(2));
  // The loop ended at level 16, so bit 2 being set below shows that this call took up the
  // fingerprint just stored.
  enter_tech_code(false);
  EXPECT_TRUE(tech_bit2() && tech_bit4());
  EXPECT_FALSE(tech_bit0() || tech_bit1() || tech_bit3());
}

TEST_F(Technician, AStoredFingerprintOfNoCodeIsRemoved) {
  store_tech_mode(library::text_fingerprint("not a code"));
  load_tech_mode();
  EXPECT_EQ(tech_level(), 0);
  EXPECT_EQ(library::get_setting("QEL-Shared", "Settings", "Tech Mode", "<absent>"), "<absent>");
}

class NewVersionCheck : public Technician {
 protected:
  void SetUp() override {
    Technician::SetUp();
    // The release tree is named in lower case, as the check reads it.
    releases_ = "/tmp/zelmreleases" + std::to_string(::getpid());
    std::filesystem::create_directories(releases_ + "/Ostrel/latest");
    // The version is carried by the file's name, so the file itself can stay empty.
    zelm_test::write_file(releases_ + "/Ostrel/latest/version99.1", "");
    library::save_setting("QEL-Shared", "Directories", "Newer-Version-Directory", releases_);
    ::unsetenv("QEL_NO_NEW_VERSION_CHECK");
  }
  void TearDown() override {
    std::filesystem::remove_all(releases_);
    Technician::TearDown();
  }
  std::string releases_;
  zelm_test::ScriptedMessages messages;  // any message box not scripted fails
};

TEST_F(NewVersionCheck, RunsOnlyWithLevelBitTwoOrThree) {
  store_tech_mode(code_fingerprint(4));  // bit 4 only
  tech_new_version_check("qel-ostrel", "Ostrel");
  EXPECT_TRUE(messages.shown().empty());
  store_tech_mode(code_fingerprint(2));  // bits 2 and 4
  // The answer is a position in "Yes|No": 0 is Yes, and the call then returns normally.
  messages.answer("is outdated", 0);
  tech_new_version_check("qel-ostrel", "Ostrel");
  ASSERT_EQ(messages.shown().size(), 1u);
  EXPECT_EQ(messages.shown()[0].buttons, "Yes|No");
  EXPECT_EQ(messages.shown()[0].font_name, "Courier New");
}

TEST_F(NewVersionCheck, AnsweringNoEndsTheProgram) {
  store_tech_mode(code_fingerprint(3));  // bits 3 and 4
  messages.answer("is outdated", 1);
  // Has to stand before the check runs, because it turns the end of the program into the
  // ProgramEnded exception expected below.
  zelm_test::EndProgramTrap trap;
  EXPECT_THROW(tech_new_version_check("qel-ostrel", "Ostrel"), zelm_test::ProgramEnded);
}

}  // namespace
}  // namespace zlink
