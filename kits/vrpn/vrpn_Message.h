// VRPN's framing: the version cookie each side sends first, then messages of a 24-byte header
// (five big-endian words: length, seconds, microseconds, sender, type) and a payload padded to 8
// bytes. The reader bounds every length it is given. Used by the connection and the fuzz target.
#pragma once

#include <sys/time.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace vrpn {

constexpr size_t HEADER_SIZE = 24;
constexpr size_t COOKIE_SIZE = 24;
// The longest payload accepted; a longer one means a broken or hostile peer.
constexpr size_t MAX_PAYLOAD = 64 * 1024;
// Message types below zero belong to the connection itself.
constexpr int32_t SENDER_DESCRIPTION = -1;
constexpr int32_t TYPE_DESCRIPTION = -2;
// Ids a description may name.
constexpr int32_t MAX_IDS = 2000;

struct Message {
  timeval time{};
  int32_t sender = 0;
  int32_t type = 0;
  std::string payload;
};

// Our cookie: the magic of protocol version 07, two spaces, the log mode '0', NULs to 24 bytes.
std::string makeCookie();
// Whether a peer's 24 cookie bytes name major version 07.
bool cookieAccepted(const char* cookie);

// The bytes of a message: header and padded payload.
std::string encodeMessage(const Message& message);
// The payload of a sender or type description of `name`.
std::string encodeDescription(const std::string& name);
// The name of a description's payload; false when the payload does not hold one.
bool decodeDescription(const std::string& payload, std::string& name);

// Cuts a byte stream into the peer's cookie and messages.
class MessageReader {
 public:
  enum Status { MORE, COOKIE, MESSAGE, BAD };
  void feed(const char* data, size_t size);
  // The next item of the stream: COOKIE once (the cookie was accepted), then MESSAGE for each
  // message; MORE when the bytes so far end in the middle of one; BAD, for good, on a cookie of
  // another version or a length out of bounds.
  Status next(Message& out);
  void reset();

 private:
  std::string buffer_;
  size_t at_ = 0;
  bool cookieSeen_ = false;
  bool bad_ = false;
};

}  // namespace vrpn
