// The natives of "KQ7Mat.pkg" on the texture units of a pass (finding them, their textures, their
// coordinate transforms and blend factor) and on textures (creation, lookup, names, memory, and the
// blits of 2D-plugin bitmaps), see KQ7MaterialNatives.h. The dispatcher of KQ7MaterialPackage.cpp
// has found the technique and pass of the unit natives.
#include <OgreResourceGroupManager.h>
#include <OgreTextureManager.h>

#include <algorithm>
#include <string>

#include "KQ7Binders.h"
#include "KQ7BindingValues.h"
#include "KQ7EnginePaths.h"
#include "KQ7Exception.h"
#include "KQ7Material.h"
#include "KQ7MaterialNatives.h"
#include "KQ7Scene.h"
#include "KQ7Texture.h"
#include "KQ7VmObjects.h"
#include "lib2d/bitmap_record.h"

namespace KQ7 {

namespace {

constexpr const char* TEXTURE_GONE = "texture==NULL\n";
constexpr const char* CREATE_FAILED = "KQ7TextureCreate : Texture creation failed ! > %s";

// Roles are bits of the generator's map types; a number outside their range names no role.
bool roleArg(const MaterialCall& call, int i, SShaderGenerator::ShaderMapType& role) {
  const int value = intArg(call.arg(i), -1);
  if (value < 0 || value > 2 * SShaderGenerator::MAP_ROUGHNESS - 1) return false;
  role = static_cast<SShaderGenerator::ShaderMapType>(value);
  return true;
}

// The texture argument of the unit setters: true with null for NIL, false for a destroyed texture.
bool textureArg(const MaterialCall& call, int i, STexture*& texture) {
  texture = nullptr;
  if (call.arg(i) == NIL) return true;
  texture = handleArg<STexture>(call.m, call.arg(i), call.row.name);
  return texture != nullptr;
}

// The texture's object in place of the native's arguments: the one it has, or a new one on the
// channel under the scene's object.
int leaveTextureObject(const MaterialCall& call, STexture* texture, int32_t channel, SScene* scene) {
  Mmachine* m = call.m;
  return leavePushed(m, call.row.arity, [&] {
    const int32_t existing = objectValueOf(m, KQ7TEXTURE, texture);
    return existing != NIL ? ww->MMpush(m, existing) : createTexture(m, channel, texture, scene);
  });
}

using UnitSetter = void (SPass::*)(const unsigned int&, const float&);
using UnitGetter = float (SPass::*)(const unsigned int&) const;

int setUnit(MaterialCall& call, UnitSetter set) {
  (call.pass->*set)(call.index(3), readFloat(call.arg(4)));
  return call.answer(ITOO(1));
}

int getUnit(MaterialCall& call, UnitGetter get) {
  return call.answer(floatAnswer((call.pass->*get)(call.index(3))));
}

// The path a texture file is created from: relative to the partition that holds it, as the system's
// "_PtoZelm" answers, or the file's own path (false) for a file in no partition.
bool partitionPath(Mmachine* m, const std::string& file, std::string& out) {
  const int32_t entry = ww->MMgetPP(m);
  const int32_t function = ww->Msearchinsyspak(m, "_PtoZelm");
  if (function == NIL || zelm::pushString(m, file) || ww->MMpush(m, function)) {
    ww->MMechostr(0, "\nKQ7TextureCreate : error interpreting _PtoZelm");
    ww->MMsetPP(m, entry);
    return false;
  }
  bool inside = false;
  if (ww->Minterpreter(m) >= 0) inside = textArg(m, ww->MMget(m, 0), out);
  ww->MMsetPP(m, entry);
  return inside;
}

// A file in no partition (a user folder's) is reached through a location of its own in the group,
// unless the group already knows it; a file outside them all is refused.
bool addFileLocation(const std::string& path, const std::string& group) {
  std::string location;
  if (!ResourceLocation("KQ7TextureCreate", path, location)) return false;
  engineCall(16, EXCEPTION_LINE, [&] {
    Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
    if (!groups.resourceExists(group, path)) groups.addResourceLocation(location, "ZelmFileSystem", group, false, true);
  });
  return true;
}

// A colour bitmap of 24 bits, or an 8-bit layer; readLiveBitmap has checked that rows cover the width.
bool bitmapArg(Mmachine* m, int32_t value, int bitsPerPixel, ObjBitmap& out) {
  return lib2d::readLiveBitmap(m, value, out) && out.bitsPerPixel == bitsPerPixel;
}

// The checks both blits share; the texture, or null when the native has answered.
STexture* blitTarget(const MaterialCall& call, const char* nilBitmapLine) {
  if (call.arg(0) == NIL) {
    call.refuse("tex==NIL\n");
    return nullptr;
  }
  if (call.arg(1) == NIL) {
    call.refuse(nilBitmapLine);
    return nullptr;
  }
  STexture* texture = handleArg<STexture>(call.m, call.arg(0), call.row.name);
  if (!texture) call.refuse(TEXTURE_GONE);
  return texture;
}

}  // namespace

int unitCount(MaterialCall& call) { return call.answer(ITOO(call.pass->GetNumTextureUnitStates())); }

int unitName(MaterialCall& call) {
  const std::string name = call.pass->GetTextureUnitName(call.index(3));
  return leavePushed(call.m, call.row.arity, [&] { return zelm::pushString(call.m, name); });
}

int unitIndexByName(MaterialCall& call) {
  std::string name;
  if (!textArg(call.m, call.arg(3), name)) return call.answer(NIL);
  if (!call.material->getOgreMaterialPointer()) return call.refuse("Ogre Material is NULL\n");
  return call.answer(ITOO(call.pass->GetTextureUnitIndexByName(name)));
}

int unitIndexByType(MaterialCall& call) {
  SShaderGenerator::ShaderMapType role;
  const int index = roleArg(call, 3, role) ? call.pass->GetTextureUnitByType(role) : -1;
  return call.answer(index < 0 ? NIL : ITOO(index));
}

int unitGetTexture(MaterialCall& call) {
  SScene* scene = call.material->GetScene();
  const int32_t channel = scene ? objectChannelOf(call.m, KQ7SCENETYPE, scene) : NIL;
  if (channel == NIL) return call.answer(NIL);
  STexture* texture = call.pass->GetTexture(call.index(3));
  return texture ? leaveTextureObject(call, texture, channel, scene) : call.answer(NIL);
}

int unitSetTexture(MaterialCall& call) {
  STexture* texture;
  if (!textureArg(call, 1, texture)) return call.refuse(TEXTURE_GONE);
  call.pass->SetTexture(call.index(4), texture, "");
  return call.answer(ITOO(1));
}

int unitSetTextureByType(MaterialCall& call) {
  STexture* texture;
  if (!textureArg(call, 1, texture)) return call.refuse(TEXTURE_GONE);
  SShaderGenerator::ShaderMapType role;
  if (!roleArg(call, 4, role)) return call.answer(NIL);
  call.pass->SetTextureByType(texture, role);
  return call.answer(ITOO(1));
}

int unitRemoveTexture(MaterialCall& call) {
  call.pass->RemoveTexture(call.index(3));
  return call.answer(ITOO(1));
}

int unitSetUScroll(MaterialCall& call) { return setUnit(call, &SPass::SetTextureUScroll); }
int unitGetUScroll(MaterialCall& call) { return getUnit(call, &SPass::GetTextureUScroll); }
int unitSetVScroll(MaterialCall& call) { return setUnit(call, &SPass::SetTextureVScroll); }
int unitGetVScroll(MaterialCall& call) { return getUnit(call, &SPass::GetTextureVScroll); }
int unitSetUScale(MaterialCall& call) { return setUnit(call, &SPass::SetTextureUScale); }
int unitGetUScale(MaterialCall& call) { return getUnit(call, &SPass::GetTextureUScale); }
int unitSetVScale(MaterialCall& call) { return setUnit(call, &SPass::SetTextureVScale); }
int unitGetVScale(MaterialCall& call) { return getUnit(call, &SPass::GetTextureVScale); }
int unitSetRotate(MaterialCall& call) { return setUnit(call, &SPass::SetTextureRotate); }
int unitGetRotate(MaterialCall& call) { return getUnit(call, &SPass::GetTextureRotate); }
int unitSetRotateAnimation(MaterialCall& call) { return setUnit(call, &SPass::SetTextureRotateAnimation); }

int unitSetScrollAnimation(MaterialCall& call) {
  call.pass->SetTextureScrollAnimation(call.index(3), readFloat(call.arg(4)), readFloat(call.arg(5)));
  return call.answer(ITOO(1));
}

int unitSetBlendFactor(MaterialCall& call) {
  const float factor = std::min(readFloat(call.arg(4), 1.0f), 1.0f);
  call.pass->SetTextureUnitColorBlendModeFactor(call.index(3), factor);
  return call.answer(ITOO(1));
}

int unitGetBlendFactor(MaterialCall& call) {
  return call.answer(floatAnswer(call.pass->GetTextureUnitColorBlendModeFactor(call.index(3))));
}

int textureCreate(MaterialCall& call) {
  Mmachine* m = call.m;
  int32_t channel = NIL;
  SScene* scene = boundSceneArg(m, call.arg(0), channel, call.row.name);
  std::string name, group;
  if (!scene || !textArg(m, call.arg(1), name) || !sceneGroupArg(m, scene, call.arg(3), group)) {
    return call.answer(NIL);
  }
  const int width = intArg(call.arg(4), -1), height = intArg(call.arg(5), -1);
  std::string path;
  if (call.arg(2) != NIL && textArg(m, call.arg(2), path)) {
    std::string relative;
    if (partitionPath(m, path, relative)) {
      path = relative;
    } else if (!addFileLocation(path, group)) {
      return call.answer(NIL);
    }
  }
  if (path.empty() && (width < 1 || height < 1 || width > STexture::MAX_SIZE || height > STexture::MAX_SIZE)) {
    ww->MMechostr(2, "KQ7TextureCreate : Texture creation failed ! bad texture size\n");
    return call.answer(NIL);
  }
  STexture* texture = nullptr;
  try {
    texture = scene->CreateTexture(group, name, path, width, height);
  } catch (const SException&) {
  } catch (const Ogre::Exception&) {
  }
  if (!texture || !texture->getOgreTexturePointer()) {
    if (texture) scene->DeleteTexture(texture);
    ww->MMechostr(2, CREATE_FAILED, name.c_str());
    return call.answer(NIL);
  }
  const int k = leavePushed(m, call.row.arity, [&] { return createTexture(m, channel, texture, scene); });
  // A texture no script can reach goes at once.
  if (k == -1) scene->DeleteTexture(texture);
  return k;
}

int textureDestroy(MaterialCall& call) {
  const int32_t value = call.arg(0);
  ww->OBJdelTM(call.m, KQ7TEXTURE, value);
  return call.answer(value);
}

int textureGetName(MaterialCall& call) {
  const STexture* texture = handleArg<STexture>(call.m, call.arg(0), call.row.name);
  if (!texture) return call.answer(NIL);
  const std::string name = texture->GetName();
  return leavePushed(call.m, call.row.arity, [&] { return zelm::pushString(call.m, name); });
}

int sceneTexture(MaterialCall& call) {
  Mmachine* m = call.m;
  int32_t channel = NIL;
  SScene* scene = boundSceneArg(m, call.arg(0), channel, call.row.name);
  std::string name, group;
  if (!scene || !textArg(m, call.arg(2), name) || !sceneGroupArg(m, scene, call.arg(1), group)) {
    return call.answer(NIL);
  }
  STexture* texture = scene->GetTexture(group, name);
  return texture ? leaveTextureObject(call, texture, channel, scene) : call.answer(NIL);
}

int textureMemoryUsage(MaterialCall& call) {
  if (!handleArg<SScene>(call.m, call.arg(0), call.row.name)) return call.answer(NIL);
  // The largest script integer stands for every larger count.
  const size_t largest = (size_t(1) << 30) - 1;
  const size_t used = std::min(Ogre::TextureManager::getSingleton().getMemoryUsage(), largest);
  return call.answer(ITOO(static_cast<int>(used)));
}

int textureBlit(MaterialCall& call) {
  STexture* texture = blitTarget(call, "objBmp==NIL\n");
  if (!texture) return 0;
  ObjBitmap bitmap;
  if (!bitmapArg(call.m, call.arg(1), 24, bitmap)) return call.answer(NIL);
  texture->BlitTexture(&bitmap);
  return call.answer(ITOO(1));
}

int textureBlitAlpha(MaterialCall& call) {
  STexture* texture = blitTarget(call, "alphaBitmap==NIL\n");
  if (!texture) return 0;
  Mmachine* m = call.m;
  ObjBitmap colour, alpha;
  if (!bitmapArg(m, lib2d::alphaComponent(m, call.arg(1), lib2d::ALPHA_COLOUR), 24, colour) ||
      !bitmapArg(m, lib2d::alphaComponent(m, call.arg(1), lib2d::ALPHA_LAYER), 8, alpha) ||
      alpha.width != colour.width || alpha.height != colour.height) {
    return call.answer(NIL);
  }
  texture->BlitAlphaTexture(&colour, &alpha);
  return call.answer(ITOO(1));
}

}  // namespace KQ7
