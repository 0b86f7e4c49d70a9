#include "sim/instrument.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <stdexcept>
#include <utility>

#include "sim/wire_text.h"

namespace sim {

namespace {

constexpr size_t trace_limit = 200000;
// A unit's input buffer: a longer line without its end is thrown away.
constexpr size_t line_limit = 1024;
// After a reply the continuous output waits this long, so that a host
// reading the reply finds it alone on the line, even when it is slow to
// read it.
constexpr Clock::duration reply_quiet = 5 * stream_period;

bool is_line_end(char c) { return c == '\r' || c == '\n'; }

const Fault* first_of(const std::vector<Fault>& faults, FaultKind kind) {
  auto it = std::find_if(faults.begin(), faults.end(), [kind](const Fault& f) { return f.kind == kind; });
  return it == faults.end() ? nullptr : &*it;
}

// The middle digit of the text's last comma field becomes `letter`, as a
// line fault changes one character of a value; false when it has no digit.
bool change_digit(std::string& text, const std::string& letter) {
  size_t from = text.rfind(',');
  from = from == std::string::npos ? 0 : from + 1;
  std::vector<size_t> digits;
  for (size_t i = from; i < text.size(); ++i)
    if (text[i] >= '0' && text[i] <= '9') digits.push_back(i);
  if (digits.empty()) return false;
  text.replace(digits[digits.size() / 2], 1, letter.empty() ? "Y" : letter);
  return true;
}

// The writes of one reply after the faults that change its bytes: junk goes
// into the middle of the text, a digit of its last field may change, a cut
// line keeps its start without the end, and a split reply goes out in pieces
// (`pause_ms` apart). `damaged` tells whether a character was changed.
std::vector<std::string> shape_reply(std::string text, const std::string& end, const std::vector<Fault>& faults,
                                     int& pause_ms, bool& damaged) {
  damaged = false;
  if (const Fault* digit = first_of(faults, FaultKind::digit)) damaged = change_digit(text, digit->text);
  if (const Fault* junk = first_of(faults, FaultKind::junk)) {
    text.insert(text.size() < 2 ? text.size() : text.size() / 2, junk->text.empty() ? "\x10" : junk->text);
    damaged = true;
  }
  std::string bytes = text + end;
  if (const Fault* cut = first_of(faults, FaultKind::cut_line)) {
    size_t keep = cut->keep < 0 ? std::max<size_t>(1, text.size() / 2) : static_cast<size_t>(cut->keep);
    bytes = text.substr(0, std::min(keep, text.size()));
    damaged = true;
  }
  size_t pieces = 1;
  if (const Fault* split = first_of(faults, FaultKind::split)) {
    pieces = static_cast<size_t>(std::max(1, split->pieces));
    pause_ms = split->ms;
  }
  std::vector<std::string> out;
  size_t size = std::max<size_t>(1, (bytes.size() + pieces - 1) / pieces);
  for (size_t at = 0; at < bytes.size(); at += size) out.push_back(bytes.substr(at, size));
  if (out.empty()) out.emplace_back();
  return out;
}

}  // namespace

Instrument::Instrument() : started_(Clock::now()) {}

Instrument::~Instrument() { stop(); }

// ------------------------------------------------------------------- units

Unit& Instrument::add_unit(char id, Edition edition, Unit::Modules modules) {
  std::lock_guard lock(mutex_);
  if (!is_unit_id(std::string_view(&id, 1))) throw std::invalid_argument("a unit ID is a letter");
  for (const auto& u : units_)
    if (u->id() == id) throw std::invalid_argument(std::string("unit ") + id + " is already on the line");
  units_.push_back(std::make_unique<Unit>(id, edition, std::move(modules)));
  return *units_.back();
}

Unit& Instrument::unit(char id) {
  std::lock_guard lock(mutex_);
  if (Unit* u = find_unit(id)) return *u;
  throw std::out_of_range(std::string("no unit ") + id + " on the line");
}

Unit* Instrument::find_unit(char id) const {
  for (const auto& u : units_)
    if (u->id() == id) return u.get();
  return nullptr;
}

std::vector<char> Instrument::unit_ids() const {
  std::lock_guard lock(mutex_);
  std::vector<char> ids;
  for (const auto& u : units_) ids.push_back(u->id());
  return ids;
}

// ---------------------------------------------------------------- settings

void Instrument::set_baud(int baud) {
  std::lock_guard lock(mutex_);
  baud_ = std::max(0, baud);
}

void Instrument::set_reply_quiet(bool on) {
  std::lock_guard lock(mutex_);
  reply_quiet_ = on;
}

int Instrument::baud() const {
  std::lock_guard lock(mutex_);
  return baud_;
}

Clock::duration Instrument::char_time() const {
  std::lock_guard lock(mutex_);
  if (baud_ <= 0) return Clock::duration::zero();
  return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(10.0 / baud_));
}

