// KQ7SceneClear of "KQ7Scene.pkg": everything a script put into a scene goes, script objects first
// and engine objects after, while the scene, its root node and its object stay (see
// KQ7SceneNatives.h).
#include <set>
#include <unordered_map>
#include <vector>

#include "KQ7Anim.h"
#include "KQ7BindingValues.h"
#include "KQ7PhysicWorld.h"
#include "KQ7Root.h"
#include "KQ7Scene.h"
#include "KQ7SceneNatives.h"
#include "KQ7ViewPort.h"
#include "KQ7VmObjects.h"
#include "KQ7Window.h"
#include "KQ7ZELM.h"

namespace KQ7 {

namespace {

void deleteObjects(Mmachine* m, int type, const std::vector<const void*>& objects) {
  for (const void* object : objects) ww->OBJdelTH(m, type, reinterpret_cast<intptr_t>(object));
}

template <typename Registry>
std::vector<const void*> groupedObjects(const Registry& registry) {
  std::vector<const void*> objects;
  for (const auto& group : registry) {
    if (!group.second) continue;
    for (const auto& entry : *group.second) objects.push_back(entry.second);
  }
  return objects;
}

// Stereo off and no compositor on every window, whichever scene it shows.
void resetWindows() {
  const auto windows = zelmRoot->GetRenderWindowList();
  for (const auto& window : windows) {
    window.second->SetStereoMode(StereoManager::NONE);
    const auto viewports = window.second->GetViewportList();
    for (const auto& viewport : viewports) viewport.second->ClearCompositors();
  }
}

// The first registered node other than a bone or a skeleton, not in `skipped`; null when none.
SNode* firstPlainNode(SScene* scene, const std::set<SNode*>& skipped) {
  for (const auto& entry : scene->GetNodeList()) {
    SNode* node = entry.second;
    const SNode::NodeType type = node->GetNodeType();
    if (type != SNode::TYPE_BONE && type != SNode::TYPE_SKELETON && !skipped.count(node)) return node;
  }
  return nullptr;
}

// The nodes' objects, whose destroy callbacks take their nodes and children; then the nodes that
// had no object, through the scene.
void deleteNodes(Mmachine* m, SScene* scene) {
  std::set<SNode*> unbound;
  while (SNode* node = firstPlainNode(scene, unbound)) {
    const intptr_t handle = reinterpret_cast<intptr_t>(node);
    if (ww->OBJfindTH(m, KQ7OBJTYPE, handle) < 0) {
      unbound.insert(node);
      continue;
    }
    ww->OBJdelTH(m, KQ7OBJTYPE, handle);
    if (firstPlainNode(scene, unbound) == node) unbound.insert(node);
  }
  const std::set<SNode*> none;
  while (SNode* node = firstPlainNode(scene, none)) scene->DeleteNode(node);
}

// What the world still lists once the materials' objects went goes too, its objects left
// answering NIL, so that no later world step reaches a freed pair.
void emptyPhysicsMaterials(SPhysicWorld* world) {
  const std::vector<SMaterialPair*> pairs(world->GetMaterialPairs().begin(), world->GetMaterialPairs().end());
  for (SMaterialPair* pair : pairs) {
    ForgetVmObject(KQ7PHYSICSMATERIALPAIR, pair);
    world->DeletePhysicMaterialPair(pair);
  }
  std::vector<SMaterialID*> materials;
  for (const auto& entry : world->GetMaterialIDs()) materials.push_back(entry.second);
  for (SMaterialID* material : materials) {
    ForgetVmObject(KQ7PHYSICSMATERIALTYPE, material);
    world->DeletePhysicMaterialID(material);
  }
}

}  // namespace

int KQ7SceneClear(Mmachine* m) {
  SScene* scene = handleArg<SScene>(m, ww->MMget(m, 0));
  if (!scene) return leaveResult(m, 1, NIL);
  if (zelmRoot->IsRendering()) {
    ww->MMechostr(2, "KQ7SceneClear: Can not be called in a render callback\n");
    return leaveResult(m, 1, NIL);
  }
  engineCall(16, EXCEPTION_LINE, resetWindows);

  deleteObjects(m, KQ7MATERIAL, groupedObjects(scene->GetMaterials()));
  deleteObjects(m, KQ7TEXTURE, groupedObjects(scene->GetTextures()));
  if (SPhysicWorld* world = scene->GetPhysicsWorld()) {
    std::vector<const void*> materials;
    for (const auto& entry : world->GetMaterialIDs()) materials.push_back(entry.second);
    deleteObjects(m, KQ7PHYSICSMATERIALTYPE, materials);
  }
  std::vector<const void*> sequences;
  for (const auto& entry : scene->GetAnimations()) {
    if (entry.second && entry.second->GetType() == SAnim::ANIM_SEQUENCE) sequences.push_back(entry.second);
  }
  deleteObjects(m, KQ7ANIM, sequences);

  deleteNodes(m, scene);

  std::vector<const void*> terrains;
  for (const auto& entry : scene->GetTerrainList()) terrains.push_back(entry.second);
  deleteObjects(m, KQ7TERRAINTYPE, terrains);

  if (SPhysicWorld* world = scene->GetPhysicsWorld()) engineCall(16, EXCEPTION_LINE, [&] { emptyPhysicsMaterials(world); });
  engineCall(16, EXCEPTION_LINE, [&] { scene->clearOgreScene(); });
  return leaveResult(m, 1, ITOO(1));
}

}  // namespace KQ7
