// The water's materials and generated programs on GL3Plus: the surface's texture units and sampler
// bindings by component and normal mode, the depth materials and the depth scheme's choice for the
// scene's materials, the programs' compilation, the manager's errors, and the frames drawn: the
// scene mirrored in the water, seen through it and in the depth target's picture, a sky dome
// mirrored whole, and the foam on the crests and its picture.
#include <OgreEntity.h>
#include <OgreSubEntity.h>
#include <OgreGpuProgramManager.h>
#include <OgreHardwarePixelBuffer.h>
#include <OgreImage.h>
#include <OgreMaterialManager.h>
#include <OgreTechnique.h>
#include <OgreTextureManager.h>
#include <OgreTextureUnitState.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "OgreBridge.h"
#include "Perlin.h"
#include "WaterShaders.h"
#include "water_fixture.h"

namespace {

using Hydrax::HydraxComponent;
using Hydrax::MaterialManager;
using namespace water_test;

HydraxComponent operator|(HydraxComponent a, HydraxComponent b) {
  return static_cast<HydraxComponent>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}

class WaterMaterialTest : public WaterTest {
 protected:
  static constexpr int kWidth = 320, kHeight = 240;

  // The engine scene of the water's frames: a camera 2 above the water looking along -z, pitched
  // 10 degrees down; a flat surface of strength 0.05 unless a noise and a strength are given.
  void withWater(const std::function<void(Hydrax::Hydrax&, View&, KQ7::SScene*)>& body,
                 Hydrax::Noise::Noise* noise = nullptr, float strength = 0.05f) {
    KQ7::SScene* scene = root().CreateScene("material");
    View view = makeView(scene, "eye", 2, kWidth, kHeight);
    view.viewport->SetBackgroundColour(vmColour(0x20, 0x30, 0x60));
    view.camera->SetFOVy(Ogre::Degree(45).valueRadians());
    view.camera->SetFarClipDistance(2000);
    view.camera->Pitch(Ogre::Degree(-10).valueRadians(), KQ7::SNode::LOCAL_TS);
    {
      Hydrax::Hydrax water(scene->GetOgreScenePointer(), view.ogre());
      Hydrax::Module::ProjectedGrid::Options options = gridOptions(64);
      options.Strength = strength;
      water.setModule(new Hydrax::Module::ProjectedGrid(&water, noise ? noise : new TestNoise, waterPlane(),
                                                        MaterialManager::NM_VERTEX, options));
      water.create();
      body(water, view, scene);
    }
    root().DeleteScene(scene);
    root().DeleteRenderWindow(view.window);
  }
  // The pass's texture read back into testdata's picture <name>.png beside the test's files, and
  // its RGBA pixels, rows top first.
  std::vector<unsigned char> readTexture(const Ogre::TexturePtr& texture, const std::string& picture) {
    const uint32_t width = texture->getWidth(), height = texture->getHeight();
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 4);
    texture->getBuffer()->blitToMemory(Ogre::PixelBox(width, height, 1, Ogre::PF_BYTE_RGBA, pixels.data()));
    root().UseMainContext();
    OgreBridge::SaveImage(picture, pixels.data(), static_cast<int>(width), static_cast<int>(height));
    return pixels;
  }
  // The pixels of an RGBA buffer that `test` holds for.
  template <class Test>
  static size_t countPixels(const std::vector<unsigned char>& rgba, Test test) {
    size_t n = 0;
    for (size_t at = 0; at + 3 < rgba.size(); at += 4) n += test(&rgba[at]);
    return n;
  }
  // A dome about the eye as a sky draws it: 500 in radius, unlit, seen from inside, in the sky's
  // early render-queue group.
  Ogre::Entity* skyDome(KQ7::SScene* scene, const Ogre::ColourValue& colour) {
    Ogre::Entity* dome = unlitShape(scene, "sky_dome", colour, Ogre::Vector3::ZERO, Ogre::SceneManager::PT_SPHERE, 10);
    Ogre::Pass* pass = dome->getSubEntity(0)->getMaterial()->getTechnique(0)->getPass(0);
    pass->setCullingMode(Ogre::CULL_NONE);
    pass->setDepthWriteEnabled(false);
    dome->setRenderQueueGroup(Ogre::RENDER_QUEUE_SKIES_EARLY);
    return dome;
  }
  static std::vector<std::string> unitTextures(const Ogre::MaterialPtr& material) {
    std::vector<std::string> names;
    Ogre::Pass* pass = material->getTechnique(0)->getPass(0);
    for (unsigned short i = 0; i < pass->getNumTextureUnitStates(); i++) {
      names.push_back(pass->getTextureUnitState(i)->getTextureName());
    }
    return names;
  }
  static int samplerUnit(const Ogre::MaterialPtr& material, const std::string& name) {
    Ogre::GpuProgramParametersSharedPtr fp = material->getTechnique(0)->getPass(0)->getFragmentProgramParameters();
    const Ogre::GpuConstantDefinition* definition = fp->_findNamedConstantDefinition(name);
    if (!definition) return -1;
    return *fp->getIntPointer(definition->physicalIndex);
  }
  static float floatConstant(const Ogre::MaterialPtr& material, const std::string& name) {
    Ogre::GpuProgramParametersSharedPtr fp = material->getTechnique(0)->getPass(0)->getFragmentProgramParameters();
    return *fp->getFloatPointer(fp->getConstantDefinition(name).physicalIndex);
  }
};

