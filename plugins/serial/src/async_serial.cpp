// The background serial port (see async_serial.h): opening attempts, the read loop, the write queue
// and closing, all on the port's own I/O thread except the caller's writes and close.
#include "async_serial.h"

#include <array>
#include <atomic>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/serial_port.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>
#include <boost/system/system_error.hpp>
#include <boost/thread/thread.hpp>
#include <chrono>
#include <mutex>

namespace asio = boost::asio;
using boost::system::error_code;

namespace {

// A device that stays absent is tried twice a second, not in a loop.
constexpr std::chrono::milliseconds RETRY_DELAY{500};
// The most one callback can receive: 1300 bytes arriving together take at least three calls, so a
// message may be split anywhere.
constexpr size_t READ_SIZE = 512;
// The order is the order of preference when a short name fits more than one family.
const char* const PORT_FAMILIES[] = {"/dev/ttyS", "/dev/ttyUSB", "/dev/ttyACM", "/dev/rfcomm"};

// One note for the whole process, shared by all ports. It is atomic because the ports' I/O threads
// read it while another thread may set it.
std::atomic<AsyncSerial::SettingsNote> settingsNote{nullptr};

// These three name functions are used for both the kept and the requested setting, so equal
// settings give equal text and no note.
const char* parityName(AsyncSerial::Parity parity) {
  switch (parity) {
    case AsyncSerial::Parity::odd:
      return "odd parity";
    case AsyncSerial::Parity::even:
      return "even parity";
    default:
      return "no parity";
  }
}

const char* stopBitsName(AsyncSerial::StopBits stopBits) {
  switch (stopBits) {
    case AsyncSerial::StopBits::onepointfive:
      return "1.5 stop bits";
    case AsyncSerial::StopBits::two:
      return "2 stop bits";
    default:
      return "1 stop bit";
  }
}

const char* flowName(AsyncSerial::FlowControl flow) {
  switch (flow) {
    case AsyncSerial::FlowControl::software:
      return "software flow control";
    case AsyncSerial::FlowControl::hardware:
      return "hardware flow control";
    default:
      return "no flow control";
  }
}

// ", <kept> (asked <wanted>)" when the two differ.
void noteDifference(std::string& note, const std::string& kept, const std::string& wanted) {
  // Kept 8 bits where 7 were asked adds ", 8 bits (asked 7 bits)"; equal values add nothing.
  if (kept != wanted) note += ", " + kept + " (asked " + wanted + ")";
}

}  // namespace

// A null note turns the reports off. The note runs on the thread that opens the port, which for
// background attempts is the port's I/O thread.
void AsyncSerial::setSettingsNote(SettingsNote note) { settingsNote = note; }

// State shared by the I/O thread and the callers. `io` must stay the first member: the port, the
// timer and the work guard are built on it and have to be destroyed before it.
struct AsyncSerialImpl {
  asio::io_context io;
  asio::serial_port port{io};
  asio::steady_timer retryTimer{io};
  // Keeps the run loop alive between operations, so that the thread ends only by close.
  asio::executor_work_guard<asio::io_context::executor_type> work{io.get_executor()};
  boost::thread thread;
  // Atomic, since `write` and `isOpen` read it from the callers' threads without a lock.
  std::atomic<bool> open{false};
  bool error = false;
  bool quit = false;
  mutable std::mutex errorLock;
  mutable std::mutex quitLock;
  std::vector<char> writeQueue;
  // Non-null while a write is in flight; this is what keeps a second one from starting.
  std::shared_ptr<std::vector<char>> writeBuffer;
  size_t writeBufferSize = 0;
  std::mutex writeQueueLock;
  std::array<char, READ_SIZE> readBuffer{};
  AsyncSerial::ReadCallback callback;
  std::mutex callbackLock;
};

AsyncSerial::AsyncSerial() : pimpl_(std::make_shared<AsyncSerialImpl>()) {}

// Because the delegated constructor has finished by the time `start` runs, an exception from
// `start` still brings the destructor into play.
AsyncSerial::AsyncSerial(const std::string& portName, unsigned baudRate, Parity parity, unsigned characterSize,
                         FlowControl flowControl, StopBits stopBits)
    : AsyncSerial(DeferredStart{}, portName, baudRate, parity, characterSize, flowControl, stopBits) {
  start();
}

