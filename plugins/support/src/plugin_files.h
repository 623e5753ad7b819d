// Files that plugins open and write: whether a host path lies inside a partition (or a user folder)
// and may be written, and writes that never leave a truncated file where a good one stood.
#pragma once

#include <string>

namespace zelm {

// True when the path lies inside a partition root or a user folder once links are resolved.
bool pathInside(const std::string& path);
// True when it lies inside and this machine may write there.
bool pathWritable(const std::string& path);

// A file written under a temporary name beside its destination and renamed over it by commit().
// A writer that fails, or is destroyed before committing, leaves the destination as it was.
class AtomicFile {
 public:
  explicit AtomicFile(std::string destination);
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // The temporary's path, for libraries that write a file by name; empty when it could not be made.
  const std::string& temporaryPath() const { return temporary_; }
  // Writes bytes to the temporary. False on failure, with error() set.
  bool write(const void* data, size_t size);
  // Flushes the temporary to disk and renames it over the destination. False on failure (the
  // temporary is removed then), with error() set.
  bool commit();
  // The reason of the last failure, as strerror gives it.
  const std::string& error() const { return error_; }

 private:
  bool fail();
  std::string destination_;
  std::string temporary_;
  std::string error_;
  int fd_ = -1;
};

// The whole sequence for bytes already in memory; on failure `error` holds the reason.
bool writeFileAtomically(const std::string& destination, const std::string& bytes, std::string& error);

}  // namespace zelm
