// The sky, fog and ambient-light natives of "KQ7Scene.pkg" (see KQ7SceneNatives.h): a sky is drawn
// by OGRE's scene manager from a private, unlit copy of a script material, which the scene's sky
// record keeps so that a clear switches the sky off and the next setter replaces the copy.
#include <OgreMaterialManager.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>

#include <functional>
#include <initializer_list>
#include <string>

#include "KQ7Binders.h"
#include "KQ7BindingValues.h"
#include "KQ7ConversionTools.h"
#include "KQ7Material.h"
#include "KQ7Scene.h"
#include "KQ7SceneNatives.h"
#include "KQ7VmObjects.h"

namespace KQ7 {

namespace {

using Sky = SScene::Sky;

// Reads script arguments off the VM stack, turns them into OGRE sky, fog and ambient settings, and
// answers those settings back. A sky setter goes from readSkyCall through makeCopy to the scene
// manager, and leaves the copy and the draw order in the scene's record for that kind of sky. The
// enable switches and the sky getters start from that record and answer NIL while it is not set;
// the getters then add what the scene manager and its sky node hold. Fog goes straight to the
// scene manager and ambient light through the scene, neither with a sky record.
const char* const BOX_COPY = "mSkyBoxMaterial_";
const char* const DOME_COPY = "mSkyDomeMaterial_";
const char* const PLANE_COPY = "mSkyPlaneMaterial_";

const char* copyPrefix(Sky kind) {
  return kind == Sky::Box ? BOX_COPY : kind == Sky::Dome ? DOME_COPY : PLANE_COPY;
}

// An older copy goes from the material manager, so that the next clone may take its name again;
// a copy already gone (a switch removed it) is left alone, since OGRE refuses unknown names.
void removeCopyNamed(const std::string& name) {
  Ogre::MaterialManager& materials = Ogre::MaterialManager::getSingleton();
  const Ogre::ResourcePtr held =
      materials.getResourceByName(name, Ogre::ResourceGroupManager::AUTODETECT_RESOURCE_GROUP_NAME);
  // Removal drops the manager's own reference and frees the name. A sky object or record that
  // still holds the pointer keeps the material itself alive.
  if (held) materials.remove(held);
}

// A record that has no copy holds an empty pointer, which is passed over.
void removeCopy(const Ogre::MaterialPtr& copy) {
  if (copy) removeCopyNamed(copy->getName());
}

// The scene's name keeps the copies of two scenes apart, and the prefix those of two kinds of sky:
// scene "Main" with a box made from "Clouds" gives "MainmSkyBoxMaterial_Clouds".
std::string copyName(SScene* scene, Sky kind, const Ogre::MaterialPtr& source) {
  return scene->GetName() + copyPrefix(kind) + source->getName();
}

// The copy left by a deleted scene of the same name goes too: nothing else would ever free it, and
// it would refuse the clone.
Ogre::MaterialPtr makeCopy(SScene* scene, Sky kind, const Ogre::MaterialPtr& source) {
  // The recorded copy may come from another script material and so bear another name than the one
  // about to be used; removing by the new name alone would leave it in the manager.
  removeCopy(scene->GetSkyRecord(kind).material);
  const std::string name = copyName(scene, kind, source);
  removeCopyNamed(name);
  // The clone moves to the group "General" whatever group its source is in. The setters pass that
  // group to OGRE and the getters look the copy up there, so the three places must agree.
  Ogre::MaterialPtr copy = source->clone(name, true, "General");
  // Lighting goes off on the clone only, so other objects that use the script material keep their
  // shading.
  copy->setLightingEnabled(false);
  return copy;
}

// NIL stands for no rotation. Scripts give a quaternion as x, y, z, w while OGRE's constructor
// takes w first, hence q[3] in front: (0, 0, 0, 1) becomes the identity. pushOrientation writes
// the same x, y, z, w order, so what a getter answers can be handed back to a setter.
Ogre::Quaternion orientationArg(Mmachine* m, int32_t value) {
  if (value == NIL) return Ogre::Quaternion::IDENTITY;
  float q[4] = {0, 0, 0, 0};
  readFloats(m, value, 4, q, true);
  return Ogre::Quaternion(q[3], q[0], q[1], q[2]);
}

// The arguments every setter shares: the scene, the script material's OGRE material and the two
// flags. `material` stays empty when the script material has none (the setter then does nothing).
struct SkyCall {
  SScene* scene = nullptr;
  Ogre::MaterialPtr material;
  bool enable = false;
  bool drawFirst = false;
};

// False with the refusal logged (or silent for NIL) when the call cannot go on.
bool readSkyCall(Mmachine* m, int arity, const char* missingLine, SkyCall& call,
                 const char* native = __builtin_FUNCTION()) {
  // MMget counts back from the last argument, so the first two sit at arity - 1 and arity - 2: for
  // the box's seven arguments the scene is slot 6, the material slot 5 and the flags slots 1 and
  // 0. The default of `native` is evaluated where readSkyCall is called, so it names the setter
  // and not this helper.
  call.scene = handleArg<SScene>(m, ww->MMget(m, arity - 1), native);
  const int32_t material = ww->MMget(m, arity - 2);
  if (!call.scene || material == NIL) return false;
  SMaterial* wrapper = handleArg<SMaterial>(m, material, native);
  if (!wrapper) {
    ww->MMechostr(16, missingLine);
    return false;
  }
  call.material = wrapper->getOgreMaterialPointer();
  call.enable = flagIsOne(ww->MMget(m, 1));
  call.drawFirst = flagIsOne(ww->MMget(m, 0));
  return true;
}

// Segment counts below one leave OGRE's curved-surface builders dividing by them; -1 for NIL.
bool segmentsArg(int32_t value, int& out) {
  out = intArg(value, -1);
  if (out >= 1) return true;
  ww->MMechostr(16, EXCEPTION_LINE, "sky segment counts must be at least 1");
  return false;
}

// The arity must be the native's own argument count, since the result is left in place of that
// many stack values.
int answerSky(Mmachine* m, int arity, bool done) { return leaveResult(m, arity, done ? ITOO(1) : NIL); }

// The sky node's orientation, the identity while none was built.
Ogre::Quaternion nodeOrientation(Ogre::SceneNode* node) {
  return node ? node->getOrientation() : Ogre::Quaternion::IDENTITY;
}

int pushOrientation(Mmachine* m, const Ogre::Quaternion& q) { return pushFloats(m, {q.x, q.y, q.z, q.w}); }

// The material element of a getter: the object bound to the scene's wrapper of the copy's name.
int32_t boundCopyObject(Mmachine* m, SScene* scene, const SScene::SkyRecord& record) {
  if (!record.material) return NIL;
  // The lookup uses the clone's name and its group, not those of the script material it was made
  // from.
  SMaterial* wrapper = scene->GetMaterial("General", record.material->getName(), true);
  return wrapper ? objectValueOf(m, KQ7MATERIAL, wrapper) : NIL;
}

// Pushes the values of a getter's tuple, each pusher leaving one value, then folds them.
int pushTuple(Mmachine* m, std::initializer_list<std::function<int()>> parts) {
  // The parts run in list order, which is therefore the order of the tuple's elements. The first
  // one that returns non-zero ends the call with that code, and the later parts do not run.
  for (const auto& push : parts) {
    if (const int k = push()) return k;
  }
  // The qualified name picks the VM's tuple builder, which takes a count: the box getter's five
  // parts are folded as 5.
  return zelm::pushTuple(m, static_cast<int>(parts.size()));
}

int pushInt(Mmachine* m, int value) { return ww->MMpush(m, ITOO(value)); }
int pushFloat(Mmachine* m, float value) { return ww->MMpush(m, floatAnswer(value)); }

// The enable switches act on the node OGRE built for the kind and never rebuild the sky.
int setSkyShown(Mmachine* m, Sky kind, Ogre::SceneNode* (Ogre::SceneManager::*nodeOf)() const,
                const char* native = __builtin_FUNCTION()) {
  SScene* scene = handleArg<SScene>(m, ww->MMget(m, 1), native);
  const bool show = flagIsOne(ww->MMget(m, 0));
  if (!scene) return leaveResult(m, 2, NIL);
  // Taken by value, the record holds its own reference to the material for the rest of the call. A
  // box can be switched only while its record has a material; a dome or plane needs just the `set`
  // mark.
  const SScene::SkyRecord record = scene->GetSkyRecord(kind);
  if (!record.set || (kind == Sky::Box && !record.material)) return leaveResult(m, 2, NIL);
  // It turns true as the last step of the body, so an exception on the way leaves it false and the
  // script gets NIL.
  bool done = false;
  engineCall(16, EXCEPTION_LINE, [&] {
    // The member pointer names the accessor for this kind's node, which lets one body serve the
    // three switches.
    Ogre::SceneNode* node = (scene->GetOgreScenePointer()->*nodeOf)();
    if (!node) {
      // With no node there is nothing to show or hide; the dome switch still answers 1, the box
      // and plane switches NIL.
      done = kind == Sky::Dome;
      return;
    }
    node->setVisible(show, true);
    // Hiding a box or dome also takes its copy out of the material manager, while a plane's copy
    // stays registered. This is why removeCopyNamed has to look a name up before removing it.
    if (!show && kind != Sky::Plane) removeCopy(record.material);
    done = true;
  });
  return answerSky(m, 2, done);
}

}  // namespace

int KQ7SceneSetSkyBox(Mmachine* m) {
  SkyCall call;
  if (!readSkyCall(m, 7, "material==NULL\n", call)) return leaveResult(m, 7, NIL);
  // A script material without an OGRE material is not an error for the script: it gets 1, and the
  // present sky and its record stay as they were.
  if (!call.material) return leaveResult(m, 7, ITOO(1));
  const float distance = readFloat(ww->MMget(m, 4));
  const Ogre::Quaternion orientation = orientationArg(m, ww->MMget(m, 3));
  const bool done = engineCall(16, EXCEPTION_LINE, [&] {
    Ogre::MaterialPtr copy = makeCopy(call.scene, Sky::Box, call.material);
    // OGRE is given the copy by name and group rather than by pointer, so makeCopy must have
    // registered it first.
    call.scene->GetOgreScenePointer()->setSkyBox(call.enable, copy->getName(), distance, call.drawFirst, orientation,
                                                 "General");
    // Recorded after setSkyBox has returned, so the new copy does not enter the record when OGRE
    // throws.
    call.scene->SetSkyBoxShown(copy, call.drawFirst);
  });
  return answerSky(m, 7, done);
}

int KQ7SceneSetSkyDome(Mmachine* m) {
  SkyCall call;
  if (!readSkyCall(m, 12, "KQ7SceneSetSkyDome : material NULL\n", call)) return leaveResult(m, 12, NIL);
  if (!call.material) return leaveResult(m, 12, ITOO(1));
  const float distance = readFloat(ww->MMget(m, 9));
  const Ogre::Quaternion orientation = orientationArg(m, ww->MMget(m, 8));
  const float curvature = readFloat(ww->MMget(m, 7));
  const float tiling = readFloat(ww->MMget(m, 6));
  int xSegments = 0, ySegments = 0;
  // The counts are checked before the engine call, so a refused one leaves the present sky and its
  // copy untouched. The first bad count ends the test, and one line is logged.
  if (!segmentsArg(ww->MMget(m, 5), xSegments) || !segmentsArg(ww->MMget(m, 4), ySegments)) {
    return leaveResult(m, 12, NIL);
  }
  // NIL becomes -1, which OGRE takes as keeping all the vertical segments of the dome.
  const int kept = intArg(ww->MMget(m, 3), -1);
  const bool done = engineCall(16, EXCEPTION_LINE, [&] {
    Ogre::MaterialPtr copy = makeCopy(call.scene, Sky::Dome, call.material);
    // Unlike the box and the plane, the dome is recorded before OGRE builds it, so the record
    // already names the new copy if setSkyDome throws.
    call.scene->SetSkyDomeShown(copy, call.drawFirst);
    call.scene->GetOgreScenePointer()->setSkyDome(call.enable, copy->getName(), curvature, tiling, distance,
                                                  call.drawFirst, orientation, xSegments, ySegments, kept, "General");
  });
  return answerSky(m, 12, done);
}

int KQ7SceneSetSkyPlane(Mmachine* m) {
  SkyCall call;
  if (!readSkyCall(m, 12, "material==NULL\n", call)) return leaveResult(m, 12, NIL);
  if (!call.material) return leaveResult(m, 12, ITOO(1));
  Ogre::Plane plane(Ogre::Vector3::ZERO, 0);
  // The distance is assigned to d directly because OGRE's constructor negates the constant it is
  // given: 500 passed there would be stored as -500, and the getter, which answers plane.d, would
  // return the wrong sign.
  plane.d = readFloat(ww->MMget(m, 9));
  const int32_t normal = ww->MMget(m, 8);
  if (normal != NIL) readVector(m, normal, plane.normal, true);
  const float scale = readFloat(ww->MMget(m, 7));
  const float tiling = readFloat(ww->MMget(m, 6));
  const float bow = readFloat(ww->MMget(m, 5));
  int xSegments = 0, ySegments = 0;
  if (!segmentsArg(ww->MMget(m, 4), xSegments) || !segmentsArg(ww->MMget(m, 3), ySegments)) {
    return leaveResult(m, 12, NIL);
  }
  const bool done = engineCall(16, EXCEPTION_LINE, [&] {
    Ogre::MaterialPtr copy = makeCopy(call.scene, Sky::Plane, call.material);
    call.scene->GetOgreScenePointer()->setSkyPlane(call.enable, plane, copy->getName(), scale, tiling,
                                                   call.drawFirst, bow, xSegments, ySegments, "General");
    // The plane goes to the scene along with the copy, since the getter reads the distance and
    // normal back through GetSkyPlane.
    call.scene->SetSkyPlaneShown(copy, plane, call.drawFirst);
  });
  return answerSky(m, 12, done);
}

int KQ7SceneSetSkyBoxEnable(Mmachine* m) { return setSkyShown(m, Sky::Box, &Ogre::SceneManager::getSkyBoxNode); }
int KQ7SceneSetSkyDomeEnable(Mmachine* m) { return setSkyShown(m, Sky::Dome, &Ogre::SceneManager::getSkyDomeNode); }
int KQ7SceneSetSkyPlaneEnable(Mmachine* m) {
  return setSkyShown(m, Sky::Plane, &Ogre::SceneManager::getSkyPlaneNode);
}

int KQ7SceneGetSkyBoxParameters(Mmachine* m) {
  SScene* scene = handleArg<SScene>(m, ww->MMget(m, 0));
  if (!scene || !scene->GetSkyRecord(Sky::Box).set) return leaveResult(m, 1, NIL);
  const SScene::SkyRecord record = scene->GetSkyRecord(Sky::Box);
  Ogre::SceneManager* manager = scene->GetOgreScenePointer();
  return leavePushed(m, 1, [&] {
    return pushTuple(m, {[&] { return ww->MMpush(m, boundCopyObject(m, scene, record)); },
                         [&] { return pushFloat(m, manager->getSkyBoxGenParameters().skyBoxDistance); },
                         [&] { return pushOrientation(m, nodeOrientation(manager->getSkyBoxNode())); },
                         [&] { return pushInt(m, manager->isSkyBoxEnabled() ? 1 : 0); },
                         [&] { return pushInt(m, record.drawFirst ? 1 : 0); }});
  });
}

int KQ7SceneGetSkyDomeParameters(Mmachine* m) {
  SScene* scene = handleArg<SScene>(m, ww->MMget(m, 0));
  if (!scene || !scene->GetSkyRecord(Sky::Dome).set) return leaveResult(m, 1, NIL);
  const SScene::SkyRecord record = scene->GetSkyRecord(Sky::Dome);
  Ogre::SceneManager* manager = scene->GetOgreScenePointer();
  const Ogre::SceneManager::SkyDomeGenParameters& p = manager->getSkyDomeGenParameters();
  return leavePushed(m, 1, [&] {
    return pushTuple(m, {[&] { return ww->MMpush(m, boundCopyObject(m, scene, record)); },
                         [&] { return pushFloat(m, p.skyDomeCurvature); },
                         [&] { return pushFloat(m, p.skyDomeTiling); },
                         [&] { return pushFloat(m, p.skyDomeDistance); },
                         [&] { return pushInt(m, p.skyDomeXSegments); },
                         [&] { return pushInt(m, p.skyDomeYSegments); },
                         [&] { return pushInt(m, p.skyDomeYSegments_keep); },
                         [&] { return pushOrientation(m, nodeOrientation(manager->getSkyDomeNode())); },
                         [&] { return pushInt(m, manager->isSkyDomeEnabled() ? 1 : 0); },
                         [&] { return pushInt(m, record.drawFirst ? 1 : 0); }});
  });
}

int KQ7SceneGetSkyPlaneParameters(Mmachine* m) {
  int32_t channel = NIL;
  // This getter needs the scene's VM channel as well as the scene, because its material element is
  // pushed by a call that takes both.
  SScene* scene = boundSceneArg(m, ww->MMget(m, 0), channel);
  if (!scene || !scene->GetSkyRecord(Sky::Plane).set) return leaveResult(m, 1, NIL);
  const SScene::SkyRecord record = scene->GetSkyRecord(Sky::Plane);
  Ogre::SceneManager* manager = scene->GetOgreScenePointer();
  const Ogre::SceneManager::SkyPlaneGenParameters& p = manager->getSkyPlaneGenParameters();
  const Ogre::Plane& plane = scene->GetSkyPlane();
  SMaterial* wrapper = record.material ? scene->GetMaterial("General", record.material->getName(), true) : nullptr;
  return leavePushed(m, 1, [&] {
    return pushTuple(m, {[&] { return createOrRetrieveZelmMaterialAndSendToVM(m, channel, scene, wrapper); },
                         [&] { return pushFloat(m, p.skyPlaneBow); },
                         [&] { return pushFloat(m, p.skyPlaneScale); },
                         [&] { return pushFloat(m, p.skyPlaneTiling); },
                         [&] { return pushInt(m, p.skyPlaneXSegments); },
                         [&] { return pushInt(m, p.skyPlaneYSegments); },
                         [&] { return pushFloat(m, plane.d); },
                         [&] { return pushVector(m, plane.normal); },
                         [&] { return pushInt(m, manager->isSkyPlaneEnabled() ? 1 : 0); },
                         [&] { return pushInt(m, record.drawFirst ? 1 : 0); }});
  });
}

int KQ7SceneSetFog(Mmachine* m) {
  SScene* scene = handleArg<SScene>(m, ww->MMget(m, 5));
  const int mode = intArg(ww->MMget(m, 4), -1);
  const int colour = intArg(ww->MMget(m, 3), -1);
  float density = 0, start = 0, end = 0;
  // The three floats must be readable for every mode, even mode 0, which then ignores them.
  const bool floats = readFloatArg(ww->MMget(m, 2), density) && readFloatArg(ww->MMget(m, 1), start) &&
                      readFloatArg(ww->MMget(m, 0), end);
  // Modes 0 to 3 are OGRE's none, exponential, squared exponential and linear. NIL reads as -1 for
  // mode and colour, so a colour given as -1 is refused like a NIL one.
  if (!scene || mode < 0 || mode > 3 || colour == -1 || !floats) return leaveResult(m, 6, NIL);
  // Without fog the numbers are cleared, so the getters do not answer stale ones: mode 0 with
  // density 0.5 reads back as density 0.
  if (mode == 0) density = start = end = 0;
  scene->GetOgreScenePointer()->setFog(static_cast<Ogre::FogMode>(mode), ConversionTools::ZelmToOgreColorRGBA(colour),
                                       density, start, end);
  return leaveResult(m, 6, ITOO(1));
}

namespace {

// The fog getters share their form: the scene's manager read by one accessor.
template <typename Read>
int fogValue(Mmachine* m, Read&& read, const char* native = __builtin_FUNCTION()) {
  // `native` is the name of the getter that called, so an argument problem is reported under the
  // script's function.
  SScene* scene = handleArg<SScene>(m, ww->MMget(m, 0), native);
  return leaveResult(m, 1, scene ? read(scene->GetOgreScenePointer()) : NIL);
}

}  // namespace

int KQ7SceneGetFogMode(Mmachine* m) {
  // The number answered is the one KQ7SceneSetFog accepts as its mode.
  return fogValue(m, [](Ogre::SceneManager* s) { return ITOO(static_cast<int>(s->getFogMode())); });
}
int KQ7SceneGetFogColor(Mmachine* m) {
  return fogValue(m, [](Ogre::SceneManager* s) { return ITOO(ConversionTools::OgreToZelmColorRGBA(s->getFogColour())); });
}
int KQ7SceneGetFogDensity(Mmachine* m) {
  return fogValue(m, [](Ogre::SceneManager* s) { return floatAnswer(s->getFogDensity()); });
}
int KQ7SceneGetFogStart(Mmachine* m) {
  return fogValue(m, [](Ogre::SceneManager* s) { return floatAnswer(s->getFogStart()); });
}
int KQ7SceneGetFogEnd(Mmachine* m) {
  return fogValue(m, [](Ogre::SceneManager* s) { return floatAnswer(s->getFogEnd()); });
}

int KQ7SceneSetAmbientLight(Mmachine* m) {
  SScene* scene = handleArg<SScene>(m, ww->MMget(m, 1));
  const int colour = intArg(ww->MMget(m, 0), -1);
  // As with fog, -1 stands for a NIL colour and is refused, leaving the ambient light as it was.
  if (!scene || colour == -1) return leaveResult(m, 2, NIL);
  // Set through the scene and not its OGRE manager; the getter below asks the scene too, so the
  // pair must stay on the same side.
  scene->SetAmbientLight(ConversionTools::ZelmToOgreColorRGBA(colour));
  return leaveResult(m, 2, ITOO(1));
}

int KQ7SceneGetAmbientLight(Mmachine* m) {
  SScene* scene = handleArg<SScene>(m, ww->MMget(m, 0));
  return leaveResult(m, 1, scene ? ITOO(ConversionTools::OgreToZelmColorRGBA(scene->GetAmbientLight())) : NIL);
}

}  // namespace KQ7
