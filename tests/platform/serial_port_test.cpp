#include "platform/serial_port.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "tests/support/pty_pair.h"

namespace {

using platform::PortError;
using platform::SerialPort;
using zelm_test::PtyPair;

class SerialPortTest : public ::testing::Test {
 protected:
  void SetUp() override { ::setenv("ZELM_COM7", pty.slave_path().c_str(), 1); }
  void TearDown() override { ::unsetenv("ZELM_COM7"); }

  void open(SerialPort& port, const std::string& settings = "38400,n,8,1") {
    port.setCommPort(7);
    port.setSettings(settings);
    port.setPortOpen(true);
  }

  PtyPair pty;
};

TEST_F(SerialPortTest, BytesCrossInBothDirectionsAndInputEmptiesTheQueue) {
  SerialPort port;
  open(port);
  port.Output(std::string("AVR\n\x80\xff", 6));
  EXPECT_EQ(pty.read(200), std::string("AVR\n\x80\xff", 6));

  pty.write("1.2\r");
  ASSERT_TRUE(port.wait_readable(500));
  for (int i = 0; i < 100 && port.InBufferCount() < 4; ++i) port.wait_readable(10);
  EXPECT_EQ(port.InBufferCount(), 4);
  EXPECT_EQ(port.Input(), "1.2\r");
  EXPECT_EQ(port.InBufferCount(), 0);
  EXPECT_EQ(port.Input(), "");  // nothing waits: returns at once
}

// The wait of a responsive exchange sleeps until input arrives, a window
// event is due (served in the wait) or its limit passes, whichever is first;
// a closed port waits for events alone.
TEST_F(SerialPortTest, TheWaitForInputOrEventsEndsOnWhatComesFirst) {
  struct Case {
    const char* what;
    bool open, input_later, event_later;
    bool readable, served, whole_limit;
  } cases[] = {
      {"input", true, true, false, true, false, false},
      {"a window event", true, false, true, false, true, false},
      {"nothing: the limit", true, false, false, false, false, true},
      {"a window event, port closed", false, false, true, false, true, false},
      {"nothing, port closed", false, false, false, false, false, true},
  };
  constexpr int kLimitMs = 300, kLongLimitMs = 20000, kLaterMs = 50;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SerialPort port;
    if (c.open) open(port);
    QCoreApplication::processEvents();  // nothing else is due in the wait
    bool served = false;
    if (c.event_later) QTimer::singleShot(kLaterMs, [&] { served = true; });
    std::thread writer([&] {
      if (!c.input_later) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(kLaterMs));
      pty.write("x");
    });
    const int limit = c.whole_limit ? kLimitMs : kLongLimitMs;
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(port.wait_readable_or_events(limit), c.readable);
    const qint64 waited = clock.elapsed();
    writer.join();
    EXPECT_EQ(served, c.served);
    if (c.whole_limit)
      EXPECT_GE(waited, kLimitMs - 5);
    else
      EXPECT_LT(waited, kLongLimitMs / 2);
    if (c.open) port.Input();
  }
}

TEST_F(SerialPortTest, SecondOpenOfTheSameDeviceFails) {
  SerialPort first, second;
  open(first);
  EXPECT_THROW(open(second), PortError);
  first.setPortOpen(false);
  EXPECT_NO_THROW(open(second));
}

// A pseudo-terminal keeps its exclusive flag while the other side is open;
// left set, it would refuse a user's reopen of the port (root is not stopped).
TEST_F(SerialPortTest, ClosingGivesUpTheExclusiveUse) {
  SerialPort port;
  open(port);
  port.setPortOpen(false);
  int fd = ::open(pty.slave_path().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  int exclusive = 1;
  ASSERT_EQ(::ioctl(fd, TIOCGEXCL, &exclusive), 0);
  EXPECT_EQ(exclusive, 0);
  ::close(fd);
}

TEST_F(SerialPortTest, MissingDeviceIsAnInvalidPortNumber) {
  ::setenv("ZELM_COM9", "/dev/does-not-exist-zelm", 1);
  EXPECT_FALSE(platform::com_device_exists(9));
  EXPECT_TRUE(platform::com_device_exists(7));  // the pseudo-terminal of the fixture
  EXPECT_FALSE(platform::com_device_exists(33));  // no device for that number at all
  SerialPort port;
  port.setCommPort(9);
  try {
    port.setPortOpen(true);
    FAIL() << "opened a missing device";
  } catch (const PortError& e) {
    EXPECT_STREQ(e.what(), "Invalid port number");
  }
  ::unsetenv("ZELM_COM9");
  EXPECT_FALSE(port.PortOpen());
}

TEST_F(SerialPortTest, ExactRatesOpenOnAPseudoTerminal) {
  for (int baud : {230400, 38400}) {
    SerialPort port;
    open(port, "9600,n,8,1");
    EXPECT_TRUE(port.set_baud(baud)) << baud;
    int32_t got = 0;
    EXPECT_TRUE(port.get_baud(got));
    EXPECT_EQ(got, baud);
    port.setDTREnable(true);  // refused by a pty, and ignored
    port.setRTSEnable(true);
    EXPECT_TRUE(port.PortOpen());
  }
  // The same rates given in the settings text take effect as the port opens.
  for (int baud : {230400, 38400}) {
    SerialPort port;
    open(port, std::to_string(baud) + ",n,8,1");
    ASSERT_TRUE(port.PortOpen()) << baud;
    int32_t got = 0;
    EXPECT_TRUE(port.get_baud(got));
    EXPECT_EQ(got, baud);
    port.Output("AVR\n");
    EXPECT_EQ(pty.read(200), "AVR\n") << baud;
  }
}

TEST_F(SerialPortTest, ALineThatWentAwayRaisesInsteadOfCrashing) {
  SerialPort port;
  open(port);
  pty.close_master();
  EXPECT_THROW(
      {
        port.Output("AEC0\n");
        port.Input();
      },
      PortError);
}

TEST(ComDevice, NumbersMapToLinuxDevices) {
  ::unsetenv("ZELM_COM1");
  EXPECT_EQ(platform::com_device(1), "/dev/ttyS0");
  EXPECT_EQ(platform::com_device(16), "/dev/ttyS15");
  EXPECT_EQ(platform::com_device(17), "/dev/ttyUSB0");
  EXPECT_EQ(platform::com_device(25), "/dev/ttyACM0");
  EXPECT_EQ(platform::com_device(32), "/dev/ttyACM7");
  EXPECT_EQ(platform::com_device(33), "");
  ::setenv("ZELM_COM1", "/dev/pts/99", 1);
  EXPECT_EQ(platform::com_device(1), "/dev/pts/99");
  ::unsetenv("ZELM_COM1");
}

}  // namespace
