// Data saving of the multi-unit front end: the automatic name, the header,
// real-time rows paced by the save rate, event rows, and the file kept or
// deleted at the stop.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "busdeck/channel_table.h"
#include "busdeck/frm_485.h"
#include "library/data_dir.h"
#include "library/settings.h"
#include "link/connection.h"
#include "busdeck/unit_roster.h"
#include "platform/boxes.h"
#include "platform/clock.h"
#include "tests/busdeck/bus_fixture.h"
#include "tests/support/scripted_boxes.h"

namespace {

using zelm_test::read_file;
using zelm_test::ScriptedBoxes;

// The save button's place in btn_function is also the number function_click takes, so one constant
// serves both the press and the caption or tooltip check.
constexpr size_t kSave = 6;

// Splits at CR LF and drops any text after the last one, so a line still lacking its end does not
// count: "a\r\nb\r\nc" gives two lines, and an empty text gives none.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  size_t at = 0;
  for (size_t end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2) out.push_back(text.substr(at, end - at));
  return out;
}

// Counts commas, so an empty line is one field and a comma inside a quoted title would count as a
// separator too.
size_t fields(const std::string& line) { return static_cast<size_t>(std::count(line.begin(), line.end(), ',')) + 1; }

// The cast is unchecked: the widget has to be a QPushButton. The text keeps its "&" mnemonic,
// hence "Sa&ve" and "E&vent Sv" in the checks.
std::string caption(const QWidget* button) { return static_cast<const QPushButton*>(button)->text().toStdString(); }

class Saving : public zelm_test::BusFixture {
 protected:
  void SetUp() override {
    BusFixture::SetUp();
    library::save_setting("Ostrel", "Directories", "Data Directory", root());
  }
  static void store_shared(const std::string& key, const std::string& value) {
    library::save_setting("Ostrel", "Settings", key, value);
  }
  // The "?" default keeps a key that was not stored apart from one that holds "False" or "0".
  static std::string shared(const std::string& key) { return library::get_setting("Ostrel", "Settings", key, "?"); }
  // The window on the roster with polling paused and the clock faked.
  std::unique_ptr<busdeck::frm_485> paused_window(const std::string& roster) {
    // A line that already has units is left as it is. A test can thus start "ABC" first and open
    // the window on "AB", with C there to be added later.
    if (line.unit_ids().empty()) start_line(roster);
    store("ID String", roster);
    // The clock is faked before the window opens, and polling is paused after, so rows come from
    // the cycles a test runs itself. Tests switch the timer back on before they end.
    use_fake_clock();
    auto w = open_window();
    w->able_timer(false);
    return w;
  }
  // The first three lines are the kind of saving, the date and the columns. The size check keeps
  // begin() + 3 within the vector when a file holds no more than these.
  std::vector<std::string> rows_of(const busdeck::frm_485& w) const {
    auto all = lines_of(read_file(w.data_file_name));
    return all.size() > 3 ? std::vector<std::string>(all.begin() + 3, all.end()) : std::vector<std::string>{};
  }
};

TEST_F(Saving, AutomaticNameTakesTheFirstFreeNumber) {
  auto w = paused_window("A");
  const std::string base = root() + "/" + library::save_basename();
  EXPECT_EQ(w->next_data_file_name(), base + ".0.csv");
  zelm_test::write_file(base + ".0.csv", "");
  zelm_test::write_file(base + ".1.csv", "");
  // Numbers 0 and 1 exist as files, so 2 is the first free one. Asking for a name creates no file:
  // the same question below gives .2 again.
  EXPECT_EQ(w->next_data_file_name(), base + ".2.csv");
  library::save_setting("Ostrel", "Directories", "Data Directory", root() + "/");  // no doubled separator
  EXPECT_EQ(w->next_data_file_name(), base + ".2.csv");
  w->able_timer(true);
}

