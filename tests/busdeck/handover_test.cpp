// Reordering the roster by dragging a unit's name, the roster's text
// operation, the multiplier box, and the hand-over of one unit to the main
// front end (a stub program that records what it met).
#include <gtest/gtest.h>

#include <QDropEvent>
#include <QMimeData>
#include <cstdlib>
#include <filesystem>

#include "busdeck/busdeck_bas.h"
#include "busdeck/channel_table.h"
#include "busdeck/frm_485.h"
#include "busdeck/frm_limit2.h"
#include "busdeck/unit_roster.h"
#include "link/connection.h"
#include "link/szelm.h"
#include "platform/boxes.h"
#include "platform/file_dialog.h"
#include "platform/process.h"
#include "tests/busdeck/bus_fixture.h"
#include "tests/support/scripted_boxes.h"

namespace {

using busdeck::channel_table;
using busdeck::unit_roster;
using zelm_test::read_file;
using zelm_test::ScriptedBoxes;

// ---------------------------------------------------------------- reorder

class Reorder : public zelm_test::BusFixture {
 protected:
  // Plays a drag of one name label onto another. The source index travels as decimal text in the
  // mime data, while the target is simply the label that gets the events. The events do not own
  // the data, so it is deleted only after both were delivered.
  static void drop(busdeck::frm_485& w, size_t source, size_t target) {
    auto* data = new QMimeData;
    data->setData("application/x-busdeck-unit-name", QByteArray::number(static_cast<qulonglong>(source)));
    // As a drag would: the enter (which makes the label the drop's target), then the drop.
    QDragEnterEvent enter(QPoint(2, 2), Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w.lb_name[target], &enter);
    QDropEvent event(QPointF(2, 2), Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w.lb_name[target], &event);
    delete data;
  }
};

TEST_F(Reorder, DroppingANameOnAnotherMovesItsUnit) {
  start_line("ABC");
  store("ID String", "ABC");
  auto w = open_window();
  // Stops the polling, so that the trace holds only what the drop itself sends.
  w->able_timer(false);
  struct Case {
    size_t source, target;
    const char* roster;
    std::vector<std::string> efficiencies;
  };
  // The cases build on each other: each drop starts from the roster the one before left. For "CAB"
  // the units are C, A, B, and the efficiencies are second/first, third/second and third/first:
  // A/C, B/A, B/C.
  const Case cases[] = {
      {2, 0, "CAB", {"A/C", "B/A", "B/C"}},  // C onto A
      {1, 1, "CAB", {"A/C", "B/A", "B/C"}},  // onto itself: rebuilt only
      {0, 2, "ABC", {"B/A", "C/B", "C/A"}},  // C onto B: back again
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.roster);
    line.clear_trace();
    drop(*w, c.source, c.target);
    EXPECT_EQ(unit_roster(), c.roster);
    EXPECT_EQ(stored("ID String"), c.roster);
    // Three units with three channels each give rows 0 to 8, and the three efficiencies follow in
    // rows 9 to 11.
    ASSERT_EQ(channel_table().size(), 12u);
    for (size_t u = 0; u < 3; ++u) {
      EXPECT_EQ(channel_table()[3 * u].unit_id, std::string(1, c.roster[u]));
      EXPECT_EQ(w->lb_name[u]->text().toStdString(), std::string(1, c.roster[u]));
      EXPECT_EQ(channel_table()[9 + u].channel, c.efficiencies[u]);
    }
    // The first command after a drop goes to the unit now at the head, "CUN1" for "CAB".
    EXPECT_EQ(received().front(), std::string(1, c.roster[0]) + "UN1");
  }
  drop(*w, 0, 2);  // A onto C
  EXPECT_EQ(unit_roster(), "BCA");
  w->able_timer(true);
}

