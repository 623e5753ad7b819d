// The telnet client package (see telnet.h): connection records, their writer and reader, and the
// socket handler that calls the four callbacks.
#include "net/telnet.h"

#include <chrono>
#include <cstring>
#include <memory>

#include "log.h"
#include "machine.h"
#include "net/host_address.h"
#include "net/sck.h"
#include "net/tcp_server_common.h"
#include "net/socks.h"
#include "net/ssocket.h"
#include "net/tcp_server.h"
#include "objects.h"
#include "packages.h"
#include "string_values.h"

int OBJTYPTELNET = -1;

namespace {

enum TelnetSlot { SLOT_CONNECT = 0, SLOT_CLOSE = 1, SLOT_READ = 2, SLOT_WRITE = 3 };

constexpr size_t TELNET_READ_MAX = 2048;
constexpr size_t TELNET_ADDRESS_MAX = 256;
// A connect that the peer does not answer gives up instead of holding the VM thread.
constexpr std::chrono::milliseconds CONNECT_TIMEOUT(10000);

int socketLabel(const SSocket* socket) { return static_cast<int>(reinterpret_cast<intptr_t>(socket)); }

TTELNETStack* recordOf(const Mmachine* m, int32_t value) {
  if (!ISREF(value) || MMsize(m, OTOP(value)) < MM_POINTER_WORDS) return nullptr;
  return static_cast<TTELNETStack*>(MMreadPointer(m, OTOP(value)));
}

TTELNETStack* recordOfSocket(Mmachine* m, SSocket* socket) {
  int32_t record = OBJfindTH(m, OBJTYPTELNET, reinterpret_cast<intptr_t>(socket));
  return record < 0 ? nullptr : recordOf(m, MMfetch(m, record, OBJ_VALUE));
}

bool hasCallback(Mmachine* m, SSocket* socket, int slot) {
  int32_t record = OBJfindTH(m, OBJTYPTELNET, reinterpret_cast<intptr_t>(socket));
  return record >= 0 && MMfetch(m, record, OBJ_REFLEX_FIELDS + 2 * slot) != NIL;
}

// Calls a callback with the connection and its user value; 0, or the call's error code.
int call(Mmachine* m, SSocket* socket, int slot) {
  int32_t pp = m->pp;
  int k = OBJbeginreflex(m, OBJTYPTELNET, reinterpret_cast<intptr_t>(socket), slot);
  k = k == 0 ? OBJcallreflex(m, 0) : 0;
  m->pp = pp;
  return k;
}

// Sends what is queued; the count sent, or -1 with the queue kept.
int TELNETwrite(TTELNETStack& t) {
  if (t.output.empty()) return 0;
  int sent = SCKsend(t.socket, t.output.data(), static_cast<int>(t.output.size()));
  if (sent < 0) {
    MMechostr(16, "\nTELNETsend error\n");
    MMechostr(16, "TELNET ERROR : %d\n", errno);
    MMechostr(16, "_TELNETSend Error on WRITE\n");
    return -1;
  }
  t.output.erase(0, static_cast<size_t>(sent));
  t.output.shrink_to_fit();
  return sent;
}

// Reads what arrived behind what the script has not fetched yet; the count, or -2.
int TELNETrecv(TTELNETStack& t) {
  std::string bytes;
  int n = t.socket->recv(static_cast<int>(TELNET_READ_MAX), bytes);
  if (n < 0) {
    MMechostr(16, "TELNET ERROR : %d\n", errno);
    return -2;
  }
  t.input += bytes;
  return n;
}

SSocket* TELNETconnect(const std::string& text) {
  if (text.size() > TELNET_ADDRESS_MAX) {
    MMechostr(16, "Invalid address\n");
    return nullptr;
  }
  const SCKkernelLinks& links = SCKgetKernelLinks();
  if (!links.context) return nullptr;
  size_t colon = text.find(':');
  std::string host = text.substr(0, colon);
  long port = 80;
  if (colon != std::string::npos) {
    char* end = nullptr;
    port = strtol(text.c_str() + colon + 1, &end, 10);
    if (end == text.c_str() + colon + 1 || port <= 0 || port > 65535) return nullptr;
  }
  boost::asio::ip::address address;
  if (host.empty())
    address = SCKlocalconnection();
  else if (!SCKresolveAddress(host.c_str(), address))
    return nullptr;  // an unknown name never reaches the any-address
  auto socket = std::make_unique<SSocket>(SSocket::TCP_CLIENT, *links.context, ZELMTelnetEvent, nullptr);
  if (!SCKdirectRoad(address)) {
    if (SOCKSconnect(socket.get(), address, static_cast<uint16_t>(port)) != 0) return nullptr;
  } else if (!socket->connect(address, static_cast<int>(port), CONNECT_TIMEOUT)) {
    return nullptr;
  }
  return socket.release();
}

int D2TELNET(Mmachine* m, intptr_t, int32_t value) {
  TTELNETStack* t = recordOf(m, value);
  if (!t) return 0;
  MMwritePointer(m, OTOP(value), nullptr);
  delete t->socket;
  delete t;
  return 0;
}

int deleteConnection(Mmachine* m, SSocket* socket) {
  OBJdelTH(m, OBJTYPTELNET, reinterpret_cast<intptr_t>(socket));
  return -1;
}

int closeEvent(Mmachine* m, SSocket* socket) {
  if (hasCallback(m, socket, SLOT_CLOSE)) {
    int k = call(m, socket, SLOT_CLOSE);
    if (k) return k;
  }
  return deleteConnection(m, socket);
}

int connectEvent(Mmachine* m, SSocket* socket, TTELNETStack& t) {
  if (t.connected) return 0;
  t.connected = 1;
  if (!hasCallback(m, socket, SLOT_CONNECT)) return -1;
  return call(m, socket, SLOT_CONNECT);
}

int addReflex(Mmachine* m, int slot) { return OBJaddreflex(m, OBJTYPTELNET, slot); }

}  // namespace

