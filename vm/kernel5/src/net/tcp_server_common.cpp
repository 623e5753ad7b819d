// The shared half of the HTTP server and the raw TCP server (see tcp_server_common.h).
#include "net/tcp_server_common.h"

#include <cstring>
#include <unordered_map>

#include "channels_script.h"
#include "log.h"
#include "machine_setup.h"
#include "machine.h"
#include "net/host_address.h"
#include "net/sck.h"
#include "objects.h"
#include "string_values.h"
#include "vm/interpreter_records.h"

namespace {

// Keeps the native side of server connections in step with their script values, for any package
// that supplies a ServerKind. SRVstartServer binds a listener and stores its callback; SRVaccept
// then builds a connection entry, value and object for an accepted client and copies the server's
// callbacks to it. The connections map owns the native entries, and destroying the object removes
// its entry. Heap blocks may move when something is allocated, so records and values are looked up
// again instead of being kept across such calls. Code that runs callbacks finds its connection
// again by socket and serial.
bool supervisorMachine() { return ZelmSuper != 0; }

ServerKernelLinks kernel = {supervisorMachine, SCexeccomm};
// Serials are not reused, so a new connection whose socket lands at a freed address still differs
// from the old one.
uint64_t nextSerial = 1;
std::unordered_map<SSocket*, std::unique_ptr<ServerConnection>> connections;
int64_t bodiesHeld = 0;

// Searched on each use instead of cached, since the record's position can change. A negative
// result means the object is gone.
int32_t recordOf(Mmachine* m, const ServerConnection& c) {
  return OBJfindTH(m, *c.kind.connectionType, reinterpret_cast<intptr_t>(c.socket));
}

// Answers NIL for anything that is not a block of at least the expected size, so callers can pass
// script values unchecked and test only for NIL.
int32_t valueField(const Mmachine* m, int32_t value, int32_t field, int32_t fields) {
  if (!ISREF(value)) return NIL;
  int32_t b = OTOP(value);
  if (b < 0 || b >= m->heapTop || MMsize(m, b) < fields) return NIL;
  return MMfetch(m, b, field);
}

}  // namespace

ServerKernelLinks SRVkernelLinks() { return kernel; }
void SRVsetKernelLinks(const ServerKernelLinks& links) { kernel = links; }
bool SRVisSupervisor() { return kernel.isSupervisor && kernel.isSupervisor(); }
int SRVexecCommand(Mmachine* m, const char* command) { return kernel.execCommand ? kernel.execCommand(m, command) : 0; }

// The kind is held by reference, so it must outlive the connection. The idle timer runs on the
// socket's own context.
ServerConnection::ServerConnection(const ServerKind& k, SSocket* s)
    : kind(k), socket(s), serial(nextSerial++), state(k.initialState), idle(s->getContext()) {}

ServerConnection::~ServerConnection() {
  if (file) fclose(file);
  SRVreleaseBody(*this);
}

int64_t SRVbodiesHeld() { return bodiesHeld; }

// The total may reach the budget but not pass it: with 900 held and a budget of 1000, 100 more is
// accepted and 101 is refused.
bool SRVholdBody(ServerConnection& c, int64_t length, int64_t budget) {
  if (bodiesHeld + length > budget) return false;
  bodiesHeld += length;
  c.bodyHeld += length;
  return true;
}

// Zeroing the share makes a second call harmless, which matters because the destructor releases
// too.
void SRVreleaseBody(ServerConnection& c) {
  bodiesHeld -= c.bodyHeld;
  c.bodyHeld = 0;
}

ServerConnection* SRVconnection(SSocket* socket) {
  auto it = connections.find(socket);
  return it == connections.end() ? nullptr : it->second.get();
}

ServerConnection* SRVconnectionIf(SSocket* socket, uint64_t serial) {
  ServerConnection* c = SRVconnection(socket);
  return c && c->serial == serial ? c : nullptr;
}

ServerConnection* SRVconnectionOfValue(const Mmachine* m, int32_t value) {
  int32_t state = valueField(m, value, CON_STATE, CON_FIELDS);
  if (state == NIL || (OTOI(state) & CON_CLOSED)) return nullptr;
  int32_t block = valueField(m, value, CON_SOCKET, CON_FIELDS);
  if (!ISREF(block)) return nullptr;
  // The stored pointer is only a map key here, so a stale one finds nothing instead of being
  // followed.
  return SRVconnection(static_cast<SSocket*>(MMreadPointer(m, OTOP(block))));
}

