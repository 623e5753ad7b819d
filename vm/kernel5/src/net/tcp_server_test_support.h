// Helpers of the network packages' tests: the process machine set up with the socket links, a
// recording interpreter hook whose callbacks are small integers, natives called on the stack, and
// shell commands (curl, wget, servers) run beside the I/O loop.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <future>
#include <map>
#include <string>
#include <vector>

#include "environments.h"
#include "machine.h"
#include "natives.h"
#include "net/host_address.h"
#include "net/net_test_support.h"
#include "net/sck.h"
#include "objects.h"
#include "string_values.h"
#include "vm/interpreter.h"


namespace pkgtest {

// A callback value is ITOO(100 * arguments + tag): the hook knows how many words to take.
inline int32_t callback(int arguments, int tag) { return ITOO(100 * arguments + tag); }

struct Call {
  int code;
  int32_t base;                    // stack index of the hook's function word
  std::vector<std::string> texts;  // each argument as text when it is a string, else ""
  std::vector<int32_t> words;
  // Argument i (0: the object value) read from the stack, current after any collection.
  int32_t arg(const Mmachine* m, int i) const { return m->tapeEnd[base + code / 100 - i]; }
};

// What a callback does; it pushes exactly one word, its result.
using Behaviour = std::function<void(Mmachine*, const Call&)>;

inline std::vector<Call> calls;
inline std::map<int, Behaviour> behaviours;

inline int countCalls(int32_t cb) {
  int n = 0;
  for (const Call& c : calls) n += c.code == OTOI(cb);
  return n;
}

// The last call of a callback (one must have been made).
inline const Call& lastCall(int32_t cb) {
  for (size_t i = calls.size(); i-- > 0;)
    if (calls[i].code == OTOI(cb)) return calls[i];
  static const Call none{0, 0, std::vector<std::string>(8), std::vector<int32_t>(8, NIL)};
  return none;
}

inline std::string textOf(const Mmachine* m, int32_t w) {
  if (!ISREF(w)) return "";
  int32_t b = OTOP(w);
  if (MMtype(m, b) != TYPEBUF || MMsize(m, b) < 1) return "";
  int32_t n = MMsizestr(m, b);
  if (n < 0 || n > (MMsize(m, b) - 1) * 4) return "";
  return std::string(MMstartstr(m, b), static_cast<size_t>(n));
}

inline int recordingHook(Mmachine* m) {
  int code = OTOI(MMget(m, 0));
  int arguments = code / 100;
  Call call{code, m->pp, {}, {}};
  for (int i = arguments; i >= 1; i--) {
    call.words.push_back(MMget(m, i));
    call.texts.push_back(textOf(m, MMget(m, i)));
  }
  calls.push_back(call);
  auto it = behaviours.find(code);
  if (it != behaviours.end()) {
    it->second(m, call);
  } else {
    MMpush(m, NIL);
  }
  int32_t result = MMpull(m);
  m->pp += arguments;
  MMset(m, 0, result);
  return 1;
}

// Calls a native with the words as its arguments; answers its result (re-read it before the next
// allocation when it is a reference).
inline int32_t callNative(Mmachine* m, NativeFunction f, const std::vector<int32_t>& args, int* code = nullptr) {
  int32_t pp = m->pp;
  for (int32_t w : args) MMpush(m, w);
  int k = f(m);
  if (code) *code = k;
  int32_t result = MMget(m, 0);
  m->pp = pp;
  return result;
}

// Starts a server through `start(port)` on a free port, and on another when a concurrent test took
// the first one between our probe and the server's bind; `start` answers NIL on failure.
template <class Start>
int32_t startOnAFreePort(int& port, Start start) {
  int32_t server = NIL;
  for (int attempt = 0; attempt < 5 && server == NIL; attempt++) {
    port = nettest::freePort();
    server = start(port);
  }
  return server;
}

inline int pushText(Mmachine* m, const std::string& s) {
  return Mpushstrblocn(m, s.data(), static_cast<int32_t>(s.size()));
}

// A callback's result: a string.
inline void answerText(Mmachine* m, const std::string& s) { pushText(m, s); }

// Globals 5, 7 and 8 are free in these tests: the tests and their callbacks keep values there.
constexpr int32_t KEPT_ENVIRONMENT = 5;
constexpr int32_t KEPT_CONNECTION = 7;
constexpr int32_t KEPT_SERVER = 8;

// Runs a shell command in a thread; its standard output is the future's value.
inline std::future<std::string> runCommand(const std::string& command) {
  return std::async(std::launch::async, [command] {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return out;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
    pclose(p);
    return out;
  });
}

using nettest::Program;

// The machine of the socket layer's callbacks, with its globals, objects and links.
class PackageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(MMinimachine(&mzelm, 0x10000), 0);
    for (int i = 0; i < 10; i++) MMpush(&mzelm, NIL);
    mzelm.globalsBase = mzelm.pp;
    OBJinit();
    SCKkernelLinks links;
    links.context = &io;
    SCKsetKernelLinks(links);
    savedMaxsock = maxsock;
    maxsock = 1000001;  // as network start-up leaves it
    calls.clear();
    behaviours.clear();
    MinterpreterHook = recordingHook;
  }
  void TearDown() override {
    MinterpreterHook = Minterpreter;
    maxsock = savedMaxsock;
    SCKsetKernelLinks(SCKkernelLinks());
    MMfreemachine(&mzelm);
    for (int fd : fds) close(fd);
  }
  // Registers with an empty environment, kept afterwards in a global.
  int registerWith(int (*load)(Mmachine*)) {
    MMpush(m, NIL);
    int k = load(m);
    MMsetglobal(m, KEPT_ENVIRONMENT, MMpull(m));
    return k;
  }
  // True when the package is in the kept environment with every row of its table.
  bool registered(const char* package, const NativeDefinition* rows, int count) {
    int32_t env = global(KEPT_ENVIRONMENT);
    bool all = Msearchpak(m, env, package) >= 0;
    for (int i = 0; i < count; i++) {
      bool found = rows[i].kind == NATIVE_TYPE ? Msearchtypinpak(m, env, rows[i].name) >= 0
                                               : Msearchinpak(m, env, rows[i].name) >= 0;
      EXPECT_TRUE(found) << rows[i].name;
      all = all && found;
    }
    return all;
  }
  bool runUntil(const std::function<bool()>& done, int ms = 10000) {
    return nettest::runUntil(io, done, std::chrono::milliseconds(ms));
  }
  // Runs the loop while the command runs; its output.
  std::string runBeside(const std::string& command, int ms = 60000) {
    auto out = runCommand(command);
    bool finished = runUntil([&] { return out.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, ms);
    EXPECT_TRUE(finished) << command;
    return finished ? out.get() : std::string();
  }
  int keep(int fd) {
    fds.push_back(fd);
    return fd;
  }
  int32_t global(int32_t i) const { return MMgetglobal(m, i); }

  Mmachine* m = &mzelm;
  int savedMaxsock = 0;
  boost::asio::io_context io;
  std::vector<int> fds;
};

}  // namespace pkgtest
