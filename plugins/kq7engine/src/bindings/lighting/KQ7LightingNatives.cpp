// The shadow package "KQ7Lighting.pkg": a scene's shadow technique (by preset through its shadow
// manager, or as an OGRE technique), its shadow camera set-up, textures, distances, fading, colour
// and caster and receiver materials. Every native takes the scene first.
#include <algorithm>
#include <string>

#include "KQ7BindingValues.h"
#include "KQ7LightingNatives.h"
#include "KQ7Scene.h"

namespace KQ7 {

namespace {

// OGRE's shadow techniques that scripts may set and read.
constexpr int TECHNIQUES[] = {0, 1, 2, 16, 17, 18, 32, 33, 34, 37, 38};
// A value must equal one of the listed entries; a free mix of flags is refused. 37 passes because
// it is listed (32 texture + 4 integrated + 1 additive), while 36 (32 + 4) is not listed and
// fails. Both the setter and the getter of the technique go through this test.
bool isTechnique(int value) { return std::find(std::begin(TECHNIQUES), std::end(TECHNIQUES), value) != std::end(TECHNIQUES); }

// Beyond these a shadow texture would exhaust memory.
constexpr int MAX_TEXTURE_SIZE = 16384;
// Inclusive limit: a count of 16 is accepted and 17 answers NIL. Zero is accepted too.
constexpr int MAX_TEXTURE_COUNT = 16;

// Runs `body(scene, manager)` on the scene of the native's first argument (of `arity`); the manager
// may be null. A refused scene answers NIL, an OGRE exception is logged and answers NIL.
template <typename Body>
int onScene(Mmachine* m, int arity, Body&& body, const char* native = __builtin_FUNCTION()) {
  // Arguments are counted from the top of the VM stack, so the first one lies deepest: index 1 for
  // an arity of 2, index 2 for an arity of 3. `native` is the caller's name, since the builtin is
  // evaluated where the default argument is used; a helper between a native and this function must
  // therefore pass its own `native` on, or the helper's name would be given instead.
  SScene* scene = handleArg<SScene>(m, ww->MMget(m, arity - 1), native);
  if (!scene) return leaveResult(m, arity, NIL);
  // The stack position is noted while the arguments are still in place, for the exception path
  // below.
  const int32_t entry = ww->MMgetPP(m);
  int status = 0;
  // The body leaves its own result on the stack and its status is returned as it is, so a body has
  // to end in leaveResult or leavePushed with the same arity as given here. GetShadowManager is
  // called inside the guarded lambda, so an exception from it is caught as well.
  if (engineCall(16, EXCEPTION_LINE, [&] { status = body(scene, scene->GetShadowManager()); })) return status;
  // The exception may have come after the body had already pushed or removed values. Going back to
  // the noted position puts the arguments where leaveResult expects them; without it the wrong
  // number of cells would be dropped.
  ww->MMsetPP(m, entry);
  return leaveResult(m, arity, NIL);
}

// An integer argument of which NIL and -1 are refused: false then.
bool integerArg(int32_t value, int& out) {
  // Only these two values are refused, and `out` is then left untouched. 0 and -2 pass, so a
  // caller that needs a range has to test it itself.
  if (value == NIL || value == ITOO(-1)) return false;
  out = static_cast<int>(OTOI(value));
  return true;
}

// A setter of one integer (NIL and -1 refused) that answers 1.
template <typename Apply>
int setInteger(Mmachine* m, Apply&& apply, const char* native = __builtin_FUNCTION()) {
  // `apply` returns a bool: false turns the answer into NIL, which lets a setter refuse a value by
  // its own rule. It is not run at all when the integer is refused, so a refused argument changes
  // nothing. The manager is handed over unchecked and may be null inside `apply`.
  return onScene(
      m, 2,
      [&](SScene* scene, SShadowManager* manager) {
        int value = 0;
        if (!integerArg(ww->MMget(m, 0), value) || !apply(scene, manager, value)) return leaveResult(m, 2, NIL);
        return leaveResult(m, 2, ITOO(1));
      },
      native);
}

// A setter of one float (NIL refused) on the manager; 1 also without a manager.
template <typename Apply>
int setManagerFloat(Mmachine* m, Apply&& apply, const char* native = __builtin_FUNCTION()) {
  // The float is read before the manager is looked at, so NIL is refused even on a scene without a
  // manager. In that case a valid value is dropped and the answer is still 1.
  return onScene(
      m, 2,
      [&](SScene*, SShadowManager* manager) {
        float value = 0.0f;
        if (!readFloatArg(ww->MMget(m, 0), value)) return leaveResult(m, 2, NIL);
        if (manager) apply(manager, value);
        return leaveResult(m, 2, ITOO(1));
      },
      native);
}

// A float of the manager; NIL without a manager.
template <typename Read>
int getManagerFloat(Mmachine* m, Read&& read, const char* native = __builtin_FUNCTION()) {
  // After a setter that answered 1 on a scene without a manager, the matching getter answers NIL,
  // not the value given. `read` is called only with a manager that is not null.
  return onScene(
      m, 1,
      [&](SScene*, SShadowManager* manager) { return leaveResult(m, 1, manager ? floatAnswer(read(manager)) : NIL); },
      native);
}

// The colour is a packed integer, and the shared check refuses -1, so a colour with all 32 bits
// set cannot be given as -1. Without a manager the colour is dropped and the answer is 1.
int KQ7SceneSetShadowColor(Mmachine* m) {
  return setInteger(m, [](SScene*, SShadowManager* manager, int colour) {
    if (manager) manager->SetColour(colour);
    return true;
  });
}

// Without a manager this answers 0, not NIL as the float getters do, so a script cannot tell that
// case from a colour of 0.
int KQ7SceneGetShadowColor(Mmachine* m) {
  return onScene(m, 1, [&](SScene*, SShadowManager* manager) {
    return leaveResult(m, 1, ITOO(manager ? manager->GetColour() : 0));
  });
}

// This does not go through setInteger, so NIL and -1 are not refused: flagIsOne turns whatever is
// given into a bool, and the answer is 1 with or without a manager.
int KQ7SceneSetSelfShadowTexture(Mmachine* m) {
  return onScene(m, 2, [&](SScene*, SShadowManager* manager) {
    if (manager) manager->SetSelfShadow(flagIsOne(ww->MMget(m, 0)));
    return leaveResult(m, 2, ITOO(1));
  });
}

// The null test comes first in the condition, so a scene without a manager reads as self shadowing
// off.
int KQ7SceneGetSelfShadowTexture(Mmachine* m) {
  return onScene(m, 1, [&](SScene*, SShadowManager* manager) {
    return leaveResult(m, 1, flagAnswer(manager && manager->GetSelfShadow()));
  });
}

// The count goes straight to the OGRE scene manager, so it takes effect without a shadow manager
// too.
int KQ7SceneSetShadowTextureCount(Mmachine* m) {
  return setInteger(m, [](SScene* scene, SShadowManager*, int count) {
    // The sign has to be tested before the cast to size_t, where -2 would become a huge count. -1
    // never gets this far, as integerArg refuses it.
    if (count < 0 || count > MAX_TEXTURE_COUNT) return false;
    scene->GetOgreScenePointer()->setShadowTextureCount(static_cast<size_t>(count));
    return true;
  });
}

int KQ7SceneGetShadowTextureCount(Mmachine* m) {
  return onScene(m, 1, [&](SScene* scene, SShadowManager*) {
    return leaveResult(m, 1, ITOO(static_cast<int>(scene->GetOgreScenePointer()->getShadowTextureCount())));
  });
}

// The range test does the work of integerArg here: NIL is read as 0 and fails the lower bound, and
// so does -1. Sizes 1 and 16384 pass, 16385 answers NIL. A size need not be a power of two: 1000
// is handed on as given.
int KQ7SceneSetShadowTextureSize(Mmachine* m) {
  return onScene(m, 2, [&](SScene*, SShadowManager* manager) {
    const int32_t value = ww->MMget(m, 0);
    const int size = value == NIL ? 0 : static_cast<int>(OTOI(value));
    // Tested before the manager, so a size out of range is refused even when there is no manager
    // to receive it.
    if (size < 1 || size > MAX_TEXTURE_SIZE) return leaveResult(m, 2, NIL);
    if (manager) manager->SetTextureSize(size);
    return leaveResult(m, 2, ITOO(1));
  });
}

int KQ7SceneGetShadowTextureSize(Mmachine* m) {
  return onScene(m, 1, [&](SScene*, SShadowManager* manager) {
    return leaveResult(m, 1, manager ? ITOO(manager->GetTextureSize()) : NIL);
  });
}

// The default is reached through the scene's shadow type, as in KQ7SceneSetShadowPreset, and not
// by giving OGRE a camera set-up as the two natives below do. Calling it therefore also replaces a
// preset chosen earlier with SHADOW_NONE.
int KQ7SceneSetDefaultShadowCamera(Mmachine* m) {
  return onScene(m, 1, [&](SScene* scene, SShadowManager*) {
    scene->SetShadowType(SShadowManager::SHADOW_NONE);
    return leaveResult(m, 1, ITOO(1));
  });
}

// Each call builds a new set-up and hands it to OGRE as a shared pointer, so it outlives this
// function for as long as the scene manager holds it. The aggressive region fits the shadow map
// more tightly around what the camera sees.
int KQ7SceneSetFocusedShadowCamera(Mmachine* m) {
  return onScene(m, 1, [&](SScene* scene, SShadowManager*) {
    auto setup = std::make_shared<Ogre::FocusedShadowCameraSetup>();
    setup->setUseAggressiveFocusRegion(true);
    scene->GetOgreScenePointer()->setShadowCameraSetup(setup);
    return leaveResult(m, 1, ITOO(1));
  });
}

// Works like the focused set-up above, with perspective warping added; the new object replaces
// whichever set-up the scene manager held before.
int KQ7SceneSetLISPSMShadowCamera(Mmachine* m) {
  return onScene(m, 1, [&](SScene* scene, SShadowManager*) {
    auto setup = std::make_shared<Ogre::LiSPSMShadowCameraSetup>();
    // A smaller factor warps more strongly, giving more shadow detail near the camera at the cost
    // of the distance.
    setup->setOptimalAdjustFactor(0.1f);
    setup->setUseSimpleOptimalAdjust(true);
    // When the view direction and the light direction come closer than this angle, the warping is
    // weakened, as it works badly when they are nearly parallel. The value is in degrees, hence
    // the explicit Ogre::Degree.
    setup->setCameraLightDirectionThreshold(Ogre::Degree(25.840395f));
    scene->GetOgreScenePointer()->setShadowCameraSetup(setup);
    return leaveResult(m, 1, ITOO(1));
  });
}

// The plane is read and kept by no set-up: shadows stay as they are.
int KQ7SceneSetPlaneShadowCamera(Mmachine* m) {
  // With an arity of 3 the scene is at index 2, the plane at 1 and the distance at 0. The distance
  // serves only to choose the answer: 1 when it reads as a float, NIL otherwise.
  return onScene(m, 3, [&](SScene*, SShadowManager*) {
    float distance = 0.0f;
    return leaveResult(m, 3, readFloatArg(ww->MMget(m, 0), distance) ? ITOO(1) : NIL);
  });
}

int KQ7SceneGetShadowCameraSetup(Mmachine* m) {
  return onScene(m, 1, [&](SScene*, SShadowManager*) { return leaveResult(m, 1, ITOO(0)); });
}

// Uses readFloat where the setters below use readFloatArg: the argument is not tested, so NIL does
// not lead to a NIL answer here. The answer is 1 with or without a manager.
int KQ7SceneSetShadowDirectionalLightExtrusionDistance(Mmachine* m) {
  return onScene(m, 2, [&](SScene*, SShadowManager* manager) {
    if (manager) manager->SetShadowDirectionalLightExtrusionDistance(readFloat(ww->MMget(m, 0)));
    return leaveResult(m, 2, ITOO(1));
  });
}

int KQ7SceneGetShadowDirectionalLightExtrusionDistance(Mmachine* m) {
  return getManagerFloat(m, [](SShadowManager* manager) { return manager->GetShadowDirectionalLightExtrusionDistance(); });
}

// The distance is handed to the manager as given, with no range test here.
int KQ7SceneSetShadowFarDistance(Mmachine* m) {
  return setManagerFloat(m, [](SShadowManager* manager, float value) { manager->SetShadowFarDistance(value); });
}

int KQ7SceneGetShadowFarDistance(Mmachine* m) {
  return getManagerFloat(m, [](SShadowManager* manager) { return manager->GetShadowFarDistance(); });
}

// Start and end of the fade are set by separate natives and are not compared with each other here,
// so a script may set them in either order.
int KQ7SceneSetShadowTextureFadeStart(Mmachine* m) {
  return setManagerFloat(m, [](SShadowManager* manager, float value) { manager->SetShadowFadeStart(value); });
}

int KQ7SceneGetShadowTextureFadeStart(Mmachine* m) {
  return getManagerFloat(m, [](SShadowManager* manager) { return manager->GetShadowFadeStart(); });
}

int KQ7SceneSetShadowTextureFadeEnd(Mmachine* m) {
  return setManagerFloat(m, [](SShadowManager* manager, float value) { manager->SetShadowFadeEnd(value); });
}

int KQ7SceneGetShadowTextureFadeEnd(Mmachine* m) {
  return getManagerFloat(m, [](SShadowManager* manager) { return manager->GetShadowFadeEnd(); });
}

// Written out in full because the value belongs to the OGRE scene manager; setManagerFloat hands
// its callback the shadow manager only. OGRE takes the offset as a fraction of the shadow far
// distance, not as a length.
int KQ7SceneSetShadowDirLightTextureOffset(Mmachine* m) {
  return onScene(m, 2, [&](SScene* scene, SShadowManager*) {
    float offset = 0.0f;
    if (!readFloatArg(ww->MMget(m, 0), offset)) return leaveResult(m, 2, NIL);
    scene->GetOgreScenePointer()->setShadowDirLightTextureOffset(offset);
    return leaveResult(m, 2, ITOO(1));
  });
}

// Needs no shadow manager, so unlike the getters built on getManagerFloat it has no NIL case for a
// missing one.
int KQ7SceneGetShadowDirLightTextureOffset(Mmachine* m) {
  return onScene(m, 1, [&](SScene* scene, SShadowManager*) {
    return leaveResult(m, 1, floatAnswer(scene->GetOgreScenePointer()->getShadowDirLightTextureOffset()));
  });
}

// The technique is read back from OGRE, not from a stored script value, so it also reflects a
// change made elsewhere, for example by a preset. One that is not in TECHNIQUES answers NIL, so
// scripts do not meet a number they could not set.
int KQ7SceneGetShadowTechnique(Mmachine* m) {
  return onScene(m, 1, [&](SScene* scene, SShadowManager*) {
    const int technique = static_cast<int>(scene->GetOgreScenePointer()->getShadowTechnique());
    return leaveResult(m, 1, isTechnique(technique) ? ITOO(technique) : NIL);
  });
}

// The stencil techniques are not offered: they become none.
int KQ7SceneSetShadowTechnique(Mmachine* m) {
  // The technique goes to OGRE directly and not through SetShadowType, which is the way of the
  // presets.
  return setInteger(m, [](SScene* scene, SShadowManager*, int technique) {
    if (!isTechnique(technique)) return false;
    // The replacement comes after the list test, so 17 and 18 count as valid and answer 1,
    // although 0 is what OGRE receives. A script that sets 18 and reads the technique back gets 0.
    if (technique == Ogre::SHADOWTYPE_STENCIL_ADDITIVE || technique == Ogre::SHADOWTYPE_STENCIL_MODULATIVE) {
      technique = Ogre::SHADOWTYPE_NONE;
    }
    scene->GetOgreScenePointer()->setShadowTechnique(static_cast<Ogre::ShadowTechnique>(technique));
    return true;
  });
}

// The material of that name in any group given to OGRE and kept; NIL when there is none.
int setShadowMaterial(Mmachine* m, bool caster, const char* native = __builtin_FUNCTION()) {
  // A missing manager answers NIL here, while the integer and float setters answer 1 in that case:
  // a script that gets 1 knows the material was found and handed over.
  return onScene(
      m, 2,
      [&](SScene*, SShadowManager* manager) {
        std::string name;
        if (!manager || !textArg(m, ww->MMget(m, 0), name)) return leaveResult(m, 2, NIL);
        // A lookup by name only: a material that has not been declared to OGRE is not created, and
        // the null pointer is caught below before either slot is changed.
        Ogre::MaterialPtr material = Ogre::MaterialManager::getSingleton().getByName(name, Ogre::RGN_AUTODETECT);
        if (!material) return leaveResult(m, 2, NIL);
        if (caster) {
          manager->SetCasterMaterial(material);
        } else {
          manager->SetReceiverMaterial(material);
        }
        return leaveResult(m, 2, ITOO(1));
      },
      native);
}

// The material pointer starts null, so a scene without a manager and a manager without a material
// leave by the same NIL answer. The string is built in the VM, hence leavePushed in place of the
// plain leaveResult.
int getShadowMaterial(Mmachine* m, bool caster, const char* native = __builtin_FUNCTION()) {
  return onScene(
      m, 1,
      [&](SScene*, SShadowManager* manager) {
        Ogre::MaterialPtr material;
        if (manager) material = caster ? manager->GetCasterMaterial() : manager->GetReceiverMaterial();
        if (!material) return leaveResult(m, 1, NIL);
        const std::string name = material->getName();
        return leavePushed(m, 1, [&] { return zelm::pushString(m, name); });
      },
      native);
}

// The flag chooses the slot: true for the caster, false for the receiver. Because the helpers take
// their `native` default here, the script name of the native is the one passed on.
int KQ7SceneSetShadowCaster(Mmachine* m) { return setShadowMaterial(m, true); }
int KQ7SceneSetShadowReceiver(Mmachine* m) { return setShadowMaterial(m, false); }
int KQ7SceneGetShadowCaster(Mmachine* m) { return getShadowMaterial(m, true); }
int KQ7SceneGetShadowReceiver(Mmachine* m) { return getShadowMaterial(m, false); }

// The preset is kept by the scene, so it can be read even when there is no shadow manager.
int KQ7SceneGetShadowPreset(Mmachine* m) {
  return onScene(m, 1, [&](SScene* scene, SShadowManager*) { return leaveResult(m, 1, ITOO(scene->GetShadowType())); });
}

// Every technique the manager builds is taken, the stencil one included (it draws its volumes on
// lit materials as on unlit ones); a preset the manager does not know leaves no technique.
int KQ7SceneSetShadowPreset(Mmachine* m) {
  // Two kinds of bad value differ: NIL and -1 are stopped by setInteger, answer NIL and leave the
  // current preset alone, while a number outside the range reaches this test, switches the shadows
  // off and answers 1.
  return setInteger(m, [](SScene* scene, SShadowManager*, int preset) {
    if (preset < SShadowManager::SHADOW_NONE || preset > SShadowManager::SHADOW_PSSM) {
      preset = SShadowManager::SHADOW_NONE;
    }
    // The cast is valid only because the test above has brought the value between SHADOW_NONE and
    // SHADOW_PSSM.
    scene->SetShadowType(static_cast<SShadowManager::ShadowType>(preset));
    return true;
  });
}

int KQ7SceneGetShadowLightingTechnique(Mmachine* m) {
  return onScene(m, 1, [&](SScene*, SShadowManager* manager) {
    return leaveResult(m, 1, manager ? ITOO(manager->GetLightingTechnique()) : NIL);
  });
}

// The table offers 1 (additive) and 2 (modulative) for this argument. Without a manager the value
// is dropped and the answer is 1, after which the getter above still answers NIL.
int KQ7SceneSetShadowLightingTechnique(Mmachine* m) {
  return setInteger(m, [](SScene*, SShadowManager* manager, int type) {
    if (manager) manager->SetLightingTechnique(static_cast<SShadowManager::ShadowLightingType>(type));
    return true;
  });
}

int KQ7SceneGetShadowQuality(Mmachine* m) {
  return onScene(m, 1, [&](SScene* scene, SShadowManager*) { return leaveResult(m, 1, ITOO(scene->GetShadowQuality())); });
}

// The table offers the values 256, 512, 768, 1024 and 2048. The quality goes to the scene, so it
// needs no manager; the shared check still refuses NIL and -1.
int KQ7SceneSetShadowQuality(Mmachine* m) {
  return setInteger(m, [](SScene* scene, SShadowManager*, int quality) {
    scene->SetShadowQuality(static_cast<SShadowManager::ShadowQuality>(quality));
    return true;
  });
}

}  // namespace

// A function entry gives script name, arity, type and function. The arity must equal both the
// number of arguments in the type string and the arity its function passes to onScene, since that
// many cells are taken off the stack. A tuple counts as one: KQ7SceneSetPlaneShadowCamera takes [F
// F F] as a single cell and has an arity of 3. Constants carry NATIVE_CONSTANT in place of an
// arity and a value already tagged by ITOO.
const NativeDefinition natKQ7Lighting[] = {
    {"KQ7_SHADOWTYPE_NONE", NATIVE_CONSTANT, "I", ITOO(0)},
    {"KQ7_SHADOWDETAILTYPE_ADDITIVE", NATIVE_CONSTANT, "I", ITOO(1)},
    {"KQ7_SHADOWDETAILTYPE_MODULATIVE", NATIVE_CONSTANT, "I", ITOO(2)},
    {"KQ7_SHADOWDETAILTYPE_INTEGRATED", NATIVE_CONSTANT, "I", ITOO(4)},
    {"KQ7_SHADOWDETAILTYPE_STENCIL", NATIVE_CONSTANT, "I", ITOO(16)},
    {"KQ7_SHADOWDETAILTYPE_TEXTURE", NATIVE_CONSTANT, "I", ITOO(32)},
    {"KQ7_SHADOWTYPE_STENCIL_MODULATIVE", NATIVE_CONSTANT, "I", ITOO(18)},
    {"KQ7_SHADOWTYPE_STENCIL_ADDITIVE", NATIVE_CONSTANT, "I", ITOO(17)},
    {"KQ7_SHADOWTYPE_TEXTURE_MODULATIVE", NATIVE_CONSTANT, "I", ITOO(34)},
    {"KQ7_SHADOWTYPE_TEXTURE_ADDITIVE", NATIVE_CONSTANT, "I", ITOO(33)},
    {"KQ7_SHADOWTYPE_TEXTURE_ADDITIVE_INTEGRATED", NATIVE_CONSTANT, "I", ITOO(37)},
    {"KQ7_SHADOWTYPE_TEXTURE_MODULATIVE_INTEGRATED", NATIVE_CONSTANT, "I", ITOO(38)},
    {"KQ7_DEFAULT_SHADOW_CAMERA", NATIVE_CONSTANT, "I", ITOO(0)},
    {"KQ7_FOCUSED_SHADOW_CAMERA", NATIVE_CONSTANT, "I", ITOO(1)},
    {"KQ7_PLANE_SHADOW_CAMERA", NATIVE_CONSTANT, "I", ITOO(2)},
    {"KQ7_LISPSM_SHADOW_CAMERA", NATIVE_CONSTANT, "I", ITOO(3)},
    {"KQ7_SHADOWS_PRESET_NONE", NATIVE_CONSTANT, "I", ITOO(0)},
    {"KQ7_SHADOWS_PRESET_STENCIL", NATIVE_CONSTANT, "I", ITOO(1)},
    {"KQ7_SHADOWS_PRESET_LISPSM", NATIVE_CONSTANT, "I", ITOO(2)},
    {"KQ7_SHADOWS_PRESET_CSM", NATIVE_CONSTANT, "I", ITOO(3)},
    {"KQ7_SHADOWS_PRESET_PSSM", NATIVE_CONSTANT, "I", ITOO(4)},
    {"KQ7_SHADOWS_PRESET_DEFERRED", NATIVE_CONSTANT, "I", ITOO(5)},
    {"KQ7_ADDITIVE_SHADOWS_PRESET_TECHNIQUE", NATIVE_CONSTANT, "I", ITOO(1)},
    {"KQ7_MODULATIVE_SHADOWS_PRESET_TECHNIQUE", NATIVE_CONSTANT, "I", ITOO(2)},
    {"KQ7_SHADOWS_QUALITY_VERYLOW", NATIVE_CONSTANT, "I", ITOO(256)},
    {"KQ7_SHADOWS_QUALITY_LOW", NATIVE_CONSTANT, "I", ITOO(512)},
    {"KQ7_SHADOWS_QUALITY_MEDIUM", NATIVE_CONSTANT, "I", ITOO(768)},
    {"KQ7_SHADOWS_QUALITY_HIGH", NATIVE_CONSTANT, "I", ITOO(1024)},
    {"KQ7_SHADOWS_QUALITY_VERYHIGH", NATIVE_CONSTANT, "I", ITOO(2048)},
    {"KQ7SceneSetShadowColor", 2, "fun [KQ7_SCENE I] I", NATIVE_FUNCTION(KQ7SceneSetShadowColor)},
    {"KQ7SceneGetShadowColor", 1, "fun [KQ7_SCENE] I", NATIVE_FUNCTION(KQ7SceneGetShadowColor)},
    {"KQ7SceneSetSelfShadowTexture", 2, "fun [KQ7_SCENE I] I", NATIVE_FUNCTION(KQ7SceneSetSelfShadowTexture)},
    {"KQ7SceneSetShadowTextureCount", 2, "fun [KQ7_SCENE I] I", NATIVE_FUNCTION(KQ7SceneSetShadowTextureCount)},
    {"KQ7SceneSetShadowTextureSize", 2, "fun [KQ7_SCENE I] I", NATIVE_FUNCTION(KQ7SceneSetShadowTextureSize)},
    {"KQ7SceneGetShadowTextureSize", 1, "fun [KQ7_SCENE] I", NATIVE_FUNCTION(KQ7SceneGetShadowTextureSize)},
    {"KQ7SceneSetDefaultShadowCamera", 1, "fun [KQ7_SCENE] I", NATIVE_FUNCTION(KQ7SceneSetDefaultShadowCamera)},
    {"KQ7SceneSetFocusedShadowCamera", 1, "fun [KQ7_SCENE] I", NATIVE_FUNCTION(KQ7SceneSetFocusedShadowCamera)},
    {"KQ7SceneSetLISPSMShadowCamera", 1, "fun [KQ7_SCENE] I", NATIVE_FUNCTION(KQ7SceneSetLISPSMShadowCamera)},
    {"KQ7SceneSetPlaneShadowCamera", 3, "fun [KQ7_SCENE [F F F] F] I", NATIVE_FUNCTION(KQ7SceneSetPlaneShadowCamera)},
    {"KQ7SceneSetShadowDirectionalLightExtrusionDistance", 2, "fun [KQ7_SCENE F] I",
     NATIVE_FUNCTION(KQ7SceneSetShadowDirectionalLightExtrusionDistance)},
    {"KQ7SceneSetShadowFarDistance", 2, "fun [KQ7_SCENE F] I", NATIVE_FUNCTION(KQ7SceneSetShadowFarDistance)},
    {"KQ7SceneSetShadowTextureFadeStart", 2, "fun [KQ7_SCENE F] I", NATIVE_FUNCTION(KQ7SceneSetShadowTextureFadeStart)},
    {"KQ7SceneGetShadowTextureFadeStart", 1, "fun [KQ7_SCENE] F", NATIVE_FUNCTION(KQ7SceneGetShadowTextureFadeStart)},
    {"KQ7SceneGetShadowTechnique", 1, "fun [KQ7_SCENE] I", NATIVE_FUNCTION(KQ7SceneGetShadowTechnique)},
    {"KQ7SceneSetShadowTextureFadeEnd", 2, "fun [KQ7_SCENE F] I", NATIVE_FUNCTION(KQ7SceneSetShadowTextureFadeEnd)},
    {"KQ7SceneGetShadowTextureFadeEnd", 1, "fun [KQ7_SCENE] F", NATIVE_FUNCTION(KQ7SceneGetShadowTextureFadeEnd)},
    {"KQ7SceneSetShadowDirLightTextureOffset", 2, "fun [KQ7_SCENE F] I",
     NATIVE_FUNCTION(KQ7SceneSetShadowDirLightTextureOffset)},
    {"KQ7SceneGetSelfShadowTexture", 1, "fun [KQ7_SCENE] I", NATIVE_FUNCTION(KQ7SceneGetSelfShadowTexture)},
    {"KQ7SceneGetShadowCameraSetup", 1, "fun [KQ7_SCENE] I", NATIVE_FUNCTION(KQ7SceneGetShadowCameraSetup)},
    {"KQ7SceneGetShadowDirectionalLightExtrusionDistance", 1, "fun [KQ7_SCENE] F",
     NATIVE_FUNCTION(KQ7SceneGetShadowDirectionalLightExtrusionDistance)},
    {"KQ7SceneGetShadowFarDistance", 1, "fun [KQ7_SCENE] F", NATIVE_FUNCTION(KQ7SceneGetShadowFarDistance)},
    {"KQ7SceneGetShadowDirLightTextureOffset", 1, "fun [KQ7_SCENE] F",
     NATIVE_FUNCTION(KQ7SceneGetShadowDirLightTextureOffset)},
    {"KQ7SceneGetShadowTextureCount", 1, "fun [KQ7_SCENE] I", NATIVE_FUNCTION(KQ7SceneGetShadowTextureCount)},
    {"KQ7SceneSetShadowTechnique", 2, "fun [KQ7_SCENE I] I", NATIVE_FUNCTION(KQ7SceneSetShadowTechnique)},
    {"KQ7SceneSetShadowCaster", 2, "fun [KQ7_SCENE S] I", NATIVE_FUNCTION(KQ7SceneSetShadowCaster)},
    {"KQ7SceneSetShadowReceiver", 2, "fun [KQ7_SCENE S] I", NATIVE_FUNCTION(KQ7SceneSetShadowReceiver)},
    {"KQ7SceneGetShadowCaster", 1, "fun [KQ7_SCENE] S", NATIVE_FUNCTION(KQ7SceneGetShadowCaster)},
    {"KQ7SceneGetShadowReceiver", 1, "fun [KQ7_SCENE] S", NATIVE_FUNCTION(KQ7SceneGetShadowReceiver)},
    {"KQ7SceneGetShadowPreset", 1, "fun [KQ7_SCENE] I", NATIVE_FUNCTION(KQ7SceneGetShadowPreset)},
    {"KQ7SceneSetShadowPreset", 2, "fun [KQ7_SCENE I] I", NATIVE_FUNCTION(KQ7SceneSetShadowPreset)},
    {"KQ7SceneGetShadowLightingTechnique", 1, "fun [KQ7_SCENE] I", NATIVE_FUNCTION(KQ7SceneGetShadowLightingTechnique)},
    {"KQ7SceneSetShadowLightingTechnique", 2, "fun [KQ7_SCENE I] I", NATIVE_FUNCTION(KQ7SceneSetShadowLightingTechnique)},
    {"KQ7SceneGetShadowQuality", 1, "fun [KQ7_SCENE] I", NATIVE_FUNCTION(KQ7SceneGetShadowQuality)},
    {"KQ7SceneSetShadowQuality", 2, "fun [KQ7_SCENE I] I", NATIVE_FUNCTION(KQ7SceneSetShadowQuality)},
};
// Computed here because the header declares the array without a size, so sizeof cannot be applied
// to it elsewhere. A new entry in the table is counted without further change.
const size_t natKQ7LightingCount = sizeof(natKQ7Lighting) / sizeof(natKQ7Lighting[0]);

// Registers the whole table under the package name and passes the kernel's status back to the
// plugin entry. The second parameter is part of the loaders' common signature and is not used.
int ZELMloadLighting(Mmachine* m, CBmachine*) {
  return ww->PKhardpak2(m, "KQ7Lighting.pkg", static_cast<int32_t>(natKQ7LightingCount), natKQ7Lighting);
}

// The table is static and loading allocates nothing here, so there is nothing to release.
int ZELMfreeLighting() { return 0; }

}  // namespace KQ7
