// The settings-clearing tool against a temporary store: the names it
// probes, the boxes it shows and where, and what Delete removes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "library/layout_kit.h"
#include "library/text_values.h"
#include "platform/settings_store.h"
#include "tests/support/scripted_boxes.h"
#include "tests/support/scripted_messages.h"
#include "tests/support/temp_env.h"
#include "tests/tools/tool_process.h"
#include "tools/regclear/frm_regclear.h"

namespace tools::regclear {
namespace {

namespace store = platform::store;
using zelm_test::ScriptedBoxes;
using zelm_test::ScriptedMessages;

// Number 0 brings every spelling of a name plus its "-COM0" form, while 16 brings only the
// "-COM16" form. The plain spellings are therefore probed once and not again for each port.
TEST(RegclearNames, ProbeNames) {
  EXPECT_EQ(probe_names("Ostrel", 0), (std::vector<std::string>{"Ostrel", "QEL-Ostrel", "QEL_Ostrel", "Ostrel-COM0"}));
  EXPECT_EQ(probe_names("Ostrel", 16), (std::vector<std::string>{"Ostrel-COM16"}));
  // A name that already starts with "QEL-" also gets its underscore spelling and both forms with a
  // further prefix, so number 0 gives six names here instead of four. The order counts too, since
  // whole vectors are compared.
  EXPECT_EQ(probe_names("QEL-Shared", 0),
            (std::vector<std::string>{"QEL-Shared", "QEL_Shared", "QEL_QEL_Shared", "QEL-QEL-Shared",
                                      "QEL_QEL-Shared", "QEL-Shared-COM0"}));
}

TEST(RegclearNames, TwentyApplicationsNoTwoAlikeAndThirteenSections) {
  const auto& apps = application_names();
  ASSERT_EQ(apps.size(), 20u);
  EXPECT_EQ(apps[5], "Busdeck");
  EXPECT_EQ(apps[9], "Ostrel");
  EXPECT_EQ(apps[10], "OstrelPlus");
  EXPECT_EQ(apps[18], "QEL-Shared");
  // With j starting past i, each pair is compared once: 20 names make 190 pairs. The comparison
  // ignores case, so two names that differ only in capitals fail as well.
  for (size_t i = 0; i < apps.size(); ++i)
    for (size_t j = i + 1; j < apps.size(); ++j)
      EXPECT_NE(QString::fromStdString(apps[i]).compare(QString::fromStdString(apps[j]), Qt::CaseInsensitive), 0);
  EXPECT_EQ(section_names().size(), 13u);
  EXPECT_EQ(section_names()[6], "LogRec");
}

// "aa" is found in "aaa" at 0 and again at 1, so the search moves on by one character and not by
// the length of the match. Case matters, and an empty search text counts 0.
TEST(RegclearNames, CountOccurrencesCountsOverlaps) {
  EXPECT_EQ(library::count_occurrences("aaa", "aa"), 2);
  EXPECT_EQ(library::count_occurrences("Ostrel/Other", "/"), 1);
  EXPECT_EQ(library::count_occurrences("abc", "B"), 0);
  EXPECT_EQ(library::count_occurrences("abc", ""), 0);
}

class Regclear : public zelm_test::TempEnv {
 protected:
  // Reads the first box_count entries of cb_reg in index order, so comparing the result checks the
  // number and the order of the boxes as well as their texts.
  std::vector<std::string> captions(const frm_regclear& w) {
    std::vector<std::string> out;
    for (int i = 0; i < w.box_count; ++i) out.push_back(w.cb_reg[static_cast<size_t>(i)]->text().toStdString());
    return out;
  }
};

// The values are stored in a different order from the one expected, so the list cannot merely echo
// the order of writing.
TEST_F(Regclear, BoxesInProbingOrderOnlyForSectionsWithValues) {
  store::set("QEL-Ostrel", "Other", "k", "1");
  store::set("Ostrel", "Other", "k", "1");
  store::set("Ostrel", "Directories", "Data Directory", "/data");
  store::set("Ostrel", "Logrec", "TIME", "1");  // found as "LogRec"
  store::set("Ostrel-COM3", "Communications", "Baud", "9600");
  store::set("QEL_Shared", "Settings", "x", "y");
  store::set("Busdeck", "DataDir Settings", "Save Rate", "1");  // not a listed section
  store::set("Busdeck", "Info", "gone", "1");
  store::delete_value("Busdeck", "Info", "gone");  // an empty section
  frm_regclear w;
  w.show_modeless();
  // Within an application the search goes section by section, trying the names inside each:
  // "Other" is listed for Ostrel and QEL-Ostrel before "LogRec" comes up. The caption takes its
  // spelling from section_names(), not from the store, which was given "Logrec".
  EXPECT_EQ(captions(w), (std::vector<std::string>{"Ostrel/Directories", "Ostrel/Other", "QEL-Ostrel/Other",
                                                   "Ostrel/LogRec", "Ostrel-COM3/Communications",
                                                   "QEL_Shared/Settings"}));
  // The first and the last place of " Version " must be the same, which rules out a title that
  // carries it twice.
  EXPECT_EQ(w.windowTitle().toStdString().rfind(" Version "), w.windowTitle().toStdString().find(" Version "));
  w.unload();
}

TEST_F(Regclear, TwentyOneBoxesMakeASecondColumnAndTheHeightFollowsBox19) {
  // Seventeen ports, 0 to 16, and the four sections below make 21 boxes, one more than the twenty
  // that fit in the first column.
  for (int j = 0; j <= 16; ++j) store::set("Ostrel-COM" + std::to_string(j), "Other", "k", "v");
  for (const char* s : {"Info", "Upgrade", "Splash-v2", "User-Input"}) store::set("Ostrel", s, "k", "v");
  frm_regclear w;
  w.show_modeless();
  ASSERT_EQ(w.box_count, 21);
  const double m = library::layout_margin();
  const QCheckBox* first = w.cb_reg[0];
  const QCheckBox* twentieth = w.cb_reg[19];
  const QCheckBox* last = w.cb_reg[20];
  EXPECT_EQ(library::top(first), m);
  EXPECT_EQ(library::top(w.cb_reg[1]), library::top(first) + library::height(first) + m);
  // Box 20 starts the second column: level with box 0 and one margin to the right of it.
  EXPECT_EQ(library::top(last), library::top(first));
  EXPECT_EQ(library::left(last), library::left(first) + library::width(first) + m);
  // The buttons are placed from the last box, so they move right when a second column appears.
  EXPECT_EQ(library::left(w.btn_cmd[0]), library::left(last) + library::width(last) + m);
  EXPECT_EQ(library::top(w.btn_cmd[1]), library::top(w.btn_cmd[0]) + library::height(w.btn_cmd[0]) + m);
  // The height comes from box 19, the lowest one. Taken from the last box, which stands at the top
  // of the second column, it would cut off the first column.
  EXPECT_NEAR(library::scale_height(&w), library::top(twentieth) + library::height(twentieth) + m, 15);
  EXPECT_NEAR(library::scale_width(&w), library::left(w.btn_cmd[0]) + library::width(w.btn_cmd[0]) + 2 * m, 15);
  w.unload();
}

TEST_F(Regclear, SelectMenuAndDeleteRemoveExactlyTheTickedSections) {
  store::set("Ostrel", "Other", "k", "1");
  store::set("Ostrel", "Other", "other key", "2");
  store::set("Ostrel", "Graphing Settings", "g", "3");
  store::set("Ostrel", "Print-Settings", "p", "4");
  store::set("Ostrel", "Unlisted", "u", "5");
  store::set("Ostrel", "Info", "gone", "1");
  store::delete_value("Ostrel", "Info", "gone");  // an empty section: no box, and kept
  frm_regclear w;
  w.show_modeless();
  // "Unlisted" holds a value but gets no box, because only the names in section_names() are
  // probed.
  ASSERT_EQ(captions(w), (std::vector<std::string>{"Ostrel/Graphing Settings", "Ostrel/Other",
                                                   "Ostrel/Print-Settings"}));
  // The boxes start clear, so after this click only box 1 is ticked, and inverting must leave 0
  // and 2 ticked and 1 clear.
  w.cb_reg[1]->click();
  w.mn_select[2]->trigger();  // invert
  EXPECT_TRUE(w.cb_reg[0]->isChecked());
  EXPECT_FALSE(w.cb_reg[1]->isChecked());
  EXPECT_TRUE(w.cb_reg[2]->isChecked());
  w.mn_select[1]->trigger();
  EXPECT_FALSE(w.cb_reg[0]->isChecked() || w.cb_reg[2]->isChecked());
  w.mn_select[0]->trigger();
  EXPECT_TRUE(w.cb_reg[0]->isChecked() && w.cb_reg[1]->isChecked() && w.cb_reg[2]->isChecked());
  // Clears "Other" again after everything was ticked, so Delete has to take boxes 0 and 2 and pass
  // over the one between them.
  w.cb_reg[1]->click();
  w.btn_cmd[1]->click();
  // Delete rebuilds the list: the section that is left moves from index 1 to index 0, and its box
  // is clear.
  EXPECT_EQ(captions(w), (std::vector<std::string>{"Ostrel/Other"}));
  EXPECT_FALSE(w.cb_reg[0]->isChecked());
  EXPECT_EQ(store::list_section("Ostrel", "Other"),
            (std::vector<store::Entry>{{"k", "1"}, {"other key", "2"}}));
  EXPECT_EQ(store::get("Ostrel", "Unlisted", "u", ""), "5");
  EXPECT_TRUE(store::list_section("Ostrel", "Print-Settings").empty());
  // The file itself is read because list_section gives nothing for a section without values,
  // whether or not its header is still there.
  EXPECT_NE(zelm_test::read_file(store::file_of("Ostrel")).find("\n[Info]\n"), std::string::npos);
  EXPECT_EQ(w.exit_status(), 0);
  // Deleting the last one ends the program with the message.
  ScriptedMessages messages;
  // Scripted before the click, because the message comes up while Delete is still running.
  messages.answer("No QEL registry entries found!", 0);
  w.cb_reg[0]->click();
  w.btn_cmd[1]->click();
  EXPECT_EQ(messages.pending(), 0u);
  EXPECT_FALSE(w.is_loaded());
}

// A section the store cannot delete (its file cannot be locked) is named,
// stays listed, and the program's status becomes 1.
TEST_F(Regclear, ASectionThatCannotBeDeletedIsNamedAndEndsWithOne) {
  // Stored while the lock path is still usable, so that there is an entry to list and then fail
  // on.
  store::set("Ostrel", "Other", "k", "1");
  const std::string lock = store::file_of("Ostrel") + ".lock";
  // The lock file has to go first, since create_directory cannot replace a file. With a directory
  // in its place the store can no longer take the lock.
  std::filesystem::remove(lock);
  std::filesystem::create_directory(lock);
  frm_regclear w;
  w.show_modeless();
  ScriptedBoxes boxes;
  boxes.answer("These entries could not be deleted:\r\nOstrel/Other", platform::kOk);
  w.cb_reg[0]->click();
  w.btn_cmd[1]->click();
  EXPECT_EQ(boxes.pending(), 0u);
  EXPECT_EQ(w.exit_status(), 1);
  EXPECT_EQ(captions(w), std::vector<std::string>{"Ostrel/Other"});
  // The failed deletion must leave the value as it was, not just keep the caption in the list.
  EXPECT_EQ(store::get("Ostrel", "Other", "k", ""), "1");
  w.unload();
}

TEST_F(Regclear, NothingFoundShowsTheMessageBeforeTheWindow) {
  ScriptedMessages messages;
  // Has to be scripted before the window is shown, as the message is already answered when
  // show_modeless returns. The window then ends unloaded, just as it does after the last section
  // is deleted.
  messages.answer("No QEL registry entries found!", 0);
  frm_regclear w;
  w.show_modeless();
  EXPECT_EQ(messages.pending(), 0u);
  EXPECT_FALSE(w.is_loaded());
  EXPECT_FALSE(w.isVisible());
}

}  // namespace
}  // namespace tools::regclear

