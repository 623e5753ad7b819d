// Socket objects: construction, closing and destruction of SSocket and its four inner classes.
// The asynchronous operations live in ssocket_async.cpp, the synchronous ones in ssocket_sync.cpp.
#include "net/ssocket.h"

using boost::asio::ip::tcp;
using boost::asio::ip::udp;

namespace {
// Starting values for the endpoints of a new `SSocket`: any IPv4 address, port 0.
const tcp::endpoint anyTcp(boost::asio::ip::address_v4::any(), 0);
const udp::endpoint anyUdp(boost::asio::ip::address_v4::any(), 0);
}  // namespace

SSocketTCP::SSocketTCP(SSocket* o, boost::asio::io_context& context) : owner(o), socket_(context), context_(context) {}

// Repeats a close that `SSocket` may have made already; the second one finds the socket closed and
// changes nothing more.
SSocketTCP::~SSocketTCP() { close(); }

void SSocketTCP::close() {
  if (socket_.is_open()) {
    boost::system::error_code ignored;
    // Shutting down a socket that never connected reports an error, which does not matter here
    // because the close follows anyway.
    socket_.shutdown(tcp::socket::shutdown_both, ignored);
    socket_.close(ignored);
  }
  outgoing_.clear();
  // Tells completions still pending that their `SSocket` is gone; they hold this object alive and
  // must not use the pointer.
  owner = nullptr;
}

SSocketUDP::SSocketUDP(SSocket* o, boost::asio::io_context& context) : owner(o), socket_(context), context_(context) {
  // A refusal (no descriptor left) leaves the socket closed: its first send reports the error.
  boost::system::error_code error;
  socket_.open(udp::v4(), error);
}

SSocketUDP::~SSocketUDP() { close(); }

void SSocketUDP::close() {
  if (socket_.is_open()) {
    boost::system::error_code ignored;
    socket_.shutdown(udp::socket::shutdown_both, ignored);
    socket_.close(ignored);
  }
  owner = nullptr;
}

SSocketServerTCP::SSocketServerTCP(SSocket* o, boost::asio::io_context& context)
    : owner(o), acceptor_(context), context_(context), retryTimer_(context) {}

SSocketServerTCP::~SSocketServerTCP() { close(); }

// The timer is cancelled as well, so a retry waiting after a failed accept does not outlast the
// acceptor.
void SSocketServerTCP::close() {
  retryTimer_.cancel();
  if (acceptor_.is_open()) {
    boost::system::error_code ignored;
    acceptor_.close(ignored);
  }
  owner = nullptr;
}

SSocketServerUDP::SSocketServerUDP(SSocket* o, boost::asio::io_context& context)
    : owner(o), socket_(context), senderEndpoint(anyUdp), context_(context), receiveByte(0) {}

SSocketServerUDP::~SSocketServerUDP() { close(); }

void SSocketServerUDP::close() {
  if (socket_.is_open()) {
    boost::system::error_code ignored;
    socket_.close(ignored);
  }
  owner = nullptr;
}

SSocket::SSocket(socketType t, boost::asio::io_context& ctx, SSocketCallback cb, SSocket* p)
    : alive(false),
      context(ctx),
      type(t),
      parent(p),
      callback(cb),
      tcpEndpoint(anyTcp),
      udpEndpoint(anyUdp),
      strand(ctx) {
  // Creates the one inner object that fits the kind and leaves the other pointers null. They are
  // made by `make_shared` because their completions take shared pointers to themselves.
  switch (type) {
    case TCP_CLIENT:
    case TCP_ACCEPTED:
    case TCP_MANUAL:
      tcpSocket = std::make_shared<SSocketTCP>(this, context);
      break;
    case UDP_CLIENT:
      udpSocket = std::make_shared<SSocketUDP>(this, context);
      break;
    case TCP_SERVER:
      tcpServer = std::make_shared<SSocketServerTCP>(this, context);
      break;
    case UDP_SERVER:
      udpServer = std::make_shared<SSocketServerUDP>(this, context);
      break;
  }
}

// Closing comes before the resets: a pending completion can keep an inner object alive after its
// reset, and by then `owner` has to be null.
SSocket::~SSocket() {
  closeInner();
  alive = false;
  udpServer.reset();
  tcpServer.reset();
  udpSocket.reset();
  tcpSocket.reset();
}

void SSocket::closeInner() {
  if (tcpSocket) tcpSocket->close();
  if (udpSocket) udpSocket->close();
  if (tcpServer) tcpServer->close();
  if (udpServer) udpServer->close();
}

// Unlike the destructor, this keeps the inner objects, so `getTCPSocket` still answers a closed
// socket rather than null.
void SSocket::close() {
  closeInner();
  alive = false;
}
