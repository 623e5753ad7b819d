// The importer's worker for one Assimp material (KQ7::ALMaterial): its settings and ordered texture
// records read from Assimp, then the engine material made from them in the target scene. The
// imported scene runs one per material of the model; the material script writer reads the fields.
#pragma once

#include "KQ7Prerequisites.h"

#include <assimp/material.h>

#include <array>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

struct aiScene;
struct aiTexture;

namespace KQ7 {

class ALScene;
class SPass;
class SMaterial;
class STexture;

// One texture of a material: where its image lies (a file, or a texture embedded in the model
// file) and how the material applies it.
struct ALTextureData {
  // Marks an operation the model leaves out: neither Assimp's multiply nor its add.
  static constexpr aiTextureOp OP_NOT_GIVEN = _aiTextureOp_Force32Bit;

  std::string mPath;
  std::string mEmbeddedRef;
  bool mEmbedded = false;
  aiTextureType mType = aiTextureType_NONE;
  aiTextureMapping mMapping = aiTextureMapping_UV;
  unsigned int mUVIndex = 0;
  bool mUseAlpha = false;
  aiTextureOp mOp = OP_NOT_GIVEN;
  aiTextureMapMode mMapMode = aiTextureMapMode_Wrap;
};

class ALMaterial {
 public:
  // The fourteen texture types a material may carry, in the order of the counts.
  static const std::array<aiTextureType, 14> TEXTURE_TYPES;

  ALMaterial(ALScene* scene, aiMaterial* material, bool vertexColour);

  // The extraction, always in this order: the texture list needs the counts, and its colour
  // overrides come after the colours.
  void getMatInfo();
  void getColorInfo();
  void getTexturesCount();
  void getTexturesInfo();
  void buildData(int count, aiTextureType type, std::vector<ALTextureData>& textures);

  // The engine material of this name: the existing one unchanged, else a new one set up from the
  // fields; null when the scene refuses to create it.
  SMaterial* load();

  // Exports the textures into the output tree and appends the material's script block to
  // `script`; the material's name.
  std::string convert(const std::filesystem::path& outputDirectory, std::string& script);
  void writeOgreScript(std::ostream& out);
  void writeTechnique(std::ostream& out);
  void writePass(std::ostream& out);
  void writeTextureUnit(std::ostream& out);
  // Gives the record's image a file in the output tree's "textures" folder (copied, downsized to
  // the target square when asked, or written out of the model) and makes the record name it;
  // empty when nothing could be written.
  void manageTexturePath(ALTextureData* texture, std::filesystem::path outputDirectory);

  // The engine texture of a record, from the embedded image or the file; `cubic` set when the
  // image is a cube map. Null when no texture could be made.
  STexture* loadTexture(ALTextureData* texture, std::string name, bool recreate, bool& cubic);
  STexture* createOrRetrieveTexture(std::string name, Ogre::Image image, bool recreate);
  // The record's image, decoded from the embedded bytes or texels or from the file the record
  // names (read at its path: another model's image of the same name may be in the group). False
  // when there is none to decode; OGRE's exception for bytes that do not decode.
  bool readImage(const ALTextureData& texture, Ogre::Image& image) const;

  // The importer's reading of image files: the bytes of a regular file, and the image they hold,
  // decoded by the type of `name`'s extension; false with the reason for bytes that do not
  // decode or declare a picture beyond the machine's image limit (logged as `native`'s).
  static bool readFileBytes(const std::string& path, std::string& bytes);
  static bool decodeImageFile(const std::string& bytes, const std::string& name, const char* native,
                              Ogre::Image& image, std::string& reason);

  // The unit name word of the record's kind, and with `prefixed` that word, "_" and the name the
  // imported scene records for the record's source (recorded now, `created` set, when it is new).
  std::string getTextureName(ALTextureData texture, bool prefixed, bool& created);
  // The unit name word of a texture type; empty for a type without one.
  static std::string unitWord(aiTextureType type);

  // The embedded texture a reference names ("*" and an index, else the first whose file-name part
  // is the reference's), or null.
  static const aiTexture* findEmbedded(const aiScene* scene, const std::string& ref);
  // The pixel format of an embedded texture's raw texels by its format hint; PF_UNKNOWN for a
  // hint outside the known layouts.
  static Ogre::PixelFormat rawTexelFormat(const aiTexture& texture);

  std::string getName() const { return mName; }
  const std::vector<ALTextureData>& getTextures() const { return mTextures; }
  Ogre::ColourValue getDiffuse() const { return mDiffuse; }
  Ogre::ColourValue getSpecular() const { return mSpecular; }
  Ogre::ColourValue getAmbient() const { return mAmbient; }
  Ogre::ColourValue getEmissive() const { return mEmissive; }
  float getOpacity() const { return mOpacity; }
  float getShininess() const { return mShininess; }
  bool isTwoSided() const { return mTwoSided; }
  bool isWireframe() const { return mWireframe; }
  bool usesVertexColour() const { return mUseVertexColour; }
  bool isAlphaMask() const { return mAlphaMask; }
  bool isAlphaBlend() const { return mAlphaBlend; }
  bool isAlphaModeSet() const { return mAlphaModeSet; }
  int getTextureCount(aiTextureType type) const;

 private:
  // The image file a file reference names, inside the model's reach; empty when found nowhere.
  std::string placeFile(const std::string& ref) const;
  bool texturesBringTransparency() const;
  // The same scan over the exported files, ".bmp" files passed over.
  bool scriptTransparency() const;
  void setUpPass(SPass* pass);
  // The exported file of a source file or of an embedded texture, named after `name`; empty
  // (reported) when none could be written.
  std::string exportFile(const std::string& source, const std::filesystem::path& folder, const std::string& name);
  std::string exportEmbedded(const ALTextureData& texture, const std::filesystem::path& folder, std::string name);
  // Writes bytes, or saves an image, under the first free name for `name` in `folder` (the name
  // itself with `overwrite`); the path written, empty when nothing was.
  std::string writeTexture(const std::filesystem::path& folder, const std::string& name, const std::string& bytes,
                           const char* prefix);
  std::string saveTexture(Ogre::Image& image, const std::filesystem::path& folder, const std::string& name,
                          bool overwrite, std::string& reason);
  void addTextureUnit(SPass* pass, ALTextureData& texture, unsigned int& unit, bool& recreate);
  // Registers a confined folder as a location of the import's group once.
  void addLocation(const std::string& folder) const;

  Ogre::ColourValue mDiffuse;
  Ogre::ColourValue mSpecular;
  Ogre::ColourValue mAmbient;
  Ogre::ColourValue mEmissive;
  aiMaterial* mAiMaterial;
  ALScene* mScene;
  bool mVertexColour;
  bool mAlphaMask = false;
  bool mAlphaBlend = false;
  bool mAlphaModeSet = false;
  std::vector<ALTextureData> mTextures;
  std::array<int, 14> mTextureCounts{};
  std::string mName;
  float mOpacity = 0.0f;
  float mShininess = 0.0f;
  bool mTwoSided = false;
  bool mWireframe = false;
  bool mUseVertexColour = false;
};

}  // namespace KQ7
