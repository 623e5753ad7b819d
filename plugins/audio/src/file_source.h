// The data source through which the audio kit reads sound files, and its factory, which the audio
// manager registers with the kit as "ZelmFileSystem". A file that is not streamed is read into
// memory at once and closed.
#pragma once

#include <cstdio>
#include <new>

#include "caudio.h"

class cZelmFileSource : public cAudio::IDataSource {
 public:
  explicit cZelmFileSource(const char* path);
  ~cZelmFileSource() override;
  bool isValid() override { return valid_; }
  int getCurrentPos() override;
  int getSize() override { return size_; }
  int read(void* output, int size) override;
  bool seek(int amount, bool relative) override;

  // Its memory comes from the kit's provider and goes back there.
  static void* operator new(size_t size);
  static void* operator new(size_t size, const std::nothrow_t&) noexcept;
  static void operator delete(void* pointer);

 private:
  bool valid_ = false;
  int size_ = 0;
  FILE* file_ = nullptr;
};

class cZelmFileSourceFactory : public cAudio::IDataSourceFactory {
 public:
  cAudio::IDataSource* CreateDataSource(const char* filename, bool streamingRequested) override;
};
