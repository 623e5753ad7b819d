// OGRE's own log lines in a file of their own beside the machine's log, so that they do not bury
// the application's lines there; the root opens it at its start and writes every line OGRE logs.
#pragma once

#include <cstdio>
#include <mutex>
#include <string>

#include "KQ7Prerequisites.h"

namespace KQ7 {

// Whether a line of OGRE's log reads as a diagnostic that also belongs in the machine's log: an
// error or a warning by its level or its words, or a line that says something failed, could not be
// done or was not found. OGRE's and the engine's reports of what they load, make and find do not.
bool IsDiagnosticLine(const std::string& line, Ogre::LogMessageLevel level);

class SEngineLogFile {
 public:
  SEngineLogFile() = default;
  SEngineLogFile(const SEngineLogFile&) = delete;
  SEngineLogFile& operator=(const SEngineLogFile&) = delete;
  ~SEngineLogFile() { Close(); }

  // The machine's log file name with ".ogre.txt" in place of ".log" (whoever reads the machine's
  // logs as log/*.log reads the machine's lines only), opened for appending (a root started again
  // writes on); nothing when the machine keeps no log file.
  void Open();
  void Close();
  // One line, stamped as the machine's log stamps its lines. Any thread may write.
  void Write(const std::string& line);
  const std::string& GetPath() const { return path; }

 private:
  std::mutex lock;
  FILE* file = nullptr;
  std::string path;
};

}  // namespace KQ7