int SRVcountPending(const ServerKind& kind) {
  int count = 0;
  for (const auto& entry : connections) {
    const ServerConnection& c = *entry.second;
    // Both bits are required: state 10 or 26 counts, state 2 or 8 alone does not.
    if (&c.kind == &kind && (c.state & (CON_DISPATCHED | CON_PENDING)) == (CON_DISPATCHED | CON_PENDING)) count++;
  }
  return count;
}

void SRVarmRead(ServerConnection& c) {
  // At most one read wait is outstanding; the event handler clears the flag when it fires.
  if (c.readArmed || c.peerEnded) return;
  c.readArmed = true;
  c.socket->startRead();
}

void SRVarmWrite(ServerConnection& c) {
  if (c.writeArmed) return;
  c.writeArmed = true;
  c.socket->startWrite();
}

// May accept only part of the bytes, so the caller must keep the rest. It relies on SRVaccept
// having made the socket non-blocking.
int SRVsend(ServerConnection& c, const char* bytes, size_t length) {
  auto tcp = c.socket->getTCPSocket();
  if (!tcp) return -1;
  boost::system::error_code error;
  size_t count = tcp->getSocket().send(boost::asio::buffer(bytes, length), 0, error);
  if (error == boost::asio::error::would_block || error == boost::asio::error::try_again) return 0;
  if (error) {
    MMechostr(16, "Socket Send error : %s\n", error.message().c_str());
    return -1;
  }
  return static_cast<int>(count);
}

int SRVreceive(ServerConnection& c, std::string& out, size_t maximum) {
  auto tcp = c.socket->getTCPSocket();
  if (!tcp) return -1;
  char buffer[SSOCKET_RECV_MAX];
  boost::system::error_code error;
  // One call takes no more than the local buffer holds, whatever maximum says; out changes only
  // when bytes arrive.
  size_t count = tcp->getSocket().receive(boost::asio::buffer(buffer, std::min(maximum, sizeof buffer)), 0, error);
  if (error == boost::asio::error::eof) return 0;
  if (error == boost::asio::error::would_block || error == boost::asio::error::try_again) return -2;
  if (error) {
    MMechostr(16, "Socket recv error : %s\n", error.message().c_str());
    return -1;
  }
  out.assign(buffer, count);
  return static_cast<int>(count);
}

int32_t SRVvalue(Mmachine* m, const ServerConnection& c) {
  int32_t record = recordOf(m, c);
  return record < 0 ? NIL : MMfetch(m, record, OBJ_VALUE);
}

void SRVsetState(Mmachine* m, ServerConnection& c, int state) {
  c.state = state;
  int32_t value = SRVvalue(m, c);
  // The native state changes even when the value is missing; the script's copy is written only if
  // it can be.
  if (valueField(m, value, CON_STATE, CON_FIELDS) != NIL) MMstore(m, OTOP(value), CON_STATE, ITOO(state));
}

void SRVcount(Mmachine* m, const ServerConnection& c, TcpServerField field, int64_t amount) {
  // Goes from connection to value to server. A server field that is no longer a block, or a NIL
  // counter, ends the count quietly.
  int32_t server = valueField(m, SRVvalue(m, c), CON_SERVER, CON_FIELDS);
  int32_t old = valueField(m, server, field, TSRV_FIELDS);
  if (old == NIL) return;
  // Counters wrap within the integer word rather than overflow.
  uint32_t sum = static_cast<uint32_t>(OTOI(old)) + static_cast<uint32_t>(amount);
  MMstore(m, OTOP(server), field, ITOO(static_cast<int32_t>(sum)));
}

bool SRVhasReflex(Mmachine* m, const ServerConnection& c, int slot) {
  int32_t record = recordOf(m, c);
  if (record < 0 || slot >= OBJnbreflexByType(*c.kind.connectionType)) return false;
  // Each slot takes two words and the first is NIL when no callback is set; slot 2 starts at
  // OBJ_REFLEX_FIELDS + 4.
  return MMfetch(m, record, OBJ_REFLEX_FIELDS + 2 * slot) != NIL;
}

