/*
 * Sets up a simulated line in a temporary environment, points COM1 at it and takes it down again.
 * A test calls connect() itself, after any change to the line it wants seen at connection.
 */
#include "tests/support/instrument_fixture.h"

#include <gtest/gtest.h>

#include "link/szelm.h"

namespace zelm_test {

void InstrumentFixture::SetUp() {
  TempEnv::SetUp();
  line.add_unit('A');
  std::string path = line.start();
  ::setenv("ZELM_COM1", path.c_str(), 1);
  zlink::set_link_error("");
}

void InstrumentFixture::TearDown() {
  zlink::set_least_reply_wait(0);
  // The link lets go of the line before the line stops, and the temporary environment goes last.
  zlink::disconnect_instrument();
  line.stop();
  ::unsetenv("ZELM_COM1");
  TempEnv::TearDown();
}

void InstrumentFixture::connect() {
  zlink::connect_instrument();
  ASSERT_TRUE(zlink::is_connected());
}

void InstrumentFixture::reidentify() { ASSERT_TRUE(zlink::identify_instrument()); }

std::vector<std::string> InstrumentFixture::received() const {
  std::vector<std::string> lines;
  for (const sim::TraceEntry& e : line.trace())
    if (e.received) lines.push_back(e.bytes);
  return lines;
}

}  // namespace zelm_test
