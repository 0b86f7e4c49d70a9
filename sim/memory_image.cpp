/*
 * Builds the image in layers, later ones overwriting earlier ones: a pattern derived from the
 * address everywhere, a repeating banner from 0x8000 up, 0xFF over 0x0D00 to 0x0FFF, and last the
 * two span tables. The tables must come after the 0xFF fill because they lie inside it.
 */
#include "sim/memory_image.h"

#include <bit>
#include <string_view>

namespace sim {

namespace {

void put(MemoryImage& m, size_t& at, std::uint32_t value, int bytes, bool lsb_first) {
  for (int i = 0; i < bytes; ++i) {
    int shift = lsb_first ? 8 * i : 8 * (bytes - 1 - i);
    m[at++] = static_cast<std::uint8_t>(value >> shift);
  }
}

// One span table, "fsfsfsb": 0 V at A/D 0, +10 V at +32000, -10 V at
// -32000, TMC 0.
void put_span_table(MemoryImage& m, size_t at, bool lsb_first) {
  put(m, at, std::bit_cast<std::uint32_t>(0.0f), 4, lsb_first);
  put(m, at, 0, 2, lsb_first);
  put(m, at, std::bit_cast<std::uint32_t>(10.0f), 4, lsb_first);
  put(m, at, 32000, 2, lsb_first);
  put(m, at, std::bit_cast<std::uint32_t>(-10.0f), 4, lsb_first);
  // The cast wraps -32000 to 33536 (0x8300), so the two bytes are 83 00, or 00 83 with the least
  // significant first.
  put(m, at, static_cast<std::uint16_t>(-32000), 2, lsb_first);
  put(m, at, 0, 1, lsb_first);
}

}  // namespace

MemoryImage make_memory_image(bool lsb_first) {
  MemoryImage m{};
  for (size_t a = 0; a < m.size(); ++a) m[a] = static_cast<std::uint8_t>((a * 7 + (a >> 8)) & 0xFF);
  constexpr std::string_view banner = "Model Zelm firmware image ";
  for (size_t a = 0x8000; a < m.size(); ++a) m[a] = static_cast<std::uint8_t>(banner[(a - 0x8000) % banner.size()]);
  for (size_t a = 0x0D00; a < 0x1000; ++a) m[a] = 0xFF;  // erased EEPROM
  put_span_table(m, span_table_address(0), lsb_first);
  put_span_table(m, span_table_address(1), lsb_first);
  return m;
}

}  // namespace sim
