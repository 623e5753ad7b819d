// The only files Assimp may open while it reads a model (KQ7::ALModelIOSystem): those inside the
// model's folder or the other folders given (links resolved), read whole once, checked, and served
// from memory, so that what Assimp reads is what was checked. A file it may not open is refused
// with a reason, which fails the import; a read after the machine began closing ends the import.
// The model reader installs one in the Assimp importer of every import.
#pragma once

#include <assimp/IOStream.hpp>
#include <assimp/IOSystem.hpp>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ALModelLimits.h"

namespace KQ7 {

class ALModelFile;

class ALModelIOSystem : public Assimp::IOSystem {
 public:
  // Checks a file Assimp opens that no check read yet; false (the file's reason set) refuses it.
  using ReferenceCheck = bool (*)(ALModelFile& file);

  ALModelIOSystem(const std::filesystem::path& model, std::vector<std::filesystem::path> folders,
                  const ALModelLimits& limits, bool (*closing)());

  // The file's bytes, read once per import; null, with the reason, when it lies outside the
  // folders, is no regular file, is larger than modelmaxbytes or would pass the import's bounds of
  // files. A relative name is read from the model's folder. `missing` tells a file not there.
  const std::string* fetch(const std::string& name, std::string& reason, bool* missing = nullptr);
  // The check of the files Assimp opens beside the model that no check fetched (none: refused).
  void checkReferencesWith(ReferenceCheck check) { mReferenceCheck = check; }
  // What the files a check charged come to, shared with the model's check.
  uint64_t& charged() { return mCharged; }
  // The first refusal of a file Assimp asked for (empty: none).
  const std::string& refusal() const { return mRefusal; }
  bool closing() const { return mClosing && mClosing(); }

  bool Exists(const char* file) const override;
  char getOsSeparator() const override { return '/'; }
  Assimp::IOStream* Open(const char* file, const char* mode) override;
  void Close(Assimp::IOStream* stream) override;

 private:
  enum class Place { INSIDE, MISSING, OUTSIDE };
  // Where the file the name stands for lies, and that file, links resolved, when inside.
  Place resolve(const std::string& name, std::filesystem::path& real) const;
  // The file's bytes, read once per import; null with the reason when it may not be read.
  const std::string* read(const std::filesystem::path& real, const std::string& name, std::string& reason);

  std::filesystem::path mModelFolder;
  std::vector<std::filesystem::path> mFolders;
  ALModelLimits mLimits;
  bool (*mClosing)();
  ReferenceCheck mReferenceCheck = nullptr;
  std::map<std::filesystem::path, std::shared_ptr<const std::string>> mFiles;
  uint64_t mCharged = 0;
  uint64_t mBytesRead = 0;
  unsigned int mOpens = 0;
  std::string mRefusal;
};

}  // namespace KQ7
