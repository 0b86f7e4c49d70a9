#include "library/files.h"

#include <QDateTime>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>

#include "library/numbers_dates.h"
#include "library/number_text.h"
#include "library/text_values.h"
#include "platform/boxes.h"
#include "platform/end_program.h"
#include "platform/file_dialog.h"
#include "platform/file_system.h"
#include "platform/process.h"

namespace library {

namespace {

constexpr int kMaxFileNumber = 32767;

struct OpenFile {
  int number = 0;
  std::FILE* stream = nullptr;
  file_mode mode = 0;
  std::string path;
  std::string temp_path;  // set for a whole-file replacement
  bool watch_name = false;         // print_line_raw looks once a second whether the file lost its name
  double next_name_check_ms = 0;
  bool name_lost = false;
  bool buffered = false;  // lines are not flushed one by one
  std::vector<char> buffer;  // theirs, while the stream is open

  OpenFile() = default;
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  // A stream still open when the table of files goes (at the program's
  // end) is closed while its buffer is still there.
  ~OpenFile() {
    if (stream) std::fclose(stream);
  }
};

constexpr double kNameCheckMs = 1000;
constexpr int kNoNameError = ENOENT;

std::map<int, std::unique_ptr<OpenFile>>& open_files() {
  static std::map<int, std::unique_ptr<OpenFile>> files;
  return files;
}

OpenFile* find(int file) {
  auto it = open_files().find(file);
  return it == open_files().end() ? nullptr : it->second.get();
}

int next_free_number() {
  int n = 1;
  for (const auto& [number, f] : open_files()) {
    if (number != n) break;
    ++n;
  }
  return n <= kMaxFileNumber ? n : 0;
}

void set_error(FileError* error, int number) {
  if (error) *error = {number, std::strerror(number)};
}

// A watched file that no longer has its name (a replacement keeps its
// temporary name until it is closed); once lost, it stays lost.
bool name_lost(OpenFile& f) {
  if (f.watch_name && !f.name_lost)
    f.name_lost = platform::lost_its_name(f.stream, f.temp_path.empty() ? f.path : f.temp_path);
  return f.name_lost;
}

void set_name_lost(FileError* error, const OpenFile& f) {
  if (error) *error = {kNoNameError, "\"" + f.path + "\" no longer has a name (was its folder removed?)", true};
}

const char* open_flags(file_mode mode) {
  switch (mode) {
    case file_mode_input: return "rb";
    case file_mode_output: return "wb";
    case file_mode_append: return "ab";
    default: return nullptr;
  }
}

const char* mode_name(file_mode mode) {
  switch (mode) {
    case file_mode_input: return "Input";
    case file_mode_output: return "Output";
    case file_mode_append: return "Append";
    default: return "Unknown";
  }
}

// Closes the stream; a replacement either takes its place or is removed.
bool finish(OpenFile& f, bool keep) {
  bool ok = std::fclose(f.stream) == 0;
  f.stream = nullptr;
  if (f.temp_path.empty()) return ok;
  if (ok && keep) ok = std::rename(f.temp_path.c_str(), f.path.c_str()) == 0;
  if (!ok || !keep) std::remove(f.temp_path.c_str());
  return ok;
}

std::string unquoted(std::string path) {
  while (path.size() >= 2 && path.front() == '"' && path.back() == '"') path = path.substr(1, path.size() - 2);
  return path;
}

std::string error_line(const FileError& e) { return "Error " + int_text(e.number) + ":" + e.description + "\r\n"; }

// How a file is reached: as named, through a replacement, as the program's
// own file (never through a link, also for reading), or created exclusively.
enum class Opening { plain, replace_whole, own, numbered };

int open_raw(const std::string& path, file_mode mode, FileError* error, Opening how) {
  const char* flags = open_flags(mode);
  if (how == Opening::numbered) flags = "wbx";
  if (!flags) {
    set_error(error, EINVAL);
    return 0;
  }
  int number = next_free_number();
  if (number == 0) {
    set_error(error, EMFILE);
    return 0;
  }
  auto f = std::make_unique<OpenFile>();
  f->mode = mode;
  f->path = path;
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) {
    set_error(error, EISDIR);
    return 0;
  }
  errno = 0;
  if (how == Opening::replace_whole && mode == file_mode_output)
    f->stream = platform::open_replacement(path, f->temp_path);
  else if (mode == file_mode_input && how != Opening::own)
    f->stream = platform::open_stream(path, flags);
  else
    f->stream = platform::open_own_stream(path, flags);
  if (!f->stream) {
    set_error(error, errno ? errno : EIO);
    return 0;
  }
  // Lines go out as they are printed, with no hidden buffer that a failed
  // write could leave behind to be written twice on a retry.
  if (mode != file_mode_input) std::setvbuf(f->stream, nullptr, _IONBF, 0);
  f->number = number;
  f->watch_name = how == Opening::numbered;
  f->next_name_check_ms = clock_ms() + kNameCheckMs;
  OpenFile* raw = f.get();
  // A fatal end keeps what was written to ordinary files and never lets a
  // half-written replacement take the place of the good file.
  platform::register_closer(raw, [raw] {
    finish(*raw, raw->temp_path.empty());
    open_files().erase(raw->number);
  });
  open_files()[number] = std::move(f);
  return number;
}

// The "Retry opening?" box of a failed open: true to retry; No ends the program.
bool retry_opening(const FileError& e, const std::string& path, file_mode mode) {
  const std::string text = error_line(e) + "Unable to open \"" + path + "\" for " + mode_name(mode) + "\r\n" +
                           "File Number:" + int_text(next_free_number()) + "\r\n\r\nRetry opening?";
  int answer = platform::message_box(text, platform::kYesNoCancel | platform::kIconExclamation, "");
  if (answer == platform::kNo) platform::end_program(1);
  return answer != platform::kCancel;
}

int open_asking(const std::string& path, file_mode mode, Opening how) {
  const std::string p = unquoted(path);
  for (;;) {
    FileError e;
    int number = open_raw(p, mode, &e, how);
    if (number != 0) return number;
    if (!retry_opening(e, p, mode)) return 0;
  }
}

}  // namespace

