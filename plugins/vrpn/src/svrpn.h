// One VRPN device of a script object: its remotes (made on its first poll), the eight kinds of
// report a script may switch on, and the handlers that post each wanted report to the VM thread
// as a record naming the device by its serial. Polled by sVrpnThread only.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "posted_records.h"
#include "vrpn_Analog.h"
#include "vrpn_Button.h"
#include "vrpn_Dial.h"
#include "vrpn_Text.h"
#include "vrpn_Tracker.h"

// What one report carries to the VM thread; each kind fills only its own fields.
struct VrpnReport {
  std::string text;
  std::vector<float> analog;
  std::vector<float> vector;
  std::vector<float> quaternion;
  std::vector<int32_t> buttons;
  int32_t first = 0;
  int32_t second = 0;
};

class SVrpn : public zelm::LiveObject {
 public:
  SVrpn(std::string host, std::string device);
  ~SVrpn() override;

  // One poll: the first makes the remotes and polls nothing; later ones run the wanted remotes.
  void Update();
  bool HasRemotes();

  void EnableAnalogData(bool on) { set(analogData_, on); }
  void EnableButtonData(bool on) { set(buttonData_, on); }
  void EnableButtonStateData(bool on) { set(buttonState_, on); }
  void EnableTrackerData(bool on) { set(trackerData_, on); }
  void EnableTrackerVelData(bool on) { set(trackerVel_, on); }
  void EnableTrackerAccelData(bool on) { set(trackerAccel_, on); }
  void EnableDialData(bool on) { set(dialData_, on); }
  void EnableTextData(bool on) { set(textData_, on); }
  bool GetEnableAnalogData() const { return analogData_; }
  bool GetEnableButtonData() const { return buttonData_; }
  bool GetEnableButtonStateData() const { return buttonState_; }
  bool GetEnableTrackerData() const { return trackerData_; }
  bool GetEnableTrackerVelData() const { return trackerVel_; }
  bool GetEnableTrackerAccelData() const { return trackerAccel_; }
  bool GetEnableDialData() const { return dialData_; }
  bool GetEnableTextData() const { return textData_; }

  static void VRPN_CALLBACK handle_analog(void* userdata, const vrpn_ANALOGCB info);
  static void VRPN_CALLBACK handle_button_states(void* userdata, const vrpn_BUTTONSTATESCB info);
  static void VRPN_CALLBACK handle_button_state(void* userdata, const vrpn_BUTTONCB info);
  static void VRPN_CALLBACK handle_tracker(void* userdata, const vrpn_TRACKERCB info);
  static void VRPN_CALLBACK handle_tracker_vel(void* userdata, const vrpn_TRACKERVELCB info);
  static void VRPN_CALLBACK handle_tracker_acc(void* userdata, const vrpn_TRACKERACCCB info);
  static void VRPN_CALLBACK handle_text(void* userdata, const vrpn_TEXTCB info);
  static void VRPN_CALLBACK handle_dial(void* userdata, const vrpn_DIALCB info);

 private:
  void set(std::atomic<bool>& flag, bool on);
  void post(int event, std::unique_ptr<VrpnReport> report);

  std::atomic<bool> analogData_{false};
  std::atomic<bool> buttonData_{false};
  std::atomic<bool> buttonState_{false};
  std::atomic<bool> trackerData_{false};
  std::atomic<bool> trackerVel_{false};
  std::atomic<bool> trackerAccel_{false};
  std::atomic<bool> dialData_{false};
  std::atomic<bool> textData_{false};
  std::recursive_mutex lock_;
  std::unique_ptr<vrpn_Analog_Remote> analog_;
  std::unique_ptr<vrpn_Button_Remote> button_;
  std::unique_ptr<vrpn_Tracker_Remote> tracker_;
  std::unique_ptr<vrpn_Dial_Remote> dial_;
  std::unique_ptr<vrpn_Text_Receiver> text_;
  std::string host_;
  std::string device_;
};
