// The water seen from under its surface and the scene in its depth map, on GL3Plus: the depth
// map's values over a floor, above the water, with caustics and through cut-out leaves; the depth
// scheme's techniques and the underwater compositor's instances; the underwater view with its fog
// and its switch back; caustics seen from below; the normal-map texture and target.
#include <OgreCompositorChain.h>
#include <OgreCompositorManager.h>
#include <OgreControllerManager.h>
#include <OgreGpuProgramManager.h>
#include <OgreHardwarePixelBuffer.h>
#include <OgreMaterialManager.h>
#include <OgreMeshManager.h>
#include <OgreTechnique.h>
#include <OgreTextureManager.h>
#include <OgreTextureUnitState.h>

#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "water_fixture.h"

namespace {

using Hydrax::HydraxComponent;
using Hydrax::MaterialManager;
using namespace water_test;

// ORing two values of a plain enum gives an integer, which can't be passed as a HydraxComponent
// without a cast. This overload keeps the type, so component sets can be joined with | and handed
// straight to setComponents or createMaterials.
HydraxComponent operator|(HydraxComponent a, HydraxComponent b) {
  return static_cast<HydraxComponent>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}

const HydraxComponent kUnder = Hydrax::HYDRAX_COMPONENT_DEPTH | Hydrax::HYDRAX_COMPONENT_UNDERWATER;
// Both sets carry the depth bit. Joining them as kUnder | kCaustics is fine, because an OR leaves
// a bit that is already set as it is.
const HydraxComponent kCaustics = Hydrax::HYDRAX_COMPONENT_DEPTH | Hydrax::HYDRAX_COMPONENT_CAUSTICS;

// Each test runs inside onVm and gets its water from withWater, which builds scene, window and
// water afresh and takes them down again. Meshes, materials and textures created by name live in
// OGRE's global managers, so a test has to remove those itself; otherwise a later test creating
// the same name would fail.
class WaterUnderwaterTest : public WaterTest {
 protected:
  // The pixel rectangles in the tests are written for this size. Changing it moves what they
  // sample and no longer fits the reference frames.
  static constexpr int kWidth = 320, kHeight = 240;

