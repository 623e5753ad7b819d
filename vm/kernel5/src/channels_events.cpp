// The socket event callback of channels and channel servers, the acceptance of connections with the
// full-server notice, and the destruction of channels. The socket layer calls ZELMNetEvent on the
// VM thread; natives and capacity control destroy channels.
#include <cstdio>
#include <ctime>
#include <string>

#include "channels_internal.h"
#include "channels_script.h"
#include "log.h"
#include "net/host_address.h"
#include "net/net_limits.h"
#include "net/sck.h"
#include "objects.h"
#include "string_values.h"
#include "timers.h"
#include "vm/vm_errors.h"

namespace {

constexpr const char* kSource = "kernel/channels";
constexpr char kFullNotice[] = "\x0a\x00" "FullServer";
constexpr int kFullNoticeBytes = 12;

// The number the log shows for a socket object.
int socketLabel(const SSocket* socket) { return static_cast<int>(reinterpret_cast<intptr_t>(socket)); }

void endMachine() {
  MMechostr(2, "\n\nBroken LifeSocket\n");
  if (SCKgetKernelLinks().endMachine) SCKgetKernelLinks().endMachine(0);
}

// Brings down the channel of a socket id; -1 as the event's answer, or `absent` without channel.
int downById(Mmachine* m, int id, int absent) {
  if (SCselectcanal(m, id) != 0) return absent;
  SCchanneldown(m);
  return -1;
}

// A registered socket that no channel owns (a refused connection waiting for its notice) is closed
// when its peer goes away, so that its dead descriptor does not keep raising events.
int dropOrphan(int id, SSocket* socket) {
  if (id == 0 || SKGetById(id) != socket) return 0;
  SKRemoveSocket(id);
  SCKclose(socket);
  return -1;
}

// Bytes a read event takes. While the peer has not taken all that was sent to it, commands that
// would answer it come in small turns, and none once its send queue is full: a peer that sends
// without reading then fills its own buffers and waits, instead of the machine's memory.
int readBudget(SSocket* socket) {
  auto tcp = socket->getTCPSocket();
  if (!tcp) return SC_DATAGRAM_MAX;
  if (tcp->queuedBytes() == 0) return SC_RECV_MAX;
  return tcp->sendRefused() ? 0 : SC_RECV_PENDING_MAX;
}

int readEvent(Mmachine* m, SSocket* socket, int id) {
  int budget = readBudget(socket);
  if (budget == 0) return 0;
  std::string data;
  boost::asio::ip::address from;
  int port = 0;
  int count = SCKrecv(socket, data, budget, from, port);
  if (count < 0) {
    if (id != 0 && id == socklife) {
      // A broken stream stays readable: the non-zero answer stops the socket's cycle, so the loss
      // is reported once instead of at every event until the machine has ended.
      endMachine();
      return -1;
    }
    if (SCfindQuiet(m, id) == NIL) return dropOrphan(id, socket);
    // A peer that only ended its side still reads the answers to what it sent.
    if (socket->peerEnded() && SCselectcanal(m, id) == 0) return SCpeerEnded(m, id, socket);
    return downById(m, id, 0);
  }
  if (SCselectcanal(m, id) != 0) return 0;
  char address[SCK_TEXT_SIZE];
  SCKgetstringbyip2(address, from);
  int r = SCread(m, id, data.data(), count, address, port);
  if (r == SC_CLOSE_CONNECTION) return downById(m, id, -1);
  return 0;
}

int closeEvent(Mmachine* m, SSocket* socket, int id) {
  MMechostr(16, "CLOSE %d\n", socketLabel(socket));
  if (SCselectcanal(m, id) != 0) return -1;
  std::string data;
  boost::asio::ip::address from;
  int port = 0;
  int count = SCKrecv(socket, data, SC_RECV_MAX - 1, from, port);
  if (count > 0) {
    char address[SCK_TEXT_SIZE];
    SCKgetstringbyip2(address, from);
    SCread(m, id, data.data(), count, address, port);
  }
  return downById(m, id, -1);
}

}  // namespace

int ZELMNetEvent(Mmachine* m, SSocket* socket, int event, int error) {
  int id = SKGetByHandle(socket);
  if (id != 0 && id == socklife && (event == FD_CLOSE || error)) endMachine();
  if (event == FD_ACCEPT && (!socket || error)) {
    // A failed accept ends neither the server nor its cycle: the socket layer tries again.
    MMechostr(4, "Error #%d on socket #%d\n", error, socketLabel(socket));
    return 0;
  }
  if (!socket || error) {
    MMechostr(4, "Error #%d on socket #%d\n", error, socketLabel(socket));
    downById(m, id, -1);
    return -1;
  }
  switch (event) {
    case FD_READ:
      return readEvent(m, socket, id);
    case FD_WRITE:
      if (SCselectcanal(m, id) != 0) return 0;
      SCwrite(m);
      return SCdrainWritten(m, id);
    case FD_ACCEPT:
      if (SCgetserver(m, SKGetByHandle(socket->getParent())) != 0) {
        SCKclose(socket);
        return 0;
      }
      SCaccept(m, socket);
      return 0;
    case FD_CLOSE:
      return closeEvent(m, socket, id);
    default:
      return 0;
  }
}

