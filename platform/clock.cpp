#include "platform/clock.h"

#include <QCoreApplication>
#include <chrono>
#include <thread>
#include <utility>

namespace platform {

namespace {
std::function<uint32_t()>& clock_hook() {
  static std::function<uint32_t()> h;
  return h;
}
std::function<void(uint32_t)>& sleep_hook() {
  static std::function<void(uint32_t)> h;
  return h;
}
}  // namespace

uint32_t timeGetTime() {
  if (auto& h = clock_hook()) return h();
  using namespace std::chrono;
  auto ms = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
  return static_cast<uint32_t>(static_cast<uint64_t>(ms));
}

void Sleep(uint32_t ms) {
  if (auto& h = sleep_hook()) return h(ms);
  if (ms == 0) {
    std::this_thread::yield();
  } else {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  }
}

void do_events() {
  if (QCoreApplication::instance()) QCoreApplication::processEvents();
}

void set_clock_hook(std::function<uint32_t()> now) { clock_hook() = std::move(now); }
void set_sleep_hook(std::function<void(uint32_t)> sleep) { sleep_hook() = std::move(sleep); }

}  // namespace platform
