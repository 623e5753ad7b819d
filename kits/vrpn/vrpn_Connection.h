// The client's end of one VRPN server connection, shared by every remote of that host and port.
// It connects inside mainloop, at most once a second: over TCP to the server's port, or, when the
// server takes no TCP there, by naming a TCP port of ours in a UDP datagram to that port and
// accepting the server's call back. Then cookies, descriptions and messages; a malformed stream
// closes the connection, which comes back on a later attempt. Used by vrpn::Remote.
#pragma once

#include <netinet/in.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "vrpn_Message.h"

namespace vrpn {

class Connection {
 public:
  using Listener = std::function<bool(const Message&)>;

  // The connection of "host[:port]" (3883 by default), made when no remote holds it yet.
  static std::shared_ptr<Connection> of(const std::string& hostAndPort);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Hands each message of the type from the sender to `listener`; an id for removeListener.
  int addListener(const std::string& sender, const std::string& type, Listener listener);
  void removeListener(int id);

  void mainloop();
  bool connected() const { return state_ == State::OPEN; }

 private:
  enum class State { IDLE, CONNECTING, CALLBACK, HANDSHAKE, OPEN };
  struct Entry {
    int id;
    std::string sender;
    std::string type;
    Listener listener;
  };
  Connection(std::string host, std::string port);

  void startAttempt();
  void askForCallback();
  void pollAttempt();
  void opened(int fd);
  void fail();
  void drop(bool malformed);
  bool readAvailable();
  bool handle(const Message& m);
  // Tells the server one of our sender or type names and its id.
  void describe(bool sender, int32_t id, const std::string& name);
  void send(const std::string& bytes);
  bool flush();
  void closeSockets();

  std::string host_;
  std::string port_;
  std::string label_;
  State state_ = State::IDLE;
  std::chrono::steady_clock::time_point nextAttempt_{};
  std::chrono::steady_clock::time_point deadline_{};
  bool reportedUnreachable_ = false;
  sockaddr_storage server_{};
  socklen_t serverLength_ = 0;
  int fd_ = -1;
  int listener_ = -1;
  MessageReader reader_;
  std::string out_;
  std::map<int32_t, std::string> senders_;
  std::map<int32_t, std::string> types_;
  std::vector<Entry> entries_;
  std::vector<std::string> ourSenders_;
  std::vector<std::string> ourTypes_;
  int nextId_ = 1;
};

// The kit's log line, through the function set with vrpn_SetLogFunction.
void logLine(const char* format, const char* detail);

}  // namespace vrpn
