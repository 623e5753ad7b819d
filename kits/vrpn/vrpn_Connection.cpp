// One VRPN server connection (see vrpn_Connection.h): non-blocking sockets driven by mainloop.
#include "vrpn_Connection.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace vrpn {

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::chrono::seconds ATTEMPT_PERIOD{1};
const char DEFAULT_PORT[] = "3883";
// What one mainloop reads at most, so that a flooding server cannot hold the polling thread.
constexpr size_t READ_PER_LOOP = 1 << 20;

// Guards the registry map only. A connection's own members have no lock, so calls on one
// connection must not overlap between threads.
std::mutex registryLock;
// Weak pointers let a connection end with its last holder. An expired entry stays in the map until
// the same key is asked for again, and is then overwritten.
std::map<std::string, std::weak_ptr<Connection>> registry;

// The address of a socket address without its port, for comparing peers.
std::string addressText(const sockaddr* a) {
  char text[INET6_ADDRSTRLEN] = "";
  if (a->sa_family == AF_INET) inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(a)->sin_addr, text, sizeof text);
  if (a->sa_family == AF_INET6) {
    inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(a)->sin6_addr, text, sizeof text);
  }
  return text;
}

uint16_t portOf(const sockaddr_storage& a) {
  if (a.ss_family == AF_INET6) return ntohs(reinterpret_cast<const sockaddr_in6*>(&a)->sin6_port);
  return ntohs(reinterpret_cast<const sockaddr_in*>(&a)->sin_port);
}

void setPort(sockaddr_storage& a, uint16_t port) {
  if (a.ss_family == AF_INET6) {
    reinterpret_cast<sockaddr_in6*>(&a)->sin6_port = htons(port);
  } else {
    reinterpret_cast<sockaddr_in*>(&a)->sin_port = htons(port);
  }
}

// Takes the descriptor by reference and leaves -1 in it, so closing twice does nothing. Without
// that, a second close could hit a number the system has since given to another file.
void closeFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

struct Resolved {
  sockaddr_storage address{};
  socklen_t length = 0;
};

// Only the first address found is used, of either IP family. `out` is written on success alone.
bool resolve(const std::string& host, const std::string& port, Resolved& out) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0 || !found) return false;
  std::memcpy(&out.address, found->ai_addr, found->ai_addrlen);
  out.length = found->ai_addrlen;
  freeaddrinfo(found);
  return true;
}

}  // namespace

std::shared_ptr<Connection> Connection::of(const std::string& hostAndPort) {
  std::string host = hostAndPort;
  std::string port = DEFAULT_PORT;
  size_t colon = host.rfind(':');
  // Splits only when there is exactly one colon: "tracker:4000" gives host "tracker" and port
  // "4000", while an IPv6 literal such as "::1" stays whole and gets the default port.
  if (colon != std::string::npos && host.find(':') == colon) {
    port = host.substr(colon + 1);
    host.resize(colon);
  }
  if (host.empty()) host = "localhost";
  std::lock_guard<std::mutex> hold(registryLock);
  // The key is the text as given, not the resolved address, so two spellings of the same machine
  // get two connections.
  std::string key = host + ":" + port;
  // Lookup and creation happen under one hold of the lock, so two threads asking for the same key
  // cannot both make a connection. The constructor does no network work, so the lock is held
  // briefly.
  if (auto existing = registry[key].lock()) return existing;
  std::shared_ptr<Connection> made(new Connection(host, port));
  registry[key] = made;
  return made;
}

// The label is built from the members, because the parameters have been moved from by then. This
// relies on host_ and port_ being declared before label_.
Connection::Connection(std::string host, std::string port)
    : host_(std::move(host)), port_(std::move(port)), label_(host_ + ":" + port_) {}

Connection::~Connection() { closeSockets(); }

int Connection::addListener(const std::string& sender, const std::string& type, Listener listener) {
  // The address of the string tells whether it is the sender or the type name. A name already in
  // our list keeps its id, so a second listener for the same sender announces nothing new.
  for (const std::string* name : {&sender, &type}) {
    auto& ours = name == &sender ? ourSenders_ : ourTypes_;
    if (std::find(ours.begin(), ours.end(), *name) != ours.end()) continue;
    // The index in the list is the id told to the server, so these lists must never be reordered
    // or shortened; removeListener leaves them alone for that reason.
    ours.push_back(*name);
    // Before the connection is open the name is only stored; readAvailable announces all stored
    // names once the peer's cookie has been accepted.
    if (state_ == State::OPEN) describe(name == &sender, static_cast<int32_t>(ours.size() - 1), *name);
  }
  entries_.push_back({nextId_, sender, type, std::move(listener)});
  return nextId_++;
}

void Connection::removeListener(int id) {
  entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [id](const Entry& e) { return e.id == id; }),
                 entries_.end());
}

