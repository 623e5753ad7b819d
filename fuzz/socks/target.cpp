// Fuzz target of the SOCKS client's handshakes: the first byte picks SOCKS 4 or 5 and whether a
// user name and password are offered; the rest is what the proxy answers, all at once, before it
// ends its side. A fake proxy on loopback plays it; every handshake must end in a result code.
#include <arpa/inet.h>
#include <errno.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "fuzz_support.h"
#include "net/sck.h"
#include "net/socks.h"
#include "net/ssocket.h"

namespace {

// Serves one connection per input: accepts, writes the reply, shuts its side and drains.
class FakeProxy {
 public:
  FakeProxy() {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    fuzz::check(bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0, "bind the fake proxy");
    fuzz::check(listen(listener_, 4) == 0, "listen");
    socklen_t len = sizeof a;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
    std::thread([this] { serve(); }).detach();
  }

  // Hands the reply of the next connection to the proxy: every handshake connects once.
  void expect(std::string reply) {
    std::lock_guard<std::mutex> lock(mutex_);
    reply_ = std::move(reply);
    wanted_++;
  }
  // Waits until the proxy has served that connection.
  void finish() {
    std::unique_lock<std::mutex> lock(mutex_);
    fuzz::check(done_.wait_for(lock, std::chrono::seconds(10), [this] { return served_ == wanted_; }),
                "the handshake's connection reached the proxy");
  }

  int port = 0;

 private:
  void serve() {
    for (;;) {
      int fd = accept(listener_, nullptr, nullptr);
      if (fd < 0) continue;
      std::string reply;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        reply = reply_;
      }
      size_t done = 0;
      while (done < reply.size()) {
        ssize_t n = send(fd, reply.data() + done, reply.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
      }
      shutdown(fd, SHUT_WR);
      // Drains until the client closes; libFuzzer's timer signal interrupts calls now and then.
      char buffer[512];
      for (;;) {
        pollfd p{fd, POLLIN, 0};
        int ready = poll(&p, 1, 2000);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) break;
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
      }
      close(fd);
      std::lock_guard<std::mutex> lock(mutex_);
      served_++;
      done_.notify_all();
    }
  }

  int listener_ = -1;
  std::mutex mutex_;
  std::condition_variable done_;
  std::string reply_;
  uint64_t wanted_ = 0;
  uint64_t served_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static boost::asio::io_context io;
  static FakeProxy* proxy = [] {
    signal(SIGPIPE, SIG_IGN);
    auto* p = new FakeProxy;
    SCKsetproxy("127.0.0.1", std::to_string(p->port).c_str(), "255.255.255.255");
    SOCKSsetUsername("zelm");
    SOCKSsetPassword("fuzzing");
    socksTimeout = std::chrono::milliseconds(2000);
    return p;
  }();
  fuzz::quietLog();
  if (size == 0) return 0;
  SOCKSsetVersion(data[0] & 1 ? 5 : 4);
  SOCKSsetAuthentication(data[0] & 2 ? 1 : 0);
  proxy->expect(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
  int rc;
  {
    SSocket client(SSocket::TCP_CLIENT, io, nullptr, nullptr);
    rc = SOCKSconnect(&client, boost::asio::ip::make_address("10.1.2.3"), 8080);
  }
  // The cancelled waits of the closed socket complete here, releasing what they hold.
  io.restart();
  io.poll();
  proxy->finish();
  fuzz::check(rc >= 0 && rc < SOCKS_ERROR_CLASSES, "a SOCKS result class");
  return 0;
}
