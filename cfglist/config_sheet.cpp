/*
 * Turns the lines of a configuration file into the captions and visibility flags of a ConfigSheet,
 * one line at a time in file order. The two-letter key of a line picks the channel or the system
 * handler, and these read state that earlier lines left. The identity line sets the module codes,
 * the firmware and the pattern count, so it has to come before the lines that depend on them, and
 * a channel's FS line has to come before its CK line. After the last line, finish() completes the
 * calibration columns and decides on the logic I/O note.
 */
#include "cfglist/config_sheet.h"

#include <cmath>
#include <limits>
#include <optional>
#include <span>

#include "cfglist/cal_cells.h"
#include "cfglist/value_tables.h"
#include "library/hexstr.h"
#include "library/number_text.h"
#include "library/program_info.h"
#include "link/command_set.h"
#include "link/connection.h"
#include "link/numeric.h"

namespace cfglist {

// Indexed by the chn_row numbers, so the order here must follow that enum.
const std::array<const char*, kChannelRows> kChannelRowTitles = {
    "Filter",   "Lo Limit",   "Lo Hysteresis", "Lo Latch",    "Hi Limit", "Hi Hysteresis",
    "Hi Latch", "Limit Mode", "Limit Type",    "Limit Alarm", "Units",    "Display Resolution",
    "TARE Key", "RESET Key",  "Max/Min Type",  "RESET Key"};
// Indexed by the sys_row numbers. The two empty titles keep the places of line_end and unused;
// system_line() gives line_end its title when the firmware has that row.
const std::array<const char*, kSystemRows> kSystemRowTitles = {"Contrast",
                                                               "Backlight",
                                                               "Check Limits",
                                                               "Do Max/Mins",
                                                               "Power Up",
                                                               "Power Up View",
                                                               "Power Up CHAN",
                                                               "Power Up Type",
                                                               "State Machine",
                                                               "",
                                                               "CH used for ANA1",
                                                               "CH used for ANA2",
                                                               "",
                                                               "Baud Rate",
                                                               "Data Parity/Bits",
                                                               "Unit ID"};

namespace {

namespace mc = zlink::module_code;

// The last 14 characters of an identity line are the three module codes,
// 4 characters each, joined by commas.
constexpr size_t kCodesLength = 14;
// Four characters of code and one comma. Three codes and two commas make 3 x 4 + 2 = 14, which is
// kCodesLength.
constexpr size_t kCodeStride = 5;
constexpr size_t kCodeLength = 4;
// The prefix "# ID:" fills positions 0 to 4, so this is the second character after the colon.
constexpr size_t kUnitIdAt = 6;
constexpr size_t kParityLength = 3;
// Compared as text and not as a number: a shorter "0" or a trailing blank would count as an active
// word.
constexpr const char* kNoWord = "0000";
constexpr const char* kStateMachineTitle = "State Machine";
constexpr const char* kLineEndTitle = "Serial Line End == LF";

// A bounds-checked piece of a line: from a 0-based index, "" past the end.
std::string part(const std::string& s, size_t from, size_t length = std::string::npos) {
  // substr() throws when the start lies beyond the end, so a short line has to be caught here
  // first.
  return from < s.size() ? s.substr(from, length) : std::string();
}

// An empty title stays empty and gets no blank, so that its cell shows nothing at all.
std::string titled(const char* text) { return *text ? std::string(text) + " " : std::string(); }

// A row of the sheet filled from a field of a word.
struct FieldRow {
  int row;
  int32_t mask;
  ValueTable table;
};

namespace lc = zlink::limit_control_byte;
namespace ck = zlink::key_display_byte;
namespace ss = zlink::system_options_word;

// One LC word fills these five rows. Each entry cuts its own field out of the word and looks the
// result up in its own table, so the order of the entries has no effect.
const FieldRow kLimitControlRows[] = {{chn_row::limit_mode, lc::kAbsolute, table::kLimitMode},
                                      {chn_row::hi_latch, lc::kLatchHigh, table::kSwitch},
                                      {chn_row::lo_latch, lc::kLatchLow, table::kSwitch},
                                      {chn_row::limit_alarm, lc::kNoFlash, table::kLimitAlarm},
                                      {chn_row::limit_type, lc::kLimitData, table::kLimitType}};
const FieldRow kKeyDisplayRows[] = {{chn_row::tare_key, ck::kTareDisabled, table::kTareKey},
                                    {chn_row::reset_key, ck::kResetKeepsTare, table::kResetKey},
                                    {chn_row::max_min_type, ck::kRawMaxMin, table::kMaxMinType},
                                    {chn_row::counter_reset_key, ck::kResetCounter, table::kCounterResetKey}};
const FieldRow kSystemOptionRows[] = {{sys_row::backlight, ss::kBacklight, table::kSwitch},
                                      {sys_row::check_limits, ss::kLimitsByLogic, table::kIoControl},
                                      {sys_row::do_max_mins, ss::kMaxMinByLogic, table::kIoControl},
                                      {sys_row::power_up, ss::kPowerUpTest, table::kPowerUpMode},
                                      {sys_row::power_up_view, ss::kPowerUpView, table::kPowerUpView},
                                      {sys_row::power_up_chan, ss::kPowerUpChannel, table::kChannel},
                                      {sys_row::power_up_type, ss::kPowerUpData, table::kPowerUpData}};

// Parameter lines whose value is shown as it stands.
struct PlainRow {
  const char* key;
  int row;
};
const PlainRow kPlainRows[] = {{"LL", chn_row::lo_limit},
                               {"LH", chn_row::lo_hysteresis},
                               {"HL", chn_row::hi_limit},
                               {"HH", chn_row::hi_hysteresis},
                               {"UN", chn_row::units}};

// The keys that channel_line() accepts. Its last branch takes whatever no earlier branch named, so
// a key added here without a branch of its own would be handled as an "OE" line.
const char* const kChannelKeys[] = {"LL", "LH", "HL", "HH", "UN", "LC", "CK", "FS", "FL", "CF", "CC", "@B", "IA", "OE"};
// The same holds for system_line(), where a key without its own branch would be handled as "SP".
const char* const kSystemKeys[] = {"CT", "SS", "A1", "A2", "SP"};

template <class Keys>
bool is_one_of(const std::string& key, const Keys& keys) {
  for (const char* k : keys)
    if (key == k) return true;
  return false;
}

int32_t field_of(int32_t word, int32_t mask) { return zlink::field_get(word, mask); }

// A full scale the sheet can compute with: a number within single precision, else 0.
float full_scale_of(const std::string& text) {
  std::optional<double> v = library::parse_number(text);
  // Converting a double outside the range of float is undefined behaviour, so the range is tested
  // before the cast. Text that is no number, infinity and NaN give 0 as well.
  if (!v || !std::isfinite(*v) || std::fabs(*v) > std::numeric_limits<float>::max()) return 0;
  return static_cast<float>(*v);
}

// The row letter at position 4 as a row number; -1 when the line is shorter.
int row_of(const std::string& text) { return text.size() >= 4 ? static_cast<unsigned char>(text[3]) - 'A' : -1; }

}  // namespace

ConfigSheet ConfigSheet::loaded() {
  ConfigSheet s;
  for (int r = 0; r < kChannelRows; ++r)
    s.chn_title[static_cast<size_t>(r)].caption = titled(kChannelRowTitles[static_cast<size_t>(r)]);
  for (int r = 0; r < kSystemRows; ++r) {
    Cell& title = s.sys_title[static_cast<size_t>(r)];
    title.caption = titled(kSystemRowTitles[static_cast<size_t>(r)]);
    // Cells are visible by default, so the two rows without a title are hidden here, title and
    // value alike. Both can change later: system_line() shows line_end for firmware that has it.
    title.visible = r != sys_row::line_end && r != sys_row::unused;
    s.sys_value[static_cast<size_t>(r)].visible = title.visible;
  }
  for (Cell& c : s.cal_title) c.visible = false;
  for (Cell& c : s.cal_value) c.visible = false;
  return s;
}

// The version as a number, which system_line() compares with the gates of the firmware-dependent
// rows.
double Firmware::value() const { return zlink::version_value(version); }

// Titles of the system rows, firmware_ and pattern_count_ are left as they are. The modules and
// full scales are emptied, so nothing of the previous file's channels can reach the next one.
void ConfigDecoder::clear() {
  // Starts true and is only ever lowered while lines are read: one active word anywhere is enough,
  // and finish() shows the note if none came.
  no_logic_io_ = true;
  for (Cell& c : sheet_.sys_value) c.caption.clear();
  for (Cell& c : sheet_.chn_value) {
    c.caption.clear();
    c.visible = true;
  }
  for (Cell& c : sheet_.chn_title) c.visible = true;
  for (Cell& c : sheet_.cal_title) c.caption.clear();
  for (Cell& c : sheet_.cal_value) c.caption.clear();
  // Stays hidden after a bare clear(), because only finish() sets it from no_logic_io_.
  sheet_.default_io_visible = false;
  modules_ = {};
  full_scale_ = {};
}

PassedOver ConfigDecoder::decode(const std::vector<std::string>& lines) {
  clear();
  // Set before the lines are read, because identity_line() appends the instrument's identity to it
  // as a second row.
  sheet_.version = "Cfglist Version " + library::version_text();
  PassedOver passed;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (line(lines[i])) continue;
    // The count goes up for every refused line, but number and text are kept for the first one
    // only. Refusals at indexes 4 and 9 give count 2 and first_line 5, since people count lines
    // from 1.
    if (passed.count++ == 0) {
      passed.first_line = static_cast<int>(i + 1);
      passed.first_text = lines[i];
    }
  }
  finish();
  return passed;
}

