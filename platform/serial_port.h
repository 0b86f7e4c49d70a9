#pragma once
// Serial port with the properties the suite's link code expects of a serial
// control: a port number, a settings text such as "38400,n,8,1", an open flag,
// modem-control flags, queue counts, non-blocking input and output.
//
// Errors of the device itself (a port that does not exist, a port in use, a
// port that went away) are raised as platform::PortError with a description
// text, the way the control raises its errors to the code that uses it.

#include <cstdint>
#include <stdexcept>
#include <string>

namespace platform {

class PortError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class SerialPort {
 public:
  SerialPort();
  virtual ~SerialPort();
  SerialPort(const SerialPort&) = delete;
  SerialPort& operator=(const SerialPort&) = delete;

  virtual void setCommPort(int16_t n);
  virtual int16_t CommPort() const { return comm_port_; }

  // Baud, parity letter, data bits and stop bits separated by commas.
  virtual void setSettings(const std::string& s);
  virtual std::string Settings() const { return settings_; }

  // Opening raises PortError("Invalid port number") when the device does not
  // exist, PortError("Port already open") when another program holds it.
  virtual void setPortOpen(bool open);
  virtual bool PortOpen() const { return fd_ >= 0; }

  virtual void setDTREnable(bool on);
  virtual bool DTREnable() const { return dtr_; }
  virtual void setRTSEnable(bool on);
  virtual bool RTSEnable() const { return rts_; }
  virtual void setEOFEnable(bool on) { eof_ = on; }
  virtual bool EOFEnable() const { return eof_; }
  virtual void setHandshaking(int mode) { handshaking_ = mode; }
  virtual int Handshaking() const { return handshaking_; }

  // Characters received and waiting to be read / written and not yet sent.
  virtual int InBufferCount() const;
  virtual int OutBufferCount() const;
  // Returns and removes every waiting character at once, without blocking.
  virtual std::string Input();
  // Sends the text; raises PortError when the port is closed or failed.
  virtual void Output(const std::string& text);

  // The device handle while open, -1 otherwise.
  virtual int CommID() const { return fd_; }

  // The device's exact line rate, in place of reading and writing the
  // device state block. Returns false when the device refuses the request;
  // a pseudo-terminal's refusal counts as success.
  virtual bool get_baud(int32_t& baud) const;
  virtual bool set_baud(int32_t baud);

  // Waits up to `ms` milliseconds for input to arrive; true when some waits,
  // or when the line has hung up or failed (Input then says so).
  virtual bool wait_readable(int ms) const;
  // As wait_readable, and ends early too when a window-system event is
  // pending, which it then serves; while closed it waits for events alone.
  virtual bool wait_readable_or_events(int ms) const;

  // The device path this port opens (the COM number map).
  std::string device_path() const;

  // True once the open port's line has gone away (a hang-up, an unplugged
  // adapter): nothing more will arrive, and reads would only fail.
  virtual bool hung_up() const;

 private:
  void apply_line_settings();
  void apply_modem_lines();
  void fail_io(const char* what);

  int16_t comm_port_ = 1;
  std::string settings_ = "9600,n,8,1";
  int fd_ = -1;
  bool dtr_ = false;
  bool rts_ = false;
  bool eof_ = false;
  int handshaking_ = 0;
  int32_t exact_baud_ = 0;  // set through set_baud while open; 0 = from settings
};

// Device path of COM port n: the environment variable ZELM_COM<n> when set,
// else COM1-16 = /dev/ttyS0-15, COM17-24 = /dev/ttyUSB0-7,
// COM25-32 = /dev/ttyACM0-7; empty for any other number.
std::string com_device(int n);

// Whether the device of COM port n exists: its path is known and something
// stands there (it may still be in use or refuse to open).
bool com_device_exists(int n);

}  // namespace platform
