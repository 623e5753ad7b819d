// The readiness cycle of SSocket (zero-byte waits that raise FD_WRITE and FD_READ), accepts,
// asynchronous connects and queued sends. Every completion runs on the VM thread, which alone
// polls the socket I/O context.
#include <boost/asio/bind_executor.hpp>

#include <algorithm>

#include "log.h"
#include "machine.h"
#include "net/net_limits.h"
#include "net/ssocket.h"

using boost::asio::ip::tcp;
using boost::asio::ip::udp;
namespace asio_error = boost::asio::error;

namespace {

// The same steps for the three socket classes: raise the event, then go on with the opposite wait
// unless the callback stopped the cycle, the owner went away or the wait failed for good.
template <class Inner>
void readinessDone(Inner& inner, const boost::system::error_code& error, int event, const char* failure) {
  SSocket* owner = inner.owner;
  if (!owner) return;
  int argument = 0;
  if (error && error != asio_error::eof) {
    owner->setAlive(false);
    argument = 1;
  }
  SSocketCallback callback = owner->getCallback();
  if (!callback) return;
  if (callback(&mzelm, owner, event, argument) != 0) return;
  if (!error || error == asio_error::would_block) {
    // The callback may have deleted the socket: read the link again.
    if (inner.owner) {
      if (event == FD_WRITE)
        inner.owner->startRead();
      else
        inner.owner->startWrite();
    }
    return;
  }
  if (failure) MMechostr(16, failure, error.message().c_str());
}

template <class Inner>
void connectDone(Inner& inner, bool open, const boost::system::error_code& error, const char* failure) {
  SSocket* owner = inner.owner;
  if (!owner) return;
  int argument = 1;
  if (!error && open) {
    owner->setAlive(true);
    argument = 0;
  }
  SSocketCallback callback = owner->getCallback();
  if (!callback) return;
  if (callback(&mzelm, owner, FD_CONNECT, argument) != 0) return;
  if (!error || error == asio_error::would_block) {
    if (inner.owner) inner.owner->startConnect();
    return;
  }
  if (failure) MMechostr(16, failure, error.message().c_str());
}

template <class Inner, class Socket>
void startWaitOn(const std::shared_ptr<Inner>& self, Socket& socket, boost::asio::socket_base::wait_type type) {
  if (!self->owner) return;
  socket.async_wait(type, boost::asio::bind_executor(self->owner->getStrand(),
                                                     [self, type](const boost::system::error_code& error) {
                                                       if (type == boost::asio::socket_base::wait_write)
                                                         self->handleWrite(error);
                                                       else
                                                         self->handleRead(error);
                                                     }));
}

template <class Inner, class Socket, class Endpoint>
void startConnectOn(const std::shared_ptr<Inner>& self, Socket& socket, const Endpoint& endpoint) {
  if (!self->owner) return;
  socket.async_connect(endpoint, boost::asio::bind_executor(
                                     self->owner->getStrand(),
                                     [self](const boost::system::error_code& error) { self->handleConnect(error); }));
}

}  // namespace

void SSocketTCP::startWait(boost::asio::socket_base::wait_type type) { startWaitOn(shared_from_this(), socket_, type); }
void SSocketTCP::startConnect(const tcp::endpoint& endpoint) { startConnectOn(shared_from_this(), socket_, endpoint); }
void SSocketTCP::handleWrite(const boost::system::error_code& error) {
  readinessDone(*this, error, FD_WRITE, "SSocketTCP write : %s\n");
}
void SSocketTCP::handleRead(const boost::system::error_code& error) {
  readinessDone(*this, error, FD_READ, "SSocketTCP read : %s\n");
}
void SSocketTCP::handleConnect(const boost::system::error_code& error) {
  connectDone(*this, socket_.is_open(), error, "SSocketTCP connect error : %s\n");
}