const NativeDefinition TELNETnatives[TELNET_NATIVE_COUNT] = {
    {"TELNET", NATIVE_TYPE, nullptr, 0},
    {"_TELNETConnect", 2, "fun [Chn S] TELNET", NATIVE_FUNCTION(TELNETConnect)},
    {"_TELNETSend", 2, "fun [S TELNET] I", NATIVE_FUNCTION(TELNETSend)},
    {"_TELNETGetBuffer", 1, "fun [TELNET] S", NATIVE_FUNCTION(TELNETGetBuffer)},
    {"_TELNETClose", 1, "fun [TELNET] I", NATIVE_FUNCTION(TELNETClose)},
    {"_TELNETConvertString", 1, "fun [S] S", NATIVE_FUNCTION(TELNETConvertString)},
    {"_TELNETrflRead", 3, "fun [TELNET fun [TELNET u0] u1 u0] TELNET", NATIVE_FUNCTION(TELNETrflRead)},
    {"_TELNETrflWrite", 3, "fun [TELNET fun [TELNET u0] u1 u0] TELNET", NATIVE_FUNCTION(TELNETrflWrite)},
    {"_TELNETrflConnect", 3, "fun [TELNET fun [TELNET u0] u1 u0] TELNET", NATIVE_FUNCTION(TELNETrflConnect)},
    {"_TELNETrflClose", 3, "fun [TELNET fun [TELNET u0] u1 u0] TELNET", NATIVE_FUNCTION(TELNETrflClose)},
};

int IniTELNET(Mmachine* m) {
  OBJTYPTELNET = OBJregister(4, 0, D2TELNET, "OBJTYPTELNET");
  if (OBJTYPTELNET < 0) return -1;
  int k = PKhardpak2(m, "TELNET.pkg", TELNET_NATIVE_COUNT, TELNETnatives);
  if (k) return k;
  return ZELMloadTCPserver(m);
}

