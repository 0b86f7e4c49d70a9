/*
 * Checks the main window's rules as plain functions on literal values, with neither a window nor
 * an instrument. They cover pausing the poll loop, reading the command line, composing messages
 * and CSV header lines, and turning a reply into what is displayed. For a reply, split_fields cuts
 * the text, counter_of, status_byte and io_word_of decode fields or give nullopt, and
 * seconds_text, lamp_colour, io_box_state and channel_text make the texts and colours. State
 * outlives a call only in the pause protocol, which works on the caller's variables, and in the
 * last value that channel_text hands back.
 */
#include "frontend/main_rules.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/temp_env.h"

namespace {

using namespace ostrel;

// The steps run in order on one state, so each row starts from what the row before left. The two
// saves store true and then false; the restores take them back in reverse, so polling resumes only
// with the outer one.
TEST(PauseProtocol, NestedPausesRestoreWhatTheyFound) {
  bool polling = true;
  int16_t depth = 0;
  std::array<bool, kPauseStackSize> stack{};
  pause_protocol p{polling, depth, stack};
  struct Step {
    int16_t mode;
    // The result expected from apply: true for the modes that switch polling off, false for the
    // others.
    bool polling, waits;
    int16_t depth;
  };
  const Step steps[] = {
      {polling_save_and_pause, false, true, 1},   // outer action
      {polling_save_and_pause, false, true, 2},   // inner action
      {polling_restore, false, false, 1},         // inner leaves polling off
      {polling_restore, true, false, 0},          // outer restores it
      {polling_pause, false, true, 0},
      {polling_resume, true, false, 0},
      {7, true, false, 0},                        // any other mode: nothing
      {polling_restore, true, false, 0},          // empty stack: nothing
  };
  for (const Step& s : steps) {
    EXPECT_EQ(p.apply(s.mode), s.waits) << s.mode;
    EXPECT_EQ(polling, s.polling) << s.mode;
    EXPECT_EQ(depth, s.depth) << s.mode;
  }
}

// Of the 14 saves only 11 count towards the depth, and of the 14 restores the last three find the
// stack empty and change nothing.
TEST(PauseProtocol, DepthStaysWithinTheStack) {
  bool polling = true;
  int16_t depth = 0;
  std::array<bool, kPauseStackSize> stack{};
  pause_protocol p{polling, depth, stack};
  for (int i = 0; i < 14; ++i) p.apply(polling_save_and_pause);
  EXPECT_EQ(depth, 11);
  EXPECT_FALSE(polling);
  for (int i = 0; i < 14; ++i) p.apply(polling_restore);
  EXPECT_EQ(depth, 0);
  EXPECT_TRUE(polling);  // the first save held the running state
}

// The file is the argument that is not a switch, wherever it stands, and an empty result means
// none was given. Quotes keep the space inside "/data/my unit.zelm" and are stripped from the
// result, even when doubled.
TEST(StartUp, CommandLineConfigurationFile) {
  struct Case {
    const char* args;
    const char* file;
  } cases[] = {
      {"-nologo \"/data/my unit.zelm\"", "/data/my unit.zelm"},
      {"-nologo -nocommportscan /data/a.zelm", "/data/a.zelm"},
      {"/data/a.zelm", "/data/a.zelm"},
      {"\"\"/data/b.zelm\"\"", "/data/b.zelm"},
      {"-nologo", ""},
      {"-nologo -nocommportscan --seconds=5", ""},
      {"", ""},
      {"\"-x\"", ""},  // a switch in quotes is still no file
  };
  for (const Case& c : cases) EXPECT_EQ(config_file_argument(c.args), c.file) << c.args;
}

// The switch may stand anywhere but must begin an argument, so "/a--seconds=3" is not one. Zero
// and text that is no number give nullopt, as if the switch were absent.
TEST(StartUp, DemoSecondsSwitch) {
  EXPECT_EQ(demo_seconds("-nologo --seconds=12"), 12);
  EXPECT_EQ(demo_seconds("--seconds=3 /a.zelm"), 3);
  EXPECT_EQ(demo_seconds("-nologo"), std::nullopt);
  EXPECT_EQ(demo_seconds("--seconds=0"), std::nullopt);
  EXPECT_EQ(demo_seconds("--seconds=x"), std::nullopt);
  EXPECT_EQ(demo_seconds("/a--seconds=3"), std::nullopt);
}

// Both kinds of separator are removed, and a path without one comes back unchanged.
TEST(StartUp, FolderMessages) {
  EXPECT_EQ(without_trailing_separator("/home/u/data/"), "/home/u/data");
  EXPECT_EQ(without_trailing_separator("C:\\data\\"), "C:\\data");
  EXPECT_EQ(without_trailing_separator("/home/u/data"), "/home/u/data");
  // Both texts end in a space because the quoted folder is put directly after them.
  const std::string name = "Data Directory ", setting = "Setting Data Directory to ";
  // Equal after the caller removed the trailing separator: nothing to say.
  EXPECT_EQ(folder_message("/home/u/data", "/home/u/data", name, setting), "");
  // An empty first folder gives only the line that names the new one; a folder that was set but
  // differs is first reported as not writeable.
  EXPECT_EQ(folder_message("", "/tmp/QEL-Ostrel-Data", name, setting),
            "Setting Data Directory to \"/tmp/QEL-Ostrel-Data\"\r\n");
  EXPECT_EQ(folder_message("/nope", "/tmp/QEL-Ostrel-Data", name, setting),
            "Data Directory \"/nope\" is not writeable!\r\nSetting Data Directory to \"/tmp/QEL-Ostrel-Data\"\r\n");
}

// One set of parts is changed step by step: without a file the caption ends at the setup ID, and
// "(unmodified)" stands after the file only while the modified flag is false.
TEST(StartUp, Caption) {
  caption_parts p{"ostrel", "3.2.1", "Model Z32A v7.5", "A", "", false};
  EXPECT_EQ(caption_text(p), "ostrel v3.2.1  Model Z32A v7.5 Setup ID:A");
  p.config_file = "/cfg/a.zelm";
  EXPECT_EQ(caption_text(p), "ostrel v3.2.1  Model Z32A v7.5 Setup ID:A -- /cfg/a.zelm (unmodified)");
  p.config_modified = true;
  EXPECT_EQ(caption_text(p), "ostrel v3.2.1  Model Z32A v7.5 Setup ID:A -- /cfg/a.zelm");
}

// The first argument chooses event or real-time wording, the second adds the IM2 condition. These
// lines begin with "#" and the column line with a quote, which is how a reader can tell them from
// data rows.
TEST(CsvFile, ModeAndColumnLines) {
  EXPECT_EQ(mode_line(true, true), "# Event Saved Data when IM2 goes to 1 #");
  EXPECT_EQ(mode_line(true, false), "# Event Saved Data #");
  EXPECT_EQ(mode_line(false, true), "# Real-Time Saved Data while IM2 equals 1 #");
  EXPECT_EQ(mode_line(false, false), "# Real-Time Saved Data #");
  EXPECT_EQ(column_line({"V", "mV", "lbf"}), "\"Time\",\"V\",\"mV\",\"lbf\"");
}

// The counter arrives as a signed number but counts as unsigned: 0xFFFFFFFF is -1 as int32_t, yet
// gives 4294967295 / 2000 = 2147483.6475 seconds. A rate need not be whole.
TEST(PollCycle, SecondsOfTheCounter) {
  EXPECT_EQ(seconds_text(static_cast<int32_t>(0xFFFFFFFF), 2000), "2147483.6475");
  EXPECT_EQ(seconds_text(static_cast<int32_t>(0xFFFFFFFF), 7812.5), "549755.8138");
  EXPECT_EQ(seconds_text(0, 2000), "0.0000");
  EXPECT_EQ(seconds_text(123456, 2000), "61.7280");
}

TEST(PollCycle, FieldsAndHexChecks) {
  // The second argument is the largest number of fields; the last one keeps the rest, commas
  // included. Empty text still gives one empty field.
  EXPECT_EQ(split_fields("0001E240,1.2,3,4,5", 4), (std::vector<std::string>{"0001E240", "1.2", "3", "4,5"}));
  EXPECT_EQ(split_fields("a,b", 4).size(), 2u);
  EXPECT_EQ(split_fields("", 3).size(), 1u);
  // The status needs exactly two hex digits and the I/O word exactly four, while the counter takes
  // one to eight. Anything else gives nullopt, not a partly read number.
  EXPECT_EQ(status_byte("0D"), 0x0D);
  for (const char* bad : {"", "D", "0G", "00D", "-1"}) EXPECT_EQ(status_byte(bad), std::nullopt) << bad;
  EXPECT_EQ(io_word_of("0081"), 0x81);
  for (const char* bad : {"", "081", "00G1", "00081", "!E"}) EXPECT_EQ(io_word_of(bad), std::nullopt) << bad;
  EXPECT_EQ(counter_of("FFFFFFFF"), -1);
  EXPECT_EQ(counter_of("1"), 1);
  for (const char* bad : {"", "123456789", "12X4"}) EXPECT_EQ(counter_of(bad), std::nullopt) << bad;
}

TEST(PollCycle, LampsAndLogicBoxes) {
  // Status 0D: lamp 0 red (with bit 3), lamp 1 white, lamp 2 yellow.
  EXPECT_EQ(lamp_colour(0x0D, 0), kRed);
  EXPECT_EQ(lamp_colour(0x0D, 1), kWhite);
  EXPECT_EQ(lamp_colour(0x0D, 2), kYellow);
  EXPECT_EQ(lamp_colour(0x04, 0), kYellow);
  // Lamp 1 follows bit 1: 0x0D is 1101 in binary, with that bit clear, so the lamp is white; 0x02
  // sets it and the lamp is green.
  EXPECT_EQ(lamp_colour(0x02, 1), kGreen);
  EXPECT_EQ(lamp_colour(0x41, 2), kRed);
  // IO 0081 with override mask 1: box 0 magenta, box 7 red, the rest background.
  for (int bit = 0; bit < 16; ++bit) {
    io_box expected = bit == 0 ? io_box::magenta : bit == 7 ? io_box::red : io_box::background;
    EXPECT_EQ(io_box_state(0x0081, 0x0001, bit), expected) << bit;
  }
}

TEST(PollCycle, ChannelTexts) {
  struct Case {
    const char* field;
    int32_t status;
    int16_t type;
    float resolution;
    const char* format;
    const char* text;
  } cases[] = {
      {"12345.678901", 0, 1, 0, "0.000000", "12345.67"},
      {"-1000000", 0, 1, 0, "0.00", "-1000000."},
      {"1.2345", 0x80, 0, 0.001f, "0.000", "Overload"},
      {"1.2346", 0x80, 1, 0.001f, "0.000", "1.235"},  // the Max display shows the value
      {"1.2346", 0, 0, 0.002f, "0.000", "1.234"},
      {"OVLD", 0, 0, 0.001f, "0.000", "OVLD"},    // no number: as received
      {"2000000", 0, 0, 1, "0", "2000000"},       // beyond 1,000,000: as received
      {"0.0000001", 0, 0, 0, "0.0000", "0.0000"}, // tiny magnitudes count as 0
  };
  // Texts are cut to eight characters, not counting a minus sign, hence "12345.67" and
  // "-1000000.". A resolution above 0 rounds to its nearest multiple: 1.2346 at 0.002 is 617.3
  // steps, so 617 steps give 1.234.
  for (const Case& c : cases) {
    float last = -1;
    EXPECT_EQ(channel_text(c.field, nullptr, c.status, c.type, c.resolution, c.format, last), c.text) << c.field;
  }
  float last = 0;
  const std::string dn = "0.5";
  // Type 5 needs the second field: 2.25 - 0.5 = 1.75. The number behind the text also comes back
  // through the last argument.
  EXPECT_EQ(channel_text("2.25", &dn, 0, 5, 0, "0.00", last), "1.75");  // Spread: Max minus Min
  EXPECT_FLOAT_EQ(last, 1.75f);
}

// The numbers are box indices, so Tab visits the three upper limits by channel and then the three
// lower ones.
TEST(LimitBoxTabOrder, UpperBoxesThenLowerOnes) {
  // Upper box 2 takes position 19 after lower box 3 had it: it goes first.
  EXPECT_EQ(limit_box_tab_order(), (std::array<int, 6>{0, 1, 2, 3, 4, 5}));
}

}  // namespace
