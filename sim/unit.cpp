/*
 * Simulates one unit: command() takes a command without its line end and returns the reply, and
 * stream_record() hands out continuous output as it falls due. The first two characters select a
 * handler from commands_ or, failing that, an entry of the parameter table. Parameters live in
 * params_ as the text sent on the wire and are parsed again at each use, so a set command affects
 * readings without further steps. Public methods take mutex_; the private helpers expect it held
 * and call one another, not the locking methods. Time comes in as an argument, apart from the
 * counter's start in the constructor.
 */
#include "sim/unit.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "sim/wire_text.h"

namespace sim {

namespace {

constexpr std::string_view known_modules[] = {"PEXO", "PEXT", "ROMB", "ROMK", "RONK", "RONT",
                                              "RUXE", "SOPT", "FOMY", "WEPI", "CALC", "NONE"};

bool is_known_module(std::string_view code) {
  return std::find(std::begin(known_modules), std::end(known_modules), code) != std::end(known_modules);
}

// Modules whose "@B" record is 28 digits ("ffsss") on a "+" unit.
bool has_long_plus_record(std::string_view code) {
  constexpr std::string_view long_ones[] = {"PEXO", "PEXT", "ROMB", "ROMK", "RONK", "RONT", "RUXE"};
  return std::find(std::begin(long_ones), std::end(long_ones), code) != std::end(long_ones);
}

Reply answer(std::string text) { return Reply{false, std::move(text), 0}; }
// The busy time travels in the reply. Nothing here sleeps, so mutex_ is not held for the simulated
// duration.
Reply ok(int busy_ms = 0) { return Reply{false, "OK", busy_ms}; }
Reply unknown_key() { return answer("!E"); }
Reply bad_value() { return answer("!V"); }

// The channel number of a channel digit "1" to "3", else 0.
int channel_of(std::string_view rest) {
  if (rest.empty() || rest[0] < '1' || rest[0] > '3') return 0;
  return rest[0] - '0';
}

std::string upper(std::string_view hex) {
  std::string out(hex);
  // The cast to unsigned char matters because toupper is undefined for negative values other than
  // EOF.
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// Forms the key of params_, leaving out a zero channel or row: ("CF", 2, 0) gives "CF2". Code that
// reads or writes params_ must build its keys the same way.
std::string channel_key(std::string_view key, int channel, char row) {
  std::string k(key);
  if (channel > 0) k += static_cast<char>('0' + channel);
  if (row != 0) k += row;
  return k;
}

}  // namespace

// Searched before the parameter table, so a key found in both goes to its handler. on_analog and
// on_record each serve two keys and look theirs up through current_key_ without a null check;
// those keys must therefore stay in the parameter table too.
const Unit::Command Unit::commands_[] = {
    {"VR", &Unit::on_identity},    {"EC", &Unit::on_counter_data}, {"DC", &Unit::on_current_data},
    {"ST", &Unit::on_status},      {"DX", &Unit::on_max_data},     {"DN", &Unit::on_min_data},
    {"DH", &Unit::on_held_data},   {"DT", &Unit::on_tare_data},    {"T?", &Unit::on_test_query},
    {"T1", &Unit::on_test_on},     {"T0", &Unit::on_test_off},     {"IO", &Unit::on_io},
    {"KY", &Unit::on_key},         {"AS", &Unit::on_cal_signal},   {"L1", &Unit::on_line1},
    {"L2", &Unit::on_line2},       {"RS", &Unit::on_adjust},       {"TY", &Unit::on_type},
    {"CL", &Unit::on_calibrate},   {"SC", &Unit::on_scale},        {"mm", &Unit::on_memory},
    {"XP", &Unit::on_noise_data},  {"XC", &Unit::on_noise_data},   {"ZZ", &Unit::on_stream},
    {"FL", &Unit::on_filter},      {"A1", &Unit::on_analog},       {"A2", &Unit::on_analog},
    {"@A", &Unit::on_record},      {"@B", &Unit::on_record},
};

Unit::Unit(char id, Edition edition, Modules modules)
    : id_(id),
      edition_(edition),
      identity_(edition == Edition::plus ? "Model Z32+ v1.05" : "Model Z32A v7.5"),
      modules_(std::move(modules)),
      counter_epoch_(Clock::now()),
      display_{"CH1      1.2345 lbs\x01", "CH2     -0.0012 lbs\x02"},
      memory_(make_memory_image(edition == Edition::plus)) {
  // Checked before the defaults are filled in, because they depend on the module codes.
  for (const std::string& code : modules_)
    if (!is_known_module(code)) throw std::invalid_argument("unknown module type " + code);
  fill_defaults();
  // Needs "FS" and "CF" in params_, so it must follow fill_defaults().
  for (int channel = 1; channel <= 3; ++channel) recompute_scale_pair(channel);
}

// Every parameter of the table, per channel and row, at its default.
void Unit::fill_defaults() {
  // A key without channels uses channel 0 and one without rows uses row 0, which channel_key
  // leaves out. The entries made here are the complete set: parameter() reads with at(), and
  // set_param() refuses keys that are missing.
  for (const KeyDef& def : key_table()) {
    int first = def.channel ? 1 : 0, last = def.channel ? 3 : 0;
    for (int ch = first; ch <= last; ++ch) {
      if (def.last_row == 0) params_[channel_key(def.key, ch, 0)] = default_value(def, ch, 0);
      for (char row = 'A'; def.last_row != 0 && row <= def.last_row; ++row)
        params_[channel_key(def.key, ch, row)] = default_value(def, ch, row);
    }
  }
}

// ---------------------------------------------------------------- dispatch

Reply Unit::command(std::string_view text, Clock::time_point now) {
  // A noise stream ends even if the key then proves unknown, but a text under two characters or a
  // refused "SP" returns before that point. A "ZZ" stream carries on through other commands.
  std::lock_guard lock(mutex_);
  if (text.size() < 2) return unknown_key();
  std::string_view key = text.substr(0, 2);
  std::string_view rest = text.substr(2);
  current_key_ = key;
  // Firmware of 4.0 or below has 3 patterns: letters past "L" are no key.
  if (key == "SP" && !rest.empty() && rest[0] > 'L' && firmware_version() <= 4.0) return unknown_key();
  // A noise stream runs until the next command.
  if (!stream_mode_.empty() && stream_mode_[0] == 'N') stream_mode_.clear();
  for (const Command& c : commands_)
    if (c.key == key) return (this->*c.handler)(rest, now);
  if (const KeyDef* def = find_key(key)) return parameter(*def, rest);
  return unknown_key();
}

bool Unit::is_plus() const {
  std::lock_guard lock(mutex_);
  return plus();
}

std::string Unit::line_end() const {
  std::lock_guard lock(mutex_);
  // Bit 14 of "SS" selects line feed. An "SS" that does not parse as hex counts as having the bit
  // clear.
  auto ss = parse_hex(params_.at("SS"));
  return ss && (*ss & 0x4000) ? "\n" : "\r";
}

// -------------------------------------------------------------- parameters

Reply Unit::parameter(const KeyDef& def, std::string_view rest) {
  // Peels off the channel digit and row letter where the key has them; what is left decides
  // between query and set. "CF2" answers the stored text, while "CF21A000000" offers "1A000000" as
  // the new value of channel 2. A bad channel or row is an unknown key, a bad value is "!V".
  int channel = 0;
  if (def.channel) {
    channel = channel_of(rest);
    if (channel == 0) return unknown_key();
    rest.remove_prefix(1);
  }
  char row = 0;
  if (def.last_row != 0) {
    if (rest.empty() || rest[0] < 'A' || rest[0] > def.last_row) return unknown_key();
    row = rest[0];
    rest.remove_prefix(1);
  }
  std::string key = channel_key(def.key, channel, row);
  if (rest.empty()) return answer(params_.at(key));
  std::string value = check_value(def, channel, rest);
  // The empty string can mark a malformed value because `rest` is not empty here, so a text that
  // is accepted is not empty either.
  if (value.empty()) return bad_value();
  params_[key] = value;
  return ok();
}

// The value to store for a set command, or "" when it is malformed.
std::string Unit::check_value(const KeyDef& def, int channel, std::string_view value) const {
  switch (def.form) {
    case ValueForm::decimal: {
      auto v = parse_decimal(value);
      if (!v || (def.rule == ValueRule::non_negative && *v < 0)) return "";
      // The number is stored as it was written, without the outer blanks, so "1.50" reads back as
      // "1.50". The trimming needs at least one character that is not blank, which the parse above
      // has to ensure.
      std::string_view t = value;
      while (t.front() == ' ') t.remove_prefix(1);
      while (t.back() == ' ') t.remove_suffix(1);
      return std::string(t);
    }
    case ValueForm::hex: {
      if (static_cast<int>(value.size()) != def.width || !is_hex(value)) return "";
      if (def.rule == ValueRule::contrast) {
        auto v = parse_hex(value).value_or(0);
        // The limits are decimal: hex 01 to 64 is accepted.
        if (v < 1 || v > 100) return "";
      }
      return upper(value);
    }
    case ValueForm::text:
      return static_cast<int>(value.size()) <= def.width ? std::string(value) : "";
    case ValueForm::record: {
      // Width 0 means any length, as long as the digits make whole bytes.
      int width = record_width(def, channel);
      bool fits = width == 0 ? value.size() % 2 == 0 : static_cast<int>(value.size()) == width;
      return fits && is_hex(value) ? upper(value) : "";
    }
  }
  return "";
}

// A calculated channel's module record is its RPN string, 24 digits on
// both editions, also for a module that "CF" has made a calculated channel.
int Unit::record_width(const KeyDef& def, int channel) const {
  // Only "@B" depends on the module. A "RONK" channel of a "+" unit takes 28 digits, but 24 once
  // its "CF" is 1A000000. The index below requires a channel from 1 to 3.
  if (def.key != "@B") return def.width;
  const std::string& code = modules_[static_cast<size_t>(channel - 1)];
  return plus() && has_long_plus_record(code) && !calculated(channel) ? 28 : 24;
}

bool Unit::calculated(int channel) const {
  // Uses find() rather than at(), because fill_defaults() can come here for "@B" before "CF" has
  // been stored.
  auto it = params_.find(channel_key("CF", channel, 0));
  return module_code(channel) == "CALC" || (it != params_.end() && it->second == "1A000000");
}

std::string Unit::default_value(const KeyDef& def, int channel, char row) const {
  bool lsb_first = plus();
  if (def.key == "CC") return row == 'A' ? "1" : "0";
  if (def.key == "CF") return module_code(channel) == "CALC" ? "1A000000" : std::string(def.fallback);
  if (def.key == "@A")
    return float_hex(1.0f, lsb_first) + float_hex(-1.0f, lsb_first) + hex_field(0, 2, lsb_first);
  if (def.key == "@B") {
    const std::string& code = module_code(channel);
    // Two digits and 22 zeros make the 24 that record_width() gives for a calculated channel.
    if (code == "CALC") return "41" + std::string(22, '0');  // the RPN string "A"
    if (code == "NONE" || code == "FOMY" || code == "WEPI") return std::string(24, '0');
    // Two floats and three two-byte fields make 16 + 12 = 28 digits. The record below has one
    // float and four two-byte fields, 8 + 16 = 24. These lengths must agree with record_width(),
    // or a unit would refuse its own default when it is sent back.
    if (record_width(def, channel) == 28)
      return float_hex(1.0f, true) + float_hex(0.0f, true) + hex_field(0x100, 2, true) + hex_field(0x100, 2, true) +
             hex_field(0, 2, true);
    return float_hex(1.0f, lsb_first) + hex_field(0, 2, lsb_first) + hex_field(0x100, 2, lsb_first) +
           hex_field(0x100, 2, lsb_first) + hex_field(0, 2, lsb_first);
  }
  return std::string(def.fallback);
}

void Unit::reset_channel_records(int channel) {
  // "CF" goes first: the default of "@B" asks calculated(), which would otherwise still see the
  // old module's "CF" and could choose the wrong width.
  for (std::string_view key : {"CF", "@B"}) {
    const KeyDef& def = *find_key(key);
    params_[channel_key(key, channel, 0)] = default_value(def, channel, 0);
  }
}

// ---------------------------------------------------------------- live data

double Unit::full_scale(int channel) const {
  auto fs = parse_decimal(params_.at(channel_key("FS", channel, 0)));
  // The fallback covers text that does not parse, which set_param() can store since it skips
  // check_value().
  return fs ? *fs : 10000.0;
}

// The steady value of a channel, net of its tare.
double Unit::steady(int channel) {
  if (module_code(channel) == "NONE") return 0.0;
  size_t i = static_cast<size_t>(channel - 1);
  // The level is a fraction of full scale, the tare an amount in the channel's units: level 0.5,
  // full scale 10000 and tare 1000 give 4000.
  return level_[i] * full_scale(channel) - tare_[i];
}

double Unit::reading(int channel) {
  std::uniform_real_distribution<double> jitter(-1.0, 1.0);
  // Adds a uniform deviation of up to the spread on either side. Each call draws a new random
  // number, so two readings in a row differ when noise is on.
  return steady(channel) + spread(channel) * jitter(noise_source_);
}

double Unit::spread(int channel) {
  return module_code(channel) == "NONE" ? 0.0 : noise_ * std::abs(full_scale(channel));
}
// Maximum and minimum are the bounds of the noise band, not a record of past readings. With a
// steady value of 5000, noise 0.01 and full scale 10000 they are 5100 and 4900.
double Unit::maximum(int channel) { return steady(channel) + spread(channel); }
double Unit::minimum(int channel) { return steady(channel) - spread(channel); }
double Unit::held(int channel) {
  const auto& h = held_[static_cast<size_t>(channel - 1)];
  // Without a held value this gives the steady one, free of noise.
  return h ? *h : steady(channel);
}
double Unit::tare(int channel) { return tare_[static_cast<size_t>(channel - 1)]; }

bool Unit::key_display_bit(int channel, unsigned bit) const {
  // A set bit blocks the key, as press_key() uses it; text that is not hex counts as no bit set.
  return (parse_hex(params_.at(channel_key("CK", channel, 0))).value_or(0) & bit) != 0;
}

// Tare (D), Hold (E) and Reset (F) act on every channel as on the front
// panel, within what each channel's key display byte allows.
void Unit::press_key(char key) {
  for (int ch = 1; ch <= 3; ++ch) {
    size_t i = static_cast<size_t>(ch - 1);
    // Adds to the old tare because steady() is already net of it: a gross 5000 with tare 1000
    // reads 4000, so the tare becomes 5000 and the reading 0.
    if (key == 'D' && !key_display_bit(ch, 0x01)) tare_[i] += steady(ch);
    // Hold freezes one noisy reading, net of the tare at that moment; a later tare does not change
    // it.
    if (key == 'E') held_[i] = reading(ch);
    if (key == 'F') {
      // Reset drops the hold in any case; bit 0x02 protects the tare alone.
      held_[i].reset();
      if (!key_display_bit(ch, 0x02)) tare_[i] = 0.0;
    }
  }
}

std::string Unit::three(double (Unit::*pick)(int)) {
  return format_fixed((this->*pick)(1), 4) + "," + format_fixed((this->*pick)(2), 4) + "," +
         format_fixed((this->*pick)(3), 4);
}

std::string Unit::current_readings() {
  return reading_field(1) + "," + reading_field(2) + "," + reading_field(3);
}

std::string Unit::reading_field(int channel) {
  const std::string& word = reading_text_[static_cast<size_t>(channel - 1)];
  // A text set by set_reading_text() replaces the number word for word, so a field need not be
  // numeric.
  return word.empty() ? format_fixed(reading(channel), 4) : word;
}

std::int16_t Unit::raw_sample(int channel) {
  std::uniform_int_distribution<int> spread(-raw_noise_counts_, raw_noise_counts_);
  // Raw samples ignore tare and the "FS" value: level 0.5 is 16000 counts, plus or minus the raw
  // noise.
  double raw = std::round(level_[static_cast<size_t>(channel - 1)] * 32000.0) + spread(noise_source_);
  // The clamp keeps the conversion in range: level 1.1 would be 35200 and is sent as 32767.
  return static_cast<std::int16_t>(std::clamp(raw, -32768.0, 32767.0));
}

std::uint32_t Unit::counter(Clock::time_point now) const {
  double rate = plus() ? 7812.5 : 2000.0;
  double seconds = std::chrono::duration<double>(now - counter_epoch_).count();
  // A time before the epoch counts as zero. Ticks are computed in 64 bits and cut to 32 at the
  // end, so the counter wraps to 0 after FFFFFFFF. Two seconds are 4000 ticks on a standard unit
  // and 15625 on a "+" one.
  auto ticks = static_cast<std::uint64_t>(std::max(0.0, seconds) * rate);
  return static_cast<std::uint32_t>(counter_base_ + ticks);
}

std::uint8_t Unit::filter(int channel) const {
  // The cast drops the top byte: 12345678 shifted by 16 is 1234, of which 34 remains.
  return static_cast<std::uint8_t>(parse_hex(params_.at(channel_key("CF", channel, 0))).value_or(0) >> 16);
}

// ----------------------------------------------------------------- handlers

Reply Unit::on_identity(std::string_view rest, Clock::time_point) {
  return rest.empty() ? answer(identity_) : bad_value();
}

Reply Unit::on_counter_data(std::string_view rest, Clock::time_point now) {
  if (rest != "0") return unknown_key();
  return answer(to_hex(counter(now), 8) + "," + current_readings());
}

Reply Unit::on_current_data(std::string_view rest, Clock::time_point) {
  if (rest == "0") return answer(current_readings());
  int channel = channel_of(rest);
  if (channel == 0 || rest.size() != 1) return unknown_key();
  return answer(reading_field(channel));
}

// Firmware up to 7.3 has no "T?": it shows test mode in the low digit of
// each status byte, with all three lamps lit.
Reply Unit::on_status(std::string_view rest, Clock::time_point) {
  if (rest != "0") return unknown_key();
  // The lamp bits are added to the reply only and status_ keeps its value: 40 is sent as 4F while
  // test mode is on.
  std::uint8_t lamps = test_mode_ && firmware_version() <= 7.3 ? 0x0F : 0x00;
  return answer(to_hex(status_[0] | lamps, 2) + "," + to_hex(status_[1] | lamps, 2) + "," +
                to_hex(status_[2] | lamps, 2));
}

// The number after " v" in the identity, plus 7 on a "+" edition; 0 when
// the identity has none.
double Unit::firmware_version() const {
  size_t at = identity_.find(" v");
  auto v = at == std::string::npos ? std::nullopt : parse_decimal(std::string_view(identity_).substr(at + 2));
  if (!v) return 0.0;
  // "Model Z32+ v1.05" gives 1.05 + 7 = 8.05. Index 9 is also where set_identity() looks for the
  // edition, so the two must stay in step.
  return *v + (identity_.size() > 9 && identity_[9] == '+' ? 7.0 : 0.0);
}

Reply Unit::on_max_data(std::string_view rest, Clock::time_point) {
  return rest == "0" ? answer(three(&Unit::maximum)) : unknown_key();
}
Reply Unit::on_min_data(std::string_view rest, Clock::time_point) {
  return rest == "0" ? answer(three(&Unit::minimum)) : unknown_key();
}
Reply Unit::on_held_data(std::string_view rest, Clock::time_point) {
  return rest == "0" ? answer(three(&Unit::held)) : unknown_key();
}
Reply Unit::on_tare_data(std::string_view rest, Clock::time_point) {
  return rest == "0" ? answer(three(&Unit::tare)) : unknown_key();
}

Reply Unit::on_test_query(std::string_view rest, Clock::time_point) {
  if (!rest.empty()) return bad_value();
  return answer(test_mode_ ? "1" : "0");
}

Reply Unit::on_test_on(std::string_view rest, Clock::time_point) {
  if (!rest.empty()) return bad_value();
  test_mode_ = true;
  return ok();
}

Reply Unit::on_test_off(std::string_view rest, Clock::time_point) {
  if (!rest.empty()) return bad_value();
  test_mode_ = false;
  return ok();
}

// The query gives all sixteen bits; the set command carries the mask of
// outputs and matrix bits (0-11) that are forced on.
Reply Unit::on_io(std::string_view rest, Clock::time_point) {
  // The low twelve bits are the forced outputs joined with the unit's own, the top four are
  // inputs. Override 0003, own outputs 0010 and inputs F00F give F013.
  if (rest.empty()) return answer(to_hex(((io_override_ | own_outputs_) & 0x0FFF) | (inputs_ & 0xF000), 4));
  if (rest.size() != 4 || !is_hex(rest)) return bad_value();
  // The top four bits of the mask are dropped, and the new mask replaces the old one, so "0000"
  // releases all forced outputs.
  io_override_ = static_cast<std::uint16_t>(*parse_hex(rest) & 0x0FFF);
  return ok();
}

Reply Unit::on_key(std::string_view rest, Clock::time_point) {
  if (rest.size() != 1 || rest[0] < 'A' || rest[0] > 'N') return bad_value();
  // Keys A to N are all logged in order, but press_key() acts on D, E and F alone.
  keys_.push_back(rest[0]);
  press_key(rest[0]);
  return ok();
}

Reply Unit::on_cal_signal(std::string_view rest, Clock::time_point) {
  if (rest.size() != 1 || rest[0] < 'A' || rest[0] > 'C') return bad_value();
  cal_signal_ = rest[0];
  return ok();
}

Reply Unit::on_line1(std::string_view rest, Clock::time_point) { return rest.empty() ? answer(display_[0]) : bad_value(); }
Reply Unit::on_line2(std::string_view rest, Clock::time_point) { return rest.empty() ? answer(display_[1]) : bad_value(); }

Reply Unit::on_adjust(std::string_view rest, Clock::time_point) {
  if (rest.empty()) return ok(rs_delay_ms_);
  if (rest == "A") return ok(rsa_delay_ms_);
  return unknown_key();
}

Reply Unit::on_type(std::string_view rest, Clock::time_point) {
  int channel = channel_of(rest);
  if (channel == 0) return unknown_key();
  return rest.size() == 1 ? answer(module_code(channel)) : bad_value();
}

// The zero step also adjusts the amplifier to the channel's settings.
Reply Unit::on_calibrate(std::string_view rest, Clock::time_point) {
  int channel = channel_of(rest);
  if (channel == 0) return unknown_key();
  if (rest.size() != 2 || rest[1] < 'A' || rest[1] > 'C') return bad_value();
  // Steps B and C just take time. A new full scale therefore appears in the "SC" answer only after
  // step A has run.
  if (rest[1] == 'A') recompute_scale_pair(channel);
  return ok(cal_delay_ms_);
}

// Full scale is this many raw counts: 32000 on every module but RUXE, whose
// four input ranges (+/-10 mA, +/-20 mA, 4-20 mA, 12+/-8 mA) use fewer.
void Unit::recompute_scale_pair(int channel) {
  constexpr std::array<double, 8> ruxe_counts = {32000, 16000, 25600, 20000, 32000, 32000, 32000, 32000};
  double counts = 32000;
  if (module_code(channel) == "RUXE") {
    auto cf = parse_hex(params_.at(channel_key("CF", channel, 0))).value_or(0);
    // The low three bits of the top "CF" byte choose the entry, so the index cannot leave the
    // table. A "CF" of 01000000 picks 16000 counts, and full scale 10000 then gives a factor of
    // 0.625 instead of 0.3125.
    counts = ruxe_counts[(cf >> 24) & 0x07];
  }
  double factor = full_scale(channel) / counts;
  scale_pair_[static_cast<size_t>(channel - 1)] = {factor, factor};
}

Reply Unit::on_scale(std::string_view rest, Clock::time_point) {
  int channel = channel_of(rest);
  if (channel == 0 || rest.size() != 1) return unknown_key();
  const auto& pair = scale_pair_[static_cast<size_t>(channel - 1)];
  return answer(format_shortest(pair[0]) + "," + format_shortest(pair[1]));
}

Reply Unit::on_memory(std::string_view rest, Clock::time_point) {
  if (rest.size() != 4 || !is_hex(rest)) return bad_value();
  // Exactly four hex digits fit sixteen bits, so nothing is lost in the cast.
  auto address = static_cast<std::uint16_t>(*parse_hex(rest));
  std::string out;
  // The cast wraps the address at 64 KiB: a read from FFF8 takes its last eight bytes from 0000
  // on.
  for (int i = 0; i < 16; ++i) out += to_hex(memory_[static_cast<std::uint16_t>(address + i)], 2);
  return answer(out);
}

// One line of raw samples per request: "0" two channels, "1" channel 1.
Reply Unit::on_noise_data(std::string_view rest, Clock::time_point now) {
  if (rest != "0" && rest != "1") return bad_value();
  // The request is answered with a line at once, and the stream's first line follows one period
  // later. It replaces a "ZZ" stream that was running; with noise streaming off, such a stream is
  // left alone.
  if (noise_streaming_) {
    stream_mode_ = "N" + std::string(rest);
    next_record_ = now + noise_period_;
  }
  return answer(noise_line(rest[0] == '0'));
}

std::string Unit::noise_line(bool two_channels) {
  // The cast to unsigned gives the two's complement digits, so -1 is sent as FFFF.
  std::string line = to_hex(static_cast<std::uint16_t>(raw_sample(1)), 4);
  if (two_channels) line += "," + to_hex(static_cast<std::uint16_t>(raw_sample(2)), 4);
  return line;
}

void Unit::set_noise_streaming(bool on, std::chrono::milliseconds period) {
  std::lock_guard lock(mutex_);
  noise_streaming_ = on;
  noise_period_ = period;
}

// "ZZ" alone stops the continuous output; "ZZ" and X or Y (time stamp)
// followed by C0 (both channels), C1 or C2 starts it.
Reply Unit::on_stream(std::string_view rest, Clock::time_point now) {
  if (rest.empty()) {
    stream_mode_.clear();
    return ok();
  }
  bool known = rest.size() == 3 && (rest[0] == 'X' || rest[0] == 'Y') && rest[1] == 'C' && rest[2] >= '0' &&
               rest[2] <= '2';
  // A malformed request leaves a running stream as it was.
  if (!known) return bad_value();
  // stream_mode_ now holds three characters such as "XC0", while a noise stream holds "N0" or
  // "N1". make_record() tells them apart by the first character before it indexes the others.
  stream_mode_ = rest;
  next_record_ = now + record_period();
  return ok();
}

// "FL" reads and sets bits 16-23 of the channel's "CF".
Reply Unit::on_filter(std::string_view rest, Clock::time_point) {
  int channel = channel_of(rest);
  if (channel == 0) return unknown_key();
  rest.remove_prefix(1);
  if (rest.empty()) return answer(to_hex(filter(channel), 2));
  if (rest.size() != 2 || !is_hex(rest)) return bad_value();
  std::string& cf = params_[channel_key("CF", channel, 0)];
  std::uint64_t word = parse_hex(cf).value_or(0);
  // Replaces one byte and keeps the rest: 12345678 with filter AB becomes 12AB5678. The shared
  // "CF" text is changed in place, so a later "CF" query shows the new filter.
  word = (word & ~std::uint64_t{0x00FF0000}) | (*parse_hex(rest) << 16);
  cf = to_hex(word, 8);
  return ok();
}

// A "+" unit may answer "A1"/"A2" with the "ffbb" record: volts at 0,
// volts at full scale, driving channel, mA mode.
Reply Unit::on_analog(std::string_view rest, Clock::time_point) {
  const KeyDef& def = *find_key(current_key_);
  // A standard unit, or a "+" unit without this option, treats the key as an ordinary parameter.
  if (!(plus() && plus_analog_record_)) return parameter(def, rest);
  if (rest.empty()) {
    auto channel = parse_hex(params_.at(std::string(def.key))).value_or(0);
    // The floats take 16 digits, so the channel byte stands at digits 16 and 17, where the set
    // branch below picks it out of a 20-digit record.
    return answer(float_hex(0.0f, true) + float_hex(10.0f, true) + to_hex(channel, 2) + "00");
  }
  // A configuration written from this record sends it back whole: its
  // channel byte is the source.
  if (rest.size() == 20 && is_hex(rest)) rest = rest.substr(16, 2);
  // A value of another length passes through unchanged, so the short form of the set command works
  // here too.
  return parameter(def, rest);
}

// "@A"/"@B" with a channel digit are the channel records; alone they are
// the output calibration records ("sbb") of analog output 1 or 2.
Reply Unit::on_record(std::string_view rest, Clock::time_point) {
  const KeyDef& def = *find_key(current_key_);
  // With a channel digit the answer comes from params_; without one it is fixed, apart from the
  // byte order.
  if (!rest.empty()) return parameter(def, rest);
  bool lsb_first = plus();
  return answer(hex_field(0, 2, lsb_first) + "8080");
}

// ------------------------------------------------------------ stream output

// At a rate, every period makes a record due, also one the line was too late
// to take; at the line's limit one is due whenever the line asks.
std::optional<std::string> Unit::stream_record(Clock::time_point now) {
  std::lock_guard lock(mutex_);
  // Nothing is returned before the due time, so the caller may poll as often as it likes without
  // making extra records.
  if (stream_mode_.empty() || now < next_record_) return std::nullopt;
  Clock::duration period = stream_mode_[0] == 'N' ? noise_period_ : record_period();
  if (period == Clock::duration::zero()) {
    // One tick ahead, so that a second call with the same `now` gets nothing and a polling loop
    // comes to an end.
    next_record_ = now + Clock::duration(1);
  } else {
    next_record_ += period;
    if (next_record_ <= now) {
      // Skips the periods that have passed. Due at 100 ms with a 10 ms period and asked at 135 ms:
      // the next time moves to 110, `late` is 3, and it ends at 140. With the record returned,
      // four are counted as due (100, 110, 120, 130), though one is made.
      long late = static_cast<long>((now - next_record_) / period) + 1;
      stream_counts_.due += late;
      next_record_ += period * late;
    }
  }
  ++stream_counts_.due;
  return make_record(now);
}

std::optional<std::string> Unit::record_now(Clock::time_point now) {
  std::lock_guard lock(mutex_);
  if (stream_mode_.empty()) return std::nullopt;
  // Makes a record outside the schedule: neither the next due time nor the counts change.
  return make_record(now);
}

// With mutex_ held.
std::string Unit::make_record(Clock::time_point now) {
  // The callers have made sure that stream_mode_ is not empty.
  if (stream_mode_[0] == 'N') return noise_line(stream_mode_[1] == '0');
  std::vector<std::string> fields;
  // "Y" puts the counter in front: "YC0" gives the counter and both samples, "XC2" the second
  // sample alone.
  if (stream_mode_[0] == 'Y') fields.push_back(to_hex(counter(now), 8));
  char which = stream_mode_[2];
  if (which == '0' || which == '1') fields.push_back(to_hex(static_cast<std::uint16_t>(raw_sample(1)), 4));
  if (which == '0' || which == '2') fields.push_back(to_hex(static_cast<std::uint16_t>(raw_sample(2)), 4));
  std::string record;
  for (const std::string& f : fields) record += (record.empty() ? "" : ",") + f;
  return record;
}

// With mutex_ held; zero at the line's limit.
Clock::duration Unit::record_period() const {
  if (stream_rate_ <= 0) return Clock::duration::zero();
  // 100 records a second make 10 ms. The cast truncates to whole clock ticks, so a rate beyond the
  // clock's resolution also gives zero and acts like the line's limit.
  return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / stream_rate_));
}

