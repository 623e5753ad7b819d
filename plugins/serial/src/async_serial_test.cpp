// The background serial port against socat's pseudo-terminals: name completion, reads in chunks,
// ordered writes, reopening when the line comes back, the idle cost of a missing device, and close.
#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <mutex>
#include <sstream>
#include <set>
#include <vector>

#include <boost/system/system_error.hpp>

#include "callback_async_serial.h"
#include "process_probes.h"
#include "pty_pair.h"
#include "testsupport/temp_folder.h"

namespace {

// Collects what the port's callback receives, chunk by chunk.
struct Chunks {
  // The port's I/O thread appends here while the test thread polls, so each method that touches
  // the list holds this lock.
  std::mutex lock;
  std::vector<std::string> list;
  AsyncSerial::ReadCallback callback() {
    // The returned function keeps a pointer to this struct, so the struct has to outlive the port.
    // In the tests the port is a local of the test body and is gone before the fixture's `chunks`.
    return [this](const char* data, size_t n) {
      std::lock_guard<std::mutex> hold(lock);
      // Built from pointer and length, so a NUL byte inside a chunk is kept.
      list.emplace_back(data, n);
    };
  }
  std::string joined() {
    std::lock_guard<std::mutex> hold(lock);
    std::string all;
    for (const auto& c : list) all += c;
    return all;
  }
  std::vector<std::string> copy() {
    std::lock_guard<std::mutex> hold(lock);
    return list;
  }
};

class AsyncSerialTest : public ::testing::Test {
 protected:
  // Declared before `line`, whose names are built from it; in the reverse order of destruction the
  // line ends while its folder still exists.
  TempFolder folder;
  PtyPair line{folder.at("ttyA"), folder.at("ttyB")};
  Chunks chunks;