// Positions count from 1, and the target is the place in the finished text: moving 1 to 3 in
// "ABCD" takes out A, leaving "BCD", and puts it back third, "BCAD".
TEST(MoveChar, MovesOneCharacterOrRefusesPositions) {
  struct Case {
    const char* text;
    int16_t from, to;
    const char* out;
  };
  for (const Case& c : {Case{"ABCD", 1, 3, "BCAD"}, Case{"ABCD", 4, 1, "DABC"}, Case{"ABCD", 2, 2, "ABCD"},
                        Case{"ABCD", 1, 4, "BCDA"}, Case{"A", 1, 1, "A"}})
    EXPECT_EQ(busdeck::move_char(c.text, c.from, c.to), c.out) << c.text << c.from << c.to;
  // Position 0, a position past the end and any position in an empty text are refused with a box
  // and an empty result.
  for (const Case& c : {Case{"ABCD", 0, 2, ""}, Case{"ABCD", 5, 1, ""}, Case{"ABCD", 1, 5, ""}, Case{"", 1, 1, ""}}) {
    ScriptedBoxes boxes;
    const std::string text = std::string("INPUT STRING:") + c.text + "\r\nFROM INDEX:" + std::to_string(c.from) +
                             "\r\nTO INDEX:" + std::to_string(c.to);
    boxes.answer(text, platform::kOk);
    EXPECT_EQ(busdeck::move_char(c.text, c.from, c.to), "");
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, text);
  }
}

TEST(AskMultiplier, InsistsOnANumberOrNothing) {
  auto& table = channel_table();
  // Row 6 is made an efficiency row as it would be with two units, after their six channels. The
  // prompt takes its two unit letters from "B/A", the divisor A first.
  table.assign(7, busdeck::bus_channel{});
  table[6].unit_id = "EFF";
  table[6].channel = "B/A";
  const std::string prompt =
      "How many units of the calculation on Zelm-A are in\r\n one unit of calculation on Zelm-B?";
  struct Case {
    std::vector<std::string> answers;
    float multiplier;
  };
  // The cases share one row, so an empty answer keeps the multiplier of the case before: 2.5
  // survives both the second and the third. Text that is not wholly a number brings the same
  // prompt again, spaces around a number are accepted, and 3.4e38 still fits a float.
  for (const Case& c : {Case{{"abc", "2.5"}, 2.5f}, Case{{""}, 2.5f}, Case{{"1e3x", "", }, 2.5f},
                        Case{{"3.4e38"}, 3.4e38f}, Case{{" 4 "}, 4}}) {
    ScriptedBoxes boxes;
    for (const auto& a : c.answers) boxes.type(prompt, a);
    busdeck::ask_multiplier(6);
    EXPECT_EQ(boxes.pending(), 0u);
    EXPECT_EQ(table[6].multiplier, c.multiplier);
    EXPECT_EQ(boxes.shown()[0].title, "Multiplier");
  }
  {
    ScriptedBoxes boxes;
    boxes.type(prompt, "");
    busdeck::ask_multiplier(6);
    // The default is the current multiplier, 4 from the last case above.
    EXPECT_EQ(boxes.shown()[0].default_answer, "4");
  }
  // Beyond single precision: refused with a box, and asked for again.
  for (const char* big : {"1e39", "-3.5e38"}) {
    SCOPED_TRACE(big);
    ScriptedBoxes boxes;
    boxes.type(prompt, big).answer("Multiplier value must be numeric", platform::kOk).type(prompt, "3");
    busdeck::ask_multiplier(6);
    EXPECT_EQ(boxes.pending(), 0u);
    ASSERT_EQ(boxes.shown().size(), 3u);
    EXPECT_EQ(boxes.shown()[1].style, platform::kOkOnly | platform::kIconCritical);
    EXPECT_EQ(table[6].multiplier, 3);
  }
  // The table is shared by the whole program, so the made-up rows must not reach later tests.
  table.clear();
}

// -------------------------------------------------------------- hand-over

