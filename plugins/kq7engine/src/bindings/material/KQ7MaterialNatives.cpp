// The natives of "KQ7Mat.pkg" on materials as wholes, on their techniques and passes, on the colours
// of one pass and on material script files (see KQ7MaterialNatives.h). The dispatcher of
// KQ7MaterialPackage.cpp has read the arguments the rows require and found the technique and pass.
#include <OgreLogManager.h>
#include <OgreMaterial.h>

#include <string>

#include "KQ7Binders.h"
#include "KQ7BindingValues.h"
#include "KQ7Exception.h"
#include "KQ7Material.h"
#include "KQ7MaterialNatives.h"
#include "KQ7Scene.h"
#include "KQ7VmObjects.h"

namespace KQ7 {

// For a scene named "Main", NIL gives "MainGeneral", "Props" gives "MainProps" and "KQ7/Shared"
// stays "KQ7/Shared". On false the caller's group is left unassigned.
bool sceneGroupArg(Mmachine* m, SScene* scene, int32_t value, std::string& group) {
  std::string suffix = "General";
  if (value != NIL && !textArg(m, value, suffix)) return false;
  // A text shorter than four characters compares unequal here without throwing, so it takes the
  // scene's name in front like any other.
  group = suffix.compare(0, 4, "KQ7/") == 0 ? suffix : scene->GetName() + suffix;
  return true;
}

namespace {

// The rows of the colour setters do not require the colour argument, so a NIL colour gets this far
// and is read as 0.
int colour(const MaterialCall& call, int i) { return intArg(call.arg(i), 0); }

// The number of reachable entries among the first `count`.
template <typename Lookup>
int reachable(int count, Lookup&& lookup) {
  // Slots are probed one by one because the engine's count may include entries its getter does not
  // find: of three slots with an empty middle one the answer is 2.
  int found = 0;
  for (int i = 0; i < count; i++) found += lookup(static_cast<unsigned>(i)) ? 1 : 0;
  return found;
}

int leaveText(const MaterialCall& call, const std::string& text) {
  return leavePushed(call.m, call.row.arity, [&] { return zelm::pushString(call.m, text); });
}

// The path text of a file argument; NIL is the empty path.
std::string fileArg(const MaterialCall& call, int i) {
  std::string path;
  textArg(call.m, call.arg(i), path);
  return path;
}

constexpr const char* NO_OGRE_MATERIAL = "Ogre Material is NULL\n";

}  // namespace

// The row has no material subject, so the scene and both texts are resolved here. Every failure
// before the object is made answers NIL.
int materialCreate(MaterialCall& call) {
  Mmachine* m = call.m;
  int32_t channel = NIL;
  SScene* scene = boundSceneArg(m, call.arg(0), channel, call.row.name);
  std::string name, group;
  // The order matters: sceneGroupArg asks the scene for its name, so a null scene has to end the
  // test first.
  if (!scene || !textArg(m, call.arg(1), name) || !sceneGroupArg(m, scene, call.arg(2), group)) {
    return call.answer(NIL);
  }
  SMaterial* material = nullptr;
  // A throw leaves the pointer null, so an exception and a null return share the log line and the
  // NIL answer below.
  try {
    material = scene->CreateMaterial(group, name, false);
  } catch (const SException&) {
  } catch (const Ogre::Exception&) {
  } catch (const std::exception&) {
  }
  if (!material) {
    Ogre::LogManager::getSingleton().logMessage("Can't Create Material! ", Ogre::LML_CRITICAL, true);
    return call.answer(NIL);
  }
  const int k = leavePushed(m, call.row.arity, [&] { return createMaterial(m, channel, material, scene); });
  // A material no script can reach goes at once.
  if (k == -1) scene->DeleteMaterial(material);
  // The code of a failed push still goes back to the VM after the material has been deleted.
  return k;
}

// Deletion goes through the kernel's object rather than the scene, and the answer is the argument
// itself, not 1.
int materialDestroy(MaterialCall& call) {
  const int32_t value = call.arg(0);
  ww->OBJdelTM(call.m, KQ7MATERIAL, value);
  return call.answer(value);
}

// Rows with a material subject reach their body with call.material already resolved and not null.
int materialGetName(MaterialCall& call) { return leaveText(call, call.material->GetName()); }

int materialSetAmbient(MaterialCall& call) {
  call.material->SetAmbientColor(colour(call, 1));
  return call.answer(ITOO(1));
}

int materialSetDiffuse(MaterialCall& call) {
  call.material->SetDiffuseColor(colour(call, 1));
  return call.answer(ITOO(1));
}

int materialSetSpecular(MaterialCall& call) {
  call.material->SetSpecularColor(colour(call, 1));
  return call.answer(ITOO(1));
}

int materialSetSelfIllumination(MaterialCall& call) {
  call.material->SetSelfIlluminationColor(colour(call, 1));
  return call.answer(ITOO(1));
}

// readFloat is given no default for NIL, so the row requires this argument.
int materialSetShininess(MaterialCall& call) {
  call.material->SetShininess(readFloat(call.arg(1)));
  return call.answer(ITOO(1));
}

// Bound to the script name KQ7MaterialIsLighting, which sets the state from the flag and does not
// query it.
int materialSetLighting(MaterialCall& call) {
  call.material->SetLightingEnabled(call.flag());
  return call.answer(ITOO(1));
}

int materialGetReceiveShadows(MaterialCall& call) {
  // The Ogre material is tested first, so a wrapper without one answers as false and
  // GetReceiveShadows is not called.
  return call.answer(flagAnswer(call.material->getOgreMaterialPointer() && call.material->GetReceiveShadows()));
}

int materialSetReceiveShadows(MaterialCall& call) {
  call.material->SetReceiveShadows(call.flag());
  return call.answer(ITOO(1));
}

int materialSetIgnoreSlicePlane(MaterialCall& call) {
  call.material->SetIgnoreSlicePlane(call.flag());
  return call.answer(ITOO(1));
}

// In the pass setters arguments 1 and 2 are the technique and pass indices, already used by the
// lookup, so the value is argument 3.
int passSetAmbient(MaterialCall& call) {
  call.pass->SetAmbientColor(colour(call, 3));
  return call.answer(ITOO(1));
}

int passSetDiffuse(MaterialCall& call) {
  call.pass->SetDiffuseColor(colour(call, 3));
  return call.answer(ITOO(1));
}

int passSetSpecular(MaterialCall& call) {
  call.pass->SetSpecularColor(colour(call, 3));
  return call.answer(ITOO(1));
}

int passSetSelfIllumination(MaterialCall& call) {
  call.pass->SetSelfIlluminationColor(colour(call, 3));
  return call.answer(ITOO(1));
}

int passSetShininess(MaterialCall& call) {
  call.pass->SetShininess(readFloat(call.arg(3)));
  return call.answer(ITOO(1));
}

int passGetAmbient(MaterialCall& call) { return call.answer(ITOO(call.pass->GetAmbientColor())); }
int passGetDiffuse(MaterialCall& call) { return call.answer(ITOO(call.pass->GetDiffuseColor())); }
int passGetSpecular(MaterialCall& call) { return call.answer(ITOO(call.pass->GetSpecularColor())); }
int passGetSelfIllumination(MaterialCall& call) { return call.answer(ITOO(call.pass->GetSelfIlluminationColor())); }
int passGetShininess(MaterialCall& call) { return call.answer(floatAnswer(call.pass->GetShininess())); }

int techniqueCount(MaterialCall& call) {
  const SMaterial* material = call.material;
  return call.answer(
      ITOO(reachable(material->GetNumTechniques(), [&](unsigned i) { return material->GetTechnique(i); })));
}

int techniqueAdd(MaterialCall& call) {
  call.material->AddTechnique();
  return call.answer(ITOO(1));
}

int techniqueRemove(MaterialCall& call) {
  // The row asks for no lookup, so the index goes to the engine unchecked and the answer is 1
  // whether or not such a technique existed.
  call.material->RemoveTechnique(call.index(1));
  return call.answer(ITOO(1));
}

int techniqueName(MaterialCall& call) { return leaveText(call, call.technique->GetName()); }

// The row does no lookup, so the Ogre material is checked here; without one the line is logged and
// NIL answered.
int techniqueIndexByName(MaterialCall& call) {
  std::string name;
  if (!textArg(call.m, call.arg(1), name)) return call.answer(NIL);
  if (!call.material->getOgreMaterialPointer()) return call.refuse(NO_OGRE_MATERIAL);
  return call.answer(ITOO(call.material->GetTechniqueIndexByName(name)));
}

int techniqueSetScheme(MaterialCall& call) {
  std::string scheme;
  textArg(call.m, call.arg(2), scheme);
  call.technique->SetSchemeName(scheme);
  return call.answer(ITOO(1));
}

// An absent technique does not reach this body: its row answers 0 for it.
int passCount(MaterialCall& call) {
  const STechnique* technique = call.technique;
  return call.answer(
      ITOO(reachable(technique->GetNumPasses(), [&](unsigned i) { return technique->GetPass(i); })));
}

// The row answers 1 for an absent technique as well, so 1 does not prove that a pass was added.
int passAdd(MaterialCall& call) {
  call.technique->AddPass();
  return call.answer(ITOO(1));
}

int passRemove(MaterialCall& call) {
  // Just the technique is looked up for this row; the pass index is read here under the row's
  // plain rule.
  call.technique->RemovePass(call.index(2));
  return call.answer(ITOO(1));
}

int passName(MaterialCall& call) { return leaveText(call, call.pass->GetName()); }

// The pass is what is being searched for, so the row looks up the technique alone.
int passIndexByName(MaterialCall& call) {
  std::string name;
  if (!textArg(call.m, call.arg(2), name)) return call.answer(NIL);
  if (!call.material->getOgreMaterialPointer()) return call.refuse(NO_OGRE_MATERIAL);
  return call.answer(ITOO(call.technique->GetPassIndexByName(name)));
}

int materialExport(MaterialCall& call) {
  call.material->WriteMaterialFile(fileArg(call, 1));
  return call.answer(ITOO(1));
}

int materialScriptPath(MaterialCall& call) {
  // Holding the shared pointer keeps the Ogre material alive while its origin is copied.
  const Ogre::MaterialPtr material = call.material->getOgreMaterialPointer();
  const std::string origin = material ? material->getOrigin() : "";
  return origin.empty() ? call.answer(NIL) : leaveText(call, origin);
}

int materialCountInScript(MaterialCall& call) {
  const std::string path = fileArg(call, 0);
  // An empty path is answered here, before the engine is asked to open anything.
  if (path.empty()) return call.answer(NIL);
  return call.answer(ITOO(SMaterial::CountMaterialsInScript(path)));
}

// Unlike the count, this row names the E error style, though the dispatcher guards both in the
// same way.
int materialRewriteScript(MaterialCall& call) {
  const std::string path = fileArg(call, 0);
  if (path.empty()) return call.answer(NIL);
  SMaterial::UpdateMaterialScript(path);
  return call.answer(ITOO(1));
}

}  // namespace KQ7
