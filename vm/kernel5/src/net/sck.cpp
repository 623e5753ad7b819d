// The socket interface of the kernel's channels and of the network packages (see sck.h).
#include "net/sck.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "log.h"
#include "net/host_address.h"
#include "net/socks.h"

using boost::asio::ip::address;
using boost::asio::ip::address_v4;

// Turns text targets and raw socket pointers into operations on SSocket objects, using the I/O
// context, event callback and registry lookup held in `kernel`. SCKsetKernelLinks has to run
// first: while the context is null, connecting, listening and one-shot datagrams fail. Connections
// take a direct road or the SOCKS proxy, depending on the address and mask that SCKsetproxy stores
// here; datagrams are checked by testconnect instead. The connect and start functions return raw
// pointers that the caller owns and ends with SCKclose or SCKcloseserver.
address proxyIp;
int proxyPort = 0;
address proxyMask;
int socklife = 0;

namespace {

SCKkernelLinks kernel;

// The socket object's address, as the log lines show it.
int socketLabel(const SSocket* socket) { return static_cast<int>(reinterpret_cast<intptr_t>(socket)); }

// The host text and port of a datagram target; false for a text that is too long, has no port or
// names port -1. Names are not resolved: anything but a numeric address means this machine.
bool datagramTarget(const char* target, address& out, int& port) {
  if (!target || strlen(target) > SCK_TARGET_MAX || !strchr(target, ':')) return false;
  std::string host;
  port = cutaddr(target, host);
  if (port == -1) return false;
  // The overload with an error code reports a malformed address through `error`; the plain one
  // would throw.
  boost::system::error_code error;
  out = host.empty() ? SCKlocalconnection() : boost::asio::ip::make_address(host, error);
  if (error) out = SCKlocalconnection();
  return true;
}

}  // namespace

bool SCKproxyConfigured() { return proxyIp.is_v6() || !proxyIp.to_v4().is_unspecified(); }

void SCKsetKernelLinks(const SCKkernelLinks& links) { kernel = links; }
const SCKkernelLinks& SCKgetKernelLinks() { return kernel; }

bool SCKdirectRoad(const address& target) {
  if (!SCKproxyConfigured() || target == SCKlocalconnection()) return true;
  // The mask speaks of IPv4 networks only; any IPv6 address in the test goes through the proxy,
  // which then refuses a destination that its requests cannot carry.
  if (!proxyIp.is_v4() || !proxyMask.is_v4() || !target.is_v4()) return false;
  uint32_t mask = proxyMask.to_v4().to_uint();
  return (proxyIp.to_v4().to_uint() & mask) == (target.to_v4().to_uint() & mask);
}

// Returns null on failure and then leaves `resolved`, `port` and `state` as they were; they are
// written only once the connection is started. On the direct road the result is a socket still
// connecting, whose outcome arrives later through the event callback.
SSocket* SCKconnect(const char* target, address& resolved, int& port, int& state) {
  if (!target || strlen(target) > SCK_TARGET_MAX || !kernel.context) return nullptr;
  std::string host;
  int targetPort = cutaddr(target, host);
  if (targetPort < 0 || targetPort > 65535) return nullptr;
  address destination;
  if (host.empty())
    destination = SCKlocalconnection();
  else if (!SCKresolveAddress(host.c_str(), destination))
    return nullptr;  // never connect an unknown host to the any-address
  MMechostr(16, "Connect to %s (%s):%d\n", host.c_str(), destination.to_string().c_str(), targetPort);
  // The unique_ptr frees the socket when the proxy road fails; release() hands it to the caller
  // only at the end.
  auto socket = std::make_unique<SSocket>(SSocket::TCP_CLIENT, *kernel.context, kernel.netEvent, nullptr);
  if (SCKdirectRoad(destination)) {
    socket->connect_async(destination, targetPort);
  } else {
    MMechostr(16, "using proxy %s %s\n", proxyIp.to_string().c_str(), proxyMask.to_string().c_str());
    if (SOCKSconnect(socket.get(), destination, static_cast<uint16_t>(targetPort)) != 0) {
      MMechostr(16, "SCKconnect : error connecting socket %d\n", socketLabel(socket.get()));
      return nullptr;
    }
    MMechostr(16, "SCKconnect : socket %d connected\n", socketLabel(socket.get()));
  }
  state = 0;
  resolved = destination;
  port = targetPort;
  return socket.release();
}

namespace {

// Shared by the TCP and UDP servers. `created` must take two integers, the label and the port, and
// `busy` one, the port. A port outside 0 to 65535 is refused before bind and logged with the same
// `busy` text.
SSocket* startListening(SSocket::socketType type, int port, const char* created, const char* busy) {
  if (!kernel.context) return nullptr;
  auto socket = std::make_unique<SSocket>(type, *kernel.context, kernel.netEvent, nullptr);
  if (port < 0 || port > 65535 || !socket->bind(SCKbindadress(), port)) {
    MMechostr(16, busy, port);
    return nullptr;
  }
  MMechostr(16, created, socketLabel(socket.get()), port);
  return socket.release();
}

}  // namespace

