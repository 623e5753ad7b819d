// The reader of a channel: reassembly of framed commands from a TCP stream, UDP datagrams, the
// "__@" control messages and the capacity accounting they drive. Called by the socket events.
#include <boost/asio/ip/address.hpp>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "channels_internal.h"
#include "channels_script.h"
#include "log.h"
#include "net/host_address.h"
#include "net/net_limits.h"
#include "net/sck.h"
#include "vm/vm_errors.h"

namespace {

constexpr const char* kSource = "kernel/channels";
constexpr int32_t FRAME_MIN = 3;               // L + 2 for L = 1
constexpr int32_t FRAME_MAX = COMM_BODY_MAX + 2;

// The text of a complete message block: "__" and the body up to its first NUL or its end.
std::string messageText(const Mmachine* m, int32_t block, int32_t size) {
  const char* start = reinterpret_cast<const char*>(MMstart(m, block));
  return std::string(start, strnlen(start, static_cast<size_t>(size)));
}

// True when the peer of the socket really is this host's own address: forcedIP when one is
// configured, else the loopback address.
bool peerIsLocal(int id) {
  SSocket* socket = SKGetById(id);
  if (!socket || !socket->getTCPSocket()) return false;
  boost::system::error_code error;
  auto peer = socket->getTCPSocket()->getSocket().remote_endpoint(error).address();
  if (error) return false;
  auto local = boost::asio::ip::make_address(forcedIP[0] ? forcedIP : "127.0.0.1", error);
  if (error) return false;
  if (peer.is_v6() && peer.to_v6().is_v4_mapped()) peer = boost::asio::ip::make_address_v4(boost::asio::ip::v4_mapped, peer.to_v6());
  return peer == local;
}

int controlMessage(Mmachine* m, const std::string& text) {
  int id = SCgetsocket(m, SCcurrent(m));
  if (text.compare(0, 4, "__@c") == 0) {
    if (!ZelmSuper || !peerIsLocal(id)) return 0;
    long n = strtol(text.c_str() + 4, nullptr, 10);
    if (n > COMM_BODY_MAX * 65536L || n < 0) n = 0;
    int32_t record = SCrecord(m, SCcurrent(m));
    if (record >= 0) SCsetFieldInt(m, record, CNX_CAPACITY, static_cast<int32_t>(n));
    return SCchecksum(m);
  }
  if (text == "__@k" && !ZelmSuper && id > 0 && id == socklife) return SCkilllast(m);
  return 0;
}

// One datagram of a UDP channel: its sender becomes the socket name, and a well-framed datagram
// runs as a received command.
int readDatagram(Mmachine* m, const char* bytes, int count, const char* address, int port) {
  char name[SCK_TEXT_SIZE];
  snprintf(name, sizeof name, "%s:%d", address ? address : "", port);
  if (SCpushText(m, name)) return MERR_MEMORY;
  SCsetsockname(m, SCcurrent(m));
  if (count < FRAME_MIN) return 0;
  int32_t length = static_cast<unsigned char>(bytes[0]) | (static_cast<unsigned char>(bytes[1]) << 8);
  if (length + 2 != count) return 0;
  std::string text = "__" + std::string(bytes + 2, strnlen(bytes + 2, static_cast<size_t>(length)));
  MMechostr(16, "buffer : %s\n", text.c_str());
  return SCexecreceived(m, text.c_str());
}

void resetReader(Mmachine* m, int32_t record) {
  MMstore(m, record, CNX_BLOCK, NIL);
  SCsetFieldInt(m, record, CNX_OFFSET, 0);
  SCsetFieldInt(m, record, CNX_EXPECTED, 0);
  SCsetFieldInt(m, record, CNX_READER, 0);
}

}  // namespace

int SCread(Mmachine* m, int id, const char* bytes, int count, const char* address, int port) {
  int32_t pp = MMgetPP(m);
  int before = m->error;
  int32_t record = SCrecord(m, SCcurrent(m));
  int r;
  if (record >= 0 && SCfieldInt(m, record, CNX_STATE) == CNX_UDP)
    r = readDatagram(m, bytes, count, address, port);
  else
    r = SCreadbis(m, id, bytes, count);
  MMsetPP(m, pp);
  SCkeepResult(m, before, r);
  return r;
}

