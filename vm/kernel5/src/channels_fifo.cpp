// The connection record of a channel, its waiting FIFO of outgoing commands and how the FIFO is
// written to the socket; with the FIFO and capacity natives. Called by the socket events, the
// opening of channels and the channel natives.
#include <ctime>

#include "channels_internal.h"
#include "channels_script.h"
#include "log.h"
#include "net/host_address.h"
#include "net/net_limits.h"
#include "net/sck.h"
#include "string_values.h"
#include "vm/vm_errors.h"

namespace {

constexpr const char* kSource = "kernel/channels";

// The length L of a Comm value, or -1 when the block cannot hold a frame of its own length.
int32_t commLength(const Mmachine* m, int32_t comm) {
  if (!ISREF(comm)) return -1;
  int32_t block = OTOP(comm);
  if (block < 0 || block >= m->heapTop || MMtype(m, block) != TYPEBUF || MMsize(m, block) < 1) return -1;
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(MMstart(m, block));
  int32_t length = bytes[0] | (bytes[1] << 8);
  if (length < 1 || length > COMM_BODY_MAX || length + 2 > MMsize(m, block) * 4) return -1;
  return length;
}

// Writes the current channel's FIFO until it is empty, a send fails or stalls. Every write of a
// channel, from `_on` or from a write event, goes through the socket's queue of asynchronous sends:
// that queue sends each message whole and in order, so two messages never mix on the stream, and
// the VM thread never waits for a slow peer.
int writeFifo(Mmachine* m) {
  int32_t channel = SCcurrent(m);
  if (channel == NIL) {
    MMechostr(2, "Nil environment\n");
    return merrlog(__LINE__, kSource, MERR_SYNTAX);
  }
  int32_t record = SCrecord(m, channel);
  if (record < 0 || SCfieldInt(m, record, CNX_SOCKET) < 0) return 0;
  int32_t state = SCfieldInt(m, record, CNX_STATE);
  if (state == CNX_UDP) return 0;
  if (state == CNX_NEW) {
    if (MMpush(m, channel)) return MERR_MEMORY;
    int r = SCcallback(m, "_connected");
    channel = MMpull(m);
    if (r) return r;
    record = SCrecord(m, channel);
    if (record < 0 || SCfieldInt(m, record, CNX_SOCKET) < 0) return 0;
  }
  SCsetFieldInt(m, record, CNX_STATE, CNX_OPEN);
  int id = SCfieldInt(m, record, CNX_SOCKET);
  for (int32_t cell = MMfetch(m, record, CNX_FIFO); ISREF(cell); cell = MMfetch(m, record, CNX_FIFO)) {
    int32_t comm = MMfetch(m, OTOP(cell), 0);
    int32_t total = commLength(m, comm) + 2;
    if (total < 3) {
      MMstore(m, record, CNX_FIFO, MMfetch(m, OTOP(cell), 1));
      continue;
    }
    int32_t sent = SCfieldInt(m, record, CNX_SENT);
    const char* bytes = reinterpret_cast<const char*>(MMstart(m, OTOP(comm)));
    int n = SCKsendAsync(SKGetById(id), bytes + sent, total - sent);
    if (n < 0) {
      MMechostr(1, "problemSock %d\n", id);
      return 0;
    }
    if (n == 0) {
      MMechostr(4, "UNCOMPLETED WRITE\n");
      SCsetFieldInt(m, record, CNX_STATE, CNX_STALLED);
      return 0;
    }
    if (sent + n >= total) {
      SCsetFieldInt(m, record, CNX_SENT, 0);
      MMstore(m, record, CNX_FIFO, MMfetch(m, OTOP(cell), 1));
    } else {
      SCsetFieldInt(m, record, CNX_SENT, sent + n);
    }
  }
  return 0;
}

// Runs a writer with the stack depth kept; a result that ends the machine goes to its error field.
int keptWrite(Mmachine* m, int (*writer)(Mmachine*)) {
  int32_t pp = MMgetPP(m);
  int before = m->error;
  int r = writer(m);
  MMsetPP(m, pp);
  SCkeepResult(m, before, r);
  return r;
}

// Heap words of the messages of a FIFO.
int64_t fifoWords(const Mmachine* m, int32_t cell) {
  int64_t words = 0;
  for (; ISREF(cell); cell = Mfield(m, cell, 1)) {
    int32_t comm = Mfield(m, cell, 0);
    if (ISREF(comm)) words += MMsize(m, OTOP(comm));
  }
  return words;
}

}  // namespace

