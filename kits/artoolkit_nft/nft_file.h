// A data-set file opened read-only in binary, read as little-endian 32-bit words; the loaders
// check every count and size they read against the bytes the file still holds.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

class NftFile {
 public:
  explicit NftFile(const std::string& path) : NftFile(fopen(path.c_str(), "rb")) {}
  // Takes over an open file, read from its current position.
  explicit NftFile(FILE* file) : file_(file) {
    if (!file_) return;
    long at = ftell(file_);
    if (at < 0 || fseek(file_, 0, SEEK_END) != 0) {
      close();
      return;
    }
    size_ = ftell(file_);
    if (size_ < 0 || fseek(file_, at, SEEK_SET) != 0) close();
  }
  ~NftFile() { close(); }
  NftFile(const NftFile&) = delete;
  NftFile& operator=(const NftFile&) = delete;

  bool isOpen() const { return file_ != nullptr; }
  FILE* get() const { return file_; }
  // Bytes between the position and the end; 0 when the position cannot be told.
  long long remaining() const {
    long at = file_ ? ftell(file_) : -1;
    return at < 0 || at > size_ ? 0 : size_ - at;
  }
  long long size() const { return size_; }
  bool seek(long long offset) { return file_ && offset >= 0 && offset <= size_ && fseek(file_, static_cast<long>(offset), SEEK_SET) == 0; }
  bool bytes(void* out, size_t n) { return file_ && (n == 0 || fread(out, 1, n, file_) == n); }
  bool word(int32_t& out) { return little(out); }
  bool word(float& out) { return little(out); }
  // Hands the open file to the caller, who closes it.
  FILE* release() {
    FILE* f = file_;
    file_ = nullptr;
    return f;
  }
  void close() {
    if (file_) fclose(file_);
    file_ = nullptr;
  }

 private:
  template <typename T>
  bool little(T& out) {
    unsigned char b[4];
    if (!bytes(b, 4)) return false;
    uint32_t v = static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 | static_cast<uint32_t>(b[2]) << 16 |
                 static_cast<uint32_t>(b[3]) << 24;
    memcpy(&out, &v, 4);
    return true;
  }
  FILE* file_ = nullptr;
  long long size_ = 0;
};
