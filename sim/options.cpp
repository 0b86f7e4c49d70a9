/*
 * Turns the argument list into an Options value and then into calls on the line and its units.
 * parse_options checks syntax and ranges and stops at the first bad argument with a message;
 * apply_options creates the units, configures them and then sets up the line itself. Identities
 * are collected aside during parsing and matched to units at the end, so the order of the
 * arguments does not matter to them. Settings left unset in Options are not passed on, which keeps
 * the unit's own defaults.
 */
#include "sim/options.h"

#include <algorithm>
#include <charconv>
#include <string_view>

#include "sim/wire_text.h"

namespace sim {

const char* const usage_text =
    "Usage: zelmsim [options]\n"
    "Simulates Model Zelm units on a pseudo-terminal. Prints the device path on\n"
    "its first line and serves until its input closes or it is signalled.\n"
    "\n"
    "  --unit ID[:plus][:TY1,TY2,TY3]  a unit on the line (repeatable; default A);\n"
    "                       \"plus\" makes it a \"+\" edition; module types from\n"
    "                       PEXO PEXT ROMB ROMK RONK RONT RUXE SOPT FOMY WEPI CALC NONE\n"
    "  --identity ID=TEXT   the identity reply (\"VR\") of unit ID\n"
    "  --baud N             pace the line: every character takes 10 bit times\n"
    "  --fault FAULT        kind[,unit=ID][,key=CMD][,count=N][,ms=N][,pieces=N]\n"
    "                       [,keep=N][,text=T][,other=ID] with kind one of silent,\n"
    "                       delay, error, split, junk, wrong_unit, cut_line,\n"
    "                       disconnect, record, backlog, digit, stale, flood;\n"
    "                       count -1 (default) is for good;\n"
    "                       \\xHH in T\n"
    "  --cal-delay MS       time a calibration step (CL) takes (default 300)\n"
    "  --rs-delay MS        time the output adjustment (RS) takes (default 1000)\n"
    "  --rsa-delay MS       time RSA takes (default 500)\n"
    "  --noise F            reading noise as a fraction of full scale (0: steady)\n"
    "  --plus-analog        A1/A2 of \"+\" units answer the 20-digit record\n"
    "  --stream-rate R      records a second of the continuous output (default\n"
    "                       100), or \"line\": back to back at the line's limit\n"
    "  --reply-quiet        hold the continuous output back 50 ms after a reply\n"
    "  --one-line-noise     \"XP\"/\"XC\" answer one line per request (by default\n"
    "                       they stream a line every 10 ms until the next command)\n"
    "  --trace FILE         write every line received and sent to FILE\n"
    "  --bytes FILE         write every byte received, line ends included, to FILE\n"
    "  --help               this text\n"
    "\n"
    "The README shows how to point a COM number at it (ZELM_COM<n>).\n";

namespace {

// Accepts the text only if the number uses all of it: "9600" passes, "9600x" and "" fail, and so
// does a value too large for T. `out` may have been written even when the result is false, as with
// "9600x".
template <typename T>
bool read_number(const std::string& text, T& out) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size();
}

// Needs exactly two commas. For "RONK,WEPI,CALC" a is 4 and b is 9, giving characters 0-3, 5-8 and
// the rest from 10. The codes are not checked here; the Unit constructor throws on an unknown one.
bool parse_modules(const std::string& text, Unit::Modules& modules) {
  size_t a = text.find(','), b = a == std::string::npos ? a : text.find(',', a + 1);
  if (b == std::string::npos || text.find(',', b + 1) != std::string::npos) return false;
  modules = {text.substr(0, a), text.substr(a + 1, b - a - 1), text.substr(b + 1)};
  return true;
}

// "ID[:plus][:TY1,TY2,TY3]"
bool parse_unit(const std::string& text, UnitOption& unit, std::string& error) {
  // The loop yields at least one part, even for an empty text, so parts[0] exists. "B:plus" gives
  // "B" and "plus".
  std::vector<std::string> parts;
  for (size_t from = 0;;) {
    size_t colon = text.find(':', from);
    parts.push_back(text.substr(from, colon == std::string::npos ? colon : colon - from));
    if (colon == std::string::npos) break;
    from = colon + 1;
  }
  if (!is_unit_id(parts[0])) {
    error = "a unit ID is one letter: " + parts[0];
    return false;
  }
  unit.id = parts[0][0];
  // The parts after the ID may stand in either order; a second module list would replace the
  // first.
  for (size_t i = 1; i < parts.size(); ++i) {
    if (parts[i] == "plus") {
      unit.edition = Edition::plus;
    } else if (!parse_modules(parts[i], unit.modules)) {
      error = "not \"plus\" nor three module types: " + parts[i];
      return false;
    }
  }
  return true;
}

UnitOption* find(Options& o, char id) {
  for (UnitOption& u : o.units)
    if (u.id == id) return &u;
  return nullptr;
}

// Zero is accepted, negative numbers are not. `out` stays unset on failure, and an unset delay
// leaves the unit's default alone.
bool parse_int_option(const std::string& name, const std::string& value, std::optional<int>& out, std::string& error) {
  int v = 0;
  if (!read_number(value, v) || v < 0) {
    error = name + " takes a number of milliseconds";
    return false;
  }
  out = v;
  return true;
}

}  // namespace

