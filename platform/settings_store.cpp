#include "platform/settings_store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>

namespace platform::store {

namespace {

char fold(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool same_name(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (fold(a[i]) != fold(b[i])) return false;
  return true;
}

const char* hex_digits = "0123456789ABCDEF";

// The first line of every file the store writes; not a line of the user's.
const char* const kHeading = "; Zelm Series settings store";

bool is_blank(char c) { return c == ' ' || c == '\t'; }

std::string trimmed(const std::string& s) {
  size_t first = 0, last = s.size();
  while (first < last && is_blank(s[first])) ++first;
  while (last > first && is_blank(s[last - 1])) --last;
  return s.substr(first, last - first);
}

// Escapes backslash, control characters and the characters in `special`,
// and a leading and a trailing blank, which the reader would trim.
std::string escape(const std::string& s, const std::string& special) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    const bool edge_blank = c == ' ' && (i == 0 || i + 1 == s.size());
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20 || c == 0x7f || edge_blank || special.find(static_cast<char>(c)) != std::string::npos) {
      out += "\\x";
      out += hex_digits[c >> 4];
      out += hex_digits[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The store's escape at `pos` (a "\"): its length and the character it
// stands for, or length 0 when the "\" begins none and is a backslash.
std::pair<size_t, char> escape_at(const std::string& s, size_t pos) {
  if (pos + 1 >= s.size()) return {0, '\\'};
  switch (s[pos + 1]) {
    case '\\': return {2, '\\'};
    case 'n': return {2, '\n'};
    case 'r': return {2, '\r'};
    case 't': return {2, '\t'};
    case 'x': {
      if (pos + 3 >= s.size()) return {0, '\\'};
      int hi = hex_value(s[pos + 2]), lo = hex_value(s[pos + 3]);
      if (hi < 0 || lo < 0) return {0, '\\'};
      return {4, static_cast<char>(hi * 16 + lo)};
    }
    default: return {0, '\\'};
  }
}

// The text of `s` from `pos` up to the first unescaped `stop` (or the end
// when stop is 0); `pos` ends on the stop, or at the end.
std::string unescape(const std::string& s, size_t& pos, char stop) {
  std::string out;
  while (pos < s.size() && !(stop && s[pos] == stop)) {
    if (s[pos] != '\\') {
      out += s[pos++];
      continue;
    }
    auto [length, c] = escape_at(s, pos);
    out += c;
    pos += length ? length : 1;
  }
  return out;
}

// The name of a header line (trimmed), or nothing when it cannot be read.
std::optional<std::string> header_name(const std::string& line) {
  size_t pos = 1;
  std::string name = unescape(line, pos, ']');
  if (pos != line.size() - 1) return std::nullopt;
  return name;
}

// The key and value of a value line (trimmed), or nothing without "=".
std::optional<Entry> entry_of(const std::string& line) {
  size_t pos = 0;
  unescape(line, pos, '=');
  if (pos == line.size()) return std::nullopt;
  std::string key_text = trimmed(line.substr(0, pos));
  std::string value_text = trimmed(line.substr(pos + 1));
  size_t k = 0, v = 0;
  return Entry{unescape(key_text, k, 0), unescape(value_text, v, 0)};
}

// The lines of a file, ended by CR LF, LF or CR.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\n' && text[i] != '\r') continue;
    lines.push_back(text.substr(start, i - start));
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

Section* find_section(Document& doc, const std::string& name) {
  for (auto& s : doc.sections)
    if (!s.unreadable_header && same_name(s.name, name)) return &s;
  return nullptr;
}

Entry* find_entry(Section& sec, const std::string& key) {
  for (auto& e : sec.entries)
    if (same_name(e.first, key)) return &e;
  return nullptr;
}

// The kept line that the reader would take for a value of `key` once the
// value is gone (a hand-typed repeat of it), if there is one.
const KeptLine* repeat_of(const Section& sec, const std::string& key) {
  for (const auto& k : sec.kept) {
    const std::string line = trimmed(k.text);
    if (line.empty() || line[0] == ';') continue;
    std::optional<Entry> e = entry_of(line);
    if (e && same_name(e->first, key)) return &k;
  }
  return nullptr;
}

// Stores the value; false when it was stored exactly so already.
bool put(Document& doc, const std::string& section, const std::string& key, const std::string& value) {
  Section* sec = find_section(doc, section);
  if (!sec) {
    doc.sections.push_back({section, {}, {}, std::nullopt});
    sec = &doc.sections.back();
  }
  if (Entry* e = find_entry(*sec, key)) {
    if (e->second == value) return false;
    e->second = value;
    return true;
  }
  // A new value goes before a repeat of its key, so that it is the one read.
  const KeptLine* repeat = repeat_of(*sec, key);
  if (!repeat) {
    sec->entries.emplace_back(key, value);
    return true;
  }
  const size_t at = repeat->after;
  sec->entries.insert(sec->entries.begin() + static_cast<std::ptrdiff_t>(at), {key, value});
  for (auto& k : sec->kept)
    if (k.after >= at) ++k.after;
  return true;
}

void erase_entry(Section& sec, size_t index) {
  sec.entries.erase(sec.entries.begin() + static_cast<std::ptrdiff_t>(index));
  for (auto& k : sec.kept)
    if (k.after > index) --k.after;
}

}  // namespace

Document parse(const std::string& text) {
  Document doc;
  const bool bom = text.rfind("\xEF\xBB\xBF", 0) == 0;
  std::vector<std::string> lines = lines_of(bom ? text.substr(3) : text);
  const size_t none = static_cast<size_t>(-1);
  size_t current = none;  // the section of the lines read, or the head
  for (size_t n = 0; n < lines.size(); ++n) {
    const std::string& raw = lines[n];
    if (n == 0 && raw == kHeading) continue;
    const std::string line = trimmed(raw);
    if (line.empty()) continue;
    if (line[0] == '[') {
      std::optional<std::string> name = header_name(line);
      Section* sec = name ? find_section(doc, *name) : nullptr;
      if (!sec) {
        doc.sections.push_back(name ? Section{*name, {}, {}, std::nullopt} : Section{"", {}, {}, raw});
        sec = &doc.sections.back();
      }
      current = static_cast<size_t>(sec - doc.sections.data());
      continue;
    }
    Section* sec = current == none ? nullptr : &doc.sections[current];
    std::optional<Entry> e;
    if (sec && !sec->unreadable_header && line[0] != ';') e = entry_of(line);
    if (e && !find_entry(*sec, e->first)) {
      sec->entries.push_back(std::move(*e));
    } else if (sec) {
      sec->kept.push_back({sec->entries.size(), raw});
    } else {
      doc.head.push_back(raw);
    }
  }
  return doc;
}

std::string render(const Document& doc) {
  std::string out = std::string(kHeading) + "\n";
  for (const auto& line : doc.head) out += line + "\n";
  // Every section is written, an empty one too: only a deletion removes one.
  for (const auto& s : doc.sections) {
    out += s.unreadable_header ? *s.unreadable_header + "\n" : "[" + escape(s.name, "]") + "]\n";
    size_t k = 0;
    for (size_t i = 0; i <= s.entries.size(); ++i) {
      for (; k < s.kept.size() && s.kept[k].after <= i; ++k) out += s.kept[k].text + "\n";
      if (i == s.entries.size()) break;
      const auto& [key, value] = s.entries[i];
      std::string written = escape(key, "=");
      if (!written.empty() && (written[0] == '[' || written[0] == ';'))
        written = escape(written.substr(0, 1), "[;") + written.substr(1);
      out += written + "=" + escape(value, "") + "\n";
    }
  }
  return out;
}

namespace {

thread_local std::string error_text;

// Records why a call failed and says it on standard error, once per reason.
bool failed(const std::string& what, const std::string& path, int err) {
  error_text = "Settings store: cannot " + what + " " + path + ": " + std::strerror(err);
  static std::mutex mutex;
  static std::set<std::string> said;
  std::lock_guard<std::mutex> guard(mutex);
  if (said.insert(error_text).second) std::fprintf(stderr, "%s\n", error_text.c_str());
  return false;
}

// The whole file: "" when it does not exist, nothing when it cannot be read.
std::optional<std::string> read_all(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return std::string();
    failed("read", path, errno);
    return std::nullopt;
  }
  std::string text;
  char buffer[8192];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      failed("read", path, errno);
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    text.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return text;
}

// The application's document; empty, with the reason recorded, when its
// file cannot be read.
Document load(const std::string& app) {
  error_text.clear();
  std::optional<std::string> text = read_all(file_of(app));
  return text ? parse(*text) : Document{};
}

bool make_folder(const std::string& path) {
  std::string cur;
  for (size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || (path[i] == '/' && i > 0)) {
      cur = path.substr(0, i);
      if (::mkdir(cur.c_str(), 0700) != 0 && errno != EEXIST) return failed("make the folder", cur, errno);
    }
  }
  return true;
}

bool write_atomically(const std::string& path, const std::string& text) {
  static std::atomic<unsigned> counter{0};
  std::string tmp = path + ".tmp." + std::to_string(::getpid()) + "." + std::to_string(counter++);
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return failed("write", tmp, errno);
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int err = n < 0 ? errno : EIO;
      ::close(fd);
      ::unlink(tmp.c_str());
      return failed("write", tmp, err);
    }
    done += static_cast<size_t>(n);
  }
  if (::fsync(fd) != 0 || ::close(fd) != 0 || ::rename(tmp.c_str(), path.c_str()) != 0) {
    const int err = errno;
    ::unlink(tmp.c_str());
    return failed("write", path, err);
  }
  return true;
}