void Instrument::add_fault(Fault fault) {
  std::lock_guard lock(mutex_);
  faults_.push_back(std::move(fault));
}

void Instrument::clear_faults() {
  std::lock_guard lock(mutex_);
  faults_.clear();
}

void Instrument::clear_faults(char unit) {
  std::lock_guard lock(mutex_);
  std::erase_if(faults_, [unit](const Fault& f) { return f.unit == unit; });
}

std::vector<Fault> Instrument::faults() const {
  std::lock_guard lock(mutex_);
  return faults_;
}

// ------------------------------------------------------------------- trace

std::vector<TraceEntry> Instrument::trace() const {
  std::lock_guard lock(mutex_);
  return trace_;
}

void Instrument::clear_trace() {
  std::lock_guard lock(mutex_);
  trace_.clear();
}

bool Instrument::set_trace_file(const std::string& path) {
  std::lock_guard lock(mutex_);
  trace_file_.close();
  trace_file_.clear();
  trace_file_.open(path, std::ios::out | std::ios::trunc | std::ios::binary);
  return trace_file_.is_open();
}

std::string Instrument::received_bytes() const {
  std::lock_guard lock(mutex_);
  return received_bytes_;
}

void Instrument::clear_received_bytes() {
  std::lock_guard lock(mutex_);
  received_bytes_.clear();
}

bool Instrument::set_bytes_file(const std::string& path) {
  std::lock_guard lock(mutex_);
  bytes_file_.close();
  bytes_file_.clear();
  bytes_file_.open(path, std::ios::out | std::ios::trunc | std::ios::binary);
  return bytes_file_.is_open();
}

// Called with mutex_ held.
void Instrument::record(bool received, std::string_view bytes, const std::string& answers, bool damaged) {
  double t = std::chrono::duration<double>(Clock::now() - started_).count();
  if (trace_.size() < trace_limit) trace_.push_back({t, received, std::string(bytes), answers, damaged});
  if (trace_file_.is_open()) {
    trace_file_ << format_fixed(t, 6) << (received ? " < " : " > ") << escape_bytes(bytes) << '\n';
    trace_file_.flush();
  }
}

// ---------------------------------------------------------------- planning

std::vector<Fault> Instrument::take_faults(char unit_id, std::string_view command) {
  std::vector<Fault> taken;
  for (Fault& f : faults_) {
    if (f.kind == FaultKind::wrong_unit || !f.applies(unit_id, command)) continue;
    if (f.count > 0) --f.count;
    taken.push_back(f);
  }
  return taken;
}

// Units that answer a line addressed to `id` by mistake.
std::vector<Unit*> Instrument::wrong_unit_repliers(char id, std::string_view command) {
  std::vector<Unit*> out;
  for (Fault& f : faults_) {
    if (f.kind != FaultKind::wrong_unit || f.count == 0) continue;
    if (command.substr(0, f.key.size()) != f.key) continue;
    bool addressed = f.other != 0 ? f.other == id : find_unit(id) == nullptr;
    Unit* replier = f.unit != 0 ? find_unit(f.unit) : (units_.empty() ? nullptr : units_.front().get());
    if (!addressed || replier == nullptr || replier->id() == id) continue;
    if (f.count > 0) --f.count;
    if (std::find(out.begin(), out.end(), replier) == out.end()) out.push_back(replier);
  }
  return out;
}