int SRVclose(Mmachine* m, SSocket* socket) {
  ServerConnection* c = SRVconnection(socket);
  if (!c || c->closing) return 0;
  // Set before the callback runs, so a close or send made from inside it does not start a second
  // close.
  c->closing = true;
  int type = *c->kind.connectionType;
  uint64_t serial = c->serial;
  int32_t pp = m->pp;
  int k = OBJbeginreflex(m, type, reinterpret_cast<intptr_t>(socket), CON_SLOT_CLOSE);
  if (k == 0) k = OBJcallreflex(m, 0);
  else k = 0;
  m->pp = pp;
  if (k != 0) {
    // After a failed callback the connection stays, and clearing the flag lets a later close try
    // again.
    if ((c = SRVconnectionIf(socket, serial))) c->closing = false;
    return k;
  }
  if (SRVconnectionIf(socket, serial)) OBJdelTH(m, type, reinterpret_cast<intptr_t>(socket));
  return 0;
}

bool SRVstringOf(const Mmachine* m, int32_t word, std::string& out) {
  if (!ISREF(word)) return false;
  int32_t b = OTOP(word);
  if (b < 0 || b >= m->heapTop || MMsize(m, b) < 1) return false;
  int32_t length = MMsizestr(m, b);
  // The first word holds the length and the rest the bytes, so a block of 3 words can claim at
  // most 8.
  if (length < 0 || length > (MMsize(m, b) - 1) * 4) return false;
  out.assign(MMstartstr(m, b), static_cast<size_t>(length));
  return true;
}

int SRVstartServer(Mmachine* m, const ServerKind& kind) {
  // Stack: channel, port, callback, user value.
  int32_t port = MMget(m, 2);
  if (MMget(m, 3) == NIL) {
    m->pp += 3;
    MMset(m, 0, NIL);
    return 0;
  }
  const SCKkernelLinks& links = SCKgetKernelLinks();
  // A NIL port becomes -1 and fails the range check, ending in the same NIL answer as a failed
  // bind.
  int number = port == NIL ? -1 : OTOI(port);
  SSocket* socket = nullptr;
  if (links.context && number >= 0 && number <= 65535) {
    socket = new SSocket(SSocket::TCP_SERVER, *links.context, kind.event, nullptr);
    if (!socket->bind(SCKbindadress(), number)) {
      delete socket;
      socket = nullptr;
    }
  }
  if (!socket) {
    MMechostr(16, "Http server Tcp port %d busy\n", number);
    m->pp += 3;
    MMset(m, 0, NIL);
    return 0;
  }
  MMechostr(2, "Http server started on port %d\n", number);
  // Cleared: the push below may collect before the fields are written.
  int32_t server = MMmallocCLR(m, TSRV_FIELDS, TYPETAB);
  if (server < 0 || MMpush(m, PTOO(server))) {
    delete socket;
    return -1;
  }
  // Read back from the stack, where the push keeps the block alive, since its position may have
  // changed.
  server = OTOP(MMget(m, 0));
  MMstore(m, server, TSRV_PORT, ITOO(number));
  for (int32_t i = TSRV_ACCEPTED; i < TSRV_FIELDS; i++) MMstore(m, server, i, ITOO(0));
  // Stack: channel, port, callback, user, server; OBJcreate wants a channel under the value.
  if (MMpush(m, MMget(m, 4)) || MMpush(m, MMget(m, 1)) ||
      OBJcreate(m, *kind.serverType, reinterpret_cast<intptr_t>(socket), -1, 0)) {
    delete socket;
    return -1;
  }
  // Drops the word OBJcreate leaves, so the stack from the top is server, user, callback, port,
  // channel.
  m->pp++;
  // Into server, callback, user for the reflex.
  MMset(m, 4, MMget(m, 0));
  MMset(m, 3, MMget(m, 2));
  MMset(m, 2, MMget(m, 1));
  m->pp += 2;
  // The start callback goes into the server's data slot, from which SRVaccept copies it to each
  // new connection.
  return OBJaddreflex(m, *kind.serverType, SERVER_SLOT_DATA);
}

int SRVcloseServer(Mmachine* m, const ServerKind& kind) {
  int32_t server = MMget(m, 0);
  if (server == NIL) return 0;
  OBJdelTM(m, *kind.serverType, server);
  MMset(m, 0, ITOO(0));
  return 0;
}