TEST_F(WaterMaterialTest, NoComponentsBuildOnlyTheWaterMaterialWithItsThreeUnits) {
  onVm([&] {
    withWater([&](Hydrax::Hydrax& water, View&, KQ7::SScene*) {
      MaterialManager* materials = water.getMaterialManager();
      HydraxLines log;
      ASSERT_TRUE(materials->createMaterials(Hydrax::HYDRAX_COMPONENTS_NONE, MaterialManager::NM_VERTEX));
      EXPECT_EQ(log.lines, (std::vector<std::string>{"Creating water material...", "Water material created."}));
      EXPECT_TRUE(materials->isCreated());
      const Ogre::MaterialPtr& material = materials->getMaterial(MaterialManager::MAT_WATER);
      ASSERT_TRUE(material);
      EXPECT_EQ(material->getName(), "_Hydrax_Water_Material");
      EXPECT_EQ(material->getGroup(), "Hydrax");
      EXPECT_EQ(unitTextures(material),
                (std::vector<std::string>{"HydraxReflectionMap", "HydraxRefractionMap", "Fresnel.bmp"}));
      for (int type = MaterialManager::MAT_DEPTH; type <= MaterialManager::MAT_SIMPLE_BLACK; type++) {
        EXPECT_FALSE(materials->getMaterial(static_cast<MaterialManager::MaterialType>(type))) << type;
      }
      EXPECT_EQ(samplerUnit(material, "uReflectionMap"), 0);
      EXPECT_EQ(samplerUnit(material, "uRefractionMap"), 1);
      EXPECT_EQ(samplerUnit(material, "uFresnelMap"), 2);

      ASSERT_TRUE(materials->createMaterials(Hydrax::HYDRAX_COMPONENTS_NONE, MaterialManager::NM_TEXTURE));
      EXPECT_EQ(unitTextures(materials->getMaterial(MaterialManager::MAT_WATER)),
                (std::vector<std::string>{"HydraxReflectionMap", "HydraxRefractionMap", "Fresnel.bmp",
                                          "HydraxNormalMap"}));
      EXPECT_EQ(samplerUnit(materials->getMaterial(MaterialManager::MAT_WATER), "uNormalMap"), 3);

      // reload of a slot never built, and of the water material, keeps the Fresnel lookup.
      materials->reload(MaterialManager::MAT_SIMPLE_BLACK);
      materials->reload(MaterialManager::MAT_WATER);
      EXPECT_EQ(unitTextures(materials->getMaterial(MaterialManager::MAT_WATER))[2], "Fresnel.bmp");

      materials->removeMaterials();
      EXPECT_FALSE(materials->isCreated());
      EXPECT_FALSE(materials->getMaterial(MaterialManager::MAT_WATER));
      EXPECT_FALSE(Ogre::MaterialManager::getSingleton().resourceExists("_Hydrax_Water_Material", "Hydrax"));
      EXPECT_FALSE(Ogre::GpuProgramManager::getSingleton().resourceExists("_Hydrax_Water_VP", "Hydrax"));
      // Constants for materials that are not built change nothing and raise nothing.
      materials->setGpuProgramParameter(MaterialManager::GPUP_FRAGMENT, MaterialManager::MAT_WATER,
                                        "uGlobalTransparency", 0.5f);
      materials->removeMaterials();
    });
  });
}

TEST_F(WaterMaterialTest, OptionalMapsTakeTheNextUnitsByNormalMode) {
  onVm([&] {
    withWater([&](Hydrax::Hydrax& water, View&, KQ7::SScene*) {
      MaterialManager* materials = water.getMaterialManager();
      struct Case {
        HydraxComponent components;
        MaterialManager::NormalMode mode;
        int depth, foam;
      };
      const Case cases[] = {
          {Hydrax::HYDRAX_COMPONENT_DEPTH | Hydrax::HYDRAX_COMPONENT_FOAM, MaterialManager::NM_VERTEX, 3, 4},
          {Hydrax::HYDRAX_COMPONENT_DEPTH | Hydrax::HYDRAX_COMPONENT_FOAM, MaterialManager::NM_TEXTURE, 4, 5},
          {Hydrax::HYDRAX_COMPONENT_FOAM, MaterialManager::NM_TEXTURE, -1, 4},
          {Hydrax::HYDRAX_COMPONENT_FOAM, MaterialManager::NM_VERTEX, -1, 3},
      };
      for (const Case& c : cases) {
        ASSERT_TRUE(materials->createMaterials(c.components, c.mode));
        const Ogre::MaterialPtr& material = materials->getMaterial(MaterialManager::MAT_WATER);
        ASSERT_TRUE(material);
        const std::vector<std::string> units = unitTextures(material);
        EXPECT_EQ(samplerUnit(material, "uDepthMap"), c.depth) << c.components << " " << c.mode;
        EXPECT_EQ(samplerUnit(material, "uFoamMap"), c.foam) << c.components << " " << c.mode;
        if (c.depth >= 0) EXPECT_EQ(units.at(c.depth), "HydraxDepthMap");
        EXPECT_EQ(units.at(c.foam), "Foam.png");
      }
      // A reload in Texture mode with depth names the normal and depth maps again and keeps the
      // Fresnel lookup.
      ASSERT_TRUE(materials->createMaterials(Hydrax::HYDRAX_COMPONENT_DEPTH, MaterialManager::NM_TEXTURE));
      Ogre::Pass* pass = materials->getMaterial(MaterialManager::MAT_WATER)->getTechnique(0)->getPass(0);
      for (unsigned short unit : {3, 4}) pass->getTextureUnitState(unit)->setTextureName("Foam.png");
      materials->reload(MaterialManager::MAT_WATER);
      EXPECT_EQ(unitTextures(materials->getMaterial(MaterialManager::MAT_WATER)),
                (std::vector<std::string>{"HydraxReflectionMap", "HydraxRefractionMap", "Fresnel.bmp",
                                          "HydraxNormalMap", "HydraxDepthMap"}));
      // The underwater component builds its material, the compositor's and the simple red one.
      EXPECT_TRUE(materials->createMaterials(Hydrax::HYDRAX_COMPONENT_UNDERWATER, MaterialManager::NM_VERTEX));
      EXPECT_TRUE(materials->isCreated());
      for (MaterialManager::MaterialType type : {MaterialManager::MAT_UNDERWATER,
                                                 MaterialManager::MAT_UNDERWATER_COMPOSITOR,
                                                 MaterialManager::MAT_SIMPLE_RED}) {
        EXPECT_TRUE(materials->getMaterial(type)) << type;
      }
      materials->removeMaterials();
    });
  });
}