class HandOver : public zelm_test::BusFixture {
 protected:
  void SetUp() override {
    BusFixture::SetUp();
    // The stub learns this path from the environment, which a child process inherits, so it is set
    // before any hand-over.
    record_ = path("stub-record.txt");
    ::setenv("OSTREL_STUB_RECORD", record_.c_str(), 1);
    start_line("AB");
    store("ID String", "AB");
  }
  // Undoes the settings that hold for the whole process. The process hook is not among them: the
  // test that sets it clears it itself.
  void TearDown() override {
    ::unsetenv("OSTREL_STUB_RECORD");
    platform::set_program_folder_for_test("");
    platform::set_file_dialog_hook(nullptr);
    BusFixture::TearDown();
  }
  // A folder holding the stub as `ostrel`.
  std::string folder_with_ostrel() {
    const std::string folder = path("deck");
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(OSTREL_STUB_PROGRAM, folder + "/ostrel",
                               std::filesystem::copy_options::overwrite_existing);
    return folder;
  }
  // The stub ran once for unit B with "-nologo" alone, on a free port;
  // busdeck then identified the unit again and polls on.
  void expect_handed_over_b(busdeck::frm_485& w) {
    EXPECT_EQ(read_file(record_), "arg:-nologo\nid:B\nport:free\n");
    EXPECT_EQ(zlink::unit_id(), "B");
    EXPECT_TRUE(zlink::is_connected());
    EXPECT_GE(count_after_handover("BVR"), 1);
    // Cleared so that only polls sent from here on can satisfy the wait for both units.
    line.clear_trace();
    EXPECT_TRUE(run_until([&] { return count_after_handover("ADC0") > 0 && count_after_handover("BDC0") > 0; }));
    EXPECT_TRUE(w.isEnabled());
  }
  // Counts the lines equal to `l` since the trace was last cleared, which may also be before a
  // hand-over.
  int count_after_handover(const std::string& l) const {
    int n = 0;
    for (const auto& r : received()) n += r == l;
    return n;
  }
  std::string record_;
};

TEST_F(HandOver, StoredProgram) {
  store("Base-Executable", OSTREL_STUB_PROGRAM);
  auto w = open_window();
  line.clear_trace();
  // Row 3 is unit B's first channel, after A's rows 0 to 2; rows 4 and 5 in the tests below are
  // B's too.
  busdeck::run_base_executable(*w, w.get(), 3);
  expect_handed_over_b(*w);
  EXPECT_EQ(stored("Base-Executable"), OSTREL_STUB_PROGRAM);
}

TEST_F(HandOver, PollingAndWindowsHeldWhileTheProgramRuns) {
  store("Base-Executable", OSTREL_STUB_PROGRAM);
  auto w = open_window();
  // Polling has to be seen running first, or the zero polls counted later would prove nothing.
  ASSERT_TRUE(run_until([&] { return count_after_handover("ADC0") > 0; }));
  // These start as the opposite of what is expected, so the checks fail if the hook never runs.
  bool enabled = true, connected = true;
  int polls = -1;
  std::vector<std::string> args;
  // Takes the place of starting the program, so its body sees busdeck in the middle of a
  // hand-over.
  platform::set_process_hook([&](const std::string&, const std::vector<std::string>& a) {
    args = a;
    line.clear_trace();
    // The condition is never true, so events are served for the full 300 ms, in which a running
    // poll timer would show.
    run_until([] { return false; }, 300);  // the window system is served meanwhile
    polls = count_after_handover("ADC0");
    enabled = w->isEnabled();
    connected = zlink::is_connected();
    platform::ProcessResult r;
    r.started = true;
    r.exit_code = 0;
    return r;
  });
  busdeck::run_base_executable(*w, w.get(), 0);
  platform::set_process_hook(nullptr);
  EXPECT_EQ(args, std::vector<std::string>{"-nologo"});
  EXPECT_EQ(polls, 0);
  EXPECT_FALSE(enabled);
  EXPECT_FALSE(connected);
  EXPECT_TRUE(w->isEnabled());
  EXPECT_TRUE(run_until([&] { return count_after_handover("ADC0") > 0; }));
}

