#pragma once
// The per-user settings store: one text file per application under
// $XDG_CONFIG_HOME/qel/ (default ~/.config/qel/), sections of key/value texts.
//
// Application, section and key names compare without regard to case and keep
// the spelling first written; a key may hold any character; values are exact
// texts; a section lists its values in the order they were first written.
// Every write replaces the file atomically under a lock file, since several
// programs of the suite share the store. A call reads the file again only
// when it changed on disk since this program last read it (its size, times
// or identity); the parsed file stays in memory in between.
//
// The reader takes what a person would write by hand: blanks around a
// header's brackets and around "=", a byte-order mark, CR, LF or CR LF line
// ends, and a "\" that begins none of the store's escapes as a backslash.
// A line it cannot take is ignored, and kept byte for byte at its place by
// the next write. A file that exists but cannot be read is never replaced:
// reads give their defaults, writes fail, and the reason goes once to
// standard error and to last_error().

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform::store {

using Entry = std::pair<std::string, std::string>;

std::optional<std::string> get(const std::string& app, const std::string& section, const std::string& key);
std::string get(const std::string& app, const std::string& section, const std::string& key,
                const std::string& fallback);
// False when the store could not be written (the value is then not stored).
// A value already stored exactly as given writes nothing.
bool set(const std::string& app, const std::string& section, const std::string& key, const std::string& value);
bool delete_value(const std::string& app, const std::string& section, const std::string& key);
// Empty for a missing or empty section.
std::vector<Entry> list_section(const std::string& app, const std::string& section);
bool delete_section(const std::string& app, const std::string& section);
std::vector<std::string> list_sections(const std::string& app);

// Why the latest call on this thread could not read or write the store (the
// file and the reason); "" when it could.
const std::string& last_error();

// A line of the file that the reader could not take, kept after that many of
// its section's values.
struct KeptLine {
  size_t after = 0;
  std::string text;
  bool operator==(const KeptLine&) const = default;
};

// One application's file as the reader takes it: its sections in file order,
// each with its values and the lines it could not take. A header that cannot
// be read starts a block of kept lines that belongs to no section.
struct Section {
  std::string name;
  std::vector<Entry> entries;
  std::vector<KeptLine> kept;
  std::optional<std::string> unreadable_header;
  bool operator==(const Section&) const = default;
};
struct Document {
  std::vector<std::string> head;  // kept lines before the first header
  std::vector<Section> sections;
  bool operator==(const Document&) const = default;
};
// `render` writes the text that `parse` reads back to the same document,
// every kept line as it stood.
Document parse(const std::string& text);
std::string render(const Document& doc);

// The folder of the store and the file of one application.
std::string folder();
std::string file_of(const std::string& app);

}  // namespace platform::store
