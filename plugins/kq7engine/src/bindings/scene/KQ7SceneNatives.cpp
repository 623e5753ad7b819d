// The scene natives of "KQ7Scene.pkg": a scene and its KQ7_SCENE object with the root node's
// object, its resource locations over the machine's partitions, its deletion, and the four render
// callbacks in the scene object's reflex slots (see KQ7SceneNatives.h).
#include <string>

#include "KQ7BindingValues.h"
#include "KQ7Root.h"
#include "KQ7Scene.h"
#include "KQ7SceneNatives.h"
#include "KQ7VmObjects.h"
#include "KQ7ZELM.h"

namespace KQ7 {

namespace {

const char* const CREATE_FAILED = "An exception has occurred: %s\nCreate a buffer first\n";

// The scene and its default group, which finds files in every partition; nothing is left of a
// scene whose locations cannot be added.
SScene* createSceneWithLocations(const std::string& name) {
  SScene* scene = zelmRoot->CreateScene(name);
  try {
    Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
    for (const std::string& root : partitionRoots()) {
      groups.addResourceLocation(root, "ZelmFileSystem", name + "General", false, true);
    }
  } catch (...) {
    zelmRoot->DeleteScene(scene);
    throw;
  }
  return scene;
}

// Pushes the scene's object, with the channel under the scene's block, and binds the root node's
// object under it. The scene's object is left on top; 0 or the VM's failure.
int bindScene(Mmachine* m, int32_t channel, SScene* scene) {
  if (ww->MMpush(m, channel)) return -1;
  if (zelm::pushPointer(m, scene)) {
    ww->MMset(m, 0, NIL);
    return -1;
  }
  const int k = ww->OBJcreate(m, KQ7SCENETYPE, reinterpret_cast<intptr_t>(scene), -1, 0);
  if (k) return k;
  if (ww->MMpush(m, channel)) return -1;
  SNode* rootNode = scene->GetRootNode();
  if (zelm::pushPointer(m, rootNode)) {
    ww->MMpull(m);
    return -1;
  }
  const int bound = ww->OBJcreate(m, KQ7OBJTYPE, reinterpret_cast<intptr_t>(rootNode), KQ7SCENETYPE,
                                  reinterpret_cast<intptr_t>(scene));
  ww->MMpull(m);
  return bound == -1 ? -1 : 0;
}

// Stores the callback and user value on top in reflex `Slot` of the live scene under them.
template <int Slot>
int setSceneReflex(Mmachine* m, const char* native = __builtin_FUNCTION()) {
  if (!handleArg<SScene>(m, ww->MMget(m, 2), native)) return leaveResult(m, 3, NIL);
  return ww->OBJaddreflex(m, KQ7SCENETYPE, Slot);
}

}  // namespace

int KQ7SceneCreate(Mmachine* m) {
  std::string name;
  const bool named = textArg(m, ww->MMget(m, 0), name);
  const int32_t channel = ww->MMget(m, 1);
  if (!named || channel == NIL) return leaveResult(m, 2, NIL);
  if (!zelmRoot) {
    ww->MMechostr(2, "KQ7SceneCreate Error: the engine did not start: %s\n", EngineStartFailure().c_str());
    return leaveResult(m, 2, NIL);
  }
  if (!zelmRoot->IsRenderInitialised()) {
    // A buffer was asked for and could not be made: its reason, not a request for one.
    const std::string& failure = zelmRoot->GetRenderFailure();
    if (failure.empty()) ww->MMechostr(2, "KQ7SceneCreate Error: Create a window first to initialise ressources.\n");
    else ww->MMechostr(2, "KQ7SceneCreate Error: no buffer could be made: %s\n", failure.c_str());
    return leaveResult(m, 2, NIL);
  }
  SScene* scene = nullptr;
  if (!engineCall(16, CREATE_FAILED, [&] { scene = createSceneWithLocations(name); })) {
    return leaveResult(m, 2, NIL);
  }
  ww->MMpull(m);
  ww->MMpull(m);
  const int k = bindScene(m, channel, scene);
  if (k) {
    // A scene no script can reach would stay until the engine ends: it goes now.
    ww->OBJdelTH(m, KQ7SCENETYPE, reinterpret_cast<intptr_t>(scene));
    if (zelmRoot->GetScene(name) == scene) zelmRoot->DeleteScene(scene);
    ww->MMset(m, 0, NIL);
  }
  return k;
}

int KQ7SceneDelete(Mmachine* m) {
  const int32_t value = ww->MMget(m, 0);
  if (value == NIL) return leaveResult(m, 1, NIL);
  ww->OBJdelTM(m, KQ7SCENETYPE, value);
  return leaveResult(m, 1, ITOO(1));
}

int KQ7CbScenePreRender(Mmachine* m) { return setSceneReflex<0>(m); }
int KQ7CbScenePreRender2(Mmachine* m) { return setSceneReflex<1>(m); }
int KQ7CbScenePostRender(Mmachine* m) { return setSceneReflex<2>(m); }
int KQ7CbScenePreRenderPhysic(Mmachine* m) { return setSceneReflex<3>(m); }

}  // namespace KQ7
