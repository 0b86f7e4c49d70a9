/*
 * Runs the communication settings through a load from the settings store and through their
 * setters, then compares the store with what the getters return. A load also writes: a refused
 * stored value is replaced by its default, while an accepted one stays as it was typed. The values
 * in memory are held outside the fixture, so they carry over from one load or setter to the next.
 */
#include "link/szelm.h"

#include <gtest/gtest.h>

#include "platform/settings_store.h"
#include "tests/support/temp_env.h"

namespace {

using namespace zlink;

class LinkSettings : public zelm_test::TempEnv {
 protected:
  std::string stored(const char* key) {
    // The fallback text tells a key that was never written from one stored with an empty value.
    return platform::store::get(kSettingsApp, kCommSection, key).value_or("<absent>");
  }
  void store(const char* key, const char* value) { platform::store::set(kSettingsApp, kCommSection, key, value); }
};

TEST_F(LinkSettings, LoadReplacesRefusedStoredValuesByDefaults) {
  struct Case {
    const char* key;
    const char* value;
    const char* loaded;
  } cases[] = {
      {"Baud", "9600.5", "38400"},
      {"Baud", "1e4", "38400"},
      {"Baud", "256001", "38400"},
      {"Baud", " 9600", "38400"},
      {"Baud", "+9600", "+9600"},
      {"Baud", "300", "300"},
      {"Baud", "256000", "256000"},
      {"Baud", "99999999999", "38400"},
      {"Port Number", "0", "1"},
      {"Port Number", "256", "1"},
      {"Port Number", "abc", "1"},
      {"Port Number", "255", "255"},
      {"Parity-Bits", "N,8", "n,8"},
      {"Parity-Bits", "n,8 ", "n,8"},
      {"Parity-Bits", ",8o", "n,8"},
      {"Parity-Bits", "e,7", "e,7"},
      {"ID", "AB", "A"},
      {"ID", "1", "A"},
      {"ID", "", "A"},
      {"ID", "z", "z"},
  };
  // The store is not cleared between rows, so the last row of a key decides what the getters
  // return below: "z", "e,7" and 255.
  for (const Case& c : cases) {
    store(c.key, c.value);
    load_comm_settings();
    EXPECT_EQ(stored(c.key), c.loaded) << c.key << "=" << c.value;
  }
  EXPECT_EQ(unit_id(), "z");
  EXPECT_EQ(parity_bits(), "e,7");
  EXPECT_EQ(port_number(), 255);
}

TEST_F(LinkSettings, EmptyStoreLoadsAndStoresTheDefaults) {
  load_comm_settings();
  EXPECT_EQ(stored("Port Number"), "1");
  EXPECT_EQ(stored("Baud"), "38400");
  EXPECT_EQ(stored("Parity-Bits"), "n,8");
  EXPECT_EQ(stored("ID"), "A");
}

TEST_F(LinkSettings, RefusedValueKeepsMemoryAndStore) {
  ASSERT_TRUE(set_baud("+9600"));
  EXPECT_EQ(baud_text(), "+9600");
  EXPECT_EQ(baud_value(), 9600);
  EXPECT_FALSE(set_baud("abc"));
  EXPECT_FALSE(set_baud(""));
  EXPECT_EQ(baud_text(), "+9600");
  EXPECT_EQ(stored("Baud"), "+9600");
  EXPECT_FALSE(set_port_number(0));
  // "[" comes right after "Z" in ASCII, so a check that took everything from "A" to "z" would let
  // it through.
  EXPECT_FALSE(set_unit_id("["));
  EXPECT_FALSE(set_parity_bits("n,8o"));
  set_link_open(true);
  EXPECT_TRUE(link_open());
  set_link_open(false);
}

}  // namespace
