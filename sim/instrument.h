#pragma once
// A simulated serial line with Model Zelm units on it, served over a
// pseudo-terminal on a thread of its own.
//
//   sim::Instrument line;
//   line.add_unit('A');                                  // "Model Z32A v7.5"
//   line.add_unit('B', sim::Edition::plus, {"RONK", "NONE", "CALC"});
//   std::string path = line.start();                     // e.g. "/dev/pts/7"
//   setenv("ZELM_COM1", path.c_str(), 1);                // the link opens it
//   line.set_baud(38400);                                // pace like a real line
//   line.add_fault(sim::Fault(sim::FaultKind::silent).for_unit('A').for_key("VR").times(2));
//   ... line.unit('A').param("HL1"), line.trace() ...
//   line.stop();                                         // also by the destructor
//
// Framing: a line is the unit ID letter, the command and LF, CR LF or CR;
// empty lines and lines for IDs not on the line are ignored. A reply goes
// out as soon as the line end has arrived, in one write; with a baud rate
// set, each character takes 10 bit times in each direction, and the reply
// starts only when the command's last character would have arrived.
// Bytes sent while no host has the device open are lost, as on a real
// line, so a host that closes and reopens the port finds no stale reply.
//
// Faults (sim/fault.h): every fault that matches the unit and the command
// applies and counts down one of its replies; the first disconnect, silent
// or error fault (in the order added) takes the place of the reply, the
// others (delay, split, junk, digit, cut line, stale, flood) combine. A
// backlog fault keeps the reply back until the unit's next reply without one.
// Continuous output ("ZZ") goes out between the replies, at each unit's
// stream rate, or back to back (the line's limit) with commands still
// answered between two records. With the reply quiet set, a record never
// follows a reply within five record periods (50 ms); the instrument has
// no such pause, so it is off by default.
// The trace holds every line received (without its end) and every write
// sent (exactly as sent), with its time since start(). The byte log keeps
// what was received exactly as it came, line ends included, to tell a host's
// CR LF or CR from LF.

#include <atomic>
#include <chrono>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "sim/fault.h"
#include "sim/unit.h"

namespace sim {

struct TraceEntry {
  double seconds;       // since the line was started
  bool received;        // true: a line from the host; false: bytes sent to it
  std::string bytes;
  std::string answers;  // sent: the line (unit ID and command) whose reply the
                        // write ends with; "" for records and unsolicited text
  bool damaged = false; // sent: a fault changed the reply's characters
};

class Instrument {
 public:
  Instrument();
  ~Instrument();
  Instrument(const Instrument&) = delete;
  Instrument& operator=(const Instrument&) = delete;

  // Units: IDs are case-sensitive letters; an ID already on the line throws.
  Unit& add_unit(char id, Edition edition = Edition::standard,
                 Unit::Modules modules = {"RONK", "WEPI", "CALC"});
  Unit& unit(char id);  // throws std::out_of_range
  std::vector<char> unit_ids() const;

  // Opens a pseudo-terminal pair, serves it on a thread and returns the
  // device path a serial port opens. Throws std::runtime_error when no
  // pseudo-terminal can be had, std::logic_error when already serving.
  std::string start();
  void stop();
  bool serving() const;  // false after stop() and after a disconnect fault
  std::string slave_path() const;

  void set_baud(int baud);  // 0 (the default) sends without pacing
  int baud() const;
  void set_reply_quiet(bool on);

  void add_fault(Fault fault);
  void clear_faults();
  // Removes the faults of one unit (those added for it by its ID), so that
  // it answers again while the other faults stay.
  void clear_faults(char unit);
  std::vector<Fault> faults() const;  // with their remaining counts

  std::vector<TraceEntry> trace() const;
  void clear_trace();
  // Also writes the trace to a file, one entry a line: seconds, "<" or ">",
  // the bytes with escapes. False when the file cannot be opened.
  bool set_trace_file(const std::string& path);

  // Every byte received since start() (or the last clear), as it came.
  std::string received_bytes() const;
  void clear_received_bytes();
  // Also writes the received bytes to a file as they come. False when the
  // file cannot be opened.
  bool set_bytes_file(const std::string& path);

  // Runs one line (its end optional) through the units and faults as if it
  // had come over the wire, without timing or delays, and returns what the
  // line would carry back. Works whether or not the line is served.
  std::string exchange(std::string_view line);

 private:
  struct Send {
    int wait_ms = 0;  // before this write
    std::string bytes;
    std::string answers;  // see TraceEntry
    bool damaged = false;
    bool burst = false;  // delivered at once, as a host's driver hands over a backlog
  };
  struct Plan {
    std::vector<Send> sends;
    bool disconnect = false;
  };

  Plan plan_line(std::string_view line, Clock::time_point now);
  bool noise_streaming() const;
  void plan_reply(Unit& unit, std::string_view command, Clock::time_point now, const std::vector<Fault>& faults,
                  Plan& plan);
  std::vector<Fault> take_faults(char unit_id, std::string_view command);
  std::vector<Unit*> wrong_unit_repliers(char id, std::string_view command);
  Unit* find_unit(char id) const;
  void record(bool received, std::string_view bytes, const std::string& answers = "", bool damaged = false);

  void serve();
  // `seen`: when the input was first seen waiting, while the simulator was
  // busy with an earlier line; unset when it was read as it came.
  void take_input(const char* data, size_t size, std::string& pending, std::optional<Clock::time_point> seen);
  // `more_input`: another line already waits to be answered.
  bool run_plan(const Plan& plan, bool more_input);
  bool write_now(std::string_view bytes, bool burst, size_t first_write);
  bool flush_carried();
  bool input_waiting() const;
  bool write_all(std::string_view bytes);
  bool host_present() const;  // a host has the slave side open
  // At least `first_write` characters go out in the first write.
  bool write_paced(std::string_view bytes, size_t first_write = 1);
  void send_stream_records();
  int next_record_wait_ms() const;
  bool sleep_until(Clock::time_point t);
  Clock::duration char_time() const;
  void close_line();

  mutable std::mutex mutex_;
  std::vector<std::unique_ptr<Unit>> units_;
  std::vector<Fault> faults_;
  std::vector<TraceEntry> trace_;
  std::ofstream trace_file_;
  std::string received_bytes_;
  std::ofstream bytes_file_;
  int baud_ = 0;
  Clock::time_point started_;
  std::string slave_path_;

  int master_ = -1;
  int wake_ = -1;   // eventfd that stop() signals
  std::thread thread_;
  std::atomic<bool> stopping_{false};
  std::atomic<bool> serving_{false};
  Clock::time_point rx_free_;  // when the host's last character has arrived
  // When input was first seen waiting during a long sleep (a delayed reply),
  // until it is read.
  std::optional<Clock::time_point> input_seen_;
  Clock::time_point tx_free_;  // when our last character has gone out
  Clock::time_point quiet_until_;  // no stream record before this (after a reply)
  bool reply_quiet_ = false;
  // Per unit ID: replies kept by a backlog fault, and the last reply sent.
  std::map<char, std::vector<Send>> backlog_;
  std::map<char, std::string> last_reply_;
  bool discarding_ = false;    // an overlong line is dropped up to its end
  // A reply's line end held back to go out with the next reply's first
  // character (see run_plan).
  std::string carried_;
};

}  // namespace sim
