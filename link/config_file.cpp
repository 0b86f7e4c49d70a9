#include "link/config_file.h"

#include <QDateTime>
#include <QString>
#include <algorithm>
#include <filesystem>
#include <vector>

#include "library/files.h"
#include "library/number_text.h"
#include "library/numbers_dates.h"
#include "library/program_info.h"
#include "library/text_values.h"
#include "link/command_set.h"
#include "link/connection.h"
#include "link/modelzelm.h"
#include "link/passwordzelm.h"
#include "link/szelm.h"
#include "link/words.h"
#include "platform/boxes.h"
#include "platform/process.h"
#include "platform/settings_store.h"

namespace zlink {

namespace {

// The sections of the main front end's settings that travel in a file.
const char* const kRegSections[] = {"Graphing Settings", "Directories", "Other"};
const char* const kRegTag = "#REG";
constexpr int kIdTypesLength = 14;

// The system parameters, before the pattern words.
const char* const kSystemKeys[] = {"SS", "CT", "A1", "A2", "@1", "@2"};
// Every channel parameter; the channel digit goes in at position 3.
const char* const kChannelKeys[] = {"FS",  "HL",  "HH",  "LL",  "LH",  "CCA", "CCB", "CCC", "UN",  "LC",  "CK",  "CF",
                                    "FL",  "IAA", "IAB", "IAC", "IAD", "IAE", "IAF", "IAG", "IAH", "IAI", "IAJ", "IAK",
                                    "OEA", "OEB", "OEC", "OED", "OEE", "OEF", "OEG", "OEH", "OEI", "OEJ", "@A",  "@B"};

bool starts_with(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

std::string channel_key(const std::string& key, int channel) {
  return library::insert_text(key, 3, std::string(1, static_cast<char>('0' + channel)));
}

void write(int file, const std::string& line) { library::print_line(file, line, true); }

// "A" to "L" (3 patterns), or "A" to "`" (8 patterns) on newer firmware.
int pattern_words() { return pattern_word::word_count(instrument_version()); }

// A query that is not sent once an earlier one of the same group failed:
// every exchange clears link_error first, so a later success would hide
// the failure that the user let through with Ignore.
std::string query_unless_failed(const std::string& command) {
  return link_error().empty() ? query(command, kDefaultTimeOut) : "";
}

// The instrument's module types joined by commas, as an "# ID:" line ends.
std::string instrument_types() {
  std::string types;
  for (int n = 1; n <= 3; ++n) {
    if (n > 1) types += ",";
    types += query_unless_failed(channel_command("TY", n));
  }
  return types;
}

std::string id_line() {
  std::string reply = query("VR", kDefaultTimeOut);  // clears an error left by an earlier exchange
  std::string types = instrument_types();
  return "# ID:\"" + unit_id() + "\"  COM" + std::to_string(port_number()) + ":" + baud_text() + "," + parity_bits() +
         ",1  " + reply + "  " + types;
}

void write_header(int file) {
  write(file, "# Zelm Series configuration file Version " + library::version_text());
  std::string when = library::date_time_text(QDateTime::currentDateTime(), "T");
  write(file,
        "# This file was written by " + platform::program_folder() + "/" + library::executable_name() + " on " + when);
  write(file, id_line());
}

void write_section_title(int file, const std::string& title) {
  write(file, "#");
  write(file, "######## " + title + " #######");
  write(file, "#");
}

// The IA row K exists only on a counter channel; channel 3 has no filter.
// A type query that failed writes nothing and, its failure kept in
// link_error, ends the parameter lines like any other failed query.
bool channel_key_written(const std::string& key, int channel) {
  if (key == "FL") return channel != 3;
  if (key == "IAK") return query(channel_command("TY", channel), kDefaultTimeOut) == "WEPI" && link_error().empty();
  return true;
}

void save_channel(int file, int channel) {
  write_section_title(file, "Channel #" + std::to_string(channel) + " Settings");
  for (const char* key : kChannelKeys) {
    if (!link_error().empty()) return;
    if (channel_key_written(key, channel)) save_parameter_line(file, channel_key(key, channel));
  }
}

std::string error_sending(const std::string& command) { return "Error sending \"" + command + "\" to Zelm series"; }

std::string remove_leading_blanks(const std::string& line) {
  size_t first = line.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : line.substr(first);
}

// Checks an "# ID:" line against the instrument; the error text, or "".
std::string check_id_line(const std::string& line) {
  std::string in_file = module_types_of_id_line(line);
  std::string present = instrument_types();
  if (!link_error().empty() || in_file == present) return "";
  std::string text = "The channels stored in the disk file (" + in_file +
                     ")\r\ndo not match the channels in the Model Zelm (" + present + ")";
  platform::message_box(text, platform::kIconCritical, "");
  return text;
}

// After a calibration-flags line of channel 1 or 2 the filter index (bits
// 16 to 23 of the word) goes to "FL" as well, for files of older firmware.
std::string filter_fixup(const std::string& cmd) {
  if (!starts_with(cmd, "CF") || cmd.size() < 3 || cmd[2] == '3') return "";
  std::string fl = "FL" + cmd.substr(2, 1) + (cmd.size() > 5 ? cmd.substr(5, 2) : "");
  return send_expect_ok(fl, kDefaultTimeOut) ? "" : error_sending(fl);
}

// A frequency module whose constant B reads back 0 gets its full scale as
// constant B. Returns false when the read-back is not a number. A query
// that failed (let through with Ignore) ends the fix-up with the failure
// left in link_error, which ends the upload: the next exchange would clear
// it, and a partial full scale must not become the constant.
bool frequency_fixup(const std::string& cmd) {
  if (!starts_with(cmd, "CC") || cmd.size() < 4 || cmd[3] != 'B') return true;
  if (!version_above(instrument_version(), gate::frequency_fixup)) return true;
  std::string digit = cmd.substr(2, 1);
  std::string type = query_responsive("TY" + digit, kTransferTimeOut);
  if (!link_error().empty()) return true;
  std::string back = query_responsive("CC" + digit + "B", kTransferTimeOut);
  if (!link_error().empty()) return true;
  std::optional<double> value = library::parse_number(back);
  if (!value) return false;
  if (type != "FOMY" || *value != 0) return true;
  std::string full_scale = query_responsive("FS" + digit, kTransferTimeOut);
  if (link_error().empty()) send_expect_ok("CC" + digit + "B" + full_scale, kDefaultTimeOut);
  return true;
}

std::string error_uploading(const std::string& path) { return "Error uploading \"" + path + "\""; }

// A control character in a value is damage (the line could not have been
// written so): sending the value without it would store another value.
bool has_control_character(const std::string& text) {
  return std::any_of(text.begin(), text.end(), [](char ch) {
    unsigned char c = static_cast<unsigned char>(ch);
    return c < 32 || c == 127;
  });
}

// The longest value the instrument answers (its records and texts are far
// shorter); a longer value in a file is damage, never sent.
constexpr size_t kLongestValue = 64;

bool is_printable(char ch) { return ch >= '!' && ch <= '~'; }

// A parameter line that cannot be sent as it stands: a key with a character
// outside "!" to "~" (dropping it would address another parameter), a value
// with a control character, or a value longer than any the instrument holds.
bool is_damaged_line(const std::string& line) {
  const size_t separator = line.find_first_of("\t ");
  const std::string key = line.substr(0, separator);
  if (!std::all_of(key.begin(), key.end(), is_printable)) return true;
  const std::string value = separator == std::string::npos ? "" : line.substr(separator + 1);
  return has_control_character(value) || value.size() > kLongestValue;
}

// The key of a parameter line, as its command begins.
std::string line_key(const std::string& line) { return command_from_line(line.substr(0, line.find_first_of("\t "))); }

// Sends the lines of an open file; "" at its end or at a link failure. A
// read that fails is no end of the file: nothing more is sent.
std::string upload_lines(int file, const std::string& path) {
  while (link_error().empty()) {
    if (library::end_of_file(file)) {
      if (library::read_failed(file)) return error_uploading(path);
      // A refused "RSA" leaves the upload unfinished, and says so.
      return send_expect_ok("RSA", 60) ? "" : error_sending("RSA");
    }
    library::FileError read_error;
    std::string line = remove_leading_blanks(library::read_line(file, &read_error));
    if (read_error.number != 0) return error_uploading(path);
    if (line.empty()) continue;
    if (line[0] == '#') {
      if (!starts_with(line, "# ID:")) continue;
      std::string mismatch = check_id_line(line);
      if (!mismatch.empty()) return mismatch;
      continue;
    }
    if (is_damaged_line(line)) return error_sending(line_key(line));
    std::string cmd = command_from_line(line);
    if (query_responsive(cmd, kTransferTimeOut) != "OK") return error_sending(cmd);
    std::string failed = filter_fixup(cmd);
    if (!failed.empty()) return failed;
    if (!frequency_fixup(cmd)) return error_uploading(path);
  }
  return "";
}

// One value of the main front end's settings as a line of the file:
// "#REG", section, key and value, joined by tabs.
std::string reg_line(const std::string& section, const std::string& key, const std::string& value) {
  return library::join_values("\t", {kRegTag, section, key, value});
}

// Whether a text can stand as a field of a "#REG" line.
bool fits_a_field(const std::string& text) { return text.find_first_of("\t\r\n") == std::string::npos; }

// Whether an import may store this value: only the sections an export
// writes, and, while the Edit menus are locked, not the password or the
// lock state (a file may lock the menus, never unlock them).
bool importable(const std::string& section, const std::string& key) {
  bool known = false;
  for (const char* s : kRegSections) known = known || QString::fromLatin1(section).compare(s, Qt::CaseInsensitive) == 0;
  if (!known) return false;
  return edit_menus_unlocked() || !is_edit_lock_setting(section, key);
}

}  // namespace

void save_parameter_line(int file, const std::string& key) {
  std::string reply = query_responsive(command_from_line(key), kTransferTimeOut);
  if (link_error().empty() && !reply.empty()) write(file, key + "\t" + reply);
}

std::string module_types_of_id_line(const std::string& line) {
  return line.size() > kIdTypesLength ? line.substr(line.size() - kIdTypesLength) : line;
}

std::string command_from_line(const std::string& line) {
  std::string cmd;
  size_t i = 0;
  for (; i < line.size() && line[i] != '\t' && line[i] != ' '; ++i)
    if (is_printable(line[i])) cmd += line[i];
  // The value after the separator goes unchanged (an upload refuses one
  // that holds a control character).
  if (i < line.size()) cmd += line.substr(i + 1);
  return cmd;
}

bool save_configuration(const std::string& path) {
  // Written beside the old file and put in its place when complete.
  clear_stop_request();
  const bool had_earlier = std::filesystem::exists(library::unquoted_path(path));
  int file = library::open_file(path, library::file_mode_output, true);
  if (file == 0) return false;
  write_header(file);
  write_section_title(file, "System Settings");
  std::vector<std::string> keys(std::begin(kSystemKeys), std::end(kSystemKeys));
  for (int i = 0; i < pattern_words(); ++i) keys.push_back(system_row_command("SP", i));
  for (const std::string& key : keys) {
    if (!link_error().empty()) break;
    save_parameter_line(file, key);
  }
  for (int channel = 1; channel <= 3; ++channel) save_channel(file, channel);
  // A failed or stopped download never takes the place of an earlier file;
  // without one, what was read stays.
  if (!link_error().empty() && had_earlier)
    library::discard_file(file);
  else
    library::close_file(file);
  return true;
}

std::string upload_configuration(const std::string& path) {
  int file = library::open_file(path, library::file_mode_input);
  if (file == 0) return "Error uploading \"" + path + "\"";
  clear_stop_request();
  // An error left by an earlier exchange must not pass for one of this upload.
  set_link_error("");
  std::string result = upload_lines(file, path);
  library::close_file(file);
  return result;
}

bool export_registry_settings(const std::string& path) {
  int file = library::open_file(path, library::file_mode_append);
  if (file == 0) return false;
  for (const char* section : kRegSections) {
    for (const auto& [key, value] : platform::store::list_section(kSettingsApp, section)) {
      // A line break would split the line into one that an upload sends to
      // the instrument, a tab would make a line that an import skips: such a
      // value stays out of the file, which says so.
      if (!fits_a_field(key) || !fits_a_field(value)) {
        write(file, std::string("# Not saved (its text holds a tab or a line break): ") + section +
                        (fits_a_field(key) ? " / " + key : std::string()));
        continue;
      }
      write(file, reg_line(section, key, value));
    }
  }
  library::close_file(file);
  return true;
}

std::string import_registry_settings(const std::string& path) {
  const std::string failed = "Error with:" + path;
  int file = library::open_file(path, library::file_mode_input);
  if (file == 0) return failed;
  std::string result;
  while (result.empty() && !library::end_of_file(file)) {
    library::FileError read_error;
    std::string line = library::read_line(file, &read_error);
    if (read_error.number != 0) {
      result = failed;
      break;
    }
    // The fifth character separates the fields: a tab as written, or a comma.
    if (!starts_with(line, kRegTag) || line.size() < 5 || (line[4] != '\t' && line[4] != ',')) continue;
    std::vector<std::string> parts(11);
    if (library::split_text(line, line.substr(4, 1), parts) != 4) continue;
    if (parts[1].empty() || parts[2].empty()) {
      result = failed;
    } else if (importable(parts[1], parts[2]) && !platform::store::set(kSettingsApp, parts[1], parts[2], parts[3])) {
      result = failed;
    }
  }
  // A read that fails is no end of the file.
  if (library::read_failed(file)) result = failed;
  library::close_file(file);
  return result;
}

}  // namespace zlink
