// The ".iset" writer: the level count, level 0 as JPEG and the dpi of every further level at the end,
// all put together in memory and written under a temporary name renamed over the destination.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "ar2_image.h"
#include "ar2_jpeg.h"
#include "plugins/support/src/plugin_files.h"

namespace {

void appendLe32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; i++) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

void appendFloat(std::string& out, float f) {
  uint32_t v;
  static_assert(sizeof v == sizeof f, "IEEE single");
  memcpy(&v, &f, sizeof v);
  appendLe32(out, v);
}

}  // namespace

int ar2WriteImageSet(const char* filename, const AR2ImageSetT* imageSet) {
  if (!filename || !*filename || !imageSet || imageSet->num <= 0 || !imageSet->scale || !imageSet->scale[0]) {
    arLog(nullptr, AR_LOG_LEVEL_ERROR, "ar2WriteImageSet: nothing to write\n");
    return -1;
  }
  std::string bytes;
  appendLe32(bytes, static_cast<uint32_t>(imageSet->num));
  if (!ar2AppendJpeg(*imageSet->scale[0], 90, bytes)) return -1;
  for (int i = 1; i < imageSet->num; i++) {
    if (!imageSet->scale[i]) return -1;
    appendFloat(bytes, imageSet->scale[i]->dpi);
  }
  std::string path = std::string(filename) + ".iset", error;
  if (!zelm::writeFileAtomically(path, bytes, error)) {
    arLog(nullptr, AR_LOG_LEVEL_ERROR, "ar2WriteImageSet: cannot write %s: %s\n", path.c_str(), error.c_str());
    return -1;
  }
  return 0;
}
