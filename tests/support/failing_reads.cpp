/*
 * Makes reads of one path fail part-way by hooking the platform's stream opening and returning a
 * custom stdio stream backed by a text in memory. The stream hands out the text first and then
 * reports an error instead of end of file.
 */
#include "tests/support/failing_reads.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/file_system.h"

namespace zelm_test {

namespace {

struct Cookie {
  std::string text;
  size_t pos = 0;
};

ssize_t read_then_fail(void* cookie, char* buffer, size_t size) {
  auto* c = static_cast<Cookie*>(cookie);
  // For "abc" read two bytes at a time, the calls return 2, 1 and then -1.
  if (c->pos >= c->text.size()) {
    errno = EIO;
    return -1;
  }
  const size_t n = std::min(size, c->text.size() - c->pos);
  std::memcpy(buffer, c->text.data() + c->pos, n);
  c->pos += n;
  return static_cast<ssize_t>(n);
}

int close_cookie(void* cookie) {
  delete static_cast<Cookie*>(cookie);
  return 0;
}

}  // namespace

FailingReads::FailingReads(std::string path, std::string before) : path_(std::move(path)), before_(std::move(before)) {
  platform::set_open_stream_hook([this](const std::string& p, const char* flags) -> std::FILE* {
    if (p != path_ || std::strchr(flags, 'r') == nullptr) return std::fopen(p.c_str(), flags);
    cookie_io_functions_t io{};
    io.read = read_then_fail;
    io.close = close_cookie;
    // The stream owns its cookie, which holds a copy of the text; closing the stream deletes it.
    return ::fopencookie(new Cookie{before_}, flags, io);
  });
}

FailingReads::~FailingReads() { platform::set_open_stream_hook(nullptr); }

}  // namespace zelm_test