TEST_F(WaterMaterialTest, EveryCleanedComponentSetCompilesInEveryNormalMode) {
  onVm([&] {
    withWater([&](Hydrax::Hydrax& water, View&, KQ7::SScene*) {
      MaterialManager* materials = water.getMaterialManager();
      const HydraxComponent depthSets[] = {
          Hydrax::HYDRAX_COMPONENTS_NONE, Hydrax::HYDRAX_COMPONENT_DEPTH,
          Hydrax::HYDRAX_COMPONENT_DEPTH | Hydrax::HYDRAX_COMPONENT_SMOOTH,
          Hydrax::HYDRAX_COMPONENT_DEPTH | Hydrax::HYDRAX_COMPONENT_CAUSTICS,
          Hydrax::HYDRAX_COMPONENT_DEPTH | Hydrax::HYDRAX_COMPONENT_SMOOTH | Hydrax::HYDRAX_COMPONENT_CAUSTICS};
      for (MaterialManager::NormalMode mode :
           {MaterialManager::NM_TEXTURE, MaterialManager::NM_VERTEX, MaterialManager::NM_RTT}) {
        for (int extra = 0; extra < 4; extra++) {
          for (HydraxComponent depth : depthSets) {
            HydraxComponent set = depth;
            if (extra & 1) set = set | Hydrax::HYDRAX_COMPONENT_SUN;
            if (extra & 2) set = set | Hydrax::HYDRAX_COMPONENT_FOAM;
            materials->createMaterials(set, mode);
            for (const char* name : {"_Hydrax_Water_VP", "_Hydrax_Water_FP"}) {
              Ogre::GpuProgramPtr program =
                  Ogre::GpuProgramManager::getSingleton().getByName(name, "Hydrax");
              ASSERT_TRUE(program) << name;
              EXPECT_FALSE(program->hasCompileError()) << name << " components " << set << " mode " << mode;
            }
          }
        }
      }
      materials->removeMaterials();
    });
  });
}

TEST_F(WaterMaterialTest, ProgramsFollowTheRenderSystemsLanguageAndAnExistingNameFails) {
  onVm([&] {
    withWater([&](Hydrax::Hydrax& water, View&, KQ7::SScene*) {
      MaterialManager* materials = water.getMaterialManager();
      HydraxLines log;
      EXPECT_FALSE(materials->createGpuProgram("_Hydrax_Water_VP", MaterialManager::GPUP_VERTEX, "main", "x"));
      EXPECT_TRUE(log.has("Error in bool MaterialManager::createGpuProgram(): _Hydrax_Water_VP exists."));
      struct Case {
        const char* renderSystem;
        const char* language;
        bool bindsSamplers;
      };
      for (const Case& c : {Case{"Direct3D11 Rendering Subsystem", "hlsl", false},
                            Case{"Metal Rendering Subsystem", "glsles", true},
                            Case{"Vulkan Rendering Subsystem", "glslang", false},
                            Case{"OpenGL 3+ Rendering Subsystem", "glsl", true}}) {
        materials->_setRenderSystemName(c.renderSystem);
        EXPECT_EQ(materials->_programLanguage(), c.language) << c.renderSystem;
        EXPECT_EQ(materials->_bindsSamplers(), c.bindsSamplers) << c.renderSystem;
      }
      // The language the running render system compiles.
      const std::string name = "language_glsl";
      materials->_setRenderSystemName("");
      ASSERT_TRUE(materials->createGpuProgram(name, MaterialManager::GPUP_FRAGMENT, "main", "void main() {}"));
      Ogre::GpuProgramPtr program = Ogre::GpuProgramManager::getSingleton().getByName(name, "Hydrax");
      ASSERT_TRUE(program);
      EXPECT_EQ(program->getLanguage(), "glsl");
      Ogre::GpuProgramManager::getSingleton().remove(name, "Hydrax");
    });
  });
}

TEST_F(WaterMaterialTest, TheWaterMirrorsABoxAboveItAndShowsOneBelowIt) {
  onVm([&] {
    withWater([&](Hydrax::Hydrax& water, View& view, KQ7::SScene* scene) {
      // Schlick's reflectance at 14 degrees of grazing is a quarter: the water from 5 ahead on is
      // made a full mirror through the distance at which the reflection takes over.
      water.setFullReflectionDistance(25);
      Ogre::Entity* red = box(scene, "red_box", Ogre::ColourValue::Red, Ogre::Vector3(0, 3, -20));
      root().Update();
      root().Update();
      EXPECT_TRUE(frameMatches(view.window, "w08_reflection"));
      // The mirror image of the box: 4 to 6 under the eye at 20 ahead, 1.3 to 6.7 degrees under the
      // view's centre.
      const Ogre::Vector3 mirrored = mean(view.window, 152, 130, 168, 150);
      EXPECT_GE(mirrored.x, 0.5f) << mirrored;
      EXPECT_LE(mirrored.y, 0.3f) << mirrored;
      EXPECT_LE(mirrored.z, 0.3f) << mirrored;
      red->setVisible(false);
      root().Update();
      const Ogre::Vector3 without = mean(view.window, 152, 130, 168, 150);
      EXPECT_LT(without.x, 0.3f) << without;
    });
  });
}

