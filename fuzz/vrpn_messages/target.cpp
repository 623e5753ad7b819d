// Fuzz target of the VRPN kit's message parser: the first byte picks the piece size (0: all at
// once); the rest is what a server sends, cookie first. Every message the reader hands out goes
// through every payload decoder; nothing may read outside its buffer, and the counts decoded stay
// within their arrays.
#include <algorithm>
#include <cstring>

#include "fuzz_support.h"
#include "vrpn_Payloads.h"

namespace {

void decodeAll(const vrpn::Message& m) {
  vrpn_ANALOGCB analog;
  if (vrpn::decodeAnalog(m, analog)) fuzz::check(analog.num_channel >= 0 && analog.num_channel <= vrpn_CHANNEL_MAX, "channels");
  vrpn_BUTTONCB button;
  vrpn::decodeButtonChange(m, button);
  vrpn_BUTTONSTATESCB states;
  if (vrpn::decodeButtonStates(m, states)) {
    fuzz::check(states.num_buttons >= 0 && states.num_buttons <= vrpn_BUTTON_MAX_BUTTONS, "buttons");
  }
  vrpn_TRACKERCB pose;
  vrpn::decodeTrackerPose(m, pose);
  vrpn_TRACKERVELCB velocity;
  vrpn::decodeTrackerVelocity(m, velocity);
  vrpn_TRACKERACCCB acceleration;
  vrpn::decodeTrackerAcceleration(m, acceleration);
  vrpn_DIALCB dial;
  vrpn::decodeDial(m, dial);
  vrpn_TEXTCB text;
  if (vrpn::decodeText(m, text)) fuzz::check(strnlen(text.message, vrpn_MAX_TEXT_LEN) < vrpn_MAX_TEXT_LEN, "text");
  std::string name;
  vrpn::decodeDescription(m.payload, name);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  size_t piece = data[0] == 0 ? size : data[0];
  vrpn::MessageReader reader;
  const char* bytes = reinterpret_cast<const char*>(data + 1);
  size_t left = size - 1;
  bool bad = false;
  for (size_t at = 0; at < left && !bad; at += piece) {
    reader.feed(bytes + at, std::min(piece, left - at));
    vrpn::Message m;
    for (vrpn::MessageReader::Status s; !bad && (s = reader.next(m)) != vrpn::MessageReader::MORE;) {
      bad = s == vrpn::MessageReader::BAD;
      if (s == vrpn::MessageReader::MESSAGE) {
        fuzz::check(m.payload.size() <= vrpn::MAX_PAYLOAD, "payload bound");
        decodeAll(m);
      }
    }
  }
  return 0;
}
