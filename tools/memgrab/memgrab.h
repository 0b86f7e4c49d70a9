#pragma once
// The memory dump tool: the memory dump window as a program of its own, on
// the link's older profile, with 0.5 s per "mm" query.

namespace tools::memgrab {

inline constexpr float kMemoryTimeOut = 0.5f;

// Selects the older link profile, then runs the dump window, which
// connects, dumps the three areas, disconnects and ends the program.
int run();

}  // namespace tools::memgrab
