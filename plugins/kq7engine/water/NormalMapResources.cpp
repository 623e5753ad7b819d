// The GPU normal map's resources as the FFT and Perlin noises make them, in the group "Hydrax":
// 16-bit height textures, a material of one unlit pass and the two generated programs.
#include "NormalMapResources.h"

#include <OgreHardwarePixelBuffer.h>
#include <OgreMaterialManager.h>
#include <OgrePass.h>
#include <OgreTechnique.h>
#include <OgreTextureManager.h>

#include <algorithm>

#include "GPUNormalMapManager.h"
#include "Hydrax.h"
#include "HydraxLog.h"
#include "OgreBridge.h"

namespace Hydrax {
namespace Noise {

namespace {

const char* const kGroup = "Hydrax";
const char* const kMaterialName = "_Hydrax_GPU_Normal_Map_Material";
const char* const kProgramNames[2] = {"_Hydrax_GPU_Normal_Map_VP", "_Hydrax_GPU_Normal_Map_FP"};
// Zero height sits at the middle of the 16-bit range, so a texture filled with this value is flat.
const uint16_t kMiddle = 32768;

// A function-local static is built on first use, so the suffix can be set at any time, even during
// static initialisation. All noises share it.
std::string& fragmentSuffix() {
  static std::string suffix;
  return suffix;
}

// 16-bit luminance where the render system takes it for dynamic textures; a 16-bit float red
// channel holds the same normalised values elsewhere.
Ogre::PixelFormat heightFormat() {
  Ogre::TextureManager& textures = Ogre::TextureManager::getSingleton();
  if (textures.isFormatSupported(Ogre::TEX_TYPE_2D, Ogre::PF_L16, Ogre::TU_DYNAMIC_WRITE_ONLY)) return Ogre::PF_L16;
  return Ogre::PF_FLOAT16_R;
}

// Null stands for a missing material, technique or pass alike, so a caller needs one test only.
Ogre::Pass* firstPass(const Ogre::MaterialPtr& material) {
  if (!material || material->getNumTechniques() == 0) return nullptr;
  Ogre::Technique* technique = material->getTechnique(0);
  return technique->getNumPasses() ? technique->getPass(0) : nullptr;
}

// Locks the whole buffer with discard and has the writer fill it through the locked box's pitch:
// in place when it holds 16-bit luminance, else into one 16-bit copy converted to the box's format.
void write(const Ogre::TexturePtr& texture, int side, const NormalMapResources::TexelWriter& writeTexels) {
  Ogre::HardwarePixelBufferSharedPtr buffer = texture->getBuffer(0, 0);
  // Discard gives up the old contents, so the writer has to set every texel of the side x side
  // square, not only the changed ones.
  const Ogre::PixelBox& locked = buffer->lock(Ogre::Box(0, 0, side, side), Ogre::HardwareBuffer::HBL_DISCARD);
  if (locked.format == Ogre::PF_L16) {
    // OGRE counts rowPitch in pixels, not bytes, which matches the arithmetic on a 16-bit pointer.
    // With side 128 and pitch 192, row 1 starts at texel 192.
    writeTexels(static_cast<uint16_t*>(static_cast<void*>(locked.getTopLeftFrontPixelPtr())), locked.rowPitch);
  } else {
    // The copy is tightly packed, so its pitch is the side; the conversion then steps through the
    // locked box by that box's own pitch.
    std::vector<uint16_t> texels(static_cast<size_t>(side) * side);
    writeTexels(texels.data(), side);
    Ogre::PixelUtil::bulkPixelConversion(Ogre::PixelBox(side, side, 1, Ogre::PF_L16, texels.data()), locked);
  }
  buffer->unlock();
}

// A sampler's place in the layout is its texture unit: for Perlin, uNoise0 reads unit 0 and
// uNoise1 unit 1. The texture names must therefore be listed in the same order.
void setSamplers(Ogre::Pass* pass, const std::vector<std::string>& samplers) {
  Ogre::GpuProgramParametersSharedPtr fp = pass->getFragmentProgramParameters();
  for (size_t unit = 0; unit < samplers.size(); unit++) fp->setNamedConstant(samplers[unit], static_cast<int>(unit));
}

}  // namespace

NormalMapResources::NormalMapResources(const std::string& noiseName)
    : mNoiseName(noiseName), mIncompleteLogged(false) {}

void NormalMapResources::_setFragmentSuffix(const std::string& suffix) { fragmentSuffix() = suffix; }

bool NormalMapResources::create(GPUNormalMapManager* manager, const Layout& layout, const Constants& constants) {
  // Each creation gets its own single log line, even if an earlier one has already reported a
  // problem.
  mIncompleteLogged = false;
  // The programs are made by the water object's material manager.
  if (!manager || !manager->getHydrax()) {
    _incomplete();
    return false;
  }
  Ogre::TextureManager& textures = Ogre::TextureManager::getSingleton();
  const Ogre::PixelFormat format = heightFormat();
  const int side = layout.Side;
  // Fills the visible texels of each row and leaves any padding up to the pitch alone.
  const TexelWriter flat = [side](uint16_t* texels, size_t rowPitch) {
    for (int row = 0; row < side; row++) std::fill_n(texels + row * rowPitch, side, kMiddle);
  };
  // Kept apart from the manager until the programs exist, so that a failure can remove them
  // without touching the manager.
  std::vector<Ogre::TexturePtr> made;
  for (const std::string& name : layout.Textures) {
    made.push_back(textures.createManual(name, kGroup, Ogre::TEX_TYPE_2D, layout.Side, layout.Side, 1, 0, format,
                                         Ogre::TU_DYNAMIC_WRITE_ONLY, nullptr, false, 0));
    // A new dynamic texture has no defined contents; this makes it flat until the noise uploads
    // its first heights.
    write(made.back(), layout.Side, flat);
  }

  Ogre::MaterialPtr material = Ogre::MaterialManager::getSingleton().create(kMaterialName, kGroup);
  // A material fresh from OGRE's manager carries the default technique with one pass, so both zero
  // indices exist here.
  Ogre::Pass* pass = material->getTechnique(0)->getPass(0);
  pass->setLightingEnabled(false);
  pass->setCullingMode(Ogre::CULL_NONE);
  pass->setDepthCheckEnabled(true);
  pass->setDepthWriteEnabled(true);

  const std::string names[2] = {kProgramNames[0], kProgramNames[1]};
  const std::string entryPoints[2] = {"main", "main"};
  const std::string sources[2] = {layout.VertexSource, layout.FragmentSource + fragmentSuffix()};
  MaterialManager* materials = manager->getHydrax()->getMaterialManager();
  if (!materials->fillGpuProgramsToPass(pass, names, entryPoints, sources)) {
    logMessage(mNoiseName + " GPU normal map programs could not be created.");
    // The program, material and texture names are fixed, so anything left registered would collide
    // with the next attempt to create it.
    for (const char* program : kProgramNames) OgreBridge::RemoveGpuProgram(program);
    Ogre::MaterialManager::getSingleton().remove(material);
    for (const Ogre::TexturePtr& texture : made) textures.remove(texture);
    return false;
  }

  // Layout order becomes the manager's index order, on which upload() and the unit loop below
  // rely. This needs a manager without earlier textures, which the noise base class ensures by
  // calling its remove() first.
  for (const Ogre::TexturePtr& texture : made) manager->addTexture(texture);
  // Must come before setConstants(), which finds the pass through the manager's material.
  manager->setNormalMapMaterial(material);
  Ogre::GpuProgramParametersSharedPtr vp = pass->getVertexProgramParameters();
  vp->setNamedAutoConstant("uWorldViewProj", Ogre::GpuProgramParameters::ACT_WORLDVIEWPROJ_MATRIX);
  vp->setNamedAutoConstant("uWorld", Ogre::GpuProgramParameters::ACT_WORLD_MATRIX);
  // The camera is wanted in object space because the vertex program subtracts it from the
  // untransformed vertex position.
  vp->setNamedAutoConstant("uCameraPos", Ogre::GpuProgramParameters::ACT_CAMERA_POSITION_OBJECT_SPACE);
  setConstants(manager, constants);
  if (materials->_bindsSamplers()) setSamplers(pass, layout.Samplers);
  for (size_t unit = 0; unit < layout.Textures.size(); unit++) {
    Ogre::TextureUnitState* state = pass->createTextureUnitState(manager->getTexture(unit)->getName(), unit);
    state->setTextureAddressingMode(layout.Addressing);
  }
  material->load();
  // Started last, when the textures, constants and units are all in place.
  manager->create();
  return true;
}

void NormalMapResources::upload(GPUNormalMapManager* manager, size_t index, int side,
                                const TexelWriter& writeTexels) {
  const Ogre::TexturePtr texture = manager ? manager->getTexture(static_cast<int>(index)) : Ogre::TexturePtr();
  // The writer fills side x side texels without checks of its own, so a texture of another size is
  // refused before it is locked.
  if (!texture || texture->getWidth() != static_cast<uint32_t>(side) ||
      texture->getHeight() != static_cast<uint32_t>(side)) {
    _incomplete();
    return;
  }
  write(texture, side, writeTexels);
}

void NormalMapResources::setConstants(GPUNormalMapManager* manager, const Constants& constants) {
  Ogre::Pass* pass = manager ? firstPass(manager->getNormalMapMaterial()) : nullptr;
  // Program parameters exist only on a pass that has the program, so both are checked before
  // either is fetched. Nothing is set when one is missing.
  if (!pass || !pass->hasVertexProgram() || !pass->hasFragmentProgram()) {
    _incomplete();
    return;
  }
  pass->getVertexProgramParameters()->setNamedConstant("uScale", constants.Scale);
  Ogre::GpuProgramParametersSharedPtr fp = pass->getFragmentProgramParameters();
  fp->setNamedConstant("uStrength", constants.Strength);
  fp->setNamedConstant("uLODParameters", constants.LODParameters);
}

// upload() can run on every update, so the flag keeps a lasting problem from filling the log;
// create() clears it.
void NormalMapResources::_incomplete() {
  if (mIncompleteLogged) return;
  mIncompleteLogged = true;
  logMessage("GPU normal map resources of " + mNoiseName + " are incomplete.");
}

}  // namespace Noise
}  // namespace Hydrax