TEST_F(WaterMaterialTest, ABoxUnderTheSurfaceShowsThroughIt) {
  onVm([&] {
    withWater([&](Hydrax::Hydrax&, View& view, KQ7::SScene* scene) {
      box(scene, "green_box", Ogre::ColourValue::Green, Ogre::Vector3(0, -2, -10));
      root().Update();
      root().Update();
      EXPECT_TRUE(frameMatches(view.window, "w08_refraction"));
      // 21.8 degrees under the eye, 11.8 under the view's centre.
      const Ogre::Vector3 seen = mean(view.window, 154, 172, 166, 188);
      EXPECT_GT(seen.y, seen.x + 0.2f) << seen;
      EXPECT_GT(seen.y, seen.z + 0.2f) << seen;
    });
  });
}

TEST_F(WaterMaterialTest, TheSunShinesAtItsMirrorDirection) {
  onVm([&] {
    withWater([&](Hydrax::Hydrax& water, View& view, KQ7::SScene*) {
      // 48 above the eye at 1000 ahead: its mirror point lies 3 degrees under the horizon.
      water.setSunPosition(Ogre::Vector3(0, 50, -1000));
      water.setComponents(Hydrax::HYDRAX_COMPONENT_SUN);
      root().Update();
      root().Update();
      EXPECT_TRUE(frameMatches(view.window, "w08_sun"));
      const Ogre::Vector3 glint = mean(view.window, 156, 82, 164, 88);
      EXPECT_GT(std::max(glint.x, std::max(glint.y, glint.z)), 0.9f) << glint;
      const Ogre::Vector3 aside = mean(view.window, 10, 82, 30, 88);
      EXPECT_LT(aside.x, 0.5f) << aside;
    });
  });
}

}  // namespace

TEST_F(WaterMaterialTest, ASkyDomeIsMirroredWholeThroughTheReflectionPlane) {
  onVm([&] {
    withWater([&](Hydrax::Hydrax& water, View& view, KQ7::SScene* scene) {
      Ogre::Entity* dome = skyDome(scene, Ogre::ColourValue(1, 0.6f, 0.2f));
      // Something of the scene's own groups over the dome, mirrored with it.
      box(scene, "red_box", Ogre::ColourValue::Red, Ogre::Vector3(0, 3, -20));
      root().Update();
      root().Update();
      EXPECT_TRUE(frameMatches(view.window, "w08_sky"));
      const Ogre::TexturePtr& reflection = water.getRttManager()->getTexture(Hydrax::RttManager::RTT_REFLECTION);
      ASSERT_TRUE(reflection);
      // What the reflection pass clears to: the water's colour.
      const auto background = [](const unsigned char* p) {
        return p[0] <= 3 && std::abs(p[1] - 26) <= 3 && std::abs(p[2] - 44) <= 3;
      };
      const std::string picture = ::testing::TempDir() + "w08_sky_reflection.png";
      const std::vector<unsigned char> whole = readTexture(reflection, picture);
      EXPECT_TRUE(framesMatch(picture, std::string(KQ7_TEST_FRAMES) + "/w08_sky_reflection.png"));
      EXPECT_EQ(countPixels(whole, background), 0u);
      // The same dome among the scene's groups is cut by the plane: what the mirror shows of the
      // world under the water (above the horizon, 51 rows over the centre) is the background.
      dome->setRenderQueueGroup(Ogre::RENDER_QUEUE_MAIN);
      root().Update();
      const std::vector<unsigned char> cut = readTexture(reflection, ::testing::TempDir() + "w08_sky_cut.png");
      EXPECT_GT(countPixels(cut, background), whole.size() / 4 / 5);
    });
  });
}

TEST_F(WaterMaterialTest, FoamWhitensTheSurfaceRaisedByTheWaves) {
  onVm([&] {
    // Waves of strength 2 holding the surface 1 above the water's plane, 1 under the eye: the
    // foam's share of a point is its height over the strength (a half), times the foam's
    // transparency (2 here), so that the foam shows white as the foam picture draws it.
    withWater(
        [&](Hydrax::Hydrax& water, View& view, KQ7::SScene*) {
          // The water's share of nearly white pixels, under the horizon 69 rows down.
          const auto whiteShare = [&] {
            int white = 0, all = 0;
            for (int y = 80; y < kHeight; y += 2) {
              for (int x = 0; x < kWidth; x += 2) {
                const std::array<unsigned char, 4> p = pixelAt(view.window, x, y);
                white += p[0] >= 200 && p[1] >= 200 && p[2] >= 200;
                all++;
              }
            }
            return static_cast<double>(white) / all;
          };
          root().Update();
          root().Update();
          const double without = whiteShare();
          water.setFoamTransparency(2);
          water.setComponents(Hydrax::HYDRAX_COMPONENT_FOAM);
          root().Update();
          root().Update();
          EXPECT_TRUE(frameMatches(view.window, "w08_foam"));
          const double with = whiteShare();
          EXPECT_EQ(without, 0);
          EXPECT_GT(with, 0.001) << with;
          // Foam from half the strength on only: none here.
          water.setFoamStart(0.5f);
          root().Update();
          EXPECT_EQ(whiteShare(), 0);
        },
        new TestNoise(0.5f), 2);
  });
}