// False for a line that had no place on the sheet; lines of unknown keys
// and comments are simply ignored.
bool ConfigDecoder::line(const std::string& text) {
  // rfind() with position 0 can match only at the start of the line, so this is a prefix test.
  // Other lines that begin with "#" match no key below and are ignored.
  if (text.rfind("# ID:", 0) == 0) return identity_line(text);
  const std::string key = part(text, 0, 2);
  if (is_one_of(key, kChannelKeys)) return channel_line(key, text);
  if (is_one_of(key, kSystemKeys)) return system_line(key, text);
  return true;
}

bool ConfigDecoder::identity_line(const std::string& text) {
  // Keeps the subtraction below from wrapping round: size_t has no negative values.
  if (text.size() < kCodesLength) return false;
  const size_t codes_at = text.size() - kCodesLength;
  sheet_.sys_value[sys_row::unit_id].caption = part(text, kUnitIdAt, 1);
  // Counted from the end of the line, since the text before the codes varies in length. The codes
  // start 0, 5 and 10 characters into the last 14.
  for (size_t c = 0; c < kChannels; ++c) modules_[c] = part(text, codes_at + c * kCodeStride, kCodeLength);

  // Port settings and identity stand before the module codes.
  const std::string head = text.substr(0, codes_at);
  const size_t model = head.find("Model");
  const std::string port = head.substr(0, model);
  // The search for the colon starts at "COM" because the line's own "# ID:" holds an earlier one.
  // Each step hands npos on when the one before found nothing, so only the last result needs a
  // test. From "COM1:9600,N81" the baud rate becomes "9600" and the parity cell "N81".
  const size_t com = port.find("COM");
  const size_t colon = com == std::string::npos ? com : port.find(':', com);
  const size_t comma = colon == std::string::npos ? colon : port.find(',', colon + 1);
  if (comma != std::string::npos) {
    sheet_.sys_value[sys_row::baud].caption = port.substr(colon + 1, comma - colon - 1);
    sheet_.sys_value[sys_row::parity].caption = part(port, comma + 1, kParityLength);
  }
  // The codes and port settings have been taken by now, so the line counts as used although
  // firmware_ and pattern_count_ keep their previous values.
  if (model == std::string::npos) return true;

  std::string identity = head.substr(model);
  while (!identity.empty() && identity.back() == ' ') identity.pop_back();
  sheet_.version += "\r\n" + identity;
  zlink::Identity id = zlink::parse_identity(identity);
  // A refused identity leaves an empty version, and the masks and the pattern count below are
  // derived from that same empty text. All three have to change together, or words would be
  // decoded with the masks of another firmware.
  firmware_.version = id.accepted ? id.version : "";
  firmware_.masks = zlink::cal_flags::amplifier_layout(firmware_.version);
  pattern_count_ = zlink::pattern_word::pattern_count(firmware_.version);
  const bool eight = pattern_count_ == 8;
  // Only the visibility of this row is decided here; its title and value come from the SS line.
  sheet_.sys_title[sys_row::state_machine].visible = eight;
  sheet_.sys_value[sys_row::state_machine].visible = eight;
  return true;
}