void SSocketUDP::startWait(boost::asio::socket_base::wait_type type) { startWaitOn(shared_from_this(), socket_, type); }
void SSocketUDP::startConnect(const udp::endpoint& endpoint) { startConnectOn(shared_from_this(), socket_, endpoint); }
void SSocketUDP::handleWrite(const boost::system::error_code& error) {
  readinessDone(*this, error, FD_WRITE, "SSocketUDP write error : %s\n");
}
void SSocketUDP::handleRead(const boost::system::error_code& error) {
  readinessDone(*this, error, FD_READ, "SSocketUDP read error : %s\n");
}
void SSocketUDP::handleConnect(const boost::system::error_code& error) {
  connectDone(*this, socket_.is_open(), error, "SSocketUDP connect error : %s\n");
}

void SSocketServerUDP::startWait(boost::asio::socket_base::wait_type type) {
  startWaitOn(shared_from_this(), socket_, type);
}
void SSocketServerUDP::startConnect(const udp::endpoint& endpoint) {
  startConnectOn(shared_from_this(), socket_, endpoint);
}
void SSocketServerUDP::handleWrite(const boost::system::error_code& error) {
  readinessDone(*this, error, FD_WRITE, nullptr);
}
void SSocketServerUDP::handleRead(const boost::system::error_code& error) {
  readinessDone(*this, error, FD_READ, nullptr);
}
void SSocketServerUDP::handleConnect(const boost::system::error_code& error) {
  connectDone(*this, socket_.is_open(), error, nullptr);
}

void SSocketServerUDP::startReceive() {
  if (!owner) return;
  auto self = shared_from_this();
  socket_.async_receive_from(
      boost::asio::buffer(&receiveByte, 1), senderEndpoint,
      boost::asio::bind_executor(owner->getStrand(),
                                 [self](const boost::system::error_code& error, size_t) { self->handleReceive(error); }));
}

void SSocketServerUDP::handleReceive(const boost::system::error_code& error) {
  if (!error) startReceive();
}

namespace {

// The bound of a socket's send queue: the configured one, though never less than one whole channel
// message, so that every message can be sent.
size_t sendQueueBound() { return std::max<size_t>(netLimits.sendQueueBytes, 32767); }

}  // namespace

size_t SSocketTCP::queueSend(const char* data, size_t length) {
  size_t bound = sendQueueBound();
  size_t room = queued_ < bound ? bound - queued_ : 0;
  if (length > room) length = room;
  if (length == 0) {
    refused_ = true;
    return 0;
  }
  outgoing_.emplace_back(data, length);
  queued_ += length;
  if (outgoing_.size() == 1) startNextSend();
  return length;
}

void SSocketTCP::startNextSend() {
  if (!owner || outgoing_.empty()) return;
  auto self = shared_from_this();
  boost::asio::async_write(socket_, boost::asio::buffer(outgoing_.front()),
                           boost::asio::bind_executor(owner->getStrand(),
                                                      [self](const boost::system::error_code& error, size_t) {
                                                        self->handleSend(error);
                                                      }));
}

void SSocketTCP::handleSend(const boost::system::error_code& error) {
  if (!owner) return;
  if (error && error != asio_error::eof) {
    owner->setAlive(false);
    outgoing_.clear();
    queued_ = 0;
    // A peer gone while its queue was full is seen by no read (reads wait for the queue to drain):
    // the owner learns it here, so that the connection and what it holds go now.
    refused_ = false;
    SSocketCallback callback = owner->getCallback();
    if (callback) callback(&mzelm, owner, FD_WRITE, 1);
    return;
  }
  queued_ -= outgoing_.front().size();
  outgoing_.pop_front();
  startNextSend();
  // The writer that found the queue full waits for this event to go on, and an owner that asked is
  // told when the queue is empty.
  bool drained = refused_ && queued_ <= sendQueueBound() / 2;
  if (!drained && !(tellWhenEmpty_ && outgoing_.empty())) return;
  refused_ = false;
  SSocketCallback callback = owner->getCallback();
  if (callback) callback(&mzelm, owner, FD_WRITE, 0);
}

// Owns the connection prepared for an accept until a callback takes it.
struct SSocketServerTCP::PendingConnection {
  explicit PendingConnection(SSocket* s) : socket(s) {}
  ~PendingConnection() { delete socket; }
  SSocket* release() {
    SSocket* s = socket;
    socket = nullptr;
    return s;
  }
  SSocket* socket;
};

