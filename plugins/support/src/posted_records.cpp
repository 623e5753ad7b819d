// The registry of live object serials (see posted_records.h).
#include "posted_records.h"

namespace zelm {

LiveObjects& LiveObjects::instance() {
  static LiveObjects objects;
  return objects;
}

uint64_t LiveObjects::add(void* object) {
  std::lock_guard<std::mutex> hold(lock_);
  uint64_t serial = next_++;
  objects_[serial] = object;
  return serial;
}

void LiveObjects::remove(uint64_t serial) {
  std::lock_guard<std::mutex> hold(lock_);
  objects_.erase(serial);
}

void* LiveObjects::find(uint64_t serial) const {
  std::lock_guard<std::mutex> hold(lock_);
  auto it = objects_.find(serial);
  return it == objects_.end() ? nullptr : it->second;
}

UndeliveredRecords& UndeliveredRecords::instance() {
  static UndeliveredRecords records;
  return records;
}

UndeliveredRecords::~UndeliveredRecords() {
  for (auto& [record, free] : records_) free(record);
}

void UndeliveredRecords::add(void* record, void (*free)(void*)) {
  std::lock_guard<std::mutex> hold(lock_);
  records_[record] = free;
}

void UndeliveredRecords::remove(void* record) {
  std::lock_guard<std::mutex> hold(lock_);
  records_.erase(record);
}

}  // namespace zelm
