// Where the engine may read resources from and write files to, judged on resolved paths against the
// machine's partitions: the resource, scene, material, buffer and viewport natives and the material
// script writer ask here before they add a location or write a file. A refusal is one line at level
// 2, "<caller> : <path> : <reason>", and nothing is touched.
#pragma once

#include <string>

namespace KQ7 {

// Whether the path has a ".." step between slashes or backslashes, as the kernel's path test reads one.
bool HasParentStep(const std::string& path);

// The location to add for a folder or a file on disk: `path` with its links resolved (as far as it
// exists), when that lies inside a partition or a user folder. False, with the line, otherwise.
bool ResourceLocation(const char* caller, const std::string& path, std::string& location);

// Why a file may not be written at `path`, or empty when it may: it must be an absolute path
// without a ".." step whose folder exists and lies, links resolved, inside a partition this machine
// may write (or a user folder), with the rights to write it. With `folderToMake`, a folder of the
// path that does not exist yet is judged by the one it would be made in.
std::string WriteRefusal(const std::string& path, bool folderToMake = false);
// The same as a test: false, with the line, when WriteRefusal names a reason.
bool WritablePath(const char* caller, const std::string& path, bool folderToMake = false);
// The line of a refusal.
void RefusePath(const char* caller, const std::string& path, const std::string& reason);

// The root, with forward slashes, of the first partition from the head that is not read-only: where
// "_storepack" writes. Empty when there is none.
std::string FirstWritableRoot();

}  // namespace KQ7
