// The noise test against the simulator: what goes over the wire, the report
// box and the report file; against a unit that answers one line per request
// and one that streams until its next command.

#include "frontend/noise_test.h"
#include "library/files.h"
#include "library/folders.h"
#include "sim/fault.h"
#include "tests/frontend/menus_fixture.h"
#include "tests/support/scripted_boxes.h"
#include "tests/support/scripted_messages.h"

namespace {

using Wire = std::vector<std::string>;

class NoiseRun : public zelm_test::MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    start();
  }
  std::string report_file() {
    return library::without_trailing_separators(library::writeable_dir("", "qel-noise")) + "/qel-noise-zelm.txt";
  }
  // Runs the test; returns the report box's text.
  std::string run(int16_t kind) {
    zelm_test::ScriptedMessages messages;
    messages.answer("Please wait -- Collecting Data...", 0).answer("Channel 1:", 0);
    w->run_noise_test(kind);
    EXPECT_EQ(messages.pending(), 0u);
    return messages.shown().size() == 2 ? messages.shown()[1].prompt : "";
  }
  // The commands other than the stream requests, in order.
  Wire without_stream(const Wire& wire) {
    Wire out;
    for (const std::string& s : wire)
      if (s.rfind("AXP", 0) != 0 && s.rfind("AXC", 0) != 0) out.push_back(s);
    return out;
  }
  std::string filter(int n) { return line.unit('A').command("FL" + std::to_string(n)).text; }
  size_t stream_requests(const Wire& wire, const std::string& command) {
    return static_cast<size_t>(std::count(wire.begin(), wire.end(), command));
  }
};

TEST_F(NoiseRun, OneLinePerRequestOnTheWireInTheBoxAndInTheFile) {
  line.unit('A').command("FL103");
  const std::string filter2 = filter(2);
  const std::string report = run(0);
  const Wire wire = received();
  const Wire sent = without_stream(wire);
  ASSERT_GE(sent.size(), 14u);
  EXPECT_EQ(Wire(sent.begin(), sent.begin() + 14),
            (Wire{"AVR", "ASC1", "AFL1", "AFL10A", "ASC2", "AFL2", "AFL20A", "AVR", "AFL103", "AFS1", "AUN1",
                  "AFL2" + filter2, "AFS2", "AUN2"}));
  EXPECT_GT(stream_requests(wire, "AXP0"), 10u);
  EXPECT_EQ(filter(1), "03");  // restored
  // Channel 2's block above channel 1's; the XP0 footer.
  ASSERT_NE(report.find("Channel 1:"), std::string::npos);
  EXPECT_LT(report.find("Channel 2:"), report.find("Channel 1:"));
  EXPECT_NE(report.find("\r\n***** Cal-Zero Offset, Tare, and Filter ignored *****"), std::string::npos);
  // The file: channel 1's line first, with its units.
  const std::string text = zelm_test::read_file(report_file());
  ASSERT_NE(text.find(" Raw A/D Zelm CH1"), std::string::npos);
  EXPECT_LT(text.find(" Raw A/D Zelm CH1"), text.find(" Raw A/D Zelm CH2"));
  EXPECT_TRUE(w->polling);
}

TEST_F(NoiseRun, EngineeringUnitsStreamWithXcOnOneChannel) {
  line.unit('A').set_identity("Model Z02A v7.5");
  reidentify();
  const std::string report = run(1);
  const Wire wire = received();
  EXPECT_GT(stream_requests(wire, "AXC1"), 10u);
  EXPECT_EQ(report.find("Channel 2:"), std::string::npos);
  EXPECT_NE(report.find("\r\n***** Filter ignored *****"), std::string::npos);
  EXPECT_EQ(report.find("Cal-Zero"), std::string::npos);
  const std::string units = line.unit('A').param("UN1");
  EXPECT_NE(zelm_test::read_file(report_file()).find(" " + units + " Zelm CH1"), std::string::npos);
}

TEST_F(NoiseRun, AStreamingUnitLeavesTheRestoresTheirOwnReplies) {
  // Many lines per request, more after the last one: none may pass for the
  // reply of a filter restore (which would bring up its Retry/Cancel box).
  // The line is paced, as a real one is: unpaced, the pipelined requests
  // would outrun the simulator's trace.
  line.set_baud(38400);
  line.unit('A').set_noise_streaming(true, std::chrono::milliseconds(2));
  const std::string saved = filter(1);
  zelm_test::ScriptedBoxes no_boxes;
  run(0);
  EXPECT_EQ(no_boxes.shown().size(), 0u);
  EXPECT_FALSE(line.unit('A').streaming());
  // The unit did stream: more sample lines went out than requests came in.
  size_t requests = 0, samples = 0;
  for (const sim::TraceEntry& e : line.trace()) {
    if (e.received && e.bytes.rfind("AXP0", 0) == 0) ++requests;
    if (!e.received && e.bytes.size() == 10 && e.bytes[4] == ',') ++samples;
  }
  EXPECT_GT(samples, requests);
  EXPECT_EQ(filter(1), saved);
  const Wire after = without_stream(received());
  ASSERT_GE(after.size(), 9u);
  EXPECT_EQ(after[7], "AVR");
  EXPECT_EQ(after[8], "AFL1" + saved);
}

TEST_F(NoiseRun, AFilterThatWasNotReadIsNeitherSetNorRestored) {
  line.add_fault(sim::Fault(sim::FaultKind::error).for_unit('A').for_key("FL2").times(3));
  const std::string before = filter(2);
  zelm_test::ScriptedBoxes boxes;
  boxes.answer("FL2", platform::kIgnore);
  run(0);
  const Wire sent = without_stream(received());
  for (const std::string& s : sent) EXPECT_EQ(s.rfind("AFL2", 0) == 0 && s.size() > 4, false) << s;
  EXPECT_EQ(filter(2), before);
}

}  // namespace
