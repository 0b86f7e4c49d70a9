/*
 * Exercises the settings store through its calls and, where exact text matters, through its file.
 * Tests that lay down a file by hand create the folder first, so that it exists before any set has
 * run. Together they fix the store's rules: names match without case, sections and entries keep
 * the order of their first writing, lines that cannot be read survive a rewrite, and a failed
 * write leaves the old file as it was. The last test forks to set two writers against each other.
 */
#include "platform/settings_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <tuple>

#include "tests/support/ordinary_user.h"
#include "tests/support/temp_env.h"

namespace {

namespace store = platform::store;
using Store = zelm_test::TempEnv;

TEST_F(Store, NamesCompareWithoutCaseAndKeepTheirFirstSpelling) {
  ASSERT_TRUE(store::set("Ostrel", "Communications", "Port Number", "3"));
  // This matches the first write in application, section and key, so "4" replaces "3" in the one
  // entry; comparing with case would leave two and fail the size check below.
  ASSERT_TRUE(store::set("OSTREL", "communications", "PORT NUMBER", "4"));
  EXPECT_EQ(store::get("ostrel", "COMMUNICATIONS", "port number", "x"), "4");
  auto entries = store::list_section("Ostrel", "Communications");
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].first, "Port Number");
  EXPECT_EQ(store::list_sections("ostrel"), std::vector<std::string>{"Communications"});
}

TEST_F(Store, AwkwardKeysAndValuesRoundTripExactly) {
  // Several pairs look like file syntax: an equals sign in a key could split the line too early, a
  // leading bracket or semicolon could pass for a header or a comment, and outer blanks could be
  // trimmed.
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
  // Read back after all are written, so that an entry that broke the file would also show in its
  // neighbours. The fallback tells a lost entry from one stored as empty.
  for (const auto& [k, v] : cases) EXPECT_EQ(store::get("App", "Sec", k, "<missing>"), v) << k;
  EXPECT_EQ(store::list_section("App", "Sec"), cases);  // insertion order
}

