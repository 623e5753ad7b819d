// VRPN's framing (see vrpn_Message.h).
#include "vrpn_Message.h"

#include <arpa/inet.h>

#include <cstring>

namespace vrpn {

namespace {

const char MAGIC[] = "vrpn: ver. 07.35";
// "vrpn: ver. 07": the part of the magic that must match; other minor versions interoperate.
constexpr size_t MAJOR_PREFIX = sizeof MAGIC - 1 - 3;

// Rounds up to a multiple of 8: 3 becomes 8, 8 stays 8, and 0 stays 0.
size_t padded(size_t n) { return (n + 7) & ~size_t(7); }

void putWord(std::string& out, uint32_t v) {
  uint32_t be = htonl(v);
  out.append(reinterpret_cast<const char*>(&be), 4);
}

// Copies the bytes out because `p` may point anywhere in the buffer, with no alignment for a
// 32-bit read.
uint32_t wordAt(const char* p) {
  uint32_t be;
  std::memcpy(&be, p, 4);
  return ntohl(be);
}

}  // namespace

std::string makeCookie() {
  std::string cookie = std::string(MAGIC) + "  0";
  cookie.resize(COOKIE_SIZE, '\0');
  return cookie;
}

bool cookieAccepted(const char* cookie) { return std::memcmp(cookie, MAGIC, MAJOR_PREFIX) == 0; }

std::string encodeMessage(const Message& m) {
  std::string out;
  out.reserve(HEADER_SIZE + padded(m.payload.size()));
  // The length counts the header but not the padding: a payload of 3 bytes is announced as 27
  // while 32 bytes are sent.
  putWord(out, static_cast<uint32_t>(HEADER_SIZE + m.payload.size()));
  putWord(out, static_cast<uint32_t>(m.time.tv_sec));
  putWord(out, static_cast<uint32_t>(m.time.tv_usec));
  putWord(out, static_cast<uint32_t>(m.sender));
  putWord(out, static_cast<uint32_t>(m.type));
  // The five words fill 20 bytes; this adds the 4 zero bytes that complete the header.
  out.resize(HEADER_SIZE, '\0');
  out += m.payload;
  out.resize(HEADER_SIZE + padded(m.payload.size()), '\0');
  return out;
}

std::string encodeDescription(const std::string& name) {
  std::string out;
  // The length includes the terminating NUL, so "Tracker0" is announced as 9.
  putWord(out, static_cast<uint32_t>(name.size() + 1));
  out += name;
  out += '\0';
  return out;
}

bool decodeDescription(const std::string& payload, std::string& name) {
  if (payload.size() < 4) return false;
  uint32_t length = wordAt(payload.data());
  // The size check above keeps this subtraction from wrapping. The name then ends at the first NUL
  // or at the announced length, whichever comes first.
  if (length == 0 || length > payload.size() - 4) return false;
  const char* text = payload.data() + 4;
  name.assign(text, strnlen(text, length));
  return true;
}

void MessageReader::feed(const char* data, size_t size) {
  if (bad_) return;
  // Drops consumed bytes only once they make up at least half of the buffer, so that small
  // messages do not each cause the rest to be moved.
  if (at_ > 0 && at_ >= buffer_.size() / 2) {
    buffer_.erase(0, at_);
    at_ = 0;
  }
  buffer_.append(data, size);
}

MessageReader::Status MessageReader::next(Message& out) {
  if (bad_) return BAD;
  size_t left = buffer_.size() - at_;
  const char* p = buffer_.data() + at_;
  if (!cookieSeen_) {
    if (left < COOKIE_SIZE) return MORE;
    if (!cookieAccepted(p)) {
      bad_ = true;
      return BAD;
    }
    cookieSeen_ = true;
    at_ += COOKIE_SIZE;
    return COOKIE;
  }
  if (left < HEADER_SIZE) return MORE;
  uint32_t length = wordAt(p);
  // The order matters: the first test keeps the unsigned subtraction in the second from wrapping
  // for lengths below 24.
  if (length < HEADER_SIZE || length - HEADER_SIZE > MAX_PAYLOAD) {
    bad_ = true;
    return BAD;
  }
  size_t payload = length - HEADER_SIZE;
  // Waits for the padding too, since at_ must land exactly on the next header. Nothing is consumed
  // before the whole message is there.
  if (left < HEADER_SIZE + padded(payload)) return MORE;
  out.time.tv_sec = static_cast<time_t>(wordAt(p + 4));
  out.time.tv_usec = static_cast<suseconds_t>(wordAt(p + 8));
  out.sender = static_cast<int32_t>(wordAt(p + 12));
  out.type = static_cast<int32_t>(wordAt(p + 16));
  out.payload.assign(p + HEADER_SIZE, payload);
  at_ += HEADER_SIZE + padded(payload);
  return MESSAGE;
}

// Clears a BAD state as well, and makes the reader expect a cookie first, as each new connection
// needs.
void MessageReader::reset() {
  buffer_.clear();
  at_ = 0;
  cookieSeen_ = false;
  bad_ = false;
}

}  // namespace vrpn
