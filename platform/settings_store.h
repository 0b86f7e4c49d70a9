#pragma once
// The per-user settings store: one text file per application under
// $XDG_CONFIG_HOME/qel/ (default ~/.config/qel/), sections of key/value texts.
//
// Application, section and key names compare without regard to case and keep
// the spelling first written; a key may hold any character; values are exact
// texts; a section lists its values in the order they were first written.
// Every call reads the file afresh and every write replaces it atomically
// under a lock file, since several programs of the suite share the store.
// Lines that cannot be read are skipped; the next write keeps what could be.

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
bool set(const std::string& app, const std::string& section, const std::string& key, const std::string& value);
bool delete_value(const std::string& app, const std::string& section, const std::string& key);
// Empty for a missing or empty section.
std::vector<Entry> list_section(const std::string& app, const std::string& section);
bool delete_section(const std::string& app, const std::string& section);
std::vector<std::string> list_sections(const std::string& app);

// One application's file as the reader takes it: its sections in file order,
// each with its values; lines that cannot be read are left out. `render`
// writes the text that `parse` reads back to the same document.
struct Section {
  std::string name;
  std::vector<Entry> entries;
};
using Document = std::vector<Section>;
Document parse(const std::string& text);
std::string render(const Document& doc);

// The folder of the store and the file of one application.
std::string folder();
std::string file_of(const std::string& app);

}  // namespace platform::store
