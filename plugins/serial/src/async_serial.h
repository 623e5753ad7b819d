// A serial port that opens itself in the background and keeps itself open: every port has its own
// I/O context and thread, which opens the device, reads it in chunks of up to 512 bytes, writes
// queued bytes and reopens the device after an error. Used by the serial plugin's natives.
#pragma once

#include <boost/asio/serial_port_base.hpp>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct AsyncSerialImpl;

class AsyncSerial {
 public:
  using Parity = boost::asio::serial_port_base::parity::type;
  using FlowControl = boost::asio::serial_port_base::flow_control::type;
  using StopBits = boost::asio::serial_port_base::stop_bits::type;
  // Called on the I/O thread with the bytes of each completed read.
  using ReadCallback = std::function<void(const char*, size_t)>;

  // The most bytes the write queue holds; writes beyond it are refused.
  static constexpr size_t WRITE_QUEUE_LIMIT = 1 << 20;

  AsyncSerial();
  // Records the settings and starts the I/O thread on a first opening attempt; returns at once.
  AsyncSerial(const std::string& portName, unsigned baudRate, Parity parity = Parity::none,
              unsigned characterSize = 8, FlowControl flowControl = FlowControl::none,
              StopBits stopBits = StopBits::one);
  AsyncSerial(const AsyncSerial&) = delete;
  AsyncSerial& operator=(const AsyncSerial&) = delete;
  virtual ~AsyncSerial();

  // Opens the device now on the calling thread (closing it first when open); throws
  // boost::system::system_error when the device or a setting is refused.
  void open(const std::string& portName, unsigned baudRate, Parity parity = Parity::none,
            unsigned characterSize = 8, FlowControl flowControl = FlowControl::none,
            StopBits stopBits = StopBits::one);
  bool isOpen() const;
  bool errorStatus() const;

  // Queue bytes for sending; dropped while the port is not open. False only when the write queue
  // would pass WRITE_QUEUE_LIMIT (the bytes are dropped then).
  bool write(const char* data, size_t size);
  bool write(const std::vector<char>& data);
  bool writeString(const std::string& text);

  // Ends the port's I/O for good: stops the I/O thread and closes the device. Throws
  // boost::system::system_error "Error while closing the device" when closing failed. Never call it
  // from the I/O thread.
  void close();

  // Where the line telling that a device kept other settings than those asked for goes, once per
  // opening. Set once, before any port exists (the plugin's load function); null tells nothing.
  using SettingsNote = void (*)(const std::string& note);
  static void setSettingsNote(SettingsNote note);

  // Whether the named device can be opened now.
  static bool isPortAvailable(const std::string& portName);
  // A name of at most 3 characters completed with the first family whose device `available`
  // accepts ("/dev/ttyS", "/dev/ttyUSB", "/dev/ttyACM", "/dev/rfcomm"); any other name unchanged.
  static std::string completePortName(const std::string& portName,
                                      const std::function<bool(const std::string&)>& available);

 protected:
  struct DeferredStart {};
  // Records the settings without starting: derived classes finish their own members first and
  // then call start(), so that no read reaches them half-built.
  AsyncSerial(DeferredStart, const std::string& portName, unsigned baudRate, Parity parity,
              unsigned characterSize, FlowControl flowControl, StopBits stopBits);
  void start();

  void setReadCallback(ReadCallback callback);
  void clearReadCallback();

 private:
  void retry();
  void retryLater();
  void openDevice(boost::system::error_code& error);
  void noteKeptSettings();
  void doRead();
  void readEnd(const boost::system::error_code& error, size_t count);
  void doWrite();
  void writeEnd(const boost::system::error_code& error);
  void doClose();
  void setErrorStatus(bool flag);
  void setQuitStatus(bool flag);
  bool quitStatus() const;

  std::string portName_;
  unsigned baudRate_ = 0;
  Parity parity_ = Parity::none;
  unsigned characterSize_ = 8;
  FlowControl flowControl_ = FlowControl::none;
  StopBits stopBits_ = StopBits::one;
  std::shared_ptr<AsyncSerialImpl> pimpl_;
};