Instrument::Plan Instrument::plan_line(std::string_view line, Clock::time_point now) {
  std::lock_guard lock(mutex_);
  Plan plan;
  while (!line.empty() && is_line_end(line.back())) line.remove_suffix(1);
  if (line.empty()) return plan;
  record(true, line);
  char id = line[0];
  std::string_view command = line.substr(1);
  if (Unit* u = find_unit(id)) plan_reply(*u, command, now, take_faults(id, command), plan);
  for (Unit* other : wrong_unit_repliers(id, command)) plan_reply(*other, command, now, {}, plan);
  return plan;
}

void Instrument::plan_reply(Unit& unit, std::string_view command, Clock::time_point now,
                            const std::vector<Fault>& faults, Plan& plan) {
  std::string answers(1, unit.id());
  answers.append(command);
  int wait_ms = 0;
  for (const Fault& f : faults) {
    switch (f.kind) {
      case FaultKind::disconnect:
        plan.disconnect = true;
        return;
      case FaultKind::silent:
        return;
      case FaultKind::error:
        plan.sends.push_back({0, (f.text.empty() ? std::string("!E") : f.text) + unit.line_end(), answers, false});
        return;
      case FaultKind::delay:
        wait_ms += f.ms;
        break;
      default:
        break;
    }
  }
  if (first_of(faults, FaultKind::record))
    if (auto record = unit.record_now(now)) plan.sends.push_back({wait_ms, *record + "\r", "", false});
  Reply r = unit.command(command, now);
  if (r.silent) return;
  int pause_ms = 0;
  bool damaged = false;
  std::vector<std::string> pieces = shape_reply(r.text, unit.line_end(), faults, pause_ms, damaged);
  if (first_of(faults, FaultKind::backlog)) {
    std::string whole;
    for (const std::string& piece : pieces) whole += piece;
    backlog_[unit.id()].push_back({r.busy_ms, whole, answers, damaged});
    return;
  }
  for (Send& kept : std::exchange(backlog_[unit.id()], {})) plan.sends.push_back(std::move(kept));
  if (const Fault* flood = first_of(faults, FaultKind::flood))
    for (int i = 0; i < std::max(1, flood->pieces); ++i)
      plan.sends.push_back({0, (flood->text.empty() ? std::string("UNSOLICITED TEXT") : flood->text) + "\r", "", false});
  if (first_of(faults, FaultKind::stale) && last_reply_.count(unit.id())) pieces.front() = last_reply_[unit.id()] + pieces.front();
  last_reply_[unit.id()] = r.text + unit.line_end();
  const bool two_in_one = first_of(faults, FaultKind::stale) != nullptr;
  for (size_t i = 0; i < pieces.size(); ++i) {
    const bool last = i + 1 == pieces.size();
    plan.sends.push_back({i == 0 ? wait_ms + r.busy_ms : pause_ms, std::move(pieces[i]), last ? answers : "",
                          last && damaged, two_in_one});
  }
}

std::string Instrument::exchange(std::string_view line) {
  Plan plan = plan_line(line, Clock::now());
  std::string out;
  std::lock_guard lock(mutex_);
  for (const Send& s : plan.sends) {
    record(false, s.bytes, s.answers, s.damaged);
    out += s.bytes;
  }
  return out;
}

// ----------------------------------------------------------------- serving

