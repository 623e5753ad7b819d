// The "ZelmFileSystem" archive and its factory (see KQ7ZelmFileSystem.h): name resolution with the
// lower-case retry, streams, our own directory search (Debian's OGRE keeps its search functions to
// itself) and writes that replace a file only once it is completely written.
#include "KQ7ZelmFileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <vector>

#include "plugin_kernel.h"

namespace KQ7 {

// One flag is shared by all archives. It governs only listing and search, where a hidden folder is
// also not descended into; open, exists and remove still reach a hidden name that is asked for
// directly.
bool KQ7ZelmFileSystemArchive::msIgnoreHidden = true;

namespace {

// Used both for the factory's type and for the type of each archive it makes, so the two agree.
const char* const TYPE_NAME = "ZelmFileSystem";

// A path in generic form: runs of "/" collapsed into one.
std::string generic(const std::string& path) {
  std::string out;
  out.reserve(path.size());
  for (char c : path) {
    // Only a "/" directly after another is dropped: "a//b" becomes "a/b", while a single leading
    // or trailing "/" stays.
    if (c == '/' && !out.empty() && out.back() == '/') continue;
    out += c;
  }
  return out;
}

// Succeeds only for a path that exists, because realpath follows every link on the way; on failure
// `out` is left as it was. The buffer comes from malloc, hence free as the deleter.
bool realPath(const std::string& path, std::string& out) {
  std::unique_ptr<char, decltype(&free)> real(realpath(path.c_str(), nullptr), &free);
  if (!real) return false;
  out = real.get();
  return true;
}

// Both paths must already be resolved, since this compares text only. The character after the root
// has to be "/", so "/data/folder2" does not count as inside "/data/folder".
bool inside(const std::string& real, const std::string& root) {
  // The general test below would look for a second "/" after the root and so refuse "/etc" under
  // "/".
  if (root == "/") return true;
  return real == root || (real.size() > root.size() && real.compare(0, root.size(), root) == 0 &&
                          real[root.size()] == '/');
}

// Looks at whole components between slashes: "a/../x" is refused, "..." and "a..b" pass.
// "textures/../x" is refused too, although it would lead back into the folder.
bool withoutParentStep(const std::string& name) {
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find('/', start);
    if (end == std::string::npos) end = name.size();
    if (name.compare(start, end - start, "..") == 0 && end - start == 2) return false;
    start = end + 1;
  }
  return true;
}

// A name that stays below the folder by its spelling alone: relative, without a ".." component.
bool relativeBelow(const std::string& name) { return (name.empty() || name[0] != '/') && withoutParentStep(name); }

// The cast to unsigned char matters: std::tolower is undefined for negative values, which bytes
// above 127 have where char is signed.
std::string lowerCase(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// Throws, so callers need no return after it. They use it for several causes, such as a missing
// name, a folder or a failed open, and the exception tells them apart only by name and source.
[[noreturn]] void fileNotFound(const std::string& name, const char* source) {
  OGRE_EXCEPT(Ogre::Exception::ERR_FILE_NOT_FOUND, "Cannot open file: " + name, source);
}

// A file stream that writes beside its target and renames over it when closed, so that a write
// that fails halfway never leaves a truncated file where a good one stood.
class ReplacingFileStream : public Ogre::FileStreamDataStream {
 public:
  ReplacingFileStream(const std::string& name, std::fstream* stream, std::string temporary, std::string target)
      : Ogre::FileStreamDataStream(name, stream, 0, true), temporary(std::move(temporary)),
        target(std::move(target)) {}
  // Closing here covers a stream that is dropped without an explicit close. It must happen in this
  // destructor, because in the base destructor the override and the two paths are already gone.
  ~ReplacingFileStream() override { close(); }

  void close() override {
    // An explicit close followed by the destructor would otherwise attempt the rename a second
    // time and then log a failure for a file that was written well.
    if (finished) return;
    finished = true;
    bool written = false;
    if (mFStream) {
      // The result has to be known before the base class closes, as that gives up the stream.
      // Closing the fstream can itself fail while writing out the last bytes, so fail() is read
      // after it.
      mFStream->flush();
      mFStream->close();
      written = !mFStream->fail();
    }
    Ogre::FileStreamDataStream::close();
    // Rename swaps the file in one step, so a reader sees either the old content or the new. If
    // writing or renaming failed, the target stays untouched and the temporary is deleted below.
    if (written && ::rename(temporary.c_str(), target.c_str()) == 0) return;
    ::unlink(temporary.c_str());
    if (ww) ww->MMechostr(2, "KQ7ZelmFileSystemArchive: could not write %s\n", getName().c_str());
  }

 private:
  std::string temporary;
  std::string target;
  bool finished = false;
};

// A new empty file beside `target`, made with the usual permissions; its path, or "" when none
// could be made.
std::string makeTemporary(const std::string& target) {
  for (int attempt = 0; attempt < 16; attempt++) {
    static std::atomic<unsigned> counter{0};
    // The process id separates processes and the atomic counter separates threads and calls: "x"
    // in process 1234 may give "x.kq7tmp1234_1", then "x.kq7tmp1234_2".
    const std::string path = target + ".kq7tmp" + std::to_string(getpid()) + "_" + std::to_string(++counter);
    // O_EXCL makes creation fail if the name exists, so no existing file is taken over; the final
    // mode is 0666 less the umask.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      ::close(fd);
      return path;
    }
    // Only a name already in use is worth another attempt; a missing permission or a full disk
    // would fail the same way with the next number.
    if (errno != EEXIST) break;
  }
  return "";
}

// For a link, size and directory describe what it leads to, while the name is the link's own.
struct Entry {
  std::string name;
  size_t size;
  bool directory;
};

// The entries of a directory that lie inside `root` (links followed), by name in byte order.
std::vector<Entry> readEntries(const std::string& directory, const std::string& root) {
  std::vector<Entry> entries;
  DIR* dir = opendir(directory.c_str());
  // A folder that cannot be opened counts as empty, so a search goes on with the others.
  if (!dir) return entries;
  while (dirent* d = readdir(dir)) {
    const std::string path = directory + "/" + d->d_name;
    struct stat link, target;
    // lstat tells whether the entry is a link, stat describes what it leads to. A broken link
    // fails the second call and is left out.
    if (lstat(path.c_str(), &link) != 0 || stat(path.c_str(), &target) != 0) continue;
    std::string real;
    if (S_ISLNK(link.st_mode) && (!realPath(path, real) || !inside(real, root))) continue;
    entries.push_back({d->d_name, static_cast<size_t>(target.st_size), S_ISDIR(target.st_mode)});
  }
  closedir(dir);
  // readdir gives no fixed order, so sorting makes results repeatable. "." and ".." are still in
  // the list; the callers drop them.
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
  return entries;
}

}  // namespace

