// The engine textures of imported materials: embedded images decoded from memory or wrapped as
// raw texels, file images, one texture per name in the import's group, and the names themselves
// (see ALMaterial.h).
#include <assimp/scene.h>

#include <cstring>
#include <filesystem>
#include <iostream>

#include "ALMaterial.h"
#include "ALScene.h"
#include "ALStringCleaner.h"
#include "KQ7Exception.h"
#include "KQ7Scene.h"
#include "KQ7Texture.h"
#include "OgreBridge.h"

namespace KQ7 {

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

// OGRE finds a file of a group by its name in the group's folders, never by an absolute path: the
// folder of every placed file is one of them.
std::string ALMaterial::groupFileName(const ALTextureData& texture) {
  const std::filesystem::path path(texture.mPath);
  return path.has_root_directory() ? path.filename().string() : texture.mPath;
}

STexture* ALMaterial::loadTexture(ALTextureData* texture, std::string name, bool recreate, bool& cubic) {
  if (!texture->mEmbedded) {
    const std::string file = groupFileName(*texture);
    try {
      Ogre::Image probe;
      probe.load(file, mScene->getRessourceGroup());
      if (probe.hasFlag(Ogre::IF_CUBEMAP)) cubic = true;
    } catch (const Ogre::Exception&) {
      // The scene tries the file once more and logs what it finds.
    }
    return createOrRetrieveTexture(name, file, recreate);
  }
  const aiTexture* embedded = findEmbedded(mScene->getAiScene(), texture->mEmbeddedRef);
  if (!embedded || !embedded->pcData) return nullptr;
  try {
    Ogre::Image image;
    if (embedded->mHeight == 0) {
      if (embedded->mWidth == 0) return nullptr;
      std::string hint = std::filesystem::path(texture->mPath).extension().string();
      if (!hint.empty()) hint.erase(0, 1);
      if (hint.empty()) hint = OgreBridge::ImageTypeOfBytes(embedded->pcData, embedded->mWidth);
      Ogre::DataStreamPtr stream(
          new Ogre::MemoryDataStream(texture->mPath, embedded->pcData, embedded->mWidth, false, true));
      image.load(stream, hint);
    } else {
      const Ogre::PixelFormat format = rawTexelFormat(*embedded);
      const unsigned int side = static_cast<unsigned int>(STexture::MAX_SIZE);
      if (format == Ogre::PF_UNKNOWN || embedded->mWidth > side || embedded->mHeight > side || embedded->mWidth == 0)
        return nullptr;
      image.loadDynamicImage(reinterpret_cast<Ogre::uchar*>(embedded->pcData), embedded->mWidth, embedded->mHeight, 1,
                             format, false, 1, 0);
    }
    if (image.hasFlag(Ogre::IF_CUBEMAP)) cubic = true;
    return createOrRetrieveTexture(name, image, recreate);
  } catch (const Ogre::Exception& error) {
    std::cerr << "Texture loading failed! : " << error.what() << std::endl;
  }
  return nullptr;
}

namespace {

// One engine texture per name in the group: asked for first unless the source is new to the
// import, made otherwise. A made wrapper that holds no OGRE texture gives none.
template <typename Source>
STexture* createOrRetrieve(SScene* scene, const std::string& group, const std::string& name, bool recreate,
                           const Source& create) {
  if (!recreate)
    if (STexture* existing = scene->GetTexture(group, name)) return existing;
  STexture* made = nullptr;
  try {
    made = create();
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

}  // namespace

STexture* ALMaterial::createOrRetrieveTexture(std::string name, std::string path, bool recreate) {
  SScene* scene = mScene->getSScene();
  const std::string group = mScene->getRessourceGroup();
  return createOrRetrieve(scene, group, name, recreate,
                          [&] { return scene->CreateTexture(group, name, path, 0, 0); });
}

STexture* ALMaterial::createOrRetrieveTexture(std::string name, Ogre::Image image, bool recreate) {
  SScene* scene = mScene->getSScene();
  const std::string group = mScene->getRessourceGroup();
  return createOrRetrieve(scene, group, name, recreate,
                          [&] { return scene->CreateTexture(group, name, std::move(image)); });
}

}  // namespace KQ7
