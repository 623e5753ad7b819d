// Fixture of the channel tests: a machine with its globals, an environment of recording test
// functions, channels built in the heap and Comm values made from texts.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "channels.h"
#include "channels_internal.h"
#include "channels_script.h"
#include "environments.h"
#include "log.h"
#include "net/host_address.h"
#include "net/sck.h"
#include "record_sizes.h"
#include "rights.h"
#include "string_values.h"
#include "testsupport/interpreter_fixture.h"
#include "variables.h"
#include "vm/interpreter_records.h"
#include "vm/vm_errors.h"

namespace chantest {

// What the test functions were called with, in order.
inline std::vector<std::string> calls;

inline std::string argumentText(Mmachine* m, int32_t w) {
  if (w == NIL) return "nil";
  if (!ISREF(w)) return std::to_string(OTOI(w));
  int32_t b = OTOP(w);
  return "\"" + std::string(MMstartstr(m, b), static_cast<size_t>(MMsizestr(m, b))) + "\"";
}

// A test function of n arguments records "name a1 a2 ..." and answers its first argument (or 0).
template <int N>
int recorder(Mmachine* m, const char* name) {
  std::string call = name;
  for (int i = N - 1; i >= 0; i--) call += " " + argumentText(m, MMget(m, i));
  calls.push_back(call);
  int32_t result = N > 0 ? MMget(m, N - 1) : ITOO(0);
  MMsetPP(m, MMgetPP(m) + N);
  return MMpush(m, result);
}

inline int fnF(Mmachine* m) { return recorder<1>(m, "f"); }
inline int fnG(Mmachine* m) { return recorder<2>(m, "g"); }
inline int fnU(Mmachine* m) { return recorder<1>(m, "u"); }
inline int fnT(Mmachine* m) { return recorder<1>(m, "t"); }
inline int fnEmpty(Mmachine* m) { return recorder<0>(m, "empty"); }
inline int fnConnected(Mmachine* m) { return recorder<0>(m, "_connected"); }
inline int fnClosed(Mmachine* m) { return recorder<0>(m, "_closed"); }
inline int fnFull(Mmachine* m) { return recorder<0>(m, "_fullserver"); }
inline int fnFullNotice(Mmachine* m) { return recorder<0>(m, "FullServer"); }
// The slot of the channel that "__switch" makes current.
inline int32_t switchTarget = 0;
inline int fnSwitch(Mmachine* m) {
  SCsetcurrent(m, m->tapeEnd[switchTarget]);
  return recorder<0>(m, "switch");
}
// Destroys the channel it runs in, as `_closechannel` does.
inline int fnClose(Mmachine* m) {
  SCdestroychannel(m, SCcurrent(m), 0);
  return recorder<0>(m, "close");
}
// Pushes the Comm value of a body text (the NUL is added); 0 or the memory error.
inline int pushCommOf(Mmachine* m, const std::string& body) {
  int32_t length = static_cast<int32_t>(body.size()) + 1;
  int32_t block = MMmallocCLR(m, (length + 2 + 3) / 4, TYPEBUF);
  if (block < 0) return MERR_MEMORY;
  char* bytes = reinterpret_cast<char*>(MMstart(m, block));
  bytes[0] = static_cast<char>(length & 0xFF);
  bytes[1] = static_cast<char>(length >> 8);
  memcpy(bytes + 2, body.data(), body.size());
  return MMpush(m, PTOO(block)) ? MERR_MEMORY : 0;
}

// Answers "a n" on the channel it runs in, its body padded to `answerBytes` with blanks, as a
// command that replies to its peer does.
inline size_t answerBytes = 0;
inline int fnAnswer(Mmachine* m) {
  std::string body = "a " + argumentText(m, MMget(m, 0));
  if (body.size() < answerBytes) body.resize(answerBytes, ' ');
  if (int r = pushCommOf(m, body)) return r;
  if (int r = SCsendpile(m)) return r;
  return recorder<1>(m, "a");
}
inline int fnFail(Mmachine*) {
  calls.push_back("fail");
  return MERR_DIVISION;
}

struct TestFunction {
  const char* name;
  int32_t kind;
  const char* type;
  NativeFunction f;
};

inline const std::vector<TestFunction> kFunctions = {
    {"__f", 1, "fun [I] I", fnF},
    {"__g", 2, "fun [S I] I", fnG},
    {"__u", 1, "fun [u0] u0", fnU},
    {"__t", 1, "fun [[I r1]] I", fnT},
    {"__", 0, "fun [] I", fnEmpty},
    {"__fail", 0, "fun [] I", fnFail},
    {"__a", 1, "fun [I] I", fnAnswer},
    {"__switch", 0, "fun [] I", fnSwitch},
    {"__close", 0, "fun [] I", fnClose},
    {"__FullServer", 0, "fun [] I", fnFullNotice},
    {"_connected", 0, "fun [] I", fnConnected},
    {"_closed", 0, "fun [] I", fnClosed},
    {"_fullserver", 0, "fun [] I", fnFull},
    {"__v", KIND_VARIABLE, "I", nullptr},
};

}  // namespace chantest