void Unit::set_stream_rate(double records_per_second) {
  std::lock_guard lock(mutex_);
  // A stream that is running keeps its planned next record; the new rate counts from the one
  // after.
  stream_rate_ = records_per_second > 0 ? records_per_second : line_limit_rate;
}

double Unit::stream_rate() const {
  std::lock_guard lock(mutex_);
  return stream_rate_;
}

StreamCounts Unit::stream_counts() const {
  std::lock_guard lock(mutex_);
  return stream_counts_;
}

void Unit::clear_stream_counts() {
  std::lock_guard lock(mutex_);
  stream_counts_ = {};
}

void Unit::note_record(bool sent) {
  std::lock_guard lock(mutex_);
  // Called with the fate of a record; `due` is not touched, because stream_record() has already
  // counted it.
  ++(sent ? stream_counts_.sent : stream_counts_.dropped);
}

std::optional<Clock::time_point> Unit::next_record_time() const {
  std::lock_guard lock(mutex_);
  if (stream_mode_.empty()) return std::nullopt;
  // This may lie in the past when the line is behind.
  return next_record_;
}

bool Unit::streaming() const {
  std::lock_guard lock(mutex_);
  return !stream_mode_.empty();
}

std::string Unit::stream_mode() const {
  std::lock_guard lock(mutex_);
  return stream_mode_;
}