// One call can pass through several states: an attempt that connects at once goes on to the
// handshake and the first read. Waiting output goes first, and reading is skipped when flush has
// dropped the connection.
void Connection::mainloop() {
  if (state_ == State::IDLE) {
    if (Clock::now() < nextAttempt_) return;
    startAttempt();
  }
  if (state_ == State::CONNECTING || state_ == State::CALLBACK) pollAttempt();
  if (state_ == State::HANDSHAKE || state_ == State::OPEN) {
    if (flush()) readAvailable();
  }
}

void Connection::startAttempt() {
  // Set before any work, so a failed attempt also waits out the period. The deadline is the same
  // moment, which means a timed-out attempt can be followed by a new one on the next mainloop.
  nextAttempt_ = Clock::now() + ATTEMPT_PERIOD;
  deadline_ = nextAttempt_;
  Resolved server;
  if (!resolve(host_, port_, server)) return fail();
  server_ = server.address;
  serverLength_ = server.length;
  fd_ = socket(server_.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd_ < 0) return fail();
  // A non-blocking connect may still succeed at once. EINPROGRESS leaves the result to
  // pollAttempt, and any other error goes straight to the callback route.
  if (connect(fd_, reinterpret_cast<const sockaddr*>(&server_), serverLength_) == 0) {
    int fd = fd_;
    fd_ = -1;
    return opened(fd);
  }
  if (errno == EINPROGRESS) {
    state_ = State::CONNECTING;
    return;
  }
  closeFd(fd_);
  askForCallback();
}

void Connection::askForCallback() {
  // The route to the server tells the address that it can call back, and the listener takes
  // calls on that address only.
  int udp = socket(server_.ss_family, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_storage local{};
  socklen_t localLength = sizeof local;
  // Connecting a UDP socket sends nothing; it only makes the system choose a route, after which
  // getsockname gives our address on it.
  if (udp < 0 || connect(udp, reinterpret_cast<const sockaddr*>(&server_), serverLength_) != 0 ||
      getsockname(udp, reinterpret_cast<sockaddr*>(&local), &localLength) != 0) {
    closeFd(udp);
    return fail();
  }
  // Port 0 makes bind pick a free port; the second getsockname below reads which one it was.
  setPort(local, 0);
  listener_ = socket(server_.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (listener_ < 0 || bind(listener_, reinterpret_cast<const sockaddr*>(&local), localLength) != 0 ||
      listen(listener_, 1) != 0 || getsockname(listener_, reinterpret_cast<sockaddr*>(&local), &localLength) != 0) {
    closeFd(udp);
    return fail();
  }
  // The request is our address, a space and the port in decimal. It is sent with its terminating
  // NUL, hence size() + 1.
  std::string request = addressText(reinterpret_cast<const sockaddr*>(&local)) + " " + std::to_string(portOf(local));
  ssize_t sent = ::send(udp, request.c_str(), request.size() + 1, MSG_NOSIGNAL);
  closeFd(udp);
  if (sent < 0) return fail();
  // The deadline is not extended: if TCP was refused after 0.3 s, the server has about 0.7 s left
  // to call back.
  state_ = State::CALLBACK;
}

void Connection::pollAttempt() {
  if (state_ == State::CONNECTING) {
    pollfd p = {fd_, POLLOUT, 0};
    // A zero timeout keeps mainloop from waiting. Poll reports a finished connect whether it
    // worked or not, so SO_ERROR has to tell the two apart.
    if (poll(&p, 1, 0) > 0) {
      int error = 0;
      socklen_t size = sizeof error;
      getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &size);
      if (error == 0) {
        int fd = fd_;
        fd_ = -1;
        return opened(fd);
      }
      closeFd(fd_);
      // On success the state is now CALLBACK and the next block already polls the new listener; on
      // failure it is IDLE and both remaining checks are skipped.
      askForCallback();
    }
  }
  if (state_ == State::CALLBACK) {
    pollfd p = {listener_, POLLIN, 0};
    if (poll(&p, 1, 0) > 0) {
      sockaddr_storage peer{};
      socklen_t size = sizeof peer;
      int fd = accept4(listener_, reinterpret_cast<sockaddr*>(&peer), &size, SOCK_NONBLOCK | SOCK_CLOEXEC);
      // Only the server we asked may call back.
      if (fd >= 0 && addressText(reinterpret_cast<sockaddr*>(&peer)) == addressText(reinterpret_cast<sockaddr*>(&server_))) {
        closeFd(listener_);
        return opened(fd);
      }
      // A caller from another address is turned away, but the listener stays open for the server
      // until the deadline.
      if (fd >= 0) ::close(fd);
    }
  }
  if (state_ != State::IDLE && Clock::now() >= deadline_) fail();
}

// Takes ownership of the socket and starts a session from nothing. Ids in senders_ and types_ were
// the previous session's numbering, and leftover output would otherwise precede the cookie, which
// must come first. Our own names survive and are announced again.
void Connection::opened(int fd) {
  fd_ = fd;
  int on = 1;
  setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  state_ = State::HANDSHAKE;
  reader_.reset();
  senders_.clear();
  types_.clear();
  out_.clear();
  send(makeCookie());
}

void Connection::fail() {
  closeSockets();
  state_ = State::IDLE;
  // Logged once per outage: the flag is cleared only when a peer's cookie is accepted, so retries
  // every second do not fill the log.
  if (!reportedUnreachable_) logLine("VRPN : cannot reach %s\n", label_.c_str());
  reportedUnreachable_ = true;
}

// Leaves nextAttempt_ as it was, so a connection that lasted longer than a second is retried on
// the next mainloop.
void Connection::drop(bool malformed) {
  if (malformed) logLine("VRPN : bad message from %s, connection closed\n", label_.c_str());
  closeSockets();
  state_ = State::IDLE;
}

void Connection::closeSockets() {
  closeFd(fd_);
  closeFd(listener_);
}

bool Connection::readAvailable() {
  char buffer[16384];
  // The limit is checked before each read, so the last one may pass it by less than a buffer. With
  // full buffers it allows 64 reads of 16384 bytes.
  for (size_t total = 0; total < READ_PER_LOOP;) {
    ssize_t n = recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
    // Zero bytes means that the peer closed the stream. The excluded errors only mean that nothing
    // can be read now, and the rest waits for the next mainloop.
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
      drop(false);
      return false;
    }
    if (n < 0) break;
    total += static_cast<size_t>(n);
    reader_.feed(buffer, static_cast<size_t>(n));
    Message m;
    // Empties the reader before the next recv, so that at most one incomplete item stays buffered.
    for (MessageReader::Status s; (s = reader_.next(m)) != MessageReader::MORE;) {
      if (s == MessageReader::BAD || (s == MessageReader::MESSAGE && !handle(m))) {
        drop(true);
        return false;
      }
      if (s == MessageReader::COOKIE) {
        state_ = State::OPEN;
        reportedUnreachable_ = false;
        for (size_t i = 0; i < ourSenders_.size(); i++) describe(true, static_cast<int32_t>(i), ourSenders_[i]);
        for (size_t i = 0; i < ourTypes_.size(); i++) describe(false, static_cast<int32_t>(i), ourTypes_[i]);
      }
      // Announcing names sends, and a failed send drops the connection. The socket is then gone,
      // so reading must stop here.
      if (state_ == State::IDLE) return false;
    }
  }
  return true;
}

