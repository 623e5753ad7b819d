// The "serialio" plugin in a booted machine: its package, the line settings a script asks for as
// the device reads them back (stty), received chunks reaching the callback, and closing.
#include "serial_plugin.h"
#include "process_probes.h"

#include <dirent.h>

#include <cstdio>
#include <set>
#include <sstream>

#include "buffered_async_serial.h"
#include "environments.h"
#include "objects.h"
#include "plugin_fixture.h"
#include "pty_pair.h"
#include "record_refusals.h"
#include "string_values.h"
#include "testsupport/temp_folder.h"
#include "variables.h"

namespace {

// The words of `stty -a` for a device: "speed", "115200", "parenb", "-cstopb", ...
std::set<std::string> sttyWords(const std::string& device) {
  std::set<std::string> words;
  // Error output is joined in, so when stty fails its message is read like the settings and the
  // expected words are simply missing.
  FILE* p = popen(("stty -F '" + device + "' -a 2>&1").c_str(), "r");
  if (!p) return words;
  std::string text;
  char buffer[512];
  while (size_t n = fread(buffer, 1, sizeof buffer, p)) text.append(buffer, n);
  pclose(p);
  // stty ends many of its fields with a semicolon; blanking them leaves bare words that can be
  // compared whole.
  for (char& c : text) c = c == ';' ? ' ' : c;
  std::istringstream in(text);
  for (std::string w; in >> w;) words.insert(w);
  return words;
}

class SerialPluginTest : public PluginTest {
 protected:
  void SetUp() override {
    boot("serialio");
    // The script side of the tests: onRead counts the chunks, adds up their lengths and keeps the
    // last bytes and user value in globals that the tests read back.
    ASSERT_EQ(compile("typeof port = SerialIO;;\n"
                      "var chunks = 0;;\n"
                      "var bytes = 0;;\n"
                      "var lastData = \"\";;\n"
                      "var lastUser = 0;;\n"
                      "fun onRead(p, u, data, n) = set chunks = chunks + 1; set bytes = bytes + n; "
                      "set lastData = data; set lastUser = u; 0;;\n"),
              0)
        << log->text();
  }
  void TearDown() override {
    // Closes the port while the machine still exists. A test that closed it already loses nothing,
    // since closing twice is allowed.
    evaluate("_closeSIO port");
    PluginTest::TearDown();
  }

  // Opens `port` on the device with the settings' text; the port, or null when the script got NIL.
  BufferedAsyncSerial* open(const std::string& device, const std::string& settings) {
    // The user value 7 is what onRead must get back. The final `port` makes the new object the
    // result of the expression.
    EXPECT_EQ(evaluate("set port = _openSIO _channel \"" + device + "\" " + settings + " @onRead 7; port"), 1)
        << log->text();
    return zelm::objectOf<BufferedAsyncSerial>(m, result());
  }
  bool logged(const std::string& text) const { return log->text().find(text) != std::string::npos; }
  int global(const char* name) {
    EXPECT_EQ(evaluate(name), 1);
    return resultInt();
  }

