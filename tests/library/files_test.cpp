/*
 * Exercises text files that are addressed by small integer numbers, along with the file dialog,
 * started programs and the log. The raw calls report a failure through their result and a
 * FileError, while open_file and print_line ask in a box, so their tests script the answer first.
 * What was written is mostly checked by reading the bytes from disk with separate helpers. File
 * numbers, hooks, the umask and the current folder belong to the whole process, so a test that
 * changes them has to release or restore them.
 */
#include "library/files.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <sys/stat.h>
#include <unistd.h>

#include "library/numbers_dates.h"
#include "platform/file_dialog.h"
#include "platform/process.h"
#include "tests/support/failing_reads.h"
#include "tests/support/ordinary_user.h"
#include "tests/support/scripted_boxes.h"
#include "tests/support/temp_env.h"

namespace {

using namespace library;
using zelm_test::read_file;
using zelm_test::write_file;
using Files = zelm_test::TempEnv;

// Asks for the end before each read, so an empty file yields no lines at all rather than one empty
// line.
std::vector<std::string> read_all_lines(const std::string& path) {
  std::vector<std::string> lines;
  int f = open_file_raw(path, file_mode_input);
  EXPECT_NE(f, 0);
  while (!end_of_file(f)) lines.push_back(read_line(f));
  close_file(f);
  return lines;
}

TEST_F(Files, WritesCrLfAndReadsEveryLineEnd) {
  int f = open_file(path("out.txt"), file_mode_output);
  ASSERT_NE(f, 0);
  print_line(f, "one", true);
  // With false no line end is written, so the next text continues the same line.
  print_line(f, "two,", false);
  print_line(f, "three", true);
  close_file(f);
  EXPECT_EQ(read_file(path("out.txt")), "one\r\ntwo,three\r\n");

  // CR LF, a lone LF and a lone CR each end one line. The doubled CR LF after "d" gives the empty
  // entry, and the final "e" counts although nothing ends it.
  write_file(path("mixed.txt"), "a\r\nb\nc\rd\r\n\r\ne");
  EXPECT_EQ(read_all_lines(path("mixed.txt")), (std::vector<std::string>{"a", "b", "c", "d", "", "e"}));
  write_file(path("empty.txt"), "");
  EXPECT_TRUE(read_all_lines(path("empty.txt")).empty());
}

TEST_F(Files, AppendKeepsAndReadPastEndReports) {
  write_file(path("log.txt"), "old\r\n");
  int f = open_file_raw(path("log.txt"), file_mode_append);
  print_line_raw(f, "new", true);
  close_file(f);
  EXPECT_EQ(read_file(path("log.txt")), "old\r\nnew\r\n");

  f = open_file_raw(path("log.txt"), file_mode_input);
  FileError e;
  EXPECT_FALSE(print_line_raw(f, "x", true, &e)) << "a file open for reading takes no lines";
  EXPECT_NE(e.number, 0);
  // These two reads use up "old" and "new", so the following one is past the end.
  read_line(f);
  read_line(f);
  // Cleared before each call, so an error number left by an earlier one cannot satisfy the check.
  e = {};
  EXPECT_EQ(read_line(f, &e), "");
  EXPECT_NE(e.number, 0);
  close_file(f);
  e = {};
  EXPECT_EQ(read_line(f, &e), "");
  EXPECT_NE(e.number, 0) << "a closed number";
  // A closed number counts as being at its end, so a loop that reads until the end stops instead
  // of running on.
  EXPECT_TRUE(end_of_file(f));
}

TEST_F(Files, FileNumbersAreTheFirstFree) {
  int a = open_file_raw(path("a"), file_mode_output);
  int b = open_file_raw(path("b"), file_mode_output);
  EXPECT_EQ(b, a + 1);
  close_file(a);
  // The number released by the close is given out again, although a higher one is still in use.
  EXPECT_EQ(open_file_raw(path("c"), file_mode_output), a);
  close_file(a);
  close_file(b);
  FileError e;
  EXPECT_EQ(open_file_raw(path("d"), 12345, &e), 0) << "no mode opens nothing";
  // The unknown mode is refused before anything is created on disk.
  EXPECT_FALSE(std::filesystem::exists(path("d")));
  std::filesystem::create_directory(path("folder"));
  e = {};
  EXPECT_EQ(open_file_raw(path("folder"), file_mode_input, &e), 0) << "a folder is no file";
  EXPECT_NE(e.number, 0);
}

TEST_F(Files, OpenFileStripsQuotesAndAsksOnFailure) {
  write_file(path("q.txt"), "x\r\n");
  // Two quotes on each side are removed, not just one pair.
  int f = open_file("\"\"" + path("q.txt") + "\"\"", file_mode_input);
  ASSERT_NE(f, 0);
  EXPECT_EQ(read_line(f), "x");
  close_file(f);

  const std::string missing = path("newdir/file.txt");
  {
    zelm_test::ScriptedBoxes boxes;
    // The three answers differ: Yes tries again, No ends the program, and Cancel gives up and
    // returns 0 to the caller.
    boxes.answer("Retry opening?", platform::kCancel);
    EXPECT_EQ(open_file(missing, file_mode_output), 0);
    ASSERT_EQ(boxes.shown().size(), 1u);
    const std::string& text = boxes.shown()[0].text;
    // rfind with position 0 can match at the start alone, so this checks that the text begins with
    // "Error ".
    EXPECT_EQ(text.rfind("Error ", 0), 0u) << text;
    EXPECT_NE(text.find("Unable to open \"" + missing + "\" for Output\r\nFile Number:"), std::string::npos) << text;
    // The low four bits of the style hold the set of buttons; the mask leaves out the icon bits.
    EXPECT_EQ(boxes.shown()[0].style & 0x0F, platform::kYesNoCancel);
  }
  {
    zelm_test::ScriptedBoxes boxes;
    // Answers from code instead of a fixed script, because the folder has to appear between the
    // failed attempt and the retry.
    platform::set_box_responder([&](const platform::BoxRequest&) {
      std::filesystem::create_directory(path("newdir"));  // the user fixes it, then answers Yes
      return platform::BoxAnswer{platform::kYes, {}};
    });
    f = open_file(missing, file_mode_output);
    EXPECT_NE(f, 0);
    close_file(f);
  }
  {
    zelm_test::EndProgramTrap trap;
    zelm_test::ScriptedBoxes boxes;
    boxes.answer("Retry opening?", platform::kNo);
    EXPECT_THROW(open_file(path("nodir/x"), file_mode_append), zelm_test::ProgramEnded);
  }
}

TEST_F(Files, NumberedFileTakesTheFirstFreeNameAndNeverALink) {
  std::filesystem::create_directories(path("data"));
  write_file(path("keep.txt"), "keep");
  write_file(path("data/run.0.csv"), "x");
  std::filesystem::create_symlink(path("keep.txt"), path("data/run.1.csv"));
  // An existence test that follows links would call this name free, and writing to it would create
  // made.txt outside the numbered series.
  std::filesystem::create_symlink(path("made.txt"), path("data/run.2.csv"));  // dangling
  std::string name;
  int f = open_numbered_file(path("data/run"), ".csv", name);
  ASSERT_NE(f, 0);
  // Number 0 is taken by a file, 1 by a link to a file and 2 by a link to nothing, so 3 is the
  // first free one.
  EXPECT_EQ(name, path("data/run.3.csv"));
  print_line(f, "row", true);
  EXPECT_TRUE(close_file(f));
  EXPECT_EQ(read_file(name), "row\r\n");
  EXPECT_EQ(read_file(path("keep.txt")), "keep");
  EXPECT_FALSE(std::filesystem::exists(path("made.txt")));
  EXPECT_EQ(read_file(path("data/run.0.csv")), "x");

  // A failure other than a taken name ends the search in the open box.
  for (const std::string& stem : {path("data/") + std::string(300, 'x'), path("missing/run")}) {
    zelm_test::ScriptedBoxes boxes;
    // A name of more than 300 characters is beyond the usual limit of 255, and the other stem has
    // no folder. Trying higher numbers would help in neither case, so the box names number 0.
    boxes.answer("Unable to open \"" + stem + ".0.csv\" for Output", platform::kCancel);
    EXPECT_EQ(open_numbered_file(stem, ".csv", name), 0);
    EXPECT_EQ(boxes.pending(), 0u);
  }
}

TEST_F(Files, DataFileThatLosesItsNameFails) {
  // Its folder removed while rows are written: noticed within a second at a
  // row, and at the close.
  for (bool at_close : {false, true}) {
    SCOPED_TRACE(at_close ? "at the close" : "at a row");
    std::filesystem::create_directories(path("data"));
    std::string name;
    int f = open_numbered_file(path("data/run"), ".csv", name);
    ASSERT_NE(f, 0);
    EXPECT_TRUE(print_line_raw(f, "1", true));
    // On Linux an open file can still be written after its name is gone, so the writes alone would
    // go on succeeding and the rows would be lost at the close.
    std::filesystem::remove_all(path("data"));
    FileError e;
    if (!at_close) {
      // Allows up to 10 s, so a loss that is never noticed fails the test instead of looping for
      // ever.
      const double until = library::clock_ms() + 10000;
      while (print_line_raw(f, "2", true, &e) && library::clock_ms() < until) std::this_thread::sleep_for(std::chrono::milliseconds(20));
      EXPECT_TRUE(e.name_lost);
      EXPECT_NE(e.description.find(name), std::string::npos) << e.description;
      EXPECT_FALSE(print_line_raw(f, "3", true)) << "it stays failed";
    }
    e = {};
    // The close reports the loss too, even when a row has already failed because of it.
    EXPECT_FALSE(close_file(f, &e));
    EXPECT_TRUE(e.name_lost);
  }
  // A file that is not watched (a scratch file) and a watched one with its name close well.
  const int scratch = open_own_file(path("scratch.dat"), file_mode_output);
  const int watched = open_file(path("chosen.csv"), file_mode_output);
  // open_numbered_file watches the name by itself, as the loop above shows; a file from open_file
  // is watched after this call.
  watch_file_name(watched);
  EXPECT_TRUE(close_file(scratch));
  EXPECT_TRUE(close_file(watched));
}

TEST_F(Files, FatalEndClosesOpenFilesWithTheirRows) {
  int f = open_file(path("rows.csv"), file_mode_output);
  print_line(f, "1,2,3", true);
  {
    // With the trap in place end_program throws instead of leaving the process, so its effect on
    // open files can be examined.
    zelm_test::EndProgramTrap trap;
    EXPECT_THROW(platform::end_program(1), zelm_test::ProgramEnded);
  }
  // No close_file was called: ending the program wrote the row out and released the number.
  EXPECT_EQ(read_file(path("rows.csv")), "1,2,3\r\n");
  EXPECT_TRUE(end_of_file(f)) << "the number is free again";
}

// A file whose lines are buffered gets them at a flush and at its close,
// every one in order; an ordinary file has each line at once.
TEST_F(Files, BufferedLinesComeAtAFlushAndAtTheClose) {
  int f = open_own_file(path("store.dat"), file_mode_output);
  ASSERT_NE(f, 0);
  buffer_lines(f);
  print_line(f, "1,2", true);
  // The line is still in memory; the file exists but is empty until the flush.
  EXPECT_EQ(read_file(path("store.dat")), "");
  EXPECT_TRUE(flush_file(f));
  EXPECT_EQ(read_file(path("store.dat")), "1,2\r\n");
  for (int i = 0; i < 3000; ++i) print_line(f, std::to_string(i), true);
  EXPECT_TRUE(close_file(f));
  const std::vector<std::string> lines = read_all_lines(path("store.dat"));
  // One line from before the flush and 3000 from the loop. Because "1,2" is at index 0, the loop's
  // "0" is at index 1.
  ASSERT_EQ(lines.size(), 3001u);
  EXPECT_EQ(lines[1], "0");
  EXPECT_EQ(lines.back(), "2999");

  int g = open_own_file(path("plain.dat"), file_mode_output);
  print_line(g, "3,4", true);
  // Read while the file is still open, so the line got there without a flush or a close.
  EXPECT_EQ(read_file(path("plain.dat")), "3,4\r\n");
  close_file(g);
}

TEST_F(Files, PrintLineFailureAsksRetryOrEnds) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  // This Linux device opens normally but refuses each write as if the disk were full, so the
  // failure comes from print_line and not from the open.
  int f = open_file_raw("/dev/full", file_mode_output);
  ASSERT_NE(f, 0);
  zelm_test::EndProgramTrap trap;
  zelm_test::ScriptedBoxes boxes;
  // Retry repeats the write, which fails again and raises the second box; Cancel there ends the
  // program.
  boxes.answer("Unable to print to file number " + std::to_string(f), platform::kRetry);
  boxes.answer("Unable to print to file number", platform::kCancel);
  EXPECT_THROW(print_line(f, "row", true), zelm_test::ProgramEnded);
  EXPECT_EQ(boxes.shown()[0].text.rfind("Error ", 0), 0u);
}

