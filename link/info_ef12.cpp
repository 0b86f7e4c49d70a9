#include "link/info_ef12.h"

#include <array>
#include <optional>
#include <vector>

#include "library/hexstr.h"
#include "library/number_text.h"
#include "link/command_set.h"
#include "link/connection.h"
#include "link/modelzelm.h"

namespace zlink {

namespace {

constexpr int kLines = 41;
constexpr int kLabelWidth = 19;
constexpr int kValueWidth = 16;
constexpr int kBlankCell = 32;
constexpr int kChannelRows = 10;
constexpr int kAlwaysShown = 15;

// The report under construction: one text per line and the line that the
// next cell goes to. Both keep their contents after a call; every call
// starts by clearing them.
std::array<std::string, kLines> report_lines;
int16_t current_line = 0;

// A label and the field of the decoded record it shows, with its hex width.
struct row {
  const char* label;
  int field;
  int width;
};

std::string pad_right(std::string text, size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

std::string pad_left(const std::string& text, size_t width) {
  return text.size() < width ? std::string(width - text.size(), ' ') + text : text;
}

// The integer of a decoded field's decimal text (0 when it is none).
int32_t to_int(const std::string& decimal) {
  std::optional<double> v = library::parse_number(decimal);
  if (!v || !(*v > -2147483649.0 && *v < 4294967296.0)) return 0;
  return static_cast<int32_t>(static_cast<int64_t>(*v));
}

// The value text of a cell: as it came (width 0), "0x" and 8 digits, or
// "0x" and 2 or 4 digits, then "=" and the value as a 16-bit number.
std::string value_text(const std::string& value, int width) {
  if (width == 0) return value;
  int32_t v = to_int(value);
  std::string hex = "0x" + library::to_hex(v, static_cast<int16_t>(width));
  if (width == 8) return hex;
  return pad_right(hex, 6) + "=" + std::to_string(static_cast<int16_t>(v));
}

void append_cell(const std::string& text) {
  if (current_line < kLines) report_lines[static_cast<size_t>(current_line)] += text;
  ++current_line;
}

void append_info_cell(const std::string& label, const std::string& value, int width, bool no_label) {
  std::string cell = pad_right(value_text(value, width), kValueWidth);
  if (!label.empty() && !no_label) cell = pad_left(label, kLabelWidth) + ":" + cell;
  append_cell(cell);
}

void append_blank_cell() { append_cell(std::string(kBlankCell, ' ')); }

void blanks_until(int line) {
  while (current_line < line) append_blank_cell();
}

std::vector<std::string> decode(const std::string& format, const std::string& hex) {
  std::vector<std::string> fields(11);
  library::decode_hex_record(format, hex, fields);
  return fields;
}

std::string field(const std::vector<std::string>& fields, int i) { return fields[static_cast<size_t>(i)]; }

std::string ask(const std::string& command) { return query(command, kDefaultTimeOut); }

// A text followed by a number ("A" and 1 give "A1").
std::string numbered(const char* text, int n) {
  std::string s(text);
  s += std::to_string(n);
  return s;
}

// The rows that each module type adds from its calibration record.
const std::vector<row>& record_rows(const std::string& type, bool plus) {
  static const std::vector<row> none;
  static const std::vector<row> plus_amplifier = {{"Delta A/D / Gain", 0, 0},
                                                  {"CZ Offset @ 0 Gain", 1, 0},
                                                  {"Zero Gain", 2, 4},
                                                  {"Curr Gain", 3, 4},
                                                  {"Null C", 4, 4}};
  static const std::vector<row> dc_amplifier = {
      {"Prev CZ Offset", 1, 4}, {"Gain", 3, 4}, {"Prev Gain", 2, 4}, {"Zero Factor", 0, 0}};
  static const std::vector<row> ac_amplifier = {
      {"Prev CZ Offset", 1, 4}, {"Gain", 3, 4}, {"Prev Gain", 2, 4}, {"Null C", 4, 4}, {"Zero Factor", 0, 0}};
  static const std::vector<row> lvdt = {
      {"Prev CZ Offset", 1, 4}, {"Gain", 3, 4}, {"Prev Gain", 2, 4}, {"Cal Flags Copy", 4, 4}, {"Zero Factor", 0, 0}};
  static const std::vector<row> current = {{"GGain", 3, 4}};
  if (type == "ROMB" || type == "ROMK" || type == "RONK" || type == "RONT") return plus ? plus_amplifier : dc_amplifier;
  if (type == "PEXO" || type == "PEXT") return plus ? plus_amplifier : ac_amplifier;
  if (type == "SOPT") return plus ? none : lvdt;
  if (type == "RUXE") return current;
  return none;
}

void calc_rows(int c) {
  append_info_cell("Calc Type", field(decode("b", ask(channel_command("CF", c))), 0), 2, false);
  std::string rpn = library::hex_to_ascii(ask(channel_command("@B", c)), false);
  rpn.erase(rpn.find_last_not_of(' ') + 1);
  append_info_cell("RPN String", rpn, 0, false);
}

void channel_column(int c, bool plus) {
  std::string type = ask(channel_command("TY", c));
  append_info_cell("TYPE", type, 0, false);
  bool empty_slot = type == "NONE";
  if (!empty_slot) {
    if (!plus) {
      std::vector<std::string> scaling = decode("ffs", ask(channel_command("@A", c)));
      append_info_cell("Plus Scaling", field(scaling, 0), 0, false);
      append_info_cell("Minus Scaling", field(scaling, 1), 0, false);
    }
    append_info_cell("Cal Flags", field(decode("l", ask(channel_command("CF", c))), 0), 8, false);
    append_info_cell("CK Flags", field(decode("l", ask(channel_command("CK", c))), 0), 2, false);
  }
  std::string record = ask(channel_command("@B", c));
  if (empty_slot) {
    // An empty slot's record is not shown; one that is not hex is shown as
    // it came rather than ending the program in the conversion.
    if (!library::is_hex_text(record)) append_info_cell("Module Record", record, 0, false);
    return;
  }
  // The record is decoded only for a module that shows fields of it: a
  // module whose record is shorter than the format (SOPT on the Plus
  // edition) would otherwise end the program over fields nobody reads.
  const std::vector<row>& rows = record_rows(type, plus);
  if (!rows.empty()) {
    std::vector<std::string> fields = decode(plus ? "ffsss" : "fssss", record);
    for (const row& x : rows) append_info_cell(x.label, field(fields, x.field), x.width, false);
  }
  if (type == "CALC") calc_rows(c);
}

void plus_analog_output(int k) {
  std::vector<std::string> f = decode("ffbb", ask(numbered("A", k)));
  append_info_cell("Volts @ 0", field(f, 0), 0, false);
  append_info_cell("Volts @ FS", field(f, 1), 0, false);
  append_info_cell("Driving CHN", std::to_string(to_int(field(f, 2)) + 1), 0, false);
  append_info_cell("mA Mode", field(f, 3), 0, false);
}

void analog_output(int k, bool no_label) {
  append_info_cell("Drive CHN", field(decode("b", ask(numbered("A", k))), 0), 2, no_label);
  std::vector<std::string> cal = decode("sbb", ask(std::string("@") + (k == 1 ? "A" : "B")));
  append_info_cell("CZ Offset", field(cal, 0), 4, no_label);
  append_info_cell("Plus Gain", field(cal, 1), 2, no_label);
  append_info_cell("Minus Gain", field(cal, 2), 2, no_label);
  int32_t base = 20 * (k - 1);
  std::string spans = ask("mm" + library::to_hex(0x0D00 + base, 4));
  spans += ask("mm" + library::to_hex(0x0D10 + base, 4));
  std::vector<std::string> f = decode("fsfsfsb", spans);
  static const row span_rows[] = {{"0 Volts", 0, 0},   {"0 Volts A/D", 1, 4}, {"+SPAN Volts", 2, 0},
                                  {"+SPAN A/D", 3, 4}, {"-SPAN Volts", 4, 0}, {"-SPAN A/D", 5, 4},
                                  {"TMC at 10V", 6, 2}};
  for (const row& x : span_rows) append_info_cell(x.label, field(f, x.field), x.width, no_label);
}

void analog_output_column(int k, bool plus) {
  bool no_label = k == 2;
  append_info_cell("Analog Outputs", numbered("ANAOUT ", k), 0, no_label);
  if (plus)
    plus_analog_output(k);
  else
    analog_output(k, no_label);
}

}  // namespace

std::string technical_info_text() {
  for (std::string& line : report_lines) line.clear();
  report_lines[0] = std::string(1, ' ');  // line 0 begins with one blank
  current_line = 0;
  const bool plus = is_plus_model();
  for (int c = 1; c <= 3; ++c) {
    current_line = 0;
    channel_column(c, plus);
    blanks_until(kChannelRows);
    append_blank_cell();
    if (c <= 2) analog_output_column(c, plus);
    blanks_until(kLines - 1);
    current_line = 0;
  }
  std::string text;
  for (int i = 0; i < kLines; ++i) {
    const std::string& line = report_lines[static_cast<size_t>(i)];
    if (i < kAlwaysShown || line.find(':') != std::string::npos) text += line + "\r\n";
  }
  return text;
}

}  // namespace zlink
