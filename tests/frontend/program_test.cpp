// The program ostrel whole: started as a user starts it (offscreen) against
// the simulator over a pseudo-terminal, with the demo switch that saves for
// two seconds and closes the window.

#include <gtest/gtest.h>

#include <QProcess>
#include <filesystem>

#include "library/settings.h"
#include "tests/support/child_program.h"
#include "tests/support/instrument_fixture.h"

namespace {

using zelm_test::read_file;

class Program : public zelm_test::InstrumentFixture {
 protected:
  // Starts the built program offscreen with the demo switch for `seconds`.
  void start(QProcess& ostrel, const std::string& seconds) {
    library::save_setting("Ostrel", "Directories", "Data Directory", path("data"));
    library::save_setting("Ostrel", "Directories", "Configuration Directory", path("data"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("QEL_NO_NEW_VERSION_CHECK", "1");
    zelm_test::start_child(ostrel, OSTREL_PROGRAM, {"-nologo", QString::fromStdString("--seconds=" + seconds)}, env);
  }
};

TEST_F(Program, SavesForItsSecondsAndEnds) {
  std::filesystem::create_directories(path("data"));
  QProcess ostrel;
  start(ostrel, "2");
  ASSERT_TRUE(ostrel.waitForFinished(30000)) << ostrel.readAllStandardError().toStdString();
  EXPECT_EQ(ostrel.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(ostrel.exitCode(), 0) << ostrel.readAllStandardError().toStdString();

  // It printed the file with its rows, and the file holds them.
  const std::string out = ostrel.readAllStandardOutput().toStdString();
  const std::string csv = path("data") + "/Ostrel.0.csv";
  ASSERT_EQ(out.rfind(csv + "\n", 0), 0u) << out;
  const int rows = std::stoi(out.substr(csv.size() + 1));
  EXPECT_GT(rows, 10);
  const std::string text = read_file(csv);
  int data_rows = 0;
  for (size_t at = 0; at < text.size();) {
    if (std::isdigit(static_cast<unsigned char>(text[at]))) ++data_rows;
    size_t end = text.find("\r\n", at);
    at = end == std::string::npos ? text.size() : end + 2;
  }
  EXPECT_EQ(data_rows, rows);
  EXPECT_NE(text.find("\r\n\"Time\",\""), std::string::npos);
  // The empty file opened when saving stopped is gone at the end.
  EXPECT_FALSE(std::filesystem::exists(path("data") + "/Ostrel.1.csv"));

  // On the wire: identification, module types, then the poll cycles.
  const std::vector<std::string> wire = received();
  ASSERT_GT(wire.size(), 8u);
  EXPECT_EQ(std::vector<std::string>(wire.begin(), wire.begin() + 4),
            (std::vector<std::string>{"AVR", "ATY1", "ATY2", "ATY3"}));
  EXPECT_GE(std::count(wire.begin(), wire.end(), "AEC0"), rows);
  EXPECT_GT(std::count(wire.begin(), wire.end(), "AST0"), 3);
  EXPECT_EQ(library::get_setting("Ostrel", "Deck-bus", "Base-Executable", ""), OSTREL_PROGRAM);
  EXPECT_EQ(library::get_setting("Ostrel", "Settings", "WindowState", ""), "0");
}

// A base name far past the limit on a name and a link planted in the graph
// file's place: the program polls, saves inside its folder and ends.
TEST_F(Program, LongBaseNameAndPlantedLinkNeitherHangNorReachOutside) {
  std::filesystem::create_directories(path("data"));
  zelm_test::write_file(path("keep.txt"), "keep");
  std::filesystem::create_symlink(path("keep.txt"), path("data/zelmgraphfile.dat"));
  library::save_setting("Ostrel", "Directories", "Data Base Name", std::string(300, 'x'));
  QProcess ostrel;
  start(ostrel, "1");
  const bool ended = ostrel.waitForFinished(60000);
  if (!ended) ostrel.kill();
  ASSERT_TRUE(ended) << "the program hung";
  EXPECT_EQ(ostrel.exitCode(), 0) << ostrel.readAllStandardError().toStdString();
  EXPECT_EQ(ostrel.readAllStandardOutput().toStdString().rfind(path("data") + "/Ostrel.0.csv\n", 0), 0u);
  EXPECT_EQ(read_file(path("keep.txt")), "keep");
  EXPECT_FALSE(std::filesystem::is_symlink(path("data/zelmgraphfile.dat")));
}

}  // namespace