TEST_F(Files, WholeFileReplacementLeavesTheGoodFileUntilClosed) {
  write_file(path("cfg.zelm"), "good\r\n");
  // The third argument asks for replacement as a whole: the lines go elsewhere, and the old
  // content stays under this name until close_file.
  int f = open_file(path("cfg.zelm"), file_mode_output, true);
  print_line(f, "half", true);
  EXPECT_EQ(read_file(path("cfg.zelm")), "good\r\n");
  discard_file(f);
  EXPECT_EQ(read_file(path("cfg.zelm")), "good\r\n");

  f = open_file(path("cfg.zelm"), file_mode_output, true);
  print_line(f, "half", true);
  {
    zelm_test::EndProgramTrap trap;
    // Unlike an ordinary output file, which keeps its rows at a fatal end, a half-written
    // replacement is dropped and the old file stays.
    EXPECT_THROW(platform::end_program(1), zelm_test::ProgramEnded);
  }
  EXPECT_EQ(read_file(path("cfg.zelm")), "good\r\n");

  f = open_file(path("cfg.zelm"), file_mode_output, true);
  print_line(f, "new", true);
  close_file(f);
  EXPECT_EQ(read_file(path("cfg.zelm")), "new\r\n");
  // This test makes one entry, cfg.zelm; the other three come with the environment, so a change
  // there changes this number.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root()), {}), 4) << "no temporary file left";
}

