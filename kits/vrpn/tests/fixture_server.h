// The kit tests' VRPN server: vrpn_fixture_server.py run as a child process, commanded through its
// standard input, its announcements read from its standard output with bounded waits.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

// Runs the Python server as a child process and exchanges text lines with it over two pipes.
// start() has to succeed before port() means anything; after that command() sends a line and
// waitFor() reads until the expected one arrives. Both start() and waitFor() read through
// nextLine(), which keeps surplus bytes in pending_ for the next call. stop(), which the
// destructor also runs, ends the child and closes the pipes.
extern char** environ;

class FixtureServer {
 public:
  // `arguments` are the server's options (--mode, --devices, --port ...).
  explicit FixtureServer(std::vector<std::string> arguments) : arguments_(std::move(arguments)) {}
  ~FixtureServer() { stop(); }
  FixtureServer(const FixtureServer&) = delete;
  FixtureServer& operator=(const FixtureServer&) = delete;

  static std::string script() { return std::string(ZELM_VRPN_FIXTURE_DIR) + "/vrpn_fixture_server.py"; }

  // Starts the server and waits for its port; false when it never became ready.
  bool start() {
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return false;
    std::vector<std::string> words = {"/usr/bin/python3", script()};
    words.insert(words.end(), arguments_.begin(), arguments_.end());
    std::vector<char*> argv;
    // These pointers reach into the strings of `words`, which must not change until the spawn has
    // returned.
    for (auto& w : words) argv.push_back(&w[0]);
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    // If the child kept its own copy of this write end, its standard input would never reach end
    // of file when stop() closes ours.
    posix_spawn_file_actions_addclose(&actions, in[1]);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    int k = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    input_ = in[1];
    output_ = out[0];
    // Without this, a process spawned later would inherit the pipe and hold the server's input
    // open after stop().
    fcntl(input_, F_SETFD, FD_CLOEXEC);
    fcntl(output_, F_SETFD, FD_CLOEXEC);
    if (k != 0) {
      pid_ = -1;
      return false;
    }
    std::string line;
    // A first line of "ready 4000" passes the prefix test, and the text from index 6 gives port
    // 4000.
    if (!nextLine(line, 10000) || line.rfind("ready ", 0) != 0) return false;
    port_ = std::stoi(line.substr(6));
    return true;
  }

  int port() const { return port_; }

  void command(const std::string& line) {
    std::string text = line + "\n";
    if (input_ >= 0 && ::write(input_, text.data(), text.size()) < 0) return;
  }

  // Reads announcements until `wanted` comes; false after `ms` without it.
  bool waitFor(const std::string& wanted, int ms = 10000, const std::function<void()>& meanwhile = nullptr) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    std::string line;
    while (std::chrono::steady_clock::now() < end) {
      if (meanwhile) meanwhile();
      if (nextLine(line, meanwhile ? 10 : 100) && line == wanted) return true;
    }
    return false;
  }

  void stop() {
    // End of file on its input comes first; a child still running five seconds later is killed.
    // Setting the fields to -1 makes a second call do nothing.
    if (input_ >= 0) ::close(input_);
    input_ = -1;
    if (pid_ > 0) {
      int status;
      auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
      while (waitpid(pid_, &status, WNOHANG) != pid_) {
        if (std::chrono::steady_clock::now() > end) {
          kill(pid_, SIGKILL);
          waitpid(pid_, &status, 0);
          break;
        }
        usleep(10000);
      }
    }
    pid_ = -1;
    if (output_ >= 0) ::close(output_);
    output_ = -1;
  }

 private:
  // `ms` limits each wait for more bytes, and an unfinished line stays in pending_: "ready 40"
  // followed by "00\n" still gives "ready 4000".
  bool nextLine(std::string& line, int ms) {
    for (;;) {
      size_t end = pending_.find('\n');
      if (end != std::string::npos) {
        line = pending_.substr(0, end);
        pending_.erase(0, end + 1);
        return true;
      }
      pollfd p = {output_, POLLIN, 0};
      if (output_ < 0 || poll(&p, 1, ms) <= 0) return false;
      char buffer[512];
      ssize_t n = ::read(output_, buffer, sizeof buffer);
      if (n <= 0) return false;
      pending_.append(buffer, static_cast<size_t>(n));
    }
  }

  std::vector<std::string> arguments_;
  pid_t pid_ = -1;
  int input_ = -1;
  int output_ = -1;
  int port_ = 0;
  std::string pending_;
};