void SSocketServerTCP::startAccept() {
  SSocket* server = owner;
  if (!server) return;
  auto connection = std::make_shared<PendingConnection>(
      new SSocket(SSocket::TCP_ACCEPTED, server->getContext(), server->getCallback(), server));
  auto self = shared_from_this();
  acceptor_.async_accept(connection->socket->getTCPSocket()->getSocket(),
                         boost::asio::bind_executor(server->getStrand(),
                                                    [self, connection](const boost::system::error_code& error) {
                                                      self->handleAccept(connection, error);
                                                    }));
}

void SSocketServerTCP::handleAccept(const std::shared_ptr<PendingConnection>& pending,
                                    const boost::system::error_code& error) {
  SSocket* server = owner;
  if (!server) return;
  SSocket* connection = nullptr;
  if (error) {
    MMechostr(16, "Socket error : %s\n", error.message().c_str());
  } else {
    connection = pending->release();
    connection->setAlive(true);
    connection->startWrite();
  }
  server->setAlive(true);
  int argument = (error && error != asio_error::eof) ? 1 : 0;
  SSocketCallback callback = server->getCallback();
  if (!callback) {
    // Nobody can ever own the connection: drop it rather than leak it.
    delete connection;
    return;
  }
  if (callback(&mzelm, connection, FD_ACCEPT, argument) != 0) return;
  if (!owner) return;
  if (!error) {
    startAccept();
    return;
  }
  // A failed accept (no descriptor left, an aborted connection) does not end the server; the next
  // attempt waits a moment so that a lasting shortage does not spin the VM thread.
  auto self = shared_from_this();
  retryTimer_.expires_after(std::chrono::milliseconds(100));
  retryTimer_.async_wait(boost::asio::bind_executor(owner->getStrand(), [self](const boost::system::error_code& e) {
    if (!e) self->startAccept();
  }));
}

void SSocket::startWrite() {
  if (tcpSocket) tcpSocket->startWait(boost::asio::socket_base::wait_write);
  if (udpSocket) udpSocket->startWait(boost::asio::socket_base::wait_write);
  if (udpServer) udpServer->startWait(boost::asio::socket_base::wait_write);
}

void SSocket::startRead() {
  if (tcpSocket) tcpSocket->startWait(boost::asio::socket_base::wait_read);
  if (udpSocket) udpSocket->startWait(boost::asio::socket_base::wait_read);
  if (udpServer) udpServer->startWait(boost::asio::socket_base::wait_read);
}

void SSocket::startAccept() {
  if (tcpServer) tcpServer->startAccept();
}

void SSocket::startConnect() {
  if (tcpSocket) tcpSocket->startConnect(tcpEndpoint);
  if (udpSocket) udpSocket->startConnect(udpEndpoint);
  if (udpServer) udpServer->startConnect(udpEndpoint);
}

int SSocket::connect_async(const boost::asio::ip::address& address, int port) {
  // The completion holds the inner object, never the SSocket: a deleted owner clears the link.
  auto finish = [](auto self) {
    return [self](const boost::system::error_code& error) {
      if (self->owner) self->owner->connect_handler(error);
    };
  };
  if (tcpSocket) tcpSocket->getSocket().async_connect(tcp::endpoint(address, static_cast<uint16_t>(port)), finish(tcpSocket));
  if (udpSocket) udpSocket->getSocket().async_connect(udp::endpoint(address, static_cast<uint16_t>(port)), finish(udpSocket));
  return 0;
}

void SSocket::connect_handler(const boost::system::error_code& error) {
  if (!error) {
    alive = true;
    if (type != TCP_MANUAL) startWrite();
    return;
  }
  if (error == asio_error::operation_aborted || error == asio_error::not_socket) return;
  if (callback) callback(&mzelm, this, FD_WRITE, 1);
}

void SSocket::startSession() {
  if (type != TCP_ACCEPTED) return;
  alive = true;
  startWrite();
}

long SSocket::send_async(const char* data, size_t length) {
  if (!isTCPKind() || !tcpSocket) return -1;
  return static_cast<long>(tcpSocket->queueSend(data, length));
}
