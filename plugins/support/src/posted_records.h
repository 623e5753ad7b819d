// Records that worker threads hand to the VM thread with an event, and the identity that lets a
// late record find out that its object is gone. The handler owns the record on every path.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "plugin_kernel.h"

namespace zelm {

// Serial numbers of live native objects. An object takes a serial when it is made and gives it back
// when it is destroyed; a record names its object by the serial, never by its address, so a record
// that arrives after the object died (even with a new object at the same address) finds nothing.
class LiveObjects {
 public:
  static LiveObjects& instance();
  uint64_t add(void* object);
  void remove(uint64_t serial);
  // The object of a serial, or null once it is gone.
  void* find(uint64_t serial) const;

 private:
  mutable std::mutex lock_;
  uint64_t next_ = 1;
  std::unordered_map<uint64_t, void*> objects_;
};

// Base of objects that workers post records for: the serial lives exactly as long as the object.
class LiveObject {
 public:
  LiveObject() : serial_(LiveObjects::instance().add(this)) {}
  virtual ~LiveObject() { LiveObjects::instance().remove(serial_); }
  LiveObject(const LiveObject&) = delete;
  LiveObject& operator=(const LiveObject&) = delete;
  uint64_t serial() const { return serial_; }
  // The live object of a serial as its own type, or null once it is gone.
  template <typename T>
  static T* find(uint64_t serial) {
    return static_cast<T*>(static_cast<LiveObject*>(LiveObjects::instance().find(serial)));
  }

 private:
  const uint64_t serial_;
};

// Records posted and not yet taken by their handler. The kernel's event queue holds them as bare
// words, so those still queued when the program ends (or whose event has no handler) are freed here
// at exit.
class UndeliveredRecords {
 public:
  static UndeliveredRecords& instance();
  ~UndeliveredRecords();
  void add(void* record, void (*free)(void*));
  void remove(void* record);

 private:
  std::mutex lock_;
  std::unordered_map<void*, void (*)(void*)> records_;
};

// Posts `record` with the event for the object of `serial`; the record belongs to the handler from
// here on. 0, or -1 when the kernel refused it (the record is freed then).
template <typename Record>
int postRecord(int event, uint64_t serial, std::unique_ptr<Record> record) {
  Record* posted = record.get();
  UndeliveredRecords::instance().add(posted, [](void* p) { delete static_cast<Record*>(p); });
  int k = ww->OBJpostEvent(event, static_cast<intptr_t>(serial), reinterpret_cast<intptr_t>(posted));
  if (k == 0) {
    record.release();
  } else {
    UndeliveredRecords::instance().remove(posted);
  }
  return k;
}

// The handler's side: takes ownership of the posted record, so it is freed whatever path the
// handler leaves by.
template <typename Record>
std::unique_ptr<Record> takeRecord(intptr_t posted) {
  Record* record = reinterpret_cast<Record*>(posted);
  UndeliveredRecords::instance().remove(record);
  return std::unique_ptr<Record>(record);
}

}  // namespace zelm