class ChannelTest : public InterpreterTest {
 protected:
  void SetUp() override {
    InterpreterTest::SetUp();
    setUpGlobals();
    chantest::calls.clear();
    chantest::answerBytes = 0;
    savedMaxsock_ = maxsock;
    savedSuper_ = ZelmSuper;
    savedRights_ = ZelmRights;
    savedLife_ = socklife;
    savedSuperLimit_ = MAXSOCKSE;
    maxsock = 1000001;
    MAXSOCKSE = 1000;
    envSlot_ = pushEnvironment();
  }
  void TearDown() override {
    maxsock = savedMaxsock_;
    MAXSOCKSE = savedSuperLimit_;
    ZelmSuper = savedSuper_;
    ZelmRights = savedRights_;
    socklife = savedLife_;
    InterpreterTest::TearDown();
  }

  int32_t env() const { return slot(envSlot_); }

  // The environment [package "test", NIL] of the test functions, kept in a slot.
  int32_t pushEnvironment() {
    EXPECT_EQ(MMpush(&m, NIL), 0);
    int32_t list = m.pp;
    for (const auto& f : chantest::kFunctions) {
      EXPECT_EQ(Maddvar(&m, list, f.name, f.kind), 0);
      if (f.f)
        EXPECT_EQ(MMpushNativeFunction(&m, f.f, f.kind), 0);
      else
        EXPECT_EQ(MMpush(&m, ITOO(7)), 0);
      EXPECT_EQ(Mpushstring(&m, f.type), 0);
      int32_t var = OTOP(slot(list));
      MMstore(&m, var, VAR_TYPE, MMget(&m, 0));
      MMstore(&m, var, VAR_VALUE, MMget(&m, 1));
      m.pp += 2;
    }
    EXPECT_EQ(Mpushstring(&m, "test"), 0);
    int32_t package = MMmalloc(&m, SIZEPAK, TYPETAB);
    for (int32_t i = 0; i < SIZEPAK; i++) MMstore(&m, package, i, NIL);
    MMstore(&m, package, PAK_NAME, MMget(&m, 0));
    MMstore(&m, package, PAK_VARS, MMget(&m, 1));
    m.pp += 2;
    EXPECT_EQ(MMpush(&m, PTOO(package)), 0);
    EXPECT_EQ(MMpush(&m, NIL), 0);
    pushTuple(2);
    return m.pp;
  }

  // A listed channel of the test environment whose socket id is `id`, in state `state`, made
  // current; kept in a slot.
  int32_t openFakeChannel(int id, int32_t state = CNX_OPEN) {
    EXPECT_EQ(SCmakefifo(&m), 0);
    EXPECT_EQ(MMpush(&m, env()), 0);
    EXPECT_EQ(MMpush(&m, NIL), 0);
    EXPECT_EQ(MMpush(&m, ITOO(chnID++)), 0);
    pushTuple(CHN_FIELDS);
    int32_t channel = top();
    SCsetsocket(&m, channel, id);
    MMstore(&m, SCrecord(&m, channel), CNX_STATE, ITOO(state));
    SCsetcurrent(&m, channel);
    EXPECT_EQ(SCaddcanal(&m), 0);
    return m.pp;
  }

  void pushComm(const std::string& body) { ASSERT_EQ(chantest::pushCommOf(&m, body), 0); }

  // The wire bytes of a body: two length bytes, the body and its NUL.
  static std::string frame(const std::string& body) {
    size_t length = body.size() + 1;
    std::string out;
    out += static_cast<char>(length & 0xFF);
    out += static_cast<char>(length >> 8);
    out += body;
    out += '\0';
    return out;
  }

  int read(int id, const std::string& bytes) {
    return SCread(&m, id, bytes.data(), static_cast<int>(bytes.size()), "127.0.0.1", 1);
  }

  int32_t newestListed() const { return Mfield(&m, MMgetglobal(&m, GLOBAL_CHANNELS), 0); }
  int32_t recordOf(int32_t channelSlot) const { return SCrecord(&m, slot(channelSlot)); }
  int32_t fieldOf(int32_t channelSlot, int32_t f) const { return OTOI(MMfetch(&m, recordOf(channelSlot), f)); }

  int32_t envSlot_ = 0;
  int savedMaxsock_ = 0, savedSuperLimit_ = 0, savedSuper_ = 0, savedLife_ = 0;
  uint32_t savedRights_ = 0;
};
