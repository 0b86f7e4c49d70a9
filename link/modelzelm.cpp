#include "link/modelzelm.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <limits>
#include <map>
#include <optional>
#include <thread>
#include <utility>

#include "library/files.h"
#include "library/number_text.h"
#include "library/text_values.h"
#include "library/wait.h"
#include "link/numeric.h"
#include "link/profile.h"
#include "link/reply_pace.h"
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
// Input that a bare read took from the port but did not return: what came
// after its line. The next read, or the next command's stale check, takes it.
std::string g_pending;
// Set by a failed attempt and by opening the port: replies to earlier
// commands may still be on their way, so an attempt takes its line only once
// the line has gone quiet after it. Cleared by an attempt that found the
// line clean.
bool g_unsettled = false;
// The loss of the port that a direct read found; "" while it is usable.
std::string g_port_failure;

constexpr double kReadFloor = 4.0;
constexpr int kBeeps = 4;
// The longest a drain of stale input lasts, even while input keeps coming.
constexpr std::chrono::milliseconds kDrainLongest{100};
// The line counts as quiet after this many character times without input,
// and never less than kQuietFloor (a loaded machine delivers a reply's
// characters with gaps of its own).
constexpr int kQuietChars = 10;
constexpr std::chrono::microseconds kQuietFloor{3000};
// While a reply comes in, the wait sleeps through the characters that a
// reply of the last one's length still has to bring, all but these last
// few, which it takes one wake-up each as they come.
constexpr size_t kTailChars = 3;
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
  int left_ms() const { return static_cast<int>(platform::ms_until(at)); }
  static uint32_t wait_ms(double seconds) {
    constexpr double kLongest = std::numeric_limits<int32_t>::max();
    double ms = 1000 * seconds;
    return static_cast<uint32_t>(ms < kLongest ? ms : kLongest);
  }
};

bool ends_with_line_break(const std::string& text) {
  return !text.empty() && library::is_line_break(text.substr(text.size() - 1));
}

// The reply of one exchange is one line: the last complete line that is not
// empty. What came before it is returned in `stale`; `reply` keeps the line
// without its end.
void keep_last_line(std::string& reply, std::string& stale) {
  size_t end = reply.find_last_not_of("\r\n");
  if (end == std::string::npos) {
    stale = reply;
    reply.clear();
    return;
  }
  size_t start = reply.find_last_of("\r\n", end);
  start = start == std::string::npos ? 0 : start + 1;
  stale = reply.substr(0, start);
  reply = reply.substr(start, end + 1 - start);
}

// The first line of `text` that is not empty, without its end; the rest
// stays in `text`. Nothing while no complete line is there.
std::optional<std::string> take_first_line(std::string& text) {
  size_t start = text.find_first_not_of("\r\n");
  if (start == std::string::npos) return std::nullopt;
  size_t end = text.find_first_of("\r\n", start);
  if (end == std::string::npos) return std::nullopt;
  std::string line = text.substr(start, end - start);
  text.erase(0, end + 1);
  return line;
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

// Stale input goes to the stream sink while one is set, else to the trace.
void discard(const std::string& stale, const std::string& why) {
  if (stale.empty()) return;
  if (g_sink)
    g_sink(stale);
  else
    library::debug_trace("Discarded " + why + ":\"" + stale + "\"", false);
}

// Sleeps until input arrives on the port, `ms` milliseconds pass or, while
// the exchange is responsive, a window event is pending (which it then
// serves); true when input arrived.
bool wait_for_input(platform::SerialPort& port, int ms) {
  return g_responsive ? port.wait_readable_or_events(ms) : port.wait_readable(ms);
}

// One character's time on the line at the link's baud rate.
SteadyClock::duration char_time() {
  const double baud = std::max<double>(1, baud_value());
  return std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(10.0 / baud));
}

// A few character times at the link's baud rate.
SteadyClock::duration quiet_interval() {
  return std::max<SteadyClock::duration>(char_time() * kQuietChars, kQuietFloor);
}

// Whole milliseconds from `now` until `end`, at least 1, for a wait that
// must not sleep past `end`.
int wait_ms_until(SteadyClock::time_point end, SteadyClock::time_point now) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - now).count();
  return static_cast<int>(std::clamp<long long>(left, 1, 1000));
}

// Reads and discards input until the line has been quiet for the quiet
// interval, or for at most kDrainLongest while input keeps coming; true
// when anything came.
bool drain_until_quiet(platform::SerialPort& port, const std::string& why) {
  const auto begun = SteadyClock::now();
  const auto quiet = quiet_interval();
  auto last_input = begun;
  std::string drained;
  for (;;) {
    const auto now = SteadyClock::now();
    if (now - last_input >= quiet || now - begun >= kDrainLongest) break;
    wait_for_input(port, wait_ms_until(std::min(last_input + quiet, begun + kDrainLongest), now));
    std::string got = read_available(port);
    if (got.empty()) continue;
    drained += got;
    last_input = SteadyClock::now();
  }
  discard(drained, why);
  return !drained.empty();
}

