// Measures commands and bytes per second through one channel on loopback against a plain TCP echo
// of the same frames, measured in the same run. The machine serves a channel whose received command
// "e" (run as "__e") sends itself back; a raw peer on another thread speaks the frame format (two
// bytes of little-endian length L, then L bytes of text and NUL) with 1 or 16 frames in flight, and
// the echo gets the same bytes. Each figure is bounded in commands and time; bytes per second count
// one direction. Run: build/bench/channels [milliseconds per figure]
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <boost/asio/io_context.hpp>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>
#include <string>
#include <thread>

#include "channels.h"
#include "log.h"
#include "machine.h"
#include "net/host_address.h"
#include "net/sck.h"
#include "packages.h"
#include "records.h"
#include "rights.h"
#include "string_values.h"
#include "vm/vm_errors.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int MAX_COMMANDS = 200000;
constexpr int PEER_TIMEOUT_MS = 2000;
const int FRAME_SIZES[] = {32, 256, 2048, 16384, COMM_BODY_MAX + 2};
const int WINDOWS[] = {1, 16};

// The echo command: a received "e" runs "__e", which queues the same command "e" with the same text
// on the current channel.
int echo(Mmachine* m) {
  std::string text = "e \"";
  int32_t argument = MMget(m, 0);
  if (argument != NIL) text.append(MMstartstr(m, OTOP(argument)), static_cast<size_t>(MMsizestr(m, OTOP(argument))));
  text += "\"";
  int32_t length = static_cast<int32_t>(text.size()) + 1;
  int32_t block = MMmallocCLR(m, (length + 2 + 3) / 4, TYPEBUF);
  if (block < 0) return MERR_MEMORY;
  char* bytes = reinterpret_cast<char*>(MMstart(m, block));
  bytes[0] = static_cast<char>(length & 0xFF);
  bytes[1] = static_cast<char>(length >> 8);
  memcpy(bytes + 2, text.data(), text.size());
  int32_t pp = MMgetPP(m);
  if (MMpush(m, PTOO(block))) return MERR_MEMORY;
  int r = SCsendpile(m);
  MMsetPP(m, pp);
  MMset(m, 0, ITOO(0));
  return r;
}

// The connection's initial script and its callbacks.
int nothing(Mmachine* m) { return MMpush(m, ITOO(0)); }

const NativeDefinition kCommands[] = {
    {"I", NATIVE_TYPE, nullptr, 0},
    {"S", NATIVE_TYPE, nullptr, 0},
    {"__hello", 0, "fun [] I", NATIVE_FUNCTION(nothing)},
    {"_connected", 0, "fun [] I", NATIVE_FUNCTION(nothing)},
    {"_closed", 0, "fun [] I", NATIVE_FUNCTION(nothing)},
    {"__e", 1, "fun [S] I", NATIVE_FUNCTION(echo)},
};

void endMachine(int) {}

// The frame of an echo command of `size` bytes on the wire.
std::string frame(int size) {
  std::string text = "e \"" + std::string(static_cast<size_t>(size - 7), 'x') + "\"";
  size_t length = text.size() + 1;
  std::string out;
  out += static_cast<char>(length & 0xFF);
  out += static_cast<char>(length >> 8);
  out += text;
  out += '\0';
  return out;
}

int listenLoopback(int& port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd, 4) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
    if (fd >= 0) close(fd);
    return -1;
  }
  port = ntohs(a.sin_port);
  return fd;
}

int connectLoopback(int port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    if (fd >= 0) close(fd);
    return -1;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  return fd;
}

// The peers' sockets, closed before the servers go, so that the echo thread sees the end.
struct Peers {
  int channel = -1;
  int echo = -1;
  ~Peers() {
    if (channel >= 0) close(channel);
    if (echo >= 0) close(echo);
  }
};

struct Figures {
  long commands = -1;  // -1 when the exchange failed
  double seconds = 0;
};

// The peer: writes copies of `bytes` with at most `window` of them unanswered until `maxCommands`
// were started or `milliseconds` passed, and reads the same bytes back. The first answer is compared
// with what was sent.
Figures exchange(int fd, const std::string& bytes, int window, int maxCommands, int milliseconds) {
  Figures out;
  const long size = static_cast<long>(bytes.size());
  long started = 0, answered = 0, receivedBytes = 0;
  size_t offset = 0;  // bytes of the frame being written; 0 between frames
  std::string first;
  char buffer[65536];
  Clock::time_point start = Clock::now(), stop = start + std::chrono::milliseconds(milliseconds);
  for (;;) {
    bool more = offset == 0 && started < maxCommands && Clock::now() < stop && started - answered < window;
    bool writing = offset > 0 || more;
    if (!writing && answered == started) break;
    pollfd p{fd, static_cast<short>(POLLIN | (writing ? POLLOUT : 0)), 0};
    if (poll(&p, 1, PEER_TIMEOUT_MS) <= 0) return out;
    if (p.revents & POLLIN) {
      ssize_t n = read(fd, buffer, sizeof buffer);
      if (n <= 0) return out;
      if (first.size() < bytes.size()) first.append(buffer, std::min(static_cast<size_t>(n), bytes.size() - first.size()));
      receivedBytes += n;
      answered = receivedBytes / size;
    }
    if (writing && (p.revents & POLLOUT)) {
      ssize_t n = write(fd, bytes.data() + offset, bytes.size() - offset);
      if (n < 0 && errno != EAGAIN) return out;
      if (n > 0) {
        if (offset == 0) started++;
        offset += static_cast<size_t>(n);
        if (offset == bytes.size()) offset = 0;
      }
    }
  }
  if (first != bytes || receivedBytes != started * size) return out;
  out.commands = started;
  out.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  return out;
}

