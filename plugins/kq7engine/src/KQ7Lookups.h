// Resource-group and scene look-ups that the scene registries and the binding packages share.
#pragma once

#include <string>

namespace KQ7 {

class SScene;

// The root's scene of that name; null when absent or without root.
SScene* getSceneByName(const std::string& name);
// Whether OGRE knows a resource group of exactly that name (case counts).
bool checkGroupExists(const std::string& name);
// Whether scripts must leave the group alone: OGRE's and the engine's own groups.
bool checkGroupProtected(const std::string& name);

}  // namespace KQ7