TEST_F(Files, WholeFileReplacementKeepsWhoMayReadTheFile) {
  auto mode_of = [](const std::string& p) { return std::filesystem::status(p).permissions() & std::filesystem::perms::mask; };
  using std::filesystem::perms;
  write_file(path("cfg.zelm"), "old\r\n");
  ::chmod(path("cfg.zelm").c_str(), 0640);
  int f = open_file(path("cfg.zelm"), file_mode_output, true);
  print_line(f, "new", true);
  close_file(f);
  // The mode 0640 of the old file is carried over to the new one, so replacing a file does not
  // open it to other users.
  EXPECT_EQ(mode_of(path("cfg.zelm")), perms::owner_read | perms::owner_write | perms::group_read);

  // A new file gets 0666 without the bits of the umask, and 022 leaves 0644. The umask holds for
  // the whole process, so it is put back as soon as the file is closed.
  const mode_t saved = ::umask(022);
  f = open_file(path("fresh.zelm"), file_mode_output, true);
  close_file(f);
  ::umask(saved);
  EXPECT_EQ(mode_of(path("fresh.zelm")), perms::owner_read | perms::owner_write | perms::group_read | perms::others_read)
      << "as a file written in place";
}

// Root writes a read-only file in place too: this runs as an ordinary user.
TEST_F(Files, WholeFileReplacementLeavesAReadOnlyFile) {
  write_file(path("cfg.zelm"), "new\r\n");
  zelm_test::as_ordinary_user(root(), [&] {
    // Renaming a new file over an old one needs write permission on the folder alone. The
    // read-only mode would not stop a replacement by itself, so the open has to refuse it.
    ASSERT_EQ(::chmod(path("cfg.zelm").c_str(), 0444), 0);
    zelm_test::ScriptedBoxes boxes;
    boxes.answer("Retry opening?", platform::kCancel);
    EXPECT_EQ(open_file(path("cfg.zelm"), file_mode_output, true), 0) << "a read-only file is not replaced";
    EXPECT_EQ(read_file(path("cfg.zelm")), "new\r\n");
  });
}