// Stores the settings and opens nothing; no thread exists until `start` is called.
AsyncSerial::AsyncSerial(DeferredStart, const std::string& portName, unsigned baudRate, Parity parity,
                         unsigned characterSize, FlowControl flowControl, StopBits stopBits)
    : portName_(portName),
      baudRate_(baudRate),
      parity_(parity),
      characterSize_(characterSize),
      flowControl_(flowControl),
      stopBits_(stopBits),
      pimpl_(std::make_shared<AsyncSerialImpl>()) {}

void AsyncSerial::start() {
  // The attempt is queued before the thread runs, and the work guard keeps the loop from ending.
  asio::post(pimpl_->io, [this] { retry(); });
  // The thread and the handlers hold a plain `this`, so the object must not go away before the
  // thread is joined. `close`, which the destructor calls, does that.
  pimpl_->thread = boost::thread([this] { pimpl_->io.run(); });
}

AsyncSerial::~AsyncSerial() {
  try {
    close();
  } catch (...) {
  }
}

// Failing to open the device or to set the baud rate is an error, and after a refused baud rate
// the port is closed again, so that the next attempt can open it. Refusals of the other settings
// are only reported.
void AsyncSerial::openDevice(error_code& error) {
  AsyncSerialImpl& p = *pimpl_;
  if (p.port.open(portName_, error)) return;
  if (p.port.set_option(asio::serial_port_base::baud_rate(baudRate_), error)) {
    error_code ignored;
    p.port.close(ignored);
    return;
  }
  // A device may keep settings of its own (a pseudo-terminal keeps 8 bits and no parity, a USB
  // adapter may refuse 1.5 stop bits): the port opens with what the device took, and says so,
  // rather than trying again forever.
  error_code refused;
  p.port.set_option(asio::serial_port_base::parity(parity_), refused);
  p.port.set_option(asio::serial_port_base::character_size(characterSize_), refused);
  p.port.set_option(asio::serial_port_base::flow_control(flowControl_), refused);
  p.port.set_option(asio::serial_port_base::stop_bits(stopBits_), refused);
  noteKeptSettings();
}

void AsyncSerial::noteKeptSettings() {
  // Copied once, so that the pointer tested is also the one called if another thread changes the
  // note meanwhile.
  const SettingsNote note = settingsNote;
  if (!note) return;
  AsyncSerialImpl& p = *pimpl_;
  asio::serial_port_base::parity parity;
  asio::serial_port_base::character_size size;
  asio::serial_port_base::flow_control flow;
  asio::serial_port_base::stop_bits stop;
  error_code error;
  if (p.port.get_option(parity, error) || p.port.get_option(size, error) || p.port.get_option(flow, error) ||
      p.port.get_option(stop, error)) {
    return;
  }
  std::string differences;
  noteDifference(differences, std::to_string(size.value()) + " bits", std::to_string(characterSize_) + " bits");
  noteDifference(differences, parityName(parity.value()), parityName(parity_));
  noteDifference(differences, stopBitsName(stop.value()), stopBitsName(stopBits_));
  noteDifference(differences, flowName(flow.value()), flowName(flowControl_));
  // Each difference begins with a comma and a space, and dropping the first comma leaves a
  // sentence such as "/dev/ttyUSB0 keeps 8 bits (asked 7 bits)".
  if (!differences.empty()) note(portName_ + " keeps" + differences.substr(1));
}

void AsyncSerial::open(const std::string& portName, unsigned baudRate, Parity parity, unsigned characterSize,
                       FlowControl flowControl, StopBits stopBits) {
  if (isOpen()) doClose();
  portName_ = portName;
  baudRate_ = baudRate;
  parity_ = parity;
  characterSize_ = characterSize;
  flowControl_ = flowControl;
  stopBits_ = stopBits;
  // The status stands at error during the attempt, so the exception below leaves it set.
  setErrorStatus(true);
  error_code error;
  openDevice(error);
  if (error) throw boost::system::system_error(error);
  asio::post(pimpl_->io, [this] { doRead(); });
  setErrorStatus(false);
  pimpl_->open = true;
}

// A name of up to three characters is taken as the end of a device name: "0" is tried as
// /dev/ttyS0, then /dev/ttyUSB0 and so on, and the first available one wins. Longer names, and
// short ones that fit nothing, come back unchanged.
std::string AsyncSerial::completePortName(const std::string& portName,
                                          const std::function<bool(const std::string&)>& available) {
  if (portName.size() > 3) return portName;
  for (const char* family : PORT_FAMILIES) {
    std::string candidate = family + portName;
    if (available(candidate)) return candidate;
  }
  return portName;
}