void SCkeepResult(Mmachine* m, int before, int result) {
  // Only what ends the machine stays in its error field: a command of a peer that failed ends that
  // command alone, and a later read or write never hides exhausted memory or a closed machine.
  if (m->error == MERR_MEMORY || m->error == MERR_CLOSEDMACHINE) return;
  m->error = result == MERR_MEMORY || result == MERR_CLOSEDMACHINE ? result : before;
}

int32_t SCtuple(Mmachine* m, int32_t n) {
  int32_t b = MMmalloc(m, n, TYPETAB);
  if (b < 0) return -1;
  for (int32_t i = 0; i < n; i++) MMstore(m, b, i, MMget(m, n - 1 - i));
  MMsetPP(m, MMgetPP(m) + n);
  MMpushNoGC(m, PTOO(b));
  return b;
}

int SCpushText(Mmachine* m, const char* text) { return Mpushstrbloc(m, text); }

int32_t SCrecord(const Mmachine* m, int32_t channel) {
  int32_t record = Mfield(m, channel, CHN_RECORD);
  if (!ISREF(record)) return -1;
  int32_t block = OTOP(record);
  if (block < 0 || block >= m->heapTop || !MMvaluesHeader(m->tape[block]) || MMsize(m, block) < CNX_FIELDS) return -1;
  return block;
}

int SCmakefifo(Mmachine* m) {
  int32_t record = MMmalloc(m, CNX_FIELDS, TYPETAB);
  if (record < 0) return -1;
  for (int32_t i = 0; i < CNX_FIELDS; i++) MMstore(m, record, i, ITOO(0));
  MMstore(m, record, CNX_SOCKET, NIL);
  MMstore(m, record, CNX_NAME, NIL);
  MMstore(m, record, CNX_FIFO, NIL);
  MMstore(m, record, CNX_BLOCK, NIL);
  MMstore(m, record, CNX_LIMIT, NIL);
  SCsetFieldInt(m, record, CNX_TIME, static_cast<int32_t>(time(nullptr)));
  return MMpush(m, PTOO(record));
}

int SCgetsocket(Mmachine* m, int32_t channel) {
  int32_t record = SCrecord(m, channel);
  return record < 0 ? -1 : SCfieldInt(m, record, CNX_SOCKET);
}

int SCsetsocket(Mmachine* m, int32_t channel, int id) {
  int32_t record = SCrecord(m, channel);
  if (record >= 0) SCsetFieldInt(m, record, CNX_SOCKET, id);
  return 0;
}

int SCgetsockname(Mmachine* m, int32_t channel) {
  int32_t record = SCrecord(m, channel);
  return MMpush(m, record < 0 ? NIL : MMfetch(m, record, CNX_NAME));
}

int SCsetsockname(Mmachine* m, int32_t channel) {
  int32_t name = MMpull(m);
  int32_t record = SCrecord(m, channel);
  if (record >= 0) MMstore(m, record, CNX_NAME, name);
  return 0;
}

int SCsetudp(Mmachine* m, int32_t channel) {
  int32_t record = SCrecord(m, channel);
  if (record >= 0) SCsetFieldInt(m, record, CNX_STATE, CNX_UDP);
  return 0;
}

int SCtestudp(Mmachine* m, int32_t channel) {
  int32_t record = SCrecord(m, channel);
  return record >= 0 && SCfieldInt(m, record, CNX_STATE) == CNX_UDP;
}

// Start times are kept in integer words, so modulo 2^31 seconds: the elapsed time is taken the same
// way, which keeps it right (and free of overflow) past 2004.
static int secondsSince(int32_t start) {
  return static_cast<int>((static_cast<uint32_t>(time(nullptr)) - static_cast<uint32_t>(start)) & 0x7FFFFFFFu);
}

int SCgetchanneltime(Mmachine* m, int32_t channel) {
  int32_t record = SCrecord(m, channel);
  if (record < 0) return -1;
  return secondsSince(SCfieldInt(m, record, CNX_TIME));
}

int SCgetservertime(Mmachine* m, int32_t server) {
  int32_t start = Mfield(m, server, SRV_TIME);
  if (start == NIL) return -1;
  return secondsSince(OTOI(start));
}

int SCgetsrvsocket(Mmachine* m, int32_t server) {
  int32_t id = Mfield(m, server, SRV_SOCKET);
  return id == NIL ? -1 : OTOI(id);
}

