// The natural-feature marker's training thread (pyramid, feature set and KPM reference data of its
// picture) and the copy of its reference data the NFT detector merges.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#include "ar2_feature_map.h"
#include "ar_manager.h"
#include "ar_natives.h"
#include "ar_tk_marker.h"
#include "nft_training_dpis.h"

namespace {

// The feature set's entry of level i: its tracked points and the frame resolutions it serves.
bool describeLevel(const AR2ImageSetT& images, int i, AR2FeaturePointsT& entry) {
  const AR2ImageT* level = images.scale[i];
  AR2FeatureMapT* map = ar2GenFeatureMap(level, 22, 22, 10, 2, 0.95f, 5.0f);
  if (!map) return false;
  entry.coord = ar2SelectFeature2(level, map, 22, 22, 2, 16, 0.98f, 0.45f, 6.0f, &entry.num);
  // A level where no point is selected still counts as described: its entry stays empty and the
  // training goes on.
  if (!entry.coord) entry.num = 0;
  entry.scale = i;
  // The nearest neighbours in dpi bound the entry's range, and 0 means none was found. With levels
  // at 80, 40 and 20, the 40 level gets mindpi 20 and maxdpi 0.8 × 40 + 0.2 × 80 = 48; the 80
  // level gets maxdpi 160 and the 20 level mindpi 10.
  float smaller = 0, larger = 0;
  for (int j = 0; j < images.num; j++) {
    float d = images.scale[j]->dpi;
    if (d < level->dpi && d > smaller) smaller = d;
    if (d > level->dpi && (larger == 0 || d < larger)) larger = d;
  }
  entry.mindpi = smaller > 0 ? smaller : level->dpi / 2;
  entry.maxdpi = larger > 0 ? 0.8f * level->dpi + 0.2f * larger : 2 * level->dpi;
  ar2FreeFeatureMap(map);
  return true;
}

// Features wanted on a level, in 64 bits: a density given as NIL arrives with all bits set. No
// level can give more key points than it has pixels.
int featureCount(unsigned int density, const AR2ImageT& level) {
  uint64_t pixels = static_cast<uint64_t>(level.xsize) * static_cast<uint64_t>(level.ysize);
  // The division truncates: density 100 on 640 × 480 gives 30720000 / 172800 = 177, while density
  // 1 on 400 × 400 gives 0, which the training treats as a failure.
  uint64_t count = static_cast<uint64_t>(density) * pixels / 172800;
  count = std::min<uint64_t>({count, pixels, static_cast<uint64_t>(std::numeric_limits<int>::max())});
  return static_cast<int>(count);
}

}  // namespace

// Trains with trainingMutex_ held throughout, so GetDataSet and LevelDpis cannot read a half-built
// set. The answer is true when every level was added; a cancelled run answers false and posts no
// event.
bool ArTkMarker::initTrackingPicture() {
  enum class End { Trained, Failed, Cancelled };
  End end = End::Failed;
  {
    std::lock_guard<std::recursive_mutex> training(trainingMutex_);
    try {
      freeTrainedData();
      std::vector<float> dpis = nftTrainingDpis(picture_.cols, picture_.rows);
      AR2ImageSetT* images = nullptr;
      AR2FeatureSetT* features = nullptr;
      auto failed = [&] {
        ar2FreeImageSet(&images);
        ar2FreeFeatureSet(&features);
        return End::Failed;
      };
      end = [&] {
        if (cancel_.load()) return End::Cancelled;
        images = ar2GenImageSet(picture_.data, picture_.cols, picture_.rows, 1, dpis[0], dpis.data(),
                                static_cast<int>(dpis.size()));
        if (!images) return failed();
        features = static_cast<AR2FeatureSetT*>(calloc(1, sizeof(AR2FeatureSetT)));
        if (features)
          features->list = static_cast<AR2FeaturePointsT*>(calloc(static_cast<size_t>(images->num), sizeof(AR2FeaturePointsT)));
        if (!features || !features->list) return failed();
        // Set before the entries are filled, so that freeing a half-described set reaches the
        // points already selected; calloc left the other entries null.
        features->num = images->num;
        for (int i = 0; i < images->num; i++) {
          if (cancel_.load()) {
            failed();
            return End::Cancelled;
          }
          if (!describeLevel(*images, i, features->list[i])) return failed();
          if (cancel_.load()) {
            failed();
            return End::Cancelled;
          }
        }
        surfaceSet_ = ar2CreateSurfaceSet(images, features);
        if (!surfaceSet_) return failed();
        // From here the surface set holds the images and features, so later exits go through
        // freeTrainedData instead of failed. featureSet_ is a second pointer to the same features,
        // which freeTrainedData clears without freeing.
        featureSet_ = features;
        const AR2ImageSetT& levels = *surfaceSet_->surface[0].imageSet;
        for (int i = 0; i < levels.num; i++) {
          if (cancel_.load()) {
            freeTrainedData();
            return End::Cancelled;
          }
          const AR2ImageT* level = levels.scale[i];
          int count = featureCount(density_, *level);
          // The levels go into one reference set as images of page 1, numbered by level. A single
          // level that wants no features or is refused discards the whole training.
          if (count == 0 || kpmAddRefDataSet(level->imgBW, level->xsize, level->ysize, level->dpi, KpmProcFullSize,
                                             KpmCompNull, count, 1, i, &refDataSet_) < 0) {
            freeTrainedData();
            return End::Failed;
          }
        }
        return End::Trained;
      }();
    } catch (...) {
      // Memory or OpenCV failing mid-training fails this training, not the program.
      freeTrainedData();
      // A run that throws after a cancel request still ends as cancelled, so it posts no failure.
      end = cancel_.load() ? End::Cancelled : End::Failed;
    }
    if (end == End::Trained) {
      // The flag goes up before the detector is marked dirty, because GetDataSet answers null
      // while IsTrained is false.
      SetTrainned(true);
      if (ArManager* ar = ArManager::Existing()) ar->SetNFTdetectorDirty();
    }
    if (end != End::Cancelled) postArMarkerTrained(*this, end == End::Trained);
  }
  return end == End::Trained;
}

