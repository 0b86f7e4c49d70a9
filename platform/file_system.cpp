#include "platform/file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace platform {

namespace {

// True when a plain file stands at `path` itself (a link is none).
bool plain_file_at(const std::string& path, struct stat& st) {
  return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The permissions of the file at `path`, or those a new file gets there.
mode_t replacement_mode(const std::string& path) {
  struct stat st;
  if (plain_file_at(path, st)) return st.st_mode & 07777;
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// The open(2) flags of an fopen-style text; -1 for one this module does not open.
int open_flags(const std::string& flags) {
  if (flags == "rb") return O_RDONLY;
  if (flags == "wb") return O_WRONLY | O_CREAT | O_TRUNC;
  if (flags == "wbx") return O_WRONLY | O_CREAT | O_EXCL;
  if (flags == "ab") return O_WRONLY | O_CREAT | O_APPEND;
  return -1;
}

// The descriptor of a plain file (or a device, such as /dev/null) opened with
// `flags`, never through a link; O_NONBLOCK keeps a named pipe from holding
// the open, and is taken off again once the file is known to be no pipe.
int open_plain(const std::string& path, int flags) {
  const int fd = ::open(path.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) return -1;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !(S_ISREG(st.st_mode) || S_ISCHR(st.st_mode))) {
    ::close(fd);
    errno = EINVAL;
    return -1;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

// The open of a file to write: a link found at `path` is removed (never its
// target) and the file made anew in its place.
int open_plain_for_writing(const std::string& path, int flags) {
  int fd = open_plain(path, flags);
  struct stat st;
  if (fd < 0 && errno == ELOOP && ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    if (::unlink(path.c_str()) != 0) return -1;
    fd = open_plain(path, flags | O_EXCL);
  }
  return fd;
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

bool make_folder(const std::string& path, unsigned mode) {
  if (path.empty()) return false;
  ::mkdir(path.c_str(), static_cast<mode_t>(mode));  // it may exist already
  return is_folder(path);
}

bool is_private_folder(const std::string& path) {
  struct stat st;
  if (path.empty() || ::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  if (st.st_uid != ::geteuid() || (st.st_mode & S_IWOTH)) return false;
  return !(st.st_mode & S_IWGRP) || st.st_gid == ::getegid();
}

int remove_file(const std::string& path) { return ::unlink(path.c_str()) == 0 ? 0 : errno; }

std::FILE* open_replacement(const std::string& path, std::string& temp_path) {
  struct stat st;
  if (plain_file_at(path, st) && ::access(path.c_str(), W_OK) != 0) return nullptr;  // errno says why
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

std::FILE* open_own_stream(const std::string& path, const char* flags) {
  const int how = open_flags(flags);
  if (how < 0) {
    errno = EINVAL;
    return nullptr;
  }
  if (how == O_RDONLY && open_hook()) return open_hook()(path, flags);
  const int fd = how == O_RDONLY ? open_plain(path, how) : open_plain_for_writing(path, how);
  if (fd < 0) return nullptr;
  std::FILE* stream = ::fdopen(fd, how == O_RDONLY ? "rb" : how & O_APPEND ? "ab" : "wb");
  if (!stream) {
    const int err = errno;
    ::close(fd);
    errno = err;
  }
  return stream;
}

bool lost_its_name(std::FILE* stream, const std::string& path) {
  struct stat open_file, named;
  if (!stream || ::fstat(::fileno(stream), &open_file) != 0) return true;
  if (open_file.st_nlink == 0) return true;
  return ::lstat(path.c_str(), &named) != 0 || named.st_dev != open_file.st_dev || named.st_ino != open_file.st_ino;
}

std::FILE* open_stream(const std::string& path, const char* flags) {
  if (auto& hook = open_hook()) return hook(path, flags);
  return std::fopen(path.c_str(), flags);
}

void set_open_stream_hook(OpenStreamHook hook) { open_hook() = std::move(hook); }

}  // namespace platform
