#include "platform/file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace platform {

namespace {

// The permissions of the file at `path`, or those a new file gets there.
mode_t replacement_mode(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) == 0) return st.st_mode & 07777;
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

OpenStreamHook& open_hook() {
  static OpenStreamHook hook;
  return hook;
}

}  // namespace

bool is_folder(const std::string& path) {
  struct stat st;
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool make_folder(const std::string& path) {
  if (path.empty()) return false;
  ::mkdir(path.c_str(), 0777);  // it may exist already
  return is_folder(path);
}

int remove_file(const std::string& path) { return ::unlink(path.c_str()) == 0 ? 0 : errno; }

std::FILE* open_replacement(const std::string& path, std::string& temp_path) {
  if (::access(path.c_str(), F_OK) == 0 && ::access(path.c_str(), W_OK) != 0) return nullptr;  // errno says why
  std::string pattern = path + ".XXXXXX";
  const int fd = ::mkstemp(pattern.data());
  if (fd < 0) return nullptr;
  ::fchmod(fd, replacement_mode(path));
  std::FILE* stream = ::fdopen(fd, "wb");
  if (!stream) {
    const int err = errno;
    ::close(fd);
    ::unlink(pattern.c_str());
    errno = err;
    return nullptr;
  }
  temp_path = pattern;
  return stream;
}

int create_exclusive(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return errno;
  ::close(fd);
  return 0;
}

std::FILE* open_stream(const std::string& path, const char* flags) {
  if (auto& hook = open_hook()) return hook(path, flags);
  return std::fopen(path.c_str(), flags);
}

void set_open_stream_hook(OpenStreamHook hook) { open_hook() = std::move(hook); }

}  // namespace platform
