// The five remotes: each listens to its report types and hands every decoded report to its
// registered handlers.
#include "vrpn_Analog.h"
#include "vrpn_Button.h"
#include "vrpn_Dial.h"
#include "vrpn_Payloads.h"
#include "vrpn_Text.h"
#include "vrpn_Tracker.h"

namespace {

// A listener whose reports, as `decode` reads them, go to every (userdata, handler) pair.
template <typename Report, typename Handlers, typename Decode>
std::function<bool(const vrpn::Message&)> deliverTo(const Handlers& handlers, Decode decode) {
  // The handler list is captured by reference because the constructors call this while the list is
  // still empty; a copy would never see the handlers registered later. The list must therefore
  // live as long as the listener is registered, which ends in the Remote destructor.
  return [&handlers, decode](const vrpn::Message& m) {
    Report report;
    // False travels back through Connection::handle, which closes the connection as malformed; no
    // handler sees the report.
    if (!decode(m, report)) return false;
    for (const auto& h : handlers) h.second(h.first, report);
    return true;
  };
}

}  // namespace

vrpn_Analog_Remote::vrpn_Analog_Remote(const char* name) : Remote(name) {
  listen(vrpn::ANALOG_CHANNEL, deliverTo<vrpn_ANALOGCB>(handlers_, vrpn::decodeAnalog));
}

// Handlers run in the order of registration, and a pair registered twice is called twice. The
// result is 0 in every case.
int vrpn_Analog_Remote::register_change_handler(void* userdata, vrpn_ANALOGCHANGEHANDLER handler) {
  handlers_.emplace_back(userdata, handler);
  return 0;
}

// The two report types have separate handler lists, so a change report does not reach the states
// handlers, nor the other way round.
vrpn_Button_Remote::vrpn_Button_Remote(const char* name) : Remote(name) {
  listen(vrpn::BUTTON_CHANGE, deliverTo<vrpn_BUTTONCB>(changeHandlers_, vrpn::decodeButtonChange));
  listen(vrpn::BUTTON_STATES, deliverTo<vrpn_BUTTONSTATESCB>(statesHandlers_, vrpn::decodeButtonStates));
}

int vrpn_Button_Remote::register_change_handler(void* userdata, vrpn_BUTTONCHANGEHANDLER handler) {
  changeHandlers_.emplace_back(userdata, handler);
  return 0;
}

int vrpn_Button_Remote::register_states_handler(void* userdata, vrpn_BUTTONSTATESHANDLER handler) {
  statesHandlers_.emplace_back(userdata, handler);
  return 0;
}

// A report for sensor 2 goes to the entries registered for sensor 2 and to those for
// vrpn_ALL_SENSORS. A report that matches no entry is dropped quietly and is not an error.
template <typename Handler, typename Report>
void vrpn_Tracker_Remote::deliver(const std::vector<Entry<Handler>>& entries, const Report& report) {
  for (const auto& e : entries) {
    if (e.sensor == vrpn_ALL_SENSORS || e.sensor == report.sensor) e.handler(e.userdata, report);
  }
}

// The tracker writes its own listeners instead of using deliverTo, whose plain pairs have no
// sensor to filter by. They capture `this`, which works because a remote cannot be copied and its
// destructor removes them.
vrpn_Tracker_Remote::vrpn_Tracker_Remote(const char* name) : Remote(name) {
  listen(vrpn::TRACKER_POSE, [this](const vrpn::Message& m) {
    vrpn_TRACKERCB report;
    // Decoding comes before the sensor filter, so a malformed report closes the connection even
    // when no handler wants that sensor.
    if (!vrpn::decodeTrackerPose(m, report)) return false;
    deliver(poseHandlers_, report);
    return true;
  });
  listen(vrpn::TRACKER_VELOCITY, [this](const vrpn::Message& m) {
    vrpn_TRACKERVELCB report;
    if (!vrpn::decodeTrackerVelocity(m, report)) return false;
    deliver(velocityHandlers_, report);
    return true;
  });
  listen(vrpn::TRACKER_ACCELERATION, [this](const vrpn::Message& m) {
    vrpn_TRACKERACCCB report;
    if (!vrpn::decodeTrackerAcceleration(m, report)) return false;
    deliver(accelerationHandlers_, report);
    return true;
  });
}

// The three overloads differ in the handler's type, and that type alone decides which report the
// handler receives. One handler may be registered for several sensors by calling this once for
// each.
int vrpn_Tracker_Remote::register_change_handler(void* userdata, vrpn_TRACKERCHANGEHANDLER handler, vrpn_int32 sensor) {
  poseHandlers_.push_back({userdata, handler, sensor});
  return 0;
}

int vrpn_Tracker_Remote::register_change_handler(void* userdata, vrpn_TRACKERVELCHANGEHANDLER handler,
                                                 vrpn_int32 sensor) {
  velocityHandlers_.push_back({userdata, handler, sensor});
  return 0;
}

int vrpn_Tracker_Remote::register_change_handler(void* userdata, vrpn_TRACKERACCCHANGEHANDLER handler,
                                                 vrpn_int32 sensor) {
  accelerationHandlers_.push_back({userdata, handler, sensor});
  return 0;
}

// A connection already open is told of the dial type here, inside the constructor; otherwise the
// name waits for the handshake.
vrpn_Dial_Remote::vrpn_Dial_Remote(const char* name) : Remote(name) {
  listen(vrpn::DIAL_CHANGE, deliverTo<vrpn_DIALCB>(handlers_, vrpn::decodeDial));
}

int vrpn_Dial_Remote::register_change_handler(void* userdata, vrpn_DIALCHANGEHANDLER handler) {
  handlers_.emplace_back(userdata, handler);
  return 0;
}

// Handlers receive texts of every severity, since nothing is filtered here; they can tell them
// apart by the report's type and level.
vrpn_Text_Receiver::vrpn_Text_Receiver(const char* name) : Remote(name) {
  listen(vrpn::TEXT_MESSAGE, deliverTo<vrpn_TEXTCB>(handlers_, vrpn::decodeText));
}

int vrpn_Text_Receiver::register_message_handler(void* userdata, vrpn_TEXTHANDLER handler) {
  handlers_.emplace_back(userdata, handler);
  return 0;
}
