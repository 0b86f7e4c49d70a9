/*
 * Runs downloads and uploads of a configuration against a simulated instrument, and moves stored
 * settings out to and in from "#REG" lines of the same kind of file. The instrument tests connect
 * first, then write or download a file, and judge the result by three things: the returned text,
 * link_error and the commands the line received. Those commands carry the unit letter in front, so
 * "HL1" with 75.5 sent to unit A appears as "AHL175.5". An upload that runs to its end closes with
 * "RSA", and its absence shows that the upload stopped early. The settings tests need no
 * instrument and look at the store before and after.
 */
#include "link/config_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <sstream>

#include "library/program_info.h"
#include "link/modelzelm.h"
#include "link/passwordzelm.h"
#include "link/szelm.h"
#include "platform/process.h"
#include "platform/settings_store.h"
#include "tests/support/failing_reads.h"
#include "tests/support/instrument_fixture.h"
#include "tests/support/scripted_boxes.h"

namespace zlink {
namespace {

using zelm_test::read_file;
using zelm_test::write_file;

// Splits at line feeds and drops one carriage return from the end, so both kinds of line ending
// give the same lines. A line break at the end of the text adds no empty last line, and an empty
// text gives no lines.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  std::istringstream in(text);
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// rfind with position 0 can match at the start alone, so a key that appears later in a line does
// not count.
bool has_line_starting(const std::vector<std::string>& lines, const std::string& prefix) {
  return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
}

// Digits where `shape` has "9", the same characters elsewhere.
bool has_shape(const std::string& text, const std::string& shape) {
  // Equal lengths are required first, because the loop below uses one index for both texts.
  if (text.size() != shape.size()) return false;
  // The cast matters for bytes above 127: as a negative char they would be outside the range
  // isdigit accepts.
  for (size_t i = 0; i < text.size(); ++i)
    if (shape[i] == '9' ? !std::isdigit(static_cast<unsigned char>(text[i])) : text[i] != shape[i]) return false;
  return true;
}

size_t count_starting(const std::vector<std::string>& lines, const std::string& prefix) {
  return static_cast<size_t>(
      std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
}

// The first tab or blank ends the key and is dropped; what follows is the value. Cleaning applies
// to the key part, which is why the second tab in "UN1\tk\tN" survives while the control
// characters in the "FS1" case vanish. Without a separator the whole line counts as key.
TEST(CommandFromLine, KeyThenTheRestOfTheLine) {
  struct Case {
    std::string line, command;
  } cases[] = {
      {"FS1\t100.0", "FS1100.0"},
      {"FS1 100.0", "FS1100.0"},
      {"UN1 lb s", "UN1lb s"},  // only the first blank separates
      {"UN1\t ", "UN1 "},       // an empty units text travels as one blank
      {"HL1", "HL1"},           // no separator: the printable characters
      {"F\x01S\x7F"
       "1\t5",
       "FS15"},                  // unprintable key characters are dropped
      {"UN1\tk\tN", "UN1k\tN"},  // the value goes unchanged
      {"\t7", "7"},
  };
  for (const Case& c : cases) EXPECT_EQ(command_from_line(c.line), c.command) << c.line;
}

// The titles and keys of a download from a unit with a counter module on
// channel 2 and newer firmware (8 patterns).
std::vector<std::string> expected_layout() {
  std::vector<std::string> keys = {"#", "######## System Settings #######", "#", "SS", "CT", "A1", "A2", "@1", "@2"};
  // The pattern letters run past 'Z' through the punctuation that follows it in ASCII up to '`',
  // which makes 32 rows.
  for (char letter = 'A'; letter <= '`'; ++letter) keys.push_back(std::string("SP") + letter);
  for (const std::string n : {"1", "2", "3"}) {
    // Each channel opens with three header lines and twelve keys that do not depend on its module.
    // The filter and the number of input rows below do depend on it.
    for (const std::string& k : {std::string("#"), "######## Channel #" + n + " Settings #######", std::string("#"),
                                 "FS" + n, "HL" + n, "HH" + n, "LL" + n, "LH" + n, "CC" + n + "A", "CC" + n + "B",
                                 "CC" + n + "C", "UN" + n, "LC" + n, "CK" + n, "CF" + n})
      keys.push_back(k);
    // Channel 3 is the calculated one and has no filter line.
    if (n != "3") keys.push_back("FL" + n);
    // The counter module on channel 2 adds row K, so it has eleven input rows where the others
    // have ten.
    for (char row = 'A'; row <= (n == "2" ? 'K' : 'J'); ++row) keys.push_back("IA" + n + row);
    for (char row = 'A'; row <= 'J'; ++row) keys.push_back("OE" + n + row);
    keys.push_back("@A" + n);
    keys.push_back("@B" + n);
  }
  return keys;
}

// Adds a download helper to the instrument fixture. It expects save_configuration to return true
// even in the tests where the link fails midway: such a failure shows in link_error and in the
// lines that are absent, not in the return value.
class ConfigFile : public zelm_test::InstrumentFixture {
 protected:
  std::vector<std::string> download(const std::string& name = "a.zelm") {
    EXPECT_TRUE(save_configuration(path(name)));
    return lines_of(read_file(path(name)));
  }
};

TEST_F(ConfigFile, DownloadWritesHeaderSectionsAndEveryKey) {
  connect();
  std::vector<std::string> lines = download();
  // Stops the test before the fixed indexes below could run past the end of a short file.
  ASSERT_GT(lines.size(), 10u);
  EXPECT_EQ(lines[0], "# Zelm Series configuration file Version " + library::version_text());
  const std::string writer = "# This file was written by " + platform::program_folder() + "/" +
                             library::executable_name() + " on ";
  ASSERT_EQ(lines[1].substr(0, writer.size()), writer);
  // The time of writing differs from run to run, so its form is checked and not its value.
  EXPECT_TRUE(has_shape(lines[1].substr(writer.size()), "9999-99-99T99:99:99")) << lines[1];
  EXPECT_EQ(lines[2], "# ID:\"A\"  COM1:38400,n,8,1  Model Z32A v7.5  RONK,WEPI,CALC");
  EXPECT_EQ(lines[3], "#");
  EXPECT_EQ(lines[4], "######## System Settings #######");
  EXPECT_EQ(lines[6].rfind("SS\t", 0), 0u);
  // The simulated unit reports v7.5, which is above the 4.0 gate, hence 32 patterns and not 12.
  EXPECT_EQ(count_starting(lines, "SP"), 32u);
  for (int n = 1; n <= 3; ++n)
    EXPECT_EQ(count_starting(lines, "######## Channel #" + std::to_string(n) + " Settings #######"), 1u);
  // Row K of the input actions only on the counter channel, no filter on 3.
  EXPECT_FALSE(has_line_starting(lines, "IA1K"));
  EXPECT_TRUE(has_line_starting(lines, "IA2K\t"));
  EXPECT_FALSE(has_line_starting(lines, "IA3K"));
  EXPECT_TRUE(has_line_starting(lines, "FL1\t"));
  EXPECT_TRUE(has_line_starting(lines, "FL2\t"));
  EXPECT_FALSE(has_line_starting(lines, "FL3"));
  EXPECT_EQ(count_starting(lines, "OE3"), 10u);
  EXPECT_EQ(lines.back().rfind("@B3\t", 0), 0u);
  // 3 + 3 header lines, 6 system keys and 32 patterns, 3 x 3 channel
  // headers, 35 + 36 + 34 channel keys.
  EXPECT_EQ(lines.size(), 6u + 38u + 9u + 105u);
  // Every line after the "# ID:" line, in order: titles, and the keys of
  // the parameter lines (the text before the tab).
  std::vector<std::string> keys;
  // Starts at the "# ID:" line, index 2, plus one. A title has no tab, so find returns npos and
  // substr keeps the whole line; a parameter line is cut to its key.
  for (size_t i = 3; i < lines.size(); ++i) keys.push_back(lines[i].substr(0, lines[i].find('\t')));
  EXPECT_EQ(keys, expected_layout());
}

TEST_F(ConfigFile, PatternWordsFollowTheFirmwareVersion) {
  connect();
  struct Case {
    const char* identity;
    size_t patterns;
  } cases[] = {{"Model Z32A v4.0", 12},
               {"Model Z32 v4.186", 32},
               {"Model Z32A v3.9", 12},
               // compared as numbers: 10.1 is above 4.0
               {"Model Z32A v10.1", 32},
               // the Plus edition counts 7 more: 1.05 is 8.05
               {"Model Z32+ v1.05", 32}};
  // The identity is changed on the unit and then read again by reidentify, so that the next
  // download works with the new version. Version 4.0 itself still gets 12 patterns, because the
  // gate asks for more than 4.0.
  for (const Case& c : cases) {
    line.unit('A').set_identity(c.identity);
    reidentify();
    EXPECT_EQ(count_starting(download(), "SP"), c.patterns) << c.identity;
  }
}

TEST_F(ConfigFile, UploadToASecondUnitCopiesEveryParameter) {
  sim::Unit& first = line.unit('A');
  sim::Unit& second = line.add_unit('B');
  const char* changes[][2] = {{"FS1", "2500"},     {"HL2", "123.5"}, {"UN3", "kN"},    {"CF1", "00070000"},
                              {"CF2", "000A0000"}, {"IA2K", "1000"}, {"OE1J", "0021"}, {"SPA", "00FF"},
                              {"SP`", "1234"},     {"SS", "1400"},   {"CC1A", "2.5"},  {"CT", "40"}};
  // The values are changed before the download, so the file holds them and not the defaults that
  // unit B starts with. Otherwise the comparison at the end could pass without anything being
  // copied.
  for (auto& c : changes) ASSERT_TRUE(first.set_param(c[0], c[1])) << c[0];
  connect();
  download();
  // From here on commands go to unit B. The file still names unit "A" in its header, which does
  // not stop the upload.
  ASSERT_TRUE(set_unit_id("B"));
  EXPECT_EQ(upload_configuration(path("a.zelm")), "");
  EXPECT_EQ(link_error(), "");
  // Compares the complete parameter sets, so a key that the download or the upload left out would
  // show if its value had been changed.
  EXPECT_EQ(second.params(), first.params());
  EXPECT_EQ(received().back(), "BRSA");
}

// Leading blanks are ignored, and the file has no "# ID:" line, so no module types are queried.
// After "CF1" with 0A0B0C0D the upload adds "FL1" with 0B, the third and fourth digits. "CF3" gets
// no such addition, as channel 3 has no filter.
TEST_F(ConfigFile, UploadSkipsBlanksCommentsAndSettingsAndAppliesTheFilterFixup) {
  connect();
  write_file(path("b.zelm"),
             "# a comment\r\n"
             "\r\n"
             "    HL1\t75.5\r\n"
             "  CF1\t0A0B0C0D\r\n"
             "#REG\tOther\tx\ty\r\n"
             "CF3\t00000000\r\n");
  // Drops the commands sent while connecting, so that the list below can be compared whole.
  line.clear_trace();
  EXPECT_EQ(upload_configuration(path("b.zelm")), "");
  EXPECT_EQ(received(), (std::vector<std::string>{"AHL175.5", "ACF10A0B0C0D", "AFL10B", "ACF300000000", "ARSA"}));
  EXPECT_EQ(line.unit('A').param("HL1"), "75.5");
}

// A control character in a value or a key, or a value longer than any the
// instrument holds, is damage: the line is refused, not sent with the
// character left out (which would store another value or address another
// key), and the upload ends there without "RSA".
TEST_F(ConfigFile, UploadRefusesADamagedLine) {
  connect();
  // The NUL is added as a character because a plain literal would end at it. The literal after
  // \xE9 is split because the hex escape would otherwise swallow the digit 1.
  const std::string cases[] = {std::string("HL1\t7") + '\0' + "5", "HL1\t10\v00", "HL1\tk\x1BN",
                               std::string("HL1\t-\x7F") + "2", "HL1\tlb\ts", "H\x01L1\t5", "HL\xE9" "1\t5",
                               "HL1\t" + std::string(65, '1'), "HL1\t" + std::string(300000, '7')};
  for (const std::string& damaged : cases) {
    SCOPED_TRACE(damaged);
    write_file(path("ctl.zelm"), "LL1\t5\r\n" + damaged + "\r\nFS1\t100\r\n");
    line.clear_trace();
    // The message names the key by its printable characters, so the two cases with a damaged key
    // also report "HL1".
    EXPECT_EQ(upload_configuration(path("ctl.zelm")), "Error sending \"HL1\" to Zelm series");
    // The good line before the damage has been sent and stays in force; the "FS1" line after it is
    // never reached.
    EXPECT_EQ(received(), (std::vector<std::string>{"ALL15"}));
    EXPECT_EQ(line.unit('A').param("HL1"), "9000");
  }
}

// A read that fails part-way (a removed medium) ends the upload with its
// error; a line cut short by the failure is not sent, nor is "RSA".
TEST_F(ConfigFile, UploadEndsAtAReadThatFails) {
  // In the first case the "LL1" line has its line break, so it is complete and is sent. In the
  // second the break is absent, and "5" might be the beginning of "50".
  connect();
  struct Case {
    std::string before;
    std::vector<std::string> sent;
  } cases[] = {{"HL1\t75.5\r\nLL1\t5\r\n", {"AHL175.5", "ALL15"}}, {"HL1\t75.5\r\nLL1\t5", {"AHL175.5"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before);
    zelm_test::FailingReads failing(path("usb.zelm"), c.before);
    line.clear_trace();
    EXPECT_EQ(upload_configuration(path("usb.zelm")), "Error uploading \"" + path("usb.zelm") + "\"");
    EXPECT_EQ(received(), c.sent);
  }
}

TEST_F(ConfigFile, UploadRefusesAFileOfOtherModules) {
  connect();
  // The header lists RONK for channel 2, where the connected unit has WEPI.
  write_file(path("c.zelm"),
             "# ID:\"A\"  COM1:38400,n,8,1  Model Z32A v7.5  RONK,RONK,CALC\r\n"
             "HL1\t75.5\r\n");
  zelm_test::ScriptedBoxes boxes;
  const std::string text =
      "The channels stored in the disk file (RONK,RONK,CALC)\r\n"
      "do not match the channels in the Model Zelm (RONK,WEPI,CALC)";
  boxes.answer(text, platform::kOk);
  line.clear_trace();
  EXPECT_EQ(upload_configuration(path("c.zelm")), text);
  // The three type queries are all that is sent: the modules are compared before the first
  // parameter line, so a refused file changes nothing on the unit.
  EXPECT_EQ(received(), (std::vector<std::string>{"ATY1", "ATY2", "ATY3"}));
}

TEST_F(ConfigFile, UploadEndsQuietlyAtALinkFailure) {
  connect();
  write_file(path("f.zelm"),
             "# ID:\"A\"  COM1:38400,n,8,1  Model Z32A v7.5  RONK,WEPI,CALC\r\n"
             "HL1\t75.5\r\n");
  // The header makes the upload query the module types, and the second of these queries gets no
  // reply.
  line.add_fault(sim::Fault(sim::FaultKind::silent).for_unit('A').for_key("TY2"));
  zelm_test::ScriptedBoxes boxes;
  boxes.answer("Time-Out Error", platform::kIgnore);
  // The caller learns of the failure from link_error; nothing more is sent.
  EXPECT_EQ(upload_configuration(path("f.zelm")), "");
  EXPECT_NE(link_error(), "");
  std::vector<std::string> sent = received();
  // Counting single commands keeps the test independent of how often "TY2" is tried before the box
  // appears.
  EXPECT_EQ(std::count(sent.begin(), sent.end(), "AHL175.5"), 0);
  EXPECT_EQ(std::count(sent.begin(), sent.end(), "ARSA"), 0);
}

TEST_F(ConfigFile, AnErrorLeftByAnEarlierExchangeDoesNotStopAnUpload) {
  // Not about time-outs: a late reply on a loaded machine is still a reply.
  zlink::set_least_reply_wait(zelm_test::kGenerousReplyWait);
  connect();
  write_file(path("g.zelm"), "HL1\t75.5\r\n");
  // Set after connect, so that it is still there when the upload begins. The upload must not take
  // this old text for a failure of its own.
  set_link_error("Time-Out Error: from the poll cycle");
  EXPECT_EQ(upload_configuration(path("g.zelm")), "");
  EXPECT_EQ(line.unit('A').param("HL1"), "75.5");
}

TEST_F(ConfigFile, UploadStopsAtALineNotAnsweredOk) {
  connect();
  // A bare key is a query: its reply is the value, not "OK".
  write_file(path("d.zelm"), "HL1\r\nLL1\t5\r\n");
  EXPECT_EQ(upload_configuration(path("d.zelm")), "Error sending \"HL1\" to Zelm series");
  // The reply to the bare key ended the upload, so "LL1" keeps -9000 and does not become 5.
  EXPECT_EQ(line.unit('A').param("LL1"), "-9000");
}

TEST_F(ConfigFile, FrequencyModuleGetsItsFullScaleAsConstantB) {
  line.unit('A').set_module_type(1, "FOMY");
  ASSERT_TRUE(line.unit('A').set_param("FS1", "5000"));
  connect();
  // The file asks for 0, but for an FOMY module the upload stores the full scale read from the
  // unit, here 5000 from "FS1".
  write_file(path("e.zelm"), "CC1B\t0\r\n");
  EXPECT_EQ(upload_configuration(path("e.zelm")), "");
  EXPECT_EQ(line.unit('A').param("CC1B"), "5000");
}

TEST_F(ConfigFile, AFailedQueryOfTheFrequencyFixupEndsTheUpload) {
  // The type query, or the full scale (cut short: "50" of "5000"), let
  // through with Ignore: nothing more is sent, the constant stays 0 and the
  // failure stays in link_error.
  struct Case {
    const char* key;
    int keep;
  } cases[] = {{"TY1", 0}, {"FS1", 2}};
  // The module type decides that constant B is replaced, so the upload has to query "TY1" and then
  // "FS1". Each case breaks one of these two queries.
  line.unit('A').set_module_type(1, "FOMY");
  ASSERT_TRUE(line.unit('A').set_param("FS1", "5000"));
  connect();
  for (const Case& c : cases) {
    write_file(path("e.zelm"), "CC1B\t0\r\nHL1\t75.5\r\n");
    // Three failures bring up one box and use up the fault. The second case therefore gets a good
    // answer to "TY1" and reaches "FS1", where "50" must not be taken for the full scale.
    line.add_fault(sim::Fault(sim::FaultKind::cut_line).for_unit('A').for_key(c.key).keeping(c.keep).times(3));
    zelm_test::ScriptedBoxes boxes;
    boxes.answer("Time-Out Error", platform::kIgnore);
    line.clear_trace();
    EXPECT_EQ(upload_configuration(path("e.zelm")), "") << c.key;
    EXPECT_NE(link_error(), "") << c.key;
    EXPECT_EQ(line.unit('A').param("CC1B"), "0") << c.key;
    std::vector<std::string> sent = received();
    // back() on an empty vector is undefined, so an empty trace has to stop the test here.
    ASSERT_FALSE(sent.empty()) << c.key;
    // The failed query is the last command on the line: neither the "HL1" line nor "RSA" follows
    // it.
    EXPECT_EQ(sent.back(), std::string("A") + c.key) << c.key;
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "AHL175.5"), 0) << c.key;
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "ARSA"), 0) << c.key;
  }
}

