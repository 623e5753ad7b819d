// Saving a trained natural-feature marker as the three data-set files beside a path. The three are
// written under temporary names in the target folder and renamed into place only once all three
// were written, so a failed save leaves a good data set as it was.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "ar2_feature_set.h"
#include "ar2_image.h"
#include "ar_tk_marker.h"
#include "kpm.h"

namespace {

const char* const DATA_SET_EXTENSIONS[] = {"iset", "fset", "fset3"};

// A name in the target folder that no other save uses: a placeholder file made by mkstemp, whose
// name the writers extend with their extensions.
class TemporaryStem {
 public:
  explicit TemporaryStem(const std::filesystem::path& folder) {
    std::string pattern = (folder / ".nft-save-XXXXXX").string();
    int fd = mkstemp(&pattern[0]);
    if (fd < 0) return;
    close(fd);
    stem_ = pattern;
  }
  ~TemporaryStem() {
    if (stem_.empty()) return;
    for (const char* extension : DATA_SET_EXTENSIONS) unlink((stem_ + "." + extension).c_str());
    unlink(stem_.c_str());
  }
  const std::string& stem() const { return stem_; }

 private:
  std::string stem_;
};

}  // namespace

bool ArTkMarker::SaveData(const std::string& path) {
  if (!IsTrained() || path.empty()) return false;
  std::lock_guard<std::recursive_mutex> training(trainingMutex_);
  if (!surfaceSet_ || !surfaceSet_->surface[0].imageSet || !featureSet_ || !refDataSet_) return false;
  std::filesystem::path target(path);
  std::string stem = std::filesystem::path(target).replace_extension().string();
  std::filesystem::path folder = target.parent_path();
  if (folder.empty()) folder = ".";

  TemporaryStem temporary(folder);
  if (temporary.stem().empty()) return false;
  const char* written = temporary.stem().c_str();
  if (ar2WriteImageSet(written, surfaceSet_->surface[0].imageSet) < 0 ||
      ar2SaveFeatureSet(written, "fset", featureSet_) < 0 || kpmSaveRefDataSet(written, "fset3", refDataSet_) < 0)
    return false;
  for (const char* extension : DATA_SET_EXTENSIONS) {
    std::string from = temporary.stem() + "." + extension, to = stem + "." + extension;
    if (rename(from.c_str(), to.c_str()) != 0) return false;
  }
  return true;
}
