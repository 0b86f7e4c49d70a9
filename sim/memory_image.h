#pragma once
// The unit's 64 KiB memory as "mm" reads it: RAM at 0x0800, EEPROM at
// 0x0D00 (with the two analog-output span tables at 0x0D00 and 0x0D14) and
// flash from 0x8000. The content is fixed filler, so that dumps compare.

#include <array>
#include <cstdint>

namespace sim {

using MemoryImage = std::array<std::uint8_t, 0x10000>;

constexpr std::uint16_t span_table_address(int output) {
  return static_cast<std::uint16_t>(0x0D00 + 20 * output);
}

// A fresh image; span-table fields least significant byte first when
// `lsb_first` (the "+" edition).
MemoryImage make_memory_image(bool lsb_first);

}  // namespace sim
