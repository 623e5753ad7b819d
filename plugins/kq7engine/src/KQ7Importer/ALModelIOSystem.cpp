// The confined file system of an import (see ALModelIOSystem.h).
#include "ALModelIOSystem.h"

#include "ALModelFile.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <system_error>
#include <utility>

namespace KQ7 {

namespace fs = std::filesystem;

namespace {

// A model and what it names are a handful of files that Assimp opens a few times each; more are a
// file naming itself or others over and over.
constexpr size_t MAX_FILES = 64;
constexpr unsigned int MAX_OPENS = 4096;

// Thrown into Assimp's reader, which ends the import with it as the error.
class Closing : public std::runtime_error {
 public:
  Closing() : std::runtime_error("the machine is closing") {}
};

// A checked file read from memory; Assimp's readers only read.
class ALModelStream : public Assimp::IOStream {
 public:
  ALModelStream(std::shared_ptr<const std::string> bytes, const ALModelIOSystem& files)
      : mBytes(std::move(bytes)), mFiles(files) {}

  size_t Read(void* buffer, size_t size, size_t count) override {
    if (mFiles.closing()) throw Closing();
    if (size == 0 || count == 0) return 0;
    const size_t items = std::min(count, (mBytes->size() - mAt) / size);
    memcpy(buffer, mBytes->data() + mAt, items * size);
    mAt += items * size;
    return items;
  }
  size_t Write(const void*, size_t, size_t) override { return 0; }
  aiReturn Seek(size_t offset, aiOrigin origin) override {
    if (mFiles.closing()) throw Closing();
    size_t base = origin == aiOrigin_SET ? 0 : origin == aiOrigin_END ? mBytes->size() : mAt;
    // A step back comes as a wrapped size_t, as fseek takes it.
    const auto step = static_cast<ptrdiff_t>(offset);
    if (origin == aiOrigin_END && step > 0) return aiReturn_FAILURE;
    if (step < 0 ? static_cast<size_t>(-step) > base : static_cast<size_t>(step) > mBytes->size() - base)
      return aiReturn_FAILURE;
    mAt = base + step;
    return aiReturn_SUCCESS;
  }
  size_t Tell() const override { return mAt; }
  size_t FileSize() const override { return mBytes->size(); }
  void Flush() override {}

 private:
  std::shared_ptr<const std::string> mBytes;
  const ALModelIOSystem& mFiles;
  size_t mAt = 0;
};

bool isInside(const fs::path& path, const fs::path& folder) {
  const auto [end, unused] = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
  return end == folder.end();
}

}  // namespace

ALModelIOSystem::ALModelIOSystem(const fs::path& model, std::vector<fs::path> folders, const ALModelLimits& limits,
                                 bool (*closing)())
    : mModelFolder(fs::absolute(model).parent_path()), mLimits(limits), mClosing(closing) {
  folders.insert(folders.begin(), mModelFolder);
  for (const fs::path& folder : folders) {
    std::error_code error;
    fs::path real = fs::canonical(folder, error);
    if (!error) mFolders.push_back(std::move(real));
  }
}

ALModelIOSystem::Place ALModelIOSystem::resolve(const std::string& name, fs::path& real) const {
  const fs::path given = fs::path(name).is_absolute() ? fs::path(name) : mModelFolder / name;
  std::error_code error;
  real = fs::canonical(given, error);
  if (error) return Place::MISSING;
  for (const fs::path& folder : mFolders)
    if (isInside(real, folder)) return Place::INSIDE;
  return Place::OUTSIDE;
}

const std::string* ALModelIOSystem::read(const fs::path& real, const std::string& name, std::string& reason) {
  auto found = mFiles.find(real);
  if (found != mFiles.end()) return found->second.get();
  std::error_code error;
  if (!fs::is_regular_file(real, error)) {
    reason = name + " is not a file";
    return nullptr;
  }
  const uintmax_t size = fs::file_size(real, error);
  if (error || size > mLimits.maxBytes - std::min<uint64_t>(mBytesRead, mLimits.maxBytes)) {
    reason = name + " is larger than modelmaxbytes (" + std::to_string(mLimits.maxBytes) + " bytes) allows";
    return nullptr;
  }
  if (mFiles.size() >= MAX_FILES) {
    reason = "it names more than " + std::to_string(MAX_FILES) + " files";
    return nullptr;
  }
  auto bytes = std::make_shared<std::string>(static_cast<size_t>(size), '\0');
  std::ifstream in(real, std::ios::binary);
  if (!in.read(bytes->data(), static_cast<std::streamsize>(size)) || in.peek() != std::char_traits<char>::eof()) {
    reason = name + " could not be read whole";
    return nullptr;
  }
  mBytesRead += size;
  return (mFiles[real] = std::move(bytes)).get();
}

const std::string* ALModelIOSystem::fetch(const std::string& name, std::string& reason, bool* missing) {
  fs::path real;
  switch (resolve(name, real)) {
    case Place::MISSING:
      if (missing) *missing = true;
      reason = "it names " + name + ", which is not there";
      return nullptr;
    case Place::OUTSIDE:
      reason = "it names " + name + ", outside the model's folder";
      return nullptr;
    case Place::INSIDE:
      break;
  }
  return read(real, name, reason);
}

bool ALModelIOSystem::Exists(const char* file) const {
  fs::path real;
  std::error_code error;
  return file && resolve(file, real) == Place::INSIDE && fs::is_regular_file(real, error);
}

Assimp::IOStream* ALModelIOSystem::Open(const char* file, const char* mode) {
  if (!file || !mode) return nullptr;
  const std::string name = file;
  fs::path real;
  const Place place = resolve(name, real);
  // A file that is not there is the reader's business (a missing material library is no fault);
  // one it may not have ends the import.
  if (place == Place::MISSING) return nullptr;
  std::string reason;
  if (strchr(mode, 'w') || strchr(mode, 'a') || strchr(mode, '+')) {
    reason = "it would write " + name;
  } else if (++mOpens > MAX_OPENS) {
    reason = "it opens files more than " + std::to_string(MAX_OPENS) + " times";
  } else if (place == Place::OUTSIDE) {
    reason = "it names " + name + ", outside the model's folder";
  } else {
    const bool known = mFiles.count(real) != 0;
    const std::string* bytes = read(real, name, reason);
    // A file no check has seen is checked as what the model's format opens beside the model.
    if (bytes && !known) {
      if (!mReferenceCheck) reason = "it names " + name + ", which its format does not read";
      ALModelFile reference(name, *bytes, mLimits, mCharged, this);
      if (mReferenceCheck && !mReferenceCheck(reference)) reason = reference.reason();
      if (!mReferenceCheck || !reference.reason().empty()) {
        mFiles.erase(real);
        bytes = nullptr;
      }
    }
    if (bytes) return new ALModelStream(mFiles[real], *this);
  }
  if (mRefusal.empty()) mRefusal = reason;
  return nullptr;
}

void ALModelIOSystem::Close(Assimp::IOStream* stream) { delete stream; }

}  // namespace KQ7