  // Declared before `line`, which takes its names from it.
  TempFolder folder;
  PtyPair line{folder.at("ttyA"), folder.at("ttyB")};
};

TEST_F(SerialPluginTest, ThePackageRegistersItsThreeRowsWithTheirTypes) {
  int32_t env = MMgetglobal(m, GLOBAL_SYSTEM_ENV);
  // Each row is looked up by name as a script would find it, then its type text and argument count
  // are compared with the table.
  for (const NativeDefinition& row : sSerialDef) {
    int32_t var = Msearchinpak(m, env, row.name);
    ASSERT_GE(var, 0) << row.name;
    EXPECT_STREQ(Mbarestr(m, MMfetch(m, var, VAR_TYPE)), row.type) << row.name;
    EXPECT_EQ(MMfetch(m, OTOP(MMfetch(m, var, VAR_VALUE)), FUN_ARGS), ITOO(row.kind)) << row.name;
  }
  EXPECT_TRUE(logged(" > Loading SerialIO Support\n")) << log->text();
}

// Pseudo-terminals carry speed and stop bits but keep no parity and only 8-bit characters (this
// kernel refuses the others), so parity and character size are checked where the codes are mapped.
TEST_F(SerialPluginTest, TheDeviceTakesTheSpeedAndStopBitsTheScriptAskedFor) {
  struct Case {
    const char* settings;
    std::set<std::string> expected;
  };
  // The second row asks for even parity but lists no parity word, because the pseudo-terminal does
  // not keep it. The stop code 3 row expects the two stop bits that replace one and a half.
  const Case cases[] = {
      {"nil", {"9600", "-parenb", "cs8", "-cstopb", "-crtscts", "-ixon"}},
      {"[115200 2 8 1]", {"115200", "cs8", "-cstopb"}},
      {"[115200 0 8 2]", {"115200", "-parenb", "cs8", "cstopb"}},
      {"[19200 0 8 0]", {"19200", "-parenb", "cs8", "-cstopb"}},
      {"[115200 0 8 3]", {"115200", "-parenb", "cs8", "cstopb"}},
      {"[38400 0 8 2]", {"38400", "-parenb", "cs8", "cstopb"}},
  };
  ASSERT_TRUE(line.start());
  for (const Case& c : cases) {
    BufferedAsyncSerial* port = open(line.a(), c.settings);
    ASSERT_NE(port, nullptr) << c.settings;
    ASSERT_TRUE(waitFor([&] { return port->isOpen(); })) << c.settings;
    std::set<std::string> words = sttyWords(line.a());
    // Whole words are compared, so "-cstopb" does not pass for "cstopb".
    for (const std::string& w : c.expected) EXPECT_TRUE(words.count(w)) << c.settings << " lacks " << w;
    // The next round opens the same device and reuses the script's `port`, so this one has to go
    // first.
    ASSERT_EQ(evaluate("_closeSIO port"), 1);
  }
  EXPECT_TRUE(logged("_openSIO : 1.5 stop bits are not available here, 2 are used\n")) << log->text();
}

// A pseudo-terminal keeps 8 bits and no parity: the port opens with them, says so once, and carries
// text both ways.
TEST_F(SerialPluginTest, APortOpensWithTheSettingsTheDeviceKeptAndNamesTheDifference) {
  ASSERT_TRUE(line.start());
  BufferedAsyncSerial* port = open(line.a(), "[19200 2 7 1]");
  ASSERT_NE(port, nullptr);
  ASSERT_TRUE(waitFor([&] { return port->isOpen(); })) << log->text();
  EXPECT_TRUE(sttyWords(line.a()).count("19200"));
  const std::string note = "_openSIO : " + line.a() + " keeps 8 bits (asked 7 bits), no parity (asked even parity)\n";
  const std::string text = log->text();
  EXPECT_NE(text.find(note), std::string::npos) << text;
  // The first and last occurrence coincide only when the line was logged exactly once.
  EXPECT_EQ(text.find(note), text.rfind(note)) << text;
  ASSERT_TRUE(line.openPeer());
  ASSERT_TRUE(line.send("to the script\n"));
  // "to the script" and its newline make 14 bytes. They reach the global only when the VM runs its
  // events, so waiting alone would not do.
  ASSERT_TRUE(runEventsUntil([&] { return global("bytes") == 14; }));
  ASSERT_EQ(evaluate("_writeSIO port \"to the peer\n\""), 1);
  EXPECT_EQ(resultInt(), 0);
  EXPECT_EQ(line.receive(12), "to the peer\n");
}

TEST_F(SerialPluginTest, WordsThatAreNoPortAreRefused) {
  // Index 2 is the row of _writeSIO in sSerialDef, so reordering that table has to be followed
  // here.
  expectRecordsRefused(m, *log, {{"_writeSIO", reinterpret_cast<NativeFunction>(sSerialDef[2].value), 2, 0,
                                  "_writeSIO : bad object\n"}});
}

TEST_F(SerialPluginTest, RefusedArgumentsAnswerNilWithTheirLines) {
  struct Case {
    const char* expression;
    const char* line;
  };
  // Sizes 9 and 4 are the nearest values outside the accepted range. "x" is never opened, because
  // each of these calls is refused before a port is built.
  const Case cases[] = {
      {"_openSIO _channel \"x\" [9600 0 9 0] @onRead 0", "_openSIO error : character size 9 not in 5..8\n"},
      {"_openSIO _channel \"x\" [9600 0 4 0] @onRead 0", "_openSIO error : character size 4 not in 5..8\n"},
      {"_openSIO _channel nil nil @onRead 0", "\n_openSIO error : IO device name is nil...\n"},
      {"_openSIO _channel \"x\" nil nil 0", "\n_openSIO error : reading callback is nil...\n"},
      {"_closeSIO nil", "_closeSIO : SerialIO NIL\n"},
  };
  int threads = processThreadCount();
  for (const Case& c : cases) {
    ASSERT_EQ(evaluate(c.expression), 1) << c.expression;
    EXPECT_EQ(result(), NIL) << c.expression;
    EXPECT_TRUE(logged(c.line)) << c.expression << "\n" << log->text();
  }
  // A port brings its own thread, so an unchanged count shows that none was started.
  EXPECT_EQ(processThreadCount(), threads) << "no port was made";
}

TEST_F(SerialPluginTest, ReceivedChunksReachTheCallbackWithTheirLength) {
  ASSERT_TRUE(line.start());
  BufferedAsyncSerial* port = open(line.a(), "[115200 0 8 0]");
  ASSERT_TRUE(waitFor([&] { return port->isOpen(); }));
  ASSERT_TRUE(line.openPeer());
  // The explicit length 12 keeps the NUL between the words, which must reach the script as part of
  // the data.
  const std::string chunk("hello\0world\n", 12);
  ASSERT_TRUE(line.send(chunk));
  ASSERT_TRUE(runEventsUntil([&] { return global("bytes") == 12; }));
  EXPECT_EQ(global("chunks"), 1);
  EXPECT_EQ(global("lastUser"), 7);
  ASSERT_EQ(evaluate("lastData"), 1);
  EXPECT_EQ(resultString(), chunk);

  std::string many(700, 'z');
  ASSERT_TRUE(line.send(many));
  ASSERT_TRUE(runEventsUntil([&] { return global("bytes") == 712; }));
  // 12 + 700 = 712 bytes in all. The 700 need at least two reads of up to 512, which with the
  // first chunk makes three or more.
  EXPECT_GE(global("chunks"), 3);
}

TEST_F(SerialPluginTest, WritesSendTheTextUpToItsFirstNulInOrder) {
  ASSERT_TRUE(line.start());
  BufferedAsyncSerial* port = open(line.a(), "nil");
  ASSERT_TRUE(waitFor([&] { return port->isOpen(); }));
  ASSERT_TRUE(line.openPeer());
  // ctoa 0 appends a NUL to "two", and the native cuts the text there, so the peer gets 4 + 3 = 7
  // bytes.
  ASSERT_EQ(evaluate("_writeSIO port \"one,\"; _writeSIO port strcat \"two\" ctoa 0"), 1);
  EXPECT_EQ(resultInt(), 0);
  EXPECT_EQ(line.receive(7), "one,two");
  // A nil text is refused with NIL, unlike an accepted write, which answers 0.
  ASSERT_EQ(evaluate("_writeSIO port nil"), 1);
  EXPECT_EQ(result(), NIL);
}

TEST_F(SerialPluginTest, AScriptsPortComesBackByItselfWhenTheLineReturns) {
  ASSERT_TRUE(line.start());
  BufferedAsyncSerial* port = open(line.a(), "nil");
  ASSERT_TRUE(waitFor([&] { return port->isOpen(); }));
  line.stop();
  ASSERT_TRUE(waitFor([&] { return !port->isOpen(); }));
  // The script makes no call between the loss and the return, so the same port object has to
  // reopen and still deliver to its callback.
  ASSERT_TRUE(line.start());
  ASSERT_TRUE(waitFor([&] { return port->isOpen(); }));
  ASSERT_TRUE(line.openPeer());
  ASSERT_TRUE(line.send("back"));
  ASSERT_TRUE(runEventsUntil([&] { return global("bytes") == 4; }));
  ASSERT_EQ(evaluate("lastData"), 1);
  EXPECT_EQ(resultString(), "back");
}

TEST_F(SerialPluginTest, ClosingTwiceAnswersZeroAndAClosedPortTakesNoWrites) {
  int threads = processThreadCount();
  // Opening an absent device still yields an object with a running I/O thread, as the count below
  // shows.
  ASSERT_NE(open(folder.at("absent"), "nil"), nullptr);
  EXPECT_EQ(processThreadCountSettled(threads + 1), threads + 1);
  // The queue takes no bytes while the device is closed, yet the answer is 0: only a full queue
  // refuses.
  ASSERT_EQ(evaluate("_writeSIO port \"dropped while absent\""), 1);
  EXPECT_EQ(resultInt(), 0);
  ASSERT_EQ(evaluate("_closeSIO port"), 1);
  EXPECT_EQ(resultInt(), 0);
  EXPECT_EQ(processThreadCountSettled(threads), threads);
  // The script's variable still holds the object after the first closing.
  ASSERT_EQ(evaluate("_closeSIO port"), 1);
  EXPECT_EQ(resultInt(), 0);
  // The object no longer leads to a port, so the answer is NIL rather than the 0 of a dropped
  // write.
  ASSERT_EQ(evaluate("_writeSIO port \"late\""), 1);
  EXPECT_EQ(result(), NIL);
}

TEST_F(SerialPluginTest, ClosingTheChannelClosesThePortAndChunksQueuedForItAreDropped) {
  ASSERT_TRUE(line.start());
  int threads = processThreadCount();
  BufferedAsyncSerial* port = open(line.a(), "nil");
  ASSERT_TRUE(waitFor([&] { return port->isOpen(); }));
  ASSERT_TRUE(line.openPeer());
  ASSERT_TRUE(line.send("queued"));
  // Let the chunk be posted, then delete the channel's objects before the event runs.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  int32_t record = OBJfindTH(m, OBJSERIALZELM, reinterpret_cast<intptr_t>(port));
  ASSERT_GE(record, 0);
  // The channel is read from field 1 of the object's record. Deleting it takes the SerialIO object
  // along, and with it the port and its thread.
  OBJdelChn(m, MMfetch(m, record, 1));
  EXPECT_EQ(processThreadCountSettled(threads), threads);
  // Only now can the waiting event run. Its serial no longer names a live port, so getSerialReadCb
  // drops the chunk and onRead is not called.
  runEventsFor(200);
  EXPECT_EQ(global("chunks"), 0);
  ASSERT_EQ(evaluate("_writeSIO port \"late\""), 1);
  EXPECT_EQ(result(), NIL);
}

}  // namespace
