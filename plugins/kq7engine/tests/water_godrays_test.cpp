// The god rays under the water, on GL3Plus: their life with the water's components, the grid and
// noise of the rays, the projector over the sun's side of the surface, the depth map seen from it
// with its material swap, and the rays in the water's depth map and in the underwater view.
#include <OgreControllerManager.h>
#include <OgreGpuProgramManager.h>
#include <OgreHardwarePixelBuffer.h>
#include <OgreManualObject.h>
#include <OgreMaterialManager.h>
#include <OgreMeshManager.h>
#include <OgreRenderWindow.h>
#include <OgreSubEntity.h>
#include <OgreTechnique.h>
#include <OgreTextureManager.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "OgreBridge.h"
#include "water_fixture.h"

namespace {

using Hydrax::GodRaysManager;
using Hydrax::HydraxComponent;
using Hydrax::MaterialManager;
using namespace water_test;

HydraxComponent operator|(HydraxComponent a, HydraxComponent b) {
  return static_cast<HydraxComponent>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}

const HydraxComponent kUnder =
    Hydrax::HYDRAX_COMPONENT_SUN | Hydrax::HYDRAX_COMPONENT_DEPTH | Hydrax::HYDRAX_COMPONENT_UNDERWATER;
const HydraxComponent kRays = kUnder | Hydrax::HYDRAX_COMPONENT_UNDERWATER_GODRAYS;

class WaterGodRaysTest : public WaterTest {
 protected:
  static constexpr int kWidth = 320, kHeight = 240;