void ArTkMarker::freeTrainedData() {
  // The training calls this with the mutex already held, which works because the mutex is
  // recursive.
  std::lock_guard<std::recursive_mutex> training(trainingMutex_);
  kpmDeleteRefDataSet(&refDataSet_);
  ar2FreeSurfaceSet(&surfaceSet_);
  featureSet_ = nullptr;
}

// Answers a deep copy of the first page, which the caller owns, or null when there is no trained
// data or no memory. The copy stays valid when a later training frees the original.
KpmRefDataSet* ArTkMarker::GetDataSet() {
  if (!IsTrained()) return nullptr;
  std::lock_guard<std::recursive_mutex> training(trainingMutex_);
  if (!refDataSet_ || refDataSet_->pageNum < 1) return nullptr;
  const KpmRefDataSet& from = *refDataSet_;
  const KpmPageInfo& page = from.pageInfo[0];
  auto* copy = static_cast<KpmRefDataSet*>(calloc(1, sizeof(KpmRefDataSet)));
  if (!copy) return nullptr;
  // At least one element is asked for, since calloc of zero may return null and would look like a
  // lack of memory.
  copy->refPoint = static_cast<KpmRefData*>(calloc(static_cast<size_t>(std::max(from.num, 1)), sizeof(KpmRefData)));
  copy->pageInfo = static_cast<KpmPageInfo*>(calloc(1, sizeof(KpmPageInfo)));
  KpmImageInfo* images =
      static_cast<KpmImageInfo*>(calloc(static_cast<size_t>(std::max(page.imageNum, 1)), sizeof(KpmImageInfo)));
  if (!copy->refPoint || !copy->pageInfo || !images) {
    free(images);
    kpmDeleteRefDataSet(&copy);
    return nullptr;
  }
  copy->num = from.num;
  if (from.num > 0) memcpy(copy->refPoint, from.refPoint, sizeof(KpmRefData) * static_cast<size_t>(from.num));
  copy->pageNum = 1;
  copy->pageInfo[0].pageNo = page.pageNo;
  copy->pageInfo[0].imageNum = page.imageNum;
  copy->pageInfo[0].imageInfo = images;
  if (page.imageNum > 0) memcpy(images, page.imageInfo, sizeof(KpmImageInfo) * static_cast<size_t>(page.imageNum));
  SetVisible(false);
  SetTracked(false);
  return copy;
}

std::vector<float> ArTkMarker::LevelDpis() {
  std::lock_guard<std::recursive_mutex> training(trainingMutex_);
  std::vector<float> dpis;
  if (!IsTrained() || !surfaceSet_) return dpis;
  const AR2ImageSetT& levels = *surfaceSet_->surface[0].imageSet;
  // Entry i matches image number i of the reference data, as both follow the level order.
  for (int i = 0; i < levels.num; i++) dpis.push_back(levels.scale[i]->dpi);
  return dpis;
}
