#pragma once
// Runs part of a test as an ordinary user, for tests of files that the user
// may not read or write: root reads and writes them all, so as root the part
// runs in a forked child that first hands `folder` (the test's own folder,
// with everything in it) to the user nobody and then drops to that user.
// Failures inside the part fail the test; the part's own output shows them.

#include <functional>
#include <string>

namespace zelm_test {

void as_ordinary_user(const std::string& folder, const std::function<void()>& part);

}  // namespace zelm_test
