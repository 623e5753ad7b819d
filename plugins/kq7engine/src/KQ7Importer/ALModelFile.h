// One file of a model under check before Assimp reads it (KQ7::ALModelFile): its bytes, the
// import's bounds, the memory the reading is estimated to take, the files it names and the reason
// of a refusal. The model reader makes one per file; every format check reads and charges it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "ALModelLimits.h"

namespace KQ7 {

class ALModelIOSystem;

class ALModelFile {
 public:
  // `charged` is the import's estimate so far, which this file adds to; `files` fetches the files
  // the model names (null: it names none that may be read).
  ALModelFile(std::string name, std::string_view bytes, const ALModelLimits& limits, uint64_t& charged,
              ALModelIOSystem* files);

  const std::string& name() const { return mName; }
  std::string_view bytes() const { return mBytes; }
  // The bytes without a UTF-8 byte order mark, which Assimp's text readers pass over.
  std::string_view text() const {
    return mBytes.substr(0, 3) == "\xEF\xBB\xBF" ? mBytes.substr(3) : mBytes;
  }
  const ALModelLimits& limits() const { return mLimits; }
  const std::string& reason() const { return mReason; }

  // Always false; the first reason given stays.
  bool refuse(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // The refusal (or, without one, that the reader misreads it) told as being at that line.
  bool refuseAtLine(uint64_t line);
  // `count` things of `each` bytes join what the reading makes; false past modelmaxbytes.
  bool charge(uint64_t count, uint64_t each);
  // `what` nested `depth` deep; false past modelmaxdepth.
  bool nests(uint64_t depth, const char* what);
  // A file the model names, by the name it gives (relative to the model's folder): its bytes, or
  // null, refused, when the reader may not open it or it is not there (unless `optional`).
  const std::string* reference(const std::string& name, bool optional = false);
  uint64_t& charged() { return mCharged; }

 private:
  std::string mName;
  std::string_view mBytes;
  ALModelLimits mLimits;
  uint64_t& mCharged;
  ALModelIOSystem* mFiles;
  std::string mReason;
};

}  // namespace KQ7