TEST_F(WaterMaterialTest, WithTheDefaultFoamSettingsTheCrestsNearTheEyeShowFoam) {
  onVm([&] {
    // Waves of strength 2 seen from 2 above, three seconds on, when they hold the few units under the
    // eye up to a quarter of their strength above the water's plane. The foam's default scale
    // spreads one picture over 133 units: its cells must be small enough, and its walls wide
    // enough, for that stretch to cross several of them.
    auto* perlin = new Hydrax::Noise::Perlin();
    perlin->setSeed(7);
    withWater(
        [&](Hydrax::Hydrax& water, View& view, KQ7::SScene*) {
          // The near field, from 3 to 8 ahead, with its channels summed.
          const auto nearField = [&] {
            std::vector<int> sums;
            for (int y = 150; y < kHeight; y += 2) {
              for (int x = 0; x < kWidth; x += 2) {
                const std::array<unsigned char, 4> p = pixelAt(view.window, x, y);
                sums.push_back(p[0] + p[1] + p[2]);
              }
            }
            return sums;
          };
          for (int second = 0; second < 3; second++) {
            water.update(1);
            root().Update();
          }
          for (float x : {-4.0f, 0.0f, 4.0f}) {
            for (float z : {-3.0f, -8.0f}) ASSERT_GT(water.getModule()->getHeigth(Ogre::Vector2(x, z)), 0) << x << " " << z;
          }
          root().Update();
          const std::vector<int> without = nearField();
          water.setComponents(Hydrax::HYDRAX_COMPONENT_FOAM);
          root().Update();
          root().Update();
          EXPECT_TRUE(frameMatches(view.window, "w08_foam_default"));
          const std::vector<int> with = nearField();
          // The share of pixels the foam lightens visibly: by a twentieth in each channel.
          int lightened = 0;
          for (size_t i = 0; i < with.size(); i++) lightened += with[i] - without[i] >= 3 * 13;
          const double share = static_cast<double>(lightened) / with.size();
          EXPECT_GT(share, 0.2) << share;
        },
        perlin, 2);
  });
}

TEST_F(WaterMaterialTest, TheFoamPictureIsATileableCellularPatternOfAFairShareOfWhite) {
  onVm([&] {
    withWater([&](Hydrax::Hydrax&, View&, KQ7::SScene*) {
      Ogre::Image foam;
      foam.load("Foam.png", "Hydrax");
      ASSERT_EQ(foam.getWidth(), 256u);
      ASSERT_EQ(foam.getHeight(), 256u);
      const auto at = [&](uint32_t x, uint32_t y) { return foam.getColourAt(x % 256, y % 256, 0).r; };
      double sum = 0, white = 0, black = 0, inside = 0, across = 0;
      for (uint32_t y = 0; y < 256; y++) {
        for (uint32_t x = 0; x < 256; x++) {
          const float v = at(x, y);
          sum += v;
          white += v >= 0.8f;
          black += v <= 0.1f;
        }
        // Steps between neighbours inside the picture and over its seams, both ways.
        inside += std::abs(at(127, y) - at(128, y)) + std::abs(at(y, 127) - at(y, 128));
        across += std::abs(at(255, y) - at(256, y)) + std::abs(at(y, 255) - at(y, 256));
      }
      const double pixels = 256.0 * 256.0;
      EXPECT_GT(sum / pixels, 0.3) << sum / pixels;
      EXPECT_LT(sum / pixels, 0.6) << sum / pixels;
      EXPECT_GT(white / pixels, 0.15) << white / pixels;
      EXPECT_GT(black / pixels, 0.25) << black / pixels;
      EXPECT_LT(across, 1.5 * inside) << across << " " << inside;
      // About 32 cells a side: a row crosses a wall every 8 pixels or so.
      int walls = 0;
      for (uint32_t x = 0; x < 256; x++) walls += at(x, 100) < 0.5f && at(x + 1, 100) >= 0.5f;
      EXPECT_GT(walls, 20) << walls;
    });
  });
}

