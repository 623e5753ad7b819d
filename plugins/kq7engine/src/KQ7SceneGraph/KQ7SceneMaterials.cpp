// The scene's material and texture registries by resource group, the point size of its materials
// and its default image-based-lighting texture (see KQ7Scene.h).
#include <algorithm>
#include <type_traits>
#include <utility>
#include <vector>

#include "KQ7Exception.h"
#include "KQ7Lookups.h"
#include "KQ7Material.h"
#include "KQ7Root.h"
#include "KQ7Scene.h"
#include "KQ7Texture.h"
#include "KQ7Window.h"
#include "KQ7ZELM.h"

namespace KQ7 {

namespace {

// Removes the name from the group's map, and the group from the registry once it is empty.
template <typename Registry>
void unregister(Registry& registry, const std::string& group, const std::string& name) {
  // Takes the map pointer out of the registry as well as the entry, so a map pointer obtained
  // earlier dangles once the group's last item goes. Callers that delete in a loop therefore work
  // on a copy of the entries.
  auto it = registry.find(group);
  if (it == registry.end()) return;
  it->second->erase(name);
  // The registry owns its maps through raw pointers, so the map is freed before the slot that
  // holds its address is erased. The next creation in that group allocates a new map.
  if (it->second->empty()) {
    delete it->second;
    registry.erase(it);
  }
}

// Looks up with find, which leaves the registry unchanged for an unknown group; the index operator
// would add a null map that the loops over all groups would then dereference.
template <typename Registry>
typename Registry::mapped_type groupOf(const Registry& registry, const std::string& group) {
  auto it = registry.find(group);
  return it == registry.end() ? nullptr : it->second;
}

// Gives the sort key for oldestFirst. OGRE hands out handles in increasing order, so a smaller one
// means an older resource; 0 stands for a wrapper that has no OGRE material and sorts ahead of the
// rest.
Ogre::ResourceHandle ogreHandle(const SMaterial* material) {
  const Ogre::MaterialPtr ogre = material->getOgreMaterialPointer();
  return ogre ? ogre->getHandle() : 0;
}

Ogre::ResourceHandle ogreHandle(const STexture* texture) {
  const Ogre::TexturePtr ogre = texture->getOgreTexturePointer();
  return ogre ? ogre->getHandle() : 0;
}

// Copies of the entries (deleting them changes the maps), oldest first. OGRE 1.12 finds a removed
// resource by walking its group's list from the oldest one: removed in the maps' order, the tens of
// thousands of materials of a large script took minutes to go; oldest first, each is at the head.
template <typename Item>
std::vector<Item*> oldestFirst(const std::vector<Item*>& items) {
  // The handle is read once per item and kept beside it, so sorting does not fetch OGRE's pointer
  // at each comparison. Handles 12, 5 and 9 come out as 5, 9, 12; equal handles fall back to
  // comparing the item addresses.
  std::vector<std::pair<Ogre::ResourceHandle, Item*>> keyed;
  keyed.reserve(items.size());
  for (Item* item : items) keyed.emplace_back(ogreHandle(item), item);
  std::sort(keyed.begin(), keyed.end());
  std::vector<Item*> sorted;
  sorted.reserve(keyed.size());
  for (const auto& entry : keyed) sorted.push_back(entry.second);
  return sorted;
}

template <typename Map>
auto entriesOf(const Map& map) {
  std::vector<typename Map::mapped_type> items;
  for (const auto& entry : map) items.push_back(entry.second);
  return oldestFirst(items);
}

// Gathers the items of all groups before sorting, so the order is by age across the whole registry
// and not group by group. The registry maps to pointers, hence remove_pointer to reach the inner
// map's item type.
template <typename Registry>
auto allEntriesOf(const Registry& registry) {
  std::vector<typename std::remove_pointer_t<typename Registry::mapped_type>::mapped_type> items;
  for (const auto& group : registry) {
    for (const auto& entry : *group.second) items.push_back(entry.second);
  }
  return oldestFirst(items);
}

}  // namespace

// Throws for an unknown resource group or for a name already taken in that group. The duplicate
// check passes false for searchAll, so the same name may exist in two different groups.
SMaterial* SScene::CreateMaterial(const std::string& group, const std::string& name, const bool& parsing) {
  if (!checkGroupExists(group)) {
    throw SExceptionItemIdentity("No ressource group named \"" + group + "\" found, material creation aborted!",
                                 "SScene::CreateMaterial", __FILE__, __LINE__, true);
  }
  if (GetMaterial(group, name, false)) {
    throw SExceptionItemIdentity("A material named \"" + name + "\" already exist in resource group \"" + group +
                                     "\", material creation aborted!",
                                 "SScene::CreateMaterial", __FILE__, __LINE__, true);
  }
  // The reference is to the registry's own slot, so assigning the new map stores it there. An
  // index on an absent group creates that slot with a null pointer.
  MaterialMap*& map = materials[group];
  if (!map) map = new MaterialMap;
  // The entry is added after the constructor returns, so GetMaterial does not find the material
  // while it is being built, and a constructor that throws leaves no entry behind.
  auto* material = new SMaterial(this, group, name, parsing);
  (*map)[name] = material;
  return material;
}

// The named group takes precedence. With searchAll, the other groups are then tried in the
// registry's order and the first match is returned, whichever group it belongs to.
SMaterial* SScene::GetMaterial(const std::string& group, const std::string& name, bool searchAll) const {
  if (MaterialMap* map = groupOf(materials, group)) {
    auto it = map->find(name);
    if (it != map->end()) return it->second;
  }
  if (!searchAll) return nullptr;
  for (const auto& entry : materials) {
    auto it = entry.second->find(name);
    if (it != entry.second->end()) return it->second;
  }
  return nullptr;
}

SScene::MaterialMap* SScene::GetMaterials(const std::string& group) const { return groupOf(materials, group); }

void SScene::DeleteMaterial(SMaterial* material) {
  if (!material) return;
  auto it = materials.find(material->GetGroupName());
  if (it == materials.end()) return;
  auto entry = it->second->find(material->GetName());
  // The pointer comparison keeps a material from evicting another one registered under the same
  // name. The call may free the group's map, which invalidates both iterators, and it reads the
  // names from the material, so it has to come before the delete.
  if (entry != it->second->end() && entry->second == material) unregister(materials, material->GetGroupName(), material->GetName());
  delete material;
}

void SScene::CleanGroupMaterials(const std::string& group) {
  invalidateWindowRayCasts();
  if (MaterialMap* map = groupOf(materials, group)) {
    // The loop runs over a vector built beforehand: each deletion erases from the map, and the
    // last one frees the map itself.
    for (SMaterial* material : entriesOf(*map)) DeleteMaterial(material);
  }
}

void SScene::DeleteAllMaterials() {
  for (SMaterial* material : allEntriesOf(materials)) DeleteMaterial(material);
  // Deleting the entries already frees the maps they empty. This pass frees those still
  // registered, such as one made for a material whose constructor then threw.
  for (auto& entry : materials) delete entry.second;
  materials.clear();
}

// Shared by both CreateTexture overloads, which is why the exception names that method. It returns
// the group's map, creating it on first use, and throws when the resource group does not exist.
SScene::TextureMap* SScene::textureGroupFor(const std::string& group) {
  if (!checkGroupExists(group)) {
    throw SExceptionItemIdentity("No ressource group named \"" + group + "\" found, texture creation aborted!",
                                 "SScene::CreateTexture", __FILE__, __LINE__, true);
  }
  TextureMap*& map = textures[group];
  if (!map) map = new TextureMap;
  return map;
}

// A name already taken in the group gives null here, whereas CreateMaterial throws. An unknown
// resource group still throws, through textureGroupFor.
STexture* SScene::CreateTexture(const std::string& group, const std::string& name, Ogre::Image image) {
  if (GetTexture(group, name)) return nullptr;
  TextureMap* map = textureGroupFor(group);
  auto* texture = new STexture(this, group, name, std::move(image));
  (*map)[name] = texture;
  return texture;
}

STexture* SScene::CreateTexture(const std::string& group, const std::string& name, const std::string& file,
                                const int& width, const int& height) {
  if (GetTexture(group, name)) return nullptr;
  TextureMap* map = textureGroupFor(group);
  auto* texture = new STexture(this, group, name, file, width, height);
  (*map)[name] = texture;
  return texture;
}

STexture* SScene::GetTexture(const std::string& group, const std::string& name) const {
  TextureMap* map = groupOf(textures, group);
  if (!map) return nullptr;
  auto it = map->find(name);
  return it == map->end() ? nullptr : it->second;
}

SScene::TextureMap* SScene::GetTextures(const std::string& group) const { return groupOf(textures, group); }

void SScene::DeleteTexture(STexture* texture) {
  if (!texture) return;
  TextureMap* map = groupOf(textures, texture->GetGroupName());
  if (map) {
    auto entry = map->find(texture->GetName());
    // As with materials, the entry is dropped only if it holds this very texture, and before the
    // delete, since the names come from the texture.
    if (entry != map->end() && entry->second == texture) unregister(textures, texture->GetGroupName(), texture->GetName());
  }
  // The wrapper removes OGRE's texture when it made it by hand; a file's texture stays loaded.
  delete texture;
}

void SScene::CleanGroupTextures(const std::string& group) {
  if (TextureMap* map = groupOf(textures, group)) {
    for (STexture* texture : entriesOf(*map)) DeleteTexture(texture);
  }
}

void SScene::DeleteAllTextures() {
  for (STexture* texture : allEntriesOf(textures)) DeleteTexture(texture);
  for (auto& entry : textures) delete entry.second;
  textures.clear();
}

// Reaches the materials registered at the time of the call. The size is not kept here, so a
// material created later does not receive it from this call.
void SScene::SetMaterialsPointSize(float size) {
  for (SMaterial* material : allEntriesOf(materials)) material->SetPointSize(size);
}

// The texture is looked up in the scene's own group: a scene named "Main" loads from
// "MainGeneral". An empty name clears the default, and a failed load is logged and clears it too
// instead of keeping the previous texture. The shaders are rebuilt in all three cases.
void SScene::SetDefaultIBL(const std::string& name) {
  const std::string group = GetName() + "General";
  if (name.empty()) {
    defaultIBL.reset();
  } else {
    try {
      defaultIBL = textureManager->load(name, group, Ogre::TEX_TYPE_2D, Ogre::MIP_DEFAULT, 1.0f, false,
                                        Ogre::PF_UNKNOWN, false);
    } catch (const Ogre::Exception& e) {
      ww->MMechostr(2, "SScene::SetDefaultIBL error: %s\n", e.getFullDescription().c_str());
      defaultIBL.reset();
    }
  }
  parent->RebuildAllShaders();
}

}  // namespace KQ7