// A read that fails part-way (a removed medium) is not the end of the file:
// the lines before it are read, then the failure shows, also within a line.
TEST_F(Files, AReadThatFailsIsToldFromTheEnd) {
  write_file(path("whole.txt"), "one\r\ntwo\r\n");
  EXPECT_EQ(read_all_lines(path("whole.txt")), (std::vector<std::string>{"one", "two"}));
  for (const std::string& before : {std::string("one\r\ntwo\r\n"), std::string("one\r\ntw")}) {
    SCOPED_TRACE(before);
    // Supplies the bytes of `before` and then fails the read. The first case fails between lines,
    // the second in the middle of "two".
    zelm_test::FailingReads failing(path("usb.txt"), before);
    int f = open_file_raw(path("usb.txt"), file_mode_input);
    ASSERT_NE(f, 0);
    EXPECT_FALSE(read_failed(f));
    EXPECT_EQ(read_line(f), "one");
    FileError e;
    std::string next = read_line(f, &e);
    // Tells the two cases apart by length: the complete text has 10 bytes, the cut one 7.
    if (before.size() > 8) {
      EXPECT_EQ(next, "two");
      // The end is reported after a failed read as well, so a caller must ask read_failed to know
      // whether it has the whole file.
      EXPECT_TRUE(end_of_file(f));
    } else {
      EXPECT_EQ(next, "") << "no beginning of a line passes for a line";
      EXPECT_EQ(e.number, EIO);
    }
    EXPECT_TRUE(read_failed(f));
    close_file(f);
  }
  int f = open_file_raw(path("whole.txt"), file_mode_input);
  while (!end_of_file(f)) read_line(f);
  // The opposite case: a file read to its real end does not count as failed.
  EXPECT_FALSE(read_failed(f));
  close_file(f);
}