int ZELMTelnetEvent(Mmachine* m, SSocket* socket, int event, int error) {
  TTELNETStack* t = recordOfSocket(m, socket);
  if (!t) return error ? -1 : 0;
  if (error) {
    if (hasCallback(m, socket, SLOT_CLOSE)) {
      const char* what = event == FD_READ      ? "TELNET READ    ERROR on %d\n"
                         : event == FD_WRITE   ? "TELNET WRITE   ERROR on %d\n"
                         : event == FD_CONNECT ? "TELNET CONNECT ERROR on %d\n"
                         : event == FD_CLOSE   ? "TELNET CLOSE   ERROR on %d\n"
                                               : "TELNET ??????? ERROR on %d\n";
      MMechostr(16, what, socketLabel(socket));
      MMechostr(16, "TELNET ERROR : %d\n", error);
      int k = call(m, socket, SLOT_CLOSE);
      if (k) return k;
    }
    return deleteConnection(m, socket);
  }
  switch (event) {
    case FD_READ: {
      int n = TELNETrecv(*t);
      if (n <= 0) return closeEvent(m, socket);
      return hasCallback(m, socket, SLOT_READ) ? call(m, socket, SLOT_READ) : 0;
    }
    case FD_WRITE: {
      bool first = !t->connected;
      if (first) {
        connectEvent(m, socket, *t);
        if (!(t = recordOfSocket(m, socket))) return -1;
      }
      int sent = TELNETwrite(*t);
      if (sent < 0) return -1;
      if ((sent > 0 || first) && hasCallback(m, socket, SLOT_WRITE)) return call(m, socket, SLOT_WRITE);
      return 0;
    }
    case FD_CONNECT:
      return connectEvent(m, socket, *t);
    case FD_CLOSE:
      return closeEvent(m, socket);
    default:
      return 0;
  }
}

int TELNETConnect(Mmachine* m) {
  int32_t addressWord = MMpull(m);
  std::string address;
  if (MMget(m, 0) == NIL || !SRVstringOf(m, addressWord, address)) {
    MMset(m, 0, NIL);
    return 0;
  }
  auto t = std::make_unique<TTELNETStack>();
  t->address = address;
  t->socket = TELNETconnect(address);
  if (!t->socket) {
    MMechostr(16, "_TELNETConnect: Connection error\n");
    MMset(m, 0, NIL);
    return 0;
  }
  SSocket* socket = t->socket;
  if (MMpushPointer(m, t.get())) {
    delete socket;
    return -1;
  }
  TTELNETStack* record = t.release();
  if (OBJcreate(m, OBJTYPTELNET, reinterpret_cast<intptr_t>(socket), -1, 0)) {
    delete socket;
    delete record;
    return -1;
  }
  return 0;
}

int TELNETSend(Mmachine* m) {
  TTELNETStack* t = recordOf(m, MMpull(m));
  std::string bytes;
  if (!t || !SRVstringOf(m, MMget(m, 0), bytes)) {
    MMset(m, 0, NIL);
    return 0;
  }
  t->output += bytes;
  TELNETwrite(*t);
  MMset(m, 0, ITOO(static_cast<int32_t>(t->output.size())));
  return 0;
}

int TELNETGetBuffer(Mmachine* m) {
  TTELNETStack* t = recordOf(m, MMget(m, 0));
  if (!t || t->input.empty()) {
    MMset(m, 0, NIL);
    return 0;
  }
  std::string input;
  input.swap(t->input);
  if (Mpushstrblocn(m, input.data(), static_cast<int32_t>(input.size()))) return -1;
  MMset(m, 1, MMget(m, 0));
  m->pp++;
  return 0;
}

int TELNETClose(Mmachine* m) {
  int32_t value = MMget(m, 0);
  if (recordOf(m, value)) OBJdelTM(m, OBJTYPTELNET, value);
  MMset(m, 0, NIL);
  return 0;
}

int TELNETConvertString(Mmachine* m) {
  int32_t text = MMget(m, 0);
  std::string bytes;
  if (!SRVstringOf(m, text, bytes)) return 0;
  unsigned char* p = reinterpret_cast<unsigned char*>(MMstartstr(m, OTOP(text)));
  for (size_t i = 0; i < bytes.size(); i++) {
    if (p[i] & 0x80)
      p[i] = '.';
    else if (p[i] < 32 && p[i] != '\n' && p[i] != '\r')
      p[i] = '_';
  }
  return 0;
}

int TELNETrflRead(Mmachine* m) { return addReflex(m, SLOT_READ); }
int TELNETrflWrite(Mmachine* m) { return addReflex(m, SLOT_WRITE); }
int TELNETrflConnect(Mmachine* m) { return addReflex(m, SLOT_CONNECT); }
int TELNETrflClose(Mmachine* m) { return addReflex(m, SLOT_CLOSE); }
