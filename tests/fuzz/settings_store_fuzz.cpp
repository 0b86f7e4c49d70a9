// Feeds the settings-store reader any file text: it must never crash, what
// it read must come back unchanged after being written and read again, and
// every line it could not take must stand in the written text as it was.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/settings_store.h"

namespace store = platform::store;

namespace {

// The lines of a file, ended by CR LF, LF or CR, without a leading
// byte-order mark.
std::vector<std::string> lines_of(std::string text) {
  if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
  std::vector<std::string> lines;
  std::string line;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' || text[i] == '\r') {
      lines.push_back(line);
      line.clear();
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      line += text[i];
    }
  }
  lines.push_back(line);
  return lines;
}

// Whether the reader takes the line on its own: a blank line, a header, or
// a value line under a header.
bool taken_alone(const std::string& line) {
  if (line.find_first_not_of(" \t") == std::string::npos) return true;
  store::Document alone = store::parse(line);
  if (alone.head.empty() && alone.sections.empty()) return true;  // the store's own heading
  if (alone.sections.size() == 1 && !alone.sections[0].unreadable_header) return true;
  store::Document under = store::parse("[s]\n" + line);
  return under.sections.size() == 1 && under.sections[0].kept.empty() && under.sections[0].entries.size() == 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const store::Document doc = store::parse(text);
  const std::string written = store::render(doc);
  if (!(store::parse(written) == doc)) __builtin_trap();
  const std::vector<std::string> out = lines_of(written);
  for (const std::string& line : lines_of(text)) {
    if (taken_alone(line)) continue;
    bool found = false;
    for (const std::string& w : out) found = found || w == line;
    if (!found) __builtin_trap();
  }
  return 0;
}