TEST_F(ConfigFile, LinkFailureMidwayKeepsTheChannelHeaders) {
  connect();
  // "CC2A" comes straight after "LH2" in the file's order, so the cut falls in the middle of
  // channel 2.
  line.add_fault(sim::Fault(sim::FaultKind::silent).for_unit('A').for_key("CC2A"));
  zelm_test::ScriptedBoxes boxes;
  boxes.answer("Time-Out Error", platform::kIgnore);
  std::vector<std::string> lines = download();
  EXPECT_NE(link_error(), "");
  EXPECT_TRUE(has_line_starting(lines, "LH2\t"));
  EXPECT_FALSE(has_line_starting(lines, "CC2A"));
  EXPECT_FALSE(has_line_starting(lines, "CC2B"));
  // Once the link has failed, parameters are skipped but the titles are still written. The file
  // thus ends with the closing "#" of the channel 3 header and has no "FS3".
  EXPECT_EQ(lines.back(), "#");
  EXPECT_EQ(count_starting(lines, "######## Channel #3 Settings #######"), 1u);
  EXPECT_FALSE(has_line_starting(lines, "FS3"));
}

TEST_F(ConfigFile, AFailedTypeQueryForRowKEndsTheParameters) {
  connect();
  // The type query of row K times out after "WEPI" and is let through with
  // Ignore. It fails only once the download is under way: the first box (a
  // failed "LC2", retried) arms it.
  line.add_fault(sim::Fault(sim::FaultKind::silent).for_unit('A').for_key("LC2").times(3));
  zelm_test::ScriptedBoxes guard;
  int boxes = 0;
  // The responder does more than answer: it arms the second fault from within the first box. Retry
  // then lets "LC2" succeed, since its three failures are spent, and the download goes on to row
  // K.
  platform::set_box_responder([&](const platform::BoxRequest& r) {
    EXPECT_NE(r.text.find("Time-Out Error"), std::string::npos) << r.text;
    if (++boxes > 1) return platform::BoxAnswer{platform::kIgnore, {}};
    // Four characters let the full name "WEPI" through but not the end of the line. The name looks
    // right, yet the query failed, so row K must not be written on the strength of it.
    line.add_fault(sim::Fault(sim::FaultKind::cut_line).for_unit('A').for_key("TY2").keeping(4).times(3));
    return platform::BoxAnswer{platform::kRetry, {}};
  });
  std::vector<std::string> lines = download();
  // One box belongs to "LC2" and one to "TY2"; a third would mean that the download went on
  // querying after the failure.
  EXPECT_EQ(boxes, 2);
  EXPECT_NE(link_error(), "");
  EXPECT_TRUE(has_line_starting(lines, "IA2J\t"));
  EXPECT_FALSE(has_line_starting(lines, "IA2K"));
  EXPECT_FALSE(has_line_starting(lines, "OE2A"));
  EXPECT_EQ(lines.back(), "#");
}