// The save button toggles. A file holding just its three header lines is removed at the stop and
// data_file_number returns to 0; one row is enough to keep the file.
TEST_F(Saving, StopBeforeAnyRowDeletesTheFile) {
  auto w = paused_window("A");
  w->function_click(kSave);
  const std::string file = w->data_file_name;
  EXPECT_EQ(caption(w->btn_function[kSave]), "Saving Data");
  EXPECT_EQ(lines_of(read_file(file)).size(), 3u);
  w->function_click(kSave);
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_EQ(caption(w->btn_function[kSave]), "Sa&ve");
  EXPECT_EQ(w->data_file_number, 0);

  // With a row the file stays.
  w->function_click(kSave);
  cycle_at(*w, 2000);
  w->function_click(kSave);
  // The saving has already stopped here, yet data_file_name still names the closed file, which
  // rows_of relies on.
  EXPECT_EQ(rows_of(*w).size(), 1u);
  w->able_timer(true);
}

// In event mode the first press opens the file and asks for a row, and later presses ask for more
// rows instead of stopping. The request is met by the next cycle, so the rows come at 2000, 4000
// and 6000, while the cycles at 3000 and 5000 add nothing.
TEST_F(Saving, EventSavingWritesARowPerPress) {
  for (const char* stored : {"True", "1"}) {
    SCOPED_TRACE(stored);
    store_shared("Event Save", stored);
    auto w = paused_window("A");
    w->function_click(kSave);
    EXPECT_EQ(caption(w->btn_function[kSave]), "E&vent Sv");
    EXPECT_EQ(w->btn_function[kSave]->toolTip().toStdString(), "Event save data to file " + w->data_file_name);
    EXPECT_EQ(shared("Event Save"), "True");  // the main front end's form
    EXPECT_EQ(lines_of(read_file(w->data_file_name))[0], "# Event Saved Data     #");
    cycle_at(*w, 2000);  // the first row comes with the start
    cycle_at(*w, 3000);
    EXPECT_EQ(rows_of(*w).size(), 1u);
    w->function_click(kSave);
    w->function_click(kSave);  // two presses before a cycle: one row
    cycle_at(*w, 4000);
    cycle_at(*w, 5000);
    w->function_click(kSave);
    cycle_at(*w, 6000);
    EXPECT_EQ(rows_of(*w).size(), 3u);
    EXPECT_NE(w->data_file_number, 0);  // the file stays open
    w->able_timer(true);
    // The window goes before the link is dropped, so the second pass opens a new window on the
    // line that is still running.
    w.reset();
    zlink::disconnect_instrument();
  }
}

TEST_F(Saving, EventSaveFalseAndNumbersReadAsBooleans) {
  store_shared("Event Save", "False");
  store_shared("Specify File Name", "True");
  auto w = paused_window("A");
  w->function_click(kSave);
  EXPECT_EQ(caption(w->btn_function[kSave]), "Saving Data");
  EXPECT_EQ(shared("Event Save"), "False");
  // With a specified name the tooltip leaves the name out. The test stores no save rate, and the
  // text shows 0.
  EXPECT_EQ(w->btn_function[kSave]->toolTip().toStdString(), "Save data to specified file at 0 Sec/Sample");
  EXPECT_EQ(lines_of(read_file(w->data_file_name))[0], "# Real-Time Saved Data #");
  w->able_timer(true);
}

TEST_F(Saving, SaveRatePacesRealTimeRows) {
  store_shared("Save Rate", "5");
  auto w = paused_window("A");
  w->function_click(kSave);
  EXPECT_EQ(w->btn_function[kSave]->toolTip().toStdString(),
            "Save data to file " + w->data_file_name + " at 5 Sec/Sample");
  EXPECT_EQ(shared("Save Rate"), "5");
  // The clock starts at 1000 ms. With 5 s between rows, 5999 is 1 ms too early and 6000 gives the
  // second row; 11500 is the first cycle past the next 5 s, and 12000 follows it too closely.
  for (uint32_t t : {1000u, 2000u, 5999u, 6000u, 7000u, 11500u, 12000u}) cycle_at(*w, t);
  auto rows = rows_of(*w);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].substr(0, 5), ".000,");
  EXPECT_EQ(rows[1].substr(0, 6), "5.000,");
  EXPECT_EQ(rows[2].substr(0, 7), "10.500,");
  w->able_timer(true);
}

