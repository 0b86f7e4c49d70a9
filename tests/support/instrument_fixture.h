#pragma once
// A simulated line with unit "A" on it (RONK, WEPI, CALC unless a test
// says otherwise), the link connected to it through COM1, and a temporary
// home and settings store.

#include <cstdlib>
#include <string>
#include <vector>

#include "link/connection.h"
#include "link/modelzelm.h"
#include "sim/instrument.h"
#include "tests/support/generous_wait.h"
#include "tests/support/temp_env.h"

namespace zelm_test {

class InstrumentFixture : public TempEnv {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Connects the link to the line (unit "A").
  void connect();
  // Identifies again after the unit's identity changed.
  void reidentify();
  // The command lines the host sent, without unit IDs' line ends.
  std::vector<std::string> received() const;

  sim::Instrument line;
};

}  // namespace zelm_test
