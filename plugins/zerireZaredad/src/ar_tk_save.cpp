// Saving a trained natural-feature marker as the three data-set files beside a path. A reader must
// never see files of two saves together, and three names cannot be replaced as one: the names are
// links into one hidden link, ".<name>.nft", which names the folder holding the three files of the
// set in use. A save writes a new folder, then renames a new hidden link over the old one: before
// that rename the old set is read, after it the new one, whatever moment a save is stopped at.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

#include "ar2_feature_set.h"
#include "ar2_image.h"
#include "ar_tk_marker.h"
#include "kpm.h"

namespace fs = std::filesystem;

namespace {

const char* const DATA_SET_EXTENSIONS[] = {"iset", "fset", "fset3"};

// The files of one data set: "<folder>/<name>.<extension>", through the hidden link "<folder>/.<name>.nft".
struct DataSetNames {
  fs::path folder;
  std::string name;
  fs::path file(const char* extension) const { return folder / (name + "." + extension); }
  fs::path link() const { return folder / ("." + name + ".nft"); }
  // What a name's link reads: the file of that extension through the hidden link.
  std::string linkTarget(const char* extension) const { return "." + name + ".nft/" + name + "." + extension; }
  std::string setFolderPattern() const { return (folder / ("." + name + ".nft-XXXXXX")).string(); }
};

// A new, empty set folder beside the names; empty when none could be made.
std::string makeSetFolder(const DataSetNames& names) {
  std::string pattern = names.setFolderPattern();
  return mkdtemp(&pattern[0]) ? pattern : std::string();
}

void removeSetFolder(const fs::path& folder) {
  std::error_code ignored;
  fs::remove_all(folder, ignored);
}

// Points `link` at `target` in one step: a link made under a temporary name, renamed over it.
bool replaceLink(const fs::path& link, const std::string& target) {
  const fs::path temporary = link.parent_path() / (link.filename().string() + ".new");
  std::error_code error;
  fs::remove(temporary, error);
  fs::create_symlink(target, temporary, error);
  if (error) return false;
  if (rename(temporary.c_str(), link.c_str()) == 0) return true;
  fs::remove(temporary, error);
  return false;
}

// Makes every name a link through the hidden link. Names that are still files of an older save keep
// their content: the hidden link first names a set folder holding these files, then each name in
// turn becomes a link, so that every name reads the same old set at each step.
bool linkNames(const DataSetNames& names) {
  bool linked = true;
  for (const char* extension : DATA_SET_EXTENSIONS) {
    std::error_code error;
    linked = linked && fs::is_symlink(names.file(extension), error) &&
             fs::read_symlink(names.file(extension), error).string() == names.linkTarget(extension);
  }
  if (linked) return true;
  std::error_code error;
  if (!fs::exists(fs::symlink_status(names.link(), error))) {
    const std::string old = makeSetFolder(names);
    if (old.empty()) return false;
    for (const char* extension : DATA_SET_EXTENSIONS) {
      fs::create_hard_link(names.file(extension), fs::path(old) / (names.name + "." + extension), error);
    }
    if (!replaceLink(names.link(), fs::path(old).filename().string())) {
      removeSetFolder(old);
      return false;
    }
  }
  for (const char* extension : DATA_SET_EXTENSIONS) {
    if (!replaceLink(names.file(extension), names.linkTarget(extension))) return false;
  }
  return true;
}

// Set folders of saves that were stopped before their hidden link was renamed, and the folder the
// link named before: none of them is read any more.
void removeUnusedSetFolders(const DataSetNames& names) {
  std::error_code error;
  const std::string inUse = fs::read_symlink(names.link(), error).string();
  const std::string prefix = "." + names.name + ".nft-";
  for (const fs::directory_entry& entry : fs::directory_iterator(names.folder, error)) {
    const std::string name = entry.path().filename().string();
    if (name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0 && name != inUse) {
      removeSetFolder(entry.path());
    }
  }
}

}  // namespace

bool ArTkMarker::SaveData(const std::string& path) {
  if (!IsTrained() || path.empty()) return false;
  std::lock_guard<std::recursive_mutex> training(trainingMutex_);
  if (!surfaceSet_ || !surfaceSet_->surface[0].imageSet || !featureSet_ || !refDataSet_) return false;
  const fs::path target(path);
  DataSetNames names{target.parent_path(), fs::path(target).replace_extension().filename().string()};
  if (names.folder.empty()) names.folder = ".";

  const std::string written = makeSetFolder(names);
  if (written.empty()) return false;
  const std::string stem = (fs::path(written) / names.name).string();
  if (ar2WriteImageSet(stem.c_str(), surfaceSet_->surface[0].imageSet) < 0 ||
      ar2SaveFeatureSet(stem.c_str(), "fset", featureSet_) < 0 ||
      kpmSaveRefDataSet(stem.c_str(), "fset3", refDataSet_) < 0 || !linkNames(names) ||
      !replaceLink(names.link(), fs::path(written).filename().string())) {
    removeSetFolder(written);
    return false;
  }
  removeUnusedSetFolders(names);
  return true;
}
