/*
 * Picks one fingerprint from the library's list, saves it as a setting and then has the link load
 * it.
 */
#include "tests/support/technician_code.h"

#include <sstream>
#include <string>

#include "library/fingerprint.h"
#include "library/settings.h"
#include "link/technician.h"

namespace zelm_test {

void use_technician_code(size_t n) {
  std::istringstream codes(library::tech_code_fingerprints());
  std::string fingerprint;
  // Reads n + 1 words and keeps the last, so 0 gives the first fingerprint.
  for (size_t i = 0; i <= n; ++i) codes >> fingerprint;
  library::save_setting("QEL-Shared", "Settings", "Tech Mode", fingerprint);
  zlink::load_tech_mode();
}

}  // namespace zelm_test