KQ7ZelmFileSystemArchive::KQ7ZelmFileSystemArchive(const std::string& name, const std::string& type,
                                                   bool readOnly)
    : Ogre::Archive(name, type) {
  mReadOnly = readOnly;
}

std::string KQ7ZelmFileSystemArchive::concatenate_path(std::string base, std::string name) {
  // An absolute name discards the base, so a caller that must stay in a folder has to check the
  // result as well.
  if (base.empty() || (!name.empty() && name[0] == '/')) return name;
  if (name.empty()) return base;
  return base.back() == '/' ? base + name : base + "/" + name;
}

bool KQ7ZelmFileSystemArchive::is_reserved_dir(const char* name) {
  return name && (strcmp(name, ".") == 0 || strcmp(name, "..") == 0);
}

// An absolute name is taken unchanged, as every name, only where it leads inside the folder.
bool KQ7ZelmFileSystemArchive::resolve(const std::string& name, Resolved& out) const {
  std::string root;
  // The root is resolved on each call, because the archive's own name may contain links and
  // `inside` compares resolved paths. If the folder does not exist, no name resolves.
  if (!withoutParentStep(name) || !realPath(mName, root)) return false;
  const std::string lowered = lowerCase(name);
  // The spelling as asked goes first, then the whole name in lower case: "Textures/Wood.PNG" finds
  // "textures/wood.png". The reverse does not work: "textures/mixed.png" does not find
  // "Textures/Mixed.PNG".
  for (const std::string& candidate : {name, lowered}) {
    Resolved r;
    r.joined = generic(concatenate_path(mName, candidate));
    if (realPath(r.joined, r.real) && inside(r.real, root)) {
      out = std::move(r);
      return true;
    }
    // A name already in lower case would only repeat the same lookup.
    if (candidate == lowered) break;
  }
  return false;
}

bool KQ7ZelmFileSystemArchive::exists(const Ogre::String& filename) const {
  Resolved r;
  return resolve(filename, r);
}

time_t KQ7ZelmFileSystemArchive::getModifiedTime(const Ogre::String& filename) const {
  Resolved r;
  struct stat info;
  // 0 stands for a name that does not resolve.
  if (!resolve(filename, r) || stat(r.real.c_str(), &info) != 0) return 0;
  return info.st_mtime;
}