int open_file_raw(const std::string& path, file_mode mode, FileError* error, bool replace_whole) {
  return open_raw(path, mode, error, replace_whole ? Opening::replace_whole : Opening::plain);
}

std::string unquoted_path(const std::string& path) { return unquoted(path); }

int open_file(const std::string& path, file_mode mode, bool replace_whole) {
  return open_asking(path, mode, replace_whole ? Opening::replace_whole : Opening::plain);
}

int open_own_file(const std::string& path, file_mode mode) { return open_asking(path, mode, Opening::own); }

int open_numbered_file(const std::string& stem, const std::string& extension, std::string& path) {
  for (;;) {
    FileError e;
    for (long n = 0;; ++n) {
      path = stem + "." + std::to_string(n) + extension;
      const int number = open_raw(path, file_mode_output, &e, Opening::numbered);
      if (number != 0) return number;
      if (e.number != EEXIST) break;
    }
    if (!retry_opening(e, path, file_mode_output)) return 0;
  }
}

std::string read_line(int file, FileError* error) {
  OpenFile* f = find(file);
  if (!f || f->mode != file_mode_input) {
    set_error(error, EBADF);
    return {};
  }
  std::string line;
  errno = 0;
  int c = std::getc(f->stream);
  if (c == EOF) {
    set_error(error, std::ferror(f->stream) ? (errno ? errno : EIO) : ENODATA);
    return {};
  }
  for (; c != EOF; c = std::getc(f->stream)) {
    if (c == '\n') break;
    if (c == '\r') {
      int next = std::getc(f->stream);
      if (next != '\n' && next != EOF) std::ungetc(next, f->stream);
      break;
    }
    line += static_cast<char>(c);
  }
  // A read that failed within the line leaves only its beginning: no line.
  if (std::ferror(f->stream)) {
    set_error(error, errno ? errno : EIO);
    return {};
  }
  return line;
}

bool end_of_file(int file) {
  OpenFile* f = find(file);
  if (!f || f->mode != file_mode_input) return true;
  int c = std::getc(f->stream);
  if (c == EOF) return true;
  std::ungetc(c, f->stream);
  return false;
}

bool read_failed(int file) {
  OpenFile* f = find(file);
  return f && f->mode == file_mode_input && std::ferror(f->stream);
}

bool print_line_raw(int file, const std::string& text, bool line_end, FileError* error) {
  OpenFile* f = find(file);
  if (!f || f->mode == file_mode_input) {
    set_error(error, EBADF);
    return false;
  }
  if (f->name_lost || clock_ms() >= f->next_name_check_ms) {
    f->next_name_check_ms = clock_ms() + kNameCheckMs;
    if (name_lost(*f)) {
      set_name_lost(error, *f);
      return false;
    }
  }
  const std::string bytes = line_end ? text + "\r\n" : text;
  errno = 0;
  if (std::fwrite(bytes.data(), 1, bytes.size(), f->stream) != bytes.size() ||
      (!f->buffered && std::fflush(f->stream) != 0)) {
    set_error(error, errno ? errno : EIO);
    std::clearerr(f->stream);
    return false;
  }
  return true;
}

void print_line(int file, const std::string& text, bool line_end) {
  FileError e;
  while (!print_line_raw(file, text, line_end, &e)) {
    const std::string box = error_line(e) + "Unable to print to file number " + int_text(file);
    if (platform::message_box(box, platform::kRetryCancel | platform::kIconExclamation, "") != platform::kRetry)
      platform::end_program(1);
  }
}

