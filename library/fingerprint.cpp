#include "library/fingerprint.h"

#include "library/text_values.h"
#include "library/settings.h"

namespace library {

namespace {

// P1 and P2: the CRC-32 generator polynomial and its residue constant; P3 and
// P4: four ASCII letters each, the same in every program since fingerprints
// are compared across programs and runs.
constexpr uint32_t kPolynomials[4] = {0x04C11DB7u, 0xDEBB20E3u, 0x5A454C4Du /* "ZELM" */, 0x5145534Cu /* "QESL" */};

const char* const kSharedApp = "QEL-Shared";
const char* const kSettingsSection = "Settings";
const char* const kTechModeKey = "Tech Mode";

}  // namespace

uint32_t shift_left_24(uint32_t value) { return (value & 0xFFu) << 24; }
uint32_t shift_left_1(uint32_t value) { return value << 1; }

uint32_t fingerprint_pass(const std::string& text, uint32_t start, uint32_t polynomial) {
  uint32_t r = start;
  for (char c : text) {
    r ^= shift_left_24(static_cast<unsigned char>(c));
    for (int bit = 0; bit < 8; ++bit) {
      const bool top = (r & 0x80000000u) != 0;
      r = shift_left_1(r);
      if (top) r ^= polynomial;
    }
  }
  return r;
}

std::string text_fingerprint(const std::string& text) {
  std::string out;
  for (uint32_t p : kPolynomials) out += hex8(static_cast<int32_t>(fingerprint_pass(text, 0, p)));
  return out;
}

const std::string& tech_code_fingerprints() {
  // One fingerprint per technician level, in the order of the level table.
  static const std::string list =
      "079EE0461307149A2F0B91F2BE305108 "
      "0F012B45809189EB71BBAE1EF88A2F5C "
      "688BA513F4FC3863DAD2CB0CFDD1CCC8 "
      "1ED682F61031E65230FAF8287E87A7B0 "
      "A4568452586F23821032CBD7E77FDFA0";
  return list;
}

int16_t tech_mode_level(const std::string& entered_code, bool use_stored, char delimiter,
                        const std::string& fingerprints, const std::vector<int16_t>& levels) {
  const std::string reference =
      use_stored ? get_setting(kSharedApp, kSettingsSection, kTechModeKey, "NONE") : text_fingerprint(entered_code);
  size_t n = 0;
  size_t pos = 0;
  while (pos < fingerprints.size()) {
    size_t end = fingerprints.find(delimiter, pos);
    if (end == std::string::npos) end = fingerprints.size();
    const std::string entry = fingerprints.substr(pos, end - pos);
    pos = end + 1;
    if (entry.empty()) continue;  // two delimiters in a row make no code
    if (entry == reference) {
      save_setting(kSharedApp, kSettingsSection, kTechModeKey, reference);
      return n < levels.size() ? levels[n] : 0;
    }
    ++n;
  }
  delete_setting(kSharedApp, kSettingsSection, kTechModeKey);
  return 0;
}

}  // namespace library