namespace tools::regclear {
namespace {

// The built tool as its user starts it, on a store that holds the suite's
// settings: it lists them and waits for the user's choice, so nothing is
// deleted before one. It ends only through its window, which nothing clicks
// here: it is stopped when the run's time is up.
class RegclearProgram : public zelm_test::TempEnv {};

TEST_F(RegclearProgram, StartsOnTheStoreAndDeletesNothingUnasked) {
  platform::store::set("Ostrel", "Logrec", "CHN2", "1");
  platform::store::set("Ostrel", "Directories", "Data Directory", path("data"));
  platform::store::set("QEL-Shared", "Splash", "Display-Time-ms", "0");
  const std::string store_file = path("config") + "/qel";
  // Joins the path and the content of each file, so an added, removed or renamed file shows up as
  // well as a changed one. Lock files are left out, so one that comes or goes does not count as a
  // change.
  auto snapshot = [&] {
    std::string all;
    for (const auto& entry : std::filesystem::directory_iterator(store_file))
      if (entry.path().extension() != ".lock") all += entry.path().string() + ":" + zelm_test::read_file(entry.path());
    return all;
  };
  const std::string before = snapshot();
  // Running into the 1500 ms limit is the expected result here. root() is passed as the folder,
  // and run_tool points the program's settings at "config" below it, so the program opens the
  // store filled above.
  zelm_test::ToolResult r = zelm_test::run_tool(REGCLEAR_EXE, {}, root(), "", root(), 1500);
  EXPECT_TRUE(r.timed_out) << "still waiting for the user; ended with " << r.status << ": " << r.standard_error;
  EXPECT_EQ(snapshot(), before);
  EXPECT_EQ(platform::store::get("Ostrel", "Logrec", "CHN2", ""), "1");
}

}  // namespace
}  // namespace tools::regclear
