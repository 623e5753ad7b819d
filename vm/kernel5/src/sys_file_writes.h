// Whole-file writes of the system natives: a temporary file beside the target, renamed over it
// once complete, so that a failed write never leaves a truncated file where a good one stood.
// Used by the settings files, the backup copies and the copy helpers.
#pragma once

#include <cstdio>
#include <functional>

// Codes of SCreplaceFile.
constexpr int SC_REPLACE_DONE = 0;
constexpr int SC_REPLACE_NO_TEMPORARY = 1;  // the directory takes no new file
constexpr int SC_REPLACE_FAILED = 2;        // writing, closing or renaming failed; nothing changed

// Lets `fill` write the new content (it answers false on a failed write), then puts it in place.
// The file keeps the mode of the one it replaces; a new file gets the usual 0666 less the umask.
int SCreplaceFile(const char* path, const std::function<bool(FILE*)>& fill);
