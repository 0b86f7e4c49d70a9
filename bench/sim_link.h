// The link of a benchmark on the simulated line: COM1 is the simulator's
// pseudo-terminal, paced at `baud`, and the link talks to unit "A" there at
// the same baud, no parity, 8 data bits.
#pragma once

#include <stdlib.h>

#include <string>

#include "link/szelm.h"
#include "sim/instrument.h"

namespace bench {

inline void link_to_simulator(sim::Instrument& line, int baud) {
  ::setenv("ZELM_COM1", line.start().c_str(), 1);
  line.set_baud(baud);
  zlink::set_port_number(1);
  zlink::set_baud(std::to_string(baud));
  zlink::set_parity_bits("n,8");
  zlink::set_unit_id("A");
}

}  // namespace bench
