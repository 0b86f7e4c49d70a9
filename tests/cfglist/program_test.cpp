// The built lister as a process: "-p FILE" prints and ends by itself.
#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>
#include <filesystem>

#include "tests/cfglist/sheet_fixture.h"

namespace {

struct Outcome {
  int status = -1;
  bool ended = false;
  std::string errors;
};

class ListerProgram : public cfglist_test::Download {
 protected:
  // Runs the lister with `args` in this test's home and a settings folder of
  // its own, its PDFs going to `pdf_dir`.
  Outcome run_lister(const QStringList& args, const std::string& pdf_dir, int time_limit_ms = 20000) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    // Leak reports would be about Qt's and the font library's own lifetime allocations.
    if (!env.contains("ASAN_OPTIONS")) env.insert("ASAN_OPTIONS", "detect_leaks=0");
    env.insert("ZELM_PRINT_PDF_DIR", QString::fromStdString(pdf_dir));
    env.insert("HOME", QString::fromStdString(path("home")));
    env.insert("XDG_CONFIG_HOME", QString::fromStdString(path("lister-config")));
    p.setProcessEnvironment(env);
    p.start(ZELM_CFGLIST_PROGRAM, args);
    Outcome r;
    r.ended = p.waitForFinished(time_limit_ms);
    if (!r.ended) {
      p.kill();
      p.waitForFinished(2000);
    }
    r.status = p.exitCode();
    r.errors = p.readAllStandardError().toStdString();
    return r;
  }

  static std::string pdf_text(const std::string& pdf) {
    const QString tool = QStandardPaths::findExecutable("pdftotext");
    EXPECT_FALSE(tool.isEmpty()) << "pdftotext (poppler-utils) is missing";
    QProcess p;
    p.start(tool, {QString::fromStdString(pdf), "-"});
    p.waitForFinished(10000);
    return p.readAllStandardOutput().toStdString();
  }
};

TEST_F(ListerProgram, PrintsOneSheetOrTwoAndEnds) {
  set_unit("Model Z32A v7.5", {"PEXO", "WEPI", "CALC"});
  download("quiet.zelm");
  unit().set_param("IA1A", "1081");
  download("current.zelm");
  const std::string quiet_dir = path("pdf-quiet"), active_dir = path("pdf-active");
  std::filesystem::create_directories(quiet_dir);
  std::filesystem::create_directories(active_dir);

  // The lister never talks to the instrument, though COM1 leads to it.
  line.clear_trace();
  Outcome quiet = run_lister({"-p", QString::fromStdString(path("quiet.zelm"))}, quiet_dir);
  ASSERT_TRUE(quiet.ended);
  EXPECT_EQ(quiet.status, 0) << quiet.errors;
  EXPECT_EQ(zelm_test::file_names(quiet_dir), (std::vector<std::string>{"quiet.pdf"}));

  Outcome active = run_lister({"-p", QString::fromStdString(path("current.zelm"))}, active_dir);
  ASSERT_TRUE(active.ended);
  EXPECT_EQ(active.status, 0) << active.errors;
  ASSERT_EQ(zelm_test::file_names(active_dir), (std::vector<std::string>{"current-io.pdf", "current.pdf"}));
  const std::string sheet = pdf_text(active_dir + "/current.pdf");
  EXPECT_NE(sheet.find(path("current.zelm")), std::string::npos) << sheet;
  EXPECT_NE(sheet.find("Channel 1 - PEXO"), std::string::npos) << sheet;
  EXPECT_NE(sheet.find("Shunt Pos/Neg"), std::string::npos) << sheet;
  EXPECT_NE(sheet.find("Cfglist Version"), std::string::npos) << sheet;
  const std::string io = pdf_text(active_dir + "/current-io.pdf");
  EXPECT_NE(io.find("1---"), std::string::npos) << io;
  EXPECT_NE(io.find("-1----"), std::string::npos) << io;
  EXPECT_NE(io.find("Reset Counter"), std::string::npos) << io;
  // The lister writes no setting of its own when it is given its file.
  EXPECT_FALSE(std::filesystem::exists(path("lister-config/qel")));
  EXPECT_TRUE(received().empty());
}

// With "-p" nobody is at the screen: a value that is not hex where a hex
// word belongs, or a PDF folder that is missing or cannot be written, ends
// the run at once with 1 and its text on standard error; no box or print
// dialog waits for a click.
TEST_F(ListerProgram, PrintFailuresEndWithOneAndTheirTextWithoutABox) {
  const std::string id = cfglist_test::id_line("Model Z32A v7.5", "RONK,WEPI,CALC");
  const std::string good = path("good.zelm");
  zelm_test::write_file(good, id + "\r\nCT\t0005\r\n");
  const std::string pdf_dir = path("pdf");
  std::filesystem::create_directories(pdf_dir);
  struct Case {
    const char* content;  // after the identity line; "" lists the good file
    std::string pdf_dir;
    std::string error;
  } cases[] = {
      {"CT\tZZ", pdf_dir, "Bad 32-bit Integer Hex Number:\"ZZ\""},
      {"SS\t", pdf_dir, "Bad 32-bit Integer Hex Number:\"\""},
      {"@B3\tZZ41", pdf_dir, "Hex Number:\"ZZ\""},
      {"", path("no-such-folder"), "The PDF folder \"" + path("no-such-folder") + "\" (ZELM_PRINT_PDF_DIR) does not exist"},
      {"", "/proc", "Unable to write \"/proc/good.pdf\""},
  };
  for (const Case& c : cases) {
    std::string file = good;
    if (*c.content) {
      file = path("bad.zelm");
      zelm_test::write_file(file, id + "\r\n" + c.content + "\r\n");
    }
    Outcome r = run_lister({"-p", QString::fromStdString(file)}, c.pdf_dir, 10000);
    ASSERT_TRUE(r.ended) << c.content << " " << c.pdf_dir << ": still waiting";
    EXPECT_EQ(r.status, 1) << c.content << " " << c.pdf_dir;
    EXPECT_NE(r.errors.find(c.error), std::string::npos) << c.content << " " << c.pdf_dir << ": " << r.errors;
  }
  EXPECT_TRUE(zelm_test::file_names(pdf_dir).empty());
}

TEST_F(ListerProgram, AFileThatCannotBeReadEndsWithStatusOne) {
  const std::string dir = path("pdf");
  std::filesystem::create_directories(dir);
  Outcome r = run_lister({"-p", QString::fromStdString(path("missing.zelm"))}, dir);
  ASSERT_TRUE(r.ended);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.errors.find("Unable to read \"" + path("missing.zelm") + "\""), std::string::npos) << r.errors;
}

}  // namespace