int SCsendpile(Mmachine* m) {
  int32_t length = commLength(m, MMget(m, 0));
  if (length < 0) {
    // A too-big command (L = 0) or a damaged value would only make the peer drop the stream.
    MMechostr(2, "Comm : message too big, not sent\n");
    MMpull(m);
    return 0;
  }
  if (MMpush(m, NIL)) return MERR_MEMORY;
  if (SCtuple(m, 2) < 0) return MERR_MEMORY;
  int32_t channel = SCcurrent(m);
  if (channel == NIL) {
    MMpull(m);
    MMechostr(2, "Nil Environment\n");
    return merrlog(__LINE__, kSource, MERR_SYNTAX);
  }
  int32_t record = SCrecord(m, channel);
  if (record < 0) {
    MMpull(m);
    MMechostr(16, "no FIFO\n");
    return 0;
  }
  int32_t id = MMfetch(m, record, CNX_SOCKET);
  if (id == NIL || OTOI(id) == -1) {
    MMpull(m);
    return 0;
  }
  int32_t cell = MMpull(m);
  // A FIFO already past its limit takes nothing more: its peer does not read, and what waits for it
  // would otherwise grow until the machine's memory ran out. One without a limit of its own holds
  // the channel budget at most.
  int32_t limit = MMfetch(m, record, CNX_LIMIT);
  int64_t limitWords = limit != NIL && OTOI(limit) >= 0 ? OTOI(limit) : NLchannelBudget() / 4;
  int64_t waiting = fifoWords(m, MMfetch(m, record, CNX_FIFO));
  if (waiting > limitWords) {
    MMechostr(1, "problemSock %d\n", OTOI(id));
    return 0;
  }
  int32_t last = MMfetch(m, record, CNX_FIFO);
  if (!ISREF(last)) {
    MMstore(m, record, CNX_FIFO, cell);
  } else {
    while (ISREF(MMfetch(m, OTOP(last), 1))) last = MMfetch(m, OTOP(last), 1);
    MMstore(m, OTOP(last), 1, cell);
  }
  // The message that passes the limit waits, and nothing is written until the next write event.
  if (limitWords < waiting + MMsize(m, OTOP(MMfetch(m, OTOP(cell), 0)))) {
    MMechostr(1, "problemSock %d\n", OTOI(id));
    return 0;
  }
  if (SCfieldInt(m, record, CNX_STATE) == CNX_OPEN) keptWrite(m, SCwriteAsyncbis);
  return 0;
}

int SCwriteAsyncbis(Mmachine* m) { return writeFifo(m); }
int SCwrite(Mmachine* m) { return keptWrite(m, SCwriteAsyncbis); }

int SCon(Mmachine* m) {
  int32_t comm = MMpull(m);
  int32_t channel = MMget(m, 0);
  if (comm == NIL || channel == NIL) {
    MMset(m, 0, NIL);
    return 0;
  }
  // [previous current channel] while the message is queued; a failure restores it as well.
  MMset(m, 0, SCcurrent(m));
  int32_t pp = MMgetPP(m);
  SCsetcurrent(m, channel);
  int r = MMpush(m, comm) ? MERR_MEMORY : SCsendpile(m);
  MMsetPP(m, pp);
  SCsetcurrent(m, MMget(m, 0));
  MMset(m, 0, r ? NIL : ITOO(0));
  return r;
}

int SConX(Mmachine*) { return 0; }
int SCsetX(Mmachine*) { return 0; }

int SCwaitingfifo(Mmachine* m) {
  int32_t channel = MMget(m, 0);
  if (channel == NIL) return 0;
  int32_t record = SCrecord(m, channel);
  int32_t count = 0;
  if (record >= 0)
    for (int32_t cell = MMfetch(m, record, CNX_FIFO); ISREF(cell); cell = Mfield(m, cell, 1)) count++;
  MMset(m, 0, ITOO(count));
  return 0;
}

int SCsizewaitingfifo(Mmachine* m) {
  int32_t channel = MMget(m, 0);
  if (channel == NIL) return 0;
  int32_t record = SCrecord(m, channel);
  int32_t bytes = 0;
  if (record >= 0)
    for (int32_t cell = MMfetch(m, record, CNX_FIFO); ISREF(cell); cell = Mfield(m, cell, 1)) {
      int32_t length = commLength(m, Mfield(m, cell, 0));
      if (length > 0) bytes += length;
    }
  MMset(m, 0, ITOO(bytes));
  return 0;
}

int SCsetsizefifo(Mmachine* m) {
  int32_t size = MMpull(m);
  int32_t channel = MMget(m, 0);
  int32_t record = SCrecord(m, channel);
  if (record >= 0) MMstore(m, record, CNX_LIMIT, size == NIL ? NIL : ITOO(OTOI(size) / 4));
  return 0;
}

int SCreduceCapacity(Mmachine* m) {
  int32_t n = MMget(m, 0);
  if (n == NIL || OTOI(n) < 0 || OTOI(n) > maxsock) {
    MMset(m, 0, NIL);
    return 0;
  }
  maxsock = OTOI(n);
  return 0;
}