TEST_F(ConfigFile, CancelledOpenWritesNothingAndSaysSo) {
  connect();
  // The folder does not exist, so opening fails and the question appears; Cancel gives up.
  zelm_test::ScriptedBoxes boxes;
  boxes.answer("Retry opening?", platform::kCancel);
  line.clear_trace();
  EXPECT_FALSE(save_configuration(path("no/such/folder/f.zelm")));
  // The file is opened before the first query, so a cancelled save puts no traffic on the line.
  EXPECT_TRUE(received().empty());
}

// Works on the settings store through two helpers, which fix the application name so that the
// tests give section and key alone.
class RegistrySettings : public zelm_test::TempEnv {
 protected:
  void store(const std::string& section, const std::string& key, const std::string& value) {
    // A failed ASSERT leaves this helper but not the test that called it; the test goes on and
    // fails at its own checks.
    ASSERT_TRUE(platform::store::set("Ostrel", section, key, value));
  }
  std::string stored(const std::string& section, const std::string& key) {
    // The marker text tells a key that is absent from one stored with an empty text.
    return platform::store::get("Ostrel", section, key, "<absent>");
  }
};

TEST_F(RegistrySettings, ExportWritesTheThreeSectionsInOrder) {
  // The sections are stored in another order than the export writes them, so the order in the file
  // cannot come from the order of storing.
  store("Other", "o1", "x");
  store("Graphing Settings", "g1", "1");
  store("Graphing Settings", "g2", "two words");
  store("Directories", "Data Dir", "/data");
  // Communications is not among the exported sections and must not appear in the file.
  store("Communications", "Port Number", "3");
  // Texts that cannot stand in a line's field stay out, and the file says so.
  store("Other", "bad", "two\r\nlines");
  store("Other", "tabbed", "a\tb");
  // Here the key itself holds the tab, so the note in the file can name the section but not the
  // key.
  store("Other", "key\twith a tab", "v");
  // The file already has a parameter line, which must stay in front: the export adds to the file
  // and does not replace it.
  write_file(path("r.zelm"), "HL1\t5\r\n");
  EXPECT_TRUE(export_registry_settings(path("r.zelm")));
  EXPECT_EQ(read_file(path("r.zelm")),
            "HL1\t5\r\n"
            "#REG\tGraphing Settings\tg1\t1\r\n"
            "#REG\tGraphing Settings\tg2\ttwo words\r\n"
            "#REG\tDirectories\tData Dir\t/data\r\n"
            "#REG\tOther\to1\tx\r\n"
            "# Not saved (its text holds a tab or a line break): Other / bad\r\n"
            "# Not saved (its text holds a tab or a line break): Other / tabbed\r\n"
            "# Not saved (its text holds a tab or a line break): Other\r\n");
}

