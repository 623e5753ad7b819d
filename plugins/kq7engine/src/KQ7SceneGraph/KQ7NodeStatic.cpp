// The node's subtree turned into OGRE static geometry and back, and the node's crowd role and agent
// size as the scene's crowd manager learns them (see KQ7Node.h).
#include <algorithm>

#include "KQ7Entity.h"
#include "KQ7Node.h"
#include "KQ7Scene.h"
#include "KQ7ZELM.h"

namespace KQ7 {

namespace {

// OGRE's static geometry reads every sub-mesh through its index buffer, and stops the program on a
// sub-mesh drawn without one.
bool indexedThroughout(const Ogre::SceneNode* node) {
  // Objects that are not entities are skipped because OGRE's static geometry takes only the
  // entities of a scene node. One unindexed sub-mesh anywhere in the subtree is enough to refuse
  // the whole of it.
  for (const Ogre::MovableObject* object : node->getAttachedObjects()) {
    if (object->getMovableType() != "Entity") continue;
    for (const Ogre::SubMesh* sub : static_cast<const Ogre::Entity*>(object)->getMesh()->getSubMeshes()) {
      if (!sub->indexData || !sub->indexData->indexBuffer) return false;
    }
  }
  // The walk follows OGRE's children, not the engine's, since addSceneNode below descends the same
  // way.
  for (const Ogre::Node* child : node->getChildren()) {
    if (!indexedThroughout(static_cast<const Ogre::SceneNode*>(child))) return false;
  }
  return true;
}

}  // namespace

// Existing geometry is undone first whatever `enable` says, so passing true to a static node
// rebuilds it from the subtree's present state, and passing false to a plain node does nothing.
void SNode::SetAsStaticGeometry(bool enable) {
  Ogre::SceneManager* manager = scene->GetOgreScenePointer();
  if (staticGeometry) {
    manager->destroyStaticGeometry(GetName());
    staticGeometry = nullptr;
    // The scene nodes go back before the visibility is set, so that setVisible's cascade starts
    // from the restored graph.
    RestoreStaticGraph();
    if (ogreNode) ogreNode->setVisible(staticVisibility, true);
  }
  if (!enable || !ogreNode) return;
  for (SNode* above = parentNode; above; above = above->parentNode) {
    if (above->staticGeometry) return;
  }
  if (!indexedThroughout(ogreNode)) {
    ww->MMechostr(16, "SNode: %s can not become static geometry: a mesh of it has no indices\n", GetName().c_str());
    return;
  }
  // A child that is static itself gives up its own geometry first. That puts its scene node back
  // under this one, where addSceneNode can find it.
  for (const auto& entry : children) entry.second->SetAsStaticGeometry(false);
  staticGeometry = manager->createStaticGeometry(GetName());
  staticGeometry->destroy();
  staticGeometry->addSceneNode(ogreNode);
  staticGeometry->setCastShadows(nodeType == TYPE_ENTITY ? GetCastShadows() : true);
  // The build bakes in the world transforms that addSceneNode read. Moving the node afterwards
  // does not move what is drawn until the geometry is built again.
  staticGeometry->build();
  staticGeometry->setVisible(staticVisibility);
  // Hidden with its subtree, or the entities would be drawn a second time beside their static
  // copy. A node without an engine parent stays in OGRE's graph, so this alone keeps it from being
  // drawn.
  ogreNode->setVisible(false, true);
  // The static geometry draws the subtree: its scene nodes leave the rendered graph, while the
  // engine's parent and children stay as they are.
  if (parentNode && parentNode->ogreNode && ogreNode->getParent() == parentNode->ogreNode) {
    parentNode->ogreNode->removeChild(ogreNode);
  }
}

// Walks the engine's hierarchy, which static geometry leaves intact, and hangs each scene node
// under its engine parent's again. OGRE throws for a node that still has a parent; that is
// swallowed so the walk can go on to the children.
void SNode::RestoreStaticGraph() {
  if (parentNode && parentNode->ogreNode && ogreNode) {
    try {
      parentNode->ogreNode->addChild(ogreNode);
    } catch (const Ogre::Exception&) {
      // Already there.
    }
  }
  for (const auto& entry : children) entry.second->RestoreStaticGraph();
}

void SNode::SetRecastCrowdType(SRecastCrowdManager::RecastCrowdType type) {
  if (type == crowdType) return;
  SRecastCrowdManager* crowd = scene->GetRecastCrowdManager();
  if (!crowd) {
    crowdType = type;
    return;
  }
  // Mesh, box and convex roles reach the manager only for entities, and the removal mirrors that.
  // A plain node going from box obstacle to character skips RemoveObstacle, as it was never added,
  // and then calls AddCharacter.
  const bool entity = nodeType == TYPE_ENTITY;
  switch (crowdType) {
    case SRecastCrowdManager::RECAST_NAVIGATION_MESH:
      if (entity) crowd->RemoveNavigationMesh(static_cast<SEntity*>(this));
      break;
    case SRecastCrowdManager::RECAST_BOX_OBSTACLE:
    case SRecastCrowdManager::RECAST_CONVEX_OBSTACLE:
      if (entity) crowd->RemoveObstacle(this);
      break;
    case SRecastCrowdManager::RECAST_CYLINDER_OBSTACLE:
      crowd->RemoveObstacle(this);
      break;
    case SRecastCrowdManager::RECAST_STEERED_CHARACTER:
    case SRecastCrowdManager::RECAST_CHARACTER:
      crowd->RemoveCharacter(this);
      break;
    default:
      break;
  }
  // Changed between the two switches: the manager is handed just the node, whose role getter gives
  // the old role during removal and the new one during the addition.
  crowdType = type;
  switch (type) {
    case SRecastCrowdManager::RECAST_NAVIGATION_MESH:
      if (entity) crowd->AddNavigationMesh(static_cast<SEntity*>(this));
      break;
    case SRecastCrowdManager::RECAST_BOX_OBSTACLE:
    case SRecastCrowdManager::RECAST_CONVEX_OBSTACLE:
      if (entity) crowd->AddObstacle(this);
      break;
    case SRecastCrowdManager::RECAST_CYLINDER_OBSTACLE:
      crowd->AddObstacle(this);
      break;
    case SRecastCrowdManager::RECAST_STEERED_CHARACTER:
    case SRecastCrowdManager::RECAST_CHARACTER:
      crowd->AddCharacter(this);
      break;
    default:
      break;
  }
}

bool SNode::isCharacter() const {
  return crowdType == SRecastCrowdManager::RECAST_STEERED_CHARACTER || crowdType == SRecastCrowdManager::RECAST_CHARACTER;
}

void SNode::SetRecastRadius(float radius) {
  // The size is kept for any role, so a node that becomes a character later already has it. A
  // radius of 0.05 is stored as 0.1, while 0.25 stays as it is.
  crowdRadius = std::max(radius, 0.1f);
  SRecastCrowdManager* crowd = scene->GetRecastCrowdManager();
  if (crowd && isCharacter()) crowd->SetCharacterRadius(this, crowdRadius);
}

void SNode::SetRecastHeight(float height) {
  crowdHeight = std::max(height, 0.1f);
  SRecastCrowdManager* crowd = scene->GetRecastCrowdManager();
  if (crowd && isCharacter()) crowd->SetCharacterHeight(this, crowdHeight);
}

void SNode::UpdateRecastObject(bool obstacle, bool character) {
  SRecastCrowdManager* crowd = scene->GetRecastCrowdManager();
  if (!crowd) return;
  if (character && isCharacter()) {
    // The obstacle test below is a range over enum values, so it relies on the obstacle roles
    // lying together from box to convex.
    crowd->UpdateCharacterNode(this);
  } else if (obstacle && crowdType >= SRecastCrowdManager::RECAST_BOX_OBSTACLE &&
             crowdType <= SRecastCrowdManager::RECAST_CONVEX_OBSTACLE) {
    crowd->UpdateObstacleNode(this);
  }
}

void SNode::SetRecastCharacterDestination(Ogre::Vector3 destination, bool flag) {
  SRecastCrowdManager* crowd = scene->GetRecastCrowdManager();
  // For other roles the destination is dropped, not kept for later.
  if (crowd && isCharacter()) crowd->SetCharacterDestination(this, destination, flag);
}

}  // namespace KQ7