int SCaccept(Mmachine* m, SSocket* socket) {
  int32_t pp = MMgetPP(m);
  boost::asio::ip::address peer;
  int port = 0;
  if (!SCKgetPoint(socket, peer, port)) {
    SCKclose(socket);
    return 0;
  }
  char address[SCK_TEXT_SIZE];
  SCKgetstringbyip2(address, peer);
  MMechostr(8, "Connection from %s:%d\n", address, port);
  int count = SCgetnbsocket(m);
  bool full = ZelmSuper ? count >= MAXSOCKSE : count >= maxsock;
  // One address may not take every place of the server.
  bool crowded = SCguardPeerCount(address) >= netLimits.channelsPerPeer;
  if (full || crowded) {
    MMechostr(2, "Zelm Full\n");
    if (crowded) MMechostr(4, "Too many connections from %s\n", address);
    int id = SKAddSocket(socket);
    mt_start(SC_FULL_NOTICE_DELAY_MS, id, cbsendfull);
    if (ZelmSuper) return 0;
    int r = MMpush(m, NIL);
    if (!r) r = MMpush(m, Mfield(m, SCcurrent(m), SRV_ENV));
    if (!r) r = MMpush(m, NIL);
    if (!r) r = MMpush(m, NIL);
    if (r || SCtuple(m, CHN_FIELDS) < 0) {
      MMsetPP(m, pp);
      return MERR_MEMORY;
    }
    SCsetcurrent(m, MMget(m, 0));
    r = SCexeccomm(m, "_fullserver");
    MMsetPP(m, pp);
    return r;
  }
  // The stack holds [server channel] once the channel is built, while its script runs.
  if (MMpush(m, SCcurrent(m)) || SCmakefifo(m) || MMpush(m, Mfield(m, MMget(m, 1), SRV_ENV)) || MMpush(m, NIL) ||
      MMpush(m, ITOO(chnID)) || SCtuple(m, CHN_FIELDS) < 0) {
    SCKclose(socket);
    MMsetPP(m, pp);
    return MERR_MEMORY;
  }
  chnID++;
  int32_t slot = MMgetPP(m);  // the channel; the server lies just below it
  int id = SKAddSocket(socket);
  SCsetsocket(m, MMget(m, 0), id);
  char name[SCK_TEXT_SIZE];
  SCKgetstringbyip(name, peer, port);
  if (SCpushText(m, name)) {
    SKRemoveSocket(id);
    SCKclose(socket);
    MMsetPP(m, pp);
    return MERR_MEMORY;
  }
  SCsetsockname(m, MMget(m, 1));
  SCsetcurrent(m, MMget(m, 0));
  std::string script;
  int r = SCstringText(m, Mfield(m, MMget(m, 1), SRV_SCRIPT), script) ? SCexeccomm(m, script.c_str()) : 0;
  if (r) {
    // A connection whose server script failed has no channel to serve it: close it now.
    SCsetsocket(m, MMgetbase(m, slot, 0), -1);
    SKRemoveSocket(id);
    SCKclose(socket);
    MMsetPP(m, pp);
    return r;
  }
  MMsetPP(m, slot);
  SCsetcurrent(m, MMget(m, 0));
  r = SCaddcanal(m);
  if (r == 0) SCguardAccepted(m, id, address);
  MMsetPP(m, pp);
  return r;
}

int SCdestroychannel(Mmachine* m, int32_t channel, int runClosed) {
  if (channel == NIL) return 0;
  int32_t pp = MMgetPP(m);
  if (MMpush(m, channel)) return MERR_MEMORY;
  channel = MMget(m, 0);
  SCdelcanal(m, channel);
  int32_t record = SCrecord(m, channel);
  if (record >= 0) {
    int id = SCfieldInt(m, record, CNX_SOCKET);
    SSocket* socket = id >= 0 ? SKGetById(id) : nullptr;
    SKRemoveSocket(id);
    SCsetFieldInt(m, record, CNX_SOCKET, -1);
    if (socket) SCKclose(socket);
    // A message partly received will never complete: its block goes with the connection.
    MMstore(m, record, CNX_BLOCK, NIL);
    SCsetFieldInt(m, record, CNX_READER, 0);
  }
  if (runClosed) {
    int r = SCexeccomm(m, "_closed");
    if (r) {
      MMsetPP(m, pp);
      return r;
    }
  }
  channel = MMget(m, 0);
  MMstore(m, OTOP(channel), CHN_ENV, NIL);
  int r = OBJdelChn(m, channel);
  MMsetPP(m, pp);
  return r;
}

int SCchanneldown(Mmachine* m) {
  int32_t channel = SCcurrent(m);
  if (channel == NIL) return merrlog(__LINE__, kSource, MERR_SYNTAX);
  SCdestroychannel(m, channel, 1);
  return 0;
}

int cbsendfull(ZelmTimer* timer, intptr_t socketId) {
  int id = static_cast<int>(socketId);
  SSocket* socket = SKGetById(id);
  if (socket) {
    SCKsend(socket, kFullNotice, kFullNoticeBytes);
    SKRemoveSocket(id);
    SCKclose(socket);
  }
  mt_del(timer);
  return 0;
}
