// Checked file writing and path containment for the natives that write or delete files: packs,
// temporary-file copies and directory listings. A failed write never leaves a truncated or partial
// file where a good one stood; callers log the errno these answer.
#pragma once

#include <cstddef>
#include <string>

// A replacement in progress: bytes go to a fresh file beside the destination, renamed over it by
// the commit. Each step answers false with errno in `error`, and then the temporary is gone.
struct SCreplacement {
  int fd = -1;
  std::string temporary;
  std::string destination;
};
bool SCbeginReplacement(const std::string& destination, SCreplacement& r, int& error);
bool SCwriteReplacement(SCreplacement& r, const char* data, size_t n, int& error);
bool SCcommitReplacement(SCreplacement& r, int& error);
void SCabandonReplacement(SCreplacement& r);
// The whole sequence for bytes already in memory.
bool SCreplaceFile(const std::string& destination, const char* data, size_t n, int& error);

// Appends in place; on any failure the file is cut back to its former length (or removed when the
// append created it). The open is tried `attempts` times, 10 ms apart.
bool SCappendFile(const std::string& path, const char* data, size_t n, int attempts, int& error);

// True when a component of the path (split on "/" and "\") is "..".
bool SChasParentStep(const std::string& path);
// True when `path`, whose parent directory must exist, lies inside `root` once links are resolved.
// The last component is not followed, so a link there is the file itself.
bool SCpathInside(const std::string& root, const std::string& path);
// True when the existing directory `dir` lies inside `root` (or is it) once links are resolved.
bool SCdirInside(const std::string& root, const std::string& dir);