  // A water at y = 0 under a high sun, seen by a 320 x 240 camera at the given height looking
  // along -z and pitched up by the given angle.
  void withWater(float height, float pitch, const std::function<void(Hydrax::Hydrax&, View&, KQ7::SScene*)>& body) {
    KQ7::SScene* scene = root().CreateScene("godrays");
    View view = makeView(scene, "eye", height, kWidth, kHeight);
    view.viewport->SetBackgroundColour(vmColour(0x20, 0x30, 0x60));
    view.camera->SetFOVy(Ogre::Degree(45).valueRadians());
    view.camera->SetFarClipDistance(2000);
    view.camera->Pitch(Ogre::Degree(pitch).valueRadians(), KQ7::SNode::LOCAL_TS);
    {
      Hydrax::Hydrax water(scene->GetOgreScenePointer(), view.ogre());
      Hydrax::Module::ProjectedGrid::Options options = gridOptions(64);
      options.Strength = 0.05f;
      water.setModule(new Hydrax::Module::ProjectedGrid(&water, new TestNoise, waterPlane(),
                                                        MaterialManager::NM_VERTEX, options));
      water.setWaterColor(Ogre::Vector3(0.025f, 0.2f, 0.35f));
      water.setSunPosition(Ogre::Vector3(0, 1000, 0));
      water.create();
      water.setDepthLimit(40);
      water.setDistLimit(60);
      body(water, view, scene);
    }
    root().DeleteScene(scene);
    root().DeleteRenderWindow(view.window);
  }
  static void frame(KQ7::SRoot& r) {
    r.Update();
    r.Update();
  }
  // The positions of the ray object's vertices, in the projector's space.
  static std::vector<Ogre::Vector3> vertices(Ogre::ManualObject* rays) {
    const Ogre::VertexData* data = rays->getSection(0)->getRenderOperation()->vertexData;
    const Ogre::VertexElement* element = data->vertexDeclaration->findElementBySemantic(Ogre::VES_POSITION);
    Ogre::HardwareVertexBufferSharedPtr buffer = data->vertexBufferBinding->getBuffer(element->getSource());
    std::vector<Ogre::Vector3> out;
    const unsigned char* at = static_cast<const unsigned char*>(buffer->lock(Ogre::HardwareBuffer::HBL_READ_ONLY));
    for (size_t i = 0; i < data->vertexCount; i++) {
      float* p = nullptr;
      element->baseVertexPointerToElement(const_cast<unsigned char*>(at + i * buffer->getVertexSize()), &p);
      out.emplace_back(p[0], p[1], p[2]);
    }
    buffer->unlock();
    return out;
  }
  static std::vector<uint32_t> indices(Ogre::ManualObject* rays) {
    const Ogre::IndexData* data = rays->getSection(0)->getRenderOperation()->indexData;
    std::vector<uint32_t> out;
    const void* at = data->indexBuffer->lock(Ogre::HardwareBuffer::HBL_READ_ONLY);
    const bool wide = data->indexBuffer->getType() == Ogre::HardwareIndexBuffer::IT_32BIT;
    for (size_t i = 0; i < data->indexCount; i++) {
      out.push_back(wide ? static_cast<const uint32_t*>(at)[i] : static_cast<const uint16_t*>(at)[i]);
    }
    data->indexBuffer->unlock();
    return out;
  }
  // The water's depth map read back, also written as a PNG beside the test's other files.
  static Ogre::Image depthMap(const std::string& name) {
    Ogre::TexturePtr map = Ogre::TextureManager::getSingleton().getByName("HydraxDepthMap", "Hydrax");
    Ogre::Image image;
    if (!map) return image;
    map->convertToImage(image);
    image.save(::testing::TempDir() + name + ".png");
    return image;
  }
  // The pixels of the depth map that a ray or two lights: blue between 0.09 and 0.5.
  static std::vector<bool> litByRays(const Ogre::Image& image) {
    std::vector<bool> lit;
    for (size_t y = 0; y < image.getHeight(); y++) {
      for (size_t x = 0; x < image.getWidth(); x++) {
        const float blue = image.getColourAt(x, y, 0).b;
        lit.push_back(blue >= 0.09f && blue <= 0.5f);
      }
    }
    return lit;
  }
  // Blue summed over the depth map, and the pixels any ray lights.
  static std::pair<double, int> blue(const Ogre::Image& image) {
    double sum = 0;
    int lit = 0;
    for (size_t y = 0; y < image.getHeight(); y++) {
      for (size_t x = 0; x < image.getWidth(); x++) {
        const float b = image.getColourAt(x, y, 0).b;
        sum += b;
        lit += b >= 0.09f;
      }
    }
    return {sum, lit};
  }
  static int count(const std::vector<bool>& marks) {
    int n = 0;
    for (bool mark : marks) n += mark;
    return n;
  }
  // Animated textures and the programs' time stand still from the start of OGRE's clock, so that
  // a frame can be compared with its reference; running lets them go on.
  static void freezeTime() {
    Ogre::ControllerManager::getSingleton().setTimeFactor(0);
    Ogre::ControllerManager::getSingleton().setElapsedTime(0);
  }
  static void runTime() { Ogre::ControllerManager::getSingleton().setTimeFactor(1); }
  // The window's RGBA pixels, rows top first.
  static std::vector<unsigned char> pixels(KQ7::SWindow* window) {
    Ogre::RenderWindow* w = window->GetOgreRenderWindowPointer();
    std::vector<unsigned char> out(static_cast<size_t>(w->getWidth()) * w->getHeight() * 4);
    Ogre::PixelBox box(w->getWidth(), w->getHeight(), 1, Ogre::PF_A8B8G8R8, out.data());
    w->copyContentsToMemory(Ogre::Box(0, 0, w->getWidth(), w->getHeight()), box, Ogre::RenderTarget::FB_AUTO);
    KQ7::SRoot::getSingleton().UseMainContext();
    return out;
  }
  static bool programExists(const std::string& name) {
    return Ogre::GpuProgramManager::getSingleton().resourceExists(name, "Hydrax");
  }
  // A box of the given side, unlit, of one colour.
  Ogre::Entity* bigBox(KQ7::SScene* scene, const std::string& name, float side, const Ogre::Vector3& at) {
    Ogre::Entity* entity = box(scene, name, Ogre::ColourValue(0.8f, 0.8f, 0.2f), at);
    entity->getParentSceneNode()->setScale(Ogre::Vector3(side / 100));
    return entity;
  }
};

TEST_F(WaterGodRaysTest, TheRaysComeAndGoWithTheirComponentAndTheirSwitches) {
  onVm([&] {
    withWater(5, 0, [&](Hydrax::Hydrax& water, View&, KQ7::SScene* scene) {
      HydraxLines lines;
      Ogre::SceneManager* manager = scene->GetOgreScenePointer();
      GodRaysManager* rays = water.getGodRaysManager();
      EXPECT_FALSE(rays->isCreated());
      // Never created: remove and update do nothing; the ray count is only stored.
      rays->remove();
      rays->update(1);
      rays->setNumberOfRays(10);
      EXPECT_FALSE(rays->isCreated());
      EXPECT_FALSE(manager->hasCamera("_Hydrax_GodRays_Projector_Camera"));
      EXPECT_FALSE(manager->hasManualObject("_Hydrax_GodRays_ManualObject"));

      // Switched without the component: only stored.
      rays->setObjectIntersectionsEnabled(false);
      EXPECT_FALSE(rays->isCreated());
      EXPECT_FALSE(manager->hasCamera("_Hydrax_GodRays_Projector_Camera"));

      // Made without intersections: no depth map.
      rays->create(water.getComponents());
      ASSERT_TRUE(rays->isCreated());
      EXPECT_TRUE(manager->hasCamera("_Hydrax_GodRays_Projector_Camera"));
      EXPECT_FALSE(rays->_getDepthMap());
      EXPECT_FALSE(Ogre::TextureManager::getSingleton().resourceExists("_Hydrax_GodRays_Depth_Map", "Hydrax"));
      EXPECT_FALSE(Ogre::MaterialManager::getSingleton().resourceExists("_Hydrax_GodRaysDepth_Material", "Hydrax"));
      EXPECT_FALSE(programExists("_Hydrax_GodRaysDepth_FP"));
      Ogre::Pass* pass = rays->_getMaterial()->getTechnique(0)->getPass(0);
      ASSERT_TRUE(pass->hasFragmentProgram());
      EXPECT_TRUE(pass->getFragmentProgramParameters()->getConstantDefinitions().map.empty());
      EXPECT_FALSE(pass->getDepthCheckEnabled());
      EXPECT_FALSE(pass->getDepthWriteEnabled());
      Ogre::ManualObject* object = rays->getManualObject();
      EXPECT_EQ(object->getRenderQueueGroup(), 81);
      EXPECT_EQ(object->getParentSceneNode(), rays->_getProjectorSceneNode());
      EXPECT_EQ(object->getSection(0)->getMaterialName(), "_Hydrax_GodRays_Material");

      // A fresh ray object: every vertex at the origin, ray k on indices 12k to 12k + 11 only.
      const std::vector<Ogre::Vector3> fresh = vertices(object);
      ASSERT_EQ(fresh.size(), 120u);
      for (const Ogre::Vector3& v : fresh) EXPECT_EQ(v, Ogre::Vector3::ZERO);
      const std::vector<uint32_t> order = indices(object);
      ASSERT_EQ(order.size(), 120u);
      for (uint32_t i = 0; i < order.size(); i++) EXPECT_EQ(order[i], i);

      Ogre::MaterialPtr own = Ogre::MaterialManager::getSingleton().create("own_rays_depth", "General");
      rays->addDepthTechnique(own->getTechnique(0));
      EXPECT_TRUE(lines.has("GodRaysManager::addDepthTechnique(...) Objects intersection must be enabled and "
                            "Hydrax::create() already called, skipping..."));
      EXPECT_TRUE(rays->_getDepthTechniques().empty());
      EXPECT_EQ(own->getTechnique(0)->getSchemeName(), OgreBridge::DefaultScheme());

      // Out of range counts are kept to 1..10000, each with its line; a created manager rebuilds.
      const struct {
        int asked, used;
      } limits[] = {{0, 1}, {-3, 1}, {20000, 10000}, {7, 7}};
      for (const auto& row : limits) {
        rays->setNumberOfRays(row.asked);
        EXPECT_EQ(rays->getNumberOfRays(), row.used);
        EXPECT_EQ(vertices(rays->getManualObject()).size(), 12u * row.used);
        const std::string line = "GodRaysManager: number of rays " + std::to_string(row.asked) + " out of range, " +
                                 std::to_string(row.used) + " used";
        EXPECT_EQ(lines.has(line), row.asked != row.used) << line;
      }

      // Twice removed: everything made goes, the second time nothing happens.
      rays->remove();
      rays->remove();
      EXPECT_FALSE(rays->isCreated());
      EXPECT_FALSE(manager->hasCamera("_Hydrax_GodRays_Projector_Camera"));
      EXPECT_FALSE(manager->hasManualObject("_Hydrax_GodRays_ManualObject"));
      EXPECT_FALSE(Ogre::MaterialManager::getSingleton().resourceExists("_Hydrax_GodRays_Material", "Hydrax"));
      EXPECT_FALSE(programExists("_Hydrax_GodRays_VP"));
      EXPECT_FALSE(programExists("_Hydrax_GodRays_FP"));

      // With the component and intersections: the depth map, its material and their programs.
      rays->setObjectIntersectionsEnabled(true);
      water.setComponents(kRays);
      ASSERT_TRUE(rays->isCreated());
      ASSERT_TRUE(rays->_getDepthMap());
      EXPECT_EQ(rays->_getDepthMap()->getFormat(), Ogre::PF_L8);
      EXPECT_EQ(rays->_getDepthMap()->getWidth(), 256u);
      Ogre::RenderTarget* target = rays->_getDepthMap()->getBuffer()->getRenderTarget();
      EXPECT_FALSE(target->isAutoUpdated());
      ASSERT_EQ(target->getNumViewports(), 1u);
      EXPECT_EQ(target->getViewport(0)->getMaterialScheme(), "HydraxGodRaysDepth");
      EXPECT_EQ(target->getViewport(0)->getCamera(), rays->_getProjectorCamera());
      EXPECT_EQ(rays->_getDepthMaterial()->getTechnique(0)->getSchemeName(), "HydraxGodRaysDepth");
      for (const char* name : {"_Hydrax_GodRays_VP", "_Hydrax_GodRays_FP", "_Hydrax_GodRaysDepth_VP",
                               "_Hydrax_GodRaysDepth_FP"}) {
        Ogre::GpuProgramPtr program = Ogre::GpuProgramManager::getSingleton().getByName(name, "Hydrax");
        ASSERT_TRUE(program) << name;
        EXPECT_FALSE(program->hasCompileError()) << name;
      }
      pass = rays->_getMaterial()->getTechnique(0)->getPass(0);
      EXPECT_TRUE(pass->getDepthCheckEnabled());
      ASSERT_EQ(pass->getNumTextureUnitStates(), 1u);
      EXPECT_EQ(pass->getTextureUnitState(0)->getTextureName(), "_Hydrax_GodRays_Depth_Map");
      Ogre::GpuProgramParametersSharedPtr fp = pass->getFragmentProgramParameters();
      EXPECT_EQ(*fp->getIntPointer(fp->getConstantDefinition("uDepthMap").physicalIndex), 0);

      // A remembered depth technique is rebuilt by the next create.
      rays->addDepthTechnique(own->getTechnique(0));
      EXPECT_EQ(own->getTechnique(0)->getSchemeName(), "HydraxGodRaysDepth");
      EXPECT_EQ(own->getTechnique(0)->getPass(0)->getFragmentProgramName(), "_Hydrax_GodRaysDepth_FP");
      own->getTechnique(0)->getPass(0)->setFragmentProgram("");
      rays->create(water.getComponents());
      EXPECT_EQ(rays->_getDepthTechniques().size(), 1u);
      EXPECT_EQ(own->getTechnique(0)->getPass(0)->getFragmentProgramName(), "_Hydrax_GodRaysDepth_FP");

      // Three entities of two sub-entities each: six materials queued, each given back to its own.
      Ogre::ManualObject* parts = manager->createManualObject("two_parts");
      for (const char* material : {"BaseWhiteNoLighting", "BaseWhite"}) {
        parts->begin(material, Ogre::RenderOperation::OT_TRIANGLE_LIST);
        parts->position(0, 0, 0);
        parts->position(1, 0, 0);
        parts->position(0, 1, 0);
        parts->end();
      }
      parts->convertToMesh("two_parts_mesh", "General");
      manager->destroyManualObject(parts);
      std::vector<Ogre::Entity*> entities;
      for (int i = 0; i < 3; i++) {
        entities.push_back(manager->createEntity("two_parts_" + std::to_string(i), "two_parts_mesh"));
        Ogre::MaterialPtr second = i == 1 ? own : Ogre::MaterialManager::getSingleton().getByName("BaseWhite");
        entities.back()->getSubEntity(1)->setMaterial(second);
      }
      std::vector<Ogre::MaterialPtr> before;
      for (Ogre::Entity* e : entities) {
        for (int i = 0; i < 2; i++) before.push_back(e->getSubEntity(i)->getMaterial());
      }
      GodRaysManager::DepthMapListener& listener = rays->_getDepthMapListener();
      // The create above made the depth map again.
      target = rays->_getDepthMap()->getBuffer()->getRenderTarget();
      Ogre::RenderTargetEvent event;
      event.source = target;
      water.getMesh()->getEntity()->setVisible(true);
      listener.preRenderTargetUpdate(event);
      EXPECT_EQ(listener.mMaterials.size(), 6u);
      EXPECT_FALSE(water.getMesh()->getEntity()->isVisible());
      for (Ogre::Entity* e : entities) {
        for (int i = 0; i < 2; i++) EXPECT_EQ(e->getSubEntity(i)->getMaterialName(), "_Hydrax_GodRaysDepth_Material");
      }
      listener.postRenderTargetUpdate(event);
      EXPECT_TRUE(listener.mMaterials.empty());
      EXPECT_TRUE(water.getMesh()->getEntity()->isVisible());
      for (size_t k = 0; k < entities.size(); k++) {
        for (int i = 0; i < 2; i++) EXPECT_EQ(entities[k]->getSubEntity(i)->getMaterial(), before[2 * k + i]) << k << i;
      }
      // The mesh is shown after a render of the depth map whatever it was before.
      water.getMesh()->getEntity()->setVisible(false);
      target->update(false);
      EXPECT_TRUE(water.getMesh()->getEntity()->isVisible());
      EXPECT_TRUE(listener.mMaterials.empty());
      for (Ogre::Entity* e : entities) manager->destroyEntity(e);
      Ogre::MeshManager::getSingleton().remove("two_parts_mesh", "General");

      // Without the component the water removes them.
      water.setComponents(kUnder);
      EXPECT_FALSE(rays->isCreated());
      EXPECT_FALSE(Ogre::TextureManager::getSingleton().resourceExists("_Hydrax_GodRays_Depth_Map", "Hydrax"));
      EXPECT_FALSE(programExists("_Hydrax_GodRaysDepth_VP"));
      own.reset();
      Ogre::MaterialManager::getSingleton().remove("own_rays_depth", "General");
    });
  });
}

TEST_F(WaterGodRaysTest, TheSamplerIsBoundByNameExceptWhereTheLanguageReadsRegisters) {
  onVm([&] {
    withWater(5, 0, [&](Hydrax::Hydrax& water, View&, KQ7::SScene*) {
      MaterialManager* materials = water.getMaterialManager();
      const struct {
        const char* renderSystem;
        bool binds;
      } cases[] = {{"OpenGL Rendering Subsystem", true},        {"OpenGL 3+ Rendering Subsystem", true},
                   {"OpenGL ES 2.x Rendering Subsystem", true}, {"Metal Rendering Subsystem", true},
                   {"Vulkan Rendering Subsystem", false},       {"Direct3D9 Rendering Subsystem", false},
                   {"Direct3D11 Rendering Subsystem", false}};
      for (const auto& c : cases) {
        materials->_setRenderSystemName(c.renderSystem);
        EXPECT_EQ(materials->_bindsSamplers(), c.binds) << c.renderSystem;
      }
      materials->_setRenderSystemName("");
    });
  });
}

TEST_F(WaterGodRaysTest, RaysStandOnTheirGridMovedByTheNoiseAndTheProjectorFollowsTheSun) {
  onVm([&] {
    withWater(-10, 0, [&](Hydrax::Hydrax& water, View&, KQ7::SScene*) {
      GodRaysManager* rays = water.getGodRaysManager();
      // The manager's noise before its first step is that of a fresh noise of the same options.
      Hydrax::Noise::Perlin noise(Hydrax::Noise::Perlin::Options(8, 0.085f, 0.49f, 2, 0.672f, 2,
                                                                 Ogre::Vector3(0.5f, 50, 150000)));
      noise.create();
      auto displaced = [&](const Ogre::Vector2& p) {
        const Ogre::Vector2 w = 50 * p;
        const float a = noise.getValue(w.x - 3, 0), b = noise.getValue(w.x + 3, 0);
        const float c = noise.getValue(0, w.y - 3), e = noise.getValue(0, w.y + 3);
        return p + 0.175f * Ogre::Vector2(60 * (b - a), 60 * (e - c));
      };
      struct Cell {
        int rays, ray, column, row;
      };
      const Cell cells[] = {{100, 0, 0, 0},  {100, 9, 9, 0},  {100, 10, 0, 1}, {100, 57, 7, 5}, {100, 99, 9, 9},
                            {10, 0, 0, 0},   {10, 3, 3, 0},   {10, 4, 0, 1},   {10, 6, 2, 1}};
      for (const Cell& cell : cells) {
        rays->setNumberOfRays(cell.rays);
        water.setComponents(kRays);
        const float s = std::sqrt(static_cast<float>(cell.rays));
        const Ogre::Vector2 grid(2 * (cell.column / s - 0.5f), 2 * (cell.row / s - 0.5f));
        const Ogre::Vector2 at = rays->_calculateRayPosition(cell.ray);
        const Ogre::Vector2 expected = displaced(grid);
        EXPECT_NEAR(at.x, expected.x, 1e-4f) << cell.rays << " rays, ray " << cell.ray;
        EXPECT_NEAR(at.y, expected.y, 1e-4f) << cell.rays << " rays, ray " << cell.ray;
      }

      // The sun straight above a camera under water at -10: the projector 100 above the surface
      // point under it, looking down.
      water.setSunPosition(Ogre::Vector3(0, 100, 0));
      frame(root());
      ASSERT_TRUE(water._isCurrentFrameUnderwater());
      rays->_updateProjector();
      EXPECT_NEAR(rays->_getProjectorCamera()->getFarClipDistance(), Ogre::Vector3(100, 110, 100).length(), 1e-3f);
      EXPECT_NEAR(rays->_getProjectorCamera()->getFarClipDistance(), 179.2f, 0.05f);
      const Ogre::Vector3 position = rays->_getProjectorSceneNode()->getPosition();
      EXPECT_LT(position.distance(Ogre::Vector3(0, 100, 0)), 1e-3f);
      const Ogre::Vector3 looking = rays->_getProjectorSceneNode()->getOrientation() * Ogre::Vector3::NEGATIVE_UNIT_Z;
      EXPECT_LT(looking.distance(Ogre::Vector3(0, -1, 0)), 1e-4f);

      // A point on the projector's line of sight lands in the middle of its depth map.
      const Ogre::Vector4 seen = rays->_textureViewProjection() * Ogre::Vector4(position + 50 * looking, 1);
      EXPECT_NEAR(seen.x / seen.w, 0.5f, 1e-5f);
      EXPECT_NEAR(seen.y / seen.w, 0.5f, 1e-5f);

      // Under water the frame step writes the rays; above it nothing moves.
      const std::vector<Ogre::Vector3> under = vertices(rays->getManualObject());
      EXPECT_NE(under[1], Ogre::Vector3::ZERO);
      EXPECT_EQ(under[0], Ogre::Vector3::ZERO);
      EXPECT_LT(under[1].z, 0);
    });
  });
}

TEST_F(WaterGodRaysTest, TheRaysLightTheDepthMapsBlueAndTheUnderwaterView) {
  onVm([&] {
    withWater(-5, 45, [&](Hydrax::Hydrax& water, View& view, KQ7::SScene*) {
      freezeTime();
      water.setComponents(kUnder);
      frame(root());
      ASSERT_TRUE(water._isCurrentFrameUnderwater());
      EXPECT_TRUE(frameMatches(view.window, "w10_without_godrays"));
      const std::vector<unsigned char> without = pixels(view.window);
      EXPECT_EQ(count(litByRays(depthMap("w10_depth_without_godrays"))), 0);

      water.setComponents(kRays);
      frame(root());
      const Ogre::Image rayMap = depthMap("w10_depth_godrays");
      const std::vector<bool> lit = litByRays(rayMap);
      EXPECT_GT(count(lit), kWidth * kHeight / 100);
      // Each face of a ray adds a tenth of blue and nothing to the other channels; a ray is seen
      // through two of its faces.
      float faintest = 1;
      for (size_t y = 0; y < rayMap.getHeight(); y++) {
        for (size_t x = 0; x < rayMap.getWidth(); x++) {
          const Ogre::ColourValue c = rayMap.getColourAt(x, y, 0);
          if (c.b > 0.02f) faintest = std::min(faintest, c.b);
          EXPECT_EQ(c.r + c.g, 0) << x << ", " << y;
        }
      }
      EXPECT_NEAR(faintest, 0.2f, 0.01f);
      EXPECT_TRUE(frameMatches(view.window, "w10_godrays"));
      const std::vector<unsigned char> with = pixels(view.window);
      double changed = 0;
      for (size_t i = 0; i < lit.size(); i++) {
        if (!lit[i]) continue;
        for (int c = 0; c < 3; c++) changed += std::abs(with[4 * i + c] - without[4 * i + c]);
      }
      EXPECT_GT(changed / count(lit), 3.0);
      EXPECT_FALSE(water.getGodRaysManager()->getManualObject()->isVisible());

      // Above the water the rays keep where they were.
      const std::vector<Ogre::Vector3> last = vertices(water.getGodRaysManager()->getManualObject());
      view.camera->SetPosition(Ogre::Vector3(0, 5, 0));
      frame(root());
      ASSERT_FALSE(water._isCurrentFrameUnderwater());
      EXPECT_EQ(vertices(water.getGodRaysManager()->getManualObject()), last);
      runTime();
    });
  });
}

TEST_F(WaterGodRaysTest, ABoxBetweenTheSunAndTheRaysCastsAShadowInThem) {
  onVm([&] {
    withWater(-5, 45, [&](Hydrax::Hydrax& water, View& view, KQ7::SScene* scene) {
      freezeTime();
      GodRaysManager* rays = water.getGodRaysManager();
      rays->setObjectIntersectionsEnabled(true);
      water.setComponents(kRays);
      frame(root());
      const Ogre::Image openMap = depthMap("w10_depth_intersections");
      EXPECT_GT(count(litByRays(openMap)), kWidth * kHeight / 100);
      const std::pair<double, int> unshaded = blue(openMap);

      // Where the box shades them fewer rays overlap: less blue, and pixels no ray lights.
      bigBox(scene, "shade", 10, Ogre::Vector3(0, 50, -3));
      frame(root());
      const std::pair<double, int> shaded = blue(depthMap("w10_depth_intersections_box"));
      EXPECT_LT(shaded.first, 0.9 * unshaded.first);
      EXPECT_LT(shaded.second, unshaded.second - kWidth * kHeight / 100);
      EXPECT_TRUE(frameMatches(view.window, "w10_godrays_box"));
      EXPECT_TRUE(water.getMesh()->getEntity()->isVisible());

      // A plain quad, not an entity, under the box draws with the technique the engine's resolver
      // makes for the projector's scheme, one with programs.
      Ogre::MaterialPtr plain = Ogre::MaterialManager::getSingleton().create("plain_quad", "General");
      plain->getTechnique(0)->getPass(0)->setLightingEnabled(false);
      plain->getTechnique(0)->getPass(0)->createTextureUnitState()->setColourOperationEx(
          Ogre::LBX_SOURCE1, Ogre::LBS_MANUAL, Ogre::LBS_CURRENT, Ogre::ColourValue(0.5f, 0.5f, 0.5f));
      plain->getTechnique(0)->getPass(0)->setCullingMode(Ogre::CULL_NONE);
      Ogre::ManualObject* quad = scene->GetOgreScenePointer()->createManualObject("plain_quad");
      quad->begin("plain_quad", Ogre::RenderOperation::OT_TRIANGLE_STRIP, "General");
      for (const Ogre::Vector3& corner : {Ogre::Vector3(-15, 30, -15), Ogre::Vector3(-15, 30, 15),
                                          Ogre::Vector3(15, 30, -15), Ogre::Vector3(15, 30, 15)}) {
        quad->position(corner);
      }
      quad->end();
      scene->GetOgreScenePointer()->getRootSceneNode()->attachObject(quad);
      frame(root());
      Ogre::Technique* resolved = nullptr;
      for (Ogre::Technique* technique : plain->getTechniques()) {
        if (technique->getSchemeName() == "HydraxGodRaysDepth") resolved = technique;
      }
      ASSERT_TRUE(resolved);
      EXPECT_TRUE(resolved->getPass(0)->hasVertexProgram());
      EXPECT_TRUE(resolved->getPass(0)->hasFragmentProgram());

      // The projector's map: the box's top 45 below it in the middle, the quad around it, nothing
      // at the corners.
      Ogre::Image map;
      rays->_getDepthMap()->convertToImage(map);
      map.save(::testing::TempDir() + "w10_projector_depth.png");
      const float far = rays->_getProjectorCamera()->getFarClipDistance();
      EXPECT_NEAR(map.getColourAt(128, 128, 0).r, 45 / far, 0.02f) << far;
      EXPECT_NEAR(map.getColourAt(2, 2, 0).r, 1, 0.01f);
      // The box stands 3 towards -z, which is up in the map.
      for (const auto& at : {std::make_pair(84, 108), std::make_pair(172, 108), std::make_pair(100, 170),
                             std::make_pair(128, 156)}) {
        EXPECT_LT(map.getColourAt(at.first, at.second, 0).r, 0.9f) << at.first << ", " << at.second;
        EXPECT_GT(map.getColourAt(at.first, at.second, 0).r, 45 / far + 0.05f) << at.first << ", " << at.second;
      }
      scene->GetOgreScenePointer()->destroyManualObject(quad);
      plain.reset();
      Ogre::MaterialManager::getSingleton().remove("plain_quad", "General");

      // A step that fails is logged and leaves the water mesh shown and the box its material.
      HydraxLines lines;
      rays->_getMaterial()->getTechnique(0)->getPass(0)->setVertexProgram("_Hydrax_GodRaysDepth_VP");
      ASSERT_TRUE(water._isCurrentFrameUnderwater());
      rays->update(0);
      EXPECT_TRUE(std::any_of(lines.lines.begin(), lines.lines.end(),
                              [](const std::string& line) { return line.find("uTexViewProj") != std::string::npos; }));
      EXPECT_TRUE(water.getMesh()->getEntity()->isVisible());
      EXPECT_EQ(scene->GetOgreScenePointer()->getEntity("shade")->getSubEntity(0)->getMaterialName(), "shade");
      EXPECT_TRUE(rays->_getDepthMapListener().mMaterials.empty());
      rays->create(water.getComponents());
      frame(root());
      EXPECT_EQ(blue(depthMap("w10_depth_intersections_again")).second, shaded.second);
      runTime();
    });
  });
}

TEST_F(WaterGodRaysTest, TenThousandRaysRenderUnderTheWater) {
  onVm([&] {
    withWater(-5, 45, [&](Hydrax::Hydrax& water, View&, KQ7::SScene*) {
      water.getGodRaysManager()->setNumberOfRays(10000);
      water.setComponents(kRays);
      frame(root());
      ASSERT_TRUE(water._isCurrentFrameUnderwater());
      EXPECT_EQ(vertices(water.getGodRaysManager()->getManualObject()).size(), 120000u);
      EXPECT_EQ(indices(water.getGodRaysManager()->getManualObject()).back(), 119999u);
      // So many rays light every pixel, most of them beyond the band of a few rays.
      EXPECT_EQ(blue(depthMap("w10_depth_many_rays")).second, kWidth * kHeight);
    });
  });
}

}  // namespace