namespace {
bool close_with(int file, bool keep, FileError* error) {
  auto it = open_files().find(file);
  if (it == open_files().end()) return true;
  platform::unregister_closer(it->second.get());
  const bool lost = keep && name_lost(*it->second);
  if (lost) set_name_lost(error, *it->second);
  errno = 0;
  const bool ok = finish(*it->second, keep && !lost);
  if (!ok && !lost) set_error(error, errno ? errno : EIO);
  open_files().erase(it);
  return ok && !lost;
}
}  // namespace

bool print_data_line(int file, const std::string& text, bool line_end, FileError& error) {
  if (print_line_raw(file, text, line_end, &error)) return true;
  if (error.name_lost) return false;
  print_line(file, text, line_end);  // the retry box of a failed write
  return true;
}

void watch_file_name(int file) {
  if (OpenFile* f = find(file); f && f->mode != file_mode_input) f->watch_name = true;
}

void buffer_lines(int file) {
  constexpr size_t kBufferBytes = 64 * 1024;
  OpenFile* f = find(file);
  if (!f || f->mode == file_mode_input || f->buffered) return;
  // The stream's own buffer was given up for none; it gets one of its own.
  f->buffer.resize(kBufferBytes);
  f->buffered = std::setvbuf(f->stream, f->buffer.data(), _IOFBF, f->buffer.size()) == 0;
}

bool flush_file(int file) {
  OpenFile* f = find(file);
  return f && std::fflush(f->stream) == 0;
}

bool close_file(int file, FileError* error) { return close_with(file, true, error); }
void discard_file(int file) { close_with(file, false, nullptr); }

bool delete_file(const std::string& path, FileError* error) {
  const int err = platform::remove_file(path);
  if (err != 0) set_error(error, err);
  return err == 0;
}

std::string choose_file(file_mode mode, const std::string& filters, const std::string& initial_dir,
                        const std::string& default_name, std::string& error_text, const std::string& title) {
  if (!open_flags(mode)) platform::end_program(1);
  error_text.clear();
  const char* default_title = mode == file_mode_input ? "Read File" : mode == file_mode_output ? "Write File"
                                                                                                 : "Append File";
  std::vector<std::string> parts(21);
  const int n = split_text(filters, std::string(1, '\0'), parts);
  platform::FileDialogRequest r;
  r.save = mode != file_mode_input;
  r.title = title.empty() ? default_title : title;
  r.initial_dir = initial_dir;
  r.initial_name = default_name;
  for (int i = 0; i + 1 < n; i += 2) r.filter += parts[i] + "|" + parts[i + 1] + "|";
  r.filter += "All Files|*.*";
  if (n >= 2) {
    // The first pattern's text after its first "*" (or "?"): ".csv" of "name.*.csv".
    const std::string& pattern = parts[1];
    size_t cut = pattern.find('*');
    if (cut == std::string::npos) cut = pattern.find('?');
    std::string ext = cut == std::string::npos ? pattern : pattern.substr(cut + 1);
    if (!ext.empty() && ext.front() == '.') ext.erase(0, 1);
    if (ext.find_first_of("*?") == std::string::npos) r.default_ext = ext;
  }
  return platform::file_dialog(r);
}

bool run_and_wait(const std::string& program, const std::vector<std::string>& args, int window_style) {
  (void)window_style;
  std::string joined;
  for (const auto& a : args) joined += " " + a;
  debug_trace(date_time_text(QDateTime::currentDateTime(), "T") + ":" + program + joined, false);
  std::error_code ec;
  if (!std::filesystem::is_regular_file(program, ec)) {
    platform::message_box("Can't find \"" + program + "\"", platform::kOkOnly, "");
    return false;
  }
  // A bare name is the file in the current folder that was found above, never
  // a program of the same name on the search path.
  const std::string start = program.find('/') == std::string::npos ? "./" + program : program;
  if (!platform::run_and_wait(start, args).started) {
    platform::message_box("Unable to run \"" + program + "\"", platform::kOkOnly, "");
    return false;
  }
  return true;
}

std::string append_log(const std::string& path, const std::string& text) {
  const std::string stamp = date_time_text(QDateTime::currentDateTime(), "T");
  const std::string entry =
      text.find("\r\n") == std::string::npos ? stamp + " " + text : "#********* " + stamp + "\r\n" + text;
  int file = open_file(path, file_mode_append);
  if (file == 0) return "Error logging data to " + path + "\r\n";
  print_line(file, entry, true);
  close_file(file);
  return {};
}

void debug_trace(const std::string& text, bool no_stamp) {
  std::string line = no_stamp ? text : date_time_text(QDateTime::currentDateTime(), "T") + " " + text;
  (void)line;
}

}  // namespace library
