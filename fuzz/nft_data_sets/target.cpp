// Fuzz target of the NFT data-set reader: the input is cut into the three files of a data set
// (a 16-bit length of the ".fset3" part, one of the ".fset" part, the rest the ".iset"), each file
// read alone and the whole set loaded; whatever loads must hold together.
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>

#include "fuzz_support.h"
#include "nft_data_loader.h"

namespace {

// A folder of this process for the three files, removed at exit (plain buffers: static strings may
// already be gone then).
char folder[] = "/tmp/zelm-fuzz-nft-XXXXXX";
char stem[sizeof folder + 8];
const char* const kExtensions[] = {".fset3", ".fset", ".iset"};

const char* stemPath() {
  if (!stem[0]) {
    fuzz::check(mkdtemp(folder) != nullptr, "temporary folder");
    snprintf(stem, sizeof stem, "%s/set", folder);
    atexit([] {
      for (const char* ext : kExtensions) unlink((std::string(stem) + ext).c_str());
      rmdir(folder);
    });
  }
  return stem;
}

void quietKit(int, const char*) {}

size_t takeLength(const uint8_t*& data, size_t& size) {
  if (size < 2) return 0;
  size_t n = static_cast<size_t>(data[0]) | static_cast<size_t>(data[1]) << 8;
  data += 2;
  size -= 2;
  return n < size ? n : size;
}

void checkImages(const AR2ImageSetT* images) {
  fuzz::check(images->num > 0 && images->num <= NFT_MAX_LEVELS, "level count");
  for (int i = 0; i < images->num; i++) {
    const AR2ImageT* l = images->scale[i];
    fuzz::check(l && l->imgBW && l->xsize > 0 && l->ysize > 0, "level size");
    fuzz::check(static_cast<long long>(l->xsize) * l->ysize <= AR2_MAX_LEVEL_PIXELS, "level within the bound");
    fuzz::check(l->dpi > 0 && l->dpi < HUGE_VALF, "level dpi");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::quietLog();
  arLogSetSink(quietKit);
  const std::string base = stemPath();
  size_t lengths[2];
  lengths[0] = takeLength(data, size);
  const uint8_t* parts[3] = {data, nullptr, nullptr};
  data += lengths[0];
  size -= lengths[0];
  lengths[1] = takeLength(data, size);
  parts[1] = data;
  parts[2] = data + lengths[1];
  size_t partSizes[3] = {lengths[0], lengths[1], size - lengths[1]};
  for (int i = 0; i < 3; i++) {
    std::ofstream file(base + kExtensions[i], std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(parts[i]), static_cast<std::streamsize>(partSizes[i]));
  }

  NFTDataLoader loader;
  KpmRefDataSet* refs = nullptr;
  if (loader.LoadRefDataSet(base, &refs)) {
    fuzz::check(refs->num > 0 && refs->pageNum > 0, "point and page counts");
    kpmDeleteRefDataSet(&refs);
  }
  fuzz::check(refs == nullptr, "a failed load leaves nothing");
  AR2ImageSetT* images = loader.GetImageSet(base);
  if (images) {
    checkImages(images);
    ar2FreeImageSet(&images);
  }
  AR2FeatureSetT* features = loader.ReadFeatureSet(base);
  if (features) {
    fuzz::check(features->num >= 0 && (features->num == 0 || features->list), "feature levels");
    ar2FreeFeatureSet(&features);
  }
  AR2SurfaceSetT* surfaces = nullptr;
  if (loader.LoadData(base, &refs, &surfaces)) {
    fuzz::check(refs && surfaces && surfaces->num == 1, "both parts of a loaded set");
    checkImages(surfaces->surface[0].imageSet);
    kpmDeleteRefDataSet(&refs);
    ar2FreeSurfaceSet(&surfaces);
  } else {
    fuzz::check(!refs && !surfaces, "a failed load leaves nothing");
  }
  return 0;
}