TEST_F(Saving, HeaderAndRowTimes) {
  auto w = paused_window("ABC");
  w->function_click(kSave);
  cycle_at(*w, 1050);
  auto lines = lines_of(read_file(w->data_file_name));
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[1].substr(0, 2), "# ");
  EXPECT_EQ(lines[1].size(), 2 + 19u);  // date, a blank, time
  // One time column, three columns for each of three units, and one efficiency for each pair of
  // units: 1 + 9 + 3 = 13. Two units have one pair, so the later file has 1 + 6 + 1 = 8.
  EXPECT_EQ(fields(lines[2]), 1 + 9 + 3u);
  EXPECT_EQ(lines[2].substr(0, 7), "\"Time\",");
  const std::string units = busdeck::channel_table()[0].units;
  EXPECT_EQ(lines[2].substr(7, units.size() + 2), "\"" + units + "\"");
  EXPECT_NE(lines[2].find(",\" EFF-B/A\",\" EFF-C/B\",\" EFF-C/A\""), std::string::npos) << lines[2];
  // The cycle at 1050 is 50 ms after the start at 1000; times below one second are written without
  // a leading zero.
  EXPECT_EQ(lines[3].substr(0, 5), ".050,");
  EXPECT_EQ(fields(lines[3]), fields(lines[2]));
  w->function_click(kSave);

  // After the roster shrank to two units.
  busdeck::set_unit_roster("AB");
  // The column line comes from the channel table, so the table is rebuilt after the roster is set
  // and before the next file opens.
  w->build_channel_table();
  w->function_click(kSave);
  lines = lines_of(read_file(w->data_file_name));
  EXPECT_EQ(fields(lines[2]), 1 + 6 + 1u) << lines[2];
  EXPECT_EQ(lines[2].substr(lines[2].size() - 11), ",\" EFF-B/A\"");
  w->able_timer(true);
}

// Each file's rows are as long as its own column line.
void expect_rows_under_their_columns(const std::string& file) {
  SCOPED_TRACE(file);
  auto lines = lines_of(read_file(file));
  // A file with no rows fails here instead of passing through an empty loop. The assertion leaves
  // this helper alone, and the calling test runs on.
  ASSERT_GE(lines.size(), 4u);
  for (size_t i = 3; i < lines.size(); ++i) EXPECT_EQ(fields(lines[i]), fields(lines[2])) << lines[i];
}

TEST_F(Saving, ARosterChangeEndsTheFileAndStartsTheNext) {
  start_line("ABC");
  auto w = paused_window("AB");
  w->function_click(kSave);
  struct Step {
    const char* what;
    std::function<void()> act;
    const char* roster;
    size_t columns;  // of the file saved after the step
    bool next_file;
  };
  // The steps run in this order on one window, each starting from the roster the last one left. A
  // single unit has no efficiency column, so "A" gives 1 + 3; hiding the efficiencies takes the
  // pair column from "CA" and leaves 1 + 6.
  const Step steps[] = {
      {"Delete ID B", [&] { pick_when_shown("B"); w->mn_delete_id_click(); }, "A", 1 + 3, true},
      {"Add ID C", [&] { pick_when_shown("C"); w->mn_add_id_click(); }, "AC", 1 + 6 + 1, true},
      {"C dropped onto A", [&] { w->name_drop(1, 0); }, "CA", 1 + 6 + 1, true},
      {"the same roster built again", [&] { w->build_channel_table(); }, "CA", 1 + 6 + 1, false},
      {"efficiencies hidden", [&] { w->mn_efficiency_click(); }, "CA", 1 + 6, true},
  };
  uint32_t t = 1100;
  cycle_at(*w, t);
  std::vector<std::string> files{w->data_file_name};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    const std::string before = w->data_file_name;
    step.act();
    EXPECT_EQ(busdeck::unit_roster(), step.roster);
    EXPECT_EQ(w->data_file_name != before, step.next_file);
    if (step.next_file) files.push_back(w->data_file_name);
    cycle_at(*w, t += 100);
    cycle_at(*w, t += 100);
    auto lines = lines_of(read_file(w->data_file_name));
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], "# Real-Time Saved Data #");
    EXPECT_EQ(fields(lines[2]), step.columns) << lines[2];
    if (step.next_file) {
      // The new file opens at the time of the last cycle, and the next cycle comes 100 ms later.
      EXPECT_EQ(lines[3].substr(0, 5), ".100,");  // a new file's times start again
    }
  }
  EXPECT_EQ(caption(w->btn_function[kSave]), "Saving Data");
  EXPECT_EQ(w->btn_function[kSave]->toolTip().toStdString(), "Save data to file " + w->data_file_name + " at 0 Sec/Sample");
  // The first file plus the four steps marked next_file. Rebuilding an unchanged roster goes on in
  // the same file.
  ASSERT_EQ(files.size(), 5u);
  for (const std::string& file : files) expect_rows_under_their_columns(file);
  EXPECT_EQ(fields(lines_of(read_file(files[0]))[3]), 1 + 6 + 1u);
  w->able_timer(true);
}