// Sleeps until `end` (sooner when the deadline comes first) without waiting
// for input. While the exchange is responsive it serves window events until
// a millisecond or two before the end, and sleeps the rest: the event loop's
// timers count whole milliseconds and may wake it up to one late.
void sleep_until(SteadyClock::time_point end, const Deadline& deadline) {
  using std::chrono::milliseconds;
  end = std::min(end, SteadyClock::now() + milliseconds(deadline.left_ms()));
  for (auto now = SteadyClock::now(); g_responsive && end - now >= milliseconds(2); now = SteadyClock::now())
    platform::wait_for_events(static_cast<int>(std::chrono::floor<milliseconds>(end - now).count()) - 1);
  platform::sleep_until(end);
}

// What the reply wait knows of the reply before it comes, and what it saw.
struct ReplyPlan {
  SteadyClock::time_point sent = SteadyClock::now();  // when the command went out
  ExpectedReply expected;                              // from the last replies to it
  ReplySeen seen;                                      // its end, once complete
};

// Waits for one complete line on the link's port. Each pass reads the clock,
// then waits: it sleeps until input arrives, the time-out passes or, while
// the exchange is responsive, a window event is due (which it serves); then
// it reads what waits. A bare read takes the input before it waits. Every
// read takes all that waited, so the next wait cannot miss input, and a
// program waiting for a reply costs next to no processor time. `complete`
// says when what arrived is a whole reply; with `settle` the line must also
// have been quiet for the quiet interval since the last input.
//
// Characters come one at a time, and each would wake the wait, so it sleeps
// through the time in which the reply cannot be whole yet: first, from the
// command until shortly before the last few replies to it ended; then, once
// a reply has begun and the last one's length says more is to come, through
// all of it but its last kTailChars characters. So the reply's end is seen
// as soon as it arrives, and `plan.seen` tells when that was.
enum class PassOrder { wait_then_read, read_then_wait };

