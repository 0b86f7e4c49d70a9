#pragma once
// The command exchange: the one road by which the suite's programs talk to
// the instrument. A command goes out as the unit ID, the command text and a
// line feed; the reply is one line ended by CR or LF. A reply beginning "!"
// or no complete line before the deadline is a failed attempt: it appends its
// text to link_error, is retried silently, and then the user chooses Abort,
// Retry or Ignore. Everything runs on the window thread.
//
// Time-outs are the seconds an exchange would need at 38400 baud; the wait
// is stretched by 38400 / baud, with a floor of 0.1 s (4 s for read_reply).

#include <cstdint>
#include <functional>
#include <string>

#include "platform/serial_port.h"

namespace zlink {

// --- Port set-up ---

// The program's one serial port, which the link owns.
platform::SerialPort& link_serial_port();
// The port every exchange goes through; nullptr until open_link_port.
platform::SerialPort* link_port();
// Forgets the link's port (disconnect).
void release_link_port();
// The settings rule of rs232's set_port_settings, on the given port.
void apply_port_settings(platform::SerialPort& port, const std::string& text);
// Makes the port the link's and opens it with the link settings. "" on
// success (the link-open flag then set), else the port's error description
// (for example "Invalid port number").
std::string open_link_port(platform::SerialPort& port);
// Characters written and not yet sent.
int16_t untransmitted_count(platform::SerialPort& port);

// Direct reads of the link's port, for programs that take a data stream or
// several units' replies themselves: the count of characters waiting and a
// read that takes all of them. Without a port, or when the port fails, they
// give 0 and ""; a failure also records its text in link_error.
int waiting_count();
std::string read_waiting();
// The text of the port's loss once its line has gone away (a hang-up, an
// unplugged adapter, a direct read that failed); "" while it is usable.
std::string port_failure();

// --- Exchange state ---

// The current exchange's error text; "" when there is none. While it is not
// empty nothing is sent. transact clears it before every attempt.
const std::string& link_error();
// Callers may clear it, or set it to stop further sends.
void set_link_error(const std::string& text);
// True only while query_responsive runs: the waits then serve window events.
bool responsive_flag();

// A transfer's Stop: the running reply wait ends at once, and while the
// request stands every exchange fails at once, without retry or box, with
// link_error "User interrupted transfer!". A transfer clears it at its start.
void request_stop();
void clear_stop_request();
bool stop_requested();

// A data stream's sink (the data recorder's raw file). While it is set,
// what waits before a command is sent, and every complete line of a reply
// wait that begins neither "OK" nor "!", are records of the running output:
// they go to the sink, in the order they came and unchanged, and the wait
// goes on; what follows the reply line goes to the sink too. So a data
// reply (a query's value) cannot be read while it is set.
using StreamSink = std::function<void(const std::string& chunk)>;
void set_stream_sink(StreamSink sink);
void clear_stream_sink();
bool stream_sink_set();

// The stretched wait in seconds: the larger of `floor` and t x 38400 / baud.
double reply_wait_seconds(float t, double floor);

// --- Exchange ---

// transact with 3 attempts and the current unit ID.
std::string query(const std::string& command, float t);
// As query, with the window system served during the waits.
std::string query_responsive(const std::string& command, float t);
// True once the reply is exactly "OK"; otherwise a Retry/Cancel box (Retry
// runs a whole new transact, Cancel returns false).
bool send_expect_ok(const std::string& command, float t);
// The retry policy: up to `attempts` silent attempts (0: one attempt, ""
// after a failure, no box), then four beeps and Abort/Retry/Ignore.
std::string transact(const std::string& command, float t, int16_t attempts, const std::string& unit);
// One attempt with the whole line (unit ID and command, no line feed).
std::string send_and_read(const std::string& line, float t);
// The unanswered request of the pipelined pair: writes the unit ID, the
// command and a line feed, and nothing else.
void send_no_reply(const std::string& command);
// Waits for one line without sending; "!TIME-OUT:" & what arrived after the
// deadline ("!PORT ERROR:" & the description when the port fails). Never
// looks at or sets link_error.
std::string read_reply(float t);

// For a caller that found the reply of an exchange of another form than its
// command's (a late reply to an earlier command, random text): the real
// reply may still be on its way, so the line is drained until quiet and the
// next exchange takes a line only once the line is quiet after it.
void reject_reply();

// The trace and text of the junk characters of a reply: " [pos]0xHH" for
// each junk character among characters 1 to length - 1 (1-based).
std::string junk_list(const std::string& reply);
bool is_junk(unsigned char c);

}  // namespace zlink
