#pragma once
// The main window's rules that need no window: the pause protocol of the
// acquisition loop, the command-line configuration file, the folder
// messages of start-up, the caption, the CSV file's name and lines, and how
// one channel's reading, status lamps and logic-I/O boxes are shown.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

// ---- The pause protocol -------------------------------------------------

// The modes of `set_polling`.
enum polling_mode : int16_t {
  polling_resume = 0,
  polling_pause = 1,
  polling_restore = 2,
  polling_save_and_pause = 3,
};

inline constexpr int16_t kPauseStackSize = 11;

// The polling flag and the stack of saved flags. `apply` carries out one
// mode of `set_polling` and says whether the caller must then wait for a
// running cycle to end. The depth stays within 0..11: a save on a full
// stack pauses without saving, a restore on an empty one changes nothing.
struct pause_protocol {
  bool& polling;
  int16_t& depth;
  std::array<bool, kPauseStackSize>& stack;
  bool apply(int16_t mode);
};

// ---- Start-up -----------------------------------------------------------

// The configuration file named on the command line (the arguments joined by
// blanks): leading words that begin with "-" are skipped, enclosing double
// quotes removed; "" when none is named.
std::string config_file_argument(std::string args);

// The seconds of the demo and benchmark switch "--seconds=N"; nothing when
// the command line does not hold it (or N is not a whole number above 0).
std::optional<int> demo_seconds(const std::string& args);

// The path without one trailing "/" or "\\".
std::string without_trailing_separator(std::string path);

// The lines that start-up shows for one folder: `stored` the stored value,
// `usable` the folder in force, both already without a trailing separator.
// "" when they are equal.
std::string folder_message(const std::string& stored, const std::string& usable, const std::string& name,
                           const std::string& setting_text);

struct caption_parts {
  std::string program;  // the program's file name without extension
  std::string version;
  std::string version_reply;
  std::string unit_id;
  std::string config_file;
  bool config_modified = false;
};
std::string caption_text(const caption_parts& parts);

// ---- CSV files ----------------------------------------------------------

std::string mode_line(bool event_save, bool logic_io_save);
std::string column_line(const std::array<std::string, 3>& units);
// The instrument time of a counter: the counter as unsigned 32 bits divided
// by the tick rate, with four decimals.
std::string seconds_text(int32_t counter, double tick_rate);

// ---- Channel display ----------------------------------------------------

// Cuts `text` at commas into at most `max_parts` parts, the last keeping
// any further commas.
std::vector<std::string> split_fields(const std::string& text, int max_parts);

// A status field of "ST0": exactly two hex digits.
std::optional<int32_t> status_byte(const std::string& field);
// An "IO" reply: exactly four hex digits.
std::optional<int32_t> io_word_of(const std::string& reply);
// The counter field of "EC0": one to eight hex digits.
std::optional<int32_t> counter_of(const std::string& field);

// Colours (0x00BBGGRR) of the lamps and boxes.
inline constexpr int32_t kWhite = 0xFFFFFF;
inline constexpr int32_t kGreen = 0x00FF00;
inline constexpr int32_t kYellow = 0x00FFFF;
inline constexpr int32_t kRed = 0x0000FF;
inline constexpr int32_t kMagenta = 0xFF00FF;

// Lamp j (0..2) of a channel for its status byte.
int32_t lamp_colour(int32_t status, int j);

enum class io_box { background, red, magenta };
io_box io_box_state(int32_t word, int32_t override_mask, int bit);

// A formatted value as the data label shows it: at most 8 characters, cut
// from the right while the last character is not ".".
std::string cut_display_text(std::string text);

}  // namespace ostrel

namespace ostrel {

// What a channel's data label shows for its display field (`dn` the field
// of "DN0" for the Spread display, else nullptr): "Overload" when the status
// says so on the current display; a field that is no number within
// 1,000,000 as received; else the value rounded to the resolution in the
// number format, cut to the label. `last_shown` takes a formatted value.
std::string channel_text(const std::string& field, const std::string* dn, int32_t status, int16_t display_type,
                         float resolution, const std::string& number_format, float& last_shown);

// The limit boxes' order under Tab (box 0..2 the upper limits of CH1..CH3,
// 3..5 the lower ones). The display build gives upper box i the tab
// position i + 17 and lower box i + 3 the position 2i + 19, in the order
// upper 0, lower 3, upper 1, lower 4, ...; a box given a position that is
// already taken moves in ahead of the box holding it.
std::array<int, 6> limit_box_tab_order();

}  // namespace ostrel
