// The engine's exceptions: the full text built once on demand, and OGRE's log at construction.
#include "KQ7Exception.h"

#include "KQ7Prerequisites.h"

namespace KQ7 {

SException::SException(const std::string& description, const std::string& source, bool log)
    : SException(description, source, "", "", 0, log) {}

SException::SException(const std::string& description, const std::string& source, const char* kind,
                       const char* file, long line, bool log)
    : line(line), kind(kind ? kind : ""), description(description), source(source), file(file ? file : ""),
      logged(log) {
  if (logged) logToOgre();
}

// A copy describes the same failure; it was logged where it was made, so it does not log again.
SException::SException(const SException& other)
    : std::exception(other), line(other.line), kind(other.kind), description(other.description),
      source(other.source), file(other.file), logged(other.logged) {}

SException& SException::operator=(const SException& other) {
  if (this == &other) return *this;
  line = other.line;
  kind = other.kind;
  description = other.description;
  source = other.source;
  file = other.file;
  logged = other.logged;
  fullDescription.clear();
  return *this;
}

const char* SException::what() const noexcept {
  try {
    return GetFullDescription().c_str();
  } catch (...) {
    return "KQ7 EXCEPTION";
  }
}

const std::string& SException::GetFullDescription() const {
  if (fullDescription.empty()) {
    std::string text = "KQ7 EXCEPTION(" + kind + "): " + description + " in " + source;
    if (line > 0) text += " at " + file + " (line " + std::to_string(line) + ")";
    fullDescription = std::move(text);
  }
  return fullDescription;
}

void SException::logToOgre() const {
  // Before OGRE's log exists (or after it is gone) there is nowhere to write.
  Ogre::LogManager* logs = Ogre::LogManager::getSingletonPtr();
  if (!logs) return;
  try {
    logs->logMessage(GetFullDescription(), Ogre::LML_NORMAL, false);
  } catch (const Ogre::Exception&) {
  }
}

}  // namespace KQ7
