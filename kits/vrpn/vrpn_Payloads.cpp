// Report payloads (see vrpn_Payloads.h).
#include "vrpn_Payloads.h"

#include <arpa/inet.h>

#include <cmath>
#include <cstring>

namespace vrpn {

// These names are matched byte for byte against the type names that the server describes, so a
// changed letter means that the reports are silently skipped.
const char ANALOG_CHANNEL[] = "vrpn_Analog Channel";
const char BUTTON_CHANGE[] = "vrpn_Button Change";
const char BUTTON_STATES[] = "vrpn_Button States";
const char TRACKER_POSE[] = "vrpn_Tracker Pos_Quat";
const char TRACKER_VELOCITY[] = "vrpn_Tracker Velocity";
const char TRACKER_ACCELERATION[] = "vrpn_Tracker Acceleration";
const char DIAL_CHANGE[] = "vrpn_Dial update";
const char TEXT_MESSAGE[] = "vrpn_Base text_message";

namespace {

// Reads big-endian fields from the front of a payload; once a read would pass its end, every
// later read answers 0 and ok() is false.
class Fields {
 public:
  // Keeps a reference to the payload, so the message must outlive the reader.
  explicit Fields(const std::string& p) : p_(p) {}
  bool ok() const { return ok_; }
  size_t left() const { return p_.size() - at_; }
  const char* here() const { return p_.data() + at_; }
  int32_t int32() {
    uint32_t be = 0;
    if (take(4, &be)) return static_cast<int32_t>(ntohl(be));
    return 0;
  }
  double float64() {
    uint32_t be[2] = {0, 0};
    if (!take(8, be)) return 0;
    uint64_t bits = (uint64_t(ntohl(be[0])) << 32) | ntohl(be[1]);
    double d;
    std::memcpy(&d, &bits, 8);
    return d;
  }
  void float64s(double* out, int count) {
    for (int i = 0; i < count; i++) out[i] = float64();
  }

 private:
  // The failure sticks and consumes nothing, which lets the decoders read a run of fields and
  // check ok() once at the end. It must still be checked before a value is used as a count.
  bool take(size_t n, void* out) {
    if (!ok_ || left() < n) {
      ok_ = false;
      return false;
    }
    std::memcpy(out, here(), n);
    at_ += n;
    return true;
  }
  const std::string& p_;
  size_t at_ = 0;
  bool ok_ = true;
};

// Tracker reports start with the sensor and a word of padding.
template <typename Report>
bool trackerMotion(const Message& m, Report& out, double* vector, double* quat, double* dt) {
  // A pose needs 64 bytes: two words, three doubles and four doubles. The reports with a time
  // interval need 8 more. Longer payloads are accepted and the rest is ignored.
  Fields f(m.payload);
  out.msg_time = m.time;
  out.sensor = f.int32();
  f.int32();
  f.float64s(vector, 3);
  f.float64s(quat, 4);
  if (dt) *dt = f.float64();
  return f.ok();
}

}  // namespace

bool decodeAnalog(const Message& m, vrpn_ANALOGCB& out) {
  Fields f(m.payload);
  out.msg_time = m.time;
  double count = f.float64();
  // The channel count arrives as a double. Writing the range test as a negation also refuses NaN,
  // for which every comparison is false, and the floor test refuses fractions such as 2.5. Only
  // then is the cast to an integer exact.
  if (!f.ok() || !(count >= 0 && count <= vrpn_CHANNEL_MAX) || count != std::floor(count)) return false;
  out.num_channel = static_cast<vrpn_int32>(count);
  // Only the first num_channel entries are written; the others keep what they held.
  f.float64s(out.channel, out.num_channel);
  return f.ok();
}

bool decodeButtonChange(const Message& m, vrpn_BUTTONCB& out) {
  Fields f(m.payload);
  out.msg_time = m.time;
  out.button = f.int32();
  out.state = f.int32();
  return f.ok();
}

bool decodeButtonStates(const Message& m, vrpn_BUTTONSTATESCB& out) {
  Fields f(m.payload);
  out.msg_time = m.time;
  out.num_buttons = f.int32();
  // The bound must be checked before the loop, because the count comes from the peer and decides
  // how far states is written.
  if (!f.ok() || out.num_buttons < 0 || out.num_buttons > vrpn_BUTTON_MAX_BUTTONS) return false;
  for (int i = 0; i < out.num_buttons; i++) out.states[i] = f.int32();
  return f.ok();
}

bool decodeTrackerPose(const Message& m, vrpn_TRACKERCB& out) {
  return trackerMotion(m, out, out.pos, out.quat, nullptr);
}

bool decodeTrackerVelocity(const Message& m, vrpn_TRACKERVELCB& out) {
  return trackerMotion(m, out, out.vel, out.vel_quat, &out.vel_quat_dt);
}

bool decodeTrackerAcceleration(const Message& m, vrpn_TRACKERACCCB& out) {
  return trackerMotion(m, out, out.acc, out.acc_quat, &out.acc_quat_dt);
}

bool decodeDial(const Message& m, vrpn_DIALCB& out) {
  Fields f(m.payload);
  out.msg_time = m.time;
  // The change comes before the dial number in the payload, the reverse of their order in the
  // struct.
  out.change = f.float64();
  out.dial = f.int32();
  return f.ok();
}

bool decodeText(const Message& m, vrpn_TEXTCB& out) {
  Fields f(m.payload);
  out.msg_time = m.time;
  int32_t severity = f.int32();
  out.level = static_cast<vrpn_uint32>(f.int32());
  if (!f.ok()) return false;
  // Every severity other than 0 and 1, negative ones included, is taken as an error.
  out.type = severity == 0 ? vrpn_TEXT_NORMAL : severity == 1 ? vrpn_TEXT_WARNING : vrpn_TEXT_ERROR;
  // Stops at the first NUL, the end of the payload or vrpn_MAX_TEXT_LEN - 1 bytes, whichever is
  // first. Longer text is cut, and a text without a NUL is accepted because one is added below.
  size_t length = strnlen(f.here(), std::min(f.left(), size_t(vrpn_MAX_TEXT_LEN - 1)));
  std::memcpy(out.message, f.here(), length);
  out.message[length] = '\0';
  return true;
}

}  // namespace vrpn
