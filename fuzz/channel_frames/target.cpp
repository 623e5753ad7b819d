// Fuzz target of the channel reader: the first byte picks the piece size (0: all at once) and, by
// its top bit, a datagram channel; the rest arrives in pieces on a listed channel whose environment
// holds a few commands. The reader must run whole frames only, wait, or ask to close.
#include <algorithm>

#include "channels.h"
#include "channels_internal.h"
#include "environments.h"
#include "fuzz_support.h"
#include "net/host_address.h"
#include "record_sizes.h"
#include "variables.h"
#include "vm/interpreter_records.h"

namespace {

constexpr int CHANNEL_ID = 20000;  // a socket id no real socket has

// A command of n arguments answers its first argument (or 0).
template <int N>
int command(Mmachine* m) {
  int32_t result = N > 0 ? MMget(m, N - 1) : ITOO(0);
  MMsetPP(m, MMgetPP(m) + N);
  return MMpush(m, result);
}
int failing(Mmachine*) { return -4; }

struct Command {
  const char* name;
  int32_t kind;
  const char* type;
  NativeFunction f;
};
const Command COMMANDS[] = {
    {"__f", 1, "fun [I] I", command<1>},         {"__g", 2, "fun [S I] I", command<2>},
    {"__u", 1, "fun [u0] u0", command<1>},       {"__t", 1, "fun [[I r1]] I", command<1>},
    {"__", 0, "fun [] I", command<0>},           {"__fail", 0, "fun [] I", failing},
    {"_connected", 0, "fun [] I", command<0>},   {"_closed", 0, "fun [] I", command<0>},
    {"__v", KIND_VARIABLE, "I", nullptr},
};

// The environment [package "fuzz", NIL] of the commands, left on the stack.
void pushEnvironment(Mmachine* m) {
  fuzz::check(MMpush(m, NIL) == 0, "the variable list");
  int32_t list = m->pp;
  for (const Command& c : COMMANDS) {
    fuzz::check(Maddvar(m, list, c.name, c.kind) == 0, "a command's variable");
    fuzz::check((c.f ? MMpushNativeFunction(m, c.f, c.kind) : MMpush(m, ITOO(7))) == 0, "its value");
    fuzz::check(Mpushstring(m, c.type) == 0, "its type");
    int32_t var = OTOP(m->tapeEnd[list]);
    MMstore(m, var, VAR_TYPE, MMget(m, 0));
    MMstore(m, var, VAR_VALUE, MMget(m, 1));
    m->pp += 2;
  }
  fuzz::check(Mpushstring(m, "fuzz") == 0, "the package name");
  int32_t package = MMmalloc(m, SIZEPAK, TYPETAB);
  fuzz::check(package >= 0, "the package");
  for (int32_t i = 0; i < SIZEPAK; i++) MMstore(m, package, i, NIL);
  MMstore(m, package, PAK_NAME, MMget(m, 0));
  MMstore(m, package, PAK_VARS, MMget(m, 1));
  m->pp += 2;
  int32_t cell = MMmalloc(m, ENV_CELL_SIZE, TYPETAB);
  fuzz::check(cell >= 0, "the environment");
  MMstore(m, cell, ENV_PACKAGE, PTOO(package));
  MMstore(m, cell, ENV_NEXT, NIL);
  fuzz::check(MMpush(m, PTOO(cell)) == 0, "push the environment");
}

// A listed channel of the environment on top, current and kept on the stack: its stack index.
int32_t openChannel(Mmachine* m, int32_t state) {
  fuzz::check(SCmakefifo(m) == 0, "the connection record");
  int32_t environment = MMget(m, 1);
  fuzz::check(MMpush(m, environment) == 0 && MMpush(m, NIL) == 0 && MMpush(m, ITOO(chnID++)) == 0, "channel fields");
  int32_t channel = MMmalloc(m, CHN_FIELDS, TYPETAB);
  fuzz::check(channel >= 0, "the channel");
  for (int32_t i = 0; i < CHN_FIELDS; i++) MMstore(m, channel, i, MMget(m, CHN_FIELDS - 1 - i));
  m->pp += CHN_FIELDS;
  fuzz::check(MMpush(m, PTOO(channel)) == 0, "push the channel");
  SCsetsocket(m, MMget(m, 0), CHANNEL_ID);
  MMstore(m, SCrecord(m, MMget(m, 0)), CNX_STATE, ITOO(state));
  SCsetcurrent(m, MMget(m, 0));
  fuzz::check(SCaddcanal(m) == 0, "list the channel");
  return m->pp;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::quietLog();
  if (size == 0) return 0;
  maxsock = 1000001;
  fuzz::Machine machine;
  Mmachine* m = &machine.m;
  for (int i = 0; i < 10; i++) MMpush(m, NIL);
  m->globalsBase = m->pp;
  pushEnvironment(m);
  bool datagrams = data[0] & 0x80;
  size_t piece = data[0] & 0x7F;
  int32_t channel = openChannel(m, datagrams ? CNX_UDP : CNX_OPEN);
  int32_t pp = m->pp;
  const char* bytes = reinterpret_cast<const char*>(data) + 1;
  size_t count = size - 1;
  if (piece == 0) piece = std::max<size_t>(count, 1);
  for (size_t at = 0; at < count; at += piece) {
    int n = static_cast<int>(std::min(piece, count - at));
    SCsetcurrent(m, m->tapeEnd[channel]);
    int r = SCread(m, CHANNEL_ID, bytes + at, n, "127.0.0.2", 4000);
    fuzz::check(m->pp == pp, "the reader keeps the stack");
    int32_t record = SCrecord(m, m->tapeEnd[channel]);
    fuzz::check(record >= 0, "the channel keeps its record");
    int32_t reader = OTOI(MMfetch(m, record, CNX_READER));
    fuzz::check(reader >= 0 && reader <= 2, "a reader state");
    if (r == SC_CLOSE_CONNECTION) break;
  }
  SCdestroychannel(m, m->tapeEnd[channel], 0);
  return 0;
}
