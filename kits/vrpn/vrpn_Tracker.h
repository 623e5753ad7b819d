// Trackers of a VRPN device, as VRPN's tracker remote offers them: pose, velocity and acceleration
// per sensor.
#pragma once

#include <vector>

#include "vrpn_Remote.h"

// Three report records, a handler type for each, and a remote that keeps a separate handler list
// per kind. The type of the handler passed in selects the register_change_handler overload.
// Handlers receive the record by value, so they may keep it after they return.
struct vrpn_TRACKERCB {
  struct timeval msg_time;
  vrpn_int32 sensor;
  vrpn_float64 pos[3];
  // Ordered x, y, z, w as in VRPN: no rotation is 0 0 0 1.
  vrpn_float64 quat[4];
};
typedef void(VRPN_CALLBACK* vrpn_TRACKERCHANGEHANDLER)(void* userdata, const vrpn_TRACKERCB info);

struct vrpn_TRACKERVELCB {
  struct timeval msg_time;
  vrpn_int32 sensor;
  vrpn_float64 vel[3];
  vrpn_float64 vel_quat[4];
  // Seconds over which the rotation vel_quat takes place, as in VRPN.
  vrpn_float64 vel_quat_dt;
};
typedef void(VRPN_CALLBACK* vrpn_TRACKERVELCHANGEHANDLER)(void* userdata, const vrpn_TRACKERVELCB info);

struct vrpn_TRACKERACCCB {
  struct timeval msg_time;
  vrpn_int32 sensor;
  vrpn_float64 acc[3];
  vrpn_float64 acc_quat[4];
  vrpn_float64 acc_quat_dt;
};
typedef void(VRPN_CALLBACK* vrpn_TRACKERACCCHANGEHANDLER)(void* userdata, const vrpn_TRACKERACCCB info);

class vrpn_Tracker_Remote : public vrpn::Remote {
 public:
  explicit vrpn_Tracker_Remote(const char* name);
  // `sensor` is a sensor number or vrpn_ALL_SENSORS.
  int register_change_handler(void* userdata, vrpn_TRACKERCHANGEHANDLER handler, vrpn_int32 sensor = vrpn_ALL_SENSORS);
  int register_change_handler(void* userdata, vrpn_TRACKERVELCHANGEHANDLER handler,
                              vrpn_int32 sensor = vrpn_ALL_SENSORS);
  int register_change_handler(void* userdata, vrpn_TRACKERACCCHANGEHANDLER handler,
                              vrpn_int32 sensor = vrpn_ALL_SENSORS);

 private:
  template <typename Handler>
  struct Entry {
    void* userdata;
    Handler handler;
    // The sensor to hear, or vrpn_ALL_SENSORS (-1).
    vrpn_int32 sensor;
  };
  // Static, so it sees just the list and the report it is given, not the remote.
  template <typename Handler, typename Report>
  static void deliver(const std::vector<Entry<Handler>>& entries, const Report& report);
  std::vector<Entry<vrpn_TRACKERCHANGEHANDLER>> poseHandlers_;
  std::vector<Entry<vrpn_TRACKERVELCHANGEHANDLER>> velocityHandlers_;
  std::vector<Entry<vrpn_TRACKERACCCHANGEHANDLER>> accelerationHandlers_;
};
