#include "platform/settings_store.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/temp_env.h"

namespace {

namespace store = platform::store;
using Store = zelm_test::TempEnv;

TEST_F(Store, NamesCompareWithoutCaseAndKeepTheirFirstSpelling) {
  ASSERT_TRUE(store::set("Ostrel", "Communications", "Port Number", "3"));
  ASSERT_TRUE(store::set("OSTREL", "communications", "PORT NUMBER", "4"));
  EXPECT_EQ(store::get("ostrel", "COMMUNICATIONS", "port number", "x"), "4");
  auto entries = store::list_section("Ostrel", "Communications");
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].first, "Port Number");
  EXPECT_EQ(store::list_sections("ostrel"), std::vector<std::string>{"Communications"});
}

TEST_F(Store, AwkwardKeysAndValuesRoundTripExactly) {
  const std::vector<store::Entry> cases = {
      {"Logic I/O Save", "True"},
      {"a=b", "x=y=z"},
      {"[not a section]", " leading and trailing blanks "},
      {";semi", "\"quoted\" and 'single'"},
      {"back\\slash", "C:\\data\\dir\\"},
      {"ctl", std::string("line\r\nbreak\ttab\x01\x7f\xe9", 17)},
      {"empty", ""},
  };
  for (const auto& [k, v] : cases) ASSERT_TRUE(store::set("App", "Sec", k, v));
  for (const auto& [k, v] : cases) EXPECT_EQ(store::get("App", "Sec", k, "<missing>"), v) << k;
  EXPECT_EQ(store::list_section("App", "Sec"), cases);  // insertion order
}

TEST_F(Store, SectionsListInTheOrderTheyWereFirstWritten) {
  for (const char* section : {"Zeta", "Alpha", "Mid", "alpha", "Omega"}) ASSERT_TRUE(store::set("App", section, "k", "v"));
  EXPECT_EQ(store::list_sections("App"), (std::vector<std::string>{"Zeta", "Alpha", "Mid", "Omega"}));
  store::delete_section("App", "Alpha");
  store::set("App", "ALPHA", "k", "again");  // written anew: now the last
  EXPECT_EQ(store::list_sections("App"), (std::vector<std::string>{"Zeta", "Mid", "Omega", "ALPHA"}));
}

TEST_F(Store, DeleteValueSectionAndMissingReads) {
  store::set("App", "One", "k1", "v1");
  store::set("App", "One", "k2", "v2");
  store::set("App", "Two", "k", "v");
  EXPECT_EQ(store::get("App", "None", "k", "def"), "def");
  EXPECT_FALSE(store::get("App", "One", "k3").has_value());
  store::delete_value("App", "one", "K1");
  EXPECT_EQ(store::list_section("App", "One"), (std::vector<store::Entry>{{"k2", "v2"}}));
  store::delete_section("App", "ONE");
  EXPECT_TRUE(store::list_section("App", "One").empty());
  EXPECT_EQ(store::list_sections("App"), std::vector<std::string>{"Two"});
}

TEST_F(Store, GarbageReadsAsEmptyAndTheNextWriteRepairsIt) {
  store::set("App", "S", "k", "v");  // makes the folder
  zelm_test::write_file(store::file_of("App"), std::string("\x00\x01garbage\n[unclosed\nk=v\n=\\q\n", 28));
  EXPECT_TRUE(store::list_sections("App").empty());
  EXPECT_TRUE(store::set("App", "S", "k", "fresh"));
  EXPECT_EQ(store::get("App", "S", "k", ""), "fresh");
}

TEST_F(Store, UnreadableLinesAreSkippedAndTheRestIsKept) {
  store::set("App", "S", "keep", "1");
  std::string text = zelm_test::read_file(store::file_of("App"));
  zelm_test::write_file(store::file_of("App"), text + "no equals sign\nbad=\\q\n[S]\nalso=2\n");
  store::set("App", "S", "new", "3");
  EXPECT_EQ(store::list_section("App", "S"),
            (std::vector<store::Entry>{{"keep", "1"}, {"also", "2"}, {"new", "3"}}));
}

TEST_F(Store, TwoProcessesWritingOneSectionLoseNothing) {
  constexpr int kWrites = 40;
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    for (int i = 0; i < kWrites; ++i) store::set("App", "S", "child" + std::to_string(i), "c");
    ::_exit(0);
  }
  for (int i = 0; i < kWrites; ++i) store::set("App", "S", "parent" + std::to_string(i), "p");
  int status = 0;
  ::waitpid(child, &status, 0);
  auto entries = store::list_section("App", "S");
  EXPECT_EQ(entries.size(), 2u * kWrites);
}

}  // namespace
