// The socket object of the network layer: one Boost.Asio socket of one kind, its readiness cycle and
// its synchronous operations. Held by the kernel's channels and by every network package.
#pragma once

#include <boost/asio.hpp>

#include <chrono>
#include <deque>
#include <memory>
#include <string>

struct Mmachine;
class SSocket;

// Event codes: the bit values of the classic socket notification flags.
constexpr int FD_READ = 1;
constexpr int FD_WRITE = 2;
constexpr int FD_ACCEPT = 8;
constexpr int FD_CONNECT = 16;
constexpr int FD_CLOSE = 32;

// Receives never copy more than this in one call from a stream; a datagram is read whole up to the
// largest legal channel datagram (a body of 32765 bytes and its two length bytes).
constexpr int SSOCKET_RECV_MAX = 16384;
constexpr int SSOCKET_DATAGRAM_MAX = 32767;

// Called on the VM thread: argument 0 for a normal event, 1 when it reports an error. A non-zero
// result stops the socket's cycle.
using SSocketCallback = int (*)(Mmachine* machine, SSocket* socket, int event, int argument);

// The inner objects hold the library socket and outlive their SSocket while a completion is
// pending: each completion holds a shared pointer and does nothing once `owner` is cleared.
class SSocketTCP : public std::enable_shared_from_this<SSocketTCP> {
 public:
  SSocketTCP(SSocket* owner, boost::asio::io_context& context);
  ~SSocketTCP();
  boost::asio::ip::tcp::socket& getSocket() { return socket_; }
  void close();
  void startWait(boost::asio::socket_base::wait_type type);
  void startConnect(const boost::asio::ip::tcp::endpoint& endpoint);
  void handleWrite(const boost::system::error_code& error);
  void handleRead(const boost::system::error_code& error);
  void handleConnect(const boost::system::error_code& error);
  // Queues a copy of as many of the bytes as the queue's bound leaves room for, behind every earlier
  // send; each piece is written whole, in order. The count taken, 0 when the queue is full: the
  // owner's callback then gets FD_WRITE once the peer has taken half of what waits.
  size_t queueSend(const char* data, size_t length);
  void handleSend(const boost::system::error_code& error);
  // Bytes queued that the socket has not written yet, and whether a send found the queue full.
  size_t queuedBytes() const { return queued_; }
  bool sendRefused() const { return refused_; }
  // From now on the owner's callback also gets FD_WRITE when the last queued byte has been written:
  // an owner that reads no more learns so when all it owed has gone.
  void tellWhenEmpty() { tellWhenEmpty_ = true; }

  SSocket* owner;

 private:
  void startNextSend();

  boost::asio::ip::tcp::socket socket_;
  boost::asio::io_context& context_;
  std::deque<std::string> outgoing_;
  size_t queued_ = 0;
  bool refused_ = false;
  bool tellWhenEmpty_ = false;
};

class SSocketUDP : public std::enable_shared_from_this<SSocketUDP> {
 public:
  SSocketUDP(SSocket* owner, boost::asio::io_context& context);
  ~SSocketUDP();
  boost::asio::ip::udp::socket& getSocket() { return socket_; }
  void close();
  void startWait(boost::asio::socket_base::wait_type type);
  void startConnect(const boost::asio::ip::udp::endpoint& endpoint);
  void handleWrite(const boost::system::error_code& error);
  void handleRead(const boost::system::error_code& error);
  void handleConnect(const boost::system::error_code& error);

  SSocket* owner;

 private:
  boost::asio::ip::udp::socket socket_;
  boost::asio::io_context& context_;
};

class SSocketServerTCP : public std::enable_shared_from_this<SSocketServerTCP> {
 public:
  SSocketServerTCP(SSocket* owner, boost::asio::io_context& context);
  ~SSocketServerTCP();
  boost::asio::ip::tcp::acceptor& getSocket() { return acceptor_; }
  void close();
  bool bind(const boost::asio::ip::tcp::endpoint& endpoint, boost::system::error_code& error);
  void startAccept();
  SSocket* accept(boost::asio::ip::tcp::endpoint& endpoint);

  SSocket* owner;

 private:
  struct PendingConnection;
  void handleAccept(const std::shared_ptr<PendingConnection>& connection, const boost::system::error_code& error);

  boost::asio::ip::tcp::acceptor acceptor_;
  boost::asio::io_context& context_;
  // After a failed accept (no descriptor left, say) the next one waits a little instead of spinning.
  boost::asio::steady_timer retryTimer_;
};