// A plain TCP echo of one connection on its own thread: writes back whatever it reads.
struct EchoServer {
  int listener = -1;
  int port = 0;
  std::thread thread;
  bool start() {
    listener = listenLoopback(port);
    if (listener < 0) return false;
    thread = std::thread([this] {
      int fd = accept(listener, nullptr, nullptr);
      if (fd < 0) return;
      char buffer[65536];
      ssize_t n;
      while ((n = read(fd, buffer, sizeof buffer)) > 0) {
        for (ssize_t done = 0; done < n;) {
          ssize_t w = write(fd, buffer + done, static_cast<size_t>(n - done));
          if (w <= 0) {
            close(fd);
            return;
          }
          done += w;
        }
      }
      close(fd);
    });
    return true;
  }
  ~EchoServer() {
    if (thread.joinable()) thread.join();
    if (listener >= 0) close(listener);
  }
};

// The machine with a server of the echo commands on loopback; the socket queue runs on this thread.
struct ChannelServer {
  boost::asio::io_context io;
  int port = 0;
  bool start() {
    SCsetChannelLinks(&io, endMachine);
    maxsock = 1000001;
    MAXSOCKSE = 1000;
    ZelmRights = 0xFFFFFFFFu;
    if (MMinimachine(&mzelm, 1 << 20)) return false;
    for (int i = 0; i < 10; i++) MMpush(&mzelm, NIL);
    mzelm.globalsBase = mzelm.pp;
    if (MMpush(&mzelm, NIL) || PKhardpak2(&mzelm, "bench", sizeof kCommands / sizeof kCommands[0], kCommands))
      return false;
    int listener = listenLoopback(port);
    if (listener < 0) return false;
    close(listener);
    MMpush(&mzelm, MMget(&mzelm, 0));
    MMpush(&mzelm, ITOO(port));
    if (Mpushstring(&mzelm, "__hello") || SCsetserver(&mzelm)) return false;
    return MMpull(&mzelm) != NIL;
  }
  // Brings the channels and the server down and frees the machine.
  ~ChannelServer() {
    if (!mzelm.tapeEnd) return;
    while (ISREF(MMgetglobal(&mzelm, GLOBAL_CHANNELS)))
      SCdestroychannel(&mzelm, Mfield(&mzelm, MMgetglobal(&mzelm, GLOBAL_CHANNELS), 0), 0);
    for (int32_t cell = MMgetglobal(&mzelm, GLOBAL_SERVERS); ISREF(cell); cell = Mfield(&mzelm, cell, 1)) {
      int id = SCgetsrvsocket(&mzelm, Mfield(&mzelm, cell, 0));
      SCKcloseserver(SKGetById(id));
      SKRemoveSocket(id);
    }
    io.restart();
    io.poll();
    MMfreemachine(&mzelm);
  }
  // Runs the socket queue until the peer's work is done.
  Figures serve(std::future<Figures> peer) {
    while (peer.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
      io.restart();
      io.run_for(std::chrono::milliseconds(5));
    }
    return peer.get();
  }
};

void row(int size, int window, const Figures& channel, const Figures& tcp) {
  double ours = channel.commands / channel.seconds, peer = tcp.commands / tcp.seconds;
  printf("%8d %6d %12.0f %10.2f %12.0f %10.2f %8.2f\n", size, window, ours, ours * size / 1e6, peer,
         peer * size / 1e6, ours / peer);
}

}  // namespace

int main(int argc, char** argv) {
  int milliseconds = argc > 1 ? atoi(argv[1]) : 200;
  if (milliseconds < 1) milliseconds = 1;
  if (getenv("ZELM_BENCH_LOG")) {
    flog = stderr;
    flaglog = 1;
  }
  ChannelServer server;
  EchoServer tcp;
  if (!server.start() || !tcp.start()) {
    fprintf(stderr, "cannot start the servers on loopback\n");
    return 1;
  }
  Peers peers;
  peers.channel = connectLoopback(server.port);
  peers.echo = connectLoopback(tcp.port);
  int channelPeer = peers.channel, echoPeer = peers.echo;
  if (channelPeer < 0 || echoPeer < 0) {
    fprintf(stderr, "cannot connect on loopback\n");
    return 1;
  }
  // A first exchange accepts the connection and runs its initial script, untimed.
  std::string warm = frame(64);
  if (server.serve(std::async(std::launch::async, exchange, channelPeer, warm, 1, 100, 1000)).commands < 0 ||
      exchange(echoPeer, warm, 1, 100, 1000).commands < 0) {
    fprintf(stderr, "the first exchange failed\n");
    return 1;
  }
  printf("%8s %6s %12s %10s %12s %10s %8s\n", "frame B", "window", "channel c/s", "MB/s", "tcp echo c/s", "MB/s",
         "ratio");
  int status = 0;
  for (int window : WINDOWS) {
    for (int size : FRAME_SIZES) {
      std::string bytes = frame(size);
      Figures channel =
          server.serve(std::async(std::launch::async, exchange, channelPeer, bytes, window, MAX_COMMANDS, milliseconds));
      Figures echoed = exchange(echoPeer, bytes, window, MAX_COMMANDS, milliseconds);
      if (channel.commands <= 0 || echoed.commands <= 0) {
        fprintf(stderr, "the exchange of %d-byte frames with %d in flight failed\n", size, window);
        status = 1;
        continue;
      }
      row(size, window, channel, echoed);
    }
  }
  return status;
}
