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
#include <unordered_map>
#include <unordered_set>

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

std::string folded(const std::string& name) {
  std::string out = name;
  for (char& c : out) c = fold(c);
  return out;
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
  // The folded names seen so far, so that each line is looked up in constant
  // time: the sections by name, and the keys of each section.
  std::unordered_map<std::string, size_t> section_at;
  std::vector<std::unordered_set<std::string>> keys_of;
  for (size_t n = 0; n < lines.size(); ++n) {
    const std::string& raw = lines[n];
    if (n == 0 && raw == kHeading) continue;
    const std::string line = trimmed(raw);
    if (line.empty()) continue;
    if (line[0] == '[') {
      std::optional<std::string> name = header_name(line);
      auto known = name ? section_at.find(folded(*name)) : section_at.end();
      if (known != section_at.end()) {
        current = known->second;
        continue;
      }
      current = doc.sections.size();
      if (name) section_at.emplace(folded(*name), current);
      doc.sections.push_back(name ? Section{*name, {}, {}, std::nullopt} : Section{"", {}, {}, raw});
      keys_of.emplace_back();
      continue;
    }
    Section* sec = current == none ? nullptr : &doc.sections[current];
    std::optional<Entry> e;
    if (sec && !sec->unreadable_header && line[0] != ';') e = entry_of(line);
    if (e && keys_of[current].insert(folded(e->first)).second) {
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

// What tells one state of a file from another: a rewrite in place changes
// its size or times, a replacement (the store's own writes) its identity.
struct FileState {
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{}, changed{};
  bool operator==(const FileState& o) const {
    return exists == o.exists && device == o.device && inode == o.inode && size == o.size &&
           modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec &&
           changed.tv_sec == o.changed.tv_sec && changed.tv_nsec == o.changed.tv_nsec;
  }
};

// The state of the file; nothing, with errno set, when it cannot be told.
std::optional<FileState> observe(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) return FileState{true, st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
  if (errno == ENOENT || errno == ENOTDIR) return FileState{};
  return std::nullopt;
}

// As observe, with the reason recorded when the state cannot be told.
std::optional<FileState> state_of(const std::string& path) {
  std::optional<FileState> s = observe(path);
  if (!s) failed("read", path, errno);
  return s;
}

// A file changed within this time of being read may change again with the
// same state (file times have the grain of the kernel's clock tick).
constexpr long long kRecentNs = 100'000'000;

bool recently_changed(const FileState& s) {
  if (!s.exists) return false;
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  const long long age = (now.tv_sec - s.modified.tv_sec) * 1'000'000'000LL + (now.tv_nsec - s.modified.tv_nsec);
  return age < kRecentNs;
}

// One application's file as last read: its parsed document, the state the
// file had, and, while that state is too recent to tell a same-size rewrite
// from it, the text itself. `index` finds sections and keys by folded name;
// it is built on the first look-up after a read or a change.
struct Cached {
  FileState state;
  std::optional<std::string> recent_text;
  Document doc;
  struct Index {
    std::unordered_map<std::string, size_t> sections;
    std::vector<std::unordered_map<std::string, size_t>> keys;
  };
  std::optional<Index> index;

  void take(FileState s, std::string text, Document d) {
    state = s;
    recent_text = recently_changed(s) ? std::optional<std::string>(std::move(text)) : std::nullopt;
    doc = std::move(d);
    index.reset();
  }
  const Index& indexed() {
    if (index) return *index;
    index.emplace();
    index->keys.resize(doc.sections.size());
    for (size_t i = 0; i < doc.sections.size(); ++i) {
      const Section& sec = doc.sections[i];
      if (sec.unreadable_header) continue;
      index->sections.emplace(folded(sec.name), i);
      for (size_t k = 0; k < sec.entries.size(); ++k) index->keys[i].emplace(folded(sec.entries[k].first), k);
    }
    return *index;
  }
  const Section* section(const std::string& name) {
    const Index& ix = indexed();
    auto s = ix.sections.find(folded(name));
    return s == ix.sections.end() ? nullptr : &doc.sections[s->second];
  }
  const std::string* value(const std::string& section_name, const std::string& key) {
    const Index& ix = indexed();
    auto s = ix.sections.find(folded(section_name));
    if (s == ix.sections.end()) return nullptr;
    auto k = ix.keys[s->second].find(folded(key));
    return k == ix.keys[s->second].end() ? nullptr : &doc.sections[s->second].entries[k->second].second;
  }
};

// The cached files by path, under cache_mutex(). Never destroyed, so that a
// setting saved while the program ends still finds them.
std::mutex& cache_mutex() {
  static auto* mutex = new std::mutex;
  return *mutex;
}
std::unordered_map<std::string, Cached>& cache() {
  static auto* files = new std::unordered_map<std::string, Cached>;
  return *files;
}

// The application's file as it stands, read and parsed again only when its
// state differs from the one last read (or is too recent to judge by);
// nothing, with the reason recorded, when it cannot be read. Called under
// cache_mutex().
Cached* current(const std::string& path) {
  std::optional<FileState> now = state_of(path);
  auto known = cache().find(path);
  if (now && known != cache().end() && known->second.state == *now && !known->second.recent_text) return &known->second;
  std::optional<std::string> text;
  if (now) text = now->exists ? read_all(path) : std::string();
  if (!text) {
    if (known != cache().end()) cache().erase(known);
    return nullptr;
  }
  Cached& c = cache()[path];
  if (c.state == *now && c.recent_text == *text) {
    c.take(*now, std::move(*text), std::move(c.doc));
  } else {
    Document doc = parse(*text);
    c.take(*now, std::move(*text), std::move(doc));
  }
  return &c;
}

// Runs `look` on the application's cached file, or gives `none` when it
// cannot be read.
template <typename Look, typename Result>
Result look_up(const std::string& app, Look look, Result none) {
  error_text.clear();
  std::lock_guard<std::mutex> guard(cache_mutex());
  Cached* c = current(file_of(app));
  return c ? look(*c) : none;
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
  // Created afresh, never through a link or into a file planted under its name.
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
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

// Whether a change leaves the document as its written text reads back. A
// set only adds or replaces values, so it does; a deletion may uncover a
// kept repeat of a key, which the written text then reads as a value.
enum class ReadBack { same, parse_again };

// Applies the change to the cached file and writes it; a file whose write
// failed is read again by the next call.
template <typename Change>
bool change_cached(const std::string& path, Cached& c, Change change, ReadBack read_back) {
  if (!change(c.doc)) return true;
  c.index.reset();
  std::string text = render(c.doc);
  if (!write_atomically(path, text)) {
    cache().erase(path);
    return false;
  }
  if (std::optional<FileState> written = observe(path))
    c.take(*written, text, read_back == ReadBack::same ? std::move(c.doc) : parse(text));
  else
    cache().erase(path);
  return true;
}

// Reads, changes and replaces one application's file under its lock; a
// file that cannot be read is left as it is.
template <typename Change>
bool modify(const std::string& app, Change change, ReadBack read_back = ReadBack::parse_again) {
  error_text.clear();
  if (!make_folder(folder())) return false;
  std::string path = file_of(app);
  int lock = ::open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (lock < 0) return failed("lock", path, errno);
  while (::flock(lock, LOCK_EX) != 0 && errno == EINTR) {
  }
  bool ok = false;
  {
    std::lock_guard<std::mutex> guard(cache_mutex());
    if (Cached* c = current(path)) ok = change_cached(path, *c, change, read_back);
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
  return look_up(
      app,
      [&](Cached& c) {
        const std::string* v = c.value(section, key);
        return v ? std::optional<std::string>(*v) : std::nullopt;
      },
      std::optional<std::string>());
}

std::string get(const std::string& app, const std::string& section, const std::string& key,
                const std::string& fallback) {
  return get(app, section, key).value_or(fallback);
}

bool set(const std::string& app, const std::string& section, const std::string& key, const std::string& value) {
  return modify(app, [&](Document& doc) { return put(doc, section, key, value); }, ReadBack::same);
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
  return look_up(
      app,
      [&](Cached& c) {
        const Section* sec = c.section(section);
        return sec ? sec->entries : std::vector<Entry>{};
      },
      std::vector<Entry>{});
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
  return look_up(
      app,
      [](Cached& c) {
        std::vector<std::string> out;
        for (const auto& s : c.doc.sections)
          if (!s.unreadable_header && !s.entries.empty()) out.push_back(s.name);
        return out;
      },
      std::vector<std::string>{});
}

const std::string& last_error() { return error_text; }

}  // namespace platform::store
