#pragma once
// One simulated Model Zelm unit: the state behind its unit ID and the
// answer to each command line addressed to it.
//
//   sim::Unit u('A');                        // "Model Z32A v7.5", RONK/WEPI/CALC
//   sim::Reply r = u.command("HL1150");      // r.text == "OK"
//   u.param("HL1");                          // "150"
//
// A "ZZ" mode starts continuous output, which runs until a bare "ZZ" stops
// it or another mode replaces it: other commands are answered meanwhile (the
// data recorder programs the logic I/O and enters test mode while the output
// runs). Records come at the unit's stream rate (100 a second by default),
// or back to back at the line's limit.
// Every public member is safe to call from any thread: the serving thread of
// an Instrument and a test may use the same unit at once.

#include <array>
#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "sim/key_table.h"
#include "sim/memory_image.h"

namespace sim {

using Clock = std::chrono::steady_clock;

// Time between two records of the continuous output (about 100 a second).
inline constexpr std::chrono::milliseconds stream_period{10};

enum class Edition { standard, plus };

// Records of the continuous output: due by the rate, put on the line, and
// dropped because the host did not read (its input was full).
struct StreamCounts {
  long due = 0;
  long sent = 0;
  long dropped = 0;
};

// A stream rate of 0 records a second: back to back, as fast as the line goes.
inline constexpr double line_limit_rate = 0;

struct Reply {
  bool silent = false;  // the unit sends nothing
  std::string text;     // the reply without its line end
  int busy_ms = 0;      // the unit works this long before it answers
};

class Unit {
 public:
  using Modules = std::array<std::string, 3>;

  explicit Unit(char id, Edition edition = Edition::standard, Modules modules = {"RONK", "WEPI", "CALC"});
  Unit(const Unit&) = delete;
  Unit& operator=(const Unit&) = delete;

  char id() const { return id_; }
  bool is_plus() const;

  // Answers one command text (the line without its unit ID and line end).
  Reply command(std::string_view text, Clock::time_point now = Clock::now());
  // The end of each reply: CR, or LF while bit 14 of "SS" is set.
  std::string line_end() const;

  // Identity and module types.
  std::string identity() const;
  // "+" at position 10 makes the unit the "+" edition, anything else the
  // standard one; a change of edition resets the channels' "@A" and "@B"
  // records and the memory image to the new edition's byte order.
  void set_identity(std::string reply);
  std::string module_type(int channel) const;
  // Also resets the channel's "CF" and "@B" to the new module's defaults.
  void set_module_type(int channel, std::string code);

  // Parameters by their full key as sent ("SS", "SPA", "HL1", "IA1K").
  std::string param(const std::string& key) const;  // "" for an unknown key
  bool set_param(const std::string& key, const std::string& value);
  std::map<std::string, std::string> params() const;

  // Live data: channel reading = level x full scale, plus noise x full scale.
  void set_level(int channel, double fraction_of_full_scale);
  void set_noise(double fraction_of_full_scale);  // 0 for steady readings
  void set_counter(std::uint32_t ticks, Clock::time_point now = Clock::now());
  void set_status(int channel, std::uint8_t status);
  // A word (such as "OVLD") that stands in place of the channel's reading in
  // "EC0", "DC0" and "DC<n>" until it is cleared with an empty text, as the
  // instrument shows an overload.
  void set_reading_text(int channel, std::string text);
  void set_inputs(std::uint16_t bits);  // logic inputs, io_word bits 12-15
  // The unit's own outputs and matrix bits (io_word bits 0-11), as its logic
  // sets them; "IO" shows them ORed with the forced ones.
  void set_own_outputs(std::uint16_t bits);
  std::uint16_t io_override() const;
  bool test_mode() const;
  std::vector<char> keys_pressed() const;
  char cal_signal() const;  // 'A' off, 'B' +CAL, 'C' -CAL
  void set_display_line(int line, std::string text);

  // Times the unit takes for calibration steps ("CL") and output adjustment.
  void set_cal_delay_ms(int ms);
  // The pair "SC<n>" answers: units per count for raw values >= 0 and < 0.
  // The unit works it out anew at each "CL<n>A" from the full scale and, on
  // a RUXE channel, the input range in "CF" (bits 24-26), so that changed
  // gains show only after that step; this sets it until the next one.
  void set_scale_pair(int channel, double positive, double negative);
  void set_rs_delay_ms(int ms);
  void set_rsa_delay_ms(int ms);
  // On a "+" unit, "A1"/"A2" answer the 20-digit "ffbb" record instead of
  // the 2-digit channel index.
  void set_plus_analog_record(bool on);

  std::uint8_t memory(std::uint16_t address) const;
  void poke(std::uint16_t address, std::uint8_t value);

  // With this mode on, "XP" and "XC" answer their first line at once and
  // then stream one line each `period` until the next command, as the
  // instrument does; off (the default), one line per request.
  void set_noise_streaming(bool on, std::chrono::milliseconds period = stream_period);

  // Continuous output started by "ZZ" and a mode ("N0"/"N1" while "XP"/"XC"
  // stream).
  bool streaming() const;
  std::string stream_mode() const;
  // The next record (without its line end) when one is due at `now`.
  std::optional<std::string> stream_record(Clock::time_point now);
  std::optional<Clock::time_point> next_record_time() const;
  // The running output's next record at once, whether due or not (for the
  // fault that puts one before a reply); nullopt when none runs.
  std::optional<std::string> record_now(Clock::time_point now);
  // Records a second (above 0), or line_limit_rate.
  void set_stream_rate(double records_per_second);
  double stream_rate() const;
  StreamCounts stream_counts() const;
  void clear_stream_counts();
  // The line tells what became of a record it took.
  void note_record(bool sent);

