#include "tests/support/time_limit.h"

#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace zelm_test {

namespace {

constexpr int kDefaultSeconds = 60;

using Clock = std::chrono::steady_clock;

// The watchdog runs on its own thread so that it acts even while the main
// thread is stuck in a loop or a modal window.
class Watchdog : public ::testing::EmptyTestEventListener {
 public:
  explicit Watchdog(int seconds) : limit_(seconds), thread_([this] { watch(); }) {}
  ~Watchdog() override {
    {
      std::lock_guard lock(mutex_);
      quit_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }

  void OnTestStart(const ::testing::TestInfo& test) override {
    std::lock_guard lock(mutex_);
    name_ = std::string(test.test_suite_name()) + "." + test.name();
    deadline_ = Clock::now() + limit_;
    running_ = true;
    changed_.notify_all();
  }
  void OnTestEnd(const ::testing::TestInfo&) override {
    std::lock_guard lock(mutex_);
    running_ = false;
    changed_.notify_all();
  }

 private:
  void watch() {
    std::unique_lock lock(mutex_);
    while (!quit_) {
      if (!running_) {
        changed_.wait(lock);
        continue;
      }
      const Clock::time_point deadline = deadline_;
      if (changed_.wait_until(lock, deadline) == std::cv_status::timeout && running_ && deadline_ == deadline && !quit_)
        fail();
    }
  }
  // With mutex_ held; does not return.
  [[noreturn]] void fail() {
    std::fprintf(stderr, "\n[  FAILED  ] %s: still running after its limit of %lld s (a hang?)\n", name_.c_str(),
                 static_cast<long long>(limit_.count()));
    std::fflush(stderr);
    std::fflush(stdout);
    ::_exit(1);
  }

  const std::chrono::seconds limit_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::string name_;
  Clock::time_point deadline_{};
  bool running_ = false;
  bool quit_ = false;
  std::thread thread_;  // last: starts once the members above exist
};

}  // namespace

int test_time_limit_seconds(const char* text) {
  if (!text || !*text) return kDefaultSeconds;
  char* end = nullptr;
  const long seconds = std::strtol(text, &end, 10);
  if (*end != '\0' || seconds < 0 || seconds > 24 * 3600) return kDefaultSeconds;
  return static_cast<int>(seconds);
}

void install_time_limit(int seconds) {
  if (seconds <= 0) return;
  // The listener list owns and deletes the watchdog when the program ends.
  ::testing::UnitTest::GetInstance()->listeners().Append(new Watchdog(seconds));
}

}  // namespace zelm_test