TEST_F(WaterMaterialTest, TheDepthComponentBuildsBothDepthMaterials) {
  onVm([&] {
    withWater([&](Hydrax::Hydrax& water, View&, KQ7::SScene*) {
      MaterialManager* materials = water.getMaterialManager();
      HydraxLines log;
      ASSERT_TRUE(materials->createMaterials(Hydrax::HYDRAX_COMPONENT_DEPTH, MaterialManager::NM_TEXTURE));
      EXPECT_EQ(log.lines, (std::vector<std::string>{"Creating water material...", "Water material created.",
                                                     "Creating depth material...", "Depth material created."}));
      const Ogre::MaterialPtr& depth = materials->getMaterial(MaterialManager::MAT_DEPTH);
      const Ogre::MaterialPtr& trans = materials->getMaterial(MaterialManager::MAT_DEPTH_TRANS);
      ASSERT_TRUE(depth);
      ASSERT_TRUE(trans);
      EXPECT_EQ(depth->getName(), "_Hydrax_Depth_Material");
      EXPECT_EQ(trans->getName(), "_Hydrax_Depth_Trans_Material");
      for (const Ogre::MaterialPtr& material : {depth, trans}) {
        EXPECT_EQ(material->getGroup(), "Hydrax");
        EXPECT_EQ(material->getTechnique(0)->getSchemeName(), "HydraxDepth");
      }
      EXPECT_TRUE(unitTextures(depth).empty());
      EXPECT_EQ(unitTextures(trans), (std::vector<std::string>{""}));
      EXPECT_EQ(samplerUnit(trans, "uAlpha"), 0);

      // The water material's reload in Texture mode with depth.
      materials->reload(MaterialManager::MAT_WATER);
      const std::vector<std::string> units = unitTextures(materials->getMaterial(MaterialManager::MAT_WATER));
      EXPECT_EQ(units.at(2), "Fresnel.bmp");
      EXPECT_EQ(units.at(3), "HydraxNormalMap");
      EXPECT_EQ(units.at(4), "HydraxDepthMap");

      // Through the water object, whose setters test its components: its limits reach both depth
      // programs as reciprocals; a limit that is not positive is stored as 1.
      water.setComponents(Hydrax::HYDRAX_COMPONENT_DEPTH);
      const Ogre::MaterialPtr& built = materials->getMaterial(MaterialManager::MAT_DEPTH);
      const Ogre::MaterialPtr& builtTrans = materials->getMaterial(MaterialManager::MAT_DEPTH_TRANS);
      // Limits never set are those the setters store for none: the programs divide by nothing.
      for (const Ogre::MaterialPtr& material : {built, builtTrans}) {
        EXPECT_FLOAT_EQ(floatConstant(material, "uDepthLimit"), 1.0f);
        EXPECT_FLOAT_EQ(floatConstant(material, "uDistLimit"), 1.0f);
      }
      water.setDepthLimit(4);
      EXPECT_FLOAT_EQ(floatConstant(built, "uDepthLimit"), 0.25f);
      EXPECT_FLOAT_EQ(floatConstant(builtTrans, "uDepthLimit"), 0.25f);
      for (float limit : {0.0f, -5.0f}) {
        water.setDepthLimit(4);
        water.setDepthLimit(limit);
        EXPECT_EQ(water.getDepthLimit(), 1.0f) << limit;
        EXPECT_FLOAT_EQ(floatConstant(built, "uDepthLimit"), 1.0f) << limit;
      }
      water.setDistLimit(8);
      EXPECT_FLOAT_EQ(floatConstant(builtTrans, "uDistLimit"), 0.125f);
      // The plane's height reaches the depth vertex programs with the water's position.
      water.setPosition(Ogre::Vector3(0, 1.5f, 0));
      Ogre::GpuProgramParametersSharedPtr vp = builtTrans->getTechnique(0)->getPass(0)->getVertexProgramParameters();
      EXPECT_FLOAT_EQ(*vp->getFloatPointer(vp->getConstantDefinition("uPlaneYPos").physicalIndex), 1.5f);
      water.setPosition(Ogre::Vector3(0, 0, 0));
      water.setDepthLimit(2);
      materials->reload(MaterialManager::MAT_DEPTH);
      EXPECT_FLOAT_EQ(floatConstant(materials->getMaterial(MaterialManager::MAT_DEPTH), "uDepthLimit"), 0.5f);

      // With caustics the animated caustics follow the alpha unit.
      ASSERT_TRUE(materials->createMaterials(Hydrax::HYDRAX_COMPONENT_DEPTH | Hydrax::HYDRAX_COMPONENT_CAUSTICS,
                                             MaterialManager::NM_VERTEX));
      const Ogre::MaterialPtr& causticDepth = materials->getMaterial(MaterialManager::MAT_DEPTH);
      const Ogre::MaterialPtr& causticTrans = materials->getMaterial(MaterialManager::MAT_DEPTH_TRANS);
      EXPECT_EQ(samplerUnit(causticDepth, "uCaustics"), 0);
      EXPECT_EQ(samplerUnit(causticTrans, "uCaustics"), 1);
      EXPECT_FLOAT_EQ(floatConstant(causticDepth, "uCausticsEnd"), 1 - water.getCausticsEnd());
      ASSERT_EQ(causticTrans->getTechnique(0)->getPass(0)->getNumTextureUnitStates(), 2);
      EXPECT_EQ(causticTrans->getTechnique(0)->getPass(0)->getTextureUnitState(1)->getNumFrames(), 32u);
      EXPECT_EQ(causticDepth->getTechnique(0)->getPass(0)->getTextureUnitState(0)->getNumFrames(), 32u);

      // The caustics' end reaches both depth programs as its complement.
      water.setComponents(Hydrax::HYDRAX_COMPONENT_DEPTH | Hydrax::HYDRAX_COMPONENT_CAUSTICS);
      water.setCausticsEnd(0.55f);
      for (MaterialManager::MaterialType type : {MaterialManager::MAT_DEPTH, MaterialManager::MAT_DEPTH_TRANS}) {
        EXPECT_FLOAT_EQ(floatConstant(materials->getMaterial(type), "uCausticsEnd"), 0.45f) << type;
      }
      for (HydraxComponent set : {Hydrax::HYDRAX_COMPONENT_DEPTH,
                                  Hydrax::HYDRAX_COMPONENT_DEPTH | Hydrax::HYDRAX_COMPONENT_CAUSTICS}) {
        ASSERT_TRUE(materials->createMaterials(set, MaterialManager::NM_RTT));
        for (const char* name : {"_Hydrax_Depth_VP", "_Hydrax_Depth_FP", "_Hydrax_Depth_Trans_VP",
                                 "_Hydrax_Depth_Trans_FP"}) {
          Ogre::GpuProgramPtr program = Ogre::GpuProgramManager::getSingleton().getByName(name, "Hydrax");
          ASSERT_TRUE(program) << name;
          EXPECT_FALSE(program->hasCompileError()) << name << " components " << set;
        }
      }
      materials->removeMaterials();
      for (const char* name : {"_Hydrax_Depth_Material", "_Hydrax_Depth_Trans_Material"}) {
        EXPECT_FALSE(Ogre::MaterialManager::getSingleton().resourceExists(name, "Hydrax")) << name;
      }
      for (const char* name : {"_Hydrax_Depth_VP", "_Hydrax_Depth_FP", "_Hydrax_Depth_Trans_VP",
                               "_Hydrax_Depth_Trans_FP"}) {
        EXPECT_FALSE(Ogre::GpuProgramManager::getSingleton().resourceExists(name, "Hydrax")) << name;
      }
    });
  });
}

