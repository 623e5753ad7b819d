// framesMatch and captureWindow: ImageMagick's programs run as child processes, with their arguments
// passed as they are (no shell), their output read back.
#include "frame_compare.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

struct CommandResult {
  int status = -1;  // the exit status, or -1 when the program did not run or ended by a signal
  std::string output;  // standard output and error together
};

CommandResult runCommand(const std::vector<std::string>& args) {
  CommandResult result;
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return result;
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  pid_t pid = fork();
  if (pid < 0) {
    close(pipeFds[0]);
    close(pipeFds[1]);
    return result;
  }
  if (pid == 0) {
    dup2(pipeFds[1], STDOUT_FILENO);
    dup2(pipeFds[1], STDERR_FILENO);
    close(pipeFds[0]);
    close(pipeFds[1]);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  close(pipeFds[1]);
  char buffer[4096];
  ssize_t n;
  while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR)) {
    if (n > 0) result.output.append(buffer, static_cast<size_t>(n));
  }
  close(pipeFds[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
  return result;
}

bool fileExists(const std::string& path) { return access(path.c_str(), R_OK) == 0; }

// "WxH" of an image, or empty when identify cannot read it.
std::string imageSize(const std::string& path) {
  CommandResult r = runCommand({"identify", "-format", "%wx%h", path});
  return r.status == 0 ? r.output : std::string();
}

std::string percent(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g%%", value);
  return text;
}

}  // namespace

::testing::AssertionResult framesMatch(const std::string& picture, const std::string& reference,
                                       const FrameTolerance& tolerance, std::string diff) {
  if (diff.empty()) diff = picture + ".diff.png";
  if (!fileExists(picture)) return ::testing::AssertionFailure() << picture << ": no picture was taken";
  const char* update = std::getenv("ZELM_UPDATE_FRAMES");
  if (update && std::strcmp(update, "1") == 0) {
    CommandResult r = runCommand({"convert", picture, "-strip", "png:" + reference});
    if (r.status != 0) return ::testing::AssertionFailure() << "could not write " << reference << ": " << r.output;
    return ::testing::AssertionSuccess() << reference << " rewritten; look at it before committing";
  }
  if (!fileExists(reference)) {
    return ::testing::AssertionFailure() << reference << ": no reference (ZELM_UPDATE_FRAMES=1 writes it)";
  }
  std::string got = imageSize(picture);
  std::string want = imageSize(reference);
  if (got.empty()) return ::testing::AssertionFailure() << picture << ": not an image";
  if (want.empty()) return ::testing::AssertionFailure() << reference << ": not an image";
  // compare measures only the overlap of two sizes, so different sizes fail before it runs.
  if (got != want) return ::testing::AssertionFailure() << picture << ": size " << got << ", expected " << want;
  // compare answers 0 for the same pixels, 1 for differing ones (the count on stderr), 2 on an error.
  CommandResult r = runCommand({"compare", "-metric", "AE", "-fuzz", percent(tolerance.fuzzPercent), picture, reference, diff});
  char* end = nullptr;
  double differing = std::strtod(r.output.c_str(), &end);
  if ((r.status != 0 && r.status != 1) || end == r.output.c_str()) {
    return ::testing::AssertionFailure() << "compare failed on " << picture << ": " << r.output;
  }
  int width = 0, height = 0;
  std::sscanf(got.c_str(), "%dx%d", &width, &height);
  double share = 100.0 * differing / (static_cast<double>(width) * height);
  if (share > tolerance.sharePercent) {
    char counts[160];
    std::snprintf(counts, sizeof counts, "%lld of %lld pixels differ (%.3f %%, above %g %%)",
                  static_cast<long long>(differing), static_cast<long long>(width) * height, share,
                  tolerance.sharePercent);
    return ::testing::AssertionFailure() << picture << ": " << counts << "; difference in " << diff;
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult captureWindow(unsigned long window, const std::string& file) {
  // -strip leaves out the time chunks, so that a reference rewritten from the same pixels is the same file.
  CommandResult r = runCommand({"import", "-window", std::to_string(window), "-strip", "png:" + file});
  if (r.status != 0) return ::testing::AssertionFailure() << "import of window " << window << " failed: " << r.output;
  return ::testing::AssertionSuccess();
}