class SSocketServerUDP : public std::enable_shared_from_this<SSocketServerUDP> {
 public:
  SSocketServerUDP(SSocket* owner, boost::asio::io_context& context);
  ~SSocketServerUDP();
  boost::asio::ip::udp::socket& getSocket() { return socket_; }
  void close();
  void startWait(boost::asio::socket_base::wait_type type);
  void startConnect(const boost::asio::ip::udp::endpoint& endpoint);
  void handleWrite(const boost::system::error_code& error);
  void handleRead(const boost::system::error_code& error);
  void handleConnect(const boost::system::error_code& error);
  void startReceive();
  void handleReceive(const boost::system::error_code& error);

  SSocket* owner;

 private:
  boost::asio::ip::udp::socket socket_;
  boost::asio::ip::udp::endpoint senderEndpoint;
  boost::asio::io_context& context_;
  char receiveByte;
};

class SSocket {
 public:
  enum socketType { TCP_CLIENT = 0, UDP_CLIENT = 1, TCP_SERVER = 2, UDP_SERVER = 3, TCP_ACCEPTED = 4, TCP_MANUAL = 5 };

  SSocket(socketType type, boost::asio::io_context& context, SSocketCallback callback, SSocket* parent);
  ~SSocket();
  SSocket(const SSocket&) = delete;
  SSocket& operator=(const SSocket&) = delete;

  SSocketCallback getCallback() const { return callback; }
  SSocket* getParent() const { return parent; }
  void setParent(SSocket* p) { parent = p; }
  bool isAlive() const { return alive; }
  void setAlive(bool a) { alive = a; }
  // A receive met the end of the stream: the peer will send nothing more, though it may still read.
  bool peerEnded() const { return peerEnded_; }
  std::shared_ptr<SSocketTCP> getTCPSocket() const { return tcpSocket; }
  std::shared_ptr<SSocketUDP> getUDPSocket() const { return udpSocket; }
  socketType getType() const { return type; }
  boost::asio::io_context& getContext() const { return context; }
  boost::asio::io_context::strand& getStrand() { return strand; }
  bool isTCPKind() const { return type == TCP_CLIENT || type == TCP_ACCEPTED || type == TCP_MANUAL; }

  void close();

  // The readiness cycle and the other asynchronous operations.
  void startWrite();
  void startRead();
  void startAccept();
  int connect_async(const boost::asio::ip::address& address, int port);
  void connect_handler(const boost::system::error_code& error);
  void startConnect();
  void startSession();
  // Queues what the send queue's bound allows (see SSocketTCP::queueSend); the count taken, or -1
  // for a socket that cannot send.
  long send_async(const char* data, size_t length);

  // The synchronous operations. A connect with a non-zero time-out gives up when the peer has not
  // answered by then.
  bool bind(const boost::asio::ip::address& address, int port);
  bool connect(const boost::asio::ip::address& address, int port,
               std::chrono::milliseconds timeout = std::chrono::milliseconds(0));
  bool send(const char* data, size_t length, int& sent);
  bool send(const std::string& data);
  int recv(int maximum, std::string& out);
  int recv(std::string& out);
  bool sendto(const boost::asio::ip::address& address, int port, const char* data, size_t length);
  int recvfrom(int maximum, boost::asio::ip::udp::endpoint& endpoint, std::string& out);
  int recvfrom(boost::asio::ip::udp::endpoint& endpoint, std::string& out);
  SSocket* accept(boost::asio::ip::tcp::endpoint& endpoint);
  bool getEndpoint(boost::asio::ip::tcp::endpoint& endpoint);

 private:
  void closeInner();
  int receive(int maximum, boost::asio::ip::udp::endpoint* sender, std::string& out,
              boost::system::error_code& error);
  // A send whose failure is logged with `failure` and kills the socket.
  bool sendLogged(const char* data, size_t length, int& sent, const char* failure);
  // A receive whose failure is logged with `failure` and kills the socket; the end of the stream
  // answers `atEnd`.
  int receiveLogged(int maximum, boost::asio::ip::udp::endpoint* sender, std::string& out, int atEnd,
                    const char* failure);

  bool alive;
  bool peerEnded_ = false;
  std::shared_ptr<SSocketTCP> tcpSocket;
  std::shared_ptr<SSocketUDP> udpSocket;
  std::shared_ptr<SSocketServerTCP> tcpServer;
  std::shared_ptr<SSocketServerUDP> udpServer;
  boost::asio::io_context& context;
  socketType type;
  SSocket* parent;
  SSocketCallback callback;
  boost::asio::ip::tcp::endpoint tcpEndpoint;
  boost::asio::ip::udp::endpoint udpEndpoint;
  boost::asio::io_context::strand strand;
};