TEST_F(WaterMaterialTest, TheDepthSchemeChoosesEachSceneMaterialsTechnique) {
  onVm([&] {
    withWater([&](Hydrax::Hydrax& water, View&, KQ7::SScene*) {
      MaterialManager* materials = water.getMaterialManager();
      water.setComponents(Hydrax::HYDRAX_COMPONENT_DEPTH);
      ASSERT_TRUE(materials->isCreated());
      Ogre::TextureManager& textures = Ogre::TextureManager::getSingleton();
      textures.createManual("depth_alpha", "General", Ogre::TEX_TYPE_2D, 4, 4, 0, Ogre::PF_A8R8G8B8);
      textures.createManual("depth_opaque", "General", Ogre::TEX_TYPE_2D, 4, 4, 0, Ogre::PF_R8G8B8);
      textures.createManual("depth_cube", "General", Ogre::TEX_TYPE_CUBE_MAP, 4, 4, 0, Ogre::PF_A8R8G8B8);
      // OWN: the material's own technique as the viewers draw it, under the engine's
      // shader-generator scheme, which gives a blended surface without programs a technique with
      // programs (a technique without them could not draw here).
      enum Answer { OWN, DEPTH, CUT_OUT };
      struct Case {
        const char* name;
        bool depthWrite;
        unsigned char alphaReject;
        const char* texture;
        bool programs;
        Answer answer;
      };
      const Case cases[] = {
          {"depth_plain", true, 0, nullptr, false, DEPTH},
          {"depth_blended", false, 0, nullptr, true, OWN},
          {"depth_blended_fixed", false, 0, nullptr, false, OWN},
          {"SkyX_depth_dome", false, 0, nullptr, false, DEPTH},
          {"depth_reject120", false, 120, nullptr, false, DEPTH},
          {"depth_cutout", true, 128, "depth_alpha", false, CUT_OUT},
          {"depth_noalpha", true, 128, "depth_opaque", false, DEPTH},
          {"depth_cubemap", true, 128, "depth_cube", false, DEPTH},
      };
      Ogre::MaterialManager& manager = Ogre::MaterialManager::getSingleton();
      const std::string scheme = manager.getActiveScheme();
      // OGRE asks with its own active scheme name, which the listener must not lose.
      auto ask = [&](const std::string& active, Ogre::Material* material) {
        manager.setActiveScheme(active);
        Ogre::Technique* chosen = materials->handleSchemeNotFound(0, manager.getActiveScheme(), material, 0, nullptr);
        EXPECT_EQ(manager.getActiveScheme(), active);
        return chosen;
      };
      Ogre::Technique* depthTechnique = materials->getMaterial(MaterialManager::MAT_DEPTH)->getTechnique(0);
      for (const Case& c : cases) {
        Ogre::MaterialPtr material = manager.create(c.name, "General");
        Ogre::Pass* pass = material->getTechnique(0)->getPass(0);
        pass->setDepthWriteEnabled(c.depthWrite);
        pass->setAlphaRejectSettings(Ogre::CMPF_GREATER_EQUAL, c.alphaReject);
        if (c.texture) pass->createTextureUnitState(c.texture);
        if (c.programs) {
          pass->setVertexProgram("_Hydrax_Depth_VP");
          pass->setFragmentProgram("_Hydrax_Depth_FP");
        }
        material->load();
        manager.setActiveScheme(OgreBridge::ShaderGeneratorScheme());
        Ogre::Technique* own = material->getBestTechnique(0, nullptr);
        ASSERT_TRUE(own && own->getPass(0)->hasVertexProgram()) << c.name;
        Ogre::Technique* chosen = ask("HydraxDepth", material.get());
        switch (c.answer) {
          case OWN:
            EXPECT_EQ(chosen, own) << c.name;
            break;
          case DEPTH:
            EXPECT_EQ(chosen, depthTechnique) << c.name;
            break;
          case CUT_OUT: {
            ASSERT_TRUE(chosen) << c.name;
            EXPECT_EQ(chosen->getParent(), materials->getMaterial(MaterialManager::MAT_DEPTH_TRANS).get());
            EXPECT_EQ(chosen->getName(), std::string("HydraxDepthTrans_") + c.name);
            EXPECT_EQ(chosen->getSchemeName(), std::string("HydraxDepthTrans_") + c.name);
            Ogre::Pass* copy = chosen->getPass(0);
            EXPECT_EQ(copy->getAlphaRejectValue(), 128);
            EXPECT_FALSE(copy->getLightingEnabled());
            EXPECT_EQ(copy->getTextureUnitState(0)->getTextureName(), "depth_alpha");
            EXPECT_EQ(copy->getFragmentProgramName(), "_Hydrax_Depth_Trans_FP");
            // Asking again finds the same technique.
            EXPECT_EQ(ask("HydraxDepth", material.get()), chosen);
            EXPECT_EQ(materials->_depthTransTechniques(), std::vector<Ogre::Technique*>{chosen});
            // The water's setters reach the copy through the constants it shares.
            water.setDistLimit(5);
            Ogre::GpuProgramParametersSharedPtr fp = copy->getFragmentProgramParameters();
            EXPECT_FLOAT_EQ(*fp->getFloatPointer(fp->getConstantDefinition("uDistLimit").physicalIndex), 0.2f);
            break;
          }
        }
        // Any other scheme gets the material's own technique.
        EXPECT_EQ(ask("OtherScheme", material.get()), own) << c.name;
      }
      manager.setActiveScheme(scheme);
      materials->removeMaterials();
      EXPECT_TRUE(materials->_depthTransTechniques().empty());
      for (const Case& c : cases) manager.remove(c.name, "General");
      for (const char* name : {"depth_alpha", "depth_opaque", "depth_cube"}) textures.remove(name, "General");
    });
  });
}

