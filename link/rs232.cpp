#include "link/rs232.h"

#include <cerrno>

#include "library/files.h"
#include "library/text_values.h"
#include "link/profile.h"

namespace zlink {

namespace {

constexpr int32_t kSettingsMaxBaud = 115200;
constexpr int32_t kExactOnlyBaud = 200000;

void trace(const std::string& what, const platform::SerialPort& port) {
  library::debug_trace(what + " " + port_name(port) + " " + port_settings(port), false);
}

}  // namespace

bool port_is_open(const platform::SerialPort& port) { return port.PortOpen(); }

void close_port(platform::SerialPort& port) {
  port.setPortOpen(false);
  trace("CLOS", port);
}

std::string port_name(const platform::SerialPort& port) { return "COM" + std::to_string(port.CommPort()); }

// Reads at once, without asking first how much waits: while a reply comes
// in, each character costs one wait and one read. When nothing was read, a
// line that has gone away says so instead of staying silent for good (a
// hung-up line fails its read once what arrived before the hang-up is read).
std::string read_available(platform::SerialPort& port) {
  std::string got;
  try {
    got = port.Input();
  } catch (const platform::PortError&) {
    if (port.hung_up()) throw platform::PortError(kHungUpText);
    throw;
  }
  if (got.empty() && port.hung_up()) throw platform::PortError(kHungUpText);
  return got;
}

std::string read_if_any(platform::SerialPort& port) { return port.wait_readable(0) ? read_available(port) : ""; }

void port_write_line(platform::SerialPort& port, const std::string& text) { port.Output(text + profile().line_end); }

std::string settings_rule(const std::string& text) {
  int32_t value = 0;
  size_t after = static_cast<size_t>(library::parse_leading_int(text, value, true));  // 1-based
  if (value > kSettingsMaxBaud) value = 9600;
  std::string rest = text.size() >= after + 1 ? text.substr(after - 1) : ",n,8,1";
  return std::to_string(value) + rest;
}

void set_port_settings(platform::SerialPort& port, const std::string& text) { port.setSettings(settings_rule(text)); }

std::string port_settings(const platform::SerialPort& port) { return port.Settings(); }

std::string open_port(platform::SerialPort& port, int32_t baud) {
  if (baud < kExactOnlyBaud) {
    std::string current = port.Settings();
    size_t comma = current.find(',');
    set_port_settings(port, std::to_string(baud) + (comma == std::string::npos ? "" : current.substr(comma)));
  }
  port.setPortOpen(true);
  trace("OPEN", port);
  std::string result = "Operation valid iff port is open";
  int code = 8018;
  if (port.PortOpen()) {
    int32_t device_baud = 0;
    if (port.get_baud(device_baud)) {
      result.clear();
      code = 0;
      if (device_baud != baud && !port.set_baud(baud)) {
        result = "Could not set baud rate of " + std::to_string(baud) + ":" + std::to_string(errno);
        code = 8015;
      }
    } else {
      result = "Could not read state of the port:" + std::to_string(errno);
      code = 8021;
    }
  }
  if (result.empty()) return "";
  return result + "\r\nError Code:" + std::to_string(code);
}

}  // namespace zlink