// In a description the sender field carries the id being named. In other messages both ids are
// translated to names through the peer's own numbering and matched against entries_ as text. False
// means a malformed payload and makes readAvailable drop the connection.
bool Connection::handle(const Message& m) {
  if (m.type == SENDER_DESCRIPTION || m.type == TYPE_DESCRIPTION) {
    std::string name;
    if (!decodeDescription(m.payload, name)) return false;
    // An id out of range is ignored without closing the connection; a repeated id takes the newer
    // name.
    if (m.sender >= 0 && m.sender < MAX_IDS) (m.type == SENDER_DESCRIPTION ? senders_ : types_)[m.sender] = name;
    return true;
  }
  auto sender = senders_.find(m.sender);
  auto type = types_.find(m.type);
  // Messages with ids the peer has not described are skipped, not treated as errors.
  if (m.type < 0 || sender == senders_.end() || type == types_.end()) return true;
  // A listener may remove listeners (its remote may go): call copies.
  std::vector<Listener> called;
  for (const Entry& e : entries_) {
    if (e.sender == sender->second && e.type == type->second) called.push_back(e.listener);
  }
  for (const Listener& l : called) {
    if (!l(m)) return false;
  }
  return true;
}

void Connection::describe(bool sender, int32_t id, const std::string& name) {
  Message m;
  gettimeofday(&m.time, nullptr);
  m.sender = id;
  m.type = sender ? SENDER_DESCRIPTION : TYPE_DESCRIPTION;
  m.payload = encodeDescription(name);
  send(encodeMessage(m));
}

void Connection::send(const std::string& bytes) {
  out_ += bytes;
  flush();
}

// Sends as much as the socket takes and keeps the rest, in order, for the next mainloop. A full
// socket buffer therefore still answers true; false means that there is no connection any more.
bool Connection::flush() {
  while (!out_.empty() && fd_ >= 0) {
    ssize_t n = ::send(fd_, out_.data(), out_.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      out_.erase(0, static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) break;
    drop(false);
    return false;
  }
  return fd_ >= 0;
}

}  // namespace vrpn
