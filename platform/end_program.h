#pragma once
// Ending the program from any depth: every open data file and the serial port
// register a closer here, so that a fatal path flushes what was written and
// releases the port before the process exits.

#include <functional>

namespace platform {

// Registers (or replaces) the closer for `owner`.
void register_closer(const void* owner, std::function<void()> closer);
void unregister_closer(const void* owner);

// Runs every closer (newest first), then exits with `code`.
[[noreturn]] void end_program(int code = 0);

// Tests replace the final exit. The replacement runs after the closers and
// must not return (throw instead); nullptr restores the real exit.
using ExitHook = std::function<void(int code)>;
void set_exit_hook(ExitHook hook);

}  // namespace platform
