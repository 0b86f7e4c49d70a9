/*
 * Checks the search for a newer release and the recording of the program folder, both of which
 * work through the settings store. A test lays out release folders on disk, stores their list,
 * calls check_new_version and then reads both the returned text and the list it left behind. An
 * empty text means there is nothing to tell the user.
 */
#include "library/registration.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "library/program_info.h"
#include "platform/process.h"
#include "platform/settings_store.h"
#include "tests/support/temp_env.h"

namespace {

using namespace library;
namespace fs = std::filesystem;
namespace store = platform::store;

// Starts each test with neither of the two switches that turn the check off, whatever the test
// program itself was started with.
class NewVersion : public zelm_test::TempEnv {
 protected:
  void SetUp() override {
    TempEnv::SetUp();
    ::unsetenv("QEL_NO_NEW_VERSION_CHECK");
    set_command_line_for_test(&no_args_);
  }
  void TearDown() override {
    // The override points at a member of this fixture, so it is dropped before the fixture goes
    // away.
    set_command_line_for_test(nullptr);
    TempEnv::TearDown();
  }
  // A release folder holding Ostrel/latest/<file>.
  std::string release(const std::string& folder, const std::string& file) {
    fs::create_directories(path(folder + "/Ostrel/latest"));
    // The file is empty because the version is read from its name alone.
    zelm_test::write_file(path(folder + "/Ostrel/latest/" + file), "");
    return path(folder);
  }
  void set_list(const std::string& list) { store::set("QEL-Shared", "Directories", "Newer-Version-Directory", list); }
  // The default "<absent>" tells a setting that was never written from one stored as an empty
  // text.
  std::string list() { return store::get("QEL-Shared", "Directories", "Newer-Version-Directory", "<absent>"); }
  std::string version(int major, int minor) { return "version" + std::to_string(major) + "." + std::to_string(minor); }
  const std::vector<std::string> no_args_{};
};

TEST_F(NewVersion, NewerReleaseAsksOlderOrEqualDoesNot) {
  const VersionRecord& v = suite_version();
  const std::string newer = release("rel", version(v.major, v.minor + 1));
  // The slash at the end is there to be removed: the list is expected back without it, and the
  // path in the message has no double slash.
  set_list(newer + "/");
  // The file name carries two numbers, and the message adds ".0" to them.
  EXPECT_EQ(check_new_version("qel-ostrel", "Ostrel"),
            "This version of qel-ostrel (version " + version_text() + ") is outdated. \r\nVersion " +
                std::to_string(v.major) + "." + std::to_string(v.minor + 1) + ".0 is in the directory\r\n   " +
                newer + "/Ostrel/latest\r\nContinue Anyway?");
  EXPECT_EQ(list(), newer);

  // An equal version gives no message, but its folder still counts as the one that answered and
  // stays in the list.
  const std::string same = release("same", version(v.major, v.minor));
  set_list(same);
  EXPECT_EQ(check_new_version("qel-ostrel", "Ostrel"), "");
  EXPECT_EQ(list(), same);
  // Compared as numbers: minor 99 is below a running minor of 200.
  set_list(release("older", version(v.major, 99)));
  EXPECT_EQ(check_new_version("qel-ostrel", "Ostrel"), "");
  set_list(release("nextmajor", version(v.major + 1, 0)));
  EXPECT_NE(check_new_version("qel-ostrel", "Ostrel"), "");
}

// Folders are separated by "?". The first does not exist and the second has no latest folder, so
// the search passes over both, and the list shrinks to the third.
TEST_F(NewVersion, SearchesTheListInOrderAndKeepsTheAnsweringFolder) {
  const std::string third = release("c", version(suite_version().major + 1, 0));
  fs::create_directories(path("b/Ostrel"));  // no latest folder
  set_list("/nonexistent/share?" + path("b") + "?" + third);
  EXPECT_NE(check_new_version("t", "Ostrel"), "");
  EXPECT_EQ(list(), third);
}

TEST_F(NewVersion, OnlyTheFirstTenFoldersAreSearched) {
  std::string l;
  for (int i = 0; i < 10; ++i) l += path("empty" + std::to_string(i)) + "?";
  // Version 99.0 would be reported if the search reached it, so the empty result shows that it
  // stopped after ten.
  l += release("eleventh", version(99, 0));
  set_list(l);
  EXPECT_EQ(check_new_version("t", "Ostrel"), "");
  EXPECT_EQ(list(), l) << "nothing found: the list stays";
}

TEST_F(NewVersion, ReleaseNames) {
  set_list(release("short", "version4"));
  EXPECT_EQ(check_new_version("t", "Ostrel"), "") << "eight characters are ignored";
  set_list(release("bad", "versionX.1"));
  // The message quotes what follows "version" in the file name.
  EXPECT_EQ(check_new_version("t", "Ostrel"), "Unable to parse X.1");
  const std::string three = release("three", version(suite_version().major + 1, 190) + ".1");
  set_list(three);
  // The ".0" is added even after three numbers, so 190.1 shows as 190.1.0.
  EXPECT_NE(check_new_version("t", "Ostrel").find("Version " + std::to_string(suite_version().major + 1) + ".190.1.0 is"),
            std::string::npos) << "the first two numbers decide";
  // A third number never makes a release newer than the running version.
  set_list(release("samethree", version(suite_version().major, suite_version().minor) + ".99"));
  EXPECT_EQ(check_new_version("t", "Ostrel"), "");
}

// With no list stored, the check writes one itself. This is what makes "<absent>" in the next test
// a proof that the check never got that far.
TEST_F(NewVersion, DefaultIsStoredWhenAbsent) {
  EXPECT_EQ(check_new_version("t", "Ostrel"), "");
  EXPECT_NE(list(), "<absent>");
}

TEST_F(NewVersion, SwitchesSkipEverything) {
  const std::vector<std::string> args = {"-nologo", "-nonewversioncheck"};
  set_command_line_for_test(&args);
  EXPECT_EQ(check_new_version("t", "Ostrel"), "");
  EXPECT_EQ(list(), "<absent>") << "no setting read or written";
  // Takes the switch away again, so that the environment variable has to stop the check by itself.
  set_command_line_for_test(&no_args_);
  ::setenv("QEL_NO_NEW_VERSION_CHECK", "1", 1);
  EXPECT_EQ(check_new_version("t", "Ostrel"), "");
  EXPECT_EQ(list(), "<absent>");
  ::unsetenv("QEL_NO_NEW_VERSION_CHECK");
}

using Registration = zelm_test::TempEnv;

// The folder goes under the program name plus " Application Path", and the old record under the
// bare name is removed. The last check reads without a default, so even an empty leftover would be
// noticed.
TEST_F(Registration, RecordsTheProgramFolder) {
  store::set("QEL-Shared", "Directories", "library_tests", "old record");
  register_app_path();
  EXPECT_EQ(store::get("QEL-Shared", "Directories", "library_tests Application Path", ""), platform::program_folder());
  EXPECT_FALSE(store::get("QEL-Shared", "Directories", "library_tests").has_value());
}

}  // namespace
