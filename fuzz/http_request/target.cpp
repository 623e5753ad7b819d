// Fuzz target of the HTTP server's request reader: the input, cut into pieces by its first byte,
// is sent to a server of the package on loopback by a client that then ends its side. The server
// must hand a whole request to the script or refuse it, and close every connection in bounded time.
#include <arpa/inet.h>
#include <errno.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include "fuzz_support.h"
#include "net/host_address.h"
#include "net/http_server.h"
#include "net/sck.h"
#include "objects.h"

namespace {

// Callback values are ITOO(100 * arguments + tag), so that the hook knows what to take.
constexpr int32_t REQUEST = ITOO(301);
constexpr int32_t CHANNEL = ITOO(1);
const char ANSWER[] = "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\nok";

// Stands in for the interpreter: every callback answers the one text above.
int answeringHook(Mmachine* m) {
  int arguments = OTOI(MMget(m, 0)) / 100;
  Mpushstrblocn(m, ANSWER, sizeof ANSWER - 1);
  int32_t result = MMpull(m);
  m->pp += arguments;
  MMset(m, 0, result);
  return 1;
}

int32_t callNative(Mmachine* m, int (*native)(Mmachine*), std::initializer_list<int32_t> args) {
  int32_t pp = m->pp;
  for (int32_t w : args) MMpush(m, w);
  native(m);
  int32_t result = MMget(m, 0);
  m->pp = pp;
  return result;
}

int freePort() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  close(fd);
  return ntohs(a.sin_port);
}

int connectTo(int port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // libFuzzer's timer signal may interrupt the connect, which then goes on by itself.
  if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    fuzz::check(errno == EINTR, "connect to the server");
    pollfd p{fd, POLLOUT, 0};
    int error = 0;
    socklen_t len = sizeof error;
    while (poll(&p, 1, 5000) < 0 && errno == EINTR) {
    }
    getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len);
    fuzz::check(error == 0 && (p.revents & POLLOUT), "connect to the server");
  }
  return fd;
}

bool sendAll(int fd, const uint8_t* bytes, size_t n) {
  while (n > 0) {
    ssize_t sent = send(fd, bytes, n, MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return false;
    bytes += sent;
    n -= static_cast<size_t>(sent);
  }
  return true;
}

// The process machine with its globals and objects, the package registered and one server started.
struct Server {
  Server() {
    signal(SIGPIPE, SIG_IGN);
    fuzz::check(MMinimachine(&mzelm, 0x10000) == 0, "machine set-up");
    for (int i = 0; i < 10; i++) MMpush(&mzelm, NIL);
    mzelm.globalsBase = mzelm.pp;
    OBJinit();
    SCKkernelLinks links;
    links.context = &io;
    SCKsetKernelLinks(links);
    maxsock = 1000001;
    // The server listens on loopback only.
    snprintf(forcedIP, sizeof forcedIP, "%s", "127.0.0.1");
    MinterpreterHook = answeringHook;
    MMpush(&mzelm, NIL);
    fuzz::check(ZELMloadHTTPserver(&mzelm) == 0, "register the package");
    mzelm.pp++;
    port = freePort();
    int32_t server = callNative(&mzelm, MstartHTTPserver, {CHANNEL, ITOO(port), REQUEST, NIL});
    fuzz::check(server != NIL, "start the server");
    MMsetglobal(&mzelm, 8, server);
  }

  // Runs the loop until the peer's socket has been closed by the server; false after the bound.
  bool runUntilClosed(int fd) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    char buffer[4096];
    while (std::chrono::steady_clock::now() < deadline) {
      pollfd p{fd, POLLIN, 0};
      while (poll(&p, 1, 0) > 0) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return true;
      }
      io.restart();
      io.run_one_for(std::chrono::milliseconds(20));
    }
    return false;
  }

  void pump() {
    io.restart();
    io.poll();
  }

  boost::asio::io_context io;
  int port = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Server* server = new Server;
  fuzz::quietLog();
  if (size == 0) return 0;
  size_t piece = data[0] == 0 ? size : data[0];
  int fd = connectTo(server->port);
  for (size_t at = 1; at < size; at += piece) {
    size_t n = std::min(piece, size - at);
    if (!sendAll(fd, data + at, n)) break;
    server->pump();
  }
  shutdown(fd, SHUT_WR);
  bool closed = server->runUntilClosed(fd);
  close(fd);
  fuzz::check(closed, "the server closes every connection");
  return 0;
}
