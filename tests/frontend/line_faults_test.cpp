// The main window saving on a noisy line (the paced simulator with a fault
// put on it every few hundred milliseconds): every saved row is the fields
// of one reply that the simulator sent undamaged to that row's own command;
// rows of failed cycles may be missing, none is merged, changed or another
// command's.
#include <QElapsedTimer>
#include <random>

#include "frontend/main_rules.h"
#include "link/connection.h"
#include "sim/soak_check.h"
#include "tests/frontend/menus_fixture.h"
#include "tests/support/scripted_boxes.h"

namespace {

class LineFaults : public zelm_test::MainWindowFixture {};

// The data rows of a CSV file (the lines that begin neither with "#" nor a quote).
std::vector<std::string> data_rows(const std::string& file) {
  std::vector<std::string> out;
  const std::string text = zelm_test::read_file(file);
  for (size_t at = 0, end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
    if (end > at && text[at] != '#' && text[at] != '"') out.push_back(text.substr(at, end - at));
  return out;
}

TEST_F(LineFaults, EverySavedRowIsOneUndamagedReplyToItsOwnCommand) {
  library::save_setting("Ostrel", "Settings", "Save Rate", "0");  // a row every cycle
  line.set_baud(38400);
  start();
  zelm_test::RetryingLinkBoxes boxes;
  w->save_clicked();
  ASSERT_TRUE(w->saving);
  line.clear_trace();
  std::minstd_rand random(26);
  const std::vector<sim::Fault> faults = sim::noisy_line_faults('A', "EC0", 300, random);
  for (const sim::Fault& fault : faults) {
    line.add_fault(fault);
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 700) cycle();
  }
  const std::string file = w->csv_path;
  w->save_clicked();
  ASSERT_FALSE(w->saving);

  sim::ReplyMatcher replies(line.trace(), "AEC0", [](const std::string& reply) {
    const size_t comma = reply.find(',');
    if (comma == std::string::npos) return reply;
    const auto counter = ostrel::counter_of(reply.substr(0, comma));
    return (counter ? ostrel::seconds_text(*counter, zlink::tick_rate()) : "?") + reply.substr(comma);
  });
  const std::vector<std::string> rows = data_rows(file);
  std::vector<std::string> damaged;
  for (const std::string& row : rows)
    if (!replies.take(row)) damaged.push_back(row);
  EXPECT_EQ(damaged, std::vector<std::string>{});
  EXPECT_GT(rows.size(), 20u);  // rows were saved all along (the count depends on the machine's load)
  EXPECT_GE(boxes.count(), 1);  // the long silence came to the box, and Retry went on
}

}  // namespace
