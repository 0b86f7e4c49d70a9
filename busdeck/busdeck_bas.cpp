/*
 * Serves the channel table's dialogs and lends the serial line to another program. The hand-over
 * in run_base_executable nests its steps: polling pauses first, then windows are disabled and the
 * link is closed, and all of it is undone after the program ends. Functions that take a row number
 * check it against the shared channel table before using it.
 */
#include "busdeck/busdeck_bas.h"

#include <QApplication>
#include <QPointer>
#include <cmath>
#include <random>
#include <vector>

#include "busdeck/channel_table.h"
#include "busdeck/frm_485.h"
#include "busdeck/unit_roster.h"
#include "library/files.h"
#include "library/number_text.h"
#include "library/settings.h"
#include "link/connection.h"
#include "link/modelzelm.h"
#include "link/szelm.h"
#include "platform/boxes.h"
#include "platform/process.h"

namespace busdeck {

namespace {

constexpr const char* kBaseKey = "Base-Executable";
constexpr const char* kBaseProgram = "ostrel";
constexpr uint32_t kColourSeed = 1;
constexpr const char* kMultiplierRefused = "Multiplier value must be numeric";

// The sign is tested first, since a negative row cast to size_t would become a huge index.
bool valid_row(int16_t row) { return row >= 0 && static_cast<size_t>(row) < channel_table().size(); }

// Every visible window of the program disabled while another program has
// the line; they come back as they were.
class windows_held {
 public:
  windows_held() {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible() && w->isEnabled()) {
        // Only windows enabled now are recorded, so one that was already disabled stays so
        // afterwards. QPointer turns null if a window is destroyed meanwhile, and the destructor
        // then skips it.
        held_.emplace_back(w);
        w->setEnabled(false);
      }
  }
  ~windows_held() {
    for (auto& w : held_)
      if (w) w->setEnabled(true);
    // A modal dialog open during the hand-over comes back above its owner.
    if (QWidget* modal = QApplication::activeModalWidget()) {
      modal->raise();
      modal->activateWindow();
    }
  }
  windows_held(const windows_held&) = delete;
  windows_held& operator=(const windows_held&) = delete;

 private:
  std::vector<QPointer<QWidget>> held_;
};

}  // namespace

void fix_equal_limits(bus_channel& row) {
  if (row.upper == row.lower) row.upper = row.lower + 1;
}

void fix_equal_limits(int16_t row) {
  if (valid_row(row)) fix_equal_limits(channel_table()[static_cast<size_t>(row)]);
}

std::string move_char(const std::string& text, int16_t from, int16_t to) {
  const int length = static_cast<int>(text.size());
  if (from < 1 || from > length || to < 1 || to > length) {
    platform::message_box("INPUT STRING:" + text + "\r\nFROM INDEX:" + std::to_string(from) + "\r\nTO INDEX:" +
                              std::to_string(to),
                          platform::kOkOnly, "");
    return {};
  }
  std::string out = text;
  const char moved = out[static_cast<size_t>(from - 1)];
  out.erase(static_cast<size_t>(from - 1), 1);
  // The index counts in the shortened text, which puts the character at its final position. For
  // ABCD, 1, 3 the erase leaves BCD and the insert at index 2 gives BCAD. With `to` equal to the
  // length it lands at the end.
  out.insert(static_cast<size_t>(to - 1), 1, moved);
  return out;
}

void ask_multiplier(int16_t row) {
  if (!valid_row(row)) return;
  bus_channel& r = channel_table()[static_cast<size_t>(row)];
  const std::string name = r.channel;
  // For a row named "B/A", a is "B" and b is "A", so the question asks how many of A's units make
  // one of B's.
  const std::string a = name.substr(0, 1);
  const std::string b = name.size() >= 3 ? name.substr(2, 1) : "";
  const std::string prompt = "How many units of the calculation on Zelm-" + b + " are in\r\n one unit of calculation on Zelm-" +
                             a + "?";
  for (;;) {
    const std::string answer = platform::input_box(prompt, "Multiplier", library::single_text(r.multiplier));
    if (answer.empty()) return;
    const auto v = library::parse_number(answer);
    // Text that is no number brings the same question back without a message.
    if (!v) continue;
    const float multiplier = single_of(*v);
    if (std::isfinite(multiplier)) {
      r.multiplier = multiplier;
      return;
    }
    // A number that a single-precision multiplier cannot hold is refused
    // as the limit boxes refuse theirs, and asked for again.
    platform::message_box(kMultiplierRefused, platform::kOkOnly | platform::kIconCritical, "");
  }
}

std::string base_executable() {
  const std::string folder = platform::program_folder();
  std::string program = library::get_setting_or_store_default(kSettingsApp, kDeckSection, kBaseKey,
                                                              folder + "/" + kBaseProgram, false);
  if (program.find('/') == std::string::npos && program.find('\\') == std::string::npos)
    program = folder + "/" + program;
  return program;
}

void run_base_executable(frm_485& deck, QWidget* owner, int16_t row) {
  (void)owner;
  if (!valid_row(row)) return;
  // Comes before the link is touched: it returns only when no poll cycle is using the line. Pauses
  // are counted, so a caller that has already paused polling stays paused after the matching call
  // below.
  deck.able_timer(false);
  {
    windows_held held;
    zlink::disconnect_instrument();
    zlink::set_unit_id(channel_table()[static_cast<size_t>(row)].unit_id);
    for (;;) {
      // Read again on each pass, so a choice just saved below is the program tried next.
      const std::string program = base_executable();
      if (library::run_and_wait(program, {"-nologo"}, 1)) break;
      std::string error;
      const std::string choice = library::choose_file(library::file_mode_input, "", "", program, error, "");
      if (choice.empty() || choice == program) break;
      library::save_setting(kSettingsApp, kDeckSection, kBaseKey, choice);
    }
  }
  // Runs after the block has closed, so the windows are enabled again before the link is reopened,
  // and polling resumes only once there is a link.
  zlink::connect_instrument();
  deck.able_timer(true);
}

int16_t draw_colour_index() {
  static std::mt19937 generator(kColourSeed);
  std::uniform_real_distribution<double> uniform(0.0, 1.0);
  // The product plus 1 runs from 1 to just under 15, so rounding gives 1 to 15 and never 0, which
  // means not graphed. 1 and 15 each cover half the span of the others and come up about half as
  // often.
  return static_cast<int16_t>(std::nearbyint(uniform(generator) * 14 + 1));
}

}  // namespace busdeck
