// The synchronous SSocket operations: bind, connect, send, receive, accept one connection and read
// an endpoint. Owners call them from natives and from their event callbacks, on the VM thread.
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>

#include "log.h"
#include "net/ssocket.h"

using boost::asio::ip::tcp;
using boost::asio::ip::udp;
namespace asio_error = boost::asio::error;

namespace {

template <class Socket, class Endpoint>
bool openAndBind(Socket& socket, const Endpoint& endpoint, boost::system::error_code& error) {
  if (!socket.is_open()) socket.open(endpoint.protocol(), error);
  if (!error) socket.bind(endpoint, error);
  return !error;
}

// A datagram connect only sets the peer: it never waits.
void connectDatagram(udp::socket& socket, const udp::endpoint& endpoint, boost::system::error_code& error) {
  if (!socket.is_open()) socket.open(endpoint.protocol(), error);
  if (!error) socket.connect(endpoint, error);
}

// A connect that gives up after the time-out, or waits as long as it takes when there is none. The
// descriptor is switched to non-blocking for the call only, so that the library's own view of the
// socket's mode stays true; waiting in poll, a signal only restarts the wait, where a blocking
// connect would fail while the connection goes on being made.
void connectWithin(tcp::socket& socket, const tcp::endpoint& endpoint, std::chrono::milliseconds timeout,
                   boost::system::error_code& error) {
  if (!socket.is_open()) socket.open(endpoint.protocol(), error);
  if (error) return;
  int fd = socket.native_handle();
  int flags = fcntl(fd, F_GETFL, 0);
  fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  int result = ::connect(fd, endpoint.data(), static_cast<socklen_t>(endpoint.size()));
  int code = result == 0 ? 0 : errno;
  if (code == EINPROGRESS) {
    pollfd p{fd, POLLOUT, 0};
    int ready;
    do {
      ready = ::poll(&p, 1, timeout.count() > 0 ? static_cast<int>(timeout.count()) : -1);
    } while (ready < 0 && errno == EINTR);
    if (ready == 0) {
      code = ETIMEDOUT;
    } else if (ready < 0) {
      code = errno;
    } else {
      socklen_t len = sizeof code;
      if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &code, &len) != 0) code = errno;
    }
  }
  fcntl(fd, F_SETFL, flags);
  error = boost::system::error_code(code, boost::asio::error::get_system_category());
}

}  // namespace

bool SSocket::bind(const boost::asio::ip::address& address, int port) {
  boost::system::error_code error;
  uint16_t p = static_cast<uint16_t>(port);
  bool bound = false;
  if (tcpSocket) {
    bound = openAndBind(tcpSocket->getSocket(), tcp::endpoint(address, p), error);
    if (!bound) MMechostr(16, "SSocketTCP bind error : %s\n", error.message().c_str());
  } else if (udpSocket) {
    bound = openAndBind(udpSocket->getSocket(), udp::endpoint(address, p), error);
    if (!bound) MMechostr(16, "SSocketUDP bind error : %s\n", error.message().c_str());
  } else if (tcpServer) {
    bound = tcpServer->bind(tcp::endpoint(address, p), error);
    if (!bound) MMechostr(2, "SSocketServerTCP bind error : %s\n", error.message().c_str());
  } else if (udpServer) {
    bound = openAndBind(udpServer->getSocket(), udp::endpoint(address, p), error);
    if (!bound) MMechostr(16, "SSocketServerUDP bind error : %s\n", error.message().c_str());
  }
  if (!bound) return false;
  alive = true;
  switch (type) {
    case TCP_CLIENT:
    case TCP_ACCEPTED:
      startConnect();
      startWrite();
      break;
    case UDP_CLIENT:
    case UDP_SERVER:
      startWrite();
      break;
    case TCP_SERVER:
      startAccept();
      break;
    case TCP_MANUAL:
      break;
  }
  return true;
}

bool SSocketServerTCP::bind(const tcp::endpoint& endpoint, boost::system::error_code& error) {
  if (!acceptor_.is_open()) acceptor_.open(endpoint.protocol(), error);
  // Address reuse lets a server come back on its port at once after a restart.
  if (!error) acceptor_.set_option(tcp::acceptor::reuse_address(true), error);
  if (!error) acceptor_.bind(endpoint, error);
  if (!error) acceptor_.listen(4096, error);
  return !error;
}

bool SSocket::connect(const boost::asio::ip::address& address, int port, std::chrono::milliseconds timeout) {
  boost::system::error_code error = asio_error::operation_not_supported;
  uint16_t p = static_cast<uint16_t>(port);
  if (tcpSocket) {
    error = {};
    connectWithin(tcpSocket->getSocket(), tcp::endpoint(address, p), timeout, error);
  } else if (udpSocket) {
    error = {};
    connectDatagram(udpSocket->getSocket(), udp::endpoint(address, p), error);
  }
  if (error) {
    MMechostr(16, "Socket connect error : %s\n", error.message().c_str());
    return false;
  }
  alive = true;
  if (type != TCP_MANUAL) startWrite();
  return true;
}

