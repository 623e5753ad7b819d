// What the live import tests share: a render window and a scene at a fixed frame time with a parent
// node that models are imported under, the window's picture, Assimp's interpolation of rotation
// keys and the comparison of turns. import_animations_test and import_skins_test derive from it.
#pragma once

#include <assimp/scene.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "ALSceneLoader.h"
#include "KQ7Scene.h"
#include "KQ7Window.h"
#include "engine_fixture.h"
#include "process_probes.h"

// Assimp's ticks per second for the animation, 25 where the file gives none.
inline double rateOf(const aiAnimation* animation) {
  return std::isfinite(animation->mTicksPerSecond) && animation->mTicksPerSecond > 0 ? animation->mTicksPerSecond : 25.0;
}

// The channel's rotation at `ticks` as Assimp interpolates it between its keys.
inline aiQuaternion rotationAt(const aiNodeAnim* channel, double ticks) {
  const aiQuatKey* keys = channel->mRotationKeys;
  const unsigned int count = channel->mNumRotationKeys;
  if (count == 0) return aiQuaternion();
  if (ticks <= keys[0].mTime) return keys[0].mValue;
  for (unsigned int k = 0; k + 1 < count; k++) {
    if (ticks < keys[k + 1].mTime) {
      aiQuaternion out;
      const double r = (ticks - keys[k].mTime) / (keys[k + 1].mTime - keys[k].mTime);
      aiQuaternion::Interpolate(out, keys[k].mValue, keys[k + 1].mValue, static_cast<float>(r));
      return out.Normalize();
    }
  }
  return keys[count - 1].mValue;
}

// Whether two rotations are the same turn within `tolerance` (q and -q are one turn).
inline ::testing::AssertionResult sameTurn(const Ogre::Quaternion& actual, const aiQuaternion& expected,
                                           double tolerance) {
  const double dot = actual.w * expected.w + actual.x * expected.x + actual.y * expected.y + actual.z * expected.z;
  const double sign = dot < 0 ? -1 : 1;
  const double error = std::max({std::fabs(actual.w - sign * expected.w), std::fabs(actual.x - sign * expected.x),
                                 std::fabs(actual.y - sign * expected.y), std::fabs(actual.z - sign * expected.z)});
  if (error <= tolerance) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got (" << actual.w << ", " << actual.x << ", " << actual.y << ", " << actual.z
                                       << ") expected (" << expected.w << ", " << expected.x << ", " << expected.y
                                       << ", " << expected.z << ") error " << error;
}

class ImportedModelTest : public EngineTest {
 protected:
  // Models load into resource group `group`; the window is width x height.
  ImportedModelTest(const char* group, int width, int height) : group(group), width(width), height(height) {}

  void SetUp() override {
    EngineTest::SetUp();
    onVm([&] {
      window = makeRenderWindow(width, height);
      Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
      if (!groups.resourceGroupExists(group)) groups.createResourceGroup(group, false);
      scene = root().CreateScene("s");
      scene->SetFrameClock([](bool) { return 20000; });
      parent = scene->CreateNode("parent");
    });
  }

  // The nodes the file's model gives under the parent, imported with the loader's `flags`.
  std::vector<KQ7::SNode*> loadNodes(const std::string& path, unsigned int flags = 0) {
    KQ7::ALSceneLoader loader(scene, path, group, flags, 1.0f);
    std::vector<KQ7::SNode*> nodes;
    std::vector<KQ7::SMaterial*> materials;
    EXPECT_TRUE(loader.loadFile(std::filesystem::path(path).stem().string(), parent, nodes, materials)) << path;
    return nodes;
  }

  // The window's picture at the current animation time.
  std::string picture(const std::string& name) {
    for (int i = 0; i < 2; i++) root().Update();
    const std::string file = ::testing::TempDir() + name + ".png";
    window->WriteContentsToFile(file);
    return file;
  }

  KQ7::SScene* scene = nullptr;
  KQ7::SNode* parent = nullptr;
  KQ7::SWindow* window = nullptr;

 private:
  const char* group;
  int width, height;
};