TEST_F(Files, DeleteFileTakesNoPattern) {
  write_file(path("a1.csv"), "x");
  write_file(path("a2.csv"), "x");
  FileError e;
  // The star is taken as an ordinary character, and no file has that exact name.
  EXPECT_FALSE(delete_file(path("a*.csv"), &e));
  EXPECT_NE(e.number, 0);
  EXPECT_TRUE(std::filesystem::exists(path("a1.csv")));
  EXPECT_TRUE(delete_file(path("a1.csv")));
  EXPECT_FALSE(std::filesystem::exists(path("a1.csv")));
  std::filesystem::create_directory(path("sub"));
  EXPECT_FALSE(delete_file(path("sub")));
}

TEST_F(Files, ChooseFileBuildsFiltersAndDefaults) {
  platform::FileDialogRequest seen;
  platform::set_file_dialog_hook([&](const platform::FileDialogRequest& r) {
    seen = r;
    return std::string("/chosen/file.csv");
  });
  std::string error = "stale";
  // The length is needed because a NUL separates the parts: 10 + 1 + 10 = 21 characters. Without
  // it the string would stop after "Data Files".
  const std::string filters = std::string("Data Files\0name.*.csv", 21);
  EXPECT_EQ(choose_file(file_mode_output, filters, "/init", "run.csv", error, ""), "/chosen/file.csv");
  EXPECT_EQ(error, "");
  EXPECT_TRUE(seen.save);
  EXPECT_EQ(seen.title, "Write File");
  EXPECT_EQ(seen.filter, "Data Files|name.*.csv|All Files|*.*");
  // The extension is what follows the last dot of the pattern, so "name.*.csv" gives "csv".
  EXPECT_EQ(seen.default_ext, "csv");
  EXPECT_EQ(seen.initial_dir, "/init");
  EXPECT_EQ(seen.initial_name, "run.csv");

  // "Unpaired" has no pattern after it and is left out of the filter; the entry for all files is
  // still added.
  choose_file(file_mode_input, std::string("Config\0*.zelm\0Unpaired", 22), "", "", error, "Load");
  EXPECT_FALSE(seen.save);
  EXPECT_EQ(seen.title, "Load");
  EXPECT_EQ(seen.filter, "Config|*.zelm|All Files|*.*");
  EXPECT_EQ(seen.default_ext, "zelm");
  choose_file(file_mode_append, "", "", "", error, "");
  EXPECT_EQ(seen.title, "Append File");
  EXPECT_EQ(seen.filter, "All Files|*.*");

  platform::set_file_dialog_hook([](const platform::FileDialogRequest&) { return std::string(); });
  EXPECT_EQ(choose_file(file_mode_input, "", "", "", error, ""), "");
  platform::set_file_dialog_hook(nullptr);
  zelm_test::EndProgramTrap trap;
  // A number that is no file mode ends the program instead of showing a dialog.
  EXPECT_THROW(choose_file(7, "", "", "", error, ""), zelm_test::ProgramEnded);
}

TEST_F(Files, RunAndWaitPassesArgumentsAsAList) {
  std::vector<std::string> args_seen;
  int runs = 0;
  platform::set_process_hook([&](const std::string&, const std::vector<std::string>& args) {
    ++runs;
    args_seen = args;
    return platform::ProcessResult{true, "", 0};
  });
  {
    zelm_test::ScriptedBoxes boxes;
    boxes.answer("Can't find \"" + path("missing") + "\"", platform::kOk);
    EXPECT_FALSE(run_and_wait(path("missing"), {"x"}, 1));
    // The missing program is found out before a process is started, so the hook is not reached.
    EXPECT_EQ(runs, 0);
  }
  write_file(path("prog"), "#!/bin/sh\n");
  // Contains what a shell would split and run; it must arrive as one unchanged element.
  const std::vector<std::string> args = {"/data/current zelm; rm -rf x"};
  EXPECT_TRUE(run_and_wait(path("prog"), args, 1));
  EXPECT_EQ(args_seen, args);
  platform::set_process_hook([](const std::string&, const std::vector<std::string>&) {
    return platform::ProcessResult{false, "cannot start", -1};
  });
  {
    zelm_test::ScriptedBoxes boxes;
    boxes.answer("Unable to run \"" + path("prog") + "\"", platform::kOk);
    EXPECT_FALSE(run_and_wait(path("prog"), {}, 1));
  }
  platform::set_process_hook(nullptr);
}

