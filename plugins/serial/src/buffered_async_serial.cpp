// The script objects' serial port (see buffered_async_serial.h): received chunks posted to the VM
// thread, and the received queue's reading operations.
#include "buffered_async_serial.h"

#include <algorithm>
#include <memory>

#include "serial_plugin.h"

// Hands each chunk read on the port's I/O thread to the VM thread as a posted record, and offers
// reading operations on a received queue. Both constructors install readCallback on the base port;
// the one with settings starts the I/O only afterwards, so that no read meets members that are not
// built yet. The callback and the reading operations hold receivedLock_ while they use the queue,
// and the callback empties it again after posting.
BufferedAsyncSerial::BufferedAsyncSerial() { setReadCallback([this](const char* d, size_t n) { readCallback(d, n); }); }

BufferedAsyncSerial::BufferedAsyncSerial(const std::string& portName, unsigned baudRate, Parity parity,
                                         unsigned characterSize, FlowControl flowControl, StopBits stopBits)
    : AsyncSerial(DeferredStart{}, portName, baudRate, parity, characterSize, flowControl, stopBits) {
  setReadCallback([this](const char* d, size_t n) { readCallback(d, n); });
  start();
}

BufferedAsyncSerial::~BufferedAsyncSerial() {
  try {
    // The I/O thread has to end before the queue and its lock are destroyed, and a closing error
    // must not leave a destructor. The callback, which holds `this`, is cleared after that.
    close();
  } catch (...) {
  }
  clearReadCallback();
}

void BufferedAsyncSerial::readCallback(const char* data, size_t count) {
  std::lock_guard<std::mutex> hold(receivedLock_);
  received_.insert(received_.end(), data, data + count);
  // The record carries its own copy of the bytes and the port's serial instead of its address, so
  // the VM thread can tell when the port is gone.
  zelm::postRecord(SERIAL_READ_CB, serial(), std::make_unique<std::string>(received_.begin(), received_.end()));
  received_.clear();
}

std::vector<char> BufferedAsyncSerial::read() {
  std::lock_guard<std::mutex> hold(receivedLock_);
  std::vector<char> all;
  all.swap(received_);
  return all;
}

size_t BufferedAsyncSerial::read(char* destination, size_t size) {
  std::lock_guard<std::mutex> hold(receivedLock_);
  size_t count = std::min(size, received_.size());
  std::copy_n(received_.begin(), count, destination);
  received_.erase(received_.begin(), received_.begin() + static_cast<std::ptrdiff_t>(count));
  return count;
}

std::string BufferedAsyncSerial::readString() {
  std::lock_guard<std::mutex> hold(receivedLock_);
  std::string all(received_.begin(), received_.end());
  received_.clear();
  return all;
}

std::string BufferedAsyncSerial::readStringUntil(const std::string& delimiter) {
  std::lock_guard<std::mutex> hold(receivedLock_);
  auto at = findStringInVector(received_, delimiter);
  if (at == received_.end()) return "";
  std::string before(received_.begin(), at);
  // With "one\r\ntwo\r\n" and "\r\n" the match is at 3: "one" is returned and 3 + 2 = 5 bytes go,
  // which leaves "two\r\n".
  received_.erase(received_.begin(), at + static_cast<std::ptrdiff_t>(delimiter.size()));
  return before;
}

// Takes no lock itself: readStringUntil calls it with receivedLock_ held and uses the iterator
// before the queue changes.
std::vector<char>::iterator BufferedAsyncSerial::findStringInVector(std::vector<char>& queue, const std::string& text) {
  // std::search would find an empty text at the beginning; here it counts as absent.
  if (text.empty()) return queue.end();
  return std::search(queue.begin(), queue.end(), text.begin(), text.end());
}