TEST_F(WaterMaterialTest, TheDepthTargetDrawsTheSceneWithTheDepthMaterial) {
  onVm([&] {
    withWater([&](Hydrax::Hydrax& water, View&, KQ7::SScene* scene) {
      water.setComponents(Hydrax::HYDRAX_COMPONENT_DEPTH);
      water.setDepthLimit(4);
      water.setDistLimit(100);
      box(scene, "deep_box", Ogre::ColourValue::Green, Ogre::Vector3(0, -2, -10));
      // A blended surface draws into the depth target with its own technique.
      Ogre::Entity* glass = box(scene, "glass_box", Ogre::ColourValue::Blue, Ogre::Vector3(-5, -2, -10));
      glass->getSubEntity(0)->getMaterial()->getTechnique(0)->getPass(0)->setDepthWriteEnabled(false);
      root().Update();
      root().Update();
      Ogre::TexturePtr map = Ogre::TextureManager::getSingleton().getByName("HydraxDepthMap", "Hydrax");
      ASSERT_TRUE(map);
      Ogre::Image image;
      map->convertToImage(image);
      auto meanOf = [&](int x0, int y0, int x1, int y1) {
        Ogre::ColourValue sum(0, 0, 0, 0);
        int n = 0;
        for (int y = y0; y < y1; y++) {
          for (int x = x0; x < x1; x++, n++) sum += image.getColourAt(x, y, 0);
        }
        return sum / static_cast<float>(n);
      };
      // The box's faces 1 to 3 under the water, 10 ahead: a quarter to three quarters of the
      // water colour hides them; no caustics, and the surface itself is not drawn.
      const Ogre::ColourValue deep = meanOf(150, 160, 170, 200);
      EXPECT_GT(deep.r, 0.3f);
      EXPECT_LT(deep.r, 0.9f);
      EXPECT_LT(deep.g, 0.02f);
      EXPECT_LT(meanOf(230, 160, 300, 220).r, 0.02f);
      // The blended box keeps its own colour.
      const Ogre::ColourValue glassy = meanOf(10, 160, 50, 200);
      EXPECT_GT(glassy.b, 0.8f);
      EXPECT_LT(glassy.r, 0.02f);
      EXPECT_LT(meanOf(0, 0, 320, 100).r, 0.02f);
    });
  });
}

TEST_F(WaterMaterialTest, TheUnderwaterMaterialTakesItsUnitsByComponentAndNormalMode) {
  onVm([&] {
    withWater([&](Hydrax::Hydrax& water, View&, KQ7::SScene*) {
      MaterialManager* materials = water.getMaterialManager();
      const HydraxComponent under = Hydrax::HYDRAX_COMPONENT_UNDERWATER;
      const HydraxComponent reflections = under | Hydrax::HYDRAX_COMPONENT_UNDERWATER_REFLECTIONS;
      const HydraxComponent deep = reflections | Hydrax::HYDRAX_COMPONENT_DEPTH;
      struct Case {
        HydraxComponent components;
        MaterialManager::NormalMode mode;
        std::vector<std::string> units;
        int reflection, depthReflection;
      };
      const Case cases[] = {
          {under, MaterialManager::NM_RTT, {"HydraxRefractionMap", "Fresnel.bmp", "HydraxNormalMap"}, -1, -1},
          {deep, MaterialManager::NM_VERTEX, {"HydraxRefractionMap", "Fresnel.bmp", "HydraxReflectionMap", ""}, 2, 3},
          {deep, MaterialManager::NM_TEXTURE,
           {"HydraxRefractionMap", "Fresnel.bmp", "HydraxNormalMap", "HydraxReflectionMap", ""}, 3, 4},
          {under | Hydrax::HYDRAX_COMPONENT_DEPTH, MaterialManager::NM_VERTEX, {"HydraxRefractionMap", "Fresnel.bmp"},
           -1, -1},
      };
      for (const Case& c : cases) {
        EXPECT_TRUE(materials->createMaterials(c.components, c.mode));
        const Ogre::MaterialPtr& material = materials->getMaterial(MaterialManager::MAT_UNDERWATER);
        ASSERT_TRUE(material) << c.components;
        EXPECT_EQ(material->getName(), "_Hydrax_Underwater_Material");
        EXPECT_EQ(unitTextures(material), c.units) << c.components << " " << c.mode;
        EXPECT_EQ(samplerUnit(material, "uRefractionMap"), 0);
        EXPECT_EQ(samplerUnit(material, "uFresnelMap"), 1);
        EXPECT_EQ(samplerUnit(material, "uNormalMap"), c.mode == MaterialManager::NM_VERTEX ? -1 : 2);
        EXPECT_EQ(samplerUnit(material, "uReflectionMap"), c.reflection) << c.components << " " << c.mode;
        EXPECT_EQ(samplerUnit(material, "uDepthReflectionMap"), c.depthReflection) << c.components;
        if (c.depthReflection >= 0) {
          materials->reload(MaterialManager::MAT_UNDERWATER);
          EXPECT_EQ(unitTextures(materials->getMaterial(MaterialManager::MAT_UNDERWATER)).at(c.depthReflection),
                    "HydraxDepthReflectionMap");
        }
      }
      for (MaterialManager::NormalMode mode :
           {MaterialManager::NM_TEXTURE, MaterialManager::NM_VERTEX, MaterialManager::NM_RTT}) {
        for (HydraxComponent set : {under, under | Hydrax::HYDRAX_COMPONENT_SUN, reflections, deep,
                                    deep | Hydrax::HYDRAX_COMPONENT_CAUSTICS | Hydrax::HYDRAX_COMPONENT_SUN}) {
          materials->createMaterials(set, mode);
          for (const char* name : {"_Hydrax_Underwater_Shader_VP", "_Hydrax_Underwater_Shader_FP"}) {
            Ogre::GpuProgramPtr program = Ogre::GpuProgramManager::getSingleton().getByName(name, "Hydrax");
            ASSERT_TRUE(program) << name;
            EXPECT_FALSE(program->hasCompileError()) << name << " components " << set << " mode " << mode;
          }
        }
      }
      materials->removeMaterials();
      EXPECT_FALSE(Ogre::MaterialManager::getSingleton().resourceExists("_Hydrax_Underwater_Material", "Hydrax"));
      EXPECT_FALSE(Ogre::GpuProgramManager::getSingleton().resourceExists("_Hydrax_Underwater_Shader_FP", "Hydrax"));
    });
  });
}