TEST_F(Saving, AnEventFileIsFollowedByAnEventFile) {
  store_shared("Event Save", "1");
  start_line("AB");
  auto w = paused_window("AB");
  w->function_click(kSave);
  cycle_at(*w, 1100);
  const std::string first = w->data_file_name;
  store_shared("Event Save", "0");  // the saving under way keeps its kind
  pick_when_shown("B");
  w->mn_delete_id_click();
  ASSERT_NE(w->data_file_name, first);
  EXPECT_EQ(caption(w->btn_function[kSave]), "E&vent Sv");
  EXPECT_EQ(w->btn_function[kSave]->toolTip().toStdString(), "Event save data to file " + w->data_file_name);
  cycle_at(*w, 1200);  // the new file's first row
  cycle_at(*w, 1300);
  w->function_click(kSave);
  cycle_at(*w, 1400);
  auto lines = lines_of(read_file(w->data_file_name));
  // Three header lines and two rows: one at 1200 for the file's start, none at 1300, and one at
  // 1400 for the press.
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], "# Event Saved Data     #");
  EXPECT_EQ(fields(lines[2]), 1 + 3u);
  expect_rows_under_their_columns(w->data_file_name);
  expect_rows_under_their_columns(first);
  EXPECT_EQ(lines_of(read_file(first)).size(), 4u);
  w->able_timer(true);
}

TEST_F(Saving, ARowWithASkippedUnitIsAsLongAsTheColumnLine) {
  auto w = paused_window("AB");
  w->function_click(kSave);
  line.add_fault(silent('A', "DC0", 3));
  {
    ScriptedBoxes boxes;
    boxes.answer("Time-Out Error", platform::kIgnore);
    platform::set_clock_hook(nullptr);  // the link's waits need a running clock
    w->poll_bus_cycle();
  }
  auto lines = lines_of(read_file(w->data_file_name));
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(fields(lines[3]), fields(lines[2]));
  // The silent unit's values are left empty but keep their commas, so the columns after them do
  // not shift.
  EXPECT_NE(lines[3].find(",,,"), std::string::npos);
  w->able_timer(true);
}

TEST_F(Saving, ShutDownWhileSavingKeepsEveryRow) {
  auto w = paused_window("A");
  w->function_click(kSave);
  for (uint32_t t : {1100u, 1200u, 1300u}) cycle_at(*w, t);
  // The name is taken before shut_down, which the trap turns into a ProgramEnded exception; the
  // rows of 1100 to 1300 must be in the file by then.
  const std::string file = w->data_file_name;
  w->able_timer(true);
  {
    zelm_test::EndProgramTrap trap;
    EXPECT_THROW(w->shut_down(), zelm_test::ProgramEnded);
  }
  auto lines = lines_of(read_file(file));
  ASSERT_GE(lines.size(), 6u);
  EXPECT_EQ(lines[3].substr(0, 5), ".100,");
  EXPECT_EQ(lines[5].substr(0, 5), ".300,");
}

}  // namespace