bool parse_options(const std::vector<std::string>& args, Options& o, std::string& error) {
  std::vector<std::pair<char, std::string>> identities;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& name = args[i];
    if (name == "--help" || name == "-h") {
      // Parsing goes on after the help flag, so a bad argument further along still makes the whole
      // call fail.
      o.help = true;
      continue;
    }
    if (name == "--plus-analog") {
      o.plus_analog_record = true;
      continue;
    }
    if (name == "--reply-quiet") {
      o.reply_quiet = true;
      continue;
    }
    if (name == "--one-line-noise") {
      o.noise_streaming = false;
      continue;
    }
    // A name in this list takes the next argument as its value, so it also needs a branch in the
    // chain below; without one its value would be swallowed in silence.
    constexpr std::string_view with_value[] = {"--unit",     "--identity",  "--baud",       "--fault",
                                               "--trace",    "--bytes",     "--cal-delay",  "--rs-delay",
                                               "--rsa-delay", "--noise",    "--stream-rate"};
    if (std::find(std::begin(with_value), std::end(with_value), name) == std::end(with_value)) {
      error = "unknown option " + name;
      return false;
    }
    if (i + 1 >= args.size()) {
      error = name + " needs a value";
      return false;
    }
    // The next argument is taken as it stands, even if it begins with dashes.
    const std::string& value = args[++i];
    if (name == "--unit") {
      UnitOption u;
      if (!parse_unit(value, u, error)) return false;
      if (find(o, u.id) != nullptr) {
        error = std::string("unit ") + u.id + " is given twice";
        return false;
      }
      o.units.push_back(u);
    } else if (name == "--identity") {
      if (value.size() < 2 || value[1] != '=' || !is_unit_id(value.substr(0, 1))) {
        error = "--identity takes ID=TEXT";
        return false;
      }
      // Held back because the unit may be named by a later --unit, or be the default unit that is
      // added after the loop.
      identities.emplace_back(value[0], value.substr(2));
    } else if (name == "--baud") {
      if (!read_number(value, o.baud) || o.baud < 1) {
        error = "--baud takes a positive number";
        return false;
      }
    } else if (name == "--fault") {
      auto f = parse_fault(value, error);
      if (!f) return false;
      o.faults.push_back(*f);
    } else if (name == "--trace") {
      o.trace_file = value;
    } else if (name == "--bytes") {
      o.bytes_file = value;
    } else if (name == "--cal-delay") {
      if (!parse_int_option(name, value, o.cal_delay_ms, error)) return false;
    } else if (name == "--rs-delay") {
      if (!parse_int_option(name, value, o.rs_delay_ms, error)) return false;
    } else if (name == "--rsa-delay") {
      if (!parse_int_option(name, value, o.rsa_delay_ms, error)) return false;
    } else if (name == "--noise") {
      auto v = parse_decimal(value);
      if (!v || *v < 0) {
        error = "--noise takes a fraction of full scale, 0 or above";
        return false;
      }
      o.noise = *v;
    } else if (name == "--stream-rate") {
      // The word "line" is exempt from the above-zero test, so line_limit_rate passes whatever its
      // sign.
      auto v = value == "line" ? std::optional<double>(line_limit_rate) : parse_decimal(value);
      if (!v || (*v <= 0 && value != "line")) {
        error = "--stream-rate takes records a second (above 0) or \"line\"";
        return false;
      }
      o.stream_rate = *v;
    }
  }
  // Must come before the identities are matched, so that --identity A=TEXT works without any
  // --unit.
  if (o.units.empty()) o.units.push_back(UnitOption{});
  // Runs in argument order, so the last identity given for a unit wins.
  for (const auto& [id, text] : identities) {
    UnitOption* u = find(o, id);
    if (u == nullptr) {
      error = std::string("--identity for unit ") + id + ", which is not on the line";
      return false;
    }
    u->identity = text;
  }
  return true;
}

// Units come first, then the line's own settings, faults and log files. A false result does not
// undo the steps already taken, so the line may hold some of the units by then.
bool apply_options(const Options& o, Instrument& line, std::string& error) {
  // An unknown module type throws from the Unit constructor; the catch below turns it into the
  // error message.
  try {
    for (const UnitOption& u : o.units) {
      Unit& unit = line.add_unit(u.id, u.edition, u.modules);
      // set_identity derives the edition from the tenth character of the text, so an identity
      // without "+" there turns a "plus" unit back into a standard one.
      if (!u.identity.empty()) unit.set_identity(u.identity);
      // The optional settings are tested for presence, not for value: a delay of 0 given on the
      // command line is passed on.
      if (o.cal_delay_ms) unit.set_cal_delay_ms(*o.cal_delay_ms);
      if (o.rs_delay_ms) unit.set_rs_delay_ms(*o.rs_delay_ms);
      if (o.rsa_delay_ms) unit.set_rsa_delay_ms(*o.rsa_delay_ms);
      if (o.noise) unit.set_noise(*o.noise);
      unit.set_plus_analog_record(o.plus_analog_record);
      if (o.stream_rate) unit.set_stream_rate(*o.stream_rate);
      unit.set_noise_streaming(o.noise_streaming);
    }
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
  line.set_baud(o.baud);
  line.set_reply_quiet(o.reply_quiet);
  for (const Fault& f : o.faults) line.add_fault(f);
  if (!o.trace_file.empty() && !line.set_trace_file(o.trace_file)) {
    error = "cannot write the trace file " + o.trace_file;
    return false;
  }
  if (!o.bytes_file.empty() && !line.set_bytes_file(o.bytes_file)) {
    error = "cannot write the byte log " + o.bytes_file;
    return false;
  }
  return true;
}

}  // namespace sim
