#pragma once
// Ends a test that runs past its time limit: a watchdog thread waits beside
// each test and, once the limit is up, prints a failure naming the test and
// ends the test program with status 1. A hang (a modal loop nobody answers,
// a wait that never ends) so reads as a failure in a minute, not as the
// test runner's time-out. ZELM_TEST_LIMIT_SECONDS sets the limit (60 by
// default; 0 switches the watchdog off, as for a debugger).

#include <gtest/gtest.h>

namespace zelm_test {

// The limit in seconds from the environment's text (nullptr when unset);
// 0 means no limit. A text that is not a whole number gives the default.
int test_time_limit_seconds(const char* text);

// Adds the watchdog to the test program's listeners.
void install_time_limit(int seconds);

}  // namespace zelm_test
