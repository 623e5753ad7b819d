// Our zip archive layer on libzip, shaped like libzippp: an archive opened in a mode, its entries,
// files queued for the next close, and entries streamed out. The base library's SArchive uses it.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

struct zip;

namespace libzippp {

class ZipArchive;

class ZipEntry {
 public:
  ZipEntry() = default;
  const std::string& getName() const { return name_; }
  int64_t getIndex() const { return index_; }
  uint64_t getSize() const { return size_; }
  bool isNull() const { return index_ < 0; }
  bool isDirectory() const { return !name_.empty() && name_.back() == '/'; }
  bool isFile() const { return !isNull() && !isDirectory(); }

 private:
  friend class ZipArchive;
  ZipEntry(std::string name, int64_t index, uint64_t size) : name_(std::move(name)), index_(index), size_(size) {}
  std::string name_;
  int64_t index_ = -1;
  uint64_t size_ = 0;
};

class ZipArchive {
 public:
  enum OpenMode { NotOpen = 0, ReadOnly = 1, Write = 2, New = 3 };
  enum State { ORIGINAL, CURRENT };
  static constexpr uint64_t DEFAULT_CHUNK_SIZE = 512 * 1024;

  explicit ZipArchive(std::string path);
  ZipArchive(const ZipArchive&) = delete;
  ZipArchive& operator=(const ZipArchive&) = delete;
  // Closes the archive, writing what was added since it was opened.
  virtual ~ZipArchive();

  // Read-only opens an existing archive; Write creates it when missing; New starts it empty.
  bool open(OpenMode mode = ReadOnly, bool checkConsistency = false);
  // Writes pending changes and releases the handle: 0, or libzip's error code (the changes are
  // then dropped and the file on disk is left as it was).
  int close();
  bool isOpen() const { return handle_ != nullptr; }
  OpenMode getMode() const { return mode_; }
  const std::string& getPath() const { return path_; }

  // Queues `file` as the entry `entryName` (and the entries of its parent directories); false when
  // not open for writing, for a directory name, or when libzip refuses.
  bool addFile(const std::string& entryName, const std::string& file) const;
  bool addEntry(const std::string& directoryName) const;

  std::vector<ZipEntry> getEntries(State state = CURRENT) const;
  // The entry of that name; unless `exact`, a directory entry of the name with a '/' added also
  // matches. A null entry when there is none.
  ZipEntry getEntry(const std::string& name, bool exact = false, bool caseSensitive = true,
                    State state = CURRENT) const;
  // Writes the entry's bytes to `out` in chunks: 0, or a negative code when the entry cannot be
  // read, fails its check or `out` refuses the bytes.
  int readEntry(const ZipEntry& entry, std::ostream& out, State state = CURRENT,
                uint64_t chunkSize = DEFAULT_CHUNK_SIZE) const;

 private:
  std::string path_;
  zip* handle_ = nullptr;
  OpenMode mode_ = NotOpen;
};

}  // namespace libzippp
