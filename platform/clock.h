#pragma once
// Millisecond clock, sleeping and yielding to the window system.
#include <chrono>
#include <cstdint>
#include <functional>

namespace platform {

// A 32-bit millisecond count of the monotonic clock (wraps after ~49 days).
uint32_t timeGetTime();
// Sleeps `ms` milliseconds; 0 yields the processor.
void Sleep(uint32_t ms);
// Sleeps until the monotonic clock reaches `end`, to within a few
// microseconds: the first call on a thread sets the thread's timer slack
// (by default up to 50 us late) to its least.
void sleep_until(std::chrono::steady_clock::time_point end);
// Timer resolution request: the monotonic clock needs none.
inline void timeBeginPeriod(uint32_t) {}
// Serves pending window-system events (the "do events" of the window thread).
void do_events();
// Milliseconds of real time until timeGetTime() reads `at` (0 once it has).
// A clock replaced by a test does not move with real time: for it, 1.
uint32_t ms_until(uint32_t at);
// Sleeps until `fd` has input, a window-system event is pending (which it
// then serves), or `ms` milliseconds have passed; true when input waits.
// Without a window system, or off its thread, it waits for the input alone.
bool wait_for_input_or_events(int fd, int ms);
// Sleeps until `fd` has input or `ms` milliseconds have passed; true when
// input waits, or when the device has failed or hung up (a read then says
// so at once). A negative `fd` waits the time.
bool wait_for_input(int fd, int ms);
// Sleeps until a window-system event is pending (which it then serves) or
// `ms` milliseconds have passed; false.
inline bool wait_for_events(int ms) { return wait_for_input_or_events(-1, ms); }

// Tests may replace the clock and the sleep; nullptr restores the real ones.
void set_clock_hook(std::function<uint32_t()> now);
void set_sleep_hook(std::function<void(uint32_t)> sleep);

}  // namespace platform