Ogre::DataStreamPtr KQ7ZelmFileSystemArchive::open(const Ogre::String& filename, bool readOnly) const {
  static const char* const SOURCE = "KQ7ZelmFileSystemArchive::open";
  if (ww) ww->MMechostr(16, ">>> Open archive : %s\n", filename.c_str());
  Resolved r;
  // Resolving comes before the read-only check, so a missing name is reported as not found even
  // when writing is asked of a read-only archive.
  if (!resolve(filename, r)) fileNotFound(filename, SOURCE);
  if (!readOnly && isReadOnly()) {
    OGRE_EXCEPT(Ogre::Exception::ERR_INVALIDPARAMS, "Cannot open a file in read-write mode in a read-only archive",
                SOURCE);
  }
  // Only a file gives a stream; a directory would open and then fail every read.
  struct stat info;
  if (stat(r.real.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) fileNotFound(filename, SOURCE);
  const size_t size = static_cast<size_t>(info.st_size);
  if (readOnly) {
    auto* stream = new std::ifstream(r.real, std::ios::in | std::ios::binary);
    // No OGRE stream owns the file stream yet, so it is deleted here before the throw.
    if (stream->fail()) {
      delete stream;
      fileNotFound(filename, SOURCE);
    }
    return std::make_shared<Ogre::FileStreamDataStream>(filename, stream, size, true);
  }
  // Without trunc the content is kept and writes go straight over the bytes in place, unlike
  // `create`, which writes a separate file first.
  auto* stream = new std::fstream(r.real, std::ios::in | std::ios::out | std::ios::binary);
  if (stream->fail()) {
    delete stream;
    fileNotFound(filename, SOURCE);
  }
  return std::make_shared<Ogre::FileStreamDataStream>(filename, stream, size, true);
}

Ogre::DataStreamPtr KQ7ZelmFileSystemArchive::create(const Ogre::String& filename) {
  static const char* const SOURCE = "KQ7ZelmFileSystemArchive::create";
  if (isReadOnly()) {
    OGRE_EXCEPT(Ogre::Exception::ERR_INVALIDPARAMS, "Cannot create a file in a read-only archive", SOURCE);
  }
  // The new file's directory must already lie inside the folder; the file takes its place there.
  const std::string joined = generic(concatenate_path(mName, filename));
  const size_t slash = joined.find_last_of('/');
  const std::string leaf = slash == std::string::npos ? joined : joined.substr(slash + 1);
  // The parent is resolved instead of the whole path, since realpath would fail for a file that
  // does not exist yet. "/r/a/x" gives "/r/a", "/x" gives "/", and a bare "x" gives ".".
  const std::string parent = slash == std::string::npos ? "." : slash == 0 ? "/" : joined.substr(0, slash);
  std::string root, realParent;
  struct stat info;
  // An empty leaf means the name ended in "/". There is no lower-case retry: a new file gets
  // exactly the spelling asked for.
  if (!relativeBelow(filename) || filename.empty() || leaf.empty() || leaf == "." || !realPath(mName, root) ||
      !realPath(parent, realParent) || !inside(realParent, root)) {
    fileNotFound(filename, SOURCE);
  }
  // If the last component is a link, the later rename replaces the link itself and leaves what it
  // pointed to alone.
  const std::string target = generic(realParent + "/" + leaf);
  // A folder cannot be replaced by a file, so it is refused now instead of at close, after
  // everything was written.
  if (stat(target.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) fileNotFound(filename, SOURCE);
  const std::string temporary = makeTemporary(target);
  if (temporary.empty()) fileNotFound(filename, SOURCE);
  auto* stream = new std::fstream(temporary, std::ios::out | std::ios::binary | std::ios::trunc);
  if (stream->fail()) {
    delete stream;
    ::unlink(temporary.c_str());
    fileNotFound(filename, SOURCE);
  }
  return std::make_shared<ReplacingFileStream>(filename, stream, temporary, target);
}

void KQ7ZelmFileSystemArchive::remove(const Ogre::String& filename) {
  static const char* const SOURCE = "KQ7ZelmFileSystemArchive::remove";
  if (isReadOnly()) {
    OGRE_EXCEPT(Ogre::Exception::ERR_INVALIDPARAMS, "Cannot remove a file from a read-only archive", SOURCE);
  }
  Resolved r;
  struct stat info;
  // The resolved path is examined but the joined one is deleted, so removing a link leaves its
  // target in place.
  if (!resolve(filename, r) || stat(r.real.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
    fileNotFound(filename, SOURCE);
  }
  ::remove(r.joined.c_str());
}

Ogre::StringVectorPtr KQ7ZelmFileSystemArchive::list(bool recursive, bool dirs) const {
  auto names = std::make_shared<Ogre::StringVector>();
  findFiles("*", recursive, dirs, names.get(), nullptr);
  return names;
}

Ogre::FileInfoListPtr KQ7ZelmFileSystemArchive::listFileInfo(bool recursive, bool dirs) const {
  auto details = std::make_shared<Ogre::FileInfoList>();
  findFiles("*", recursive, dirs, nullptr, details.get());
  return details;
}

Ogre::StringVectorPtr KQ7ZelmFileSystemArchive::find(const Ogre::String& pattern, bool recursive, bool dirs) const {
  auto names = std::make_shared<Ogre::StringVector>();
  findFiles(pattern, recursive, dirs, names.get(), nullptr);
  // The second run happens only when the first found nothing, so the two never mix. The folder
  // part is lowered too: "CASE/FOO*" becomes "case/foo*".
  if (names->empty()) findFiles(lowerCase(pattern), recursive, dirs, names.get(), nullptr);
  return names;
}

Ogre::FileInfoListPtr KQ7ZelmFileSystemArchive::findFileInfo(const Ogre::String& pattern, bool recursive,
                                                             bool dirs) const {
  auto details = std::make_shared<Ogre::FileInfoList>();
  findFiles(pattern, recursive, dirs, nullptr, details.get());
  if (details->empty()) findFiles(lowerCase(pattern), recursive, dirs, nullptr, details.get());
  return details;
}

void KQ7ZelmFileSystemArchive::findFiles(const std::string& pattern, bool recursive, bool dirs,
                                         Ogre::StringVector* names, Ogre::FileInfoList* details) const {
  std::string root;
  if (!realPath(mName, root)) return;
  // Holds resolved folder paths for one search only; the lower-case retry starts with a fresh set.
  std::set<std::string> visited;
  findFiles(pattern, recursive, dirs, names, details, root, visited);
}

void KQ7ZelmFileSystemArchive::findFiles(const std::string& pattern, bool recursive, bool dirs,
                                         Ogre::StringVector* names, Ogre::FileInfoList* details,
                                         const std::string& root, std::set<std::string>& visited) const {
  // D, the pattern's directory part (the later of "/" and "\" ends it), names the matches; the
  // folder read is the one the joined path names, its last component the mask.
  const size_t separator = pattern.find_last_of("/\\");
  const std::string prefix = separator == std::string::npos ? "" : pattern.substr(0, separator + 1);
  const std::string search = generic(concatenate_path(mName, pattern));
  const size_t slash = search.find_last_of('/');
  const std::string directory = slash == std::string::npos ? "." : slash == 0 ? "/" : search.substr(0, slash);
  std::string mask = slash == std::string::npos ? search : search.substr(slash + 1);
  // As a plain mask "*.*" would miss names without a dot, such as "plain".
  if (mask == "*.*") mask = "*";
  std::string realDirectory;
  if (!relativeBelow(prefix) || !realPath(directory, realDirectory) || !inside(realDirectory, root)) return;
  // A link back up the tree would have the search go round for ever: each folder is read once.
  if (!visited.insert(realDirectory).second) return;

  const std::vector<Entry> entries = readEntries(directory, root);
  for (const Entry& e : entries) {
    // A search yields either files or folders, not both. The reserved names need their own test
    // because they get past the first when hidden names are shown.
    if (e.directory != dirs || (msIgnoreHidden && e.name[0] == '.') || is_reserved_dir(e.name.c_str())) continue;
    if (fnmatch(mask.c_str(), e.name.c_str(), 0) != 0) continue;
    if (names) {
      names->push_back(prefix + e.name);
    } else if (details) {
      // Nothing is compressed in a folder, so both sizes are the same.
      details->push_back({this, prefix + e.name, prefix, e.name, e.size, e.size});
    }
  }
  if (!recursive) return;
  const std::string level = prefix.empty() ? mName : concatenate_path(mName, prefix);
  const std::string mainMask = separator == std::string::npos ? pattern : pattern.substr(separator + 1);
  // A second pass lets this level's matches come before those of its subfolders. It descends into
  // folders whether or not they match the mask.
  for (const Entry& e : readEntries(generic(level), root)) {
    if (!e.directory || (msIgnoreHidden && e.name[0] == '.') || is_reserved_dir(e.name.c_str())) continue;
    findFiles(generic(concatenate_path(prefix, e.name) + "/" + mainMask), true, dirs, names, details, root, visited);
  }
}

const Ogre::String& KQ7ZelmFileSystemArchiveFactory::getType() const {
  // A reference is returned, so the string has to outlive the call.
  static const std::string type = TYPE_NAME;
  return type;
}

// The caller owns the archive and gives it back through destroyInstance, which deletes it.
Ogre::Archive* KQ7ZelmFileSystemArchiveFactory::createInstance(const Ogre::String& name, bool readOnly) {
  return new KQ7ZelmFileSystemArchive(name, TYPE_NAME, readOnly);
}

}  // namespace KQ7