std::string Instrument::start() {
  if (serving_) throw std::logic_error("the simulated line is already served");
  if (thread_.joinable()) thread_.join();  // after a disconnect
  close_line();
  int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
    if (master >= 0) ::close(master);
    throw std::runtime_error("no pseudo-terminal available");
  }
  std::string path = ::ptsname(master);
  // Raw mode from the start, for hosts that do not set it; the terminal
  // keeps it between opens. The slave is not held open: data sent while no
  // host has it open is lost, as on a real line.
  int slave = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  int wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (slave < 0 || wake < 0) {
    ::close(master);
    if (slave >= 0) ::close(slave);
    if (wake >= 0) ::close(wake);
    throw std::runtime_error("cannot open the pseudo-terminal " + path);
  }
  termios tio{};
  if (::tcgetattr(slave, &tio) == 0) {
    ::cfmakeraw(&tio);
    ::tcsetattr(slave, TCSANOW, &tio);
  }
  ::close(slave);
  ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
  {
    std::lock_guard lock(mutex_);
    master_ = master;
    wake_ = wake;
    slave_path_ = path;
    started_ = Clock::now();
    received_bytes_.clear();
  }
  rx_free_ = tx_free_ = quiet_until_ = Clock::now();
  discarding_ = false;
  carried_.clear();
  stopping_ = false;
  serving_ = true;
  thread_ = std::thread(&Instrument::serve, this);
  return path;
}

void Instrument::stop() {
  stopping_ = true;
  if (wake_ >= 0) {
    std::uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(wake_, &one, sizeof one);
  }
  if (thread_.joinable()) thread_.join();
  close_line();
  serving_ = false;
}

bool Instrument::serving() const { return serving_; }

std::string Instrument::slave_path() const {
  std::lock_guard lock(mutex_);
  return slave_path_;
}

void Instrument::close_line() {
  std::lock_guard lock(mutex_);
  if (master_ >= 0) ::close(master_);
  master_ = -1;
  // The wake descriptor stays until the thread is joined; stop() and
  // start() close it then.
  if (!thread_.joinable() && wake_ >= 0) {
    ::close(wake_);
    wake_ = -1;
  }
}

void Instrument::serve() {
  std::string pending;
  while (!stopping_) {
    int timeout_ms = next_record_wait_ms();
    pollfd fds[2] = {{master_, POLLIN, 0}, {wake_, POLLIN, 0}};
    int n = ::poll(fds, 2, timeout_ms);
    if (n < 0 && errno != EINTR) break;
    if (stopping_ || (fds[1].revents & POLLIN)) break;
    if (fds[0].revents & POLLIN) {
      char buf[4096];
      ssize_t got = ::read(master_, buf, sizeof buf);
      if (got > 0) {
        take_input(buf, static_cast<size_t>(got), pending, std::exchange(input_seen_, std::nullopt));
        if (!serving_) return;  // disconnected
      }
    } else if (fds[0].revents & (POLLHUP | POLLERR)) {
      ::poll(nullptr, 0, 2);  // no host has the line open: do not spin
    }
    // A held line end waits only while more input is there to answer.
    if (!carried_.empty() && input_waiting()) continue;
    if (!flush_carried()) break;
    send_stream_records();
  }
}

// Splits what arrived into lines and answers each as soon as its line end
// has (with pacing: would have) arrived.
void Instrument::take_input(const char* data, size_t size, std::string& pending,
                            std::optional<Clock::time_point> seen) {
  {
    std::lock_guard lock(mutex_);
    if (received_bytes_.size() < trace_limit) received_bytes_.append(data, size);
    if (bytes_file_.is_open()) bytes_file_.write(data, static_cast<std::streamsize>(size)).flush();
  }
  Clock::duration ct = char_time();
  // Input that waited while an earlier reply was delayed came in on the line
  // meanwhile, as a real unit receives while it works: its characters are
  // timed from when it was seen, so the reply to it follows the delayed one
  // at once.
  Clock::time_point arrival = std::max(rx_free_, seen.value_or(Clock::now()));
  for (size_t i = 0; i < size && !stopping_; ++i) {
    arrival += ct;
    if (!is_line_end(data[i])) {
      if (pending.size() >= line_limit) {
        pending.clear();
        discarding_ = true;
      }
      if (!discarding_) pending += data[i];
      continue;
    }
    rx_free_ = arrival;
    std::string line;
    line.swap(pending);
    if (std::exchange(discarding_, false) || line.empty()) continue;
    if (ct != Clock::duration::zero() && arrival > Clock::now() && !(flush_carried() && sleep_until(arrival))) return;
    Plan plan = plan_line(line, Clock::now());
    const bool more = std::any_of(data + i + 1, data + size, is_line_end);
    if (!run_plan(plan, more)) return;
  }
  rx_free_ = std::max(rx_free_, arrival);
}

