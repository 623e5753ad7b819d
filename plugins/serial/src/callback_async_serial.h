// A background serial port whose received chunks go to a callback that the owner sets and clears.
#pragma once

#include "async_serial.h"

class CallbackAsyncSerial : public AsyncSerial {
 public:
  CallbackAsyncSerial() = default;
  CallbackAsyncSerial(const std::string& portName, unsigned baudRate, Parity parity = Parity::none,
                      unsigned characterSize = 8, FlowControl flowControl = FlowControl::none,
                      StopBits stopBits = StopBits::one)
      : AsyncSerial(portName, baudRate, parity, characterSize, flowControl, stopBits) {}
  // The port is closed first, so that no read reaches the callback while it is emptied.
  ~CallbackAsyncSerial() override;

  // Called on the I/O thread with each completed read.
  void setCallback(ReadCallback callback) { setReadCallback(std::move(callback)); }
  void clearCallback() { clearReadCallback(); }
};