TEST_F(Files, RunAndWaitReallyWaits) {
  write_file(path("prog.sh"), "#!/bin/sh\nsleep 0.2\necho \"$1\" > \"$2\"\n");
  ::chmod(path("prog.sh").c_str(), 0755);
  // The script writes its file after a pause of 0.2 s, so the read below finds it only if the call
  // waited for the script to finish.
  EXPECT_TRUE(run_and_wait(path("prog.sh"), {"a b", path("done")}, 1));
  EXPECT_EQ(read_file(path("done")), "a b\n");
}

// No shell sees the arguments: each arrives as one argument, exactly as
// given, and nothing in them is run.
TEST_F(Files, RunAndWaitHandsEveryArgumentOverUntouched) {
  // Takes its first argument as the output file, shifts it away and prints each remaining one in
  // brackets, so that empty arguments and spaces show.
  write_file(path("args.sh"), "#!/bin/sh\nout=\"$1\"\nshift\nprintf '[%s]\\n' \"$@\" > \"$out\"\n");
  ::chmod(path("args.sh").c_str(), 0755);
  // Three of the arguments carry a command that would create this file if a shell interpreted
  // them.
  const std::string made = path("made-by-a-shell");
  const std::vector<std::string> given = {"a b", "x; touch " + made, "$(touch " + made + ")", "`touch " + made + "`",
                                          "'q\" *", "", "back\\slash"};
  std::vector<std::string> args = {path("seen")};
  args.insert(args.end(), given.begin(), given.end());
  ASSERT_TRUE(run_and_wait(path("args.sh"), args, 1));
  std::string expected;
  for (const std::string& a : given) expected += "[" + a + "]\n";
  EXPECT_EQ(read_file(path("seen")), expected);
  EXPECT_FALSE(std::filesystem::exists(made));
}

TEST_F(Files, RunAndWaitTakesABareNameFromTheCurrentFolder) {
  // "true" also stands on the search path; the one in the current folder runs.
  write_file(path("true"), "#!/bin/sh\necho ran > ran\n");
  ::chmod(path("true").c_str(), 0755);
  const std::filesystem::path saved = std::filesystem::current_path();
  std::filesystem::current_path(root());
  const bool ran = run_and_wait("true", {}, 1);
  // Restored before the checks, since the current folder is shared by the whole process and later
  // tests depend on it.
  std::filesystem::current_path(saved);
  EXPECT_TRUE(ran);
  EXPECT_EQ(read_file(path("ran")), "ran\n");
}

TEST_F(Files, AppendLogEntries) {
  // An empty result means the entry was written; otherwise the result is the error text.
  EXPECT_EQ(append_log(path("app.log"), "started"), "");
  EXPECT_EQ(append_log(path("app.log"), "line 1\r\nline 2"), "");
  const std::string text = read_file(path("app.log"));
  // yyyy-MM-ddThh:mm:ss is 19 characters.
  ASSERT_GE(text.size(), 20u);
  EXPECT_EQ(text[10], 'T');
  // A text of one line follows its time stamp after a space: 1 + 7 + 2 = 10 characters including
  // the line end.
  EXPECT_EQ(text.substr(19, 10), " started\r\n");
  const size_t second = text.find("#********* ");
  // The first entry takes 19 + 10 = 29 characters, so the second starts at index 29.
  ASSERT_EQ(second, 29u);
  // A text of several lines gets a header line of its own: 11 characters of marker, the 19 of the
  // stamp and a line end, with the text below it.
  EXPECT_EQ(text.substr(second + 11 + 19), "\r\nline 1\r\nline 2\r\n");

  zelm_test::ScriptedBoxes boxes;
  boxes.answer("Retry opening?", platform::kCancel);
  // Cancel in the open box does not end the program; the failure comes back as text for the
  // caller.
  EXPECT_EQ(append_log(path("nodir/app.log"), "x"), "Error logging data to " + path("nodir/app.log") + "\r\n");
}

}  // namespace
