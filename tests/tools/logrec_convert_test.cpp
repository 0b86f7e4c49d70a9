// The recorder's conversion of raw records into engineering units: the
// record layout, the line rule of the raw file, and the file written.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/comma_locale.h"
#include "tests/support/temp_env.h"
#include "tools/logrec/convert.h"

namespace tools::logrec {
namespace {

const ScalePair kChn1{0.001f, 0.002f};
const ScalePair kChn2{0.5f, 0.25f};

TEST(LogrecRecord, OutputLinesByLayout) {
  struct Case {
    Layout layout;
    const char* record;
    const char* line;  // nullptr: left out
  } cases[] = {
      {{true, true, true}, "00000FA0,0064,FF9C", "2.0000,0.1,-25"},
      {{false, false, true}, "8000", "-8192"},                 // -32768 x 0.25
      {{true, false, true}, "80000000,0001", "-1073741.8240,0.5"},  // a negative stamp
      {{true, false, false}, "FFFFFFFF", "-0.0005"},
      {{false, true, false}, "7FFF", "32.767"},
      {{false, true, false}, "0", "0"},
      {{false, false, false}, "0012,FFF3", ""},  // no box ticked: an empty line
      {{false, true, false}, "1,2,3", "0.001"},  // more fields than needed
      {{true, true, true}, "00000FA0,0064", nullptr},  // cut off when the output stopped
      {{true, true, true}, "", nullptr},
      {{false, true, true}, "0064,", nullptr},        // an empty field
      {{false, true, false}, "00G4", nullptr},        // not hex
      {{false, true, false}, "10000", nullptr},       // wider than 16 bits
      {{true, true, false}, "100000000,0001", nullptr},  // a stamp wider than 32 bits
      {{false, true, false}, " 064", nullptr},
  };
  for (const Case& c : cases) {
    auto line = output_line(c.record, c.layout, kChn1, kChn2);
    if (c.line == nullptr)
      EXPECT_FALSE(line) << c.record << " gave " << line.value_or("");
    else
      EXPECT_EQ(line.value_or("(left out)"), c.line) << c.record;
  }
}

TEST(LogrecRecord, ValuesInGeneralFormatWithPointWhateverTheLocale) {
  zelm_test::CommaLocale comma;
  EXPECT_EQ(output_line("7FFF,8000", {false, true, true}, {1e9f, 1e9f}, {1e-9f, 1e-9f}).value_or(""),
            "3.2767E+13,-3.2768E-05");
  EXPECT_EQ(output_line("00000FA1,0003", {true, true, false}, {0.1f, 0.1f}, kChn2).value_or(""), "2.0005,0.3");
}

TEST(LogrecRecord, ScalePairs) {
  EXPECT_EQ(parse_scale_pair("0.001,0.002").value_or(ScalePair{}).negative, 0.002f);
  EXPECT_EQ(parse_scale_pair("1E-3,-2").value_or(ScalePair{}).negative, -2.0f);
  for (const char* bad : {"", "0.1", "0.1,", "a,b", "0.1,0.2,0.3", "!E", "0,1;0", "inf,1"})
    EXPECT_FALSE(parse_scale_pair(bad)) << bad;
}

TEST(LogrecRecord, LinesEndAtCrOrCrLfAndALoneLfStays) {
  std::vector<std::string> lines;
  LineCutter cutter;
  auto take = [&](const std::string& l) { lines.push_back(l); };
  // Fed in pieces that part a CR from its LF.
  for (const char* piece : {"a\r", "\nb\r\nc\nd\r", "\r", "e"}) cutter.feed(piece, take);
  cutter.finish(take);
  EXPECT_EQ(lines, (std::vector<std::string>{"a", "b", "c\nd", "", "e"}));
}

class LogrecConversion : public zelm_test::TempEnv {};

TEST_F(LogrecConversion, WritesOneLinePerRecordAndCountsTheIncomplete) {
  const std::string raw = path("logrec0001.dat");
  const std::string bytes = "00000FA0,0064,FF9C\r00000FB4,0001,0002\r\n00000FC8,00\n01,0002\r00000FDC,00";
  zelm_test::write_file(raw, bytes);
  zelm_test::write_file(path("logrec0001.txt"), "an earlier text file");
  Conversion c = convert_data_file(raw, {true, true, true}, "0.001,0.002", "0.5,0.25");
  EXPECT_EQ(c.error, "");
  EXPECT_EQ(c.text_path, path("logrec0001.txt"));
  EXPECT_EQ(c.left_out, 2);  // the line with the lone LF, and the cut last record
  EXPECT_EQ(zelm_test::read_file(c.text_path), "2.0000,0.1,-25\r\n2.0100,0.001,1\r\n");
  EXPECT_EQ(zelm_test::read_file(raw), bytes);
  EXPECT_EQ(conversion_message(c), "Your data is in the file " + c.text_path + " (2 incomplete records left out)");
  c.left_out = 0;
  EXPECT_EQ(conversion_message(c), "Your data is in the file " + c.text_path);
}

TEST_F(LogrecConversion, ABadScaleReplyOrAMissingRawFileWritesNothing) {
  const std::string raw = path("logrec0002.dat");
  zelm_test::write_file(raw, "0064\r");
  Conversion c = convert_data_file(raw, {false, true, false}, "0.001,0.002", "!E");
  EXPECT_NE(c.error.find("\"!E\" is not two numbers"), std::string::npos) << c.error;
  EXPECT_EQ(c.text_path, "");
  c = convert_data_file(path("missing.dat"), {false, true, false}, "1,1", "1,1");
  EXPECT_NE(c.error.find("Unable to read"), std::string::npos) << c.error;
  EXPECT_EQ(zelm_test::file_names(root()), (std::vector<std::string>{"config", "home", "logrec0002.dat", "tmp"}));
  EXPECT_EQ(zelm_test::read_file(raw), "0064\r");
}

TEST_F(LogrecConversion, PlantedLinksAreNeverFollowed) {
  std::filesystem::create_directories(path("elsewhere"));
  zelm_test::write_file(path("elsewhere/keep.txt"), "keep");
  // A link in the text file's place is replaced by the text file.
  zelm_test::write_file(path("logrec0003.dat"), "0064\r");
  std::filesystem::create_symlink(path("elsewhere/keep.txt"), path("logrec0003.txt"));
  Conversion c = convert_data_file(path("logrec0003.dat"), {false, true, false}, "1,1", "1,1");
  EXPECT_EQ(c.error, "");
  EXPECT_FALSE(std::filesystem::is_symlink(path("logrec0003.txt")));
  EXPECT_NE(zelm_test::read_file(path("logrec0003.txt")), "");
  // A raw file that is a link is not read through.
  std::filesystem::create_symlink(path("elsewhere/keep.txt"), path("logrec0004.dat"));
  c = convert_data_file(path("logrec0004.dat"), {false, true, false}, "1,1", "1,1");
  EXPECT_NE(c.error.find("Unable to read"), std::string::npos) << c.error;
  EXPECT_FALSE(std::filesystem::exists(path("logrec0004.txt")));
  EXPECT_EQ(zelm_test::read_file(path("elsewhere/keep.txt")), "keep");
}

}  // namespace
}  // namespace tools::logrec
