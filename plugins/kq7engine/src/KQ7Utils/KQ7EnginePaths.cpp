// The engine's read and write confinement (see KQ7EnginePaths.h): the kernel's path test decides,
// and the refusal names what it found, so that a script's author sees why a file was not written.
#include "KQ7EnginePaths.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "partitions.h"
#include "plugin_files.h"
#include "plugin_kernel.h"

namespace KQ7 {

namespace {

namespace fs = std::filesystem;

bool refuse(const char* caller, const std::string& path, const std::string& reason) {
  RefusePath(caller, path, reason);
  return false;
}

const Packdir* firstPartition() { return static_cast<const Packdir*>(ww->SCgetExtra("FirstPack")); }

bool below(const fs::path& root, const fs::path& path) {
  const auto [end, unused] = std::mismatch(root.begin(), root.end(), path.begin(), path.end());
  return end == root.end() || (std::next(end) == root.end() && end->empty());
}

// The partition whose root holds `path` as written, or, with `resolved`, once links are followed.
const Packdir* partitionOf(const std::string& path, bool resolved) {
  std::error_code error;
  const fs::path target = resolved ? fs::weakly_canonical(path, error) : fs::path(path).lexically_normal();
  for (const Packdir* p = firstPartition(); p; p = p->next) {
    const fs::path root = resolved ? fs::weakly_canonical(p->path, error) : fs::path(p->path).lexically_normal();
    if (!error && below(root, target)) return p;
  }
  return nullptr;
}

// Why a path the kernel's test keeps out is outside: a path that reads as a partition's but leads
// elsewhere passes through a link.
const char* outsideReason(const std::string& path) {
  return partitionOf(path, false) ? "a link out of the partitions" : "outside the partitions";
}

// The nearest folder of `path` (itself included) that exists.
fs::path existingPart(fs::path path) {
  std::error_code error;
  while (!path.empty() && !fs::exists(path, error) && path.has_relative_path()) path = path.parent_path();
  return path;
}

}  // namespace

bool HasParentStep(const std::string& path) {
  size_t start = 0;
  while (start <= path.size()) {
    const size_t end = std::min(path.find_first_of("/\\", start), path.size());
    if (end - start == 2 && path.compare(start, 2, "..") == 0) return true;
    start = end + 1;
  }
  return false;
}

bool ResourceLocation(const char* caller, const std::string& path, std::string& location) {
  if (path.empty() || path[0] != '/') return refuse(caller, path, "not an absolute path");
  if (HasParentStep(path)) return refuse(caller, path, "a \"..\" step");
  std::error_code error;
  std::string resolved = fs::weakly_canonical(path, error).generic_string();
  if (error) return refuse(caller, path, "cannot be resolved");
  // What does not exist yet leads nowhere: the folder that does decides.
  if (!zelm::pathInside(existingPart(resolved).string())) return refuse(caller, path, outsideReason(path));
  if (path.back() == '/' && resolved.back() != '/') resolved += '/';
  location = resolved;
  return true;
}

std::string WriteRefusal(const std::string& path, bool folderToMake) {
  if (path.empty() || path[0] != '/') return "not an absolute path";
  if (HasParentStep(path)) return "a \"..\" step";
  std::error_code error;
  if (path.back() == '/' || fs::is_directory(path, error)) return "names a folder";
  const fs::path file(path);
  // A folder still to be made is judged by the one it would be made in.
  const std::string judged =
      folderToMake ? (existingPart(file.parent_path()) / file.filename()).generic_string() : path;
  if (!zelm::pathInside(judged)) {
    if (!partitionOf(path, false)) return "outside the partitions";
    return fs::is_directory(fs::path(judged).parent_path(), error) ? "a link out of the partitions"
                                                                   : "its folder does not exist";
  }
  if (zelm::pathWritable(judged)) return std::string();
  const Packdir* partition = partitionOf(judged, true);
  return partition && partition->capacity == -1 ? "a read-only partition" : "no right to write";
}

bool WritablePath(const char* caller, const std::string& path, bool folderToMake) {
  const std::string reason = WriteRefusal(path, folderToMake);
  return reason.empty() || refuse(caller, path, reason);
}

void RefusePath(const char* caller, const std::string& path, const std::string& reason) {
  ww->MMechostr(2, "%s : %s : %s\n", caller, path.c_str(), reason.c_str());
}

std::string FirstWritableRoot() {
  for (const Packdir* p = firstPartition(); p; p = p->next) {
    if (p->capacity == -1) continue;
    std::string root = p->path;
    std::replace(root.begin(), root.end(), '\\', '/');
    return root;
  }
  return std::string();
}

}  // namespace KQ7
