// A converted model drawn by plain OGRE, through its own dotScene plugin in a process of its own,
// against the same model loaded live by the engine under a parent node that carries the model
// root's transformation: one view, one light, frames that agree; and a conversion asked before
// any window, refused.
#include <assimp/scene.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "ALSceneLoader.h"
#include "KQ7Scene.h"
#include "engine_fixture.h"
#include "model_view_scene.h"
#include "partitions.h"
#include "plugin_kernel.h"

namespace {

namespace fs = std::filesystem;

const char* const GROUP = "ConvertedFrames";
const std::string MODELS = "/usr/share/assimp/models/";

// The engine's archives beside the running test program.
std::string redistFolder() {
  char self[4096];
  const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  if (length <= 0) return "";
  self[length] = 0;
  const std::string program = self;
  return program.substr(0, program.rfind('/')) + "/ogre_redist";
}

class ConvertedFramesTest : public EngineTest {};

TEST_F(ConvertedFramesTest, BeforeTheFirstWindowAConversionIsRefused) {
  const fs::path out = fs::path(::testing::TempDir()) / "converted_early";
  fs::remove_all(out);
  onVm([&] { EXPECT_FALSE(KQ7::ALSceneLoader(MODELS + "PLY/cube.ply", GROUP, 0, 1.0f).convertFile(out, "cube")); });
  EXPECT_TRUE(logged("ALSceneLoader::convertFile : no render system yet, " + MODELS + "PLY/cube.ply not converted"));
  EXPECT_FALSE(fs::exists(out));
}

TEST_F(ConvertedFramesTest, AConvertedModelDrawnByPlainOgreLooksAsTheLiveLoad) {
  const char* const models[] = {"glTF2/BoxTextured-glTF-Binary/BoxTextured.glb", "Collada/duck.dae"};
  for (const char* model : models) {
    SCOPED_TRACE(model);
    const std::string name = fs::path(model).stem().string();
    const fs::path out = fs::path(::testing::TempDir()) / ("converted_" + name);
    fs::remove_all(out);
    const std::string live = ::testing::TempDir() + "converted_" + name + "_live.png";
    const std::string plain = ::testing::TempDir() + "converted_" + name + "_plain.png";
    std::string partition;
    Ogre::AxisAlignedBox box;
    onVm([&] {
      const auto* first = static_cast<const Packdir*>(ww->SCgetExtra("FirstPack"));
      if (first) partition = first->path;
      // The meshes' buffers come from the render system, which the first window starts.
      KQ7::SWindow* window = makeRenderWindow(model_view::SIZE, model_view::SIZE, name);
      Ogre::ResourceGroupManager::getSingleton().createResourceGroup(GROUP + name, false);
      ASSERT_TRUE(KQ7::ALSceneLoader(MODELS + model, GROUP + name, 4, 1.0f).convertFile(out, "model"));
      KQ7::SScene* scene = root().CreateScene(name);
      scene->SetFrameClock([](bool) { return 20000; });
      // The scene document keeps the root's transformation on the root's node; a live load
      // applies it to nothing below the root's object, so the holder takes it here.
      KQ7::ALSceneLoader reference(scene, MODELS + model, GROUP + name, 4, 1.0f);
      const aiScene* read = reference.readFile();
      ASSERT_TRUE(read && read->mRootNode);
      aiVector3D scaling, position;
      aiQuaternion turn;
      read->mRootNode->mTransformation.Decompose(scaling, turn, position);
      KQ7::SNode* holder = scene->CreateNode("holder");
      holder->SetPosition(Ogre::Vector3(position.x, position.y, position.z));
      holder->SetScale(Ogre::Vector3(scaling.x, scaling.y, scaling.z));
      holder->SetOrientation(Ogre::Quaternion(turn.w, turn.x, turn.y, turn.z));
      KQ7::ALSceneLoader loader(scene, MODELS + model, GROUP + name, 4, 1.0f);
      std::vector<KQ7::SNode*> nodes;
      std::vector<KQ7::SMaterial*> materials;
      ASSERT_TRUE(loader.loadFile(name, holder, nodes, materials));
      box = model_view::entitiesBox(*scene->GetOgreScenePointer());
      Ogre::Camera* camera = model_view::addView(*scene->GetOgreScenePointer(), box);
      ASSERT_NE(camera, nullptr);
      // The scene's environment puts the scene's own ambient light back on OGRE's manager each
      // frame, and fog of its own: the view's light goes through the scene, and no fog.
      scene->SetAmbientLight(model_view::AMBIENT);
      scene->GetOgreScenePointer()->setFog(Ogre::FOG_NONE, Ogre::ColourValue::White, 0, 0, 0);
      window->GetOgreRenderWindowPointer()->addViewport(camera)->setBackgroundColour(Ogre::ColourValue::Black);
      for (int i = 0; i < 2; i++) root().Update();
      window->WriteContentsToFile(live);
    });
    const std::string raw = ::testing::TempDir() + "converted_" + name + ".rgba";
    std::string command = std::string("'") + KQ7_DOTSCENE_READER + "' '" + out.string() + "' model.scene --frame '" + raw +
                          "' '" + redistFolder() + "'";
    for (const Ogre::Vector3& corner : {box.getMinimum(), box.getMaximum()})
      for (int i = 0; i < 3; i++) command += " " + std::to_string(corner[i]);
    if (!partition.empty()) command += " --location '" + partition + "'";
    ASSERT_EQ(std::system((command + " > /dev/null").c_str()), 0) << command;
    const std::string size = std::to_string(model_view::SIZE) + "x" + std::to_string(model_view::SIZE);
    ASSERT_EQ(std::system(("convert -size " + size + " -depth 8 'rgba:" + raw + "' -alpha off '" + plain + "'").c_str()), 0);
    ASSERT_EQ(std::system(("convert '" + live + "' -alpha off '" + live + "'").c_str()), 0);
    EXPECT_TRUE(framesMatch(plain, live, FrameTolerance{4.0, 1.0}));
  }
}

}  // namespace