bool ConfigDecoder::channel_line(const std::string& key, const std::string& text) {
  // The digit in third place, '1' to '3', becomes 1 to 3. A line that is too short gives 0 and is
  // refused by the range test, which also protects the array index below.
  const int ch = text.size() >= 3 ? static_cast<unsigned char>(text[2]) - '0' : 0;
  if (ch < 1 || ch > kChannels) return false;
  const std::string& module = modules_[static_cast<size_t>(ch - 1)];
  // Lines of an empty slot 1 or 2 are not listed; those of slot 3 are.
  if (ch != 3 && module == mc::kNone) return true;
  // The value follows the channel digit and one separator: "LL2 50" gives "50". Keys with a row
  // letter after the digit have their value one place further on: "CC1A 1.5" gives letter "A" and
  // row_value "1.5".
  const std::string v = part(text, 4);
  const std::string row_value = part(text, 5);

  for (const PlainRow& p : kPlainRows)
    if (key == p.key) {
      sheet_.chn(p.row, ch).caption = v;
      return true;
    }
  if (key == "LC") {
    const int32_t w = library::hex_to_long(v);
    for (const FieldRow& f : kLimitControlRows)
      sheet_.chn(f.row, ch).caption = table_text(f.table, field_of(w, f.mask));
  } else if (key == "CK") {
    const int32_t w = library::hex_to_long(v);
    for (const FieldRow& f : kKeyDisplayRows) sheet_.chn(f.row, ch).caption = table_text(f.table, field_of(w, f.mask));
    // Shown or hidden by module type. clear() shows the channel cells again, so a file without a
    // CK line for this channel leaves both cells visible until finish().
    sheet_.chn(chn_row::max_min_type, ch).visible = module != mc::kCalc;
    sheet_.chn(chn_row::counter_reset_key, ch).visible = module == mc::kWepi;
    // Uses the full scale that this channel's FS line stored. If CK came first, the step would be
    // computed from the 0 that clear() put there.
    const double step = zlink::display_resolution(full_scale_[static_cast<size_t>(ch - 1)],
                                                  static_cast<int16_t>(field_of(w, field::kResolution)), 4);
    sheet_.chn(chn_row::resolution, ch).caption = library::number_text(step);
  } else if (key == "FS") {
    fill_cal_cells(sheet_, ch, module, CalSource::full_scale, v, firmware_);
    // The cell shows the text as it stands, while the number is kept apart for the resolution.
    // Text that cannot be parsed is still shown but counts as 0.
    full_scale_[static_cast<size_t>(ch - 1)] = full_scale_of(v);
  } else if (key == "FL" || key == "CF") {
    Cell& filter = sheet_.chn(chn_row::filter, ch);
    // Channel 3 has no filter.
    filter.visible = ch != 3;
    if (key == "FL") {
      if (ch != 3) filter.caption = filter_text(module, field_of(library::hex_to_long(v), field::kFilterCode));
    } else {
      const int32_t w = library::hex_to_long(v);
      if (ch != 3) filter.caption = filter_text(module, field_of(w, field::kCalFilterCode));
      fill_cal_flags(sheet_, ch, module, w, firmware_);
    }
  } else if (key == "CC") {
    // A letter other than A, B or C changes nothing, and the line is not counted as passed over.
    const std::string letter = part(text, 3, 1);
    if (letter == "A") fill_cal_cells(sheet_, ch, module, CalSource::constant_a, row_value, firmware_);
    if (letter == "B") fill_cal_cells(sheet_, ch, module, CalSource::constant_b, row_value, firmware_);
    if (letter == "C") fill_cal_cells(sheet_, ch, module, CalSource::constant_c, row_value, firmware_);
  } else if (key == "@B") {
    // For another module type the record is skipped without being reported.
    if (module == mc::kCalc) fill_cal_cells(sheet_, ch, module, CalSource::record, v, firmware_);
  } else {  // "IA", "OE"
    const int rows =
        key == "IA" ? static_cast<int>(zlink::input_action_row::kActionNames.size()) : zlink::output_event_row::kRows;
    // Row 'A' is 0. A letter outside the rows of its key makes the line one that is passed over.
    const int row = row_of(text);
    if (row < 0 || row >= rows) return false;
    // An empty slot 3 gets this far, unlike slots 1 and 2, so its module has to be tested here:
    // words of a missing module do not count as active logic I/O.
    if (module != mc::kNone && row_value != kNoWord) no_logic_io_ = false;
  }
  return true;
}

