// The raw TCP server package (see tcp_server.h). Received bytes and queued output are kept apart:
// each receive callback gets exactly the bytes of its read.
#include "net/tcp_server.h"

#include <string>

#include "log.h"
#include "machine.h"
#include "net/host_address.h"
#include "net/tcp_server_common.h"
#include "objects.h"
#include "packages.h"
#include "string_values.h"

// Runs script-driven raw TCP servers: bytes read from a client go to its data callback, and text
// the script queues goes out as the socket accepts it. ZELMTCPserverEvent turns socket events into
// accepts, reads, writes or closes, and the send and close natives work on the same queue through
// writeQueue. tcpKind hands this package's types, handler and log texts to the shared SRV
// functions. Both types stay -1 until ZELMloadTCPserver registers them. A callback can destroy its
// connection, so the serial is checked before the connection is used again.
int TCPserver_type = -1;
int TCPcon_type = -1;

namespace {

constexpr size_t TCP_READ_MAX = 16383;

// The port field is kept, so getTCPstats on a closed server still answers a tuple: 0, NIL, NIL.
// The NIL counters also make SRVcount skip this server.
int TCPserver_destroy(Mmachine* m, intptr_t handle, int32_t value) {
  SRVdestroyServer(m, handle, value, "TCPserver: closing server on port %d\n");
  if (ISREF(value) && MMsize(m, OTOP(value)) >= TSRV_FIELDS) {
    MMstore(m, OTOP(value), TSRV_ACCEPTED, ITOO(0));
    MMstore(m, OTOP(value), TSRV_RECEIVED, NIL);
    MMstore(m, OTOP(value), TSRV_SENT, NIL);
  }
  return 0;
}

int TCPcon_destroy(Mmachine* m, intptr_t handle, int32_t value) {
  SRVdestroyConnection(m, handle, value);
  return 0;
}

// Connections are matched to a kind by this object's address, so there must be one instance. With
// no cap per address, the refusal text stays null.
const ServerKind tcpKind = {
    &TCPserver_type, &TCPcon_type, ZELMTCPserverEvent, CON_DISPATCHED | CON_PENDING, true,
    "TCPserver: accept failed (%d)\n", "TCPserver: accept: server object not found !?\n", nullptr, nullptr,
};

// Closes only once the queue is empty; while bytes remain, a write wait brings control back here.
void writeQueue(Mmachine* m, SSocket* socket) {
  ServerConnection* c = SRVsendQueued(m, socket);
  if (!c) return;
  bool drained = c->out.empty();
  if (drained && (!(c->state & CON_PENDING) || (c->state & CON_END))) {
    SRVclose(m, socket);
    return;
  }
  if (!drained) SRVarmWrite(*c);
}

int readBytes(Mmachine* m, ServerConnection* c) {
  SSocket* socket = c->socket;
  uint64_t serial = c->serial;
  std::string bytes;
  int n = SRVreceive(*c, bytes, TCP_READ_MAX);
  if (n == -2) {
    SRVarmRead(*c);
    return 0;
  }
  if (n <= 0) return SRVclose(m, socket);
  // Without a data callback the bytes just read are dropped and not counted, but reading goes on.
  if (!SRVhasReflex(m, *c, CON_SLOT_DATA)) {
    SRVarmRead(*c);
    return 0;
  }
  SRVcount(m, *c, TSRV_RECEIVED, n);
  SRVsetState(m, *c, c->state | CON_DISPATCHED | CON_PENDING);
  int32_t pp = m->pp;
  int k = OBJbeginreflex(m, TCPcon_type, reinterpret_cast<intptr_t>(socket), CON_SLOT_DATA);
  if (k == 0 && !(k = Mpushstrblocn(m, bytes.data(), n))) k = OBJcallreflex(m, 1);
  m->pp = pp;
  // The callback may have closed this connection, so it is looked up again before any further use.
  if (!(c = SRVconnectionIf(socket, serial))) return 0;
  // TCP connections start with both counted bits and keep them, so this counts the open ones. With
  // maxsock 100 and 101 open, the connection that just delivered bytes is closed.
  if (!SRVisSupervisor() && SRVcountPending(tcpKind) > maxsock) {
    MMechostr(2, "TCP Full\n");
    SRVclose(m, socket);
    return SRVexecCommand(m, "_fullserver");
  }
  SRVarmRead(*c);
  return 0;
}

}  // namespace

