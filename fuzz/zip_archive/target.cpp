// Fuzz target of the archive lister: the input is written as a zip file, opened read-only, and its
// files and folders listed level by level; entries of a modest stated size are read out too.
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "base/zip_archive.h"
#include "fuzz_support.h"

namespace {

constexpr size_t MAX_FOLDERS = 32;
constexpr uint64_t MAX_ENTRY_READ = 1 << 20;

// A folder of this process for the input file, removed at exit (plain buffers: static strings may
// already be gone then).
char folder[] = "/tmp/zelm-fuzz-zip-XXXXXX";
char file[sizeof folder + 16];

const char* archivePath() {
  if (!file[0]) {
    fuzz::check(mkdtemp(folder) != nullptr, "temporary folder");
    snprintf(file, sizeof file, "%s/input.zip", folder);
    atexit([] {
      unlink(file);
      rmdir(folder);
    });
  }
  return file;
}

// The lister only sees names; the names it answers must come from the prefix asked for.
void listLevels(SArchive& archive) {
  std::vector<std::string> folders{""};
  for (size_t i = 0; i < folders.size() && i < MAX_FOLDERS; i++) {
    const std::string prefix = folders[i];
    for (const std::string& name : archive.ListOfFiles(prefix)) {
      fuzz::check(name.compare(0, prefix.size(), prefix) == 0, "a file listed under its folder");
      ZIPsafeEntryName(name);
    }
    for (const std::string& name : archive.ListOfSubDirs(prefix)) {
      fuzz::check(name.compare(0, prefix.size(), prefix) == 0 && name.size() > prefix.size(), "a folder listed under its parent");
      ZIPsafeEntryName(name);
      folders.push_back(name);
    }
  }
}

void readEntries(const std::string& path) {
  libzippp::ZipArchive archive(path);
  if (!archive.open(libzippp::ZipArchive::ReadOnly)) return;
  for (const libzippp::ZipEntry& entry : archive.getEntries()) {
    if (!entry.isFile() || entry.getSize() > MAX_ENTRY_READ) continue;
    std::ostringstream out;
    archive.readEntry(entry, out);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::quietLog();
  const std::string path = archivePath();
  {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  {
    SArchive archive(path, libzippp::ZipArchive::ReadOnly, nullptr);
    if (archive.isOpen()) listLevels(archive);
  }
  readEntries(path);
  return 0;
}
