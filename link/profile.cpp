#include "link/profile.h"

#include "library/hexstr.h"

namespace zlink {

namespace {

constexpr ProfileTraits kShared = {"\n", 0.1, '"', true, true, 0.04f, "A1+", 0.2f, true};
constexpr ProfileTraits kMemgrab = {"\r\n", 0.0, '\'', false, false, 0.5f, "1+", 0.5f, false};

LinkProfile g_profile = LinkProfile::shared;
double g_least_reply_wait = 0;
ProfileTraits g_traits = kShared;  // the chosen profile, its floor raised

void choose_traits() {
  g_traits = g_profile == LinkProfile::memgrab ? kMemgrab : kShared;
  if (g_traits.exchange_floor < g_least_reply_wait) g_traits.exchange_floor = g_least_reply_wait;
}

}  // namespace

void set_least_reply_wait(double seconds) {
  g_least_reply_wait = seconds > 0 ? seconds : 0;
  choose_traits();
}

void set_link_profile(LinkProfile p) {
  g_profile = p;
  choose_traits();
  // The older build's hex conversions name a bad number in their own words.
  library::set_older_hex_messages(p == LinkProfile::memgrab);
}

LinkProfile link_profile() { return g_profile; }

const ProfileTraits& profile() { return g_traits; }

}  // namespace zlink
