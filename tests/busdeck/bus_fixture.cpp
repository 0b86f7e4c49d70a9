/*
 * Runs the program's bus window against simulated units within one test process. SetUp puts the
 * link settings, roster and channel table into a known state, and start_line then brings up the
 * simulated line and publishes its device path in ZELM_COM1. Tests drive the window through the Qt
 * event loop or, with the fake clock, one poll cycle at a time, and read back what the line
 * received. TearDown undoes the process-wide hooks and settings.
 */
#include "tests/busdeck/bus_fixture.h"

#include <QElapsedTimer>
#include <QListWidget>
#include <cmath>
#include <cstdlib>

#include "busdeck/channel_table.h"
#include "busdeck/frm_id.h"
#include "busdeck/unit_roster.h"
#include "library/data_dir.h"
#include "library/numbers_dates.h"
#include "library/program_info.h"
#include "library/settings.h"
#include "link/connection.h"
#include "link/modelzelm.h"
#include "link/szelm.h"
#include "platform/clock.h"

namespace zelm_test {

void BusFixture::SetUp() {
  TempEnv::SetUp();
  library::set_command_line_for_test(&args_);
  zlink::set_port_number(1);
  zlink::set_baud("38400");
  zlink::set_parity_bits("n,8");
  zlink::set_unit_id("A");
  zlink::set_link_error("");
  busdeck::set_unit_roster("");
  busdeck::channel_table().clear();
}

void BusFixture::TearDown() {
  // Disconnects while the simulated line is still running; the line stops only further down.
  zlink::disconnect_instrument();
  zlink::set_link_error("");
  zlink::set_setup_dialog(nullptr);
  // The hook from use_fake_clock captures this fixture, so it must be gone before the fixture is
  // destroyed.
  platform::set_clock_hook(nullptr);
  line.stop();
  ::unsetenv("ZELM_COM1");
  library::set_command_line_for_test(nullptr);
  library::reset_data_dir_for_test();
  TempEnv::TearDown();
}

void BusFixture::start_line(const std::string& ids) {
  // One unit per character, so "AB" adds units A and B. Zero noise keeps their readings steady.
  for (char id : ids) line.add_unit(id).set_noise(0);
  ::setenv("ZELM_COM1", line.start().c_str(), 1);
}

sim::Fault BusFixture::silent(char unit, const std::string& key, int count) {
  // Only builds the fault; the caller has to hand it to the line.
  return sim::Fault(sim::FaultKind::silent).for_unit(unit).for_key(key).times(count);
}

void BusFixture::store(const std::string& key, const std::string& value) {
  library::save_setting(busdeck::kSettingsApp, busdeck::kDeckSection, key, value);
}

std::string BusFixture::stored(const std::string& key) {
  // The sentinel as default lets a test tell a missing key from one stored as an empty text.
  return library::get_setting(busdeck::kSettingsApp, busdeck::kDeckSection, key, library::not_present_sentinel());
}

std::unique_ptr<busdeck::frm_485> BusFixture::open_window() {
  auto window = std::make_unique<busdeck::frm_485>();
  window->show_modeless();
  return window;
}

bool BusFixture::run_until(const std::function<bool()>& done, int ms) {
  QElapsedTimer clock;
  clock.start();
  // Tests the condition before the time limit, so one that came true during the last event pass
  // still counts.
  while (!done()) {
    if (clock.elapsed() > ms) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

void BusFixture::use_fake_clock() {
  now = 0;
  platform::set_clock_hook([this] { return now; });
  // The program's clock counts the wraps it has seen; the fake clock's
  // seconds are put on whole seconds of it, so that boundaries fall as in
  // the test's numbers.
  const double offset = library::clock_ms();
  // An offset of 2300 gives a shift of 700 and a base of 3000. The outer fmod turns a shift of
  // 1000 into 0 when the offset is already a whole second.
  shift_ = static_cast<uint32_t>(std::fmod(1000 - std::fmod(offset, 1000), 1000));
  base_ = offset + shift_;
  set_clock(1000);
}

void BusFixture::cycle_at(busdeck::frm_485& window, uint32_t t) {
  set_clock(t);
  window.poll_bus_cycle();
}

void BusFixture::pick_when_shown(const std::string& id) {
  // Captures `id` by value because the callback may run after this function has returned.
  when_shown<busdeck::frm_id>([id](busdeck::frm_id* chooser) {
    auto items = chooser->ls_id->findItems(QString::fromStdString(id), Qt::MatchExactly);
    ASSERT_EQ(items.size(), 1) << id;
    chooser->ls_id_click(chooser->ls_id->row(items[0]));
  });
}

std::vector<std::string> BusFixture::received() const {
  std::vector<std::string> lines;
  for (const sim::TraceEntry& e : line.trace())
    if (e.received) lines.push_back(e.bytes);
  return lines;
}

}  // namespace zelm_test
