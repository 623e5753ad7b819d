// What plugin tests read of their own process and of the tools they run: a command's output, a
// file's bytes, the CPU time used so far and the number of threads.
#pragma once

#include <string>

// The standard output of a shell command (empty when it cannot start).
std::string shellOutput(const std::string& command);
// The whole content of a file (empty when it cannot be read).
std::string fileBytes(const std::string& path);
// User and system CPU seconds this process has used.
double processCpuSeconds();
// The threads this process has now.
int processThreadCount();
// The same once it equals `expected`, asking again for up to 2 s: a joined thread may still be listed
// for a moment on a busy machine.
int processThreadCountSettled(int expected);
