// The check context of one model file (see ALModelFile.h).
#include "ALModelFile.h"

#include <cinttypes>
#include <cstdarg>
#include <cstdio>

#include "ALModelIOSystem.h"

namespace KQ7 {

ALModelFile::ALModelFile(std::string name, std::string_view bytes, const ALModelLimits& limits, uint64_t& charged,
                         ALModelIOSystem* files)
    : mName(std::move(name)), mBytes(bytes), mLimits(limits), mCharged(charged), mFiles(files) {}

bool ALModelFile::refuse(const char* format, ...) {
  if (!mReason.empty()) return false;
  char text[512];
  va_list args;
  va_start(args, format);
  vsnprintf(text, sizeof text, format, args);
  va_end(args);
  mReason = text;
  return false;
}

bool ALModelFile::refuseAtLine(uint64_t line) {
  const std::string reason = mReason.empty() ? std::string("a statement its reader misreads") : mReason;
  mReason.clear();
  return refuse("line %llu: %s", static_cast<unsigned long long>(line), reason.c_str());
}

bool ALModelFile::charge(uint64_t count, uint64_t each) {
  // Every check charges as it goes: a long check of a large file ends here when the machine closes.
  if (mFiles && mFiles->closing()) return refuse("the machine is closing");
  // Both factors stay far below 2^32 wherever a check calls this with counts it read, but a count
  // read as 64 bits may not: the product is checked before it is formed.
  if (each != 0 && count > (mLimits.maxBytes - mCharged) / each) {
    return refuse("reading it would take more than modelmaxbytes (%" PRIu64 " bytes)", mLimits.maxBytes);
  }
  mCharged += count * each;
  return true;
}

bool ALModelFile::nests(uint64_t depth, const char* what) {
  if (depth <= mLimits.maxDepth) return true;
  return refuse("%s nest deeper than modelmaxdepth (%u)", what, mLimits.maxDepth);
}

const std::string* ALModelFile::reference(const std::string& name, bool optional) {
  if (!mFiles) {
    refuse("it names the file %s, which is not read", name.c_str());
    return nullptr;
  }
  std::string why;
  bool missing = false;
  const std::string* bytes = mFiles->fetch(name, why, &missing);
  if (!bytes && !(optional && missing)) refuse("%s", why.c_str());
  return bytes;
}

}  // namespace KQ7