  // A water at y = 0 seen by a 320 x 240 camera at the given height looking along -z.
  void withWater(float height, const std::function<void(Hydrax::Hydrax&, View&, KQ7::SScene*)>& body) {
    KQ7::SScene* scene = root().CreateScene("underwater");
    View view = makeView(scene, "eye", height, kWidth, kHeight);
    view.viewport->SetBackgroundColour(vmColour(0x20, 0x30, 0x60));
    view.camera->SetFOVy(Ogre::Degree(45).valueRadians());
    view.camera->SetFarClipDistance(2000);
    {
      // The inner block ends the water's life before the scene and the window it was given are
      // deleted below. Without it the water would be destroyed last, after the scene manager and
      // viewport it was built on.
      Hydrax::Hydrax water(scene->GetOgreScenePointer(), view.ogre());
      Hydrax::Module::ProjectedGrid::Options options = gridOptions(64);
      options.Strength = 0.05f;
      water.setModule(new Hydrax::Module::ProjectedGrid(&water, new TestNoise, waterPlane(),
                                                        MaterialManager::NM_VERTEX, options));
      // The fog test compares far pixels with exactly these three values, so a change here has to
      // be made there too.
      water.setWaterColor(Ogre::Vector3(0.025f, 0.2f, 0.35f));
      water.create();
      body(water, view, scene);
    }
    // The time factor belongs to a global manager and outlives the water, so a test that froze
    // time would leave it frozen for the next one. A failed ASSERT in the body returns only from
    // the body's lambda, so these lines still run; an exception would skip them.
    Ogre::ControllerManager::getSingleton().setTimeFactor(1);
    root().DeleteScene(scene);
    root().DeleteRenderWindow(view.window);
  }
  // Animated textures and the programs' time stand still from the start of OGRE's clock, so that
  // a frame can be compared with its reference; running lets them go on.
  static void freezeTime() {
    Ogre::ControllerManager::getSingleton().setTimeFactor(0);
    // With the factor at 0 each frame adds nothing to the elapsed time, so it stays at this 0 and
    // the waves have the same shape in each run.
    Ogre::ControllerManager::getSingleton().setElapsedTime(0);
  }
  // Time goes on from the frozen value, not from the wall clock, so the first frames after this
  // call continue the animation without a jump.
  static void runTime() { Ogre::ControllerManager::getSingleton().setTimeFactor(1); }
  // A flat unlit floor of one colour, 400 on a side, at the given height.
  static void floor(KQ7::SScene* scene, float height, const Ogre::ColourValue& colour) {
    // The plane is built through the origin and its scene node supplies the height. Both resource
    // names are fixed, so a second floor can be made only after dropFloor. The up vector, z, must
    // not be parallel to the plane's normal, y.
    Ogre::MeshManager::getSingleton().createPlane("floor_plane", "General", Ogre::Plane(Ogre::Vector3::UNIT_Y, 0), 400,
                                                  400, 4, 4, true, 1, 8, 8, Ogre::Vector3::UNIT_Z);
    Ogre::MaterialPtr material = Ogre::MaterialManager::getSingleton().create("floor_material", "General");
    Ogre::Pass* pass = material->getTechnique(0)->getPass(0);
    pass->setLightingEnabled(false);
    // LBX_SOURCE1 takes the manual colour and ignores what came before, so the floor shows exactly
    // the given colour without needing a texture.
    pass->createTextureUnitState()->setColourOperationEx(Ogre::LBX_SOURCE1, Ogre::LBS_MANUAL, Ogre::LBS_CURRENT,
                                                         colour);
    Ogre::SceneManager* manager = scene->GetOgreScenePointer();
    Ogre::Entity* entity = manager->createEntity("floor", "floor_plane");
    entity->setMaterial(material);
    manager->getRootSceneNode()->createChildSceneNode(Ogre::Vector3(0, height, 0))->attachObject(entity);
  }
  // The underwater view's components and limits, then two frames.
  void drawUnderwaterView(Hydrax::Hydrax& water) {
    // Needs a water made by withWater and leaves the camera alone, so the caller decides
    // beforehand whether the frames are drawn from above or below the surface. The checks that
    // follow look at the second frame.
    water.setComponents(kUnder);
    water.setDepthLimit(40);
    water.setDistLimit(60);
    root().Update();
    root().Update();
  }
  static void dropFloor() {
    // Called after withWater has returned, when the scene with the floor's entity is already gone
    // and nothing there still draws with this mesh or material.
    Ogre::MeshManager::getSingleton().remove("floor_plane", "General");
    Ogre::MaterialManager::getSingleton().remove("floor_material", "General");
  }
  // The depth map read back, also written as a PNG beside the test's other files.
  static Ogre::Image depthMap(const std::string& name) {
    Ogre::TexturePtr map = Ogre::TextureManager::getSingleton().getByName("HydraxDepthMap", "Hydrax");
    Ogre::Image image;
    // Without a depth map the result is an empty image of width 0. The first test checks the width
    // before it samples, so a missing map is reported there and not read.
    if (!map) return image;
    // The pixels are copied out of the texture, so an image taken earlier keeps its values while
    // later frames redraw the map. The caustics comparison relies on that.
    map->convertToImage(image);
    image.save(::testing::TempDir() + name + ".png");
    return image;
  }
  // Mean and standard deviation of one channel over a rectangle of an image.
  static std::pair<float, float> channelStats(const Ogre::Image& image, int channel, int x0, int y0, int x1, int y1) {
    // The right and bottom edges are exclusive, and the rectangle must hold at least one pixel
    // because n divides the sums. The deviation comes from the mean of the squares less the square
    // of the mean: for 0.4 and 0.6 that is 0.26 - 0.25 = 0.01, a deviation of 0.1.
    double sum = 0, squares = 0;
    int n = 0;
    for (int y = y0; y < y1; y++) {
      for (int x = x0; x < x1; x++, n++) {
        const Ogre::ColourValue c = image.getColourAt(x, y, 0);
        const float v = channel == 0 ? c.r : channel == 1 ? c.g : c.b;
        sum += v;
        squares += v * v;
      }
    }
    const double mean = sum / n;
    // On an even area rounding can push the difference slightly below zero, and the square root
    // would then be NaN; the maximum with 0 prevents it.
    return {static_cast<float>(mean), static_cast<float>(std::sqrt(std::max(0.0, squares / n - mean * mean)))};
  }
  static Ogre::CompositorInstance* instanceOn(Ogre::Viewport* viewport) {
    Ogre::CompositorManager& compositors = Ogre::CompositorManager::getSingleton();
    // getCompositorChain creates a chain for a viewport that has none. Asking first keeps this
    // query from changing what it looks at.
    if (!compositors.hasCompositorChain(viewport)) return nullptr;
    return compositors.getCompositorChain(viewport)->getCompositor("_Hydrax_Underwater_Compositor_Name");
  }
  // Counts by walking the whole chain, because a lookup by name gives back one instance and would
  // hide a second one added by mistake.
  static int instanceCount(Ogre::Viewport* viewport) {
    Ogre::CompositorManager& compositors = Ogre::CompositorManager::getSingleton();
    if (!compositors.hasCompositorChain(viewport)) return 0;
    int count = 0;
    for (Ogre::CompositorInstance* instance : compositors.getCompositorChain(viewport)->getCompositorInstances()) {
      if (instance->getCompositor()->getName() == "_Hydrax_Underwater_Compositor_Name") count++;
    }
    return count;
  }
};

TEST_F(WaterUnderwaterTest, TheDepthMapHoldsTheFloorsDepthNothingAboveAndMovingCaustics) {
  onVm([&] {
    withWater(2, [&](Hydrax::Hydrax& water, View& view, KQ7::SScene* scene) {
      // With a field of view of 45 degrees the frame now spans 7.5 to 52.5 degrees below the
      // horizon, so the floor fills it. Rows 200 to 236 look about 45 to 52 degrees down and meet
      // the floor, 6.5 below the camera, some 5 to 6.5 units ahead.
      view.camera->Pitch(Ogre::Degree(-30).valueRadians(), KQ7::SNode::LOCAL_TS);
      floor(scene, -4.5f, Ogre::ColourValue(0.5f, 0.4f, 0.3f));
      water.setComponents(Hydrax::HYDRAX_COMPONENT_DEPTH);
      // Red holds one minus the depth over this limit. The floor lies 4.5 below the surface at y =
      // 0, so it should read 1 - 4.5 / 9 = 0.5.
      water.setDepthLimit(9);
      water.setDistLimit(1000);
      root().Update();
      root().Update();
      Ogre::Image plain = depthMap("w09_depth_plain");
      ASSERT_EQ(plain.getWidth(), 320u);
      // The floor's lower part, below the box: half of the water colour hides it.
      EXPECT_NEAR(channelStats(plain, 0, 20, 200, 300, 236).first, 0.5f, 0.02f);
      // Green stays empty while the caustics component is off. This is the baseline for the next
      // part, where the caustics appear in that channel.
      EXPECT_LT(channelStats(plain, 1, 20, 200, 300, 236).first, 0.005f);

      water.setComponents(kCaustics);
      water.setDepthLimit(9);
      water.setDistLimit(1000);
      water.setCausticsScale(2.35f);
      water.setCausticsEnd(1);
      root().Update();
      root().Update();
      const Ogre::Image first = depthMap("w09_depth_caustics");
      const std::pair<float, float> green = channelStats(first, 1, 20, 200, 300, 236);
      // The deviation is tested and not the mean, since an even green tint would raise the mean
      // without being a pattern.
      EXPECT_GT(green.second, 0.05f);
      // Red has to keep the floor's 0.5, which shows that the caustics leave the depth value
      // alone.
      EXPECT_NEAR(channelStats(first, 0, 20, 200, 300, 236).first, 0.5f, 0.02f);
      // Time is not frozen in this test, so half a second of real time passes into the animation
      // before the next two frames.
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
      root().Update();
      root().Update();
      const Ogre::Image later = depthMap("w09_depth_caustics_later");
      double changed = 0;
      for (int y = 200; y < 236; y++) {
        // Absolute differences are summed so that texels growing brighter and darker don't cancel
        // out. The divisor below is the number of pixels, 280 x 36 = 10080, and the limit of 0.02
        // is about five steps of a byte.
        for (int x = 20; x < 300; x++) changed += std::abs(later.getColourAt(x, y, 0).g - first.getColourAt(x, y, 0).g);
      }
      EXPECT_GT(changed / (280 * 36), 0.02);
    });
    dropFloor();
  });
}

TEST_F(WaterUnderwaterTest, CutOutLeavesLeaveTheirHolesAtTheFloorsValue) {
  onVm([&] {
    withWater(2, [&](Hydrax::Hydrax& water, View& view, KQ7::SScene* scene) {
      // A 2 x 2 checker of opaque and clear texels.
      Ogre::Image checker;
      std::vector<unsigned char> texels = {255, 255, 255, 255, 0, 0, 0, 0, 0, 0, 0, 0, 255, 255, 255, 255};
      // The image uses the vector's memory without copying it, so texels has to stay alive until
      // loadImage has made the texture.
      checker.loadDynamicImage(texels.data(), 2, 2, 1, Ogre::PF_R8G8B8A8);
      Ogre::TextureManager::getSingleton().loadImage("leaves", "General", checker);
      view.camera->Pitch(Ogre::Degree(-30).valueRadians(), KQ7::SNode::LOCAL_TS);
      floor(scene, -4.5f, Ogre::ColourValue(0.5f, 0.4f, 0.3f));
      // Four tiles over 60 units make a tile 15 wide and each texel 7.5. A tile edge runs along x
      // = 0, the middle column of the frame, with clear texels on one side and opaque ones on the
      // other.
      Ogre::MeshManager::getSingleton().createPlane("leaf_plane", "General", Ogre::Plane(Ogre::Vector3::UNIT_Y, 0), 60,
                                                    60, 1, 1, true, 1, 4, 4, Ogre::Vector3::UNIT_Z);
      Ogre::MaterialPtr material = Ogre::MaterialManager::getSingleton().create("leaf_material", "General");
      Ogre::Pass* pass = material->getTechnique(0)->getPass(0);
      pass->setLightingEnabled(false);
      // Alpha 255 passes the test and alpha 0 fails it, so half of the plane is holes.
      pass->setAlphaRejectSettings(Ogre::CMPF_GREATER_EQUAL, 128);
      // Point sampling keeps each texel's alpha at 0 or 255. Filtering would blend values between
      // them along the edges and blur where the holes end.
      pass->createTextureUnitState("leaves")->setTextureFiltering(Ogre::TFO_NONE);
      Ogre::SceneManager* manager = scene->GetOgreScenePointer();
      Ogre::Entity* leaf = manager->createEntity("leaf", "leaf_plane");
      leaf->setMaterial(material);
      // Two below the surface with a limit of 9 gives the leaf 1 - 2 / 9, about 0.78, against 0.5
      // for the floor seen through the holes.
      manager->getRootSceneNode()->createChildSceneNode(Ogre::Vector3(0, -2, -10))->attachObject(leaf);
      water.setComponents(Hydrax::HYDRAX_COMPONENT_DEPTH);
      water.setDepthLimit(9);
      water.setDistLimit(1000);
      root().Update();
      root().Update();
      const Ogre::Image map = depthMap("w09_depth_leaves");
      // The two values are 0.28 apart and the tolerance is 0.02, so no pixel counts as both. The
      // rectangle has 200 x 70 = 14000 pixels, split about evenly by the edge at x = 0; a fifth,
      // 2800, is therefore a loose lower bound for each kind.
      int floorLike = 0, leafLike = 0, n = 0;
      for (int y = 130; y < 200; y++) {
        for (int x = 60; x < 260; x++, n++) {
          const float red = map.getColourAt(x, y, 0).r;
          if (std::abs(red - 0.5f) < 0.02f) floorLike++;
          if (std::abs(red - (1 - 2 / 9.0f)) < 0.02f) leafLike++;
        }
      }
      EXPECT_GT(floorLike, n / 5) << leafLike;
      EXPECT_GT(leafLike, n / 5) << floorLike;
      const Ogre::MaterialPtr& trans = water.getMaterialManager()->getMaterial(MaterialManager::MAT_DEPTH_TRANS);
      // The technique carries the scene material's name, which shows that the leaf was drawn by
      // one made for its material.
      EXPECT_TRUE(trans->getTechnique("HydraxDepthTrans_leaf_material"));
      // The entity is still alive here and holds its own references, so removal only frees the
      // names; the objects go when the scene is deleted.
      Ogre::MaterialManager::getSingleton().remove("leaf_material", "General");
      Ogre::MeshManager::getSingleton().remove("leaf_plane", "General");
      Ogre::TextureManager::getSingleton().remove("leaves", "General");
    });
    dropFloor();
  });
}

TEST_F(WaterUnderwaterTest, CompositorInstancesAreAddedOnceAndFollowTheStoredFlag) {
  onVm([&] {
    withWater(2, [&](Hydrax::Hydrax& water, View& view, KQ7::SScene* scene) {
      MaterialManager* materials = water.getMaterialManager();
      // Before the compositor exists not even the flag changes.
      materials->setCompositorEnable(MaterialManager::COMP_UNDERWATER, true);
      EXPECT_FALSE(materials->isCompositorEnabled(MaterialManager::COMP_UNDERWATER));
      water.setComponents(Hydrax::HYDRAX_COMPONENT_UNDERWATER);
      ASSERT_TRUE(materials->getCompositor(MaterialManager::COMP_UNDERWATER));
      EXPECT_EQ(instanceCount(view.ogre()), 1);
      // Adding to a viewport that already has the instance must change nothing, which is why the
      // count is checked and not mere presence.
      materials->addCompositor(view.ogre());
      EXPECT_EQ(instanceCount(view.ogre()), 1);
      EXPECT_FALSE(instanceOn(view.ogre())->getEnabled());

      materials->setCompositorEnable(MaterialManager::COMP_UNDERWATER, true);
      EXPECT_TRUE(instanceOn(view.ogre())->getEnabled());
      View second = makeView(scene, "second", 2);
      // A viewport registered after the flag was raised has to start from the stored flag, not
      // from the disabled state that the first instance had when it was added.
      water.registerViewport(second.ogre());
      ASSERT_EQ(instanceCount(second.ogre()), 1);
      EXPECT_TRUE(instanceOn(second.ogre())->getEnabled());
      water.unregisterViewport(second.ogre());
      EXPECT_EQ(instanceCount(second.ogre()), 0);

      // Removed everywhere with its material and programs; a later rebuild starts disabled.
      materials->removeMaterials();
      // The viewport's chain stays with its ambient-occlusion compositors.
      EXPECT_EQ(instanceCount(view.ogre()), 0);
      EXPECT_FALSE(Ogre::MaterialManager::getSingleton().resourceExists("_Hydrax_Underwater_Compositor_Material",
                                                                        "Hydrax"));
      EXPECT_FALSE(Ogre::GpuProgramManager::getSingleton().resourceExists("_Hydrax_Underwater_Compositor_Shader_FP",
                                                                          "Hydrax"));
      EXPECT_FALSE(materials->isCompositorEnabled(MaterialManager::COMP_UNDERWATER));
      // withWater deletes just the window it made itself, so the second one has to go here, after
      // its viewport was unregistered.
      root().DeleteRenderWindow(second.window);
    });
  });
}

TEST_F(WaterUnderwaterTest, EveryCompositorAndDepthTexturePairCompilesAndGoesWithTheMaterials) {
  onVm([&] {
    withWater(2, [&](Hydrax::Hydrax& water, View&, KQ7::SScene*) {
      MaterialManager* materials = water.getMaterialManager();
      const HydraxComponent rays =
          kUnder | Hydrax::HYDRAX_COMPONENT_SUN | Hydrax::HYDRAX_COMPONENT_UNDERWATER_GODRAYS;
      // Each set switches different parts of the shaders on, from the plain underwater view up to
      // god rays with caustics, so a compile error confined to one combination shows up.
      for (HydraxComponent set : {Hydrax::HYDRAX_COMPONENT_UNDERWATER, kUnder, kUnder | kCaustics, rays,
                                  rays | kCaustics}) {
        // No removeMaterials stands between the rounds, so the call also has to cope with the
        // materials the previous set left behind.
        ASSERT_TRUE(materials->createMaterials(set, MaterialManager::NM_VERTEX)) << set;
        for (const char* name : {"_Hydrax_Underwater_Compositor_Shader_VP", "_Hydrax_Underwater_Compositor_Shader_FP",
                                 "_Hydrax_Simple_Red_Material_VP", "_Hydrax_Simple_Red_Material_FP"}) {
          Ogre::GpuProgramPtr program = Ogre::GpuProgramManager::getSingleton().getByName(name, "Hydrax");
          ASSERT_TRUE(program) << name;
          EXPECT_FALSE(program->hasCompileError()) << name << " components " << set;
        }
      }
      // Two channels' depth-texture pairs side by side, with caustics, on callers' techniques.
      Ogre::MaterialPtr own = Ogre::MaterialManager::getSingleton().create("own_depth", "General");
      Ogre::Technique* byA = own->createTechnique();
      Ogre::Technique* byW = own->createTechnique();
      Ogre::Technique* opaque = own->createTechnique();
      // The channel letter ends up in the program names, as in _Hydrax_DepthTexture_VPa, so two
      // channels of the same image get separate programs. It also becomes the name of the pass.
      materials->addDepthTextureTechnique(byA, "Foam.png", "a");
      materials->addDepthTextureTechnique(byW, "Foam.png", "w");
      materials->addDepthTextureTechnique(opaque, "Foam.png", "q; discard");
      // The same technique is handed over a second time. The checks on it below see the name and
      // the fragment program from this later call.
      materials->addDepthTechnique(opaque);
      for (const char* name : {"_Hydrax_DepthTexture_VPa", "_Hydrax_DepthTexture_FPa", "_Hydrax_DepthTexture_VPw",
                               "_Hydrax_DepthTexture_FPw"}) {
        Ogre::GpuProgramPtr program = Ogre::GpuProgramManager::getSingleton().getByName(name, "Hydrax");
        ASSERT_TRUE(program) << name;
        EXPECT_FALSE(program->hasCompileError()) << name;
      }
      EXPECT_EQ(byW->getName(), "_Hydrax_DepthTexture_Technique");
      EXPECT_EQ(byW->getSchemeName(), "HydraxDepth");
      EXPECT_EQ(byW->getPass(0)->getName(), "w");
      // The last set of the loop, god rays with caustics, is still the current one here, so the
      // technique was built with caustics on.
      EXPECT_EQ(byW->getPass(0)->getNumTextureUnitStates(), 2);
      EXPECT_EQ(opaque->getName(), "_Hydrax_Depth_Technique");
      EXPECT_EQ(opaque->getPass(0)->getFragmentProgramName(), "_Hydrax_Depth_FP");
      // The depth techniques follow the depth material's constants.
      materials->setGpuProgramParameter(MaterialManager::GPUP_FRAGMENT, MaterialManager::MAT_DEPTH, "uDepthLimit", 0.25f);
      Ogre::GpuProgramParametersSharedPtr fp = opaque->getPass(0)->getFragmentProgramParameters();
      // The definition maps the constant's name to its place in the float buffer, so the value is
      // read from the parameters without drawing a frame.
      EXPECT_FLOAT_EQ(*fp->getFloatPointer(fp->getConstantDefinition("uDepthLimit").physicalIndex), 0.25f);
      materials->removeMaterials();
      for (const char* name : {"_Hydrax_DepthTexture_VPa", "_Hydrax_DepthTexture_FPw", "_Hydrax_Simple_Red_Material_FP"}) {
        EXPECT_FALSE(Ogre::GpuProgramManager::getSingleton().resourceExists(name, "Hydrax")) << name;
      }
      Ogre::MaterialManager::getSingleton().remove("own_depth", "General");
    });
  });
}

TEST_F(WaterUnderwaterTest, TheLightDirectionIsZeroWhereTheCameraMeetsTheSun) {
  onVm([&] {
    withWater(-5, [&](Hydrax::Hydrax& water, View& view, KQ7::SScene*) {
      water.setComponents(kUnder | Hydrax::HYDRAX_COMPONENT_SUN | Hydrax::HYDRAX_COMPONENT_UNDERWATER_GODRAYS);
      MaterialManager* materials = water.getMaterialManager();
      Ogre::MaterialPtr material = materials->getMaterial(MaterialManager::MAT_UNDERWATER_COMPOSITOR);
      ASSERT_TRUE(material);
      Ogre::GpuProgramParametersSharedPtr fp = material->getTechnique(0)->getPass(0)->getFragmentProgramParameters();
      // The parameters are shared with the pass, so each call reads what the listener wrote last.
      auto direction = [&] {
        const float* at = fp->getFloatPointer(fp->getConstantDefinition("uLightDirection").physicalIndex);
        return Ogre::Vector3(at[0], at[1], at[2]);
      };
      water.setSunPosition(Ogre::Vector3(0, 100, 0));
      // The listener is called directly, as the compositor would do during a frame, so each sun
      // position can be checked without rendering. The camera is at y = -5 and the sun at y = 100;
      // from sun to camera is (0, -105, 0), normalised to (0, -1, 0).
      materials->_compositorListener()->notifyMaterialRender(0, material);
      EXPECT_NEAR(direction().y, -1, 1e-4f);
      // With both at one point the difference has length zero and no direction. The result must be
      // exactly the zero vector, since a division by the length would send NaN into the shader.
      water.setSunPosition(water.getCamera()->getDerivedPosition());
      materials->_compositorListener()->notifyMaterialRender(0, material);
      EXPECT_EQ(direction(), Ogre::Vector3::ZERO);
      // A reload is consumed by the next render, which names the depth map again.
      material->getTechnique(0)->getPass(0)->getTextureUnitState(2)->setTextureName("Foam.png");
      materials->reload(MaterialManager::MAT_UNDERWATER_COMPOSITOR);
      EXPECT_TRUE(materials->_compositorNeedsReload(MaterialManager::COMP_UNDERWATER));
      materials->_compositorListener()->notifyMaterialRender(0, material);
      EXPECT_FALSE(materials->_compositorNeedsReload(MaterialManager::COMP_UNDERWATER));
      EXPECT_EQ(material->getTechnique(0)->getPass(0)->getTextureUnitState(2)->getTextureName(), "HydraxDepthMap");
      (void)view;
    });
  });
}

TEST_F(WaterUnderwaterTest, UnderTheSurfaceTheFogHidesTheDistanceAndTheViewSwitchesBack) {
  onVm([&] {
    withWater(5, [&](Hydrax::Hydrax& water, View& view, KQ7::SScene* scene) {
      floor(scene, -20, Ogre::ColourValue(0.6f, 0.5f, 0.4f));
      box(scene, "near_box", Ogre::ColourValue::Red, Ogre::Vector3(0, -5, -4));
      // Frozen before the first frame, so the view from above can be compared with the one after
      // surfacing: the waves are the same in both.
      freezeTime();
      drawUnderwaterView(water);
      const Ogre::Vector3 aboveCentre = mean(view.window, 60, 100, 260, 140);
      view.window->WriteContentsToFile(::testing::TempDir() + "w09_above_before.png");

      // Just the camera moves. The water has to notice by itself that the eye is below the
      // surface, then swap the mesh's material and enable the compositor.
      view.camera->SetPosition(Ogre::Vector3(0, -5, 0));
      root().Update();
      root().Update();
      EXPECT_TRUE(water._isCurrentFrameUnderwater());
      EXPECT_EQ(water.getMesh()->getMaterialName(), "_Hydrax_Underwater_Material");
      ASSERT_TRUE(instanceOn(view.ogre()));
      EXPECT_TRUE(instanceOn(view.ogre())->getEnabled());
      EXPECT_TRUE(frameMatches(view.window, "w09_underwater"));
      // The far part of the frame, beside the box: the water colour.
      const Ogre::Vector3 far = mean(view.window, 10, 110, 60, 130);
      EXPECT_NEAR(far.x, 0.025f, 0.05f);
      EXPECT_NEAR(far.y, 0.2f, 0.05f);
      EXPECT_NEAR(far.z, 0.35f, 0.05f);
      // The box one ahead of the camera stays red.
      const Ogre::Vector3 red = mean(view.window, 150, 110, 170, 130);
      EXPECT_GT(red.x, 0.5f);
      // The ratio is checked besides the brightness, because a greyish or fogged box could pass
      // the first limit alone.
      EXPECT_GT(red.x, 2 * std::max(red.y, red.z));

      view.camera->SetPosition(Ogre::Vector3(0, 5, 0));
      root().Update();
      root().Update();
      EXPECT_FALSE(water._isCurrentFrameUnderwater());
      EXPECT_EQ(water.getMesh()->getMaterialName(), "_Hydrax_Water_Material");
      EXPECT_FALSE(instanceOn(view.ogre())->getEnabled());
      const Ogre::Vector3 aboveAgain = mean(view.window, 60, 100, 260, 140);
      // The length covers all three channels together; 0.02 is about five steps of a byte. A
      // compositor or fog setting left over from below would exceed it.
      EXPECT_LT((aboveAgain - aboveCentre).length(), 0.02f);
      EXPECT_TRUE(frameMatches(view.window, "w09_above_again"));
    });
    dropFloor();
  });
}

TEST_F(WaterUnderwaterTest, LookingUpTheSurfaceShowsABoxAboveTheWater) {
  onVm([&] {
    withWater(-5, [&](Hydrax::Hydrax& water, View& view, KQ7::SScene* scene) {
      box(scene, "sky_box", Ogre::ColourValue::Green, Ogre::Vector3(0, 12, -10));
      freezeTime();
      view.camera->Pitch(Ogre::Degree(50).valueRadians(), KQ7::SNode::LOCAL_TS);
      drawUnderwaterView(water);
      EXPECT_TRUE(frameMatches(view.window, "w09_underwater_up"));
      // The box is 17 above the camera and 10 ahead, 59.5 degrees up, which is 9.5 above the
      // view's middle. That puts its centre near row 71 in a straight line, about the middle of
      // this rectangle.
      const Ogre::Vector3 seen = mean(view.window, 148, 56, 168, 84);
      EXPECT_GT(seen.y, 0.6f);
      EXPECT_GT(seen.y, 2 * std::max(seen.x, seen.z));
      // Beside it the surface shows the water colour above it.
      const Ogre::Vector3 aside = mean(view.window, 20, 150, 80, 200);
      EXPECT_NEAR(aside.z, 0.35f, 0.05f);
    });
  });
}

// The same view as above, reached by diving from above the surface: the refraction pass shows
// what is above the water as it does for a camera that starts below.
TEST_F(WaterUnderwaterTest, AfterADiveTheSurfaceShowsTheBoxAboveTheWater) {
  onVm([&] {
    withWater(5, [&](Hydrax::Hydrax& water, View& view, KQ7::SScene* scene) {
      box(scene, "sky_box", Ogre::ColourValue::Green, Ogre::Vector3(0, 12, -10));
      freezeTime();
      // The first frames are drawn from above, so that the underwater state has to be reached by
      // switching and not from the start.
      drawUnderwaterView(water);
      EXPECT_FALSE(water._isCurrentFrameUnderwater());
      view.camera->SetPosition(Ogre::Vector3(0, -5, 0));
      // Position and pitch now equal those of the test that starts below, so the sampled rectangle
      // and the reference frame of that test apply here too.
      view.camera->Pitch(Ogre::Degree(50).valueRadians(), KQ7::SNode::LOCAL_TS);
      root().Update();
      root().Update();
      EXPECT_TRUE(water._isCurrentFrameUnderwater());
      // The reference name is shared with the test before. Both routes have to give one picture,
      // so a new reference must suit both tests.
      EXPECT_TRUE(frameMatches(view.window, "w09_underwater_up"));
      const Ogre::Vector3 seen = mean(view.window, 148, 56, 168, 84);
      EXPECT_GT(seen.y, 0.6f);
      EXPECT_GT(seen.y, 2 * std::max(seen.x, seen.z));
    });
  });
}

TEST_F(WaterUnderwaterTest, CausticsMoveOverTheFloorSeenFromBelow) {
  onVm([&] {
    withWater(-5, [&](Hydrax::Hydrax& water, View& view, KQ7::SScene* scene) {
      floor(scene, -20, Ogre::ColourValue(0.6f, 0.5f, 0.4f));
      view.camera->Pitch(Ogre::Degree(-60).valueRadians(), KQ7::SNode::LOCAL_TS);
      freezeTime();
      water.setComponents(kUnder | kCaustics);
      water.setDepthLimit(30);
      water.setDistLimit(200);
      water.setCausticsEnd(1);
      water.setCausticsPower(12);
      root().Update();
      root().Update();
      EXPECT_TRUE(frameMatches(view.window, "w09_caustics"));
      std::vector<std::array<unsigned char, 4>> first;
      // Every fourth pixel of row 200 from x = 20 to 296, which makes 70 samples. They are kept as
      // the state before time goes on.
      for (int x = 20; x < 300; x += 4) first.push_back(pixelAt(view.window, x, 200));
      // In this scope the variable hides the helper mean that the other tests call.
      double spread = 0, mean = 0;
      for (const auto& p : first) mean += p[0];
      mean /= first.size();
      for (const auto& p : first) spread += (p[0] - mean) * (p[0] - mean);
      EXPECT_GT(std::sqrt(spread / first.size()), 6.0);
      // The frozen frame has been compared and sampled by now. Letting time go on earlier would
      // make the reference comparison depend on the run.
      runTime();
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
      root().Update();
      root().Update();
      double changed = 0;
      for (size_t i = 0; i < first.size(); i++) {
        // The index is turned back into the column sampled before: i = 5 gives x = 40. The bytes
        // are widened to int before the subtraction, so a darker pixel doesn't wrap round.
        changed += std::abs(pixelAt(view.window, 20 + static_cast<int>(i) * 4, 200)[0] - first[i][0]);
      }
      EXPECT_GT(changed / first.size(), 3.0);
    });
    dropFloor();
  });
}

TEST_F(WaterUnderwaterTest, TheNormalMapTextureTakesAnImageOneTexelLargerAsClampedBytes) {
  onVm([&] {
    withWater(2, [&](Hydrax::Hydrax& water, View&, KQ7::SScene*) {
      // Has to exist before the first refused call, since it collects the log lines that the
      // checks below look for.
      HydraxLines lines;
      Hydrax::TextureManager* textures = water.getTextureManager();
      // An image of size n has n + 1 samples each way: Size(256) is 257 x 257.
      Hydrax::Image early(Hydrax::Size(256, 256), Hydrax::Image::TYPE_RGB, 0);
      EXPECT_FALSE(textures->_updateNormalMap(early));
      EXPECT_TRUE(lines.has("Error in TextureManager::_updateNormalMap, create() does not called."));
      textures->create(Hydrax::Size(256, 256));
      Ogre::TexturePtr first = Ogre::TextureManager::getSingleton().getByName("HydraxNormalMap", "Hydrax");
      ASSERT_TRUE(first);
      EXPECT_EQ(first->getWidth(), 256u);
      EXPECT_EQ(first->getHeight(), 256u);
      textures->create(Hydrax::Size(256, 256));
      Ogre::TexturePtr second = Ogre::TextureManager::getSingleton().getByName("HydraxNormalMap", "Hydrax");
      // The first texture is still held at this point, so its memory can't be reused and two
      // different addresses do prove that create made a new one.
      EXPECT_NE(first.get(), second.get());
      first.reset();

      struct Refusal {
        int size;
        Hydrax::Image::Type type;
        const char* line;
      };
      // Each entry breaks one condition alone, the size or the type, so the logged line tells
      // which check refused it.
      const Refusal refusals[] = {
          {255, Hydrax::Image::TYPE_RGB,
           "Error in TextureManager::update, Update size doesn't correspond to HydraxNormalMap texture size"},
          {256, Hydrax::Image::TYPE_RGBA, "Error in TextureManager::_updateNormalMap, Image type isn't correct."},
      };
      for (const Refusal& r : refusals) {
        Hydrax::Image image(Hydrax::Size(r.size, r.size), r.type, 0);
        EXPECT_FALSE(textures->_updateNormalMap(image)) << r.line;
        EXPECT_TRUE(lines.has(r.line)) << r.line;
      }
      Hydrax::Image image(Hydrax::Size(256, 256), Hydrax::Image::TYPE_RGB, 0);
      // Fractions are cut off, not rounded: 10.7, 20.2 and 30.9 become 10, 20 and 30. The bytes
      // hold the third value first, then 255 in the fourth place whatever the pixel's own fourth
      // value is.
      image.setPixel(0, 0, Hydrax::Image::Pixel(10.7f, 20.2f, 30.9f, 0));
      // The texels run a column after the other: image (0, 1) is the second texel.
      image.setPixel(0, 1, Hydrax::Image::Pixel(300, -7, 128, 0));
      ASSERT_TRUE(textures->_updateNormalMap(image));
      std::vector<unsigned char> bytes(256 * 256 * 4);
      second->getBuffer()->blitToMemory(Ogre::PixelBox(256, 256, 1, Ogre::PF_B8G8R8A8, bytes.data()));
      EXPECT_EQ(std::vector<unsigned char>(bytes.begin(), bytes.begin() + 8),
                (std::vector<unsigned char>{30, 20, 10, 255, 128, 0, 255, 255}));

      // A second remove finds nothing of its own to remove.
      textures->remove();
      EXPECT_FALSE(Ogre::TextureManager::getSingleton().resourceExists("HydraxNormalMap", "Hydrax"));
      // A texture of the same name that the manager did not make. The second remove has to leave
      // it alone, so removal can't go by the name only.
      Ogre::TextureManager::getSingleton().createManual("HydraxNormalMap", "Hydrax", Ogre::TEX_TYPE_2D, 4, 4, 0,
                                                        Ogre::PF_B8G8R8A8);
      textures->remove();
      EXPECT_TRUE(Ogre::TextureManager::getSingleton().resourceExists("HydraxNormalMap", "Hydrax"));
      Ogre::TextureManager::getSingleton().remove("HydraxNormalMap", "Hydrax");
    });
  });
}

// Counts the unloads a material goes through: a reload is one.
class Reloads : public Ogre::Resource::Listener {
 public:
  // OGRE calls this after a resource has been unloaded. Reloading a loaded material unloads it
  // first, so each reload adds one.
  void unloadingComplete(Ogre::Resource*) override { count++; }
  int count = 0;
};

TEST_F(WaterUnderwaterTest, TheGpuNormalMapTargetIsHalfFloatRgbAndReloadsTheUnderwaterMaterialOnlyWithItsComponent) {
  onVm([&] {
    withWater(2, [&](Hydrax::Hydrax& water, View&, KQ7::SScene*) {
      Hydrax::RttManager* rtt = water.getRttManager();
      EXPECT_EQ(rtt->getPixelFormat(Hydrax::RttManager::RTT_GPU_NORMAL_MAP), Ogre::PF_FLOAT16_RGB);
      MaterialManager* materials = water.getMaterialManager();
      // The materials of the underwater component, while the water itself lacks it.
      ASSERT_TRUE(materials->createMaterials(Hydrax::HYDRAX_COMPONENT_UNDERWATER, MaterialManager::NM_RTT));
      Reloads waterReloads, underwaterReloads;
      materials->getMaterial(MaterialManager::MAT_WATER)->addListener(&waterReloads);
      materials->getMaterial(MaterialManager::MAT_UNDERWATER)->addListener(&underwaterReloads);
      Hydrax::GPUNormalMapManager* normals = water.getGPUNormalMapManager();
      normals->create();
      // Creating the target reloads the water material once. The underwater material exists too
      // but stays untouched, as the choice goes by the water's components and not by which
      // materials are present.
      EXPECT_EQ(waterReloads.count, 1);
      EXPECT_EQ(underwaterReloads.count, 0);
      Ogre::TexturePtr target = rtt->getTexture(Hydrax::RttManager::RTT_GPU_NORMAL_MAP);
      ASSERT_TRUE(target);
      EXPECT_EQ(target->getFormat(), Ogre::PF_FLOAT16_RGB);
      EXPECT_EQ(target->getName(), "HydraxNormalMap");
      root().Update();
      normals->remove();
      // The test still holds the texture in target, so a null here means that the manager let go
      // of it.
      EXPECT_FALSE(rtt->getTexture(Hydrax::RttManager::RTT_GPU_NORMAL_MAP));
      // The listeners are local objects and the materials keep plain pointers to them, so they
      // have to be taken off before the body ends.
      materials->getMaterial(MaterialManager::MAT_WATER)->removeListener(&waterReloads);
      materials->getMaterial(MaterialManager::MAT_UNDERWATER)->removeListener(&underwaterReloads);
    });
  });
}

TEST_F(WaterUnderwaterTest, SceneMaterialsOfEveryKindDrawIntoTheDepthMapWithoutAnError) {
  onVm([&] {
    withWater(2, [&](Hydrax::Hydrax& water, View& view, KQ7::SScene* scene) {
      view.camera->Pitch(Ogre::Degree(-20).valueRadians(), KQ7::SNode::LOCAL_TS);
      box(scene, "plain_box", Ogre::ColourValue::Red, Ogre::Vector3(-3, -1, -10));
      Ogre::Entity* glass = box(scene, "glass_box", Ogre::ColourValue::Blue, Ogre::Vector3(0, -1, -10));
      Ogre::Pass* glassPass = glass->getSubEntity(0)->getMaterial()->getTechnique(0)->getPass(0);
      glassPass->setDepthWriteEnabled(false);
      glassPass->setSceneBlending(Ogre::SBT_TRANSPARENT_ALPHA);
      // Like the glass it writes no depth, so the depth-write setting alone doesn't separate the
      // two. The checks below expect the glass's treatment not to apply to it.
      Ogre::Entity* sky = box(scene, "SkyX_dome", Ogre::ColourValue::White, Ogre::Vector3(3, -1, -10));
      sky->getSubEntity(0)->getMaterial()->getTechnique(0)->getPass(0)->setDepthWriteEnabled(false);
      water.setComponents(kCaustics | Hydrax::HYDRAX_COMPONENT_UNDERWATER);
      water.setDepthLimit(9);
      water.setDistLimit(1000);
      // Created after the components are set, so it gathers only what is logged from the two
      // frames on.
      HydraxLines lines;
      EXPECT_EQ(errorText([&] {
                  root().Update();
                  root().Update();
                }),
                "no exception");
      const Ogre::Image map = depthMap("w09_depth_kinds");
      // The sky's box counts as opaque: the depth material's red, not its own white.
      const Ogre::ColourValue skyDepth = map.getColourAt(245, 105, 0);
      EXPECT_GT(skyDepth.r, 0.1f);
      EXPECT_LT(skyDepth.b, 0.05f);
      for (const std::string& line : lines.lines) ADD_FAILURE() << line;
    });
  });
}

}  // namespace
