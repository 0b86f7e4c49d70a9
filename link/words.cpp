/*
 * Translates between the instrument's words, bytes and reply texts and the names, indexes and
 * numbers the program works with. Module codes select titles, calibration types, row counts and
 * record layouts, while the firmware version selects bit positions and pattern counts. Reply
 * parsers first check the form and return nothing when it does not fit, so callers must test the
 * result before using it. Apart from constant tables there is no state, and results depend on the
 * arguments alone.
 */
#include "link/words.h"

#include <charconv>
#include <cmath>
#include <utility>
#include <vector>

#include "library/hexstr.h"
#include "library/number_text.h"
#include "link/command_set.h"
#include "link/numeric.h"

namespace zlink {

namespace {

struct ModuleEntry {
  const char* code;
  const char* title;
  bool amplifier;
};

// The flag, not the title, decides what counts as an amplifier: RUXE is titled one but flagged
// false, so module_record_format has to name it separately.
constexpr ModuleEntry kModules[] = {
    {"PEXT", "AC Strain Gage Amplifier (Model PEXT)", true},
    {"PEXO", "AC Strain Gage Amplifier (Model PEXO)", true},
    {"RONK", "DC Strain Gage Amplifier (Model RONK)", true},
    {"RONT", "DC Strain Gage Amplifier (Model RONT)", true},
    {"ROMB", "DC Voltage Amplifier (Model ROMB)", true},
    {"ROMK", "DC Voltage Amplifier (Model ROMK)", true},
    {"SOPT", "AC LVDT Input (Model SOPT)", true},
    {"FOMY", "Frequency Input Module (Model FOMY)", false},
    {"WEPI", "Up/Down Counter Module (Model WEPI)", false},
    {"RUXE", "DC Current Amplifier (Model RUXE)", false},
    {"CALC", "Calculation", false},
};

const ModuleEntry* find_module(std::string_view code) {
  for (const ModuleEntry& m : kModules)
    if (code == m.code) return &m;
  return nullptr;
}

bool is_sopt(std::string_view module) { return module == module_code::kSopt; }
bool is_voltage(std::string_view module) { return module == module_code::kRomb || module == module_code::kRomk; }

// Splits a text at commas.
std::vector<std::string_view> split_commas(std::string_view s) {
  std::vector<std::string_view> out;
  size_t start = 0;
  for (;;) {
    size_t comma = s.find(',', start);
    out.push_back(s.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
    if (comma == std::string_view::npos) return out;
    start = comma + 1;
  }
}

// Upper- or lower-case hex of 1 to `max_digits` digits, nothing else.
std::optional<uint32_t> read_hex(std::string_view t, size_t max_digits) {
  if (t.empty() || t.size() > max_digits) return std::nullopt;
  uint32_t v = 0;
  auto r = std::from_chars(t.data(), t.data() + t.size(), v, 16);
  // from_chars stops quietly at the first character that is no hex digit, so the end pointer must
  // be checked too: "1G" would otherwise read as 1. Up to 8 digits fit the 32 bits.
  if (r.ec != std::errc() || r.ptr != t.data() + t.size()) return std::nullopt;
  return v;
}

}  // namespace

bool is_amplifier(std::string_view module) {
  const ModuleEntry* m = find_module(module);
  return m && m->amplifier;
}

std::string module_title(std::string_view module) {
  const ModuleEntry* m = find_module(module);
  return m ? m->title : "Unknown Model Id";
}

// Takes the high hex digit of a byte from 0 to 255: 0x35 is 53, and 53 / 16 gives 3.
int key_display_byte::resolution_index(int32_t byte) { return byte / 16; }

namespace cal_flags {

AmplifierLayout amplifier_layout(std::string_view version) {
  // The two layouts swap the lowest two flags, so a word must be read and written with the same
  // version, or one flag is taken for the other.
  if (version_above(version, gate::cal_flags_layout)) return {0x01000000, 0x02000000, 0x04000000, 0x18000000};
  return {0x02000000, 0x01000000, 0, 0x0C000000};
}

int amplifier_cal_type(std::string_view module, int32_t word, std::string_view version) {
  AmplifierLayout l = amplifier_layout(version);
  int positive = field_get(word, l.positive_only);
  if (is_sopt(module)) return positive;
  // The sum is the position in amplifier_cal_type_names: load and positive-only set give 2 + 1 =
  // 3, "Load-Positive Calibration".
  return 4 * field_get(word, l.mv_per_v) + 2 * field_get(word, l.load) + positive;
}

int32_t put_amplifier_cal_type(std::string_view module, int32_t word_read, int index, std::string_view version) {
  AmplifierLayout l = amplifier_layout(version);
  // Starts from the bits to be kept, so that flags of the previous type do not linger under the
  // new ones.
  int32_t word = word_read & kAmplifierKept;
  // The index must not be negative. Index 5 splits into positive 1, load 0 and mV/V 1, the reverse
  // of the sum in amplifier_cal_type.
  word |= field_put(index % 2, l.positive_only);
  if (is_sopt(module)) {
    // For this module the load flag is set whatever the index, and the excitation is copied from
    // the word that was read, so changing the type does not alter it.
    word |= field_put(1, l.load);
    word |= field_put(field_get(word_read, l.excitation), l.excitation);
    return word;
  }
  word |= field_put((index / 2) % 2, l.load);
  word |= field_put((index / 4) % 2, l.mv_per_v);
  return word;
}

// The array has six places for every module; amplifier_cal_type_count says how many of them may be
// offered, which can be fewer than the names filled in.
std::array<const char*, 6> amplifier_cal_type_names(std::string_view module) {
  if (is_sopt(module)) return {"Load-Pos/Neg Calibration", "Load-Positive Calibration", "", "", "", ""};
  if (is_voltage(module))
    return {"Remote-Pos/Neg Calibration",
            "Remote-Positive Calibration",
            "Load-Pos/Neg Calibration",
            "Load-Positive Calibration",
            "",
            ""};
  return {"Shunt-Pos/Neg Calibration", "Shunt-Positive Calibration", "Load-Pos/Neg Calibration",
          "Load-Positive Calibration", "mV/V-Pos/Neg Calibration",   "mV/V-Positive Calibration"};
}

int amplifier_cal_type_count(std::string_view module, std::string_view version) {
  if (is_sopt(module)) return 2;
  const bool dc_strain = module == module_code::kRonk || module == module_code::kRont;
  // The mV/V types need both a DC strain gage module and a layout that has a bit for them.
  return dc_strain && amplifier_layout(version).mv_per_v != 0 ? 6 : 4;
}

std::string calc_type_name(int type) {
  // Tested before the range check, so this type is named whatever its number.
  if (type == kCalcUserDefined) return "User Defined";
  if (type < 0 || type > 25) return "";
  int n = static_cast<int>(kCalcExpressions.size());
  // Types run through the expression table twice, first with "/A" and then with "*A", so type n is
  // the first expression again. The limit 25 above is fixed and does not follow the table's size.
  return std::string(kCalcExpressions[static_cast<size_t>(type % n)]) + (type < n ? "/A" : "*A");
}

}  // namespace cal_flags

int input_action_row::row_count(std::string_view module) {
  if (module == module_code::kCalc) return 8;
  if (module == module_code::kWepi) return 11;
  return 10;
}

// Differs from row_count for CALC, which has 8 rows there but 10 here, so the two must not be
// exchanged.
int input_action_row::file_row_count(std::string_view module) { return module == module_code::kWepi ? 11 : 10; }

namespace pattern_word {

int pattern_count(std::string_view version) { return version_above(version, gate::eight_patterns) ? 8 : 3; }
int word_count(std::string_view version) { return kWordsPerPattern * pattern_count(version); }
char word_letter(int pattern, int word) { return row_letter(kWordsPerPattern * pattern + word); }

char bit_state(int32_t match_word, int32_t care_word, int bit) {
  int32_t b = shift_bits(1, bit);
  // The care word is looked at first: where its bit is clear, the match bit has no say.
  if ((care_word & b) == 0) return '-';
  return (match_word & b) ? '1' : '0';
}

void words_from_states(std::string_view states, int32_t& match_word, int32_t& care_word) {
  match_word = 0;
  care_word = 0;
  // The first character is bit 0. "1-0" gives match word 1 and care word 5; characters beyond
  // kBits are ignored, and positions not given stay "don't care".
  for (size_t k = 0; k < states.size() && k < io_word::kBits; ++k) {
    int32_t b = shift_bits(1, static_cast<int32_t>(k));
    if (states[k] == '1') match_word |= b;
    if (states[k] == '1' || states[k] == '0') care_word |= b;
  }
}

}  // namespace pattern_word

namespace channel_status_byte {

Lamp lamp(int32_t status, int index) {
  switch (index) {
    case 0:
      // The red bit counts only while the lamp bit is set; alone it leaves the lamp white.
      if (!(status & kLamp0)) return Lamp::white;
      return (status & kLamp0Red) ? Lamp::red : Lamp::yellow;
    case 1:
      return (status & kLamp1) ? Lamp::green : Lamp::white;
    case 2:
      if (!(status & kLamp2)) return Lamp::white;
      return (status & kLamp2Red) ? Lamp::red : Lamp::yellow;
    default:
      return Lamp::white;
  }
}

std::optional<std::array<int32_t, 3>> parse(std::string_view reply) {
  auto fields = split_commas(reply);
  if (fields.size() != 3) return std::nullopt;
  std::array<int32_t, 3> out{};
  for (size_t i = 0; i < 3; ++i) {
    // read_hex would also take a single digit, so the width is checked here. "0A,10,FF" gives 10,
    // 16 and 255.
    if (fields[i].size() != 2) return std::nullopt;
    auto v = read_hex(fields[i], 2);
    if (!v) return std::nullopt;
    out[i] = static_cast<int32_t>(*v);
  }
  return out;
}

bool shows_test_mode(std::string_view reply) {
  // These are the second digits of the three fields in "hh,hh,hh": "00,01,00" shows test mode,
  // "00,10,00" does not. The form is not checked, though a short reply is never read past its end.
  for (size_t pos : {1u, 4u, 7u})
    if (pos < reply.size() && reply[pos] != '0') return true;
  return false;
}

}  // namespace channel_status_byte

std::optional<CurrentData> parse_current_data(std::string_view reply) {
  auto fields = split_commas(reply);
  if (fields.size() != 4) return std::nullopt;
  auto counter = read_hex(fields[0], 8);
  if (!counter) return std::nullopt;
  CurrentData d;
  d.counter = *counter;
  // The values stay text and are not checked as numbers, so a word in place of a number survives.
  for (size_t i = 0; i < 3; ++i) d.values[i] = std::string(fields[i + 1]);
  return d;
}

std::optional<ScalePair> parse_scale_pair(std::string_view reply) {
  auto fields = split_commas(reply);
  if (fields.size() != 2) return std::nullopt;
  std::optional<double> positive = library::parse_number(fields[0]);
  std::optional<double> negative = library::parse_number(fields[1]);
  // Infinities and NaN are refused as well, so later arithmetic starts from finite factors.
  if (!positive || !negative || !std::isfinite(*positive) || !std::isfinite(*negative)) return std::nullopt;
  return ScalePair{*positive, *negative};
}

namespace record {

std::string module_record_format(std::string_view module, bool plus_edition) {
  if (module == module_code::kRuxe || is_amplifier(module)) {
    if (plus_edition && !is_sopt(module)) return "ffsss";
    return "fssss";
  }
  return "";
}

std::array<std::string, 5> module_record_names(std::string_view module, bool plus_edition) {
  // Tied to the format, so a module without a record format gets five empty names.
  if (module_record_format(module, plus_edition).empty()) return {};
  std::array<std::string, 5> names;
  if (plus_edition && !is_sopt(module)) {
    names = {"Delta A/D / Gain", "CZ Offset @ 0 Gain", "Zero Gain", "Curr Gain", "Null C"};
  } else {
    names = {"Zero Factor", "Prev CZ Offset", "Prev Gain", "Gain", ""};
    if (module == module_code::kPexo || module == module_code::kPext) names[4] = "Null C";
    if (is_sopt(module)) names[4] = "Cal Flags Copy";
  }
  // Comes last because it replaces the fourth name of either edition.
  if (module == module_code::kRuxe) names[3] = "GGain";
  return names;
}

std::optional<int> analog_output_channel(std::string_view reply) {
  constexpr size_t kShort = 2, kPlus = 20, kPlusChannelAt = 16;
  if (reply.size() != kShort && reply.size() != kPlus) return std::nullopt;
  if (!library::is_hex_text(std::string(reply))) return std::nullopt;
  // The long form carries the channel in digits 16 and 17, counted from 0; the short form is the
  // channel alone, so "0A" gives 10.
  auto v = read_hex(reply.substr(reply.size() == kShort ? 0 : kPlusChannelAt, 2), 2);
  if (!v) return std::nullopt;
  return static_cast<int>(*v);
}

std::string rpn_record(const std::string& rpn) { return library::text_to_hex(rpn, kRpnCharacters, ""); }

std::optional<std::string> rpn_from_record(const std::string& reply) {
  // Each character takes two hex digits, so an odd length cannot be a whole text.
  if (!library::is_hex_text(reply) || reply.size() % 2 != 0) return std::nullopt;
  std::string text = library::hex_to_ascii(reply, false);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  // Trailing spaces are gone by now, so an expression that really ended in spaces comes back
  // without them.
  return text;
}

}  // namespace record

}  // namespace zlink
