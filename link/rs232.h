#pragma once
// The port wrapper: the few operations the link needs of the serial port,
// each taking the port as its first argument. Errors of the port itself
// (platform::PortError) reach the caller, except where said.

#include <cstdint>
#include <string>

#include "platform/serial_port.h"

namespace zlink {

bool port_is_open(const platform::SerialPort& port);
// Closes the port (nothing when closed) and traces "CLOS <name> <settings>".
void close_port(platform::SerialPort& port);
// "COM" & the port number.
std::string port_name(const platform::SerialPort& port);
// The failure text of a line that has gone away.
inline constexpr const char* kHungUpText = "the line was hung up";
// Everything waiting, or "" when nothing waits; PortError (kHungUpText)
// when nothing waits because the line has gone away (a hang-up).
std::string read_available(platform::SerialPort& port);
// As read_available, with one check and no read when nothing waits: the
// cheaper call where input is not expected.
std::string read_if_any(platform::SerialPort& port);
// Writes the text and the profile's line end (LF; CR LF in the older profile).
void port_write_line(platform::SerialPort& port, const std::string& text);
// Opens the port at exactly `baud`. "" on success, else a text ending in
// CR LF "Error Code:" and the code; an error of the port while opening is
// raised as platform::PortError.
std::string open_port(platform::SerialPort& port, int32_t baud);
// Writes the settings text by the settings rule (settings_rule).
void set_port_settings(platform::SerialPort& port, const std::string& text);
std::string port_settings(const platform::SerialPort& port);

// The settings rule: the leading number (above 115200 it becomes 9600, as
// the settings text never carries more) followed by the rest of the text
// from the first character after the number when more than one character
// follows it, else by ",n,8,1".
std::string settings_rule(const std::string& text);

}  // namespace zlink
