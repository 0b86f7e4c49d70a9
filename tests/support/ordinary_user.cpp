/*
 * Runs a callback directly for a user other than root, and otherwise in a forked child that gives
 * up root first. The child shares no memory with the test, so its result comes back only as an
 * exit status, which the parent turns into an expectation.
 */
#include "tests/support/ordinary_user.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>

namespace zelm_test {

namespace {

constexpr uid_t kNobody = 65534;

bool hand_over(const std::string& folder) {
  std::error_code ec;
  if (::chown(folder.c_str(), kNobody, kNobody) != 0) return false;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, ec))
    if (::lchown(entry.path().c_str(), kNobody, kNobody) != 0) return false;
  return !ec;
}

bool drop_privileges() {
  // The groups must change first: once the user ID is dropped, the process may no longer change
  // them.
  return ::setgroups(0, nullptr) == 0 && ::setresgid(kNobody, kNobody, kNobody) == 0 &&
         ::setresuid(kNobody, kNobody, kNobody) == 0 && ::geteuid() == kNobody;
}

}  // namespace

void as_ordinary_user(const std::string& folder, const std::function<void()>& part) {
  if (::geteuid() != 0) {
    part();
    return;
  }
  // Text still buffered at the fork would be printed by both processes.
  std::fflush(stdout);
  std::fflush(stderr);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The child exits with 2 when it could not become nobody, 1 when the test has failures and 0
    // otherwise.
    int code = 2;
    if (!hand_over(folder)) {
      std::fprintf(stderr, "cannot hand %s over to the user nobody\n", folder.c_str());
    } else if (!drop_privileges()) {
      std::fprintf(stderr, "cannot become the user nobody\n");
    } else {
      part();
      code = ::testing::Test::HasFailure() ? 1 : 0;
    }
    std::fflush(stdout);
    std::fflush(stderr);
    ::_exit(code);
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  // A child killed by a signal fails here too, since WIFEXITED is then false.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << "the part run as the user nobody failed (status " << status << "; its output is above)";
}

}  // namespace zelm_test
