// A script's VRPN device (see svrpn.h): its remotes, its poll and its report handlers, all on the
// polling thread except the enable setters.
#include "svrpn.h"

#include <cstring>

#include "svrpn_plugin.h"

// Turns a host and a device name into five VRPN remotes and passes their reports on as records.
// Construction only stores the two strings; the first Update makes the remotes and registers the
// static handlers with this object as userdata. Later calls run the remotes of the wanted kinds,
// and the library calls the handlers from inside mainloop while Update still holds lock_. A
// handler checks its flag, copies the library's data into a VrpnReport and gives it to post.
SVrpn::SVrpn(std::string host, std::string device) : host_(std::move(host)), device_(std::move(device)) {}

// Remotes in the order analog, button, tracker, dial, text.
SVrpn::~SVrpn() {
  // Waits for a poll or a setter still running on another thread. Left to the members' own
  // destruction, the remotes would go without the lock and in reverse order, text_ first.
  std::lock_guard<std::recursive_mutex> hold(lock_);
  analog_.reset();
  button_.reset();
  tracker_.reset();
  dial_.reset();
  text_.reset();
}

bool SVrpn::HasRemotes() {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  return analog_ != nullptr;
}

void SVrpn::set(std::atomic<bool>& flag, bool on) {
  // The getters read the atomic flag without the lock. Taking it here makes a switch from another
  // thread wait for the end of a running poll, so once a kind is off no handler is still about to
  // post it.
  std::lock_guard<std::recursive_mutex> hold(lock_);
  flag = on;
}

void SVrpn::Update() {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  if (!analog_) {
    const std::string name = device_ + "@" + host_;
    analog_ = std::make_unique<vrpn_Analog_Remote>(name.c_str());
    button_ = std::make_unique<vrpn_Button_Remote>(name.c_str());
    tracker_ = std::make_unique<vrpn_Tracker_Remote>(name.c_str());
    dial_ = std::make_unique<vrpn_Dial_Remote>(name.c_str());
    text_ = std::make_unique<vrpn_Text_Receiver>(name.c_str());
    analog_->register_change_handler(this, handle_analog);
    button_->register_change_handler(this, handle_button_state);
    button_->register_states_handler(this, handle_button_states);
    // The type of the handler picks the overload: pose, velocity or acceleration. One registration
    // covers all sensors, and the report carries the sensor's number.
    tracker_->register_change_handler(this, handle_tracker, vrpn_ALL_SENSORS);
    tracker_->register_change_handler(this, handle_tracker_vel, vrpn_ALL_SENSORS);
    tracker_->register_change_handler(this, handle_tracker_acc, vrpn_ALL_SENSORS);
    dial_->register_change_handler(this, handle_dial);
    text_->register_message_handler(this, handle_text);
    return;
  }
  if (analogData_) analog_->mainloop();
  if (buttonData_ || buttonState_) button_->mainloop();
  // Three kinds share this remote, so one flag is enough to run it. With velocity alone on, poses
  // are still read here and handle_tracker drops them.
  if (trackerData_ || trackerVel_ || trackerAccel_) tracker_->mainloop();
  if (dialData_) dial_->mainloop();
  if (textData_) text_->mainloop();
}

// A serial, not a pointer, goes with the record, because the device may be deleted while the
// report is still queued.
void SVrpn::post(int event, std::unique_ptr<VrpnReport> report) { zelm::postRecord(event, serial(), std::move(report)); }

namespace {

std::vector<float> singles(const double* values, int count) { return std::vector<float>(values, values + count); }

// The motion of a tracker report: sensor, a vector of 3 and a quaternion of 4.
std::unique_ptr<VrpnReport> motion(int32_t sensor, const double* vector, const double* quaternion) {
  auto r = std::make_unique<VrpnReport>();
  r->first = sensor;
  r->vector = singles(vector, 3);
  r->quaternion = singles(quaternion, 4);
  return r;
}

}  // namespace

void SVrpn::handle_analog(void* userdata, const vrpn_ANALOGCB info) {
  auto* self = static_cast<SVrpn*>(userdata);
  // Tested here as well as in Update: the connection carries reports of other kinds too, so this
  // handler can be called while analog data is off.
  if (!self->analogData_) return;
  auto r = std::make_unique<VrpnReport>();
  r->analog = singles(info.channel, info.num_channel);
  self->post(VRPN_ANALOG_CB, std::move(r));
}

void SVrpn::handle_button_states(void* userdata, const vrpn_BUTTONSTATESCB info) {
  auto* self = static_cast<SVrpn*>(userdata);
  if (!self->buttonData_) return;
  auto r = std::make_unique<VrpnReport>();
  r->buttons.assign(info.states, info.states + info.num_buttons);
  self->post(VRPN_BTN_CB, std::move(r));
}

void SVrpn::handle_button_state(void* userdata, const vrpn_BUTTONCB info) {
  auto* self = static_cast<SVrpn*>(userdata);
  if (!self->buttonState_) return;
  auto r = std::make_unique<VrpnReport>();
  r->first = info.button;
  r->second = info.state;
  self->post(VRPN_BTN_STATE_CB, std::move(r));
}

void SVrpn::handle_tracker(void* userdata, const vrpn_TRACKERCB info) {
  auto* self = static_cast<SVrpn*>(userdata);
  if (self->trackerData_) self->post(VRPN_TRACKER_CB, motion(info.sensor, info.pos, info.quat));
}

void SVrpn::handle_tracker_vel(void* userdata, const vrpn_TRACKERVELCB info) {
  auto* self = static_cast<SVrpn*>(userdata);
  if (self->trackerVel_) self->post(VRPN_TRACKER_VEL_CB, motion(info.sensor, info.vel, info.vel_quat));
}

void SVrpn::handle_tracker_acc(void* userdata, const vrpn_TRACKERACCCB info) {
  auto* self = static_cast<SVrpn*>(userdata);
  if (self->trackerAccel_) self->post(VRPN_TRACKER_ACC_CB, motion(info.sensor, info.acc, info.acc_quat));
}

// Only messages of normal severity reach scripts; warnings and errors stay here.
void SVrpn::handle_text(void* userdata, const vrpn_TEXTCB info) {
  auto* self = static_cast<SVrpn*>(userdata);
  if (!self->textData_ || info.type != vrpn_TEXT_NORMAL) return;
  auto r = std::make_unique<VrpnReport>();
  // The length is bounded by the array, so a message that fills it without a terminator is not
  // read past its end.
  r->text.assign(info.message, strnlen(info.message, sizeof info.message));
  self->post(VRPN_TEXT_CB, std::move(r));
}

// No script asks for dials: their reports are read and dropped.
void SVrpn::handle_dial(void*, const vrpn_DIALCB) {}
