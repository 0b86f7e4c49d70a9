#include "platform/settings_store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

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

// Escapes backslash, control characters and the characters in `special`.
std::string escape(const std::string& s, const std::string& special) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20 || c == 0x7f || special.find(static_cast<char>(c)) != std::string::npos) {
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

// Reads an escaped text from `s` at `pos` up to an unescaped `stop` (or the
// end when stop is 0). Returns false on a malformed escape or a missing stop.
bool unescape(const std::string& s, size_t& pos, char stop, std::string& out) {
  while (pos < s.size()) {
    char c = s[pos];
    if (stop && c == stop) return true;
    if (c != '\\') {
      out += c;
      ++pos;
      continue;
    }
    if (pos + 1 >= s.size()) return false;
    char e = s[pos + 1];
    pos += 2;
    switch (e) {
      case '\\': out += '\\'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case 'x': {
        if (pos + 2 > s.size()) return false;
        int hi = hex_value(s[pos]), lo = hex_value(s[pos + 1]);
        if (hi < 0 || lo < 0) return false;
        out += static_cast<char>(hi * 16 + lo);
        pos += 2;
        break;
      }
      default: return false;
    }
  }
  return stop == 0;
}

Section* find_section(Document& doc, const std::string& name) {
  for (auto& s : doc)
    if (same_name(s.name, name)) return &s;
  return nullptr;
}

Entry* find_entry(Section& sec, const std::string& key) {
  for (auto& e : sec.entries)
    if (same_name(e.first, key)) return &e;
  return nullptr;
}

void put(Document& doc, const std::string& section, const std::string& key, const std::string& value) {
  Section* sec = find_section(doc, section);
  if (!sec) {
    doc.push_back({section, {}});
    sec = &doc.back();
  }
  if (Entry* e = find_entry(*sec, key)) {
    e->second = value;
  } else {
    sec->entries.emplace_back(key, value);
  }
}

}  // namespace

Document parse(const std::string& text) {
  Document doc;
  std::string section;
  bool in_section = false;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      std::string name;
      size_t pos = 1;
      if (unescape(line, pos, ']', name) && pos == line.size() - 1) {
        section = name;
        in_section = true;
        if (!find_section(doc, section)) doc.push_back({section, {}});
      } else {
        in_section = false;  // an unreadable header: skip its lines too
      }
      continue;
    }
    if (!in_section) continue;
    std::string key, value;
    size_t pos = 0;
    if (!unescape(line, pos, '=', key)) continue;
    ++pos;
    if (!unescape(line, pos, 0, value)) continue;
    Section* sec = find_section(doc, section);
    if (!find_entry(*sec, key)) sec->entries.emplace_back(key, value);
  }
  return doc;
}

std::string render(const Document& doc) {
  std::string out = "; Zelm Series settings store\n";
  for (const auto& s : doc) {
    if (s.entries.empty()) continue;
    out += "[" + escape(s.name, "]") + "]\n";
    for (const auto& e : s.entries) {
      std::string key = escape(e.first, "=");
      if (!key.empty() && (key[0] == '[' || key[0] == ';')) key = escape(key.substr(0, 1), "[;") + key.substr(1);
      out += key + "=" + escape(e.second, "") + "\n";
    }
  }
  return out;
}

namespace {

std::string read_all(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return {};
  std::ostringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

Document load(const std::string& app) { return parse(read_all(file_of(app))); }

bool make_folder(const std::string& path) {
  std::string cur;
  for (size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || (path[i] == '/' && i > 0)) {
      cur = path.substr(0, i);
      if (::mkdir(cur.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
  }
  return true;
}

bool write_atomically(const std::string& path, const std::string& text) {
  static std::atomic<unsigned> counter{0};
  std::string tmp = path + ".tmp." + std::to_string(::getpid()) + "." + std::to_string(counter++);
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ::close(fd);
      ::unlink(tmp.c_str());
      return false;
    }
    done += static_cast<size_t>(n);
  }
  if (::fsync(fd) != 0 || ::close(fd) != 0 || ::rename(tmp.c_str(), path.c_str()) != 0) {
    ::unlink(tmp.c_str());
    return false;
  }
  return true;
}

// Reads, changes and replaces one application's file under its lock.
template <typename Change>
bool modify(const std::string& app, Change change) {
  if (!make_folder(folder())) return false;
  std::string path = file_of(app);
  int lock = ::open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (lock < 0) return false;
  while (::flock(lock, LOCK_EX) != 0 && errno == EINTR) {
  }
  Document doc = parse(read_all(path));
  bool changed = change(doc);
  bool ok = !changed || write_atomically(path, render(doc));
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
  return modify(app, [&](Document& doc) {
    put(doc, section, key, value);
    return true;
  });
}

bool delete_value(const std::string& app, const std::string& section, const std::string& key) {
  return modify(app, [&](Document& doc) {
    Section* sec = find_section(doc, section);
    if (!sec) return false;
    for (auto it = sec->entries.begin(); it != sec->entries.end(); ++it) {
      if (same_name(it->first, key)) {
        sec->entries.erase(it);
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
    for (auto it = doc.begin(); it != doc.end(); ++it) {
      if (same_name(it->name, section)) {
        doc.erase(it);
        return true;
      }
    }
    return false;
  });
}

std::vector<std::string> list_sections(const std::string& app) {
  std::vector<std::string> out;
  for (const auto& s : load(app))
    if (!s.entries.empty()) out.push_back(s.name);
  return out;
}

}  // namespace platform::store