// Sends a plan's writes; false when the line was stopped or disconnected.
// A line end followed at once by another reply goes out in one write with
// that reply's first character: one send of the plan followed by the next
// with no wait, or the plan's last send while more input waits to be
// answered. A real unit sends queued replies back to back, and a simulator
// thread that the host's load holds up in between must not make a pause
// there that the host would read as the end of the replies.
bool Instrument::run_plan(const Plan& plan, bool more_input) {
  if (plan.disconnect || plan.sends.empty() || plan.sends.front().wait_ms > 0) {
    if (!flush_carried()) return false;
  }
  if (plan.disconnect) {
    serving_ = false;
    close_line();
    return false;
  }
  for (size_t i = 0; i < plan.sends.size(); ++i) {
    const Send& s = plan.sends[i];
    if (s.wait_ms > 0 && !(flush_carried() && sleep_until(Clock::now() + std::chrono::milliseconds(s.wait_ms))))
      return false;
    {
      // Recorded before the write, so a host that has read a reply always
      // finds it in the trace.
      std::lock_guard lock(mutex_);
      record(false, s.bytes, s.answers, s.damaged);
    }
    std::string bytes = std::exchange(carried_, {}) + s.bytes;
    const size_t held = bytes.size() - s.bytes.size();
    const bool last = i + 1 == plan.sends.size();
    const bool next_at_once = last ? more_input || input_waiting() : plan.sends[i + 1].wait_ms == 0;
    size_t line_end = bytes.size();
    while (next_at_once && line_end > 1 && is_line_end(bytes[line_end - 1])) --line_end;
    carried_ = bytes.substr(line_end);
    bytes.resize(line_end);
    if (!write_now(bytes, s.burst, held + 1)) return false;
  }
  // A noise stream ("XP"/"XC" streaming) follows its reply at its own rate.
  if (!plan.sends.empty() && reply_quiet_ && !noise_streaming()) quiet_until_ = Clock::now() + reply_quiet;
  return true;
}

bool Instrument::write_now(std::string_view bytes, bool burst, size_t first_write) {
  return char_time() == Clock::duration::zero() || burst ? write_all(bytes) : write_paced(bytes, first_write);
}

// Sends a held line end when no reply follows it at once.
bool Instrument::flush_carried() { return carried_.empty() || write_now(std::exchange(carried_, {}), false, 1); }

bool Instrument::input_waiting() const {
  if (input_seen_) return true;
  pollfd p{master_, POLLIN, 0};
  return ::poll(&p, 1, 0) == 1 && (p.revents & POLLIN);
}

bool Instrument::noise_streaming() const {
  std::lock_guard lock(mutex_);
  for (const auto& u : units_)
    if (u->stream_mode().rfind('N', 0) == 0) return true;
  return false;
}

bool Instrument::write_all(std::string_view bytes) {
  if (!host_present()) return true;  // no host has the line open: the bytes are lost
  while (!bytes.empty()) {
    ssize_t n = ::write(master_, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno == EIO) return true;  // no host on the line: the bytes are lost
    if (n < 0 && errno != EAGAIN && errno != EINTR) return false;
    pollfd fds[2] = {{master_, POLLOUT, 0}, {wake_, POLLIN, 0}};
    ::poll(fds, 2, 100);
    if (stopping_) return false;
  }
  return true;
}

