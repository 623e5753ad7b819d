// The serial port of script objects: each completed read is handed to the VM thread as a
// SERIAL_READ_CB record naming this port by its serial; the received queue and its reading
// operations serve callers that read the port themselves.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "async_serial.h"
#include "posted_records.h"

class BufferedAsyncSerial : public AsyncSerial, public zelm::LiveObject {
 public:
  BufferedAsyncSerial();
  BufferedAsyncSerial(const std::string& portName, unsigned baudRate, Parity parity = Parity::none,
                      unsigned characterSize = 8, FlowControl flowControl = FlowControl::none,
                      StopBits stopBits = StopBits::one);
  ~BufferedAsyncSerial() override;

  // The whole received queue, which is left empty.
  std::vector<char> read();
  // Moves at most `size` bytes from the front of the queue to `destination`; how many.
  size_t read(char* destination, size_t size);
  std::string readString();
  // The bytes before the first `delimiter`, removed with it; "" (queue untouched) when the
  // delimiter is empty or absent.
  std::string readStringUntil(const std::string& delimiter);

  // Where `text` first occurs in the queue, or its end when the text is empty or absent.
  static std::vector<char>::iterator findStringInVector(std::vector<char>& queue, const std::string& text);

 protected:
  // Runs on the I/O thread for each completed read.
  void readCallback(const char* data, size_t count);

  std::vector<char> received_;
  std::mutex receivedLock_;
};
