// The live load of one imported material: the engine material made in the target scene, every
// pass set up from the extracted fields, one texture unit per usable texture (see ALMaterial.h).
#include <filesystem>

#include "ALMaterial.h"
#include "ALScene.h"
#include "KQ7Exception.h"
#include "KQ7Material.h"
#include "KQ7Scene.h"
#include "KQ7Texture.h"

namespace KQ7 {

namespace {

// Opacity scales the alpha a colour already has instead of replacing it: alpha 0.5 under opacity
// 0.5 gives 0.25. The colour comes by value, so the material's own fields stay as extracted and a
// further pass starts from the same numbers.
Ogre::ColourValue withOpacity(Ogre::ColourValue colour, float opacity) {
  colour.a *= opacity;
  return colour;
}

Ogre::TextureAddressingMode addressing(aiTextureMapMode mode) {
  switch (mode) {
    case aiTextureMapMode_Clamp: return Ogre::TAM_CLAMP;
    case aiTextureMapMode_Mirror: return Ogre::TAM_MIRROR;
    case aiTextureMapMode_Decal: return Ogre::TAM_BORDER;
    default: return Ogre::TAM_WRAP;
  }
}

// An explicit Multiply or Add on the texture wins over its type, so an emissive map marked
// Multiply modulates; any other operation leaves the choice to the type.
Ogre::LayerBlendOperation colourOperation(const ALTextureData& texture) {
  if (texture.mOp == aiTextureOp_Multiply) return Ogre::LBO_MODULATE;
  if (texture.mOp == aiTextureOp_Add) return Ogre::LBO_ADD;
  switch (texture.mType) {
    case aiTextureType_METALNESS:
    case aiTextureType_DIFFUSE_ROUGHNESS:
    case aiTextureType_EMISSIVE: return Ogre::LBO_ADD;
    case aiTextureType_OPACITY: return Ogre::LBO_ALPHA_BLEND;
    default: return Ogre::LBO_MODULATE;
  }
}

// Height and shininess maps feed no unit of a live pass.
bool hasLiveUnit(aiTextureType type) {
  return type != aiTextureType_HEIGHT && type != aiTextureType_SHININESS && !ALMaterial::unitWord(type).empty();
}

}  // namespace

// Folders match by exact text against the archive names, so a folder must be passed in the same
// spelling to be recognised as already there.
void ALMaterial::addLocation(const std::string& folder) const {
  const std::string group = mScene->getRessourceGroup();
  try {
    Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
    for (const auto& location : groups.getResourceLocationList(group))
      if (location.archive && location.archive->getName() == folder) return;
    groups.addResourceLocation(folder, "FileSystem", group, false, true);
  } catch (const Ogre::Exception&) {
    // A group OGRE does not know, or a folder it cannot open: the textures there stay unfound.
  }
}

// A material the group already holds under mName is returned as it is, with no pass set up again.
// Null means the scene could not create one.
SMaterial* ALMaterial::load() {
  getMatInfo();
  getColorInfo();
  getTexturesCount();
  getTexturesInfo();
  SScene* scene = mScene->getSScene();
  const std::string group = mScene->getRessourceGroup();
  if (SMaterial* existing = scene->GetMaterial(group, mName, true)) return existing;
  SMaterial* material = nullptr;
  try {
    material = scene->CreateMaterial(group, mName, false);
  } catch (const SException&) {
    return nullptr;
  }
  // With an error code, canonical reports a missing folder instead of throwing, and the load goes
  // on without that location.
  std::error_code error;
  const std::filesystem::path folder = std::filesystem::canonical(mScene->getRessourcePath(), error);
  if (!error && !mScene->getRessourcePath().empty()) addLocation(folder.generic_string());
  for (int t = 0; t < material->GetNumTechniques(); t++) {
    STechnique* technique = material->GetTechnique(static_cast<unsigned int>(t));
    if (!technique) continue;
    for (int p = 0; p < technique->GetNumPasses(); p++)
      if (SPass* pass = technique->GetPass(static_cast<unsigned int>(p))) setUpPass(pass);
  }
  return material;
}

// A stated alpha mode settles the answer without reading any image. Otherwise an opacity map
// counts by its mere presence, while a diffuse map needs both alpha in its image and mUseAlpha.
bool ALMaterial::texturesBringTransparency() const {
  if (mAlphaModeSet) return mAlphaBlend;
  bool transparent = false;
  for (const ALTextureData& texture : mTextures) {
    if (texture.mType == aiTextureType_OPACITY) {
      transparent = true;
    } else if (texture.mType == aiTextureType_DIFFUSE) {
      // Embedded images are looked at too, and a file image at its own path.
      try {
        if (!texture.mEmbedded) addLocation(std::filesystem::path(texture.mPath).parent_path().generic_string());
        Ogre::Image image;
        // readImage returns false for a file it cannot read and throws for one it cannot decode;
        // either way the answer found so far stands.
        if (readImage(texture, image)) transparent = image.getHasAlpha() && texture.mUseAlpha;
      } catch (const Ogre::Exception&) {
        // An image that does not load says nothing about transparency.
      }
    }
  }
  return transparent;
}

void ALMaterial::setUpPass(SPass* pass) {
  if (mWireframe) {
    pass->SetPolygonMode(SPass::PM_POINTS);
    pass->SetPointSize(1.5f);
  }
  // With vertex colours, mOpacity reaches the pass only through the emissive and specular colours.
  if (mUseVertexColour) {
    pass->SetUseVertexColor(true);
  } else {
    pass->SetAmbientColor(withOpacity(mAmbient, mOpacity));
    pass->SetDiffuseColor(withOpacity(mDiffuse, mOpacity));
  }
  pass->SetSelfIlluminationColor(withOpacity(mEmissive, mOpacity));
  // A negative shininess falls back to 2; zero is kept.
  pass->SetShininess(mShininess >= 0.0f ? mShininess : 2.0f);
  pass->SetSpecularColor(withOpacity(mSpecular, mOpacity));

  // The mask cancels only the blending that textures ask for; an opacity below 1 blends a masked
  // material too, and spares decoding the images here. At source alpha 0.25 a pixel takes a
  // quarter of the new colour and three quarters of what is behind.
  if (mOpacity < 1.0f || (texturesBringTransparency() && !mAlphaMask)) {
    pass->SetSceneBlending(SPass::SBF_SOURCE_ALPHA, SPass::SBF_ONE_MINUS_SOURCE_ALPHA, SPass::SBF_SOURCE_ALPHA,
                           SPass::SBF_ONE_MINUS_SOURCE_ALPHA);
    // A blended surface that wrote depth would hide whatever is drawn behind it later.
    pass->SetDepthWriteEnabled(false);
  }
  // Alpha 129 passes and 128 is rejected.
  if (mAlphaMask) pass->SetAlphaRejection(SPass::CMPF_GREATER, 128, false);

  unsigned int unit = 0;
  // Shared by the whole loop: getTextureName only ever sets it to true, so from the first new ref
  // on, textures are created before an existing one is looked up.
  bool recreate = false;
  for (ALTextureData& texture : mTextures) {
    try {
      addTextureUnit(pass, texture, unit, recreate);
    } catch (const std::exception&) {
      // That texture is left out; the next one takes the same unit.
    }
  }
  // Sorting waits for the loop's end because addTextureUnit finds each unit state by the index it
  // has just filled.
  pass->OrderTexturesUnitsByType();
  pass->BuildShader(true);
}

void ALMaterial::addTextureUnit(SPass* pass, ALTextureData& texture, unsigned int& unit, bool& recreate) {
  // For a diffuse map with ref "wood" the texture is named "Diffuse_wood" and its unit "Diffuse".
  const std::string textureName = getTextureName(texture, true, recreate);
  bool unused = false;
  const std::string unitName = getTextureName(texture, false, unused);
  if (!texture.mEmbedded && std::filesystem::path(texture.mPath).has_root_directory())
    addLocation(std::filesystem::path(texture.mPath).parent_path().generic_string());
  // Tested after the naming, so a height map still registers its ref and folder.
  if (!hasLiveUnit(texture.mType)) return;
  bool cubic = false;
  STexture* engineTexture = loadTexture(&texture, textureName, recreate, cubic);
  if (!engineTexture) return;
  pass->SetTexture(unit, engineTexture, unitName);
  Ogre::TextureUnitState* state = pass->GetOgrePassPointer()->getTextureUnitState(static_cast<unsigned short>(unit));
  state->setTextureCoordSet(texture.mUVIndex);
  const bool reflection = texture.mType == aiTextureType_REFLECTION;
  if (reflection && cubic) engineTexture->getOgreTexturePointer()->setTextureType(Ogre::TEX_TYPE_CUBE_MAP);
  const Ogre::TextureAddressingMode mode = addressing(texture.mMapMode);
  state->_getLocalSampler()->setAddressingMode(mode, mode, mode);
  state->setColourOperation(colourOperation(texture));
  if (reflection)
    state->setEnvironmentMap(true, cubic ? Ogre::TextureUnitState::ENV_REFLECTION : Ogre::TextureUnitState::ENV_PLANAR);
  // Reached only once the unit is filled, so of three textures whose second cannot be read, the
  // others take units 0 and 1.
  unit++;
}

}  // namespace KQ7
