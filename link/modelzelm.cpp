#include "link/modelzelm.h"

#include <cstdio>
#include <limits>

#include "library/files.h"
#include "library/number_text.h"
#include "library/text_values.h"
#include "library/wait.h"
#include "link/numeric.h"
#include "link/profile.h"
#include "link/rs232.h"
#include "link/szelm.h"
#include "platform/boxes.h"
#include "platform/clock.h"
#include "platform/end_program.h"

namespace zlink {

namespace {

platform::SerialPort* g_port = nullptr;
std::string g_error;
bool g_responsive = false;
bool g_stop = false;
StreamSink g_sink;

constexpr double kReadFloor = 4.0;
constexpr int kSleepEvery = 50;
constexpr int kBeeps = 4;
const char* const kErrorTitle = "Model Zelm Error";
const char* const kStoppedText = "User interrupted transfer!";

// A wait ends when the 32-bit millisecond clock reaches the deadline; the
// difference is taken signed so that a wait across the clock's wrap ends on
// time too. That difference reaches about 24.8 days, so a longer wait (an
// absurd time-out, or an infinite one) is held to that.
struct Deadline {
  uint32_t at;
  explicit Deadline(double seconds) : at(platform::timeGetTime() + wait_ms(seconds)) {}
  bool passed() const { return static_cast<int32_t>(platform::timeGetTime() - at) >= 0; }
  static uint32_t wait_ms(double seconds) {
    constexpr double kLongest = std::numeric_limits<int32_t>::max();
    double ms = 1000 * seconds;
    return static_cast<uint32_t>(ms < kLongest ? ms : kLongest);
  }
};

// Removes the final CR or LF of a complete line; false while incomplete.
bool take_line_end(std::string& reply) {
  if (reply.empty() || !library::is_line_break(reply.substr(reply.size() - 1))) return false;
  reply.pop_back();
  return true;
}

// With a stream sink: the complete lines before the reply go to the sink,
// and so does what follows the reply's line end; `reply` keeps at most the
// reply line, or the start of a line still incomplete.
void divert_stream(std::string& reply) {
  size_t start = 0;
  for (size_t end; (end = reply.find_first_of("\r\n", start)) != std::string::npos; start = end + 1) {
    if (reply.compare(start, 2, "OK") != 0 && reply.compare(start, 1, "!") != 0) continue;
    if (start > 0) g_sink(reply.substr(0, start));
    if (end + 1 < reply.size()) g_sink(reply.substr(end + 1));
    reply = reply.substr(start, end + 1 - start);
    return;
  }
  if (start == 0) return;
  g_sink(reply.substr(0, start));
  reply.erase(0, start);
}

// Waits up to 1 ms for input on the port; returns as soon as some arrives.
void wait_for_input(platform::SerialPort& port) { port.wait_readable(1); }

// Waits for one complete line on the link's port. Each pass reads the clock,
// then serves window events while responsive and sleeps on the passes where
// pass % 50 == sleep_pass, and reads what waits; a bare read takes the input
// before it yields and sleeps. A pass after a read that found nothing new
// also waits for input, so a program waiting for a reply costs next to no
// processor time; every such wait ends early when input arrives.
enum class PassOrder { yield_then_read, read_then_yield };

bool wait_for_line(platform::SerialPort& port, double seconds, int sleep_pass, PassOrder order, std::string& reply) {
  Deadline deadline(seconds);
  bool idle = false;  // the last read found nothing new
  auto serve = [&](long pass) {
    if (g_responsive) platform::do_events();
    if (idle || pass % kSleepEvery == sleep_pass) wait_for_input(port);
  };
  for (long pass = 1;; ++pass) {
    if (deadline.passed() || g_stop) return false;
    if (order == PassOrder::yield_then_read) serve(pass);
    const std::string got = read_available(port);
    idle = got.empty();
    reply += got;
    if (g_sink) divert_stream(reply);
    if (take_line_end(reply)) return true;
    if (order == PassOrder::read_then_yield) serve(pass);
  }
}

std::string without_junk(const std::string& reply) {
  if (reply.empty()) return reply;
  std::string out;
  for (size_t i = 0; i + 1 < reply.size(); ++i)
    if (!is_junk(static_cast<unsigned char>(reply[i]))) out += reply[i];
  out += reply.back();
  return out;
}

// A text in the profile's quotes.
std::string quoted(const std::string& text) {
  const std::string q(1, profile().quote);
  return q + text + q;
}

std::string time_out_text(const std::string& line, float t, const std::string& received) {
  int16_t pending = g_port ? untransmitted_count(*g_port) : 0;
  return "Time-Out Error: Message: " + quoted(line) + " (" + std::to_string(pending) +
         " characters untransmitted)\r\n" + "Time out time:" + library::single_text(t) + "\r\n" +
         "Received: " + quoted(received);
}

std::string port_error_text(const std::string& line, const std::string& what) {
  std::string name = g_port ? port_name(*g_port) : "the serial port";
  std::string head = line.empty() ? "Port Error:" : "Port Error: Message: \"" + line + "\"";
  return head + "\r\n" + name + ": " + what;
}

// Closes and reopens the link's port at the stored baud (in the older
// profile with the port's settings as they stand); "" or the error.
std::string reopen_link_port() {
  if (!g_port) return "the link's port is not set up";
  try {
    close_port(*g_port);
    if (profile().reopen_at_stored_baud)
      open_port(*g_port, baud_value());
    else
      g_port->setPortOpen(true);
  } catch (const platform::PortError& e) {
    return e.what();
  }
  return "";
}

// Four beeps and the Abort/Retry/Ignore box; Abort ends the program, its
// failure text on standard error first (an unattended box has put it there).
int ask_after_failures() {
  for (int i = 0; i < kBeeps; ++i) platform::beep();
  int answer = platform::message_box(g_error, platform::kAbortRetryIgnore | platform::kDefaultButton2, kErrorTitle);
  if (answer == platform::kAbort) {
    if (!platform::unattended()) platform::print_error(std::string(kErrorTitle) + ": " + g_error);
    platform::end_program(1);
  }
  return answer;
}

}  // namespace

// Never destroyed: at exit the process releases the device, while a
// destructor could run after the registry of closers it would unregister from.
platform::SerialPort& link_serial_port() {
  static platform::SerialPort* port = new platform::SerialPort;
  return *port;
}

platform::SerialPort* link_port() { return g_port; }
void release_link_port() { g_port = nullptr; }

void apply_port_settings(platform::SerialPort& port, const std::string& text) { set_port_settings(port, text); }

std::string open_link_port(platform::SerialPort& port) {
  g_port = &port;
  g_error.clear();
  // The wait box sends its one long command through the responsive exchange.
  library::set_wait_box_exchange(
      [](const std::string& command, double t) { return query_responsive(command, static_cast<float>(t)); });
  try {
    port.setCommPort(port_number());
    apply_port_settings(port, baud_text() + "," + parity_bits() + ",1");
    port.setDTREnable(true);
    port.setRTSEnable(true);
    port.setEOFEnable(false);
    port.setHandshaking(0);
    // The older profile opens with the settings text alone: no exact baud.
    if (profile().exact_baud)
      open_port(port, baud_value());
    else
      port.setPortOpen(true);
  } catch (const platform::PortError& e) {
    return e.what();
  }
  set_link_open(true);
  return "";
}

int16_t untransmitted_count(platform::SerialPort& port) { return static_cast<int16_t>(port.OutBufferCount()); }

int waiting_count() { return g_port ? g_port->InBufferCount() : 0; }

std::string read_waiting() {
  if (!g_port) return "";
  try {
    return read_available(*g_port);
  } catch (const platform::PortError& e) {
    g_error += port_error_text("", e.what());
    return "";
  }
}

const std::string& link_error() { return g_error; }
void set_link_error(const std::string& text) { g_error = text; }
bool responsive_flag() { return g_responsive; }

void request_stop() { g_stop = true; }
void clear_stop_request() { g_stop = false; }
bool stop_requested() { return g_stop; }

void set_stream_sink(StreamSink sink) { g_sink = std::move(sink); }
void clear_stream_sink() { g_sink = nullptr; }
bool stream_sink_set() { return static_cast<bool>(g_sink); }

double reply_wait_seconds(float t, double floor) {
  return max_real(floor, static_cast<double>(t) * 38400.0 / baud_value());
}

bool is_junk(unsigned char c) { return c == 0 || c == 9 || c == 11 || c == 12 || (c >= 14 && c <= 31) || c >= 127; }

std::string junk_list(const std::string& reply) {
  std::string list;
  for (size_t i = 0; i + 1 < reply.size(); ++i) {
    auto c = static_cast<unsigned char>(reply[i]);
    if (!is_junk(c)) continue;
    char code[8];
    std::snprintf(code, sizeof code, "%X", c);
    list += " [" + std::to_string(i + 1) + "]0x" + code;
  }
  return list;
}

std::string send_and_read(const std::string& line, float t) {
  if (!g_error.empty()) return "";
  if (g_stop) {
    g_error = kStoppedText;
    return "";
  }
  std::string reply;
  bool complete = false;
  try {
    if (!g_port) throw platform::PortError("the link's port is not open");
    // A reply cannot come before its command: what waits now is the late
    // reply of an earlier, timed-out command, and would be taken as this one's.
    // With a stream sink it is the running output's.
    if (std::string stale = read_available(*g_port); !stale.empty()) {
      if (g_sink)
        g_sink(stale);
      else
        library::debug_trace("Discarded before \"" + line + "\":\"" + stale + "\"", false);
    }
    port_write_line(*g_port, line);
    complete =
        wait_for_line(*g_port, reply_wait_seconds(t, profile().exchange_floor), 1, PassOrder::yield_then_read, reply);
  } catch (const platform::PortError& e) {
    g_error += port_error_text(line, e.what());
    return reply;
  }
  // Junk characters are removed and reported; the rest is judged as usual.
  std::string junk = junk_list(reply);
  if (!junk.empty()) {
    library::debug_trace(g_error + "Junk Removed:\"" + junk + "\"/\"" + reply + "\"", false);
    reply = without_junk(reply);
  }
  if (!complete) {
    g_error += g_stop ? kStoppedText : time_out_text(line, t, reply);
  } else if (!reply.empty() && reply[0] == '!') {
    g_error += "Zelm Error:" + quoted(reply) + " in response to " + quoted(line);
  }
  return reply;
}

namespace {

// After the silent attempts, the box until the user settles it: Retry
// reopens the port and makes exactly one more attempt (a failure brings the
// box back); Ignore reopens it and returns the failed reply, link_error kept.
// A reopen that fails is itself a failed attempt with its own text.
std::string ask_until_settled(const std::string& line, float t, std::string reply) {
  for (;;) {
    int answer = ask_after_failures();
    std::string reopen = reopen_link_port();
    if (answer != platform::kRetry) {
      if (!reopen.empty()) g_error += "\r\nPort Error: reopening failed: " + reopen;
      return reply;
    }
    g_error.clear();
    if (!reopen.empty()) {
      g_error = port_error_text(line, "reopening failed: " + reopen);
      reply.clear();
      continue;
    }
    reply = send_and_read(line, t);
    if (g_error.empty()) return reply;
  }
}

}  // namespace

std::string transact(const std::string& command, float t, int16_t attempts, const std::string& unit) {
  std::string line = unit + command;
  for (int failures = 1;; ++failures) {
    g_error.clear();
    std::string reply = send_and_read(line, t);
    if (g_error.empty()) return reply;
    if (attempts == 0) return "";
    if (g_stop) return reply;  // stopped: no retry, no box
    if (failures >= attempts) return ask_until_settled(line, t, reply);
  }
}

std::string query(const std::string& command, float t) { return transact(command, t, 3, unit_id()); }

std::string query_responsive(const std::string& command, float t) {
  g_responsive = true;
  std::string reply = transact(command, t, 3, unit_id());
  g_responsive = false;
  return reply;
}

bool send_expect_ok(const std::string& command, float t) {
  for (;;) {
    std::string reply = transact(command, t, 3, unit_id());
    if (reply == "OK") return true;
    if (g_stop) return false;
    std::string text = "Sent    :" + command + "\r\nExpected:\"OK\"\r\nReceived:\"" + reply + "\"";
    if (platform::message_box(text, platform::kRetryCancel, "") != platform::kRetry) return false;
  }
}

void send_no_reply(const std::string& command) {
  try {
    if (g_port) port_write_line(*g_port, unit_id() + command);
  } catch (const platform::PortError& e) {
    library::debug_trace(std::string("send_no_reply: ") + e.what(), false);
  }
}

std::string read_reply(float t) {
  std::string text;
  try {
    if (!g_port) throw platform::PortError("the link's port is not open");
    if (wait_for_line(*g_port, reply_wait_seconds(t, kReadFloor), 20, PassOrder::read_then_yield, text)) return text;
  } catch (const platform::PortError& e) {
    return std::string("!PORT ERROR:") + e.what();
  }
  library::debug_trace("BLARG>>" + text + "<<", false);
  return "!TIME-OUT:" + text;
}

}  // namespace zlink
