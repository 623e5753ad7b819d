// Tests' serial lines: a pair of pseudo-terminals joined by socat, whose slave ends appear as the
// links `a` (the port under test) and `b` (the test's peer end), plus bounded reads of the peer end.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

extern char** environ;

// Polls `condition` every 10 ms for at most `ms`; its last answer.
inline bool waitFor(const std::function<bool()>& condition, int ms = 10000) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

class PtyPair {
 public:
  PtyPair(const std::string& a, const std::string& b) : a_(a), b_(b) {}
  ~PtyPair() { stop(); }
  PtyPair(const PtyPair&) = delete;
  PtyPair& operator=(const PtyPair&) = delete;

  const std::string& a() const { return a_; }
  const std::string& b() const { return b_; }

  // Starts socat and waits until both links exist; false when they never came.
  bool start() {
    std::string left = "pty,raw,echo=0,link=" + a_;
    std::string right = "pty,raw,echo=0,link=" + b_;
    char* argv[] = {const_cast<char*>("socat"), const_cast<char*>(left.c_str()), const_cast<char*>(right.c_str()),
                    nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    int k = posix_spawnp(&pid_, "socat", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (k != 0) {
      pid_ = -1;
      return false;
    }
    struct stat st;
    return waitFor([&] { return stat(a_.c_str(), &st) == 0 && stat(b_.c_str(), &st) == 0; });
  }

  // Ends socat (which removes its links) and the peer end.
  void stop() {
    closePeer();
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    if (!waitFor([&] { return waitpid(pid_, &status, WNOHANG) == pid_; }, 5000)) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
    }
    pid_ = -1;
  }

  // Opens the peer end `b`; false on failure.
  bool openPeer() {
    closePeer();
    peer_ = ::open(b_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    return peer_ >= 0;
  }
  void closePeer() {
    if (peer_ >= 0) ::close(peer_);
    peer_ = -1;
  }

  bool send(const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
      pollfd p = {peer_, POLLOUT, 0};
      if (poll(&p, 1, 5000) <= 0) return false;
      ssize_t n = ::write(peer_, bytes.data() + done, bytes.size() - done);
      if (n < 0 && errno != EAGAIN) return false;
      if (n > 0) done += static_cast<size_t>(n);
    }
    return true;
  }

  // What arrives at the peer end until `count` bytes came or `ms` passed without more.
  std::string receive(size_t count, int ms = 5000) {
    std::string got;
    char buffer[4096];
    while (got.size() < count) {
      pollfd p = {peer_, POLLIN, 0};
      if (poll(&p, 1, ms) <= 0) break;
      ssize_t n = ::read(peer_, buffer, sizeof buffer);
      if (n <= 0) break;
      got.append(buffer, static_cast<size_t>(n));
    }
    return got;
  }

 private:
  std::string a_;
  std::string b_;
  pid_t pid_ = -1;
  int peer_ = -1;
};
