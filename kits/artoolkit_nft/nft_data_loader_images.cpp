// The data-set reader's image pyramids: the compressed ".iset" (JPEG level 0, the further levels
// computed from it) and the raw one (every level's pixels stored).
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "nft_data_loader.h"
#include "nft_file.h"

namespace {

// Infinity would pass the comparison alone, hence the finite test; zero, negative and NaN values
// are refused too.
bool usableDpi(float dpi) { return std::isfinite(dpi) && dpi > 0; }

// The set starts with num at 0 although it has room for `levels` pointers: the loaders raise num
// as they fill each slot, so it counts only levels that exist. Callers pass a positive count they
// have already checked.
AR2ImageSetT* newSet(int levels) {
  AR2ImageSetT* set = static_cast<AR2ImageSetT*>(calloc(1, sizeof(AR2ImageSetT)));
  AR2ImageT** scale = set ? static_cast<AR2ImageT**>(calloc(static_cast<size_t>(levels), sizeof(AR2ImageT*))) : nullptr;
  // One test covers both allocations, because scale stays null when the set itself could not be
  // made.
  if (!scale) {
    free(set);
    arLog(nullptr, AR_LOG_LEVEL_ERROR, "Out of memory!!\n");
    return nullptr;
  }
  set->scale = scale;
  return set;
}

// Level 0 of a compressed set takes over the decoded pixels.
AR2ImageT* takeLevel0(AR2JpegImageT** jpeg) {
  AR2ImageT* level = static_cast<AR2ImageT*>(calloc(1, sizeof(AR2ImageT)));
  if (!level) {
    arLog(nullptr, AR_LOG_LEVEL_ERROR, "Out of memory!!\n");
    // The JPEG record still owns its pixels here, so the caller has to free it.
    return nullptr;
  }
  *level = AR2ImageT{(*jpeg)->image, (*jpeg)->xsize, (*jpeg)->ysize, (*jpeg)->dpi};
  (*jpeg)->image = nullptr;
  // The image pointer was cleared first, so that freeing the record leaves the pixels, which the
  // level now owns.
  ar2FreeJpegImage(jpeg);
  return level;
}

}  // namespace

AR2ImageT* NFTDataLoader::GetImageLayer(const AR2ImageT* level0, float dpi) { return ar2GenImageLayer(level0, dpi); }

AR2ImageSetT* NFTDataLoader::GetImageSet(const std::string& stem) {
  if (stem.empty()) return nullptr;
  NftFile file(stem + ".iset");
  int32_t levels = 0;
  if (!file.isOpen() || !file.word(levels) || levels <= 0) return nullptr;
  AR2JpegImageT* jpeg = ar2ReadJpegImage2(file.get());
  if (!jpeg) {
    // A failed JPEG decode is what selects the raw form. The raw loader reads the level count
    // again, so the file goes back to its start; after release() only that loader closes it.
    FILE* raw = file.release();
    rewind(raw);
    return LoadRawImageSet(raw);
  }
  // Further levels hold at most level 0's pixels: a larger dpi would need pixels it does not have.
  bool fits = jpeg->nc == 1 && usableDpi(jpeg->dpi) && levels <= NFT_MAX_LEVELS &&
              4LL * (levels - 1) <= file.size() - 4;
  AR2ImageSetT* set = fits ? newSet(levels) : nullptr;
  if (!set) {
    ar2FreeJpegImage(&jpeg);
    return nullptr;
  }
  set->scale[0] = takeLevel0(&jpeg);
  set->num = set->scale[0] ? 1 : 0;
  // The dpi words of levels 1 and up are the file's last bytes, so they are found from its end,
  // wherever the decoder stopped reading. With 3 levels in a file of 5000 bytes, reading resumes
  // at 4992.
  if (!set->num || !file.seek(file.size() - 4LL * (levels - 1))) {
    ar2FreeJpegImage(&jpeg);
    ar2FreeImageSet(&set);
    return nullptr;
  }
  for (int i = 1; i < levels; i++) {
    float dpi = 0;
    if (!file.word(dpi) || !usableDpi(dpi) || dpi > set->scale[0]->dpi ||
        !(set->scale[i] = GetImageLayer(set->scale[0], dpi))) {
      ar2FreeImageSet(&set);
      return nullptr;
    }
    set->num = i + 1;
  }
  return set;
}

AR2ImageSetT* NFTDataLoader::LoadRawImageSet(FILE* raw) {
  // From here the file is closed on every return, whether or not the load succeeds.
  NftFile file(raw);
  int32_t levels = 0;
  // Every level needs at least its width, height and dpi words.
  if (!file.word(levels) || levels <= 0 || levels > NFT_MAX_LEVELS || levels > file.remaining() / 12) return nullptr;
  AR2ImageSetT* set = newSet(levels);
  if (!set) return nullptr;
  for (int i = 0; i < levels; i++) {
    int32_t w = 0, h = 0;
    float dpi = 0;
    // The product is taken in 64 bits: 50000 x 50000 is 2.5 billion, more than an int32_t holds.
    // Comparing it with the bytes left keeps a short file from causing a large allocation.
    if (!file.word(w) || !file.word(h) || !file.word(dpi) || w <= 0 || h <= 0 || !usableDpi(dpi) ||
        static_cast<long long>(w) * h > AR2_MAX_LEVEL_PIXELS || static_cast<long long>(w) * h > file.remaining()) {
      ar2FreeImageSet(&set);
      return nullptr;
    }
    size_t pixels = static_cast<size_t>(w) * static_cast<size_t>(h);
    AR2ImageT* level = static_cast<AR2ImageT*>(calloc(1, sizeof(AR2ImageT)));
    ARUint8* bytes = level ? static_cast<ARUint8*>(malloc(pixels)) : nullptr;
    if (!bytes) {
      free(level);
      arLog(nullptr, AR_LOG_LEVEL_ERROR, "Out of memory!!\n");
      ar2FreeImageSet(&set);
      return nullptr;
    }
    *level = AR2ImageT{bytes, w, h, dpi};
    set->scale[i] = level;
    // The level joins the set before its pixels are read, so a short read is undone by freeing the
    // set alone.
    set->num = i + 1;
    if (!file.bytes(bytes, pixels)) {
      ar2FreeImageSet(&set);
      return nullptr;
    }
  }
  return set;
}
