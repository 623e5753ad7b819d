// Process and tool probes of the plugin tests (see process_probes.h).
#include "process_probes.h"

#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <chrono>
#include <thread>

std::string shellOutput(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  pclose(pipe);
  return out;
}

std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

double processCpuSeconds() {
  std::string text = fileBytes("/proc/self/stat");
  // Fields after the command name, which may itself hold spaces; utime and stime are fields 14, 15.
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string field;
  long long ticks = 0;
  for (int i = 3; i <= 15 && fields >> field; i++) {
    if (i == 14 || i == 15) ticks += std::stoll(field);
  }
  return static_cast<double>(ticks) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

int processThreadCount() {
#if defined(__SANITIZE_THREAD__)
  // The thread sanitizer starts a thread of its own with the first one the program makes: one made
  // here first keeps a count taken before a test's threads comparable with the counts after.
  static const bool started = (std::thread([] {}).join(), true);
  (void)started;
#endif
  int n = 0;
  DIR* d = opendir("/proc/self/task");
  if (!d) return 0;
  while (dirent* e = readdir(d)) n += e->d_name[0] != '.';
  closedir(d);
  return n;
}

int processThreadCountSettled(int expected) {
  int n = processThreadCount();
  for (int i = 0; i < 200 && n != expected; i++) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    n = processThreadCount();
  }
  return n;
}
