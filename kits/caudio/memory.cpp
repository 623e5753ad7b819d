// The kit's memory provider (plain malloc) and the memory data source that decoders read from
// when a file is loaded whole.
#include <cstdlib>
#include <cstring>
#include <limits>

#include "caudio.h"

namespace cAudio {

namespace {

// Serves malloc memory through one shared provider and reads a block of bytes through a bounded
// cursor. A source told to copy takes its block from that provider and returns it on destruction;
// otherwise it reads the caller's bytes in place, so they must outlive it.
class MallocProvider : public IMemoryProvider {
 public:
  // malloc(0) may return null, which a caller would take for a failed allocation.
  void* Allocate(size_t size, const char*, int, const char*) override { return std::malloc(size ? size : 1); }
  void Free(void* pointer) override { std::free(pointer); }
  size_t getMaxAllocationSize() override { return std::numeric_limits<int>::max(); }
};

}  // namespace

IMemoryProvider* getMemoryProvider() {
  static MallocProvider provider;
  return &provider;
}

cMemorySource::cMemorySource(const void* data, int size, bool copy) : size_(size) {
  if (!data || size <= 0) {
    size_ = 0;
    return;
  }
  if (copy) {
    data_ = static_cast<char*>(getMemoryProvider()->Allocate(static_cast<size_t>(size), __FILE__, __LINE__, __func__));
    if (!data_) {
      size_ = 0;
      return;
    }
    std::memcpy(data_, data, static_cast<size_t>(size));
    owned_ = true;
  } else {
    data_ = static_cast<char*>(const_cast<void*>(data));
  }
}

cMemorySource::~cMemorySource() {
  if (owned_) getMemoryProvider()->Free(data_);
}

int cMemorySource::read(void* output, int size) {
  if (!data_ || size <= 0) return 0;
  // Of 10 bytes with pos_ at 8, a request for 5 gives 2 and the next gives 0.
  int count = size < size_ - pos_ ? size : size_ - pos_;
  std::memcpy(output, data_ + pos_, static_cast<size_t>(count));
  pos_ += count;
  return count;
}

bool cMemorySource::seek(int amount, bool relative) {
  long target = relative ? static_cast<long>(pos_) + amount : amount;
  // The end itself is a valid target; a refused seek leaves pos_ as it was.
  if (target < 0 || target > size_) return false;
  pos_ = static_cast<int>(target);
  return true;
}

}  // namespace cAudio
