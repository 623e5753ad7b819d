// SArchive: the write and extraction jobs on the archive's worker thread, the listings, and the
// checks that keep extracted files inside their destination. Driven by the ObjZipArchive natives.
#include "base/zip_archive.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <system_error>

namespace {

constexpr mode_t DIR_MODE = 0755;
constexpr mode_t FILE_MODE = 0644;

bool isSeparator(char c) { return c == '/' || c == '\\'; }
bool holdsSeparator(const std::string& s) { return s.find_first_of("/\\") != std::string::npos; }
std::string withoutTrailingSeparator(const std::string& s) {
  return !s.empty() && isSeparator(s.back()) ? s.substr(0, s.size() - 1) : s;
}

// The rest of `name` after `prefix` when it names something directly inside the prefix.
bool directlyInside(const std::string& name, const std::string& prefix, std::string& rest) {
  if (prefix.empty()) {
    rest = name;
    return true;
  }
  if (name.compare(0, prefix.size(), prefix) != 0) return false;
  rest = name.substr(prefix.size());
  return !rest.empty() && rest != "/" && rest != "\\";
}

// Creates each missing directory of `relative` below `root`, refusing links and non-directories.
bool makeDirectoriesBelow(const std::string& root, const std::string& relative) {
  std::string path = root;
  size_t start = 0;
  while (start < relative.size()) {
    size_t slash = relative.find('/', start);
    if (slash == std::string::npos) slash = relative.size();
    path += "/" + relative.substr(start, slash - start);
    start = slash + 1;
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) {
      if (mkdir(path.c_str(), DIR_MODE) != 0 && errno != EEXIST) return false;
      if (lstat(path.c_str(), &st) != 0) return false;
    }
    if (!S_ISDIR(st.st_mode)) return false;
  }
  return true;
}

void makeDirectories(const std::string& path) {
  for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
    mkdir(path.substr(0, slash).c_str(), DIR_MODE);
  mkdir(path.c_str(), DIR_MODE);
}

}  // namespace

bool ZIPsafeEntryName(const std::string& name) {
  if (name.empty() || name[0] == '/' || name.find('\\') != std::string::npos) return false;
  size_t start = 0;
  for (;;) {
    size_t slash = name.find('/', start);
    if (name.compare(start, slash == std::string::npos ? std::string::npos : slash - start, "..") == 0) return false;
    if (slash == std::string::npos) return true;
    start = slash + 1;
  }
}

SArchive::SArchive(const std::string& path, OpenMode mode, SArchiveSink* sink)
    : libzippp::ZipArchive(path), requested_(mode == New ? Write : mode), sink_(sink) {
  // Later reopenings keep what was written: truncating would empty the archive at its next close.
  open(mode, false);
}

SArchive::~SArchive() { waitForJob(); }

bool SArchive::startJob(std::function<void()> job) {
  if (busy() || !isOpen()) return false;
  waitForJob();
  busy_ = 1;
  try {
    worker_ = std::thread(std::move(job));
  } catch (const std::system_error&) {
    busy_ = 0;
    return false;
  }
  return true;
}

void SArchive::waitForJob() {
  if (worker_.joinable()) worker_.join();
}

bool SArchive::reopenReadOnly() {
  if (getMode() == ReadOnly) return true;
  bool written = close() == 0;
  return open(ReadOnly, false) && written;
}

bool SArchive::AddFile(const std::string& file, const std::string& entryName) {
  waitForJob();
  return addFile(entryName, file);
}

bool SArchive::WriteArchive() {
  return startJob([this] { Process(); });
}

bool SArchive::UnzipArchive(const std::string& destination) {
  if (busy() || !isOpen()) return false;
  destination_ = destination;
  return startJob([this] { ProcessUnzip(true, std::string()); });
}

bool SArchive::UnzipFile(const std::string& entryName, const std::string& destination) {
  if (busy() || !isOpen()) return false;
  destination_ = destination;
  return startJob([this, entryName] { ProcessUnzip(false, entryName); });
}

void SArchive::Process() {
  int result = close() == 0 ? 0 : ZIP_JOB_FAILED;
  if (!open(requested_, false)) result = ZIP_JOB_FAILED;
  busy_ = 0;
  sink_->writeDone(this, result);
}

void SArchive::ProcessUnzip(bool all, const std::string& entryName) {
  bool failed = !reopenReadOnly();
  if (isOpen()) {
    makeDirectories(destination_);
    if (all) {
      std::vector<libzippp::ZipEntry> entries = getEntries(CURRENT);
      int total = static_cast<int>(entries.size());
      int handled = 0;
      for (const libzippp::ZipEntry& entry : entries) {
        if (entry.isDirectory()) continue;
        handled++;
        bool ok = extractEntry(entry);
        failed |= !ok;
        int percent = !ok ? ZIP_JOB_FAILED : (total == 0 ? 100 : handled * 100 / total);
        sink_->unzipStep(this, new SArchiveRecord{entry.getName(), percent});
      }
    } else {
      libzippp::ZipEntry entry = getEntry(entryName, true, true, CURRENT);
      bool ok = !entry.isNull() && extractEntry(entry);
      failed |= !ok;
      if (!entry.isNull()) sink_->unzipStep(this, new SArchiveRecord{entry.getName(), ok ? 100 : ZIP_JOB_FAILED});
    }
  }
  busy_ = 0;
  sink_->unzipStep(this, new SArchiveRecord{getPath(), failed ? ZIP_JOB_FAILED : 100});
}

// The entry goes to a temporary file beside its destination, renamed into place once complete.
bool SArchive::extractEntry(const libzippp::ZipEntry& entry) {
  const std::string& name = entry.getName();
  if (!ZIPsafeEntryName(name)) return false;
  size_t slash = name.rfind('/');
  if (slash != std::string::npos && !makeDirectoriesBelow(destination_, name.substr(0, slash))) return false;
  std::string target = destination_ + "/" + name;
  std::string temporary = target + ".XXXXXX";
  int fd = mkstemp(&temporary[0]);
  if (fd < 0) return false;
  bool ok = fchmod(fd, FILE_MODE) == 0;
  ::close(fd);
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    ok = ok && out && readEntry(entry, out, CURRENT) == 0;
    out.close();
    ok = ok && !out.fail();
  }
  ok = ok && rename(temporary.c_str(), target.c_str()) == 0;
  if (!ok) unlink(temporary.c_str());
  return ok;
}

std::vector<std::string> SArchive::ListOfSubDirs(const std::string& prefix) { return listInside(prefix, true); }

std::vector<std::string> SArchive::ListOfFiles(const std::string& prefix) { return listInside(prefix, false); }

std::vector<std::string> SArchive::listInside(const std::string& prefix, bool directories) {
  waitForJob();
  std::vector<std::string> names;
  reopenReadOnly();
  std::string rest;
  for (const libzippp::ZipEntry& entry : getEntries(CURRENT)) {
    const std::string& name = entry.getName();
    if (entry.isDirectory() != directories || !directlyInside(name, prefix, rest)) continue;
    // A directory's name ends with a separator of its own.
    if (!holdsSeparator(directories ? withoutTrailingSeparator(rest) : rest)) names.push_back(name);
  }
  return names;
}
