// One material written as a block of OGRE material script (see ALMaterial.h): its technique, its
// pass and its texture units, the textures copied into the output tree. The scene's material
// writer calls convert for each Assimp material and writes the blocks as one file.
#include "ALMaterial.h"

#include <assimp/scene.h>

#include <cstdio>
#include <filesystem>
#include <sstream>

#include "ALScene.h"
#include "ALStringCleaner.h"
#include "plugin_files.h"

namespace KQ7 {

namespace {

// Turns one material into a block of script text. convert runs the extraction, lets
// manageTexturePath give each image its exported file, and only then starts the writers, which
// nest like the script itself: material, technique, pass, texture units. The export has to come
// first because the pass and the units decode the images from the records' paths and write those
// paths out.
std::string tabs(int count) { return std::string(static_cast<size_t>(count), '\t'); }

// A 32-bit value widened and printed with eight decimals.
std::string number(float value) {
  // The longest 32-bit value takes 49 characters in this form: a sign, 39 digits, the point and
  // eight decimals. The buffer therefore holds it whole.
  char text[64];
  std::snprintf(text, sizeof text, "%.8f", static_cast<double>(value));
  return text;
}

// Opacity scales alpha alone: alpha 1 with opacity 0.5 prints 0.50000000, and the other three
// channels stay as they are.
std::string colour(const Ogre::ColourValue& value, float opacity) {
  const float alpha = value.a * opacity;
  return number(value.r) + " " + number(value.g) + " " + number(value.b) + " " + number(alpha);
}

const char* addressWord(aiTextureMapMode mode) {
  switch (mode) {
    case aiTextureMapMode_Clamp: return "clamp";
    case aiTextureMapMode_Mirror: return "mirror";
    case aiTextureMapMode_Decal: return "border";
    default: return "wrap";
  }
}

// The order of the tests sets the priority. An emissive texture adds whatever the model says, then
// an operation given by the model counts, and the type decides last. An opacity texture marked
// multiply thus gives "modulate", an unmarked one "alpha_blend".
const char* operationWord(const ALTextureData& texture) {
  if (texture.mType == aiTextureType_EMISSIVE) return "add";
  if (texture.mOp == aiTextureOp_Multiply) return "modulate";
  if (texture.mOp == aiTextureOp_Add) return "add";
  switch (texture.mType) {
    case aiTextureType_METALNESS:
    case aiTextureType_DIFFUSE_ROUGHNESS: return "add";
    case aiTextureType_OPACITY: return "alpha_blend";
    default: return "modulate";
  }
}

bool isBmp(const std::string& path) {
  const std::string extension = std::filesystem::path(path).extension().string();
  return extension == ".bmp" || extension == ".BMP";
}

// The image of an exported file, or an empty image when it does not decode.
Ogre::Image imageOf(const std::string& path) {
  Ogre::Image image;
  std::string bytes, reason;
  // The file is decoded only if its bytes could be read. The reason for a failure is dropped here;
  // callers recognize the empty image by its zero width or missing flags.
  if (!ALMaterial::readFileBytes(path, bytes) ||
      !ALMaterial::decodeImageFile(bytes, path, "ALSceneLoader::convertFile", image, reason))
    return Ogre::Image();
  return image;
}

}  // namespace

bool ALMaterial::scriptTransparency() const {
  // An alpha mode given by the model settles the question without opening an image.
  if (mAlphaModeSet) return mAlphaBlend;
  bool transparent = false;
  for (const ALTextureData& texture : mTextures) {
    if (isBmp(texture.mPath)) continue;
    if (texture.mType == aiTextureType_OPACITY) {
      transparent = true;
    } else if (texture.mType == aiTextureType_DIFFUSE) {
      Ogre::Image image = imageOf(texture.mPath);
      // An image that does not decode leaves the answer as it was. Having an alpha channel is
      // enough; the texels are not examined.
      if (image.getWidth() > 0) transparent = image.getHasAlpha() && texture.mUseAlpha;
    }
  }
  return transparent;
}

std::string ALMaterial::convert(const std::filesystem::path& outputDirectory, std::string& script) {
  getMatInfo();
  getColorInfo();
  getTexturesCount();
  getTexturesInfo();
  for (ALTextureData& texture : mTextures) manageTexturePath(&texture, outputDirectory);
  // The block is built apart and appended in one go, so an exception in a writer leaves the
  // caller's script without half a material.
  std::ostringstream out;
  writeOgreScript(out);
  script += out.str();
  return mName;
}

void ALMaterial::writeOgreScript(std::ostream& out) {
  out << "material \"" << mName << "\"\n{\n";
  writeTechnique(out);
  out << "}\n";
}

void ALMaterial::writeTechnique(std::ostream& out) {
  out << tabs(1) << "technique " << mName << "_technique\n" << tabs(1) << "{\n";
  writePass(out);
  out << tabs(1) << "}\n";
}

void ALMaterial::writePass(std::ostream& out) {
  // A mask alone does not blend: "MASK" at opacity 1 gets only the alpha_rejection line, at
  // opacity 0.5 it gets both. An opacity below 1 also spares decoding the diffuse images, since
  // the second test is then not reached.
  const bool blend = mOpacity < 1.0f || (scriptTransparency() && !mAlphaMask);
  out << tabs(2) << "pass " << mName << "_standard\n" << tabs(2) << "{\n";
  if (mTwoSided && blend) out << tabs(3) << "cull_hardware none\n";
  if (mWireframe)
    out << tabs(3) << "polygon_mode points\n" << tabs(3) << "polygon_mode_overrideable false\n" << tabs(3) << "point_size 1.5\n";
  // The vertex colours take the place of both colours, so the material's opacity does not enter
  // these two lines.
  if (mUseVertexColour) {
    out << tabs(3) << "ambient vertexcolour\n" << tabs(3) << "diffuse vertexcolour\n";
  } else {
    out << tabs(3) << "ambient " << colour(mAmbient, mOpacity) << "\n";
    out << tabs(3) << "diffuse " << colour(mDiffuse, mOpacity) << "\n";
  }
  // A negative shininess is getMatInfo's mark for a missing one. The line holds five numbers, the
  // colour's four and then the shininess.
  if (mShininess >= 0.0f) out << tabs(3) << "specular " << colour(mSpecular, mOpacity) << " " << number(mShininess) << "\n";
  out << tabs(3) << "emissive " << colour(mEmissive, mOpacity) << "\n";
  // Without depth writes a see-through surface does not hide what is drawn behind it afterwards.
  if (blend) out << "\n" << tabs(3) << "scene_blend alpha_blend\n" << tabs(3) << "depth_write off\n";
  // Texels pass from alpha 129 upwards.
  if (mAlphaMask) out << "\n" << tabs(3) << "alpha_rejection greater 128\n";
  writeTextureUnit(out);
  out << tabs(2) << "}\n";
}

void ALMaterial::writeTextureUnit(std::ostream& out) {
  for (const ALTextureData& texture : mTextures) {
    bool unused = false;
    const std::string unit = getTextureName(texture, false, unused);
    // A shininess record stays in the material's list but gets no unit, like types that have no
    // unit word.
    if (unitWord(texture.mType).empty() || texture.mType == aiTextureType_SHININESS) continue;
    // The path is empty when the export could not write a file for this record.
    if (texture.mPath.empty()) continue;
    const bool reflection = texture.mType == aiTextureType_REFLECTION;
    // Only reflection images are decoded here, because the cube map flag matters to no other kind.
    // An image that fails to decode counts as flat.
    const bool cubic = reflection && imageOf(texture.mPath).hasFlag(Ogre::IF_CUBEMAP);
    const std::string path = mScene->scriptTexturePath(texture.mPath);
    const char* address = addressWord(texture.mMapMode);
    out << "\n" << tabs(3) << "texture_unit " << unit << (cubic ? " cubic" : "") << "\n" << tabs(3) << "{\n";
    out << tabs(4) << "texture " << path << (cubic ? " cubic" : "") << "\n";
    out << tabs(4) << "tex_coord_set " << texture.mUVIndex << "\n";
    out << tabs(4) << "tex_address_mode " << address << " " << address << " " << address << "\n";
    out << tabs(4) << "colour_op " << operationWord(texture) << "\n";
    if (reflection) {
      // A cube map takes precedence over the mapping given by the model. Sphere and cylinder share
      // one form, and the rest, including the default UV mapping, become planar.
      if (cubic) {
        out << tabs(4) << "env_map cubic_reflection\n";
      } else if (texture.mMapping == aiTextureMapping_SPHERE || texture.mMapping == aiTextureMapping_CYLINDER) {
        out << tabs(4) << "env_map spherical\n";
      } else {
        out << tabs(4) << "env_map planar\n";
      }
    }
    out << tabs(3) << "}\n";
  }
}

}  // namespace KQ7