SSocket* SCKstartserver(int port) {
  return startListening(SSocket::TCP_SERVER, port, "create Tcp server %d on %d\n", "Tcp port %d busy\n");
}

SSocket* SCKstartudpserver(int port) {
  return startListening(SSocket::UDP_SERVER, port, "create Udp server %d on %d\n", "UDP port %d busy\n");
}

int SCKsend(SSocket* socket, const char* bytes, int length) {
  if (!socket || !bytes || length < 0) return -1;
  std::string copy(bytes, static_cast<size_t>(length));
  // Stays -1 unless send writes a count to it, so that is what the caller gets then.
  int sent = -1;
  socket->send(copy.data(), copy.size(), sent);
  return sent;
}

int SCKsendAsync(SSocket* socket, const char* bytes, int length) {
  if (!socket || !bytes || length < 0) return -1;
  return static_cast<int>(socket->send_async(bytes, static_cast<size_t>(length)));
}

int SCKrecv(SSocket* socket, std::string& out, int maximum, address& from, int& port) {
  if (!socket) return -1;
  boost::asio::ip::udp::endpoint sender(address_v4::any(), 0);
  int count = socket->recvfrom(maximum, sender, out);
  from = sender.address();
  port = sender.port();
  return count;
}

// While this machine's own address is loopback, only that address may be reached; with any other
// own address every target is allowed.
int testconnect(const address& target) {
  if (localzelmIP != address(address_v4::loopback())) return 1;
  return target == localzelmIP ? 1 : 0;
}

namespace {

// The destination of a datagram that may be sent; false for bad arguments, and for a destination
// that testconnect refuses, which is logged as `refusal`.
bool datagramAllowed(const char* target, const char* bytes, int length, address& destination, int& port,
                     const char* refusal) {
  if (!bytes || length < 0 || !datagramTarget(target, destination, port)) return false;
  if (!testconnect(destination)) {
    MMechostr(16, "%s", refusal);
    return false;
  }
  return true;
}

}  // namespace

int SCKsendudp(const char* target, const char* bytes, int length) {
  address destination;
  int port = 0;
  if (!datagramAllowed(target, bytes, length, destination, port, "do not send udp\n")) return -1;
  if (!kernel.context) return -1;
  // A temporary socket without a callback, destroyed on return. The 0 below says that the
  // arguments were accepted, not that the datagram arrived.
  SSocket socket(SSocket::UDP_CLIENT, *kernel.context, nullptr, nullptr);
  socket.sendto(destination, port, bytes, static_cast<size_t>(length));
  return 0;
}

int SCKsendudpchn(SSocket* socket, const char* target, const char* bytes, int length) {
  if (!socket) return -1;
  address destination;
  int port = 0;
  if (!datagramAllowed(target, bytes, length, destination, port, "do not sendudp\n")) return -1;
  socket->sendto(destination, port, bytes, static_cast<size_t>(length));
  return 0;
}

SSocket* SCKaccept(SSocket* server, address& peer, int& port) {
  if (!server || server->getType() != SSocket::TCP_SERVER) return nullptr;
  boost::asio::ip::tcp::endpoint endpoint;
  SSocket* connection = server->accept(endpoint);
  if (!connection) return nullptr;
  peer = endpoint.address();
  port = endpoint.port();
  return connection;
}

// Returns the same pointer it was given, as a sign of success, so the caller gains no second
// object to close. Null means no endpoint was available, and the outputs are untouched.
SSocket* SCKgetPoint(SSocket* socket, address& peer, int& port) {
  if (!socket) return nullptr;
  boost::asio::ip::tcp::endpoint endpoint;
  if (!socket->getEndpoint(endpoint)) return nullptr;
  peer = endpoint.address();
  port = endpoint.port();
  return socket;
}

int SCKclose(SSocket* socket) {
  // Deleting null does nothing, so null is accepted; any other pointer is invalid afterwards.
  delete socket;
  return 0;
}

int SCKcloseserver(SSocket* socket) {
  delete socket;
  return 0;
}

int SCKpostclose(int) { return 0; }

int SCKtestLife() {
  if (!kernel.getById) return 0;
  SSocket* life = kernel.getById(socklife);
  // An id that finds no socket counts as alive; only a registered socket that has died ends the
  // machine.
  if (!life || life->isAlive()) return 0;
  MMechostr(2, "\n\nBroken LifeSocket\n");
  if (kernel.endMachine) kernel.endMachine(0);
  return -1;
}

int SCKsetproxy(const char* text, const char* port, const char* mask) {
  // The address is replaced on every call, even by a null text, whereas a null `port` or `mask`
  // keeps the earlier value.
  proxyIp = SCKgetIpFromString(text);
  if (port) proxyPort = static_cast<int>(strtol(port, nullptr, 10) & 0xFFFF);
  if (mask) {
    boost::system::error_code error;
    proxyMask = boost::asio::ip::make_address(mask, error);
    if (error) proxyMask = address_v4::any();
  }
  return 0;
}
