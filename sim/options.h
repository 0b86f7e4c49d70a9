#pragma once
// Command-line options of the zelmsim program, read into a description of
// the line and applied to an Instrument.

#include <optional>
#include <string>
#include <vector>

#include "sim/fault.h"
#include "sim/instrument.h"

namespace sim {

struct UnitOption {
  char id = 'A';
  Edition edition = Edition::standard;
  Unit::Modules modules{"RONK", "WEPI", "CALC"};
  std::string identity;  // "" keeps the edition's default
};

struct Options {
  bool help = false;
  std::vector<UnitOption> units;  // empty: one unit "A"
  int baud = 0;
  std::vector<Fault> faults;
  std::string trace_file;
  std::string bytes_file;
  std::optional<int> cal_delay_ms, rs_delay_ms, rsa_delay_ms;
  std::optional<double> noise;
  bool plus_analog_record = false;
  std::optional<double> stream_rate;  // records a second; line_limit_rate for "line"
  bool reply_quiet = false;
  bool noise_streaming = true;  // "XP"/"XC" stream until the next command
};

// Reads the arguments (without the program name). False and a message in
// `error` when one is not understood.
bool parse_options(const std::vector<std::string>& args, Options& options, std::string& error);

// Puts the units, faults and settings on the line. False and a message in
// `error` when the trace file cannot be opened.
bool apply_options(const Options& options, Instrument& line, std::string& error);

extern const char* const usage_text;

}  // namespace sim