TEST_F(HandOver, OstrelBesideBusdeckByDefaultOrByBareName) {
  platform::set_program_folder_for_test(folder_with_ostrel());
  for (const char* setting : {"", "ostrel"}) {
    SCOPED_TRACE(setting);
    if (*setting) store("Base-Executable", setting);
    // A record left by the first pass would let the second succeed without the stub having run.
    std::filesystem::remove(record_);
    auto w = open_window();
    line.clear_trace();
    busdeck::run_base_executable(*w, w.get(), 4);
    expect_handed_over_b(*w);
    // With no setting the full path that was found is stored, while a bare name stays as the user
    // gave it.
    EXPECT_EQ(stored("Base-Executable"), *setting ? setting : path("deck") + "/ostrel");
    // The window goes before the connection it polls over, and the next pass opens both anew.
    w.reset();
    zlink::disconnect_instrument();
  }
}

TEST_F(HandOver, AMissingProgramIsPickedInTheOpenDialog) {
  const std::string missing = path("nowhere/ostrel");
  store("Base-Executable", missing);
  auto w = open_window();
  std::vector<platform::FileDialogRequest> asked;
  // Notes each request and answers as if the user had picked the stub.
  platform::set_file_dialog_hook([&](const platform::FileDialogRequest& r) {
    asked.push_back(r);
    return std::string(OSTREL_STUB_PROGRAM);
  });
  ScriptedBoxes boxes;
  boxes.answer("Can't find \"" + missing + "\"", platform::kOk);
  line.clear_trace();
  busdeck::run_base_executable(*w, w.get(), 5);
  EXPECT_EQ(boxes.pending(), 0u);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].title, "Read File");
  EXPECT_FALSE(asked[0].save);
  EXPECT_EQ(asked[0].initial_name, missing);
  EXPECT_EQ(stored("Base-Executable"), OSTREL_STUB_PROGRAM);
  expect_handed_over_b(*w);
}

TEST_F(HandOver, CancelOrTheSameFileGivesUp) {
  const std::string missing = path("nowhere/ostrel");
  store("Base-Executable", missing);
  auto w = open_window();
  // An empty string is what a cancelled dialog returns. Choosing the missing file again is treated
  // the same, without a second box.
  for (const std::string& choice : {std::string(), missing}) {
    platform::set_file_dialog_hook([&](const platform::FileDialogRequest&) { return choice; });
    ScriptedBoxes boxes;
    boxes.answer("Can't find", platform::kOk);
    line.clear_trace();
    busdeck::run_base_executable(*w, w.get(), 3);
    EXPECT_EQ(boxes.pending(), 0u);
    // No record means the program was not started.
    EXPECT_FALSE(std::filesystem::exists(record_));
    EXPECT_EQ(stored("Base-Executable"), missing);
    EXPECT_TRUE(zlink::is_connected());
    EXPECT_TRUE(run_until([&] { return count_after_handover("ADC0") > 0; }));
  }
}

TEST_F(HandOver, FromTheOneRowDialog) {
  store("Base-Executable", OSTREL_STUB_PROGRAM);
  auto w = open_window();
  // Registered before the click on the data label, which opens the dialog and returns only once it
  // is closed.
  zelm_test::when_shown<busdeck::frm_limit2>([](busdeck::frm_limit2* d) {
    d->btn_ostrel->click();
    // The click returns after the whole hand-over, so the dialog must be usable again by now.
    EXPECT_TRUE(d->isVisible());
    EXPECT_TRUE(d->isEnabled());
    d->btn_cancel->click();
  });
  line.clear_trace();
  w->data_label_click(3);
  expect_handed_over_b(*w);
}

}  // namespace