int SRVstats(Mmachine* m) {
  int32_t server = MMget(m, 0);
  if (valueField(m, server, TSRV_PORT, TSRV_FIELDS) == NIL) {
    MMset(m, 0, NIL);
    return 0;
  }
  int32_t tuple = MMmalloc(m, 3, TYPETAB);
  if (tuple < 0) return -1;
  // The allocation may have moved the server, so it is read again before its three counters are
  // copied.
  server = MMget(m, 0);
  for (int32_t i = 0; i < 3; i++) MMstore(m, tuple, i, MMfetch(m, OTOP(server), TSRV_ACCEPTED + i));
  MMset(m, 0, PTOO(tuple));
  return 0;
}

int SRVclientIP(Mmachine* m) {
  // Destroying a connection leaves this field alone, so a closed one still answers its address.
  MMset(m, 0, valueField(m, MMget(m, 0), CON_CLIENT, CON_FIELDS));
  return 0;
}

int SRVaccept(Mmachine* m, const ServerKind& kind, SSocket* socket) {
  if (!socket) {
    MMechostr(16, kind.acceptFailed, errno);
    return 0;
  }
  SSocket* listener = socket->getParent();
  intptr_t serverHandle = reinterpret_cast<intptr_t>(listener);
  // The server may be gone by the time a client is accepted; the new socket then has no owner and
  // is deleted here.
  int32_t serverRecord = listener ? OBJfindTH(m, *kind.serverType, serverHandle) : -1;
  if (serverRecord < 0) {
    MMechostr(16, "%s", kind.serverNotFound);
    delete socket;
    return 0;
  }
  boost::asio::ip::tcp::endpoint peer;
  socket->getEndpoint(peer);
  std::string client = peer.address().to_string();
  if (kind.perPeerCap) {
    int held = 0;
    for (const auto& entry : connections) held += &entry.second->kind == &kind && entry.second->peer == client;
    // The newcomer is not yet in the map, so a cap of 2 lets two connections in and refuses the
    // third.
    if (held >= *kind.perPeerCap) {
      MMechostr(16, kind.peerRefused, client.c_str());
      delete socket;
      return 0;
    }
  }
  // The map holds a pointer to the entry, so this reference stays valid if the map grows.
  ServerConnection& c = *connections.emplace(socket, std::make_unique<ServerConnection>(kind, socket)).first->second;
  c.peer = client;
  // A connection never blocks the VM thread on a slow client.
  boost::system::error_code ignored;
  socket->getTCPSocket()->getSocket().non_blocking(true, ignored);

  int32_t pp = m->pp;
  int32_t server = MMfetch(m, serverRecord, OBJ_VALUE);
  int32_t accepted = valueField(m, server, TSRV_ACCEPTED, TSRV_FIELDS);
  if (accepted != NIL) MMstore(m, OTOP(server), TSRV_ACCEPTED, ITOO(OTOI(accepted) + 1));
  // The channel goes below the value for OBJcreate. The next six pushes follow the order of the
  // connection fields, and MBdeftab joins them into one block. After a failure the remaining steps
  // are skipped.
  int k = MMpush(m, MMfetch(m, serverRecord, OBJ_CHANNEL));
  if (!k) k = Mpushstrblocn(m, "", 0);
  if (!k) k = MMpush(m, ITOO(c.state));
  if (!k) k = MMpushPointer(m, socket);
  // The server is looked up again because the pushes before it allocate.
  if (!k) k = MMpush(m, MMfetch(m, OBJfindTH(m, *kind.serverType, serverHandle), OBJ_VALUE));
  if (!k) k = Mpushstrbloc(m, client.c_str());
  if (!k) k = MMpush(m, NIL);
  if (!k) k = MMpush(m, ITOO(CON_FIELDS));
  if (!k) k = MBdeftab(m);
  if (!k) {
    int parentType = kind.childOfServer ? *kind.serverType : -1;
    k = OBJcreate(m, *kind.connectionType, reinterpret_cast<intptr_t>(socket), parentType,
                  kind.childOfServer ? serverHandle : 0);
  }
  // No object owns the socket yet, so the map entry and the socket are removed by hand.
  if (k) {
    m->pp = pp;
    connections.erase(socket);
    delete socket;
    return k;
  }
  m->pp = pp;
  int32_t conRecord = OBJfindTH(m, *kind.connectionType, reinterpret_cast<intptr_t>(socket));
  serverRecord = OBJfindTH(m, *kind.serverType, serverHandle);
  if (conRecord >= 0 && serverRecord >= 0) {
    // Data goes from slot 0 to slot 0, accept from slot 1 to slot 2: server words 2 and 3 land in
    // connection words 4 and 5. Callbacks changed on the server later reach only later
    // connections.
    const int32_t copies[][2] = {{SERVER_SLOT_DATA, CON_SLOT_DATA}, {SERVER_SLOT_ACCEPT, CON_SLOT_ACCEPT}};
    for (const auto& copy : copies) {
      for (int32_t w = 0; w < 2; w++) {
        MMstore(m, conRecord, OBJ_REFLEX_FIELDS + 2 * copy[1] + w,
                MMfetch(m, serverRecord, OBJ_REFLEX_FIELDS + 2 * copy[0] + w));
      }
    }
  }
  // Reading starts at once: a first answer that fills the socket must not keep input waiting.
  SRVarmRead(c);
  // Comes last because the callback may close the connection; nothing below touches it.
  k = OBJbeginreflex(m, *kind.connectionType, reinterpret_cast<intptr_t>(socket), CON_SLOT_ACCEPT);
  k = k == 0 ? OBJcallreflex(m, 0) : 0;
  m->pp = pp;
  return k;
}