bool wait_for_line(platform::SerialPort& port, double seconds, PassOrder order, bool settle, ReplyPlan& plan,
                   const std::function<bool(const std::string&)>& complete, std::string& reply) {
  Deadline deadline(seconds);
  const auto quiet = quiet_interval();
  const auto one_char = char_time();
  auto last_input = SteadyClock::now();
  bool settling = false;      // a whole reply waits for the line to be quiet
  bool first_pass = true;
  bool input_woke = false;    // the last wait ended as input arrived
  auto wait = [&] {
    const bool sleeps = !settling && !g_sink;
    input_woke = false;
    const auto first_sleep = plan.expected.first_sleep;
    if (std::exchange(first_pass, false) && sleeps && !settle && first_sleep > SteadyClock::duration{}) {
      sleep_until(plan.sent + first_sleep, deadline);
      return;
    }
    const size_t length = plan.expected.length;
    if (sleeps && !reply.empty() && reply.size() + kTailChars < length) {
      sleep_until(SteadyClock::now() + one_char * static_cast<long>(length - kTailChars - reply.size()),
                  deadline);
      return;
    }
    int ms = deadline.left_ms();
    if (settling) ms = std::min(ms, wait_ms_until(last_input + quiet, SteadyClock::now()));
    input_woke = wait_for_input(port, ms);
  };
  for (;;) {
    if (deadline.passed() || g_stop) return false;
    if (order == PassOrder::wait_then_read) wait();
    const std::string got = read_available(port);
    if (!got.empty()) last_input = SteadyClock::now();
    reply += got;
    if (g_sink) divert_stream(reply);
    const bool was_settling = std::exchange(settling, complete(reply));
    if (settling && !was_settling) plan.seen = {reply.size(), last_input - plan.sent, input_woke};
    if (settling && (!settle || SteadyClock::now() - last_input >= quiet)) return true;
    if (order == PassOrder::read_then_wait) wait();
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

// A port just opened may hold input from before (a reply to a command of
// the last session, a line that was cut): it is thrown away, and the line
// drained until it is quiet.
void settle_opened_port(platform::SerialPort& port) {
  g_pending.clear();
  g_port_failure.clear();
  discard(read_available(port), "on opening the port");
  drain_until_quiet(port, "on opening the port");
  g_unsettled = true;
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
    settle_opened_port(*g_port);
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
    settle_opened_port(port);
  } catch (const platform::PortError& e) {
    return e.what();
  }
  set_link_open(true);
  return "";
}

int16_t untransmitted_count(platform::SerialPort& port) { return static_cast<int16_t>(port.OutBufferCount()); }

int waiting_count() { return g_port ? static_cast<int>(g_pending.size()) + g_port->InBufferCount() : 0; }

std::string read_waiting() {
  if (!g_port) return "";
  try {
    return std::exchange(g_pending, "") + read_available(*g_port);
  } catch (const platform::PortError& e) {
    g_port_failure = port_error_text("", e.what());
    g_error += g_port_failure;
    return "";
  }
}

// A hung-up line is a failure only once what arrived before the hang-up has
// been read, so that a recording keeps every character that came.
std::string port_failure() {
  if (!g_port) return "";
  if (g_port_failure.empty() && g_port->PortOpen() && g_port->InBufferCount() == 0 && g_port->hung_up())
    g_port_failure = port_error_text("", kHungUpText);
  return g_port_failure;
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

// The failure text of an attempt whose line arrived: a line that held junk
// characters (they are listed, and the line is no reply: a changed character
// can change a value), or an instrument error.
std::string judge_line(const std::string& line, std::string& reply) {
  const std::string junk = junk_list(reply + "\r");
  if (!junk.empty()) {
    std::string text = "Junk Removed:\"" + junk + "\"/\"" + reply + "\"";
    library::debug_trace(g_error + text, false);
    reply = without_junk(reply + "\r");
    reply.pop_back();
    return text;
  }
  if (!reply.empty() && reply[0] == '!') return "Zelm Error:" + quoted(reply) + " in response to " + quoted(line);
  return "";
}

std::string send_and_read(const std::string& line, float t) {
  if (!g_error.empty()) return "";
  if (g_stop) {
    g_error = kStoppedText;
    return "";
  }
  std::string reply;
  bool complete = false;
  ReplyPlan plan;
  try {
    if (!g_port) throw platform::PortError("the link's port is not open");
    // A reply cannot come before its command: what waits now is the late
    // reply of an earlier, timed-out command, and would be taken as this
    // one's. It is drained until the line is quiet; with a stream sink it is
    // the running output's.
    if (std::string stale = std::exchange(g_pending, "") + read_if_any(*g_port); !stale.empty()) {
      const std::string before = "before \"" + line + "\"";
      discard(stale, before);
      drain_until_quiet(*g_port, before);
      g_unsettled = true;
    }
    port_write_line(*g_port, line);
    plan.sent = SteadyClock::now();
    plan.expected = expected_reply(line, char_time());
    auto line_complete = [](const std::string& text) { return ends_with_line_break(text); };
    complete = wait_for_line(*g_port, reply_wait_seconds(t, profile().exchange_floor), PassOrder::wait_then_read,
                             g_unsettled && !g_sink, plan, line_complete, reply);
  } catch (const platform::PortError& e) {
    g_error += port_error_text(line, e.what());
    return reply;
  }
  std::string failure;
  if (complete) {
    const size_t arrived = reply.size();
    std::string stale;
    keep_last_line(reply, stale);
    if (!stale.empty()) discard(stale, "in the reply to \"" + line + "\"");
    failure = judge_line(line, reply);
    if (stale.empty() && failure.empty() && arrived > kTailChars + 1) learn_reply(line, char_time(), plan.seen);
  } else {
    std::string junk = junk_list(reply);
    if (!junk.empty()) library::debug_trace(g_error + "Junk Removed:\"" + junk + "\"/\"" + reply + "\"", false);
    reply = without_junk(reply);
    failure = g_stop ? kStoppedText : time_out_text(line, t, reply);
  }
  g_error += failure;
  // Only a line that was no reply at all leaves the line unsettled; an
  // instrument error is a reply like any other.
  const bool garbled = !complete || failure.rfind("Junk", 0) == 0;
  if (garbled && !g_stop) {
    try {
      drain_until_quiet(*g_port, "after \"" + line + "\" failed");
    } catch (const platform::PortError& e) {
      g_error += "\r\n" + port_error_text(line, e.what());
    }
  }
  g_unsettled = garbled;
  return reply;
}

void reject_reply() {
  g_unsettled = true;
  if (!g_port) return;
  try {
    drain_until_quiet(*g_port, "after a reply of another form");
  } catch (const platform::PortError&) {
    // The next exchange finds the port's failure and reports it.
  }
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
  std::string text = std::exchange(g_pending, "");
  try {
    if (!g_port) throw platform::PortError("the link's port is not open");
    auto line_complete = [](const std::string& got) {
      std::string copy = got;
      return take_first_line(copy).has_value();
    };
    ReplyPlan plan;
    if (line_complete(text) || wait_for_line(*g_port, reply_wait_seconds(t, kReadFloor),
                                             PassOrder::read_then_wait, false, plan, line_complete, text)) {
      std::string line = *take_first_line(text);
      g_pending = text;
      return line;
    }
  } catch (const platform::PortError& e) {
    return std::string("!PORT ERROR:") + e.what();
  }
  library::debug_trace("BLARG>>" + text + "<<", false);
  return "!TIME-OUT:" + text;
}

}  // namespace zlink