// The two sends differ only in the log line of a failure.
bool SSocket::sendLogged(const char* data, size_t length, int& sent, const char* failure) {
  sent = -1;
  boost::system::error_code error;
  size_t count = 0;
  auto buffer = boost::asio::buffer(data, length);
  if (tcpSocket)
    count = tcpSocket->getSocket().send(buffer, 0, error);
  else if (udpSocket)
    count = udpSocket->getSocket().send(buffer, 0, error);
  else if (udpServer)
    count = udpServer->getSocket().send(buffer, 0, error);
  else
    return false;
  if (error && error != asio_error::would_block) {
    MMechostr(16, failure, error.message().c_str());
    alive = false;
    return false;
  }
  sent = static_cast<int>(count);
  return true;
}

bool SSocket::send(const char* data, size_t length, int& sent) {
  return sendLogged(data, length, sent, "Socket Send error : %s\n");
}

bool SSocket::send(const std::string& data) {
  int sent;
  return sendLogged(data.data(), data.size(), sent, "Socket error : %s\n");
}

// One receive of at most min(maximum, 16384) bytes; for the UDP kinds one datagram, its sender
// written to `sender` when asked for. Returns the count, or -1 with `error` set.
int SSocket::receive(int maximum, udp::endpoint* sender, std::string& out, boost::system::error_code& error) {
  char buffer[SSOCKET_DATAGRAM_MAX];
  size_t cap = tcpSocket ? SSOCKET_RECV_MAX : sizeof buffer;
  size_t want = maximum < 0 ? 0 : std::min<size_t>(static_cast<size_t>(maximum), cap);
  auto target = boost::asio::buffer(buffer, want);
  size_t count = 0;
  udp::endpoint from(boost::asio::ip::address_v4::any(), 0);
  if (tcpSocket) {
    count = tcpSocket->getSocket().receive(target, 0, error);
  } else if (udpSocket) {
    count = udpSocket->getSocket().receive_from(target, from, 0, error);
  } else if (udpServer) {
    count = udpServer->getSocket().receive_from(target, from, 0, error);
  } else {
    error = asio_error::operation_not_supported;
    return -1;
  }
  if (error) return -1;
  if (sender && !tcpSocket) *sender = from;
  if (count > 0) out.assign(buffer, count);
  return static_cast<int>(count);
}

// The three receives differ only in what the end of the stream answers and in the log line.
int SSocket::receiveLogged(int maximum, udp::endpoint* sender, std::string& out, int atEnd, const char* failure) {
  if (!tcpSocket && !udpSocket && !udpServer) return -1;
  boost::system::error_code error;
  int count = receive(maximum, sender, out, error);
  if (error == asio_error::eof) {
    peerEnded_ = true;
    return atEnd;
  }
  if (error) {
    MMechostr(16, failure, error.message().c_str());
    alive = false;
    return -1;
  }
  return count;
}

int SSocket::recv(int maximum, std::string& out) {
  return receiveLogged(maximum, nullptr, out, 0, "Socket recv error : %s\n");
}

int SSocket::recv(std::string& out) { return receiveLogged(SSOCKET_RECV_MAX, nullptr, out, 0, "Socket error : %s\n"); }

bool SSocket::sendto(const boost::asio::ip::address& address, int port, const char* data, size_t length) {
  boost::system::error_code error;
  udp::endpoint target(address, static_cast<uint16_t>(port));
  auto buffer = boost::asio::buffer(data, length);
  if (udpSocket)
    udpSocket->getSocket().send_to(buffer, target, 0, error);
  else if (udpServer)
    udpServer->getSocket().send_to(buffer, target, 0, error);
  else
    return false;
  if (error) {
    MMechostr(16, "Socket error : %s\n", error.message().c_str());
    alive = false;
    return false;
  }
  return true;
}

int SSocket::recvfrom(int maximum, udp::endpoint& endpoint, std::string& out) {
  return receiveLogged(maximum, &endpoint, out, -1, "Socket recvfrom error : %s\n");
}

int SSocket::recvfrom(udp::endpoint& endpoint, std::string& out) { return recvfrom(SSOCKET_RECV_MAX, endpoint, out); }

SSocket* SSocketServerTCP::accept(tcp::endpoint& endpoint) {
  SSocket* connection = new SSocket(SSocket::TCP_ACCEPTED, context_, owner ? owner->getCallback() : nullptr, owner);
  boost::system::error_code error;
  acceptor_.accept(connection->getTCPSocket()->getSocket(), endpoint, error);
  if (error) {
    MMechostr(16, "SSocketServerTCP accept error : %s\n", error.message().c_str());
    delete connection;
    return nullptr;
  }
  return connection;
}

SSocket* SSocket::accept(tcp::endpoint& endpoint) {
  if (type != TCP_SERVER || !tcpServer) return nullptr;
  SSocket* connection = tcpServer->accept(endpoint);
  if (connection) connection->setParent(this);
  return connection;
}

bool SSocket::getEndpoint(tcp::endpoint& endpoint) {
  if (!isTCPKind() || !tcpSocket) return false;
  boost::system::error_code error;
  tcp::socket& socket = tcpSocket->getSocket();
  tcp::endpoint found;
  if (socket.is_open()) found = type == TCP_ACCEPTED ? socket.remote_endpoint(error) : socket.local_endpoint(error);
  if (!socket.is_open() || error) {
    endpoint = tcp::endpoint(boost::asio::ip::address_v4::any(), 0);
    return false;
  }
  endpoint = found;
  return true;
}