  // A port on the line's `a` end whose reads go to `chunks`, opened before it is handed back.
  std::unique_ptr<CallbackAsyncSerial> openPort() {
    // The constructor returns before the device is open, and the callback is set with the I/O
    // thread already running. Nothing is lost by that, because the tests send only after the wait
    // below.
    auto port = std::make_unique<CallbackAsyncSerial>(line.a(), 115200);
    port->setCallback(chunks.callback());
    EXPECT_TRUE(waitFor([&] { return port->isOpen(); }));
    return port;
  }
};

// The probe is a fake that accepts the names in `present`, so the outcome does not depend on the
// machine's devices. `probed` pins the order and the stop at the first hit: for "1" both ttyS1 and
// ttyUSB1 exist, yet only /dev/ttyS1 is asked for. "123" is the longest name that is completed;
// "USB0" has four characters and is not probed.
TEST(AsyncSerialNames, ShortNamesAreCompletedWithTheFirstFamilyThatHasTheDevice) {
  struct Case {
    const char* name;
    std::set<std::string> present;
    const char* expected;
    std::vector<std::string> probed;
  };
  const Case cases[] = {
      {"0", {"/dev/ttyUSB0"}, "/dev/ttyUSB0", {"/dev/ttyS0", "/dev/ttyUSB0"}},
      {"1", {"/dev/ttyS1", "/dev/ttyUSB1"}, "/dev/ttyS1", {"/dev/ttyS1"}},
      {"123", {"/dev/rfcomm123"}, "/dev/rfcomm123", {"/dev/ttyS123", "/dev/ttyUSB123", "/dev/ttyACM123", "/dev/rfcomm123"}},
      {"7", {}, "7", {"/dev/ttyS7", "/dev/ttyUSB7", "/dev/ttyACM7", "/dev/rfcomm7"}},
      {"USB0", {"/dev/ttyUSB0"}, "USB0", {}},
      {"/dev/ttyS3", {"/dev/ttyS3"}, "/dev/ttyS3", {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> probed;
    auto available = [&](const std::string& name) {
      probed.push_back(name);
      return c.present.count(name) > 0;
    };
    EXPECT_EQ(AsyncSerial::completePortName(c.name, available), c.expected) << c.name;
    EXPECT_EQ(probed, c.probed) << c.name;
  }
}

TEST_F(AsyncSerialTest, APortProbeAnswersWhetherTheDeviceOpens) {
  ASSERT_TRUE(line.start());
  EXPECT_TRUE(AsyncSerial::isPortAvailable(line.a()));
  EXPECT_FALSE(AsyncSerial::isPortAvailable(folder.at("absent")));
  // A regular file exists and can be opened, but it has no terminal attributes, so existence alone
  // must not count as a port.
  folder.write("plain", "not a terminal");
  EXPECT_FALSE(AsyncSerial::isPortAvailable(folder.at("plain")));
}

TEST_F(AsyncSerialTest, OpenOpensAtOnceOrThrows) {
  ASSERT_TRUE(line.start());
  CallbackAsyncSerial port;
  EXPECT_FALSE(port.isOpen());
  // The failed opening must leave the object usable: the same port opens the real device next,
  // which also clears the error status.
  EXPECT_THROW(port.open(folder.at("absent"), 9600), boost::system::system_error);
  EXPECT_FALSE(port.isOpen());
  EXPECT_TRUE(port.errorStatus());
  port.open(line.a(), 19200);
  EXPECT_TRUE(port.isOpen());
  EXPECT_FALSE(port.errorStatus());
  port.close();
  EXPECT_FALSE(port.isOpen());
}

TEST_F(AsyncSerialTest, ReadsComeInChunksOfAtMost512BytesInArrivalOrder) {
  ASSERT_TRUE(line.start());
  auto port = openPort();
  ASSERT_TRUE(line.openPeer());
  std::string bytes;
  // A repeating alphabet instead of a single letter, so that chunks joined in the wrong order
  // would show.
  for (int i = 0; i < 700; i++) bytes += static_cast<char>('a' + i % 26);
  bytes[300] = '\0';
  ASSERT_TRUE(line.send(bytes));
  ASSERT_TRUE(waitFor([&] { return chunks.joined().size() >= 700; }));
  EXPECT_EQ(chunks.joined(), bytes);
  auto list = chunks.copy();
  // 700 bytes do not fit one read of 512, so at least two chunks must come. More are allowed,
  // since the line may deliver the bytes in smaller pieces.
  EXPECT_GE(list.size(), 2u);
  for (const auto& c : list) EXPECT_LE(c.size(), 512u);
}

TEST_F(AsyncSerialTest, WritesLeaveInTheOrderTheyWereAccepted) {
  ASSERT_TRUE(line.start());
  auto port = openPort();
  ASSERT_TRUE(line.openPeer());
  // The long middle part gives the last write a chance to be queued while earlier bytes are still
  // leaving, so overtaking would show.
  std::string big(20000, 'x');
  EXPECT_TRUE(port->writeString("first,"));
  EXPECT_TRUE(port->writeString(big));
  EXPECT_TRUE(port->write(std::vector<char>{'s', 'e', 'c', '\0', 'n', 'd'}));
  // The length 6 is given because the NUL in the literal would otherwise end the string after
  // "sec".
  std::string expected = "first," + big + std::string("sec\0nd", 6);
  EXPECT_EQ(line.receive(expected.size()), expected);
}

TEST_F(AsyncSerialTest, AWriteQueueBeyondItsLimitRefusesTheBytes) {
  ASSERT_TRUE(line.start());
  auto port = openPort();
  // Nobody reads the peer end: the line fills and the queue grows until it refuses.
  std::string block(64 * 1024, 'q');
  bool refused = false;
  // The limit of 1 << 20 bytes equals 16 blocks of 65536. 64 tries offer four times that, which
  // leaves ample room for what the line itself takes up before the queue starts to grow.
  for (int i = 0; i < 64 && !refused; i++) refused = !port->writeString(block);
  EXPECT_TRUE(refused);
}

TEST_F(AsyncSerialTest, BytesWrittenBeforeTheDeviceOpensAreDropped) {
  auto port = std::make_unique<CallbackAsyncSerial>(line.a(), 9600);
  // True here means only that the queue was not full: the line has not been started, so the bytes
  // are dropped.
  EXPECT_TRUE(port->writeString("lost"));
  ASSERT_TRUE(line.start());
  ASSERT_TRUE(waitFor([&] { return port->isOpen(); }));
  ASSERT_TRUE(line.openPeer());
  EXPECT_TRUE(port->writeString("kept"));
  // Had the first write been kept until the opening, "lost" would be the four bytes received here.
  EXPECT_EQ(line.receive(4), "kept");
}

TEST_F(AsyncSerialTest, ThePortReopensWhenTheLineComesBack) {
  ASSERT_TRUE(line.start());
  auto port = openPort();
  // The test makes no call that could reveal the loss; the port has to notice it through its own
  // I/O.
  line.stop();
  ASSERT_TRUE(waitFor([&] { return !port->isOpen(); }));
  EXPECT_TRUE(port->errorStatus());
  ASSERT_TRUE(line.start());
  ASSERT_TRUE(waitFor([&] { return port->isOpen(); }));
  ASSERT_TRUE(line.openPeer());
  ASSERT_TRUE(line.send("again"));
  // Comparing the whole collected text shows both that the callback outlived the reopening and
  // that no stray bytes were delivered.
  EXPECT_TRUE(waitFor([&] { return chunks.joined() == "again"; }));
  EXPECT_TRUE(port->writeString("back"));
  EXPECT_EQ(line.receive(4), "back");
}

TEST_F(AsyncSerialTest, AMissingShortNameIsTriedUnchangedAtATimersPaceWithoutBurningACore) {
  // No /dev/ttyS99-like device exists, so the name stays "99", relative to the working directory.
  char saved[4096];
  ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
  // The relative name "99" reaches the pair's end in the temporary folder only while that folder
  // is the working directory.
  ASSERT_EQ(chdir(folder.path().c_str()), 0);
  PtyPair shortLine(folder.at("99"), folder.at("peer"));
  {
    // The inner scope ends the port before the working directory is restored, so its attempts do
    // not look for "99" elsewhere.
    CallbackAsyncSerial port("99", 9600);
    double before = processCpuSeconds();
    std::this_thread::sleep_for(std::chrono::seconds(2));
    double used = processCpuSeconds() - before;
    // 0.1 seconds over two is 5 percent of one core; retrying without a pause would use nearly all
    // of it.
    EXPECT_LT(used, 0.1) << "seconds of CPU over two seconds of waiting";
    EXPECT_FALSE(port.isOpen());
    ASSERT_TRUE(shortLine.start());
    EXPECT_TRUE(waitFor([&] { return port.isOpen(); }));
  }
  ASSERT_EQ(chdir(saved), 0);
}

TEST_F(AsyncSerialTest, CloseEndsTheThreadAndLaterWritesAreDropped) {
  ASSERT_TRUE(line.start());
  // Counted before the port exists, so that the one additional thread below is the port's own.
  int threads = processThreadCount();
  {
    auto port = openPort();
    EXPECT_EQ(processThreadCountSettled(threads + 1), threads + 1);
    port->close();
    EXPECT_FALSE(port->isOpen());
    EXPECT_EQ(processThreadCountSettled(threads), threads);
    ASSERT_TRUE(line.openPeer());
    EXPECT_TRUE(port->writeString("dropped"));
    EXPECT_EQ(line.receive(1, 300), "");
    // Closing again must do no harm, because the destructor calls close() once more at the end of
    // this scope.
    port->close();
  }
  EXPECT_EQ(processThreadCountSettled(threads), threads);
}

}  // namespace