bool Instrument::host_present() const {
  pollfd p{master_, POLLOUT, 0};
  return !(::poll(&p, 1, 0) == 1 && (p.revents & POLLHUP));
}

// Each character goes out when it would have been fully received on a
// line of the set baud rate.
bool Instrument::write_paced(std::string_view bytes, size_t first_write) {
  Clock::duration ct = char_time();
  Clock::time_point start = std::max(tx_free_, Clock::now());
  size_t sent = 0;
  while (sent < bytes.size()) {
    const size_t least = std::min(bytes.size(), sent + (sent == 0 ? std::max<size_t>(first_write, 1) : 1));
    if (!sleep_until(start + ct * static_cast<long>(least))) return false;
    auto due = static_cast<size_t>((Clock::now() - start) / ct);
    size_t upto = std::clamp(due, least, bytes.size());
    if (!write_all(bytes.substr(sent, upto - sent))) return false;
    sent = upto;
  }
  tx_free_ = start + ct * static_cast<long>(bytes.size());
  return true;
}

// Milliseconds until the next stream record is due; -1 when none streams.
int Instrument::next_record_wait_ms() const {
  std::optional<Clock::time_point> earliest;
  {
    std::lock_guard lock(mutex_);
    for (const auto& u : units_)
      if (auto next = u->next_record_time(); next && (!earliest || *next < *earliest)) earliest = next;
  }
  if (!earliest) return -1;
  earliest = std::max(*earliest, quiet_until_);
  auto ms = std::chrono::ceil<std::chrono::milliseconds>(*earliest - Clock::now()).count();
  return static_cast<int>(std::clamp<long long>(ms, 0, 1000));
}

void Instrument::send_stream_records() {
  if (Clock::now() < quiet_until_) return;
  struct Due {
    Unit* unit;
    std::string bytes;
  };
  std::vector<Due> records;
  {
    std::lock_guard lock(mutex_);
    Clock::time_point now = Clock::now();
    for (const auto& u : units_)
      while (auto r = u->stream_record(now)) records.push_back({u.get(), *r + "\r"});
  }
  for (Due& r : records) {
    // A host that does not read loses records, as on a real line.
    pollfd p{master_, POLLOUT, 0};
    bool room = ::poll(&p, 1, 0) == 1 && (p.revents & POLLOUT);
    {
      std::lock_guard lock(mutex_);
      r.unit->note_record(room);
      if (!room) continue;
      record(false, r.bytes);
    }
    if (!write_now(r.bytes, false, 1)) return;
  }
}

// Sleeps precisely until `t`; long waits end early (false) on stop().
bool Instrument::sleep_until(Clock::time_point t) {
  using namespace std::chrono;
  // A long sleep watches the line too, until input is seen there or no host
  // has it open.
  bool watch_line = master_ >= 0;
  for (;;) {
    if (stopping_) return false;
    auto left = t - Clock::now();
    if (left <= Clock::duration::zero()) return true;
    if (left > milliseconds(3)) {
      pollfd p[2] = {{wake_, POLLIN, 0}, {master_, POLLIN, 0}};
      const nfds_t watched = watch_line && !input_seen_ ? 2 : 1;
      ::poll(p, watched, static_cast<int>(duration_cast<milliseconds>(left).count() - 2));
      if (watched == 2 && p[1].revents != 0) {
        if (p[1].revents & POLLIN) input_seen_ = Clock::now();
        watch_line = false;
      }
      continue;
    }
    if (left > microseconds(100)) {
      auto wake_at = t - microseconds(60);
      timespec ts{};
      auto since_epoch = duration_cast<nanoseconds>(wake_at.time_since_epoch()).count();
      ts.tv_sec = static_cast<time_t>(since_epoch / 1000000000);
      ts.tv_nsec = static_cast<long>(since_epoch % 1000000000);
      ::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr);
      continue;
    }
    // The last few microseconds: spin, so that pacing stays exact.
    while (Clock::now() < t) {
    }
    return true;
  }
}

}  // namespace sim
