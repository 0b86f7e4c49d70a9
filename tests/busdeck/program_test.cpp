// The built busdeck program against the zelmsim program over a
// pseudo-terminal, offscreen: what it sends, what it stores, and that it
// keeps polling until it is stopped.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <sstream>
#include <string>
#include <vector>

#include "library/settings.h"
#include "tests/support/child_program.h"
#include "tests/support/temp_env.h"

namespace {

class Program : public zelm_test::TempEnv {
 protected:
  // The child programs are stopped before the base class takes down the environment they run in. A
  // test that got to its end has already stopped both, and they are skipped.
  void TearDown() override {
    for (QProcess* p : {&deck, &sim}) {
      if (p->state() == QProcess::NotRunning) continue;
      p->kill();
      p->waitForFinished(5000);
    }
    TempEnv::TearDown();
  }

  // The lines the simulator received, from its trace file.
  std::vector<std::string> received() const {
    // The file is read afresh on each call, so a waiting loop sees the lines added since. An entry
    // is a time, a direction and the bytes; "<" marks what the simulator received.
    std::istringstream trace(zelm_test::read_file(path("trace.txt")));
    std::vector<std::string> lines;
    for (std::string entry; std::getline(trace, entry);) {
      std::istringstream fields(entry);
      std::string seconds, direction, bytes;
      fields >> seconds >> direction;
      // Skips the blanks after the direction, then takes the rest of the line whole, so bytes
      // containing spaces are not cut.
      std::getline(fields >> std::ws, bytes);
      if (direction == "<") lines.push_back(bytes);
    }
    return lines;
  }

  int count(const std::string& text) const {
    int n = 0;
    for (const std::string& l : received()) n += l == text;
    return n;
  }

  QProcess sim;
  QProcess deck;
};

TEST_F(Program, PollsTheStoredRosterOverTheLine) {
  library::save_setting("Ostrel", "Deck-bus", "ID String", "AB");
  zelm_test::start_child(
      sim, ZELMSIM_PROGRAM,
      {"--unit", "A", "--unit", "B", "--baud", "38400", "--trace", QString::fromStdString(path("trace.txt"))});
  ASSERT_TRUE(sim.waitForStarted(5000));
  ASSERT_TRUE(sim.waitForReadyRead(5000));
  // The simulator's first output line names the pseudo-terminal, which the deck needs before it
  // starts.
  const QString device = QString::fromLatin1(sim.readLine()).trimmed();
  ASSERT_FALSE(device.isEmpty());

  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("ZELM_COM1", device);
  env.insert("QT_QPA_PLATFORM", "offscreen");
  zelm_test::start_child(deck, BUSDECK_PROGRAM, {"-nologo"}, env);
  ASSERT_TRUE(deck.waitForStarted(5000));

  // B is polled after A, so twenty readings of B show repeated full cycles. The wait also ends
  // after 15 seconds or when the deck stops, and the assertions below tell these apart.
  QElapsedTimer clock;
  clock.start();
  while (count("BDC0") < 20 && clock.elapsed() < 15000 && deck.state() == QProcess::Running) QThread::msleep(50);
  ASSERT_EQ(deck.state(), QProcess::Running) << deck.readAllStandardError().toStdString();
  ASSERT_GE(count("BDC0"), 20);

  // Connect ("VR", the module types), the roster's test, the build, then cycles.
  std::vector<std::string> lines = received();
  // Taking six lines is within bounds because at least twenty were counted above.
  std::vector<std::string> start(lines.begin(), lines.begin() + 6);
  EXPECT_EQ(start, (std::vector<std::string>{"AVR", "ATY1", "ATY2", "ATY3", "AVR", "BVR"}));
  // Two units, three channels and five commands make 30 lines, beginning AUN1, AFS1, ATY1, ACK1,
  // AUN1. Polling therefore starts at line index 36.
  std::vector<std::string> build;
  for (char id : std::string("AB"))
    for (char c : std::string("123"))
      for (const char* key : {"UN", "FS", "TY", "CK", "UN"}) build.push_back(std::string(1, id) + key + c);
  ASSERT_GE(lines.size(), 6 + build.size() + 1);
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 6, lines.begin() + 6 + static_cast<long>(build.size())), build);
  EXPECT_EQ(lines[6 + build.size()], "ADC0");
  // From here on just readings, I/O and status may be asked for; a second build or connect would
  // fail.
  for (size_t i = 6 + build.size(); i < lines.size(); ++i) {
    const std::string& l = lines[i];
    EXPECT_TRUE(l == "ADC0" || l == "BDC0" || l == "AIO" || l == "BIO" || l == "AST0" || l == "BST0") << l;
  }

  EXPECT_EQ(library::get_setting("Ostrel", "Deck-bus", "ID String", "?"), "AB");
  EXPECT_EQ(library::get_setting("Ostrel", "Deck-bus", "B-CHANNEL-3", "?"), "0,0,0,True,0");
  EXPECT_EQ(library::get_setting("Ostrel", "Deck-bus", "EFF-CHANNEL-B/A", "?"), "0,0,0,True,1");

  // Still polling when it is stopped from outside.
  deck.terminate();
  ASSERT_TRUE(deck.waitForFinished(5000));
  // terminate() sends SIGTERM on Unix, and QProcess reports a death by signal as CrashExit.
  EXPECT_EQ(deck.exitStatus(), QProcess::CrashExit);  // ended by the signal, not by itself
  // The end of its input is what makes the simulator finish by itself, with exit code 0.
  sim.closeWriteChannel();
  EXPECT_TRUE(sim.waitForFinished(5000));
  EXPECT_EQ(sim.exitCode(), 0);
}

}  // namespace
