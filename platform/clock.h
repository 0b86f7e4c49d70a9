#pragma once
// Millisecond clock, sleeping and yielding to the window system.
#include <cstdint>
#include <functional>

namespace platform {

// A 32-bit millisecond count of the monotonic clock (wraps after ~49 days).
uint32_t timeGetTime();
// Sleeps `ms` milliseconds; 0 yields the processor.
void Sleep(uint32_t ms);
// Timer resolution request: the monotonic clock needs none.
inline void timeBeginPeriod(uint32_t) {}
// Serves pending window-system events (the "do events" of the window thread).
void do_events();

// Tests may replace the clock and the sleep; nullptr restores the real ones.
void set_clock_hook(std::function<uint32_t()> now);
void set_sleep_hook(std::function<void(uint32_t)> sleep);

}  // namespace platform
