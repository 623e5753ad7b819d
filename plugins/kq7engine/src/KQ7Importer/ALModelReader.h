// The reading front of every model import (KQ7::ALModelReader): the file's format picked by its
// extension, our check of it, Assimp's reader alone on a confined file system that the closing
// machine interrupts, the structure and bounds of what it read, then Assimp's steps. The loader and
// the animation merging read every model through it.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "ALModelLimits.h"

struct aiScene;

namespace Assimp {
class Importer;
}

namespace KQ7 {

class ALModelReader {
 public:
  // `folders`: where the model's references may lie besides its own folder; `closing` tells
  // whether the machine is closing (null: never).
  ALModelReader(Assimp::Importer& importer, const ALModelLimits& limits, std::vector<std::filesystem::path> folders,
                bool (*closing)());

  // The scene read and post-processed with `steps`, owned by the importer; null with the reason.
  const aiScene* read(const std::string& path, unsigned int steps);
  // Why the last read failed; `refused()` when our checks refused it rather than Assimp.
  const std::string& reason() const { return mReason; }
  bool refused() const { return mRefused; }

 private:
  const aiScene* refuse(std::string reason);
  const aiScene* fail();

  Assimp::Importer& mImporter;
  ALModelLimits mLimits;
  std::vector<std::filesystem::path> mFolders;
  bool (*mClosing)();
  std::string mReason;
  bool mRefused = false;
};

}  // namespace KQ7