const NativeDefinition TCPserverNatives[TCP_SERVER_NATIVE_COUNT] = {
    {"TCPSRV", NATIVE_TYPE, nullptr, 0},
    {"TCPCON", NATIVE_TYPE, nullptr, 0},
    {"startTCPserver", 4, "fun [Chn I fun [TCPCON u0 S] I u0] TCPSRV", NATIVE_FUNCTION(MstartTCPServer)},
    {"closeTCPserver", 1, "fun [TCPSRV] I", NATIVE_FUNCTION(McloseTCPserver)},
    {"TCPsend", 2, "fun [TCPCON S] I", NATIVE_FUNCTION(MTCPsend)},
    {"closeTCPcon", 1, "fun [TCPCON] I", NATIVE_FUNCTION(McloseTCPcon)},
    {"rflTCPclose", 3, "fun [TCPCON fun [TCPCON u0] u1 u0] TCPCON", NATIVE_FUNCTION(MrflTCPclose)},
    {"getTCPstats", 1, "fun [TCPSRV] [I I I]", NATIVE_FUNCTION(MgetTCPstats)},
    {"getTCPclientIP", 1, "fun [TCPCON] S", NATIVE_FUNCTION(MgetTCPclientIP)},
    {"getTCPbufferSize", 1, "fun [TCPCON] I", NATIVE_FUNCTION(MgetTCPbufferSize)},
    {"rflTCPaccept", 3, "fun [TCPSRV fun [TCPCON u0] u1 u0] TCPSRV", NATIVE_FUNCTION(MrflTCPaccept)},
};

int ZELMloadTCPserver(Mmachine* m) {
  // The leading 2 and 3 match the number of SERVER_SLOT and CON_SLOT constants.
  TCPserver_type = OBJregister(2, 1, TCPserver_destroy, "TCPSERVER");
  TCPcon_type = OBJregister(3, 1, TCPcon_destroy, "TCPCON");
  if (TCPserver_type < 0 || TCPcon_type < 0) return -1;
  return PKhardpak2(m, "BTCPSRV.pkg", TCP_SERVER_NATIVE_COUNT, TCPserverNatives);
}

int ZELMTCPserverEvent(Mmachine* m, SSocket* socket, int event, int error) {
  if (event == FD_ACCEPT) {
    SRVaccept(m, tcpKind, error ? nullptr : socket);
    return 0;
  }
  // Each connection's waits are armed by the steps below, never by the socket layer's cycle.
  ServerConnection* c = SRVconnection(socket);
  if (!c) return 1;
  // The wait that fired is spent; without clearing its flag, SRVarmRead or SRVarmWrite would never
  // start another.
  if (event == FD_READ) c->readArmed = false;
  if (event == FD_WRITE) c->writeArmed = false;
  if (error || event == FD_CLOSE) {
    SRVclose(m, socket);
    return 1;
  }
  uint64_t serial = c->serial;
  if (event == FD_READ) {
    readBytes(m, c);
  } else if (event == FD_WRITE) {
    writeQueue(m, socket);
    // Does nothing if a read wait is already pending or writeQueue closed the connection.
    if ((c = SRVconnectionIf(socket, serial))) SRVarmRead(*c);
  }
  return 1;
}

int MstartTCPServer(Mmachine* m) { return SRVstartServer(m, tcpKind); }

int McloseTCPserver(Mmachine* m) { return SRVcloseServer(m, tcpKind); }

int MrflTCPaccept(Mmachine* m) { return OBJaddreflex(m, TCPserver_type, SERVER_SLOT_ACCEPT); }

int MrflTCPclose(Mmachine* m) { return OBJaddreflex(m, TCPcon_type, CON_SLOT_CLOSE); }

int MgetTCPstats(Mmachine* m) { return SRVstats(m); }

int MgetTCPclientIP(Mmachine* m) { return SRVclientIP(m); }

int MTCPsend(Mmachine* m) { return SRVqueueText(m, writeQueue); }

int McloseTCPcon(Mmachine* m) {
  ServerConnection* c = SRVconnectionOfValue(m, MMget(m, 0));
  if (!c) {
    MMset(m, 0, ITOO(1));
    return 0;
  }
  // The answer is stored first because writeQueue may close at once and run the close callback.
  // Queued output is still sent before the close.
  MMset(m, 0, ITOO(0));
  SRVsetState(m, *c, c->state | CON_END);
  writeQueue(m, c->socket);
  return 0;
}

// Counts output still waiting to be sent, not input. NIL stays NIL, and a closed connection
// answers 0.
int MgetTCPbufferSize(Mmachine* m) {
  int32_t con = MMget(m, 0);
  if (con == NIL) return 0;
  ServerConnection* c = SRVconnectionOfValue(m, con);
  MMset(m, 0, ITOO(c ? static_cast<int32_t>(c->out.size()) : 0));
  return 0;
}
