// Starting and stopping the test peers (see curl_peers.h).
#include "curl_peers.h"

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace {

// A port that nothing listens on now: the kernel's pick for a socket bound to port 0.
int freePort() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof a;
  int port = 0;
  if (bind(fd, reinterpret_cast<sockaddr*>(&a), size) == 0 && getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size) == 0) {
    port = ntohs(a.sin_port);
  }
  close(fd);
  return port;
}

}  // namespace

CurlPeers::CurlPeers(int bigMegabytes) {
  // A port picked free can be taken by another test before the peers bind it: they then fail to
  // start, and another pick is tried.
  for (int attempt = 0; attempt < 5 && group_ <= 0; attempt++) {
    port_ = freePort();
    const std::string port = std::to_string(port_);
    const std::string big = std::to_string(bigMegabytes);
    const std::string out = folder_.at("peers.out");
    pid_t child = fork();
    if (child == 0) {
      setsid();
      FILE* f = freopen(out.c_str(), "w", stdout);
      (void)f;
      dup2(STDOUT_FILENO, STDERR_FILENO);
      execl("/bin/bash", "bash", ZELM_CURL_PEERS, folder_.path().c_str(), port.c_str(), big.c_str(), nullptr);
      _exit(127);
    }
    int status = 0;
    if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0) {
      group_ = child;
    } else if (child > 0) {
      kill(-child, SIGKILL);
    }
  }
}

CurlPeers::~CurlPeers() {
  if (group_ <= 0) return;
  kill(-group_, SIGTERM);
  usleep(100000);
  kill(-group_, SIGKILL);
}

std::string CurlPeers::url(const char* prefix, const std::string& path) const {
  return prefix + std::to_string(port_) + path;
}