// Reads, changes and replaces one application's file under its lock; a
// file that cannot be read is left as it is.
template <typename Change>
bool modify(const std::string& app, Change change) {
  error_text.clear();
  if (!make_folder(folder())) return false;
  std::string path = file_of(app);
  int lock = ::open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (lock < 0) return failed("lock", path, errno);
  while (::flock(lock, LOCK_EX) != 0 && errno == EINTR) {
  }
  bool ok = false;
  if (std::optional<std::string> text = read_all(path)) {
    Document doc = parse(*text);
    ok = !change(doc) || write_atomically(path, render(doc));
  }
  ::flock(lock, LOCK_UN);
  ::close(lock);
  return ok;
}

}  // namespace

std::string folder() {
  if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x) return std::string(x) + "/qel";
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : "/tmp") + "/.config/qel";
}

std::string file_of(const std::string& app) {
  // The file name is the folded application name, with anything that is not
  // plainly safe in a file name written as %HH.
  std::string name;
  for (char ch : app) {
    unsigned char c = static_cast<unsigned char>(fold(ch));
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || (c == '.' && !name.empty())) {
      name += static_cast<char>(c);
    } else {
      name += '%';
      name += hex_digits[c >> 4];
      name += hex_digits[c & 15];
    }
  }
  return folder() + "/" + name + ".ini";
}

