#pragma once
// Starting another program with an argument list (never through a shell) and
// waiting for it to end while the window system goes on being served.
#include <functional>
#include <string>
#include <vector>

namespace platform {

struct ProcessResult {
  bool started = false;
  std::string error;  // why it could not start
  int exit_code = -1;
};

ProcessResult run_and_wait(const std::string& program, const std::vector<std::string>& args);

// Tests replace the runner; nullptr restores the real one.
using ProcessHook = std::function<ProcessResult(const std::string&, const std::vector<std::string>&)>;
void set_process_hook(ProcessHook hook);

// The folder of the running executable, without a trailing "/".
std::string program_folder();
// Tests put the program folder elsewhere (a stub program beside it); ""
// restores the executable's own folder.
void set_program_folder_for_test(const std::string& folder);
// The file name of the running executable, without its folder.
std::string program_file_name();

}  // namespace platform
