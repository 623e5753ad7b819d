// The extraction of one Assimp material into plain fields and texture records, with the search
// for the image files the records name (see ALMaterial.h).
#include "ALMaterial.h"

#include <assimp/scene.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>

#include "ALScene.h"
#include "ALStringCleaner.h"
#include "plugin_files.h"

namespace KQ7 {

namespace fs = std::filesystem;

// Reads one Assimp material into the fields that the script writer and the engine material are
// made from. getMatInfo comes first, because the warnings of getColorInfo carry the name it sets.
// getTexturesCount then fills one count per entry of this table, at the same index, and
// getTexturesInfo uses the counts to correct colours and to choose which kinds go to buildData,
// and in which order. buildData looks for each image among the embedded textures first and on disk
// second, where confined decides which files may be used.
const std::array<aiTextureType, 14> ALMaterial::TEXTURE_TYPES = {
    aiTextureType_DIFFUSE,      aiTextureType_SPECULAR,  aiTextureType_AMBIENT,   aiTextureType_AMBIENT_OCCLUSION,
    aiTextureType_EMISSIVE,     aiTextureType_HEIGHT,    aiTextureType_NORMALS,   aiTextureType_DISPLACEMENT,
    aiTextureType_SHININESS,    aiTextureType_OPACITY,   aiTextureType_LIGHTMAP,  aiTextureType_REFLECTION,
    aiTextureType_METALNESS,    aiTextureType_DIFFUSE_ROUGHNESS};

namespace {

// The text after the last "/" or backslash.
std::string fileNamePart(const std::string& ref) {
  // Both separators count, so "C:\art\wood.png" gives "wood.png" on a system that splits paths at
  // "/" alone. A reference ending in a separator gives an empty name, which placeFile tests for.
  const size_t slash = ref.find_last_of("/\\");
  return slash == std::string::npos ? ref : ref.substr(slash + 1);
}

// Compares the text of the paths without touching the disk, so links must be resolved beforehand.
// Against "/m", "/m/tex/a.png" becomes "tex/a.png" and is inside, while "/other/a.png" becomes
// "../other/a.png" and is not. A result of "." is the folder itself.
bool insideFolder(const fs::path& file, const fs::path& folder) {
  const fs::path relative = file.lexically_relative(folder);
  return !relative.empty() && *relative.begin() != ".." && relative != ".";
}

// The regular file the candidate names once links are resolved, when it lies in the model folder
// or where the machine lets plugins read; else empty.
fs::path confined(const fs::path& candidate, const fs::path& modelFolder) {
  std::error_code error;
  // canonical follows links and needs an existing file, so a link in the model folder is judged by
  // its target. The error code form turns a missing file into an empty result instead of an
  // exception.
  const fs::path resolved = fs::canonical(candidate, error);
  if (error || !fs::is_regular_file(resolved, error) || error) return {};
  if (!modelFolder.empty() && insideFolder(resolved, modelFolder)) return resolved;
  return zelm::pathInside(resolved.string()) ? resolved : fs::path();
}

void warn(const std::string& text) {
  if (Ogre::LogManager* logs = Ogre::LogManager::getSingletonPtr())
    if (Ogre::Log* log = logs->getDefaultLog()) log->logMessage(text, Ogre::LML_NORMAL, false);
}

}  // namespace

// Only stores its arguments. The scene and the material are held by plain pointer and read by the
// later steps, so both must outlive those calls.
ALMaterial::ALMaterial(ALScene* scene, aiMaterial* material, bool vertexColour)
    : mAiMaterial(material), mScene(scene), mVertexColour(vertexColour) {}

void ALMaterial::getMatInfo() {
  aiString name;
  const std::string sceneName = mScene->getSceneName();
  // Scene "room" with material "wood" passes "room_wood" to the cleaner; a material without a name
  // passes the scene name alone.
  if (aiGetMaterialString(mAiMaterial, AI_MATKEY_NAME, &name) != AI_SUCCESS || name.length == 0)
    mName = ALStringCleaner::cleanString(sceneName, true, true, true, true);
  else
    mName = ALStringCleaner::cleanString(sceneName + "_" + name.C_Str(), true, true, true, true);
  auto flag = [this](const char* key) {
    int value = 0;
    unsigned int max = 1;
    return aiGetMaterialIntegerArray(mAiMaterial, key, 0, 0, &value, &max) == AI_SUCCESS && value != 0;
  };
  mTwoSided = flag("$mat.twosided");
  mWireframe = flag("$mat.wireframe");
  float value = 0.0f;
  unsigned int max = 1;
  // The two factors multiply to a quarter, so 80 in the model becomes 20. A missing value becomes
  // -1, which writePass reads as a sign to leave out the specular line.
  mShininess = aiGetMaterialFloatArray(mAiMaterial, AI_MATKEY_SHININESS, &value, &max) == AI_SUCCESS
                   ? value * 0.0009765625f * 256.0f
                   : -1.0f;
  // Assimp uses this variable both for the room in the array and for the number of values read, so
  // it is set again before the next call.
  max = 1;
  mOpacity = 1.0f;
  // An opacity of exactly 0 is treated like a missing one and leaves the material opaque.
  if (aiGetMaterialFloatArray(mAiMaterial, AI_MATKEY_OPACITY, &value, &max) == AI_SUCCESS && value != 0.0f)
    mOpacity = value;
  mUseVertexColour = mVertexColour;
}

void ALMaterial::getColorInfo() {
  struct Row {
    const char* key;
    Ogre::ColourValue fallback;
    const char* warning;
    Ogre::ColourValue* colour;
    float whiteBelow;  // red, green and blue all below it give white; 0 for never
  };
  // Takes the transparent colour, which is read for its warning alone and then dropped.
  Ogre::ColourValue unused;
  const Row rows[] = {
      {"$clr.diffuse", Ogre::ColourValue(1, 1, 1, 1), "Warning: No diffuse in ", &mDiffuse, 0.01f},
      {"$clr.specular", Ogre::ColourValue(0, 0, 0, 1), "Warning: No specular in ", &mSpecular, 0.0f},
      {"$clr.ambient", Ogre::ColourValue(1, 1, 1, 1), "Warning: No ambient in ", &mAmbient, 0.1f},
      {"$clr.emissive", Ogre::ColourValue(0, 0, 0, 1), "Warning: No emissive in ", &mEmissive, 0.0f},
      {"$clr.transparent", Ogre::ColourValue(0, 0, 0, 1), "Warning: No transparent in ", &unused, 0.0f},
  };
  for (const Row& row : rows) {
    Ogre::ColourValue& colour = *row.colour;
    // The fallback is stored first, so a failed read leaves it in place and only adds the warning.
    colour = row.fallback;
    aiColor4D read(colour.r, colour.g, colour.b, colour.a);
    if (aiGetMaterialColor(mAiMaterial, row.key, 0, 0, &read) == AI_SUCCESS)
      colour = Ogre::ColourValue(read.r, read.g, read.b, read.a);
    else
      warn(row.warning + mName + " Material.");
    // All three channels must be below the limit. An ambient of 0.05, 0.05, 0.05 turns white with
    // alpha 1, while 0.05, 0.05, 0.2 stays as read.
    if (colour.r < row.whiteBelow && colour.g < row.whiteBelow && colour.b < row.whiteBelow)
      colour = Ogre::ColourValue(1, 1, 1, 1);
  }
  aiString mode;
  // Without this key mAlphaModeSet stays false and the textures decide on transparency instead.
  if (aiGetMaterialString(mAiMaterial, "$mat.gltf.alphaMode", 0, 0, &mode) != AI_SUCCESS) return;
  mAlphaModeSet = true;
  const std::string text = mode.C_Str();
  mAlphaMask = text == "MASK";
  // "MASK" sets both flags, "BLEND" only this one. Another word such as "OPAQUE" sets neither, but
  // still counts as given, so the textures are not consulted.
  mAlphaBlend = mAlphaMask || text == "BLEND";
}

void ALMaterial::getTexturesCount() {
  for (size_t i = 0; i < TEXTURE_TYPES.size(); i++)
    mTextureCounts[i] = static_cast<int>(aiGetMaterialTextureCount(mAiMaterial, TEXTURE_TYPES[i]));
}

int ALMaterial::getTextureCount(aiTextureType type) const {
  for (size_t i = 0; i < TEXTURE_TYPES.size(); i++)
    if (TEXTURE_TYPES[i] == type) return mTextureCounts[i];
  // A type outside the table counts as zero, as do all types before getTexturesCount has run.
  return 0;
}

void ALMaterial::getTexturesInfo() {
  auto has = [this](aiTextureType type) { return getTextureCount(type) > 0; };
  // Runs after getColorInfo, whose results it replaces: a white base leaves the image's colours
  // untinted when the two are multiplied. The alpha read from the model is replaced by 1 as well.
  if (has(aiTextureType_AMBIENT)) mAmbient = Ogre::ColourValue(1, 1, 1, 1);
  if (has(aiTextureType_DIFFUSE)) mDiffuse = Ogre::ColourValue(1, 1, 1, 1);
  if (has(aiTextureType_EMISSIVE)) mEmissive = Ogre::ColourValue(0, 0, 0, 1);
  const bool ambient = has(aiTextureType_AMBIENT), normals = has(aiTextureType_NORMALS);
  const bool height = has(aiTextureType_HEIGHT), occlusion = has(aiTextureType_AMBIENT_OCCLUSION);
  const struct {
    aiTextureType type;
    bool wanted;
  } order[] = {
      {aiTextureType_AMBIENT, true},
      {aiTextureType_DIFFUSE, true},
      {aiTextureType_SPECULAR, true},
      {aiTextureType_NORMALS, true},
      {aiTextureType_HEIGHT, !normals},
      {aiTextureType_DISPLACEMENT, !normals && !height},
      {aiTextureType_SHININESS, !has(aiTextureType_SPECULAR)},
      {aiTextureType_REFLECTION, true},
      {aiTextureType_EMISSIVE, true},
      {aiTextureType_DIFFUSE_ROUGHNESS, true},
      {aiTextureType_METALNESS, !has(aiTextureType_DIFFUSE_ROUGHNESS)},
      {aiTextureType_AMBIENT_OCCLUSION, !ambient},
      {aiTextureType_LIGHTMAP, !ambient && !occlusion},
      {aiTextureType_OPACITY, !ambient && !has(aiTextureType_DIFFUSE)},
  };
  // Records are appended and the list is not emptied first, so this step belongs once in the life
  // of an object.
  for (const auto& row : order)
    if (row.wanted) buildData(getTextureCount(row.type), row.type, mTextures);
}

const aiTexture* ALMaterial::findEmbedded(const aiScene* scene, const std::string& ref) {
  if (!scene || !scene->mTextures) return nullptr;
  if (!ref.empty() && ref[0] == '*') {
    char* end = nullptr;
    const long index = std::strtol(ref.c_str() + 1, &end, 10);
    // "*2" names the third texture. A lone "*", trailing characters as in "*2x", a negative number
    // or one past the end yield null. The texture returned still belongs to the scene.
    if (end == ref.c_str() + 1 || *end != '\0' || index < 0 || index >= static_cast<long>(scene->mNumTextures))
      return nullptr;
    return scene->mTextures[index];
  }
  // Folders are ignored on both sides, so "C:\art\wood.png" finds an embedded "maps/wood.png"; the
  // first match wins.
  const std::string name = fileNamePart(ref);
  for (unsigned int i = 0; i < scene->mNumTextures; i++)
    if (scene->mTextures[i] && fileNamePart(scene->mTextures[i]->mFilename.C_Str()) == name) return scene->mTextures[i];
  return nullptr;
}

// A reference outside the model's reach is not followed: only its file-name part is looked for,
// in the model folder's texture folders and then in the model folder itself.
std::string ALMaterial::placeFile(const std::string& ref) const {
  // Without a model folder a relative reference has nothing to be relative to: the working
  // directory is never asked.
  std::error_code error;
  const std::string modelFolder = mScene->getRessourcePath();
  const fs::path folder = modelFolder.empty() ? fs::path() : fs::canonical(modelFolder, error);
  const fs::path given(ref);
  fs::path found;
  // An absolute reference is tried even without a model folder, since confined can still accept it
  // through the machine's own rule.
  if (given.is_absolute())
    found = confined(given, folder);
  else if (!folder.empty() && !error)
    found = confined(folder / given, folder);
  const std::string part = fileNamePart(ref);
  // The error here still speaks of the model folder, because confined keeps its own. The names "."
  // and ".." would lead to a folder, not an image.
  if (found.empty() && !folder.empty() && !error && !part.empty() && part != "." && part != "..") {
    // The empty last entry stands for the model folder itself, so a file in a texture folder is
    // preferred over one beside the model.
    for (const char* sub : {"texture", "textures", "tex", "maps", ""}) {
      found = confined(folder / sub / part, folder);
      if (!found.empty()) break;
    }
  }
  if (found.empty()) std::cerr << "File not found : " << ref << std::endl;
  return found.generic_string();
}

void ALMaterial::buildData(int count, aiTextureType type, std::vector<ALTextureData>& textures) {
  const aiScene* scene = mScene->getAiScene();
  const bool packed =
      getTextureCount(aiTextureType_METALNESS) > 0 || getTextureCount(aiTextureType_DIFFUSE_ROUGHNESS) > 0;
  for (int i = 0; i < count; i++) {
    ALTextureData record;
    record.mType = type;
    aiString path;
    // Values the model does not give keep what they hold before the call: wrap for the address
    // mode, OP_NOT_GIVEN for the operation. The blend strength is read but not kept.
    float blend = 0.0f;
    aiTextureMapMode modes[2] = {aiTextureMapMode_Wrap, aiTextureMapMode_Wrap};
    aiGetMaterialTexture(mAiMaterial, type, static_cast<unsigned int>(i), &path, &record.mMapping, &record.mUVIndex,
                         &blend, &record.mOp, modes);
    // Only the first direction's mode is kept; the script repeats it for all three.
    record.mMapMode = modes[0];
    int flags = 0;
    unsigned int max = 1;
    const bool flagged =
        aiGetMaterialIntegerArray(mAiMaterial, AI_MATKEY_TEXFLAGS(type, i), &flags, &max) == AI_SUCCESS;
    // Bit 2 asks for the alpha channel to be used and bit 4 for it to be ignored. Only 4 without 2
    // turns it off: 4 gives false, while 0, 6 or no flags at all give true.
    record.mUseAlpha = !(flagged && (flags & 6) == 4);
    const std::string ref = path.C_Str();
    if (const aiTexture* embedded = findEmbedded(scene, ref)) {
      std::string name = embedded->mFilename.C_Str();
      if (name.empty()) {
        // The search ends without a bounds check because the texture came from this very array.
        size_t index = 0;
        while (scene->mTextures[index] != embedded) index++;
        const std::string hint(embedded->achFormatHint, strnlen(embedded->achFormatHint, HINTMAXTEXTURELEN));
        // A nameless texture gets a name from its index: "*3" with the hint "jpg" becomes
        // "texgen_3.jpg". A height other than 0 means raw texels instead of a packed image file,
        // and those are named as png.
        name = "texgen_" + (ref.empty() || ref[0] != '*' ? std::to_string(index) : ref.substr(1)) + "." +
               (embedded->mHeight != 0 ? std::string("png") : hint);
      }
      record.mPath = fs::path(name).generic_string();
      record.mEmbeddedRef = ref;
      record.mEmbedded = true;
    } else {
      record.mPath = placeFile(ref);
      // An image found nowhere makes no record, so the list can be shorter than the counts.
      if (record.mPath.empty()) continue;
    }
    const bool occlusion = type == aiTextureType_LIGHTMAP || type == aiTextureType_AMBIENT_OCCLUSION;
    // The counts only say that the model names such textures; the loop checks that one was really
    // recorded. An occlusion image is therefore kept when the roughness and metalness files were
    // not found.
    if (occlusion && packed) {
      bool inUse = false;
      for (const ALTextureData& other : textures)
        inUse |= other.mType == aiTextureType_METALNESS || other.mType == aiTextureType_DIFFUSE_ROUGHNESS;
      if (inUse) continue;
    }
    textures.push_back(record);
  }
}

}  // namespace KQ7
