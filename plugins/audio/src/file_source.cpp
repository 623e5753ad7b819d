// The plugin's file data source and its factory (see file_source.h); the kit calls them from the
// VM thread when a sound is made and from its update thread while a streamed file plays.
#include "file_source.h"

#include <climits>
#include <new>

cZelmFileSource::cZelmFileSource(const char* path) {
  if (path && *path) file_ = std::fopen(path, "rb");
  valid_ = file_ != nullptr;
  if (!valid_) return;
  if (std::fseek(file_, 0, SEEK_END) == 0) {
    long end = std::ftell(file_);
    // A file beyond what a signed 32-bit size can say is not a sound we can read.
    if (end >= 0 && end <= INT_MAX) size_ = static_cast<int>(end);
  }
  std::fseek(file_, 0, SEEK_SET);
}

cZelmFileSource::~cZelmFileSource() {
  if (file_) std::fclose(file_);
}

void* cZelmFileSource::operator new(size_t size) {
  void* p = cAudio::getMemoryProvider()->Allocate(size, __FILE__, __LINE__, __func__);
  if (!p) throw std::bad_alloc();
  return p;
}

void* cZelmFileSource::operator new(size_t size, const std::nothrow_t&) noexcept {
  return cAudio::getMemoryProvider()->Allocate(size, __FILE__, __LINE__, __func__);
}

void cZelmFileSource::operator delete(void* pointer) { cAudio::getMemoryProvider()->Free(pointer); }

int cZelmFileSource::getCurrentPos() {
  if (!file_) return 0;
  long at = std::ftell(file_);
  return at < 0 || at > INT_MAX ? 0 : static_cast<int>(at);
}

int cZelmFileSource::read(void* output, int size) {
  if (!file_ || !output || size <= 0) return 0;
  return static_cast<int>(std::fread(output, 1, static_cast<size_t>(size), file_));
}

bool cZelmFileSource::seek(int amount, bool relative) {
  if (!file_) return false;
  long before = std::ftell(file_);
  long target = relative ? before + amount : amount;
  if (target < 0 || std::fseek(file_, target, SEEK_SET) != 0) return false;
  return std::ftell(file_) == target;
}

cAudio::IDataSource* cZelmFileSourceFactory::CreateDataSource(const char* filename, bool streamingRequested) {
  cZelmFileSource* file = new (std::nothrow) cZelmFileSource(filename);
  if (!file) return nullptr;
  if (streamingRequested || !file->isValid()) return file;
  cAudio::IMemoryProvider* provider = cAudio::getMemoryProvider();
  int size = file->getSize();
  void* buffer = provider->Allocate(static_cast<size_t>(size), __FILE__, __LINE__, __func__);
  if (!buffer) return file;
  int got = file->read(buffer, size);
  auto* memory = new (std::nothrow) cAudio::cMemorySource(buffer, got, true);
  provider->Free(buffer);
  if (memory && memory->isValid()) {
    file->drop();
    return memory;
  }
  if (memory) memory->drop();
  return file;
}
