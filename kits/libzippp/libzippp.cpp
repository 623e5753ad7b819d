// The zip archive layer over libzip: opening modes, queued additions, entry lookup and streamed
// reading. Called by the base library's SArchive.
#include "kits/libzippp/libzippp.h"

#include <zip.h>

#include <memory>

namespace libzippp {

namespace {

// Indexed by the OpenMode value in open(), so the order here must follow that enum.
constexpr int OPEN_FLAGS[] = {0, ZIP_RDONLY, ZIP_CREATE, ZIP_CREATE | ZIP_TRUNCATE};
// readEntry's failures are negative and its success is 0. ERR_READ covers both an entry that
// cannot be opened and one that breaks off while being read.
constexpr int ERR_NOT_OPEN = -1;
constexpr int ERR_READ = -2;
constexpr int ERR_WRITE = -3;

// ORIGINAL looks at the archive as it was opened, without the queued changes; any other state sees
// those too.
zip_flags_t stateFlags(ZipArchive::State state) { return state == ZipArchive::ORIGINAL ? ZIP_FL_UNCHANGED : 0; }

}  // namespace

ZipArchive::ZipArchive(std::string path) : path_(std::move(path)) {}

// Closing writes the queued additions and drops the result, so a caller who needs to know whether
// they were written calls close() first.
ZipArchive::~ZipArchive() { close(); }

bool ZipArchive::open(OpenMode mode, bool checkConsistency) {
  // An archive that is already open stays as it is: the second open is refused, not treated as a
  // reopen.
  if (isOpen() || mode == NotOpen) return false;
  int error = 0;
  int flags = OPEN_FLAGS[mode] | (checkConsistency ? ZIP_CHECKCONS : 0);
  handle_ = zip_open(path_.c_str(), flags, &error);
  mode_ = handle_ ? mode : NotOpen;
  return handle_ != nullptr;
}

int ZipArchive::close() {
  if (!isOpen()) return 0;
  int result = 0;
  // zip_close writes the changes and frees the handle only when it succeeds. After a failure the
  // error is read from the handle first, and then zip_discard frees it and drops the changes.
  // Either way the object ends up closed, and a second close returns 0.
  if (zip_close(handle_) != 0) {
    result = zip_error_code_zip(zip_get_error(handle_));
    zip_discard(handle_);
  }
  handle_ = nullptr;
  mode_ = NotOpen;
  return result;
}

bool ZipArchive::addEntry(const std::string& directoryName) const {
  if (!isOpen() || mode_ == ReadOnly || directoryName.empty() || directoryName.back() != '/') return false;
  // Finds the slash before the final one, so that parents are added first: "a/b/c/" calls for
  // "a/b/", which calls for "a/", which has no parent. The size check keeps size() - 2 from
  // wrapping around for "/".
  size_t slash = directoryName.size() < 2 ? std::string::npos : directoryName.rfind('/', directoryName.size() - 2);
  if (slash != std::string::npos && !addEntry(directoryName.substr(0, slash + 1))) return false;
  // A directory that is already there, even if only queued, counts as success.
  if (zip_name_locate(handle_, directoryName.c_str(), 0) >= 0) return true;
  return zip_dir_add(handle_, directoryName.c_str(), ZIP_FL_ENC_UTF_8) >= 0;
}

bool ZipArchive::addFile(const std::string& entryName, const std::string& file) const {
  if (!isOpen() || mode_ == ReadOnly || entryName.empty() || entryName.back() == '/') return false;
  size_t slash = entryName.rfind('/');
  if (slash != std::string::npos && !addEntry(entryName.substr(0, slash + 1))) return false;
  // Start 0 and length 0 mean the whole file. libzip reads it when the archive is closed, so the
  // file must stay in place until then.
  zip_source_t* source = zip_source_file(handle_, file.c_str(), 0, 0);
  if (!source) return false;
  if (zip_file_add(handle_, entryName.c_str(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0) {
    // The archive takes over the source only when the addition succeeds; otherwise it must be
    // freed here. Parent directories queued above remain queued.
    zip_source_free(source);
    return false;
  }
  return true;
}

std::vector<ZipEntry> ZipArchive::getEntries(State state) const {
  std::vector<ZipEntry> entries;
  if (!isOpen()) return entries;
  zip_int64_t count = zip_get_num_entries(handle_, stateFlags(state));
  // A failed count is -1 and gives an empty list. Entries that cannot be queried are skipped, so
  // each entry carries its own archive index, which can differ from its position in the list.
  for (zip_int64_t i = 0; i < count; i++) {
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(handle_, static_cast<zip_uint64_t>(i), stateFlags(state), &st) == 0 && st.name)
      entries.push_back(ZipEntry(st.name, i, (st.valid & ZIP_STAT_SIZE) ? st.size : 0));
  }
  return entries;
}

ZipEntry ZipArchive::getEntry(const std::string& name, bool exact, bool caseSensitive, State state) const {
  if (!isOpen()) return ZipEntry();
  zip_flags_t flags = stateFlags(state) | (caseSensitive ? 0 : ZIP_FL_NOCASE);
  zip_int64_t index = zip_name_locate(handle_, name.c_str(), flags);
  // Without exact, a directory is also found by its name without the slash: "docs" matches "docs/"
  // when no entry "docs" exists.
  if (index < 0 && !exact && !name.empty() && name.back() != '/')
    index = zip_name_locate(handle_, (name + "/").c_str(), flags);
  if (index < 0) return ZipEntry();
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_stat_index(handle_, static_cast<zip_uint64_t>(index), stateFlags(state), &st) != 0 || !st.name)
    return ZipEntry();
  return ZipEntry(st.name, index, (st.valid & ZIP_STAT_SIZE) ? st.size : 0);
}

// Streams the entry in chunks, finding it by its index and not its name, so state should be the
// one the entry was obtained with. An empty entry writes nothing and returns 0; after a failure,
// the chunks already written stay in out.
int ZipArchive::readEntry(const ZipEntry& entry, std::ostream& out, State state, uint64_t chunkSize) const {
  if (!isOpen() || entry.isNull()) return ERR_NOT_OPEN;
  // The file is closed on each return path, and zip_fclose is not called when opening gave null.
  std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> file(
      zip_fopen_index(handle_, static_cast<zip_uint64_t>(entry.getIndex()), stateFlags(state)), zip_fclose);
  if (!file) return ERR_READ;
  std::vector<char> chunk(chunkSize ? chunkSize : DEFAULT_CHUNK_SIZE);
  for (;;) {
    zip_int64_t got = zip_fread(file.get(), chunk.data(), chunk.size());
    if (got < 0) return ERR_READ;
    if (got == 0) break;
    if (!out.write(chunk.data(), got)) return ERR_WRITE;
  }
  return 0;
}

}  // namespace libzippp