std::optional<std::string> get(const std::string& app, const std::string& section, const std::string& key) {
  Document doc = load(app);
  Section* sec = find_section(doc, section);
  if (!sec) return std::nullopt;
  Entry* e = find_entry(*sec, key);
  if (!e) return std::nullopt;
  return e->second;
}

std::string get(const std::string& app, const std::string& section, const std::string& key,
                const std::string& fallback) {
  return get(app, section, key).value_or(fallback);
}

bool set(const std::string& app, const std::string& section, const std::string& key, const std::string& value) {
  return modify(app, [&](Document& doc) { return put(doc, section, key, value); });
}

bool delete_value(const std::string& app, const std::string& section, const std::string& key) {
  return modify(app, [&](Document& doc) {
    Section* sec = find_section(doc, section);
    if (!sec) return false;
    for (size_t i = 0; i < sec->entries.size(); ++i) {
      if (same_name(sec->entries[i].first, key)) {
        erase_entry(*sec, i);
        return true;
      }
    }
    return false;
  });
}

std::vector<Entry> list_section(const std::string& app, const std::string& section) {
  Document doc = load(app);
  Section* sec = find_section(doc, section);
  return sec ? sec->entries : std::vector<Entry>{};
}

bool delete_section(const std::string& app, const std::string& section) {
  return modify(app, [&](Document& doc) {
    Section* sec = find_section(doc, section);
    if (!sec) return false;
    // Lines kept in the section stay where they stand, under its header.
    if (sec->kept.empty()) {
      doc.sections.erase(doc.sections.begin() + (sec - doc.sections.data()));
    } else {
      sec->entries.clear();
      for (auto& k : sec->kept) k.after = 0;
    }
    return true;
  });
}

std::vector<std::string> list_sections(const std::string& app) {
  std::vector<std::string> out;
  for (const auto& s : load(app).sections)
    if (!s.unreadable_header && !s.entries.empty()) out.push_back(s.name);
  return out;
}

const std::string& last_error() { return error_text; }

}  // namespace platform::store
