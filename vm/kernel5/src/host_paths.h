// Where a host path lies for the plugins: inside a partition root or a user folder once links are
// resolved, and whether this machine may write there. Plugins ask through the "hostPathAccess" extra
// before they open a path a script named or that they built themselves.
#pragma once

constexpr int HOST_PATH_INSIDE = 1;    // under a partition root or a user folder
constexpr int HOST_PATH_WRITABLE = 2;  // inside, on a writable partition, and the rights allow it

// The flags above for `path`; 0 for a null, empty or relative path, or one with a ".." step.
int SChostPathAccess(const char* path);
