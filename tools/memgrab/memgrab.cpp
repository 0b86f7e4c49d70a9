/*
 * Sets the link profile before the window is built, and returns 0 however the dump went.
 */
#include "tools/memgrab/memgrab.h"

#include "link/frm_memgrab.h"
#include "link/profile.h"

namespace tools::memgrab {

int run() {
  zlink::set_link_profile(zlink::LinkProfile::memgrab);
  zlink::frm_memgrab window(nullptr, kMemoryTimeOut, false);
  window.show_modal();
  return 0;
}

}  // namespace tools::memgrab
