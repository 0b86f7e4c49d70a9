#pragma once
// Small procedures that serve the channel table and its graph settings
// dialogs.

#include <cstdint>

#include "busdeck/bus_channel.h"

namespace busdeck {

// Keeps a row's upper graph limit away from its lower one: equal limits (as
// single-precision numbers) make upper = lower + 1.
void fix_equal_limits(bus_channel& row);
// The same for a row of the channel table; a row past its end is left alone.
void fix_equal_limits(int16_t row);

}  // namespace busdeck
