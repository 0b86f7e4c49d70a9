/*
 * Checks how a serial port is given its settings, opened at a rate and used for lines of text.
 * Pseudo-terminals take the place of devices: the variable ZELM_COM7 leads port 7 to the slave
 * end, and the test plays the instrument at the other. It must be set before the port is opened.
 */
#include "link/rs232.h"

#include <gtest/gtest.h>

#include "tests/support/pty_pair.h"

namespace {

using namespace zlink;

TEST(Rs232, SettingsRule) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {{"19200", "19200,n,8,1"},         {"128000,e,7,1", "9600,e,7,1"}, {"38400,n,8,1", "38400,n,8,1"},
               {"115200,o,8,1", "115200,o,8,1"}, {"2400,", "2400,n,8,1"},        {"+300,n,8,1", "300,n,8,1"}};
  for (const Case& c : cases) EXPECT_EQ(settings_rule(c.in), c.out) << c.in;
}

// A port whose device is a pseudo-terminal, recording the exact-rate calls.
class RecordingPort : public platform::SerialPort {
 public:
  // Outlives closing and reopening the port, as set_calls does, so each step of a test builds on
  // the one before.
  int32_t device_baud = 38400;
  int set_calls = 0;
  bool get_baud(int32_t& baud) const override {
    baud = device_baud;
    return true;
  }
  bool set_baud(int32_t baud) override {
    ++set_calls;
    device_baud = baud;
    return true;
  }
};

TEST(Rs232, OpensAtTheExactRate) {
  zelm_test::PtyPair pty;
  setenv("ZELM_COM7", pty.slave_path().c_str(), 1);
  RecordingPort port;
  port.setCommPort(7);
  port.setSettings("38400,e,7,1");
  EXPECT_EQ(open_port(port, 38400), "");
  EXPECT_EQ(port.set_calls, 0);  // already at the rate
  EXPECT_EQ(port_settings(port), "38400,e,7,1");
  EXPECT_EQ(port_name(port), "COM7");
  close_port(port);
  EXPECT_FALSE(port_is_open(port));

  // The device still stands at 38400 from the first opening, so this one needs exactly one
  // set_baud call.
  EXPECT_EQ(open_port(port, 230400), "");
  EXPECT_EQ(port_settings(port), "38400,e,7,1");  // the settings text never carries it
  EXPECT_EQ(port.set_calls, 1);
  EXPECT_EQ(port.device_baud, 230400);
  close_port(port);

  EXPECT_EQ(open_port(port, 150000), "");
  EXPECT_EQ(port_settings(port), "9600,e,7,1");
  EXPECT_EQ(port.device_baud, 150000);
  close_port(port);
  unsetenv("ZELM_COM7");
}

TEST(Rs232, WritesOneLineAndReadsWhatWaits) {
  zelm_test::PtyPair pty;
  setenv("ZELM_COM7", pty.slave_path().c_str(), 1);
  platform::SerialPort port;
  port.setCommPort(7);
  ASSERT_EQ(open_port(port, 38400), "");
  EXPECT_EQ(read_available(port), "");
  port_write_line(port, "AVR");
  EXPECT_EQ(pty.read_until("\n", 1000), "AVR\n");
  pty.write("OK\r");
  std::string got;
  // The reply may arrive in pieces, so reads are joined until three characters are there, with at
  // most 100 waits of 10 ms.
  for (int i = 0; i < 100 && got.size() < 3; ++i) {
    port.wait_readable(10);
    got += read_available(port);
  }
  EXPECT_EQ(got, "OK\r");
  close_port(port);
  unsetenv("ZELM_COM7");
}

TEST(Rs232, MissingDeviceIsAnErrorOfThePort) {
  platform::SerialPort port;
  port.setCommPort(200);
  // A successful open returns an empty text; a device that cannot be opened throws instead.
  EXPECT_THROW(open_port(port, 38400), platform::PortError);
}

}  // namespace
