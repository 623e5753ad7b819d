// The crowd manager's records (see KQ7RecastCrowdManager.h).
#include "KQ7RecastCrowdManager.h"

#include "KQ7Node.h"

namespace KQ7 {

void SRecastCrowdManager::AddNavigationMesh(SEntity* entity) {
  meshes.insert(entity);
  rebuild = true;
}

void SRecastCrowdManager::RemoveNavigationMesh(SEntity* entity) {
  meshes.erase(entity);
  rebuild = true;
}

void SRecastCrowdManager::AddCharacter(SNode* node) {
  Character& character = characters[node];
  character.radius = node->GetRecastCrowdRadius();
  character.height = node->GetRecastCrowdHeight();
}

}  // namespace KQ7
