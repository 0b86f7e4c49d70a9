#pragma once
// Several simulated units on one line (COM1), the link settings pointing at
// it, a temporary home and settings store, no splash screen, and the
// multi-unit front end's roster and channel table emptied.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "busdeck/frm_485.h"
#include "sim/instrument.h"
#include "tests/support/temp_env.h"
#include "tests/support/when_shown.h"

namespace zelm_test {

class BusFixture : public TempEnv {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Puts units with these IDs on the line and serves it.
  void start_line(const std::string& ids);
  // A fault of one unit for commands beginning with `key`.
  static sim::Fault silent(char unit, const std::string& key, int count = -1);

  // A value of "Ostrel" \ "Deck-bus".
  static void store(const std::string& key, const std::string& value);
  static std::string stored(const std::string& key);

  // Loads the main window: the whole load sequence, polling started.
  std::unique_ptr<busdeck::frm_485> open_window();
  // Serves the event loop until `done` holds or `ms` have passed.
  static bool run_until(const std::function<bool()>& done, int ms = 5000);
  // The command lines the host sent since the trace was last cleared.
  std::vector<std::string> received() const;
  // Picks the entry `id` in the unit ID chooser once it is shown.
  static void pick_when_shown(const std::string& id);

  // The millisecond clock stands still until a test moves it; it starts at
  // 1000 after a whole second of the program's clock.
  void use_fake_clock();
  // Moves the fake clock to `t` ms after that second.
  void set_clock(uint32_t t) { now = t + shift_; }
  // The program's clock value of the fake clock's 0.
  double clock_base() const { return base_; }
  // One poll cycle of the window at fake clock `t` (with polling paused).
  void cycle_at(busdeck::frm_485& window, uint32_t t);

  sim::Instrument line;

 private:
  std::vector<std::string> args_{"-nologo"};
  uint32_t now = 0;
  uint32_t shift_ = 0;
  double base_ = 0;
};

}  // namespace zelm_test
