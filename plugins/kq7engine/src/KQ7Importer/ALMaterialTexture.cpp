// The engine textures of imported materials: embedded images decoded from memory or wrapped as
// raw texels, file images read at their paths, one texture per name in the import's group, and
// the names themselves (see ALMaterial.h).
#include <assimp/scene.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>

#include "ALMaterial.h"
#include "ALScene.h"
#include "ALStringCleaner.h"
#include "KQ7Exception.h"
#include "KQ7Scene.h"
#include "KQ7Texture.h"
#include "OgreBridge.h"
#include "image_limits.h"

namespace KQ7 {

namespace {

const char* const LOAD_NATIVE = "ALSceneLoader::loadFile";

}  // namespace

// Raw texel layouts Assimp names, each at most four bytes a pixel: Assimp gives four per texel.
// Its texels of four channels hold blue, green, red and alpha in this order in memory, whichever
// order the hint names them in.
Ogre::PixelFormat ALMaterial::rawTexelFormat(const aiTexture& texture) {
  const struct {
    const char* hint;
    Ogre::PixelFormat format;
  } rows[] = {
      {"argb8888", Ogre::PF_BYTE_BGRA}, {"rgba8888", Ogre::PF_BYTE_BGRA}, {"rgb888", Ogre::PF_R8G8B8},
      {"bgr888", Ogre::PF_B8G8R8},      {"rgba5650", Ogre::PF_R5G6B5},
  };
  const std::string hint(texture.achFormatHint, strnlen(texture.achFormatHint, HINTMAXTEXTURELEN));
  for (const auto& row : rows)
    if (hint == row.hint) return row.format;
  return Ogre::PF_UNKNOWN;
}

std::string ALMaterial::unitWord(aiTextureType type) {
  switch (type) {
    case aiTextureType_DIFFUSE: return "Diffuse";
    case aiTextureType_AMBIENT:
    case aiTextureType_AMBIENT_OCCLUSION: return "Ambient";
    case aiTextureType_LIGHTMAP: return "Lightmap";
    case aiTextureType_EMISSIVE: return "Emissive";
    case aiTextureType_SPECULAR: return "Specular";
    case aiTextureType_HEIGHT: return "Height";
    case aiTextureType_NORMALS: return "Normal";
    case aiTextureType_DISPLACEMENT: return "Normal_ddn";
    case aiTextureType_METALNESS: return "Metallic";
    case aiTextureType_DIFFUSE_ROUGHNESS: return "Roughness";
    case aiTextureType_OPACITY: return "Opacity";
    case aiTextureType_REFLECTION: return "Reflection";
    case aiTextureType_SHININESS: return "Shininess";
    default: return "";
  }
}

std::string ALMaterial::getTextureName(ALTextureData texture, bool prefixed, bool& created) {
  std::string ref = mScene->getTextureRef(texture.mPath);
  if (ref.empty()) {
    ref = ALStringCleaner::cleanString(mName, true, true, true, true);
    mScene->addTextureRef(ref, texture.mPath);
    created = true;
  }
  const std::string word = unitWord(texture.mType);
  if (word.empty()) return ref;
  return prefixed ? word + "_" + ref : word;
}

bool ALMaterial::readFileBytes(const std::string& path, std::string& bytes) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return false;
  std::ifstream in(path, std::ios::binary);
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

bool ALMaterial::decodeImageFile(const std::string& bytes, const std::string& name, const char* native,
                                 Ogre::Image& image, std::string& reason) {
  int width = 0, height = 0;
  if (OgreBridge::ImageFileSize(bytes, width, height) && !zelm::imageSizeAllowed(native, width, height)) {
    reason = "image too large";
    return false;
  }
  try {
    OgreBridge::DecodeImageFile(bytes, name, image);
  } catch (const Ogre::Exception& error) {
    reason = error.what();
    return false;
  }
  return true;
}

bool ALMaterial::readImage(const ALTextureData& texture, Ogre::Image& image) const {
  std::string reason;
  if (!texture.mEmbedded) {
    std::string bytes;
    if (!readFileBytes(texture.mPath, bytes)) return false;
    if (!decodeImageFile(bytes, texture.mPath, LOAD_NATIVE, image, reason))
      OGRE_EXCEPT(Ogre::Exception::ERR_INVALIDPARAMS, reason, "ALMaterial::readImage");
    return true;
  }
  const aiTexture* embedded = findEmbedded(mScene->getAiScene(), texture.mEmbeddedRef);
  if (!embedded || !embedded->pcData) return false;
  if (embedded->mHeight == 0) {
    if (embedded->mWidth == 0) return false;
    const std::string bytes(reinterpret_cast<const char*>(embedded->pcData), embedded->mWidth);
    // A name without a type to decode by takes the type the bytes show.
    std::string hint = std::filesystem::path(texture.mPath).extension().string();
    if (!hint.empty()) hint.erase(0, 1);
    if (hint.empty()) hint = OgreBridge::ImageTypeOfBytes(bytes.data(), bytes.size());
    if (!decodeImageFile(bytes, "embedded." + hint, LOAD_NATIVE, image, reason))
      OGRE_EXCEPT(Ogre::Exception::ERR_INVALIDPARAMS, reason, "ALMaterial::readImage");
    return true;
  }
  const Ogre::PixelFormat format = rawTexelFormat(*embedded);
  const unsigned int side = static_cast<unsigned int>(STexture::MAX_SIZE);
  if (format == Ogre::PF_UNKNOWN || embedded->mWidth > side || embedded->mHeight > side || embedded->mWidth == 0)
    return false;
  image.loadDynamicImage(reinterpret_cast<Ogre::uchar*>(embedded->pcData), embedded->mWidth, embedded->mHeight, 1,
                         format, false, 1, 0);
  return true;
}

STexture* ALMaterial::loadTexture(ALTextureData* texture, std::string name, bool recreate, bool& cubic) {
  try {
    Ogre::Image image;
    if (!readImage(*texture, image)) return nullptr;
    if (image.hasFlag(Ogre::IF_CUBEMAP)) cubic = true;
    return createOrRetrieveTexture(name, image, recreate);
  } catch (const Ogre::Exception& error) {
    std::cerr << "Texture loading failed! : " << error.what() << std::endl;
  }
  return nullptr;
}

// One engine texture per name in the group: asked for first unless the source is new to the
// import, made otherwise. A made wrapper that holds no OGRE texture gives none.
STexture* ALMaterial::createOrRetrieveTexture(std::string name, Ogre::Image image, bool recreate) {
  SScene* scene = mScene->getSScene();
  const std::string group = mScene->getRessourceGroup();
  if (!recreate)
    if (STexture* existing = scene->GetTexture(group, name)) return existing;
  STexture* made = nullptr;
  try {
    made = scene->CreateTexture(group, name, std::move(image));
  } catch (const SException&) {
    made = nullptr;
  }
  if (made && !made->getOgreTexturePointer()) {
    scene->DeleteTexture(made);
    return nullptr;
  }
  if (!made && recreate) return scene->GetTexture(group, name);
  return made;
}

}  // namespace KQ7