// Tries the port by really opening and closing it, on a context of its own, so a device that
// cannot be opened at the moment counts as unavailable.
bool AsyncSerial::isPortAvailable(const std::string& portName) {
  asio::io_context io;
  asio::serial_port port(io);
  error_code error;
  if (port.open(portName, error)) return false;
  return !port.close(error);
}

// One opening attempt; after a failure it sets the timer for the next one, until `close` has set
// the quit flag.
void AsyncSerial::retry() {
  AsyncSerialImpl& p = *pimpl_;
  if (p.open) return;
  error_code error;
  try {
    // A completed name is longer than three characters, so later attempts stay with the device
    // found first. While nothing fits, the short name is kept and the search is repeated on each
    // attempt.
    portName_ = completePortName(portName_, isPortAvailable);
    setErrorStatus(true);
    openDevice(error);
  } catch (const std::exception&) {
    // An exception counts as a failed attempt; let through, it would end the I/O thread and the
    // retries with it.
    error = asio::error::fault;
  }
  if (error) {
    if (!quitStatus()) retryLater();
    return;
  }
  {
    // What is left from the former connection is dropped. A `writeBuffer` left over would look
    // like a write in flight, and `doWrite` would send nothing on the new port.
    std::lock_guard<std::mutex> hold(p.writeQueueLock);
    p.writeQueue.clear();
    p.writeBuffer.reset();
    p.writeBufferSize = 0;
  }
  doRead();
  setErrorStatus(false);
  // Set last, so that a caller who sees the port open finds the queue already emptied and its
  // bytes are not thrown away.
  p.open = true;
}

void AsyncSerial::retryLater() {
  // One timer: a new wait replaces a pending one, so attempts never run in two chains.
  pimpl_->retryTimer.expires_after(RETRY_DELAY);
  pimpl_->retryTimer.async_wait([this](const error_code& error) {
    // A wait that was cancelled or replaced arrives here with an error and must not start an
    // attempt.
    if (!error) retry();
  });
}

void AsyncSerial::doRead() {
  AsyncSerialImpl& p = *pimpl_;
  // There is one read buffer, and the next read is started only after the callback has returned.
  // The callback must therefore copy whatever it wants to keep.
  p.port.async_read_some(asio::buffer(p.readBuffer),
                         [this](const error_code& error, size_t count) { readEnd(error, count); });
}

void AsyncSerial::readEnd(const error_code& error, size_t count) {
  AsyncSerialImpl& p = *pimpl_;
  // An aborted read belongs to a port we closed ourselves; the reopened port reads on its own.
  if (error == asio::error::operation_aborted) return;
  if (!error) {
    {
      // The lock is held during the call, so once `clearReadCallback` returns, the old callback is
      // no longer running. For the same reason a callback must not set or clear the callback
      // itself: the mutex is not recursive.
      std::lock_guard<std::mutex> hold(p.callbackLock);
      if (p.callback) {
        // An exception from the callback would otherwise leave the run loop and end the I/O
        // thread.
        try {
          p.callback(p.readBuffer.data(), count);
        } catch (...) {
        }
      }
    }
    doRead();
    return;
  }
  if (!p.open) return;
  doClose();
  setErrorStatus(true);
}

// False means only that the queue is full. On a closed port the data is dropped and the answer is
// still true, so true is no promise that the bytes were sent.
bool AsyncSerial::write(const char* data, size_t size) {
  AsyncSerialImpl& p = *pimpl_;
  if (!p.open) return true;
  {
    std::lock_guard<std::mutex> hold(p.writeQueueLock);
    // Bytes already moved to `writeBuffer` do not count towards the limit.
    if (p.writeQueue.size() + size > WRITE_QUEUE_LIMIT) return false;
    p.writeQueue.insert(p.writeQueue.end(), data, data + size);
  }
  // The port is written from the I/O thread; the caller only queues.
  asio::post(p.io, [this] { doWrite(); });
  return true;
}

bool AsyncSerial::write(const std::vector<char>& data) { return write(data.data(), data.size()); }

bool AsyncSerial::writeString(const std::string& text) { return write(text.data(), text.size()); }

void AsyncSerial::doWrite() {
  AsyncSerialImpl& p = *pimpl_;
  std::lock_guard<std::mutex> hold(p.writeQueueLock);
  // One write at a time, since `async_write` may send its data in several pieces and a second one
  // could mix with it. Returning here loses nothing while a write is in flight: `writeEnd` picks
  // up whatever was queued meanwhile.
  if (p.writeBuffer || p.writeQueue.empty() || !p.open) return;
  // The bytes must stay in place until the write ends, while callers go on appending to the queue,
  // so they move to a buffer of their own. Writes of 3 and 5 bytes queued before this runs leave
  // as one buffer of 8.
  p.writeBuffer = std::make_shared<std::vector<char>>(std::move(p.writeQueue));
  p.writeQueue.clear();
  p.writeBufferSize = p.writeBuffer->size();
  asio::async_write(p.port, asio::buffer(*p.writeBuffer),
                    [this](const error_code& error, size_t) { writeEnd(error); });
}

