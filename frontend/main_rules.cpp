/*
 * Turns instrument replies, command-line text and settings into the values and strings the main
 * window shows or stores, without touching a window or the link. A reply field passes through a
 * strict hex check that gives nothing for malformed text; the status number that results is the
 * form lamp_colour and channel_text take, and a counter is the form seconds_text takes. The
 * functions keep no state of their own: pause_protocol::apply works on the flag, depth and stack
 * it refers to, and channel_text writes last_shown, all owned by the caller.
 */
#include "frontend/main_rules.h"

#include <algorithm>
#include <charconv>

#include "library/gib.h"
#include "library/hexstr.h"
#include "library/number_format.h"
#include "library/text_values.h"
#include "link/numeric.h"

namespace ostrel {

bool pause_protocol::apply(int16_t mode) {
  switch (mode) {
    case polling_resume:
      polling = true;
      return false;
    case polling_pause:
      polling = false;
      return true;
    case polling_restore:
      // The depth is the index of the next free slot, so it drops before the read here and rises
      // after the write in the save below. Nested pauses thus unwind in reverse order, and an
      // outer pause stays in force when an inner one ends.
      if (depth > 0) polling = stack[static_cast<size_t>(--depth)];
      return false;
    case polling_save_and_pause:
      if (depth < kPauseStackSize) stack[static_cast<size_t>(depth++)] = polling;
      polling = false;
      return true;
    default:
      return false;
  }
}

std::string config_file_argument(std::string args) {
  while (!args.empty() && args[0] == '-') {
    size_t blank = args.find(' ');
    // A switch with no blank after it uses up the whole text, which ends the loop with "".
    args = blank == std::string::npos ? "" : args.substr(blank + 1);
  }
  while (args.size() >= 2 && args.front() == '"' && args.back() == '"') args = args.substr(1, args.size() - 2);
  // The quotes hid this dash from the loop above: "-x" in quotes is still no file name.
  if (!args.empty() && args[0] == '-') return "";
  return args;
}

std::optional<int> demo_seconds(const std::string& args) {
  const std::string word = "--seconds=";
  size_t at = 0;
  while ((at = args.find(word, at)) != std::string::npos) {
    // The word counts only at the start or after a blank, so a match inside another argument is
    // passed over. The first one that counts decides, even if its number is bad.
    if (at == 0 || args[at - 1] == ' ') {
      size_t from = at + word.size();
      size_t end = args.find(' ', from);
      std::string digits = args.substr(from, end == std::string::npos ? std::string::npos : end - from);
      int n = 0;
      auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
      // The number must use up the whole word: "30" gives 30, while "30s", "", "0" and a value too
      // large for int give nothing.
      if (ec == std::errc() && p == digits.data() + digits.size() && n > 0) return n;
      return std::nullopt;
    }
    at += word.size();
  }
  return std::nullopt;
}

std::string without_trailing_separator(std::string path) {
  if (!path.empty() && (path.back() == '/' || path.back() == '\\')) path.pop_back();
  return path;
}

std::string folder_message(const std::string& stored, const std::string& usable, const std::string& name,
                           const std::string& setting_text) {
  if (stored == usable) return "";
  std::string text;
  // With nothing stored there is nothing to complain of, so only the folder in force is named.
  if (!stored.empty()) text += name + "\"" + stored + "\" is not writeable!\r\n";
  return text + setting_text + "\"" + usable + "\"\r\n";
}

std::string caption_text(const caption_parts& p) {
  std::string text = p.program + " v" + p.version + "  " + p.version_reply + " Setup ID:" + p.unit_id;
  if (!p.config_file.empty()) {
    text += " -- " + p.config_file;
    if (!p.config_modified) text += " (unmodified)";
  }
  return text;
}

std::string mode_line(bool event_save, bool logic_io_save) {
  if (event_save && logic_io_save) return "# Event Saved Data when IM2 goes to 1 #";
  if (event_save) return "# Event Saved Data #";
  if (logic_io_save) return "# Real-Time Saved Data while IM2 equals 1 #";
  return "# Real-Time Saved Data #";
}

std::string column_line(const std::array<std::string, 3>& units) {
  std::string line = "\"Time\"";
  for (const std::string& u : units) line += ",\"" + u + "\"";
  return line;
}

std::string seconds_text(int32_t counter, double tick_rate) {
  // Going through uint32_t keeps a counter with its top bit set positive: -1 counts as 4294967295
  // ticks. A direct cast to double would give a negative time.
  double ticks = static_cast<double>(static_cast<uint32_t>(counter));
  return library::format_number(ticks / tick_rate, "0.0000");
}

std::vector<std::string> split_fields(const std::string& text, int max_parts) {
  std::vector<std::string> parts(static_cast<size_t>(max_parts) + 1);
  int n = library::split_text(text, ",", parts);
  // Cuts the vector to the count split_text returned, so callers can use its size to tell how many
  // fields came.
  parts.resize(static_cast<size_t>(n));
  return parts;
}

namespace {

std::optional<int32_t> hex_field(const std::string& text, size_t min_digits, size_t max_digits) {
  // The length is tested before converting, so no more than the eight digits that fit 32 bits get
  // through.
  if (text.size() < min_digits || text.size() > max_digits || !library::is_hex_text(text)) return std::nullopt;
  return library::hex_to_long(text);
}

}  // namespace

std::optional<int32_t> status_byte(const std::string& field) { return hex_field(field, 2, 2); }
std::optional<int32_t> io_word_of(const std::string& reply) { return hex_field(reply, 4, 4); }
std::optional<int32_t> counter_of(const std::string& field) { return hex_field(field, 1, 8); }

// A lamp's own bit must be set before its red bit matters. For lamp 0, status 0x04 gives yellow,
// 0x0C red and 0x08 alone white; lamp 2 pairs 0x01 with 0x40 in the same way. Lamp 1 has no red
// bit. j indexes the table unchecked.
int32_t lamp_colour(int32_t status, int j) {
  static const int32_t kBit[] = {0x04, 0x02, 0x01};
  if (!(status & kBit[j])) return kWhite;
  if (j == 1) return kGreen;
  int32_t red_bit = j == 0 ? 0x08 : 0x40;
  return status & red_bit ? kRed : kYellow;
}

// The override mask matters only for bits set in the word: word 5 with mask 6 gives red for bit 0,
// background for bit 1 and magenta for bit 2.
io_box io_box_state(int32_t word, int32_t override_mask, int bit) {
  if (!(word & (1 << bit))) return io_box::background;
  return override_mask & (1 << bit) ? io_box::magenta : io_box::red;
}

// "12345.6789" becomes "12345.67". A point reached first stops the cut, so "123456789.12" keeps
// its whole part as "123456789.".
std::string cut_display_text(std::string text) {
  while (text.size() > 8 && text.back() != '.') text.pop_back();
  return text;
}

std::string channel_text(const std::string& field, const std::string* dn, int32_t status, int16_t display_type,
                         float resolution, const std::string& number_format, float& last_shown) {
  if ((status & 0x80) && display_type == 0) return "Overload";
  float value = 0;
  // An empty result from check_number_text means the number was accepted. This return and the one
  // above leave last_shown as it was.
  if (!library::check_number_text(field, value, library::rule_any, "").empty()) return field;
  if (display_type == 5 && dn) {
    float low = 0;
    // If the second field is no number, the value stays unreduced.
    if (library::check_number_text(*dn, low, library::rule_any, "").empty()) value -= low;
  }
  value = static_cast<float>(zlink::round_to_multiple(value, resolution));
  std::string text = library::format_number(value, number_format);
  // Takes the rounded number, not the shortened text.
  last_shown = value;
  return cut_display_text(text);
}

std::array<int, 6> limit_box_tab_order() {
  struct given {
    int box, position, sequence;
  };
  std::array<given, 6> set{};
  for (int i = 0; i < 3; ++i) {
    set[static_cast<size_t>(2 * i)] = {i, i + 17, 2 * i};
    set[static_cast<size_t>(2 * i + 1)] = {i + 3, 2 * i + 19, 2 * i + 1};
  }
  std::sort(set.begin(), set.end(), [](const given& a, const given& b) {
    // Box 2 and box 3 both get position 19; the later sequence, 4 against 1, puts box 2 first, so
    // the result is 0, 1, 2, 3, 4, 5. Since no two sequences are equal, the unstable std::sort
    // still gives one fixed order.
    return a.position != b.position ? a.position < b.position : a.sequence > b.sequence;
  });
  std::array<int, 6> order{};
  for (size_t n = 0; n < order.size(); ++n) order[n] = set[n].box;
  return order;
}

}  // namespace ostrel
