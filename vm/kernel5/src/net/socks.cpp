// The SOCKS 4 and 5 client (see socks.h). Every step of a handshake waits at most socksTimeout, and
// each reply is read to its last byte so that none of it reaches the socket's owner as data.
#include "net/socks.h"

#include <poll.h>

#include <cstring>
#include <string>

#include "log.h"
#include "net/sck.h"
#include "net/ssocket.h"

using boost::asio::ip::address;

// The settings are process-wide: the setters below write them and a handshake reads them as it
// runs, so a change affects later connections. This one is extern, so code can also store a value
// that `SOCKSsetVersion` refuses; `SOCKSconnect` then answers `SOCKS_NO_VERSION`.
int socksVer = 4;
// 0 or 1. It does not change the methods offered in the greeting; it decides whether the handshake
// goes on when the proxy picks user name and password.
int socks5Authentication = 0;
std::chrono::milliseconds socksTimeout(10000);

namespace {

// Both fields stay NUL-terminated and hold at most 254 characters, so their length fits the single
// length byte of the login packet.
char socks5Uname[SOCKS_FIELD_MAX + 1] = "";
char socks5Pword[SOCKS_FIELD_MAX + 1] = "";

// The values are both return codes and indexes into `SOCKS_ERRORCLASS_MSG`, so a new class needs
// its entry at the same position and a larger `SOCKS_ERROR_CLASSES`.
enum SocksClass {
  SOCKS_OK = 0,
  SOCKS_NO_PROXY = 1,
  SOCKS_NO_VERSION = 2,
  SOCKS_PROXY_UNREACHABLE = 3,
  SOCKS4_SEND_REQUEST = 4,
  SOCKS4_RECEIVE_REPLY = 5,
  SOCKS4_REJECTED = 6,
  SOCKS5_SEND_METHODS = 7,
  SOCKS5_RECEIVE_METHOD = 8,
  SOCKS5_UNKNOWN_METHOD = 9,
  SOCKS5_AUTH_NEEDED = 10,
  SOCKS5_SEND_AUTH = 11,
  SOCKS5_RECEIVE_AUTH = 12,
  SOCKS5_AUTH_FAILED = 13,
  SOCKS5_SEND_REQUEST = 14,
  SOCKS5_RECEIVE_REPLY = 15,
  SOCKS5_REJECTED = 16,
};

// Null clears the field. Text that is too long answers -1 before anything is copied, so the former
// value stays.
int setField(char* field, const char* text) {
  if (!text) {
    field[0] = 0;
    return 0;
  }
  if (strlen(text) > SOCKS_FIELD_MAX) return -1;
  strcpy(field, text);
  return 0;
}

// Waits until the socket can be read (POLLIN) or written (POLLOUT), at most until the deadline.
bool waitFor(SSocket* socket, short events, std::chrono::steady_clock::time_point deadline) {
  // Only the TCP client kinds have a TCP socket; the handshakes reach this point after
  // `connectToProxy` has checked the kind.
  int fd = socket->getTCPSocket()->getSocket().native_handle();
  for (;;) {
    // Worked out again on each pass, so a signal that interrupts `poll` does not restart the full
    // wait.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() < 0) return false;
    pollfd p{fd, events, 0};
    int ready = ::poll(&p, 1, static_cast<int>(left.count()));
    // An error or hang-up also makes `poll` answer above 0; the send or receive that follows then
    // meets it.
    if (ready > 0) return true;
    if (ready == 0 || errno != EINTR) return false;
  }
}

bool sendPacket(SSocket* socket, const std::string& packet) {
  // One deadline covers the whole packet, so slow progress through partial sends does not renew
  // the time-out.
  auto deadline = std::chrono::steady_clock::now() + socksTimeout;
  size_t done = 0;
  while (done < packet.size()) {
    int sent = -1;
    if (!waitFor(socket, POLLOUT, deadline)) return false;
    // A send may take fewer bytes than offered, hence the running `done`. A count of 0 counts as
    // failure, or the loop could repeat without progress.
    if (!socket->send(packet.data() + done, packet.size() - done, sent) || sent <= 0) return false;
    done += static_cast<size_t>(sent);
  }
  return true;
}

// Reads exactly `count` bytes unless the proxy closes, fails or falls silent; answers what came.
std::string receivePacket(SSocket* socket, size_t count) {
  auto deadline = std::chrono::steady_clock::now() + socksTimeout;
  std::string packet;
  while (packet.size() < count) {
    if (!waitFor(socket, POLLIN, deadline)) break;
    std::string chunk;
    // Asking for just the missing bytes leaves whatever follows the reply in the socket: with 1
    // byte of 4 read, the next call asks for 3.
    int got = socket->recv(static_cast<int>(count - packet.size()), chunk);
    if (got <= 0) break;
    packet.append(chunk, 0, static_cast<size_t>(got));
  }
  return packet;
}

// High byte first, as both protocols require: 0x1F90 becomes 0x1F, 0x90.
void putPort(std::string& packet, uint16_t port) {
  packet.push_back(static_cast<char>(port >> 8));
  packet.push_back(static_cast<char>(port & 0xFF));
}

// `to_v4` throws for an IPv6 address, so both handshakes refuse those before they build a request.
void putAddress(std::string& packet, const address& destination) {
  auto bytes = destination.to_v4().to_bytes();
  packet.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

bool connectToProxy(SSocket* socket) {
  return socket->isTCPKind() && socket->connect(proxyIp, proxyPort, socksTimeout);
}

// The bytes after the reply's fixed head that hold the bound address and port, by address kind;
// -1 for a kind the protocol does not have.
int boundAddressLength(SSocket* socket, uint8_t kind, std::string& reply) {
  switch (kind) {
    case 1:
      return 4 + 2;
    case 4:
      return 16 + 2;
    // A domain name brings its own length byte, which must be read before the rest can be sized: a
    // length of 9 leaves 9 + 2 = 11 bytes to come.
    case 3: {
      std::string length = receivePacket(socket, 1);
      if (length.size() != 1) return -1;
      reply += length;
      return static_cast<uint8_t>(length[0]) + 2;
    }
    default:
      return -1;
  }
}

}  // namespace

// In an entry with details the position is the proxy's code itself, or the code minus 90 for SOCKS
// 4. `detailCount` must not exceed the texts given, because the remaining pointers are null.
const SocksErrorClass SOCKS_ERRORCLASS_MSG[SOCKS_ERROR_CLASSES] = {
    {"proxy socks SUCCESS : the socket is connected to the server", 0, {}},
    {"proxy socks ERROR   : there is no proxysocks defined!", 0, {}},
    {"proxy socks ERROR   : the proxysocks version is not defined!", 0, {}},
    {"proxy socks ERROR   : could not connect socket to proxy", 0, {}},
    {"proxy socks ERROR   : SOCKS 4 : could not send the command request", 0, {}},
    {"proxy socks ERROR   : SOCKS 4 : could not receive acknowledgement of the command request from proxy", 0, {}},
    {"proxy socks ERROR   : SOCKS 4 : proxy socks has rejected the command request",
     4,
     {"request granted", "request rejected or failed",
      "request rejected because SOCKS server cannot connect to identd on the client",
      "request rejected because the client program and identd report different user-ids"}},
    {"proxy socks ERROR   : SOCKS 5 : could not send request for authentication methods enumeration", 0, {}},
    {"proxy socks ERROR   : SOCKS 5 : could not receive authentication methods enumeration from proxy", 0, {}},
    {"proxy socks ERROR   : SOCKS 5 : unable to manage authentication method the proxy socks asked",
     6,
     {"NO AUTHENTICATION REQUIRED", "GSSAPI AUTHENTICATION", "USERNAME / PASSWORD AUTHENTICATION",
      "IANA ASSIGNED AUTHENTICATION", "PRIVATE METHOD AUTHENTICATION", "NO ACCEPTABLE METHOD"}},
    {"proxy socks ERROR   : SOCKS 5 : access rejected. Authentication needed", 0, {}},
    {"proxy socks ERROR   : SOCKS 5 : could not send authentication to proxy", 0, {}},
    {"proxy socks ERROR   : SOCKS 5 : could not receive aknowledgement of the authentication from proxy", 0, {}},
    {"proxy socks ERROR   : SOCKS 5 : authentication failed", 0, {}},
    {"proxy socks ERROR   : SOCKS 5 : could not send the command request", 0, {}},
    {"proxy socks ERROR   : SOCKS 5 : could not receive the aknowledgement of the command request from proxy", 0, {}},
    {"proxy socks ERROR   : SOCKS 5 : proxy socks has been unable to process the command request",
     10,
     {"command succdeeded", "general SOCKS server failure", "connection not allowed by ruleset", "Network unreachable",
      "Host unreachable", "Connection refused", "TTL expired", "Command not supported", "Address type not supported",
      "...[unassigned] error code..."}},
};

// A refused value answers -1 and leaves the setting as it was.
int SOCKSsetVersion(int version) {
  if (version != 4 && version != 5) return -1;
  socksVer = version;
  return 0;
}

int SOCKSsetAuthentication(int flag) {
  if (flag != 0 && flag != 1) return -1;
  socks5Authentication = flag;
  return 0;
}

int SOCKSsetUsername(const char* text) { return setField(socks5Uname, text); }

int SOCKSsetPassword(const char* text) { return setField(socks5Pword, text); }

// Logs the class and returns it, so a handshake can fail in a single `return`. A class outside the
// table comes back without a message.
int SOCKSerror(SSocket*, int errorClass, int detail) {
  if (errorClass < 0 || errorClass >= SOCKS_ERROR_CLASSES) return errorClass;
  const SocksErrorClass& entry = SOCKS_ERRORCLASS_MSG[errorClass];
  std::string text = std::string(entry.message) + "\n";
  // The cast brings a negative detail into 0..255, so one bound is enough: SOCKS 4 code 91 gives
  // detail 1 and its text, while code 0 gives -90, which becomes 166 and adds no text.
  unsigned index = static_cast<uint8_t>(detail);
  if (index != 0 && static_cast<int>(index) < entry.detailCount)
    text += std::string("\t : ") + entry.details[index] + "\n";
  MMechostr(1, "%s", text.c_str());
  return errorClass;
}

// Answers 0 or a `SocksClass` value. The two configuration failures found here are returned
// without a log line, and a socket whose handshake failed is left for the caller to close.
int SOCKSconnect(SSocket* socket, const address& destination, uint16_t port) {
  if (!SCKproxyConfigured()) return SOCKS_NO_PROXY;
  if (socksVer == 4) return SOCKSconnect_PROTO4(socket, destination, port);
  if (socksVer == 5) return SOCKSconnect_PROTO5(socket, destination, port);
  return SOCKS_NO_VERSION;
}

int SOCKSconnect_PROTO4(SSocket* socket, const address& destination, uint16_t port) {
  // The request has room for an IPv4 address only.
  if (!destination.is_v4()) return SOCKSerror(socket, SOCKS4_SEND_REQUEST, 0);
  if (!connectToProxy(socket)) return SOCKSerror(socket, SOCKS_PROXY_UNREACHABLE, 0);
  // The braces list bytes, not a count and a character: version 4, command 1 (connect).
  std::string request{4, 1};
  putPort(request, port);
  putAddress(request, destination);
  // An empty user id, ended by its zero byte, brings the request to 9 bytes.
  request.push_back(0);
  if (!sendPacket(socket, request)) return SOCKSerror(socket, SOCKS4_SEND_REQUEST, 0);
  std::string reply = receivePacket(socket, 8);
  // Two bytes carry the verdict, so a proxy that rejects and closes early is still reported as
  // rejecting. A grant needs all 8 bytes.
  if (reply.size() < 2) return SOCKSerror(socket, SOCKS4_RECEIVE_REPLY, 0);
  int code = static_cast<uint8_t>(reply[1]);
  if (code != 90) return SOCKSerror(socket, SOCKS4_REJECTED, code - 90);
  if (reply.size() < 8) return SOCKSerror(socket, SOCKS4_RECEIVE_REPLY, 0);
  return SOCKS_OK;
}

int SOCKSconnect_PROTO5(SSocket* socket, const address& destination, uint16_t port) {
  if (!destination.is_v4()) return SOCKSerror(socket, SOCKS5_SEND_REQUEST, 0);
  if (!connectToProxy(socket)) return SOCKSerror(socket, SOCKS_PROXY_UNREACHABLE, 0);
  // Version 5, then a count of two methods: 0 (no authentication) and 2 (user name and password).
  if (!sendPacket(socket, std::string{5, 2, 0, 2})) return SOCKSerror(socket, SOCKS5_SEND_METHODS, 0);
  std::string choice = receivePacket(socket, 2);
  if (choice.size() < 2) return SOCKSerror(socket, SOCKS5_RECEIVE_METHOD, 0);
  int method = static_cast<uint8_t>(choice[1]);
  // A method that was not offered ends the handshake. The proxy's general refusal, 0xFF, is logged
  // without a detail because 255 lies past the six texts.
  if (choice[0] != 5 || (method != 0 && method != 2)) return SOCKSerror(socket, SOCKS5_UNKNOWN_METHOD, method);
  if (method == 2) {
    if (!socks5Authentication) return SOCKSerror(socket, SOCKS5_AUTH_NEEDED, 0);
    // The login exchange has its own version number, 1, which the verdict repeats.
    std::string login{1};
    login.push_back(static_cast<char>(strlen(socks5Uname)));
    login += socks5Uname;
    login.push_back(static_cast<char>(strlen(socks5Pword)));
    login += socks5Pword;
    bool sent = sendPacket(socket, login);
    // Done before the result is tested, so this copy of the password is overwritten whether or not
    // the send worked.
    std::fill(login.begin(), login.end(), 0);
    if (!sent) return SOCKSerror(socket, SOCKS5_SEND_AUTH, 0);
    std::string verdict = receivePacket(socket, 2);
    if (verdict.size() < 2) return SOCKSerror(socket, SOCKS5_RECEIVE_AUTH, 0);
    if (verdict[0] != 1 || verdict[1] != 0) return SOCKSerror(socket, SOCKS5_AUTH_FAILED, 0);
  }
  // Version 5, connect, a reserved zero and address kind 1 (IPv4). Here the address goes before
  // the port, the reverse of SOCKS 4.
  std::string request{5, 1, 0, 1};
  putAddress(request, destination);
  putPort(request, port);
  if (!sendPacket(socket, request)) return SOCKSerror(socket, SOCKS5_SEND_REQUEST, 0);
  std::string reply = receivePacket(socket, 4);
  // The code is judged before the head is known to be complete, so a refusal cut short after two
  // bytes still gives its reason.
  if (reply.size() < 2) return SOCKSerror(socket, SOCKS5_RECEIVE_REPLY, 0);
  int code = static_cast<uint8_t>(reply[1]);
  if (reply[0] != 5 || code != 0) return SOCKSerror(socket, SOCKS5_REJECTED, code);
  if (reply.size() < 4) return SOCKSerror(socket, SOCKS5_RECEIVE_REPLY, 0);
  int rest = boundAddressLength(socket, static_cast<uint8_t>(reply[3]), reply);
  // The bound address is read just to clear it from the stream. The sign test comes first, so -1
  // is never turned into a huge count.
  if (rest < 0 || receivePacket(socket, static_cast<size_t>(rest)).size() != static_cast<size_t>(rest))
    return SOCKSerror(socket, SOCKS5_RECEIVE_REPLY, 0);
  return SOCKS_OK;
}