void AsyncSerial::writeEnd(const error_code& error) {
  AsyncSerialImpl& p = *pimpl_;
  // As for reads: an aborted write died with a port we closed, whose buffers are already dropped.
  if (error == asio::error::operation_aborted) return;
  if (error) {
    setErrorStatus(true);
    doClose();
    return;
  }
  std::lock_guard<std::mutex> hold(p.writeQueueLock);
  // With nothing queued the buffer is released, which lets the next `doWrite` start a write;
  // otherwise the queued bytes follow at once.
  if (p.writeQueue.empty()) {
    p.writeBuffer.reset();
    p.writeBufferSize = 0;
    return;
  }
  p.writeBuffer = std::make_shared<std::vector<char>>(std::move(p.writeQueue));
  p.writeQueue.clear();
  p.writeBufferSize = p.writeBuffer->size();
  asio::async_write(p.port, asio::buffer(*p.writeBuffer),
                    [this](const error_code& error, size_t) { writeEnd(error); });
}

void AsyncSerial::doClose() {
  AsyncSerialImpl& p = *pimpl_;
  error_code error;
  if (p.port.cancel(error)) setErrorStatus(true);
  if (p.port.close(error)) setErrorStatus(true);
  // Cleared before the retry below, which returns at once if the port still counts as open.
  p.open = false;
  {
    // Held in a block of its own, because `retry` takes the same lock.
    std::lock_guard<std::mutex> hold(p.writeQueueLock);
    p.writeQueue.clear();
  }
  // A lost port is tried again at once, and after that by the timer. During `close` the quit flag
  // is already set and the port stays closed.
  if (!quitStatus()) retry();
}

void AsyncSerial::close() {
  AsyncSerialImpl& p = *pimpl_;
  // Set before anything else, so that neither a failing attempt on the I/O thread nor `doClose`
  // below begins a new one.
  setQuitStatus(true);
  if (p.thread.joinable()) {
    // A thread cannot join itself, so a read callback that calls `close` gets an exception.
    if (p.thread.get_id() == boost::this_thread::get_id()) {
      throw boost::system::system_error(make_error_code(boost::system::errc::resource_deadlock_would_occur),
                                        "close called on the port's own I/O thread");
    }
    // Stopping ends the run loop despite the work guard, and handlers still waiting are not run.
    // After the join no other thread runs the port's handlers, so the rest can be done on the
    // caller's thread.
    p.io.stop();
    p.thread.join();
  }
  p.retryTimer.cancel();
  // A port that was never opened, or is already closed, ends here; this makes a second call, such
  // as the destructor's, harmless.
  if (!p.open) return;
  p.open = false;
  doClose();
  // A failed cancel or close reaches the caller as an exception; the destructor swallows it.
  if (errorStatus()) {
    throw boost::system::system_error(make_error_code(boost::system::errc::io_error),
                                      "Error while closing the device");
  }
}

bool AsyncSerial::isOpen() const { return pimpl_->open; }

bool AsyncSerial::errorStatus() const {
  std::lock_guard<std::mutex> hold(pimpl_->errorLock);
  return pimpl_->error;
}

void AsyncSerial::setErrorStatus(bool flag) {
  std::lock_guard<std::mutex> hold(pimpl_->errorLock);
  pimpl_->error = flag;
}

void AsyncSerial::setQuitStatus(bool flag) {
  std::lock_guard<std::mutex> hold(pimpl_->quitLock);
  pimpl_->quit = flag;
}

bool AsyncSerial::quitStatus() const {
  std::lock_guard<std::mutex> hold(pimpl_->quitLock);
  return pimpl_->quit;
}

// Waits for a running callback to return before replacing it, so the new one takes effect from the
// next read that arrives.
void AsyncSerial::setReadCallback(ReadCallback callback) {
  std::lock_guard<std::mutex> hold(pimpl_->callbackLock);
  pimpl_->callback = std::move(callback);
}

void AsyncSerial::clearReadCallback() {
  std::lock_guard<std::mutex> hold(pimpl_->callbackLock);
  pimpl_->callback = nullptr;
}