int SCreadbis(Mmachine* m, int id, const char* bytes, int count) {
  int32_t channel = SCcurrent(m);
  if (channel == NIL) {
    MMechostr(2, "Nil environment\n");
    return merrlog(__LINE__, kSource, MERR_SYNTAX);
  }
  int32_t record = SCrecord(m, channel);
  if (record < 0) return 0;
  if (SCfieldInt(m, record, CNX_STATE) == CNX_NEW) {
    if (MMpush(m, channel)) return MERR_MEMORY;
    int r = SCcallback(m, "_connected");
    channel = MMpull(m);
    if (r) return r;
    record = SCrecord(m, channel);
    if (record < 0 || SCfieldInt(m, record, CNX_SOCKET) < 0) return 0;
    SCsetFieldInt(m, record, CNX_STATE, CNX_OPEN);
  }
  int32_t pp = MMgetPP(m);
  int failed = 0;  // the code of the first command that failed
  int i = 0;
  while (i < count) {
    record = SCrecord(m, SCcurrent(m));
    if (record < 0) return failed;
    if (SCfieldInt(m, record, CNX_READER) == 2) {
      // The body up to its last byte goes in one copy; the last byte completes the message below.
      int32_t block = OTOP(MMfetch(m, record, CNX_BLOCK));
      int32_t offset = SCfieldInt(m, record, CNX_OFFSET);
      int32_t run = SCfieldInt(m, record, CNX_EXPECTED) - offset - 1;
      if (run > count - i) run = count - i;
      if (run > 0 && offset >= 2 && offset + run <= MMsize(m, block) * 4) {
        memcpy(reinterpret_cast<char*>(MMstart(m, block)) + offset, bytes + i, static_cast<size_t>(run));
        SCsetFieldInt(m, record, CNX_OFFSET, offset + run);
        i += run;
        continue;
      }
    }
    bool completes = SCfieldInt(m, record, CNX_READER) == 2;
    int r = SCreadchar(m, id, static_cast<unsigned char>(bytes[i++]));
    // A command that failed ends itself alone: the commands behind it in the same read were sent
    // all the same, and leaving them would also cut the stream in the middle of a message. Only
    // what ends the machine stops the read.
    if (r == MERR_MEMORY || r == MERR_CLOSEDMACHINE || r == SC_CLOSE_CONNECTION) return r;
    if (r > 0) return failed;
    if (r < 0) {
      if (!failed) failed = r;
      MMsetPP(m, pp);
    }
    // The command may have made another channel current, or destroyed this one: the rest of the
    // buffer belongs to the channel of the socket, if it still has one.
    if (completes && id != 0) {
      int32_t own = SCfindQuiet(m, id);
      if (own == NIL) {
        // Its commands would run in a channel that no longer exists, and their answers go nowhere.
        if (i < count) MMechostr(2, "Channel of socket %d closed: %d bytes received after it dropped\n", id, count - i);
        return failed;
      }
      SCsetcurrent(m, own);
    }
  }
  return failed;
}

