// The texture files of a conversion (see ALMaterial.h): each record's image copied, downsized or
// written out of the model into the output tree's "textures" folder. The material script writer
// calls manageTexturePath for every record before it writes the material's block.
#include <assimp/scene.h>

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "ALMaterial.h"
#include "ALScene.h"
#include "ALStringCleaner.h"
#include "KQ7ConversionTools.h"
#include "KQ7Texture.h"
#include "image_limits.h"
#include "plugin_files.h"

namespace KQ7 {

namespace {

namespace fs = std::filesystem;

const char* const CONVERT_NATIVE = "ALSceneLoader::convertFile";
const char* const COPY_FAILED = "File already exist : ";
const char* const OPTIMIZATION_FAILED = "Texture optimization failed! : ";
const char* const FORMAT_ERROR = "File format error : ";

constexpr unsigned int OPTIMIZE_TEXTURES = 0x40;

// The side of the square an optimised texture larger than it becomes: the first level bit's.
unsigned int targetSide(unsigned int flags) {
  const struct {
    unsigned int bit;
    unsigned int side;
  } levels[] = {{0x80, 256}, {0x100, 512}, {0x200, 1024}, {0x400, 2048}, {0x800, 4096}};
  for (const auto& level : levels)
    if (flags & level.bit) return level.side;
  return 1024;
}

// An extension's text without its dot; empty for a name without one (or ending in a dot).
std::string typeHint(const fs::path& name) {
  const std::string extension = name.extension().string();
  return extension.size() > 1 ? extension.substr(1) : std::string();
}

void printError(const char* prefix, const std::string& reason) { std::fprintf(stderr, "%s%s\n", prefix, reason.c_str()); }

bool oversized(const Ogre::Image& image, unsigned int side) { return image.getWidth() > side || image.getHeight() > side; }

// The image made the target square with the bilinear filter; false with the reason when it cannot.
bool toSquare(Ogre::Image& image, unsigned int side, std::string& reason) {
  try {
    image.resize(static_cast<Ogre::ushort>(side), static_cast<Ogre::ushort>(side), Ogre::Image::FILTER_BILINEAR);
  } catch (const Ogre::Exception& error) {
    reason = error.what();
    return false;
  }
  return true;
}

}  // namespace

// A record's source exported once per conversion: a second record of it names the first's file.
void ALMaterial::manageTexturePath(ALTextureData* texture, std::filesystem::path outputDirectory) {
  const std::string source = texture->mEmbedded ? "*embedded*" + texture->mEmbeddedRef : texture->mPath;
  if (const std::string* done = mScene->exportedTexture(source)) {
    texture->mPath = *done;
    texture->mEmbedded = false;
    return;
  }
  std::string name = fs::path(texture->mPath).generic_string();
  const size_t slash = name.rfind('/');
  if (slash != std::string::npos) name.erase(0, slash + 1);
  name = ALStringCleaner::cleanString(name, false, true, true, true);
  const fs::path folder = outputDirectory / "textures";
  const std::string destination =
      texture->mEmbedded ? exportEmbedded(*texture, folder, name) : exportFile(texture->mPath, folder, name);
  if (!destination.empty()) mScene->recordExportedTexture(source, destination);
  texture->mPath = destination;
  texture->mEmbedded = false;
}

std::string ALMaterial::exportFile(const std::string& source, const fs::path& folder, const std::string& name) {
  std::string bytes;
  if (!readFileBytes(source, bytes)) {
    printError(COPY_FAILED, "cannot read " + source);
    mScene->reportWriteFailure((folder / name).generic_string(), "cannot read " + source);
    return "";
  }
  const unsigned int flags = mScene->getFlags();
  if (flags & OPTIMIZE_TEXTURES) {
    const unsigned int side = targetSide(flags);
    Ogre::Image image;
    std::string reason;
    if (!decodeImageFile(bytes, source, CONVERT_NATIVE, image, reason)) {
      printError(OPTIMIZATION_FAILED, reason);
    } else if (oversized(image, side)) {
      const fs::path resized = fs::path(name).replace_extension(ConversionTools::GetValidImageExtension(typeHint(source)));
      const std::string saved = toSquare(image, side, reason) ? saveTexture(image, folder, resized.string(), false, reason) : "";
      if (!saved.empty()) return saved;
      // A texture that could not be made smaller is still given to the material as it is.
      printError(OPTIMIZATION_FAILED, reason);
    }
  }
  return writeTexture(folder, name, bytes, COPY_FAILED);
}

std::string ALMaterial::exportEmbedded(const ALTextureData& texture, const fs::path& folder, std::string name) {
  const aiTexture* embedded = findEmbedded(mScene->getAiScene(), texture.mEmbeddedRef);
  if (!embedded || !embedded->pcData) return "";
  if (typeHint(name).empty()) name = fs::path(name).replace_extension("jpg").string();
  const unsigned int flags = mScene->getFlags();
  const unsigned int side = targetSide(flags);
  const bool optimise = flags & OPTIMIZE_TEXTURES;
  std::string reason;
  if (embedded->mHeight == 0) {
    const std::string bytes(reinterpret_cast<const char*>(embedded->pcData), embedded->mWidth);
    const std::string written = writeTexture(folder, name, bytes, FORMAT_ERROR);
    if (written.empty() || !optimise) return written;
    Ogre::Image image;
    if (!decodeImageFile(bytes, name, CONVERT_NATIVE, image, reason)) {
      printError(OPTIMIZATION_FAILED, reason);
      return written;
    }
    if (!oversized(image, side)) return written;
    // The file written first stays beside a downsized one of another extension.
    const fs::path first = fs::path(written).filename();
    const std::string extension = ConversionTools::GetValidImageExtension(typeHint(name));
    const bool over = typeHint(first) == extension;
    const std::string resized = over ? first.string() : fs::path(name).replace_extension(extension).string();
    const std::string saved = toSquare(image, side, reason) ? saveTexture(image, folder, resized, over, reason) : "";
    if (saved.empty()) printError(OPTIMIZATION_FAILED, reason);
    return saved.empty() ? written : saved;
  }
  const Ogre::PixelFormat format = rawTexelFormat(*embedded);
  if (format == Ogre::PF_UNKNOWN) return "";
  const unsigned int largest = static_cast<unsigned int>(STexture::MAX_SIZE);
  if (embedded->mWidth > largest || embedded->mHeight > largest ||
      !zelm::imageSizeAllowed(CONVERT_NATIVE, embedded->mWidth, embedded->mHeight)) {
    printError(FORMAT_ERROR, "image too large");
    mScene->reportWriteFailure((folder / name).generic_string(), "image too large");
    return "";
  }
  // The image owns a copy of the texels, which the resizing needs; Assimp gives four bytes a
  // texel, as many as the widest format of the table.
  Ogre::Image image(format, embedded->mWidth, embedded->mHeight);
  std::memcpy(image.getData(), embedded->pcData, image.getSize());
  if (optimise && oversized(image, side) && !toSquare(image, side, reason)) {
    printError(FORMAT_ERROR, reason);
    mScene->reportWriteFailure((folder / name).generic_string(), reason);
    return "";
  }
  const fs::path encoded = fs::path(name).replace_extension(ConversionTools::GetValidImageExtension(typeHint(name)));
  const std::string saved = saveTexture(image, folder, encoded.string(), false, reason);
  if (saved.empty()) {
    printError(FORMAT_ERROR, reason);
    mScene->reportWriteFailure((folder / encoded).generic_string(), reason);
  }
  return saved;
}

std::string ALMaterial::writeTexture(const fs::path& folder, const std::string& name, const std::string& bytes,
                                     const char* prefix) {
  const std::string file = mScene->freeTextureFileName(ALStringCleaner::safeFileName(name));
  const std::string destination = (folder / file).generic_string();
  std::string error;
  if (!zelm::writeFileAtomically(destination, bytes, error)) {
    printError(prefix, error);
    mScene->reportWriteFailure(destination, error);
    return "";
  }
  mScene->takeTextureFileName(file);
  return destination;
}

std::string ALMaterial::saveTexture(Ogre::Image& image, const fs::path& folder, const std::string& name, bool overwrite,
                                    std::string& reason) {
  const std::string file = overwrite ? name : mScene->freeTextureFileName(ALStringCleaner::safeFileName(name));
  fs::path destination = folder / file;
  if (!ConversionTools::SaveOgreImage(image, destination)) {
    reason = "cannot save " + destination.generic_string();
    return "";
  }
  mScene->takeTextureFileName(file);
  return destination.generic_string();
}

}  // namespace KQ7
