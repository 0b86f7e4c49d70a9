// Feeds the settings-store reader any file text: it must never crash, and
// what it read must come back unchanged after being written and read again.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/settings_store.h"

namespace store = platform::store;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  store::Document doc = store::parse(text);
  // Sections without values are not written.
  store::Document kept;
  for (const auto& s : doc)
    if (!s.entries.empty()) kept.push_back(s);
  const store::Document again = store::parse(store::render(doc));
  if (again.size() != kept.size()) __builtin_trap();
  for (size_t i = 0; i < kept.size(); ++i)
    if (again[i].name != kept[i].name || again[i].entries != kept[i].entries) __builtin_trap();
  return 0;
}