// ------------------------------------------------------------ state access

std::string Unit::identity() const {
  std::lock_guard lock(mutex_);
  return identity_;
}

void Unit::set_identity(std::string reply) {
  std::lock_guard lock(mutex_);
  // Must be read before the text is moved away. A reply of nine characters or fewer counts as
  // standard.
  Edition edition = reply.size() > 9 && reply[9] == '+' ? Edition::plus : Edition::standard;
  identity_ = std::move(reply);
  // With the edition unchanged, poked memory and stored records survive a new identity.
  if (edition == edition_) return;
  // Set before the rest because plus() and default_value() read it. The image and the "@A" and
  // "@B" records are rebuilt, as their byte order and, for some modules, their width differ
  // between editions; other parameters stay.
  edition_ = edition;
  memory_ = make_memory_image(plus());
  for (int ch = 1; ch <= 3; ++ch)
    for (std::string_view key : {"@A", "@B"}) params_[channel_key(key, ch, 0)] = default_value(*find_key(key), ch, 0);
}

std::string Unit::module_type(int channel) const {
  std::lock_guard lock(mutex_);
  // A query for a channel out of range answers "NONE", while the setter below throws.
  if (channel < 1 || channel > 3) return "NONE";
  return module_code(channel);
}

void Unit::set_module_type(int channel, std::string code) {
  std::lock_guard lock(mutex_);
  if (channel < 1 || channel > 3) throw std::out_of_range("channel must be 1 to 3");
  if (!is_known_module(code)) throw std::invalid_argument("unknown module type " + code);
  // Both checks come first, so a throw leaves the unit unchanged. The scale pair is not recomputed
  // here and stays as it was until calibration step A.
  modules_[static_cast<size_t>(channel - 1)] = std::move(code);
  reset_channel_records(channel);
}

