#pragma once
// A simulated instrument on COM1 for the link's tests: unit "A" on a served
// pseudo-terminal, the link settings pointing at it, the store in a
// temporary folder.

#include <cstdlib>
#include <functional>
#include <string>

#include "link/connection.h"
#include "link/modelzelm.h"
#include "link/szelm.h"
#include "sim/instrument.h"
#include "tests/support/generous_wait.h"
#include "tests/support/temp_env.h"

namespace zelm_test {

// A fault of unit "A" for commands beginning with `key`, for `count` replies
// (-1 for good); `shape` sets its further fields.
inline sim::Fault fault(sim::FaultKind kind, const std::string& key, int count = -1,
                        const std::function<void(sim::Fault&)>& shape = nullptr) {
  sim::Fault f;
  f.kind = kind;
  f.unit = 'A';
  f.key = key;
  f.count = count;
  if (shape) shape(f);
  return f;
}

class SimLine : public TempEnv {
 protected:
  void SetUp() override {
    TempEnv::SetUp();
    line.add_unit('A');
    setenv("ZELM_COM1", line.start().c_str(), 1);
    zlink::set_port_number(1);
    zlink::set_baud("38400");
    zlink::set_parity_bits("n,8");
    zlink::set_unit_id("A");
  }
  void TearDown() override {
    zlink::set_least_reply_wait(0);
    zlink::disconnect_instrument();
    zlink::set_link_error("");
    zlink::set_setup_dialog(nullptr);
    line.stop();
    unsetenv("ZELM_COM1");
    TempEnv::TearDown();
  }
  void open_link() { ASSERT_EQ(zlink::open_link_port(zlink::link_serial_port()), ""); }

  // How many times the line `text` (unit ID and command) came in.
  int received(const std::string& text) const {
    int n = 0;
    for (const sim::TraceEntry& e : line.trace()) n += e.received && e.bytes == text;
    return n;
  }

  sim::Instrument line;
};

}  // namespace zelm_test