TEST_F(RegistrySettings, ImportStoresOnlyWellFormedLinesOfTheThreeSections) {
  write_file(path("i.zelm"),
             "#REG\tGraphing Settings\tg1\t7\r\n"
             "#REG,Directories,Data Dir,/mnt/d\r\n"
             "#REG\tDirectories\ta\tb\tc\r\n"  // five fields
             "#REG\r\n"                        // a bare tag stores nothing
             "#REGX\tOther\tk\tv\r\n"          // fifth character no separator
             "#REG;Other;k;v\r\n"
             "#REG\tCommunications\tPort Number\t9\r\n"  // not a section of a file
             "#REG\tDeck-bus\tBase-Executable\t/bin/sh\r\n"
             "#REG\tDeck bus\tBase-Executable\t/bin/sh\r\n"
             "HL1\t5\r\n"
             "#REG\tother\tnote\tlast\r\n");
  // Lines that are not well formed or name another section are passed over without an error, so
  // the import still returns an empty text and reaches the last line.
  EXPECT_EQ(import_registry_settings(path("i.zelm")), "");
  EXPECT_EQ(stored("Graphing Settings", "g1"), "7");
  EXPECT_EQ(stored("Directories", "Data Dir"), "/mnt/d");
  // The file spells the section "other"; it lands in "Other", so case does not matter here.
  EXPECT_EQ(stored("Other", "note"), "last");
  EXPECT_EQ(stored("Directories", "a"), "<absent>");
  EXPECT_EQ(stored("Other", "k"), "<absent>");
  EXPECT_EQ(stored("R", "E"), "<absent>");
  EXPECT_EQ(stored("Communications", "Port Number"), "<absent>");
  EXPECT_EQ(stored("Deck-bus", "Base-Executable"), "<absent>");
  EXPECT_EQ(stored("Deck bus", "Base-Executable"), "<absent>");
  EXPECT_EQ(platform::store::list_sections("Ostrel").size(), 3u) << "no section beyond the three";
}

