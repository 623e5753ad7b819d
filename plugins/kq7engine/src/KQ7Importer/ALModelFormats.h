// The model formats the importer reads (KQ7::ALModelFormats): for each, its file extensions, the
// Assimp reader that reads it and our check of what that reader cannot be trusted with. The model
// reader picks the row of a file by its extension and leaves Assimp only that row's reader.
#pragma once

#include <string>
#include <vector>

#include "ALModelIOSystem.h"

namespace Assimp {
class Importer;
}

namespace KQ7 {

class ALModelFile;

struct ALModelFormat {
  const char* name;
  // Lower case, blank separated, without the dot.
  const char* extensions;
  // The reader's name as Assimp describes it (aiImporterDesc::mName).
  const char* reader;
  bool (*check)(ALModelFile& file);
  // The files the reader opens beside the model; null when it opens none.
  ALModelIOSystem::ReferenceCheck references;
};

class ALModelFormats {
 public:
  static const std::vector<ALModelFormat>& all();
  // The row of the file's extension, in any case; null for a format the importer does not read.
  static const ALModelFormat* forPath(const std::string& path);
  // Removes every other reader from the importer, so that no guess from the file's first bytes
  // hands it to a reader that was not checked for.
  static void keepOnly(Assimp::Importer& importer, const ALModelFormat& format);
};

}  // namespace KQ7
