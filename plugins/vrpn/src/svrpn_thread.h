// The one polling thread of every VRPN device: it exists while a device does, and polls each
// device every 30 ms. The set owns the devices. Called on the VM thread by the plugin's natives.
#pragma once

#include <atomic>
#include <boost/thread/thread.hpp>
#include <mutex>
#include <set>
#include <string>

#include "svrpn.h"

class sVrpnThread {
 public:
  // The singleton, made (and its thread started) when there is none.
  static sVrpnThread* GetInstance();
  // Deletes the singleton when there is one.
  static void Kill();

  SVrpn* AddDevice(const std::string& host, const std::string& device);
  // Deletes the device when it is in the set; once the set is empty the singleton goes, with its
  // thread. Never call it on the polling thread.
  void RemoveDevice(SVrpn* device);

 private:
  sVrpnThread();
  ~sVrpnThread();
  void UpdateThread();

  static sVrpnThread* _singleton;
  std::atomic<bool> stop_{false};
  std::recursive_mutex devicesLock_;
  std::set<SVrpn*> devices_;
  boost::thread thread_;
};