TEST_F(RegistrySettings, ExportThenImportRoundTrips) {
  store("Graphing Settings", "Colour 1", "255");
  // The value holds an equals sign, quotes and a backslash, which must come back unchanged.
  store("Other", "Note", "a=b \"c\" \\d");
  write_file(path("t.zelm"), "");
  ASSERT_TRUE(export_registry_settings(path("t.zelm")));
  // Both sections are deleted so that the values read at the end can come from nowhere but the
  // file.
  ASSERT_TRUE(platform::store::delete_section("Ostrel", "Graphing Settings"));
  ASSERT_TRUE(platform::store::delete_section("Ostrel", "Other"));
  EXPECT_EQ(import_registry_settings(path("t.zelm")), "");
  EXPECT_EQ(stored("Graphing Settings", "Colour 1"), "255");
  EXPECT_EQ(stored("Other", "Note"), "a=b \"c\" \\d");
}

TEST_F(RegistrySettings, ImportEndsAtAReadThatFails) {
  zelm_test::FailingReads failing(path("usb.zelm"), "#REG\tOther\tfirst\t1\r\n#REG\tOther\tsecond\t2");
  EXPECT_EQ(import_registry_settings(path("usb.zelm")), "Error with:" + path("usb.zelm"));
  // Values are stored as their lines are read, so what came before the failure stays.
  EXPECT_EQ(stored("Other", "first"), "1");
  EXPECT_EQ(stored("Other", "second"), "<absent>") << "a line cut short is not stored";
}

