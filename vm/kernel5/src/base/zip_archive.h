// SArchive: a zip archive handed to scripts, written and extracted on a worker thread of its own.
// The ObjZipArchive natives drive it; its results reach the machine through an SArchiveSink.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "kits/libzippp/libzippp.h"

// The value a result carries when its job failed: the write result, or the percentage of an
// entry that could not be extracted and of the final record when anything failed.
constexpr int ZIP_JOB_FAILED = -1;

// One extraction result: an entry name with the progress after it, or the archive's path at the end.
struct SArchiveRecord {
  std::string name;
  int percent;
};

class SArchive;

// Receives a worker's results on the worker thread; it must only hand them to the machine's thread.
class SArchiveSink {
 public:
  virtual ~SArchiveSink() = default;
  virtual void writeDone(SArchive* archive, int result) = 0;
  // Takes ownership of the record.
  virtual void unzipStep(SArchive* archive, SArchiveRecord* record) = 0;
};

class SArchive : private libzippp::ZipArchive {
 public:
  using libzippp::ZipArchive::OpenMode;
  using libzippp::ZipArchive::getPath;
  using libzippp::ZipArchive::isOpen;

  // Opens the archive in `mode` (no consistency check); a failed open leaves it without handle.
  SArchive(const std::string& path, OpenMode mode, SArchiveSink* sink);
  // Waits for a running job, then writes what was added since the last write.
  ~SArchive() override;

  // Additions and listings wait for a running job first: the job owns the archive meanwhile.
  bool AddFile(const std::string& file, const std::string& entryName);
  // Each starts a job unless one runs or the archive has no handle; false when nothing started.
  bool WriteArchive();
  bool UnzipArchive(const std::string& destination);
  bool UnzipFile(const std::string& entryName, const std::string& destination);
  // Entry names directly inside `prefix` (a directory name with its '/', or empty for the top),
  // in archive order; listing writes pending additions and leaves the archive read-only.
  std::vector<std::string> ListOfSubDirs(const std::string& prefix);
  std::vector<std::string> ListOfFiles(const std::string& prefix);
  bool busy() const { return busy_.load() != 0; }

 private:
  bool startJob(std::function<void()> job);
  void waitForJob();
  bool reopenReadOnly();
  // The directory (or file) entries directly inside `prefix`, for the two listings.
  std::vector<std::string> listInside(const std::string& prefix, bool directories);
  void Process();
  void ProcessUnzip(bool all, const std::string& entryName);
  bool extractEntry(const libzippp::ZipEntry& entry);

  std::thread worker_;
  OpenMode requested_;
  std::string destination_;
  std::atomic<int> busy_{0};
  SArchiveSink* sink_;
};

// True for an entry name that stays below the extraction directory: not empty, not absolute, no
// backslash and no ".." component.
bool ZIPsafeEntryName(const std::string& name);
