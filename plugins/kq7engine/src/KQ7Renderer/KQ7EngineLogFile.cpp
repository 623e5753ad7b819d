// The file of OGRE's log lines (see KQ7EngineLogFile.h).
#include "KQ7EngineLogFile.h"

#include <cctype>
#include <ctime>

#include "plugin_kernel.h"

namespace KQ7 {

namespace {

// Kept in lower case, because lines are lowered before the comparison.
const char* const DIAGNOSTIC_WORDS[] = {"error", "warning", "exception", "failed", "could not", "can not",
                                        "cannot", "not found", "refused"};

// The word stands alone: "GL_KHR_no_error" in the list of GL extensions is no error.
bool holdsWord(const std::string& lower, const std::string& word) {
  // isalnum is undefined for negative values, hence the cast for bytes above 127.
  auto wordChar = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
  // Searching on from the next character finds a separate word after an embedded one, as in
  // "no_error: error".
  for (size_t at = lower.find(word); at != std::string::npos; at = lower.find(word, at + 1)) {
    const size_t after = at + word.size();
    // Both neighbours count, so "errors" does not match "error".
    if ((at == 0 || !wordChar(lower[at - 1])) && (after == lower.size() || !wordChar(lower[after]))) return true;
  }
  return false;
}

// The kernel hands out a function by name; a missing function or a null path both become "".
std::string machineLogPath() {
  const auto path = reinterpret_cast<const char* (*)()>(ww->SCgetExtra("logFilePath"));
  const char* file = path ? path() : nullptr;
  return file ? file : "";
}

}  // namespace

bool IsDiagnosticLine(const std::string& line, Ogre::LogMessageLevel level) {
  if (level == Ogre::LML_CRITICAL || level == Ogre::LML_WARNING) return true;
  std::string lower = line;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const char* word : DIAGNOSTIC_WORDS) {
    if (holdsWord(lower, word)) return true;
  }
  return false;
}

void SEngineLogFile::Open() {
  std::lock_guard<std::mutex> hold(lock);
  if (file) return;
  std::string machine = machineLogPath();
  const std::string suffix = ".log";
  // The size test comes first, so the subtraction can't wrap, and it also refuses a name that is
  // nothing but the suffix.
  if (machine.size() <= suffix.size() || machine.compare(machine.size() - suffix.size(), suffix.size(), suffix) != 0) {
    return;
  }
  // For example, "log/a.log" becomes "log/a.ogre.txt".
  path = machine.substr(0, machine.size() - suffix.size()) + ".ogre.txt";
  file = std::fopen(path.c_str(), "a");
  if (!file) path.clear();
}

void SEngineLogFile::Close() {
  std::lock_guard<std::mutex> hold(lock);
  if (file) std::fclose(file);
  // Makes the destructor's Close harmless after an explicit one, and lets Open work again.
  file = nullptr;
}

void SEngineLogFile::Write(const std::string& line) {
  std::lock_guard<std::mutex> hold(lock);
  if (!file) return;
  char stamp[64] = "";
  const time_t now = time(nullptr);
  struct tm local;
  // The reentrant calls share no static buffer with other threads.
  if (localtime_r(&now, &local) && asctime_r(&local, stamp)) {
    for (char* c = stamp; *c; c++) {
      // asctime_r ends its text with a newline, which would split the line in two.
      if (*c == '\n') *c = 0;
    }
  }
  std::fprintf(file, "%s : %s\n", stamp, line.c_str());
  // Hands each line to the system at once, so a later crash doesn't lose it.
  std::fflush(file);
}

}  // namespace KQ7