TEST_F(Store, SectionsListInTheOrderTheyWereFirstWritten) {
  // The fourth name finds "Alpha" already there, so five writes give four sections, and that one
  // keeps its place and spelling.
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

// A section without values is kept by every write; only its own deletion
// removes one.
TEST_F(Store, EmptySectionsStayWhenAnotherSectionIsDeleted) {
  std::filesystem::create_directories(store::folder());
  zelm_test::write_file(store::file_of("App"), "[Info]\n[Other]\nk=v\n[Keep]\nx=1\n");
  ASSERT_TRUE(store::delete_section("App", "Other"));
  ASSERT_TRUE(store::set("App", "Keep", "y", "2"));
  const std::string text = zelm_test::read_file(store::file_of("App"));
  EXPECT_NE(text.find("[Info]\n[Keep]\nx=1\ny=2\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("Other"), std::string::npos) << text;
  // [Info] is still in the file but is not listed, because it holds no value.
  EXPECT_EQ(store::list_sections("App"), std::vector<std::string>{"Keep"});
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Files as a person or a damaged disk leaves them: what each reads as, and
// the lines that cannot be read, which a later write keeps as they stand.
TEST_F(Store, HandEditedFilesReadAsMeantAndKeepEveryOtherLine) {
  using Read = std::tuple<std::string, std::string, std::string>;  // section, key, value
  // The backslash case shows how values decode: C:\new reads as C:, a line feed and ew, because \n
  // is an escape. \x needs two hex digits, so \x4 stays as typed while the \x41 after it becomes
  // A. A backslash at the end of a line stands for itself.
  struct Case {
    const char* what;
    std::string file;
    // An expected "" is used for a key that must not be found, since the check reads with "" as
    // fallback: k=v above the first header is not in S, and j=w under the broken [T is not in T.
    std::vector<Read> reads;
    std::vector<std::string> kept;
  } cases[] = {
      {"blanks around brackets and \"=\"", "  [S] \n  k  =  v w \n\tj=\t1\n", {{"S", "k", "v w"}, {"S", "j", "1"}}, {}},
      {"a hand-typed backslash", "[S]\npath=D:\\data\\bin\\\nnew=C:\\new\nhex=\\x4\\x41\n",
       {{"S", "path", "D:\\data\\bin\\"}, {"S", "new", "C:\new"}, {"S", "hex", "\\x4A"}}, {}},
      {"a byte-order mark", "\xEF\xBB\xBF[S]\r\nk=v\r\n", {{"S", "k", "v"}}, {}},
      {"CR line ends", "[S]\rk=v\rj=w\r", {{"S", "k", "v"}, {"S", "j", "w"}}, {}},
      {"mixed line ends", "[S]\r\nk=v\nj=w\rl=x", {{"S", "k", "v"}, {"S", "j", "w"}, {"S", "l", "x"}}, {}},
      {"comments and lines without \"=\"", "; my note\n[S]\nk=v\n;; old: k=u\nno equals sign\n",
       {{"S", "k", "v"}}, {"; my note", ";; old: k=u", "no equals sign"}},
      {"values before any header", "k=v\n[S]\nj=w\n", {{"S", "j", "w"}, {"S", "k", ""}}, {"k=v"}},
      {"a header that cannot be read, and its lines", "[S]\nk=v\n[T\nj=w\n[U]x\n[S]\nl=x\n",
       {{"S", "k", "v"}, {"S", "l", "x"}, {"T", "j", ""}}, {"[T", "j=w", "[U]x"}},
      {"a repeated key: the first is read", "[S]\nk=v\nK=w\n", {{"S", "k", "v"}}, {"K=w"}},
      {"damaged bytes", std::string(1, '\0') + "\x01garbage\n[S]\nk=v\n\x7F\xFF\n", {{"S", "k", "v"}},
       {std::string(1, '\0') + "\x01garbage", "\x7F\xFF"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::create_directories(store::folder());
    zelm_test::write_file(store::file_of("App"), c.file);
    auto check_reads = [&] {
      for (const auto& [section, key, value] : c.reads)
        EXPECT_EQ(store::get("App", section, key, ""), value) << section << "/" << key;
    };
    check_reads();
    ASSERT_TRUE(store::set("App", "S", "added", "1"));
    ASSERT_TRUE(store::set("App", "New", "k", "2"));
    check_reads();
    EXPECT_EQ(store::get("App", "S", "added", ""), "1");
    const std::vector<std::string> written = lines_of(zelm_test::read_file(store::file_of("App")));
    for (const std::string& line : c.kept)
      EXPECT_NE(std::find(written.begin(), written.end(), line), written.end()) << "lost: " << line;
  }
}

// Blanks at either end of a key or a value are written so that the reader,
// which trims them, gives the exact text back.
TEST_F(Store, ValuesStayExactTexts) {
  // " k " and "k" must stay two entries; if the blanks were lost, the second value would overwrite
  // the first. C:\new set by a program must come back unchanged, unlike the same text typed into
  // the file.
  const std::vector<store::Entry> cases = {{" k ", " "}, {"k", "  two  "}, {"t", "\tx\t"}, {"n", "C:\\new"}};
  for (const auto& [k, v] : cases) ASSERT_TRUE(store::set("App", "S", k, v));
  for (const auto& [k, v] : cases) EXPECT_EQ(store::get("App", "S", k, "<missing>"), v) << k;
}

// A hand-typed repeat of a key is kept; once the value before it is gone it
// is the one read, and a value written anew is read in its place again.
TEST_F(Store, ARepeatedKeyNeverHidesANewValue) {
  std::filesystem::create_directories(store::folder());
  zelm_test::write_file(store::file_of("App"), "[S]\nk=1\nk=2\n");
  // Removes the first k alone, which brings 2 to light. The second delete removes that one, so the
  // new 3 has no older line ahead of it.
  ASSERT_TRUE(store::delete_value("App", "S", "k"));
  EXPECT_EQ(store::get("App", "S", "k", ""), "2");
  ASSERT_TRUE(store::delete_value("App", "S", "k"));
  ASSERT_TRUE(store::set("App", "S", "k", "3"));
  EXPECT_EQ(store::get("App", "S", "k", ""), "3");
  EXPECT_EQ(store::list_section("App", "S"), (std::vector<store::Entry>{{"k", "3"}}));
}

TEST_F(Store, AValueStoredAlreadyWritesNothing) {
  std::filesystem::create_directories(store::folder());
  const std::string text = "[S]\nk = v\n";
  zelm_test::write_file(store::file_of("App"), text);
  EXPECT_TRUE(store::set("App", "s", "K", "v"));
  EXPECT_EQ(zelm_test::read_file(store::file_of("App")), text) << "the file was written again";
  // Values, unlike names, compare with case: V differs from v and is written.
  EXPECT_TRUE(store::set("App", "S", "k", "V"));
  EXPECT_EQ(store::get("App", "S", "k", ""), "V");
}

// A store file left unreadable (one run with sudo leaves a root-owned 0600
// file) keeps every value: writes fail and say why, reads give defaults.
TEST_F(Store, AFileThatCannotBeReadIsNeverReplaced) {
  ASSERT_TRUE(store::set("App", "S", "k", "v"));
  const std::string file = store::file_of("App");
  const std::string before = zelm_test::read_file(file);
  // Mode 0 does not stop root from reading, so the failure needs an ordinary user.
  zelm_test::as_ordinary_user(root(), [&] {
    ASSERT_EQ(::chmod(file.c_str(), 0), 0);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(store::set("App", "S", "k", "new"));
    EXPECT_FALSE(store::set("App", "S", "other", "x"));
    EXPECT_FALSE(store::delete_section("App", "S"));
    // Three writes have failed for the same reason by now, yet the message may appear just one
    // time.
    const std::string said = testing::internal::GetCapturedStderr();
    const std::string why = "Settings store: cannot read " + file + ": Permission denied";
    EXPECT_EQ(store::last_error(), why);
    EXPECT_EQ(said, why + "\n") << "said once";
    EXPECT_EQ(store::get("App", "S", "k", "default"), "default");
    ASSERT_EQ(::chmod(file.c_str(), 0600), 0);
    EXPECT_EQ(zelm_test::read_file(file), before);
    EXPECT_TRUE(store::set("App", "S", "k", "new"));
    EXPECT_EQ(store::last_error(), "");
  });
}

TEST_F(Store, TwoProcessesWritingOneSectionLoseNothing) {
  // Each side writes 40 keys of its own, so 80 entries must remain. If both processes read the
  // same state of the file and then wrote it back, the later one would drop the key the other had
  // just added.
  constexpr int kWrites = 40;
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child leaves by _exit, so it skips the fixture's TearDown and the test runner's exit work,
  // which belong to the parent.
  if (child == 0) {
    for (int i = 0; i < kWrites; ++i) store::set("App", "S", "child" + std::to_string(i), "c");
    ::_exit(0);
  }
  for (int i = 0; i < kWrites; ++i) store::set("App", "S", "parent" + std::to_string(i), "p");
  // The child must have ended before the entries are counted, or writes still to come would look
  // lost.
  int status = 0;
  ::waitpid(child, &status, 0);
  auto entries = store::list_section("App", "S");
  EXPECT_EQ(entries.size(), 2u * kWrites);
}

}  // namespace