std::string Unit::param(const std::string& key) const {
  std::lock_guard lock(mutex_);
  auto it = params_.find(key);
  return it == params_.end() ? std::string() : it->second;
}

bool Unit::set_param(const std::string& key, const std::string& value) {
  std::lock_guard lock(mutex_);
  auto it = params_.find(key);
  if (it == params_.end()) return false;
  // Stores the text without check_value(), so a test can plant values that a set command would
  // refuse. Keys have the full form, such as "FS1".
  it->second = value;
  return true;
}

std::map<std::string, std::string> Unit::params() const {
  std::lock_guard lock(mutex_);
  return params_;
}

void Unit::set_level(int channel, double fraction_of_full_scale) {
  std::lock_guard lock(mutex_);
  // Channel 0 wraps to a huge index, so at() throws for it just as for a channel past the end.
  level_.at(static_cast<size_t>(channel - 1)) = fraction_of_full_scale;
}

void Unit::set_noise(double fraction_of_full_scale) {
  std::lock_guard lock(mutex_);
  noise_ = fraction_of_full_scale;
  // Raw samples get the same 3 counts either way for whatever noise is set; the fraction scales
  // the readings alone.
  raw_noise_counts_ = fraction_of_full_scale == 0 ? 0 : 3;
}

void Unit::set_counter(std::uint32_t ticks, Clock::time_point now) {
  std::lock_guard lock(mutex_);
  // Base and epoch change together, so the counter shows `ticks` at `now` and runs on from there.
  counter_base_ = ticks;
  counter_epoch_ = now;
}

