/*
 * Runs the multi-unit window against simulated units and checks what it sends, shows, stores and
 * saves. A test first sets up the line, its faults and the stored settings, because open_window
 * runs the whole load and starts polling. Tests of single cycles then pause polling with
 * able_timer(false) and step the window by hand, so that no other cycle adds to the trace. The
 * roster and the channel table are program-wide state that the window rebuilds, and the tests read
 * them beside the window's labels.
 */
#include "busdeck/frm_485.h"

#include <gtest/gtest.h>

#include <cmath>

#include <QAction>
#include <QEventLoop>
#include <QTimer>
#include <ctime>
#include <QListWidget>

#include "busdeck/channel_table.h"
#include "busdeck/poll_cycle.h"
#include "busdeck/unit_roster.h"
#include "library/colour.h"
#include "library/files.h"
#include "library/layout_kit.h"
#include "link/connection.h"
#include "link/modelzelm.h"
#include "link/szelm.h"
#include "platform/clock.h"
#include "platform/boxes.h"
#include "tests/busdeck/bus_fixture.h"
#include "tests/support/scripted_boxes.h"

namespace {

using busdeck::channel_table;
using busdeck::frm_485;
using busdeck::frm_id;
using busdeck::unit_roster;
using zelm_test::ScriptedBoxes;
using zelm_test::when_shown;

// Part of the text in the link's failure box; it picks the scripted answer and is searched for in
// the box's text.
constexpr const char* kTimeOut = "Time-Out Error";

std::string text_of(const QLabel* label) { return label->text().toStdString(); }

// Processor time of the calling thread (the window's), in seconds.
double thread_cpu_seconds() {
  // This clock stands still while the thread sleeps, so the difference over a waiting period
  // measures work done and not time passed.
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Serves the event loop for `ms`, sleeping while nothing is due.
void serve_events_for(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

class Deck : public zelm_test::BusFixture {
 protected:
  // Compares whole lines in the trace since it was last cleared, so the unit letter and the
  // channel digit must match too.
  int count(const std::string& line_text) const {
    int n = 0;
    for (const std::string& l : received()) n += l == line_text;
    return n;
  }
  // The lines one build sends for the roster, in order.
  static std::vector<std::string> build_lines(const std::string& roster) {
    // The units text is asked for twice per channel, first and last. For "B" the list starts BUN1,
    // BFS1, BTY1, BCK1, BUN1, then BUN2, and has 15 lines.
    std::vector<std::string> out;
    for (char id : roster)
      for (char c : std::string("123"))
        for (const char* key : {"UN", "FS", "TY", "CK", "UN"}) out.push_back(std::string(1, id) + key + c);
    return out;
  }
  // A reading request already in the trace satisfies this at once; to prove that polling resumed,
  // the trace must be cleared beforehand.
  bool polled(char id) {
    return run_until([&] { return count(std::string(1, id) + "DC0") > 0; });
  }
};

// ------------------------------------------------------------- start-up

TEST_F(Deck, StartUpDropsUnitsThatDoNotAnswer) {
  start_line("ABC");
  struct Case {
    std::string silent;
    std::string roster;
  };
  for (const Case& c : {Case{"B", "AC"}, Case{"BC", "A"}}) {
    SCOPED_TRACE(c.silent);
    line.clear_faults();
    line.clear_trace();
    for (char id : c.silent) line.add_fault(silent(id, "VR"));
    store("ID String", "ABC");
    ScriptedBoxes boxes;
    // Each silent unit brings up one box, and Ignore drops that unit from the roster. The pending
    // count of 0 below shows that all scripted boxes came up.
    for (size_t i = 0; i < c.silent.size(); ++i) boxes.answer(kTimeOut, platform::kIgnore);
    auto w = open_window();
    EXPECT_EQ(boxes.pending(), 0u);
    EXPECT_EQ(unit_roster(), c.roster);
    EXPECT_EQ(stored("ID String"), c.roster);
    // A unit that answers is asked once; a silent one is asked three times before its box appears.
    EXPECT_EQ(count("CVR"), c.silent == "B" ? 1 : 3);  // C is tested after B left
    EXPECT_EQ(w->unit_count, static_cast<int16_t>(c.roster.size()));
    // Three rows for each unit plus the efficiency figures: 2 * 3 + 1 = 7 for two units, and 3 for
    // one unit, which has no figure.
    EXPECT_EQ(channel_table().size(), c.roster.size() == 2 ? 7u : 3u);
    // Closes the link so that the next case's load does not find it still open.
    zlink::disconnect_instrument();
  }
}

TEST_F(Deck, NothingStoredServesTheLinksUnit) {
  start_line("AB");
  // With no "ID String" stored at all, the link's unit becomes the roster. A stored empty text is
  // a different case, handled in the next test.
  zlink::set_unit_id("B");
  auto w = open_window();
  EXPECT_EQ(received().front(), "BVR");  // the link's own identification
  EXPECT_EQ(unit_roster(), "B");
  EXPECT_EQ(stored("ID String"), "B");
  EXPECT_TRUE(polled('B'));
  EXPECT_EQ(count("ADC0"), 0);
}

TEST_F(Deck, StoredEmptyRosterOpensTheChooserAtOnce) {
  start_line("A");
  store("ID String", "");
  std::string caption;
  int entries = 0;
  // Must be registered before open_window: the chooser comes up during the load and has to be
  // cancelled from inside it.
  when_shown<frm_id>([&](frm_id* chooser) {
    caption = chooser->windowTitle().toStdString();
    entries = chooser->ls_id->count();
    chooser->btn_cancel->click();
  });
  auto w = open_window();
  EXPECT_EQ(caption, "Add Zelm Id");
  EXPECT_EQ(entries, 52);
  EXPECT_EQ(unit_roster(), "");
  EXPECT_EQ(stored("ID String"), "");
  EXPECT_EQ(w->unit_count, 0);
  EXPECT_TRUE(channel_table().empty());
  EXPECT_EQ(w->tmr_data->interval(), 0);
  // Gives a poll loop time to show itself, since the check below is that none was started.
  run_until([] { return false; }, 200);
  EXPECT_EQ(w->loops_started(), 0);  // nothing is polled
  EXPECT_FALSE(w->lb_name[0]->isVisible());
}

TEST_F(Deck, ShutDownClosesTheLinkAndEnds) {
  start_line("A");
  auto w = open_window();
  ASSERT_TRUE(polled('A'));
  // The trap turns the program's end into an exception, so the test goes on and can look at the
  // link and the polling flag afterwards.
  zelm_test::EndProgramTrap trap;
  EXPECT_THROW(w->shut_down(), zelm_test::ProgramEnded);
  EXPECT_FALSE(zlink::is_connected());
  EXPECT_FALSE(w->polling);
}

// ------------------------------------------------------------- the roster

TEST_F(Deck, AddAndDeleteUnits) {
  start_line("ACD");
  store("ID String", "AC");
  auto w = open_window();
  // The pick has to be arranged before the click, because the menu handler itself shows the
  // chooser and waits for it.
  pick_when_shown("D");
  w->mn_add_id_click();
  EXPECT_EQ(unit_roster(), "ACD");
  EXPECT_EQ(stored("ID String"), "ACD");
  EXPECT_EQ(channel_table().size(), 12u);
  EXPECT_TRUE(w->polling);

  pick_when_shown("A");
  w->mn_delete_id_click();
  EXPECT_EQ(unit_roster(), "CD");
  EXPECT_EQ(stored("ID String"), "CD");
  EXPECT_EQ(channel_table().size(), 7u);
  // Deleting A moves the rows up: row 6 was C's first channel with three units and is now the
  // first row after the two units' six channel rows.
  EXPECT_EQ(channel_table()[6].channel, "D/C");
  EXPECT_TRUE(polled('D'));
}

TEST_F(Deck, AResizeDuringABuildIsLaidOutWhenTheBuildEnds) {
  // B answers the chooser's test but not the build's first query: the
  // link's failure box comes up in the middle of the build, and the window
  // is resized while it is up.
  start_line("AB");
  store("ID String", "A");
  auto w = open_window();
  // Takes the window out of any maximised state, so that the resize inside the box takes effect.
  w->setWindowState(Qt::WindowNoState);
  // Three failures use up the attempts of one query, so one box appears and B answers the rest of
  // the build.
  line.add_fault(silent('B', "UN1", 3));
  ScriptedBoxes guard;
  int boxes = 0;
  platform::set_box_responder([&](const platform::BoxRequest& r) {
    EXPECT_NE(r.text.find(kTimeOut), std::string::npos) << r.text;
    ++boxes;
    const QRect chart = w->pic->geometry();
    const QSize smaller = w->size() - QSize(120, 40);
    w->resize(smaller);
    // The resize must have been processed before the chart is compared; otherwise an unchanged
    // chart would prove nothing.
    EXPECT_TRUE(run_until([&] { return w->size() == smaller; }));
    EXPECT_EQ(w->pic->geometry(), chart);  // nothing is laid out over the rows being built
    return platform::BoxAnswer{platform::kIgnore, {}};
  });
  pick_when_shown("B");
  w->mn_add_id_click();
  EXPECT_EQ(boxes, 1);
  EXPECT_EQ(unit_roster(), "AB");
  // The layout at the build's end fits the new size: the chart ends one
  // margin inside the window, one row below B's name.
  const int margin = library::twips_to_pixels(library::layout_margin());
  // QRect::right() is the last column inside the rectangle, hence the 1 added to get the edge.
  EXPECT_NEAR(w->pic->geometry().right() + 1, w->width() - margin, 2);
  EXPECT_GT(w->pic->y(), w->lb_name[1]->geometry().bottom());
  EXPECT_EQ(w->lb_name[1]->text().toStdString(), "B");
  EXPECT_TRUE(polled('B'));
}

TEST_F(Deck, AUnitRejoinsWhenItsFaultsAreCleared) {
  start_line("AB");
  line.add_fault(silent('B', "VR"));
  // A fault of another unit, there to show that clearing B's faults leaves it in place.
  line.add_fault(sim::Fault(sim::FaultKind::delay).for_unit('A').for_key("IO").with_ms(1));
  store("ID String", "AB");
  ScriptedBoxes boxes;
  boxes.answer(kTimeOut, platform::kIgnore);
  auto w = open_window();
  EXPECT_EQ(unit_roster(), "A");
  line.clear_faults('B');
  EXPECT_EQ(line.faults().size(), 1u);  // A's stays
  pick_when_shown("B");
  w->mn_add_id_click();
  EXPECT_EQ(unit_roster(), "AB");
}

TEST_F(Deck, DeletingTheOnlyUnitWhilePollingLeavesEmptyCycles) {
  // Unlike a load with an empty roster, which starts no loop, a loop that is already running goes
  // on when its last unit is deleted.
  start_line("A");
  store("ID String", "A");
  auto w = open_window();
  ASSERT_TRUE(polled('A'));
  pick_when_shown("A");
  w->mn_delete_id_click();
  EXPECT_EQ(unit_roster(), "");
  EXPECT_EQ(stored("ID String"), "");
  EXPECT_FALSE(w->lb_name[0]->isVisible());
  for (size_t r = 0; r < 3; ++r) EXPECT_FALSE(w->lb_data[r]->isVisible()) << r;
  for (int b = 0; b < 16; ++b) EXPECT_FALSE(w->pic_io[static_cast<size_t>(b)]->isVisible()) << b;
  line.clear_trace();
  // With no unit there are no commands to count, so the moving sweep is the sign that cycles still
  // run.
  const double x = w->sweep_x;
  EXPECT_TRUE(run_until([&] { return w->sweep_x > x; }));  // the loop goes on
  EXPECT_TRUE(received().empty());
  EXPECT_EQ(w->loops_started(), 1);

  // Its cycles come no faster than one unit's timer interval: over a second
  // the window's thread uses a few cycles' worth of processor time.
  const double before = thread_cpu_seconds();
  serve_events_for(1000);
  EXPECT_LT(thread_cpu_seconds() - before, 0.2);
  // std::stod reads the leading number and stops at the unit after it.
  const double rate = std::stod(text_of(w->lb_hz));
  EXPECT_GT(rate, 0);  // still cycling
  EXPECT_LE(rate, 1.2 * 1000 / frm_485::kMsPerUnit) << text_of(w->lb_hz);
  EXPECT_TRUE(received().empty());
}

TEST_F(Deck, PointsAndEfficiencyToggles) {
  start_line("ABC");
  store("ID String", "ABC");
  auto w = open_window();
  EXPECT_FALSE(w->points_mode);
  w->mn_points_click();
  EXPECT_TRUE(w->points_mode);
  EXPECT_TRUE(w->mn_points->isChecked());
  w->mn_points_click();
  EXPECT_FALSE(w->points_mode);
  EXPECT_FALSE(w->mn_points->isChecked());

  EXPECT_TRUE(w->mn_efficiency->isChecked());
  EXPECT_EQ(channel_table().size(), 12u);
  EXPECT_TRUE(w->lb_title[6]->isVisible());
  // Switching the figures off rebuilds the table without their three rows, 12 down to 9, and hides
  // their displays.
  w->mn_efficiency_click();
  EXPECT_FALSE(w->mn_efficiency->isChecked());
  EXPECT_EQ(channel_table().size(), 9u);
  EXPECT_FALSE(w->lb_title[6]->isVisible());
  EXPECT_FALSE(w->ln_div[6]->isVisible());
  for (size_t u = 0; u < 3; ++u) EXPECT_FALSE(w->lb_eff[u]->isVisible()) << u;
  line.clear_trace();
  w->able_timer(false);
  // A full cycle after the switch must not write a figure into the hidden label.
  cycle_at(*w, 0);
  w->able_timer(true);
  EXPECT_TRUE(text_of(w->lb_eff[0]).empty());
}

// ------------------------------------------------------------- the build

TEST_F(Deck, BuildAsksEveryChannelInRosterOrder) {
  start_line("AB");
  // The roster is deliberately out of alphabetical order: the build has to follow the stored order
  // and not sort it.
  store("ID String", "BA");
  auto w = open_window();
  // Polling is paused so that the trace holds the build's own lines only.
  w->able_timer(false);
  line.clear_trace();
  w->build_channel_table();
  w->able_timer(true);
  EXPECT_EQ(received(), build_lines("BA"));
  // The interval grows with the roster: 40 ms for two units, 0 for none.
  EXPECT_EQ(w->tmr_data->interval(), 40);
}

TEST_F(Deck, RowsAndNamesForOneToThreeUnits) {
  start_line("ABC");
  store("ID String", "ABC");
  auto w = open_window();
  w->able_timer(false);
  // Kept to compare at the end: the second unit's label must still be the same object after the
  // roster has shrunk and grown.
  QLabel* b_reading = w->lb_data[4];
  struct Case {
    std::string roster;
    size_t rows;
    std::vector<std::string> names;
  };
  const Case cases[] = {{"A", 3, {}}, {"ABC", 12, {"B/A", "C/B", "C/A"}}, {"AB", 7, {"B/A"}}, {"ABC", 12, {"B/A", "C/B", "C/A"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.roster);
    // Setting the roster does not touch the table or the displays; the build that follows brings
    // them into line.
    busdeck::set_unit_roster(c.roster);
    w->build_channel_table();
    ASSERT_EQ(channel_table().size(), c.rows);
    EXPECT_EQ(w->efficiency_count(), static_cast<int16_t>(c.names.size()));
    EXPECT_EQ(w->lb_title[6]->isVisible(), !c.names.empty());
    for (size_t j = 0; j < c.names.size(); ++j) {
      // The figures follow the channel rows, so with three units figure 1 (C/B) is row 10.
      const busdeck::bus_channel& row = channel_table()[3 * c.roster.size() + j];
      EXPECT_EQ(row.channel, c.names[j]);
      EXPECT_EQ(row.unit_id, "EFF");
      EXPECT_EQ(text_of(w->lb_eff_units[j]), c.names[j]);
      EXPECT_TRUE(w->lb_eff[j]->isVisible());
    }
    for (size_t u = 0; u < 3; ++u) EXPECT_EQ(w->lb_name[u]->isVisible(), u < c.roster.size()) << u;
    EXPECT_EQ(w->lb_data[8]->isVisible(), c.roster.size() == 3);
    EXPECT_EQ(w->lb_eff[2]->isVisible(), c.roster.size() == 3);
  }
  EXPECT_EQ(w->lb_data[4], b_reading);  // displays are hidden and reused, never unloaded
  w->able_timer(true);
}

TEST_F(Deck, StoredSettingsAreReadAtTheBuild) {
  start_line("AB");
  store("ID String", "AB");
  store("A-CHANNEL-1", "3,-10,10,True,1");
  store("A-CHANNEL-2", "3,5,5,True,1");
  store("A-CHANNEL-3", "3,5,5,True");  // four fields: ignored
  store("B-CHANNEL-1", "99,0,1,True,1");
  store("EFF-CHANNEL-B/A", "1,2");
  ScriptedBoxes boxes;
  // The text with two fields brings up this box during the load, so its answer must be scripted
  // before the window opens.
  boxes.answer("Cant parse:1,2", platform::kOk);
  auto w = open_window();
  EXPECT_EQ(boxes.pending(), 0u);
  const auto& t = channel_table();
  EXPECT_EQ(t[0].colour_index, 3);
  EXPECT_EQ(t[0].lower, -10);
  EXPECT_EQ(t[0].upper, 10);
  EXPECT_EQ(library::back_colour(w->lb_data[0]), QColor(0, 128, 128));
  EXPECT_EQ(t[1].upper, 6);
  EXPECT_EQ(t[2].colour_index, 0);
  EXPECT_EQ(t[2].upper, 1);  // the ignored text leaves a new row's limits apart
  // Index 0 is shown in the button face colour, not in the black that the palette gives for it.
  EXPECT_EQ(library::back_colour(w->lb_data[2]), library::button_face_colour());
  EXPECT_EQ(t[3].colour_index, 0);
  // The default text is stored with equal limits, although the row in use has its upper limit
  // raised to 1.
  EXPECT_EQ(stored("B-CHANNEL-2"), "0,0,0,True,0");  // first-start defaults are stored
  EXPECT_EQ(t[4].upper, 1);
  // The bad efficiency text: the row keeps its values, with its limits
  // apart, and its text replaces the bad one.
  EXPECT_EQ(t[6].lower, 0);
  EXPECT_EQ(t[6].upper, 1);
  EXPECT_EQ(stored("EFF-CHANNEL-B/A"), "0,0,1,True,1");
  EXPECT_TRUE(polled('B'));
}

TEST_F(Deck, AnEmptySlotIsHiddenButStillSaved) {
  start_line("A");
  // The module type is asked for during the build, so it must be set before the window is opened.
  line.unit('A').set_module_type(2, "NONE");
  store("ID String", "A");
  store("A-CHANNEL-2", "5,0,10,True,1");
  auto w = open_window();
  w->able_timer(false);
  EXPECT_FALSE(w->lb_data[1]->isVisible());
  EXPECT_FALSE(w->lb_unit[1]->isVisible());
  // A row has three lamps, so row 1 owns numbers 3 to 5.
  for (size_t k = 3; k < 6; ++k) EXPECT_FALSE(w->sh_status[k]->isVisible()) << k;
  EXPECT_TRUE(w->lb_data[0]->isVisible());
  EXPECT_EQ(channel_table()[1].colour_index, 0);

  const std::string file = path("rows.csv");
  w->data_file_number = library::open_file(file, library::file_mode_output);
  w->saving = w->continuous_saving = true;
  w->poll_bus_cycle();
  // Closed before reading, so that the row is completely in the file.
  library::close_file(w->data_file_number);
  std::string rows = zelm_test::read_file(file);
  // The time and three fields make three commas: the hidden slot keeps its place in the row.
  EXPECT_EQ(std::count(rows.begin(), rows.end(), ','), 3) << rows;
  EXPECT_EQ(w->rows_written, 1);
  w->able_timer(true);
}

// ------------------------------------------------------------- the cycle

TEST_F(Deck, CycleWireOrderWithAndWithoutDisplayTick) {
  start_line("AB");
  store("ID String", "AB");
  use_fake_clock();
  auto w = open_window();
  w->able_timer(false);
  line.clear_trace();
  cycle_at(*w, 5050);
  EXPECT_EQ(received(), (std::vector<std::string>{"ADC0", "AIO", "AST0", "BDC0", "BIO", "BST0"}));
  line.clear_trace();
  // 49 ms after the last display tick is too soon for another, so only the readings are asked for;
  // the 100 ms steps in the next test each bring one.
  cycle_at(*w, 5099);
  EXPECT_EQ(received(), (std::vector<std::string>{"ADC0", "BDC0"}));
  w->able_timer(true);
}

TEST_F(Deck, ReadingsWordsLampsIoAndEfficiency) {
  start_line("AB");
  sim::Unit& a = line.unit('A');
  sim::Unit& b = line.unit('B');
  a.set_level(1, 0.01);    // 100 of 10000
  a.set_level(3, 0.01);
  b.set_level(3, 0.005);   // 50
  b.set_reading_text(2, "OVLD");
  a.set_status(1, 0x0C);
  // Hex 41 has bits 0 and 6 set, which are the two red boxes below. A's bits fill boxes 0 to 15
  // and B's fill 16 to 31.
  a.command("IO0041");
  store("ID String", "AB");
  store("EFF-CHANNEL-B/A", "4,0,100,True,1");
  use_fake_clock();
  auto w = open_window();
  w->able_timer(false);
  cycle_at(*w, 2000);
  EXPECT_EQ(text_of(w->lb_data[0]), "100.0");
  EXPECT_EQ(text_of(w->lb_data[4]), "OVLD");
  EXPECT_EQ(channel_table()[4].last_value, busdeck::kNoPoint);  // a word is not plotted
  // B's third channel over A's in percent: 50 / 100 * 100.
  EXPECT_EQ(text_of(w->lb_eff[0]), "50.00");
  EXPECT_EQ(channel_table()[6].last_value, 50);
  EXPECT_EQ(w->sh_status[0]->fill_colour(), busdeck::kRed);
  EXPECT_EQ(w->sh_status[1]->fill_colour(), busdeck::kWhite);
  EXPECT_EQ(w->sh_status[2]->fill_colour(), busdeck::kWhite);
  EXPECT_FALSE(w->btn_function[7]->isEnabled());
  EXPECT_FALSE(w->btn_function[8]->isEnabled());
  for (size_t box = 0; box < 32; ++box)
    EXPECT_EQ(library::back_colour(w->pic_io[box]), box == 0 || box == 6 ? QColor(255, 0, 0) : QColor(255, 255, 255))
        << box;

  // Replies that are not hex leave boxes and lamps as they were.
  line.add_fault(sim::Fault(sim::FaultKind::error).for_unit('A').for_key("IO").with_text("ZZZZ").times(1));
  line.add_fault(sim::Fault(sim::FaultKind::error).for_unit('A').for_key("ST0").with_text("00,XY,00").times(1));
  // The status really is clear now, but the bad reply hides that from the window, so its lamp must
  // stay red for this cycle.
  a.set_status(1, 0);
  a.set_level(3, 0);
  cycle_at(*w, 2100);
  EXPECT_EQ(library::back_colour(w->pic_io[6]), QColor(255, 0, 0));
  EXPECT_EQ(w->sh_status[0]->fill_colour(), busdeck::kRed);
  EXPECT_EQ(text_of(w->lb_eff[0]), "0.00");  // a zero denominator

  line.add_fault(sim::Fault(sim::FaultKind::error).for_unit('A').for_key("IO").with_text("000").times(1));  // short
  cycle_at(*w, 2200);
  // Read as a number, "000" would turn this box white; red shows that a reply of the wrong length
  // is refused. The status reply is good again, so the lamp and the key follow it.
  EXPECT_EQ(library::back_colour(w->pic_io[6]), QColor(255, 0, 0));
  EXPECT_EQ(w->sh_status[0]->fill_colour(), busdeck::kWhite);
  EXPECT_TRUE(w->btn_function[7]->isEnabled());
  w->able_timer(true);
}

TEST_F(Deck, SkippedAndMalformedUnitsKeepTheirColumns) {
  start_line("ABC");
  line.unit('A').set_level(1, 0.01);
  line.unit('C').set_level(1, 0.03);
  store("ID String", "ABC");
  use_fake_clock();
  auto w = open_window();
  w->able_timer(false);
  cycle_at(*w, 2000);
  const std::string b_shown = text_of(w->lb_data[3]);
  // New levels for the units on both sides of B, so that the cycle which skips B can be seen to
  // have refreshed them.
  line.unit('A').set_level(1, 0.02);
  line.unit('C').set_level(1, 0.04);

  const std::string file = path("rows.csv");
  w->data_file_number = library::open_file(file, library::file_mode_output);
  w->saving = w->continuous_saving = true;
  {
    // B stays silent through three attempts; Ignore skips it in this cycle.
    line.add_fault(silent('B', "DC0", 3));
    ScriptedBoxes boxes;
    boxes.answer(kTimeOut, platform::kIgnore);
    platform::set_clock_hook(nullptr);  // the link's waits need a running clock
    w->poll_bus_cycle();
    // The clock is stopped again for the cycle_at calls below.
    use_fake_clock();
  }
  EXPECT_EQ(text_of(w->lb_data[0]), "200.0");
  EXPECT_EQ(text_of(w->lb_data[3]), b_shown);
  EXPECT_EQ(text_of(w->lb_data[6]), "400.0");
  // Replies that are not three readings (two fields, a changed digit, a
  // word with a digit) are failed reads: no box, B's fields stay empty and
  // its rows keep what they showed.
  for (const char* wrong : {"1.5,2.5", "1.5,2Y5,3.5", "1.5,2.5,OVER9"}) {
    line.add_fault(sim::Fault(sim::FaultKind::error).for_unit('B').for_key("DC0").with_text(wrong).times(1));
    ScriptedBoxes no_boxes;
    cycle_at(*w, 3100);
    EXPECT_EQ(text_of(w->lb_data[3]), b_shown) << wrong;
  }
  library::close_file(w->data_file_number);
  std::vector<std::string> lines;
  const std::string rows = zelm_test::read_file(file);
  for (size_t at = 0, end; (end = rows.find("\r\n", at)) != std::string::npos; at = end + 2)
    lines.push_back(rows.substr(at, end - at));
  // One row from the cycle that skipped B and three from the malformed replies; the cycle at 2000
  // ran before the file was opened.
  ASSERT_EQ(lines.size(), 4u);
  // Time, A's three fields, three empty ones for B, C's three, three figures.
  for (const std::string& r : lines) {
    SCOPED_TRACE(r);
    std::vector<std::string> fields;
    size_t at = 0;
    for (size_t comma; (comma = r.find(',', at)) != std::string::npos; at = comma + 1) fields.push_back(r.substr(at, comma - at));
    fields.push_back(r.substr(at));
    ASSERT_EQ(fields.size(), 13u);
    EXPECT_EQ(fields[4] + fields[5] + fields[6], "");
    // C's first reading is field 1 + 2 * 3 = 7. It would slide to the left if B's empty fields
    // were left out.
    EXPECT_EQ(fields[7].substr(0, 3), "400");
  }
  w->able_timer(true);
}

TEST_F(Deck, SilentKeyDisplayQueryKeepsTheDisplayStep) {
  start_line("A");
  line.unit('A').set_level(1, 0.00012345);  // 1.2345 of 10000
  // Three failed attempts end in one box. After Ignore the reply is empty, so this row gets a step
  // of 0 while the next channel gets its own.
  line.add_fault(silent('A', "CK1", 3));
  store("ID String", "A");
  ScriptedBoxes boxes;
  boxes.answer(kTimeOut, platform::kIgnore);
  auto w = open_window();
  EXPECT_EQ(channel_table()[0].resolution, 0);
  EXPECT_NE(channel_table()[1].resolution, 0);
  w->able_timer(false);
  use_fake_clock();
  cycle_at(*w, 5000);
  EXPECT_EQ(text_of(w->lb_data[0]), "1.2");  // unrounded, in the row's format
  EXPECT_TRUE(zlink::is_connected());
  w->able_timer(true);
}

TEST_F(Deck, RateAndSweepFollowTheClock) {
  start_line("A");
  store("ID String", "A");
  store("A-CHANNEL-1", "12,0,10000,True,1");
  use_fake_clock();
  auto w = open_window();
  w->able_timer(false);
  // Laying out the controls restarts the sweep at the current clock, 1000, from which the
  // positions below are counted.
  w->arrange_controls();
  EXPECT_EQ(w->sweep_length_ms, 10000);  // no stored length
  EXPECT_EQ(w->sweep_start_ms - clock_base(), 1000);
  cycle_at(*w, 1200);
  for (uint32_t t : {1250u, 1300u, 1350u}) cycle_at(*w, t);
  cycle_at(*w, 1400);
  // Cycles 50 ms apart are 1000 / 50 = 20 a second.
  EXPECT_EQ(text_of(w->lb_hz), "20.00 Hz");
  cycle_at(*w, 6000);
  // (6000 - 1000) / 10000 puts the cursor halfway across.
  EXPECT_DOUBLE_EQ(w->sweep_x, 0.5);
  const QImage& chart = w->pic->canvas().image();
  // The pixel column that holds the cursor's x (a line at 363.5 is drawn in column 363).
  int cursor = static_cast<int>(std::floor((w->sweep_x + w->pixel_x) * chart.width()));
  EXPECT_EQ(chart.pixelColor(std::min(cursor, chart.width() - 1), chart.height() / 2), QColor(255, 0, 0));
  // Cycles far less than a pixel apart leave one cursor.
  for (uint32_t t = 6001; t < 6400; ++t) cycle_at(*w, t);
  int red_columns = 0;
  // Counts along one pixel row: each cycle has to remove the cursor of the one before, or several
  // columns would be red.
  for (int x = 0; x < chart.width(); ++x) red_columns += chart.pixelColor(x, chart.height() / 2) == QColor(255, 0, 0);
  EXPECT_EQ(red_columns, 1);
  cycle_at(*w, 12000);  // past the right edge: the sweep starts again from the previous cycle
  // (12000 - 1000) / 10000 = 1.1 is past the edge, so the start moves to the cycle before, 6399,
  // and the position becomes (12000 - 6399) / 10000 = 0.5601.
  EXPECT_EQ(w->sweep_start_ms - clock_base(), 6399);
  EXPECT_NEAR(w->sweep_x, 0.5601, 1e-9);

  struct Case {
    const char* stored;
    double ms;
  };
  // The text is in seconds and may have a fraction. What is no number, zero or negative gives the
  // default of 10 seconds.
  for (const Case& c : {Case{"5", 5000}, Case{"0.5", 500}, Case{"abc", 10000}, Case{"0", 10000}, Case{"-3", 10000}}) {
    store("Seconds Per Screen", c.stored);
    w->arrange_controls();
    EXPECT_EQ(w->sweep_length_ms, c.ms) << c.stored;
  }
  w->able_timer(true);
}

// ------------------------------------------------------------- the loop

TEST_F(Deck, PausesNestAndLoopsNeverPileUp) {
  start_line("A");
  store("ID String", "A");
  auto w = open_window();
  ASSERT_TRUE(polled('A'));
  // Each resume could start a further loop; the count of 1 at the end shows that the first one is
  // reused.
  for (int i = 0; i < 50; ++i) {
    w->able_timer(false);
    w->able_timer(true);
  }
  w->able_timer(false);
  w->able_timer(false);
  w->able_timer(true);  // the inner resume: still paused
  EXPECT_FALSE(w->polling);
  line.clear_trace();
  // Long enough for a loop that was still running to send something.
  run_until([] { return false; }, 150);
  EXPECT_TRUE(received().empty());
  w->able_timer(true);
  EXPECT_TRUE(polled('A'));
  EXPECT_EQ(w->loops_started(), 1);
}

TEST_F(Deck, AModalWindowHoldsPolling) {
  start_line("A");
  store("ID String", "A");
  auto w = open_window();
  ASSERT_TRUE(polled('A'));
  std::vector<std::string> while_open;
  // Runs inside show_modal, which does not return until the chooser is closed, so the trace is
  // taken while the window is held.
  when_shown<frm_id>([&](frm_id* chooser) {
    line.clear_trace();
    run_until([] { return false; }, 150);
    while_open = received();
    chooser->btn_cancel->click();
  });
  frm_id chooser(w.get(), *w);
  chooser.show_modal();
  EXPECT_TRUE(while_open.empty());
  // The trace was cleared while the chooser was open and stayed empty, so this request must have
  // come after it closed.
  EXPECT_TRUE(polled('A'));
}

TEST_F(Deck, NoCycleRunsInsideACyclesBox) {
  start_line("AB");
  store("ID String", "AB");
  auto w = open_window();
  ASSERT_TRUE(polled('B'));
  line.add_fault(silent('B', "DC0", 3));
  // The failure box serves the window system while it is up, and a resume
  // arrives meanwhile: the cycle that shows the box is still the only one.
  ScriptedBoxes guard;
  std::vector<std::string> while_shown;
  int boxes = 0;
  platform::set_box_responder([&](const platform::BoxRequest&) {
    ++boxes;
    // Cleared inside the box, so any line found afterwards would come from a second cycle running
    // within the first.
    line.clear_trace();
    w->able_timer(true);
    run_until([] { return false; }, 150);
    while_shown = received();
    return platform::BoxAnswer{platform::kIgnore, {}};
  });
  // The cycle, and with it the box, runs inside this wait; it ends after the responder has filled
  // while_shown.
  ASSERT_TRUE(run_until([&] { return boxes > 0; }));
  EXPECT_TRUE(while_shown.empty());
  EXPECT_EQ(w->loops_started(), 1);
}

}  // namespace
