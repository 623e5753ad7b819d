// The engine's exception family (KQ7::SException and its fifteen kinds): thrown by engine classes
// that refuse an operation of their own and caught by the natives, which log and answer NIL.
#pragma once

#include <exception>
#include <string>

namespace KQ7 {

// Carries a failure's description, source, kind and place, and joins them into one text only when
// it is asked for. Construction can log that text to OGRE; later reads through what() or
// GetFullDescription() reuse the cached string. The kinds generated below differ only in class and
// kind text, so a handler for SException catches them all.
class SException : public std::exception {
 public:
  // Leaves kind and file empty and the line at 0, so the text starts with "KQ7 EXCEPTION():" and
  // names no place.
  SException(const std::string& description, const std::string& source, bool log);
  // A null kind or file is stored as an empty string.
  SException(const std::string& description, const std::string& source, const char* kind, const char* file,
             long line, bool log);
  // The cached text is not copied; the copy builds its own on demand.
  SException(const SException& other);
  // Clears the cached text, since it would still describe the old failure.
  SException& operator=(const SException& other);
  ~SException() override = default;

  // Building the text may throw, so a fixed literal is returned in that case. Otherwise the
  // pointer belongs to this object and lasts until it is assigned to or destroyed.
  const char* what() const noexcept override;
  virtual const std::string& GetFullDescription() const;
  virtual const std::string& GetSource() const { return source; }
  virtual const std::string& GetFile() const { return file; }
  virtual long GetLine() const { return line; }
  virtual const std::string& GetDescription() const { return description; }

 private:
  // Swallows an Ogre::Exception from the log, so that it does not replace the failure being
  // reported.
  void logToOgre() const;

  long line;
  std::string kind;
  std::string description;
  std::string source;
  std::string file;
  bool logged;
  // Mutable because the const getter fills it on first use.
  mutable std::string fullDescription;
};

// One kind per row of the table in KQ7Exception.cpp; each adds nothing but its kind text.
#define KQ7_EXCEPTION_KINDS(X)                                                                                      \
  X(SExceptionUnimplemented)                                                                                        \
  X(SExceptionFileNotFound)                                                                                         \
  X(SExceptionIO)                                                                                                   \
  X(SExceptionItemIdentity)                                                                                         \
  X(SExceptionItemNotFound)                                                                                         \
  X(SExceptionInternalError)                                                                                        \
  X(SExceptionExternalAPIError)                                                                                     \
  X(SExceptionInvalidParameters)                                                                                    \
  X(SExceptionNullReference)                                                                                        \
  X(SExceptionBadCast)                                                                                              \
  X(SExceptionWriteData)                                                                                            \
  X(SExceptionWriteOnly)                                                                                            \
  X(SExceptionReadData)                                                                                             \
  X(SExceptionReadOnly)                                                                                             \
  X(SExceptionOutOfBound)

// #Kind turns the class name into the kind text, so renaming a class also changes its messages.
#define KQ7_DECLARE_EXCEPTION_KIND(Kind)                                                                        \
  class Kind : public SException {                                                                              \
   public:                                                                                                      \
    Kind(const std::string& description, const std::string& source, const char* file, long line, bool log)      \
        : SException(description, source, #Kind, file, line, log) {}                                            \
    ~Kind() override = default;                                                                                 \
  };
KQ7_EXCEPTION_KINDS(KQ7_DECLARE_EXCEPTION_KIND)
#undef KQ7_DECLARE_EXCEPTION_KIND

}  // namespace KQ7