void Unit::set_status(int channel, std::uint8_t status) {
  std::lock_guard lock(mutex_);
  status_.at(static_cast<size_t>(channel - 1)) = status;
}

void Unit::set_reading_text(int channel, std::string text) {
  std::lock_guard lock(mutex_);
  // An empty text brings the computed reading back.
  reading_text_.at(static_cast<size_t>(channel - 1)) = std::move(text);
}

void Unit::set_inputs(std::uint16_t bits) {
  std::lock_guard lock(mutex_);
  // Stored whole, although the "IO" answer uses the top four bits alone.
  inputs_ = bits;
}

void Unit::set_own_outputs(std::uint16_t bits) {
  std::lock_guard lock(mutex_);
  own_outputs_ = bits & 0x0FFF;
}

std::uint16_t Unit::io_override() const {
  std::lock_guard lock(mutex_);
  return io_override_;
}

bool Unit::test_mode() const {
  std::lock_guard lock(mutex_);
  return test_mode_;
}

std::vector<char> Unit::keys_pressed() const {
  std::lock_guard lock(mutex_);
  return keys_;
}

char Unit::cal_signal() const {
  std::lock_guard lock(mutex_);
  return cal_signal_;
}

void Unit::set_display_line(int line, std::string text) {
  std::lock_guard lock(mutex_);
  display_.at(static_cast<size_t>(line - 1)) = std::move(text);
}