bool ConfigDecoder::system_line(const std::string& key, const std::string& text) {
  const std::string v = part(text, 3);
  if (key == "CT") {
    // The word is hexadecimal in the file and decimal on the sheet: "CT 0F" shows 15.
    sheet_.sys_value[sys_row::contrast].caption = library::int_text(library::hex_to_long(v));
  } else if (key == "SS") {
    const int32_t w = library::hex_to_long(v);
    for (const FieldRow& f : kSystemOptionRows)
      sheet_.sys_value[static_cast<size_t>(f.row)].caption = table_text(f.table, field_of(w, f.mask));
    // The version comes from the identity line. Should an SS line come first, the gates would be
    // tested against the firmware of the previous file, or against none.
    const double version = firmware_.value();
    const bool state_machine = version >= zlink::gate::state_machine_row;
    sheet_.sys_title[sys_row::state_machine].caption = state_machine ? titled(kStateMachineTitle) : "";
    sheet_.sys_value[sys_row::state_machine].caption =
        state_machine ? table_text(table::kSwitch, field_of(w, ss::kStateMachine)) : "";
    const bool line_end = version >= zlink::gate::line_end_row;
    // Replacing the whole Cell sets caption and visibility in one step. The state machine row
    // above changes its captions only, because identity_line() decides whether it is visible.
    sheet_.sys_title[sys_row::line_end] = Cell{line_end ? titled(kLineEndTitle) : "", line_end};
    sheet_.sys_value[sys_row::line_end] =
        Cell{line_end ? table_text(table::kSwitch, field_of(w, ss::kLineFeedEnd)) : "", line_end};
  } else if (key == "A1" || key == "A2") {
    // Either form of the record: the channel index, or the "+" edition's
    // 20-digit record with the channel in its third field.
    std::optional<int> channel = zlink::record::analog_output_channel(v);
    // Whichever form supplied the number, the channel field is cut out of it below before the
    // table is consulted.
    const int32_t w = channel ? *channel : library::hex_to_long(v);
    const int row = key == "A1" ? sys_row::ana1 : sys_row::ana2;
    sheet_.sys_value[static_cast<size_t>(row)].caption =
        table_text(table::kChannel, field_of(w, field::kAnalogChannel));
  } else {  // "SP"
    const int n = text.size() >= 3 ? static_cast<unsigned char>(text[2]) - 'A' : -1;
    // The letter is a word index over all patterns, with 'A' as 0. Before any identity the pattern
    // count is 0, so every SP line is refused.
    if (n < 0 || n >= pattern_count_ * zlink::pattern_word::kWordsPerPattern) return false;
    if (part(text, 4) != kNoWord) no_logic_io_ = false;
  }
  return true;
}

// Has to run after the last line, since it needs the final module codes and the result of all
// logic words.
void ConfigDecoder::finish() {
  for (int ch = 1; ch <= kChannels; ++ch) {
    const std::string& module = modules_[static_cast<size_t>(ch - 1)];
    finish_cal_column(sheet_, ch, module, firmware_);
    // Overrides what the lines did: the cells of an empty slot 3 may have been filled, but they
    // are hidden like those of the other empty slots.
    if (module == mc::kNone)
      for (int r = 0; r < kChannelRows; ++r) sheet_.chn(r, ch).visible = false;
  }
  // The title serves the whole row, so it is shown as soon as channel 1 or 2 has a module that
  // uses it. Channel 3 has no say in this.
  sheet_.chn_title[chn_row::counter_reset_key].visible = modules_[0] == mc::kWepi || modules_[1] == mc::kWepi;
  sheet_.default_io_visible = no_logic_io_;
}

}  // namespace cfglist