// An empty key is treated more strictly than a malformed line: the import stops there with an
// error, and the third line is not stored.
TEST_F(RegistrySettings, ImportEndsAtAnEmptyKeyKeepingWhatCameBefore) {
  write_file(path("k.zelm"), "#REG\tOther\tfirst\t1\r\n#REG\tOther\t\tv\r\n#REG\tOther\tthird\t3\r\n");
  EXPECT_EQ(import_registry_settings(path("k.zelm")), "Error with:" + path("k.zelm"));
  EXPECT_EQ(stored("Other", "first"), "1");
  EXPECT_EQ(stored("Other", "third"), "<absent>");
}

TEST_F(RegistrySettings, AFileCanLockTheEditMenusButNeverUnlockThem) {
  const std::string version = library::version_text();
  const std::string foreign = "0123456789ABCDEF0123456789ABCDEF";
  // Unlocked: a file with another password makes the old lock state read
  // as locked.
  save_lock_state(true, stored_password_fingerprint());
  // The rest of the test means something only if the menus start out unlocked.
  ASSERT_TRUE(edit_menus_unlocked());
  // The lock state was saved together with the old password's fingerprint. Once the file replaces
  // the password the two no longer agree, and the menus read as locked.
  write_file(path("p.zelm"), "#REG\tOther\tUsers Password Encrypted\t" + foreign + "\r\n");
  EXPECT_EQ(import_registry_settings(path("p.zelm")), "");
  EXPECT_FALSE(edit_menus_unlocked());
  // Locked: the password and the lock-state keys stay as they are; other
  // values of the section are still imported.
  const std::string state = stored("Other", "Unlocked Password v" + version);
  write_file(path("q.zelm"),
             "#REG\tOther\tUsers Password Encrypted\tAAAA\r\n"
             "#REG\tOther\tUnlocked Password v" +
                 version +
                 "\t\r\n"
                 "#REG\tOther\tusers password v" +
                 version +
                 "\tBBBB\r\n"
                 "#REG\tOther\tShown\tyes\r\n");
  EXPECT_EQ(import_registry_settings(path("q.zelm")), "");
  EXPECT_EQ(stored("Other", "Users Password Encrypted"), foreign);
  EXPECT_EQ(stored("Other", "Unlocked Password v" + version), state);
  // Skipping the protected keys does not end the import, so an ordinary value further down still
  // arrives.
  EXPECT_EQ(stored("Other", "Shown"), "yes");
  EXPECT_FALSE(edit_menus_unlocked());
}

}  // namespace
}  // namespace zlink
