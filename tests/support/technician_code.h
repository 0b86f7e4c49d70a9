#pragma once
// Technician mode for a test: stores the fingerprint of technician code n
// (0 to 4: levels 31, 30, 20, 24, 16) as the shared "Tech Mode" setting and
// loads it; `zlink::set_tech_mode("", false)` ends it.

#include <cstddef>

namespace zelm_test {

void use_technician_code(size_t n);

}  // namespace zelm_test