void Unit::set_cal_delay_ms(int ms) {
  std::lock_guard lock(mutex_);
  cal_delay_ms_ = ms;
}

void Unit::set_scale_pair(int channel, double positive, double negative) {
  std::lock_guard lock(mutex_);
  if (channel < 1 || channel > 3) throw std::out_of_range("channel must be 1 to 3");
  // The pair stays until step A of "CL" recomputes it; here the two factors may differ.
  scale_pair_[static_cast<size_t>(channel - 1)] = {positive, negative};
}

void Unit::set_rs_delay_ms(int ms) {
  std::lock_guard lock(mutex_);
  rs_delay_ms_ = ms;
}

void Unit::set_rsa_delay_ms(int ms) {
  std::lock_guard lock(mutex_);
  rsa_delay_ms_ = ms;
}

void Unit::set_plus_analog_record(bool on) {
  std::lock_guard lock(mutex_);
  plus_analog_record_ = on;
}

std::uint8_t Unit::memory(std::uint16_t address) const {
  std::lock_guard lock(mutex_);
  // A 16-bit address cannot exceed the 64 KiB image, so no range check is needed.
  return memory_[address];
}

void Unit::poke(std::uint16_t address, std::uint8_t value) {
  std::lock_guard lock(mutex_);
  // The change lasts until set_identity() switches the edition and builds a new image.
  memory_[address] = value;
}

}  // namespace sim