 private:
  using Handler = Reply (Unit::*)(std::string_view rest, Clock::time_point now);
  struct Command {
    std::string_view key;
    Handler handler;
  };
  static const Command commands_[];

  void fill_defaults();
  Reply parameter(const KeyDef& def, std::string_view rest);
  std::string default_value(const KeyDef& def, int channel, char row) const;
  int record_width(const KeyDef& def, int channel) const;
  std::string check_value(const KeyDef& def, int channel, std::string_view value) const;
  void reset_channel_records(int channel);
  bool plus() const { return edition_ == Edition::plus; }  // with mutex_ held
  bool calculated(int channel) const;
  const std::string& module_code(int channel) const { return modules_[static_cast<size_t>(channel - 1)]; }

  double full_scale(int channel) const;
  void recompute_scale_pair(int channel);
  double steady(int channel);
  double reading(int channel);
  bool key_display_bit(int channel, unsigned bit) const;
  void press_key(char key);
  std::int16_t raw_sample(int channel);
  std::string noise_line(bool two_channels);  // "XP"/"XC" fields of one sample
  std::uint32_t counter(Clock::time_point now) const;
  // The three channels' values of one data type, comma-separated.
  std::string three(double (Unit::*pick)(int));
  // The current reading as sent: the number, or the word set in its place.
  std::string reading_field(int channel);
  std::string current_readings();
  double spread(int channel);  // of the readings around the held value
  double maximum(int channel);
  double minimum(int channel);
  double held(int channel);
  double tare(int channel);
  std::uint8_t filter(int channel) const;
  double firmware_version() const;

  Reply on_identity(std::string_view rest, Clock::time_point now);
  Reply on_counter_data(std::string_view rest, Clock::time_point now);
  Reply on_current_data(std::string_view rest, Clock::time_point now);
  Reply on_status(std::string_view rest, Clock::time_point now);
  Reply on_max_data(std::string_view rest, Clock::time_point now);
  Reply on_min_data(std::string_view rest, Clock::time_point now);
  Reply on_held_data(std::string_view rest, Clock::time_point now);
  Reply on_tare_data(std::string_view rest, Clock::time_point now);
  Reply on_test_query(std::string_view rest, Clock::time_point now);
  Reply on_test_on(std::string_view rest, Clock::time_point now);
  Reply on_test_off(std::string_view rest, Clock::time_point now);
  Reply on_io(std::string_view rest, Clock::time_point now);
  Reply on_key(std::string_view rest, Clock::time_point now);
  Reply on_cal_signal(std::string_view rest, Clock::time_point now);
  Reply on_line1(std::string_view rest, Clock::time_point now);
  Reply on_line2(std::string_view rest, Clock::time_point now);
  Reply on_adjust(std::string_view rest, Clock::time_point now);
  Reply on_type(std::string_view rest, Clock::time_point now);
  Reply on_calibrate(std::string_view rest, Clock::time_point now);
  Reply on_scale(std::string_view rest, Clock::time_point now);
  Reply on_memory(std::string_view rest, Clock::time_point now);
  Reply on_noise_data(std::string_view rest, Clock::time_point now);
  Reply on_stream(std::string_view rest, Clock::time_point now);
  Reply on_filter(std::string_view rest, Clock::time_point now);
  Reply on_analog(std::string_view rest, Clock::time_point now);
  Reply on_record(std::string_view rest, Clock::time_point now);

  mutable std::mutex mutex_;
  std::string current_key_;  // two-character key of the command being answered
  const char id_;
  Edition edition_;
  std::string identity_;
  Modules modules_;
  std::map<std::string, std::string> params_;
  std::array<double, 3> level_{0.00012345, -0.00000012, 0.005};
  double noise_ = 0.000002;
  int raw_noise_counts_ = 3;
  std::uint32_t counter_base_ = 0x0001E240;
  Clock::time_point counter_epoch_;
  std::array<double, 3> tare_{};
  std::array<std::optional<double>, 3> held_;
  std::array<std::uint8_t, 3> status_{};
  std::array<std::string, 3> reading_text_;
  std::uint16_t inputs_ = 0;
  std::uint16_t io_override_ = 0;
  std::uint16_t own_outputs_ = 0;
  bool test_mode_ = false;
  std::vector<char> keys_;
  char cal_signal_ = 'A';
  std::array<std::string, 2> display_;
  int cal_delay_ms_ = 300;
  std::array<std::array<double, 2>, 3> scale_pair_{};
  int rs_delay_ms_ = 1000;
  int rsa_delay_ms_ = 500;
  bool plus_analog_record_ = false;
  MemoryImage memory_;
  std::string stream_mode_;
  Clock::time_point next_record_;
  bool noise_streaming_ = false;
  std::chrono::milliseconds noise_period_ = stream_period;
  double stream_rate_ = 100;
  StreamCounts stream_counts_;
  std::string make_record(Clock::time_point now);
  Clock::duration record_period() const;
  std::minstd_rand noise_source_{12345};
};

}  // namespace sim