void SRVdestroyServer(Mmachine* m, intptr_t handle, int32_t value, const char* message) {
  MMechostr(2, message, OTOI(valueField(m, value, TSRV_PORT, TSRV_FIELDS)));
  SCKcloseserver(reinterpret_cast<SSocket*>(handle));
}

void SRVdestroyConnection(Mmachine* m, intptr_t handle, int32_t value) {
  if (valueField(m, value, CON_STATE, CON_FIELDS) != NIL) {
    int32_t b = OTOP(value);
    // The script may keep this value, so it is marked closed and its pointer cleared; natives
    // given it then find no connection.
    MMstore(m, b, CON_BUFFER, ITOO(0));
    MMstore(m, b, CON_STATE, ITOO(CON_CLOSED));
    MMstore(m, b, CON_SERVER, ITOO(0));
    int32_t block = MMfetch(m, b, CON_SOCKET);
    if (ISREF(block)) MMwritePointer(m, OTOP(block), nullptr);
  }
  SSocket* socket = reinterpret_cast<SSocket*>(handle);
  // Erasing the entry also closes its file and returns its body share. It happens before the
  // socket is closed, so a late event finds no connection.
  connections.erase(socket);
  SCKclose(socket);
}

ServerConnection* SRVsendQueued(Mmachine* m, SSocket* socket) {
  ServerConnection* c = SRVconnection(socket);
  // Nothing goes out while the request is still being read or once closing has begun, even from
  // inside the close callback.
  if (!c || c->closing || (c->state & (CON_READING | CON_CLOSED))) return nullptr;
  if (!c->out.empty()) {
    int sent = SRVsend(*c, c->out.data(), c->out.size());
    if (sent < 0) {
      SRVclose(m, socket);
      return nullptr;
    }
    SRVcount(m, *c, TSRV_SENT, sent);
    // Only the accepted part leaves the queue: of 10 bytes with 4 accepted, 6 stay for the next
    // write.
    c->out.erase(0, static_cast<size_t>(sent));
  }
  return c;
}

int SRVqueueText(Mmachine* m, void (*write)(Mmachine* m, SSocket* socket)) {
  // Taking the text off leaves the connection on top, where the answer replaces it.
  int32_t text = MMpull(m);
  ServerConnection* c = SRVconnectionOfValue(m, MMget(m, 0));
  std::string bytes;
  if (!c || !SRVstringOf(m, text, bytes)) {
    MMset(m, 0, ITOO(1));
    return 0;
  }
  c->out += bytes;
  // Stored before write, which may close the connection and run its callback. A 0 means queued,
  // not delivered.
  MMset(m, 0, ITOO(0));
  write(m, c->socket);
  return 0;
}