int SCreadchar(Mmachine* m, int id, unsigned char byte) {
  int32_t record = SCrecord(m, SCcurrent(m));
  if (record < 0) return 1;
  switch (SCfieldInt(m, record, CNX_READER)) {
    case 0:
      SCsetFieldInt(m, record, CNX_EXPECTED, byte);
      SCsetFieldInt(m, record, CNX_READER, 1);
      return 0;
    case 1: {
      int32_t size = SCfieldInt(m, record, CNX_EXPECTED) + 256 * byte + 2;
      if (size < FRAME_MIN || size > FRAME_MAX) {
        MMechostr(2, "Comm : bad message size %x\n", 2 * size);
        resetReader(m, record);
        return SC_CLOSE_CONNECTION;
      }
      // A peer's bytes claim memory only within the budget that every channel's partial
      // messages share: past it, the connection that would grow them goes.
      if (id != 0 && !SCguardHoldFrame(id, size)) {
        std::string peer;
        SCstringText(m, MMfetch(m, record, CNX_NAME), peer);
        MMechostr(2, "Channel %s: a message of %d bytes would pass the budget of partly received messages (%lld bytes), closed\n",
                  peer.c_str(), size - 2, static_cast<long long>(NLchannelBudget()));
        resetReader(m, record);
        return SC_CLOSE_CONNECTION;
      }
      int32_t block = MMmalloc(m, (size + 3) / 4, TYPEBUF);
      if (block < 0) {
        // The message and every one behind it go with the connection: say so, as for the budget.
        MMechostr(2, "Channel of socket %d: no memory for a message of %d bytes, closed\n", id, size - 2);
        return SC_CLOSE_CONNECTION;
      }
      memcpy(MMstart(m, block), "__", 2);
      // The allocation may have collected: find the channel again from its socket.
      if (id != 0 && SCselectcanal(m, id) != 0) return 1;
      record = SCrecord(m, SCcurrent(m));
      if (record < 0) return 1;
      MMstore(m, record, CNX_BLOCK, PTOO(block));
      SCsetFieldInt(m, record, CNX_OFFSET, 2);
      SCsetFieldInt(m, record, CNX_EXPECTED, size);
      SCsetFieldInt(m, record, CNX_READER, 2);
      return 0;
    }
    case 2: {
      int32_t ref = MMfetch(m, record, CNX_BLOCK);
      int32_t offset = SCfieldInt(m, record, CNX_OFFSET);
      int32_t size = SCfieldInt(m, record, CNX_EXPECTED);
      if (!ISREF(ref) || offset < 2 || offset >= size || size > MMsize(m, OTOP(ref)) * 4) {
        resetReader(m, record);
        return SC_CLOSE_CONNECTION;
      }
      int32_t block = OTOP(ref);
      reinterpret_cast<unsigned char*>(MMstart(m, block))[offset++] = byte;
      if (offset < size) {
        SCsetFieldInt(m, record, CNX_OFFSET, offset);
        return 0;
      }
      std::string text = messageText(m, block, size);
      resetReader(m, record);
      SCguardFrameDone(id);
      SCguardFramed(id);
      if (text.compare(0, 3, "__@") == 0) return controlMessage(m, text);
      return SCexecreceived(m, text.c_str());
    }
    default:
      resetReader(m, record);
      return SC_CLOSE_CONNECTION;
  }
}

int SCchecksum(Mmachine* m) {
  int64_t sum = 0;
  for (int32_t cell = MMgetglobal(m, GLOBAL_CHANNELS); ISREF(cell); cell = Mfield(m, cell, 1)) {
    int32_t record = SCrecord(m, Mfield(m, cell, 0));
    if (record >= 0) sum += SCfieldInt(m, record, CNX_CAPACITY);
  }
  if (sum <= maxsock) return 0;
  MMechostr(16, "capacity reached %d/%d\n", static_cast<int>(sum), maxsock - 1);
  MMechostr(16, "send killLast\n");
  int32_t block = MMmallocCLR(m, 2, TYPEBUF);
  if (block < 0) return MERR_MEMORY;
  memcpy(MMstart(m, block), "\x03\x00@k", 5);
  if (MMpush(m, PTOO(block))) return MERR_MEMORY;
  return SCsendpile(m);
}

int SCgetlast(Mmachine* m) {
  for (int32_t cell = MMgetglobal(m, GLOBAL_CHANNELS); ISREF(cell); cell = Mfield(m, cell, 1)) {
    int32_t record = SCrecord(m, Mfield(m, cell, 0));
    if (record < 0) continue;
    int id = SCfieldInt(m, record, CNX_SOCKET);
    if (id >= 0 && id != socklife && SCfieldInt(m, record, CNX_STATE) != CNX_UDP) return id;
  }
  return -1;
}

int SCkilllast(Mmachine* m) {
  int id = SCgetlast(m);
  if (id < 0) return 0;
  if (MMpush(m, SCcurrent(m))) return -1;
  SCselectcanal(m, id);
  MMechostr(8, "Full machine, destroy %d\n", id);
  SCchanneldown(m);
  SCsetcurrent(m, MMpull(m));
  return 0;
}
