#pragma once
// The least reply wait, in seconds, that fixtures not about time-outs set
// (zlink::set_least_reply_wait), so that a slow answer on a loaded machine
// is still an answer. The simulator's fixtures reset it in their TearDown.

#include "link/profile.h"

namespace zelm_test {

inline constexpr double kGenerousReplyWait = 3.0;

}  // namespace zelm_test
