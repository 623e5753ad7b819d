// The VRPN polling thread (see svrpn_thread.h).
#include "svrpn_thread.h"

// Runs one thread that updates the registered devices and sleeps 30 ms between passes. GetInstance
// starts it on demand and RemoveDevice ends it with the last device; devicesLock_ keeps adding and
// deleting out of a running pass.
sVrpnThread* sVrpnThread::_singleton = nullptr;

sVrpnThread* sVrpnThread::GetInstance() {
  if (!_singleton) _singleton = new sVrpnThread();
  return _singleton;
}

void sVrpnThread::Kill() {
  delete _singleton;
  _singleton = nullptr;
}

sVrpnThread::sVrpnThread() : thread_([this] { UpdateThread(); }) {}

sVrpnThread::~sVrpnThread() {
  stop_ = true;
  // A thread that joined itself would wait for its own end.
  if (thread_.joinable() && thread_.get_id() != boost::this_thread::get_id()) thread_.join();
}

SVrpn* sVrpnThread::AddDevice(const std::string& host, const std::string& device) {
  std::lock_guard<std::recursive_mutex> hold(devicesLock_);
  auto made = std::make_unique<SVrpn>(host, device);
  devices_.insert(made.get());
  return made.release();
}

void sVrpnThread::RemoveDevice(SVrpn* device) {
  bool empty;
  {
    std::lock_guard<std::recursive_mutex> hold(devicesLock_);
    // Deletes only a device still in the set, so removing the same pointer twice does not delete
    // it twice.
    if (devices_.erase(device)) delete device;
    empty = devices_.empty();
  }
  // Done after the lock is released: Kill joins a thread that may be waiting for devicesLock_, and
  // it deletes this object, so no member may be touched afterwards.
  if (empty && _singleton == this) Kill();
}

void sVrpnThread::UpdateThread() {
  while (!stop_) {
    {
      std::lock_guard<std::recursive_mutex> hold(devicesLock_);
      // Nothing may leave the thread: a device whose poll throws (out of memory) is polled again.
      for (SVrpn* device : devices_) {
        try {
          device->Update();
        } catch (...) {
        }
      }
    }
    vrpn_SleepMsecs(30);
  }
}
