/*
 * Keeps a process-wide list of cleanup callbacks keyed by owner pointer, and runs them when the
 * process is told to end. Owners add and remove their own entry; end_program drains the list,
 * flushes stdio, and calls the exit hook if one is set before the real exit.
 */
#include "platform/end_program.h"

#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

namespace platform {

namespace {
struct Closer {
  const void* owner;
  std::function<void()> fn;
};
std::vector<Closer>& closers() {
  static std::vector<Closer> list;
  return list;
}
ExitHook& exit_hook() {
  static ExitHook hook;
  return hook;
}
}  // namespace

void register_closer(const void* owner, std::function<void()> closer) {
  for (auto& c : closers()) {
    if (c.owner == owner) {
      // A replaced closer keeps its old place in the running order.
      c.fn = std::move(closer);
      return;
    }
  }
  closers().push_back({owner, std::move(closer)});
}

void unregister_closer(const void* owner) {
  auto& list = closers();
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (it->owner == owner) {
      list.erase(it);
      return;
    }
  }
}

void end_program(int code) {
  // Closers may unregister themselves (closing a file does), so take them out first.
  std::vector<Closer> list;
  list.swap(closers());
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    if (it->fn) it->fn();
  }
  std::fflush(nullptr);
  if (ExitHook hook = exit_hook()) {
    hook(code);
  }
  std::exit(code);
}

void set_exit_hook(ExitHook hook) { exit_hook() = std::move(hook); }

}  // namespace platform
