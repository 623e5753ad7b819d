// The payloads of the reports the kit's remotes read, big-endian as VRPN sends them. Each decoder
// answers false when the payload does not fit its type; nothing is read outside the payload.
#pragma once

#include <string>

#include "vrpn_Analog.h"
#include "vrpn_Button.h"
#include "vrpn_Dial.h"
#include "vrpn_Message.h"
#include "vrpn_Text.h"
#include "vrpn_Tracker.h"

namespace vrpn {

extern const char ANALOG_CHANNEL[];
extern const char BUTTON_CHANGE[];
extern const char BUTTON_STATES[];
extern const char TRACKER_POSE[];
extern const char TRACKER_VELOCITY[];
extern const char TRACKER_ACCELERATION[];
extern const char DIAL_CHANGE[];
extern const char TEXT_MESSAGE[];

bool decodeAnalog(const Message& m, vrpn_ANALOGCB& out);
bool decodeButtonChange(const Message& m, vrpn_BUTTONCB& out);
bool decodeButtonStates(const Message& m, vrpn_BUTTONSTATESCB& out);
bool decodeTrackerPose(const Message& m, vrpn_TRACKERCB& out);
bool decodeTrackerVelocity(const Message& m, vrpn_TRACKERVELCB& out);
bool decodeTrackerAcceleration(const Message& m, vrpn_TRACKERACCCB& out);
bool decodeDial(const Message& m, vrpn_DIALCB& out);
bool decodeText(const Message& m, vrpn_TEXTCB& out);

}  // namespace vrpn
