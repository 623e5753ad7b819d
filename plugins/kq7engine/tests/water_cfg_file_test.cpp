// The water configuration file: the text saved for the default water, the blocks a water writes
// by its components and module, the file applied back (its version check, components, groups,
// render-target sizes, module and noise sections), round trips of every setting with each module
// and noise, and the refusals: names outside the directory, failed writes, sizes out of range.
#include <OgreResourceGroupManager.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "FFT.h"
#include "Perlin.h"
#include "RadialGrid.h"
#include "Real.h"
#include "SimpleGrid.h"
#include "water_fixture.h"

namespace {

using Hydrax::HydraxComponent;
using Hydrax::MaterialManager;
using Hydrax::RttManager;
using Hydrax::Module::ProjectedGrid;
using Hydrax::Module::RadialGrid;
using Hydrax::Module::SimpleGrid;
using namespace water_test;

// The built-in | of two flags gives an integer, which does not turn back into the enum by itself;
// this keeps the result a HydraxComponent.
HydraxComponent operator|(HydraxComponent a, HydraxComponent b) {
  return static_cast<HydraxComponent>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}

// Setting and checking the sizes both walk this list with a doubling side, so its order ties each
// target to its size.
const RttManager::RttType kSavedTargets[] = {RttManager::RTT_REFLECTION, RttManager::RTT_REFRACTION,
                                             RttManager::RTT_DEPTH, RttManager::RTT_DEPTH_REFLECTION,
                                             RttManager::RTT_GPU_NORMAL_MAP};

// Reads the bytes unchanged. A file that cannot be opened gives an empty string and no error, so a
// missing file shows up in the comparison that follows.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The helpers nest: inScene gives a scene, withWater a short-lived water in it, and the body then
// saves or loads. Use saved to get the text a water writes, and loadText to feed it text made by
// hand. Both work on the test's own folder, loading through the Hydrax resource group.
class WaterCfgFileTest : public WaterTest {
 protected:
  using ModuleMaker = std::function<Hydrax::Module::Module*(Hydrax::Hydrax&)>;

  void SetUp() override {
    WaterTest::SetUp();
    // The files' folder stands one level down, so that an escape upwards lands in a folder of its own.
    top = ::testing::TempDir() + "water_cfg_" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    dir = top + "/files";
    // Clearing first removes what an interrupted run left, since some tests count the entries of
    // the folder.
    std::filesystem::remove_all(top);
    std::filesystem::create_directories(dir);
  }
  void TearDown() override {
    std::filesystem::remove_all(top);
    WaterTest::TearDown();
  }

  // A scene for the test's water objects, one after another; the folder leaves the group after.
  void inScene(const std::function<void(Ogre::SceneManager*)>& body) {
    // The body has returned, and its water objects are gone, before the scene they were built on
    // is deleted. Taking the folder out of the group last keeps one test's files from being found
    // by the next.
    onVm([&] {
      KQ7::SScene* scene = root().CreateScene("cfg");
      body(scene->GetOgreScenePointer());
      root().DeleteScene(scene);
      Ogre::ResourceGroupManager::getSingleton().removeResourceLocation(dir, "Hydrax");
    });
  }
  // A water object not created (loading stores what it reads), with the module made for it.
  void withWater(Ogre::SceneManager* manager, const ModuleMaker& module,
                 const std::function<void(Hydrax::Hydrax&)>& body) {
    // The water lives on the stack and ends with this call, before the scene does. The module is
    // handed over by raw pointer and is never deleted here. An empty maker leaves the water
    // without a module.
    Hydrax::Hydrax water(manager, nullptr);
    if (module) water.setModule(module(water));
    body(water);
  }
  static ModuleMaker projectedGrid(Hydrax::Noise::Noise* (*noise)() = perlin,
                                   const ProjectedGrid::Options& options = ProjectedGrid::Options()) {
    // The lambda copies the noise function and the options, so it stays valid after this call
    // returns, and each use builds a new module with a noise of its own.
    return [noise, options](Hydrax::Hydrax& water) {
      return new ProjectedGrid(&water, noise(), waterPlane(), MaterialManager::NM_VERTEX, options);
    };
  }
  static Hydrax::Noise::Noise* perlin() { return new Hydrax::Noise::Perlin(); }
  static Hydrax::Noise::Noise* fft() { return new Hydrax::Noise::FFT(); }
  static Hydrax::Noise::Noise* real() { return new Hydrax::Noise::Real(); }
  std::string saved(Hydrax::Hydrax& water, const std::string& name = "water.hdx") {
    // A failed save is reported but does not stop the test; the text returned is then whatever the
    // file held before, or empty.
    EXPECT_TRUE(water.getCfgFileManager()->save(name, dir));
    return readFile(dir + "/" + name);
  }
  // Writes the text as the file and loads it through the group, which indexes the folder anew.
  bool loadText(Hydrax::Hydrax& water, const std::string& text, const std::string& name = "given.hdx") {
    // The stream is a temporary and closes at the end of this statement, so the text is on disk
    // before the group scans the folder.
    std::ofstream(dir + "/" + name, std::ios::binary) << text;
    Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
    groups.removeResourceLocation(dir, "Hydrax");
    groups.addResourceLocation(dir, "FileSystem", "Hydrax", false, true);
    return water.getCfgFileManager()->load(name);
  }
  // Loading refuses a text without the matching version line, so tests of anything else put it in
  // front.
  static std::string versioned(const std::string& body) { return "HydraxVersion=0.5.5\n" + body; }

  std::string top, dir;
};

TEST_F(WaterCfgFileTest, TheDefaultWaterSavesTheReferenceTextAndFindsItThroughTheGroup) {
  inScene([&](Ogre::SceneManager* manager) {
    withWater(manager, projectedGrid(), [&](Hydrax::Hydrax& water) {
      water.setComponents(Hydrax::HYDRAX_COMPONENTS_ALL);
      HydraxLines lines;
      const std::string text = saved(water, "default.hdx");
      // The whole text is compared byte for byte, so a change to a default, to a heading or to the
      // way numbers are written shows up here.
      EXPECT_EQ(text, readFile(std::string(KQ7_TEST_FRAMES) + "/../water/default.hdx"));
      // All six groups, in their order, each after the one before.
      size_t at = 0;
      for (const char* group : {"#Sun parameters\n", "#Foam parameters\n", "#Depth parameters\n",
                                "#Smooth transitions parameters\n", "#Caustics parameters\n",
                                "#God rays parameters\n"}) {
        // Each search starts where the last heading was found. A heading that stands too early is
        // therefore not found, and the searches after it fail as well.
        at = text.find(group, at);
        EXPECT_NE(at, std::string::npos) << group;
      }
      EXPECT_TRUE(lines.has("default.hdx saved in " + dir + " ."));
      EXPECT_FALSE(std::filesystem::exists(dir + "/default.hdx.tmp"));
      // The folder holds the saved file and nothing else, so no helper file under another name was
      // left behind either.
      EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 1);
      // The file is loaded by its name alone, without loadText registering the folder first: after
      // a save the group can already find it.
      EXPECT_TRUE(water.getCfgFileManager()->load("default.hdx"));
      EXPECT_TRUE(lines.has("default.hdx loaded."));
      EXPECT_TRUE(lines.has("ProjectedGridVertex options entry found."));
      EXPECT_TRUE(lines.has("Perlin options entry found."));
      EXPECT_EQ(water.getComponents(), Hydrax::HYDRAX_COMPONENTS_ALL);
    });
  });
}

TEST_F(WaterCfgFileTest, NoComponentsWriteAnEmptyListAndNoGroupAndReadAsTheEmptyMask) {
  inScene([&](Ogre::SceneManager* manager) {
    withWater(manager, projectedGrid(), [&](Hydrax::Hydrax& water) {
      const std::string text = saved(water);
      // The list's line is written even when it is empty. Every group heading contains the word
      // "parameters", so its absence shows that no group was written.
      EXPECT_NE(text.find("#Components field\nComponents=\n\n#Rtt quality field(0x0 = Auto)\n"), std::string::npos);
      EXPECT_EQ(text.find("parameters"), std::string::npos);

      water.setComponents(Hydrax::HYDRAX_COMPONENT_SUN | Hydrax::HYDRAX_COMPONENT_FOAM);
      // The empty list clears the Sun and Foam set just before. As Sun is not listed, its strength
      // of 9 in the file is passed over and 1.75 stays.
      ASSERT_TRUE(loadText(water, versioned("Components=\n<float>SunStrength=9\n")));
      EXPECT_EQ(water.getComponents(), Hydrax::HYDRAX_COMPONENTS_NONE);
      EXPECT_EQ(water.getSunStrength(), 1.75f);
    });
  });
}

// What counts for reading a group is its name in the file's list, not the components the water
// ends up with after checking what each of them needs.
TEST_F(WaterCfgFileTest, TheComponentsListDecidesWhichGroupsAreReadAndMatchesNamesExactly) {
  inScene([&](Ogre::SceneManager* manager) {
    withWater(manager, projectedGrid(), [&](Hydrax::Hydrax& water) {
      // Caustics without depth: the water drops the component, its settings are applied anyway.
      ASSERT_TRUE(loadText(water, versioned("Components=Caustics\n<float>CausticsScale=4\n<float>CausticsPower=3\n"
                                            "<float>CausticsEnd=0.25\n")));
      EXPECT_EQ(water.getComponents(), Hydrax::HYDRAX_COMPONENTS_NONE);
      EXPECT_EQ(water.getCausticsScale(), 4);
      EXPECT_EQ(water.getCausticsPower(), 3);
      EXPECT_EQ(water.getCausticsEnd(), 0.25f);
      // God rays without their prerequisites: their settings are kept, and no rays are made.
      ASSERT_TRUE(loadText(water, versioned("Components=UnderwaterGodRays\n<int>GodRaysNumberOfRays=5\n"
                                            "<bool>GodRaysIntersections=true\n")));
      EXPECT_EQ(water.getComponents(), Hydrax::HYDRAX_COMPONENTS_NONE);
      EXPECT_EQ(water.getGodRaysManager()->getNumberOfRays(), 5);
      EXPECT_TRUE(water.getGodRaysManager()->isObjectIntersectionsEnabled());
      EXPECT_FALSE(water.getGodRaysManager()->isCreated());
      EXPECT_FALSE(manager->hasCamera("_Hydrax_GodRays_Projector_Camera"));

      // The list is split at the bars without trimming or folding case. " Foam" with its blank,
      // "foam" and the unknown "Sky" match nothing, so only Sun is left and the foam scale of 9 is
      // not read.
      ASSERT_TRUE(loadText(water, versioned("Components=Sun| Foam|foam|Sky\n<float>FoamScale=9\n")));
      EXPECT_EQ(water.getComponents(), Hydrax::HYDRAX_COMPONENT_SUN);
      EXPECT_EQ(water.getFoamScale(), 0.0075f);
      // A listed group without its settings and main settings that are missing or short.
      EXPECT_EQ(water.getSunStrength(), 0);
      // Settings missing from a listed group are not left alone: they read as zero and overwrite
      // what the water had.
      EXPECT_EQ(water.getSunColor(), Ogre::Vector3::ZERO);

      // The two limits are missing as well but come out as 1, not 0. The position has two of its
      // three parts, and the third reads as 0.
      ASSERT_TRUE(loadText(water, versioned("Components=Depth\n<vector3>Position=1x2\n")));
      EXPECT_EQ(water.getDepthLimit(), 1);
      EXPECT_EQ(water.getDistLimit(), 1);
      EXPECT_EQ(water.getWaterColor(), Ogre::Vector3::ZERO);
      EXPECT_EQ(water.getPosition(), Ogre::Vector3(1, 2, 0));
      // A part that is no number reads as 0 while its neighbours are kept, giving (4, 0, 6). The
      // last line has an exponent and no line end, and is still read.
      ASSERT_TRUE(loadText(water, versioned("<vector3>Position=4xabcx6\n<float>FullReflectionDistance=1.23457e+06")));
      EXPECT_EQ(water.getPosition(), Ogre::Vector3(4, 0, 6));
      EXPECT_EQ(water.getFullReflectionDistance(), 1234570.0f);

      water.setFullReflectionDistance(1234567);
      // Numbers are written with six significant digits, so 1234567 becomes 1.23457e+06 and would
      // load as 1234570.
      EXPECT_NE(saved(water).find("\n<float>FullReflectionDistance=1.23457e+06\n"), std::string::npos);
    });
  });
}

TEST_F(WaterCfgFileTest, AnotherVersionOrNoneAppliesNothingAndTrailingBlanksDoNotMatter) {
  inScene([&](Ogre::SceneManager* manager) {
    withWater(manager, projectedGrid(), [&](Hydrax::Hydrax& water) {
      const std::string settings = "Components=Sun\n<float>GlobalTransparency=0.5\n";
      // The version must match as a whole: 0.5 is not accepted for 0.5.5, and neither is a text
      // without a version. The settings that follow are valid, so their absence afterwards shows
      // that the refusal comes before anything is applied.
      for (const std::string& version : {std::string("HydraxVersion=0.5\n"), std::string()}) {
        HydraxLines lines;
        EXPECT_FALSE(loadText(water, version + settings));
        EXPECT_TRUE(lines.has("Config file version doesn't correspond with Hydrax version.")) << version;
        EXPECT_EQ(water.getGlobalTransparency(), 0.05f);
        EXPECT_EQ(water.getComponents(), Hydrax::HYDRAX_COMPONENTS_NONE);
      }
      EXPECT_TRUE(loadText(water, "HydraxVersion=0.5.5   \t\n" + settings));
      EXPECT_EQ(water.getGlobalTransparency(), 0.5f);

      HydraxLines lines;
      // A name the group does not know is an ordinary failure: false and a log line, with no
      // exception to catch.
      EXPECT_FALSE(water.getCfgFileManager()->load("absent.hdx"));
      EXPECT_TRUE(lines.has("CfgFileManager::_getCfgFile(...): absent.hdx doesn't found in Hydrax resource group."));
    });
  });
}

// The module and its noise have separate sections in the file. Each is looked up by the name of
// what the water holds now, so one can be refused while the other is read.
TEST_F(WaterCfgFileTest, AnotherModulesSectionIsRefusedAndItsNoiseStillRead) {
  inScene([&](Ogre::SceneManager* manager) {
    std::string text;
    withWater(manager, projectedGrid(), [&](Hydrax::Hydrax& water) {
      auto* noise = static_cast<Hydrax::Noise::Perlin*>(water.getModule()->getNoise());
      Hydrax::Noise::Perlin::Options options = noise->getOptions();
      // The 5 octaves mark this noise, so the second water shows whether it took them from the
      // file.
      options.Octaves = 5;
      noise->setOptions(options);
      text = saved(water);
    });
    RadialGrid::Options radial;
    // The radius of 42 marks the second water's own module, which the refused section must leave
    // as it is.
    radial.Radius = 42;
    withWater(manager,
              [&](Hydrax::Hydrax& water) {
                return new RadialGrid(&water, perlin(), MaterialManager::NM_VERTEX, radial);
              },
              [&](Hydrax::Hydrax& water) {
                HydraxLines lines;
                // A section for another module does not make the load fail: it still answers true,
                // and only the log tells.
                EXPECT_TRUE(loadText(water, text));
                EXPECT_TRUE(lines.has("Error (Module::loadCfg):\tRadialGridVertex options entry can not be found."));
                EXPECT_EQ(static_cast<RadialGrid*>(water.getModule())->getOptions().Radius, 42);
                EXPECT_EQ(static_cast<Hydrax::Noise::Perlin*>(water.getModule()->getNoise())->getOptions().Octaves, 5);
              });
    // Without a module the file has neither section, and a file's sections are passed over.
    withWater(manager, nullptr, [&](Hydrax::Hydrax& water) {
      // Without a module the text ends after the last render-target size, with one blank line.
      const std::string bare = saved(water);
      EXPECT_EQ(bare.find("Module"), std::string::npos);
      EXPECT_EQ(bare.find("Noise"), std::string::npos);
      const std::string last = "<size>Rtt_Quality_GPUNormalMap=0x0\n\n";
      EXPECT_EQ(bare.substr(bare.size() - last.size()), last);
      EXPECT_TRUE(loadText(water, text));
      // Loading only fills a module that is already there; it does not make one from the section's
      // name.
      EXPECT_EQ(water.getModule(), nullptr);
    });
  });
}

TEST_F(WaterCfgFileTest, SavesGoWhereTheyAreAskedOrNowhere) {
  inScene([&](Ogre::SceneManager* manager) {
    withWater(manager, projectedGrid(), [&](Hydrax::Hydrax& water) {
      Hydrax::CfgFileManager* file = water.getCfgFileManager();
      HydraxLines lines;
      // The missing folder is neither created nor logged; the result is the only sign.
      EXPECT_FALSE(file->save("water.hdx", dir + "/missing"));
      EXPECT_TRUE(lines.lines.empty());
      // A name must be a plain file name. One with a slash, a dot name or an empty one is refused
      // and logged, whatever folder it would have led to.
      for (const std::string name : {"../x", "a/b", ".", "..", ""}) {
        EXPECT_FALSE(file->save(name, dir)) << name;
        EXPECT_TRUE(lines.has("CfgFileManager: bad file name " + name)) << name;
      }
      // This is where "../x" would have landed, one level above the folder given.
      EXPECT_FALSE(std::filesystem::exists(top + "/x"));
      EXPECT_TRUE(std::filesystem::is_empty(dir));

      // A second save replaces the first whole.
      water.setGlobalTransparency(0.25f);
      saved(water);
      water.setPlanesError(3);
      const std::string second = saved(water);
      EXPECT_EQ(readFile(dir + "/water.hdx"), second);
      EXPECT_NE(second.find("<float>PlanesError=3\n"), std::string::npos);

      // A file that cannot be written leaves the old one and no temporary: here the name is a
      // folder, which the rename cannot replace.
      std::filesystem::create_directory(dir + "/taken");
      EXPECT_FALSE(file->save("taken", dir));
      EXPECT_TRUE(std::filesystem::is_directory(dir + "/taken"));
      // The two entries are water.hdx from the saves above and the folder itself; a temporary left
      // behind would be a third.
      EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 2);

      // A folder that takes no new file; permissions bind everyone but the super-user, for whom
      // the process file system stands in.
      const std::string readOnly = geteuid() == 0 ? std::string("/proc") : dir + "/read_only";
      if (geteuid() != 0) {
        std::filesystem::create_directory(readOnly);
        // Mode 0555 allows listing and entering the folder but not adding files to it.
        chmod(readOnly.c_str(), 0555);
      }
      EXPECT_FALSE(file->save("water.hdx", readOnly));
      EXPECT_FALSE(std::filesystem::exists(readOnly + "/water.hdx"));
      if (geteuid() != 0) {
        // Only the test's own folder can be expected to be empty; /proc has entries of its own.
        EXPECT_TRUE(std::filesystem::is_empty(readOnly));
        chmod(readOnly.c_str(), 0755);
      }

      // No folder: the root's, the path joined as given.
      const std::string name = "w11_cfg_" + std::to_string(getpid()) + ".hdx";
      // An empty folder and a slash give "/" plus the name, so the outcome depends on who runs the
      // test: with write access to the root the save works, and otherwise it must fail. The
      // process id in the name keeps parallel runs apart.
      if (access("/", W_OK) == 0) {
        EXPECT_TRUE(file->save(name, ""));
        EXPECT_EQ(readFile("/" + name), second);
        EXPECT_TRUE(file->load(name));
        // The file and its location lie outside the test's folder, where neither inScene nor
        // TearDown would remove them.
        std::filesystem::remove("/" + name);
        Ogre::ResourceGroupManager::getSingleton().removeResourceLocation("/", "Hydrax");
      } else {
        EXPECT_FALSE(file->save(name, ""));
      }
    });
  });
}

TEST_F(WaterCfgFileTest, SizesOutOfRangeReadAsAutomaticAndBoundedCountsKeepTheirOwnersBounds) {
  inScene([&](Ogre::SceneManager* manager) {
    withWater(manager, projectedGrid(), [&](Hydrax::Hydrax& water) {
      HydraxLines lines;
      // Loading succeeds despite the bad values: each is replaced on its own and the rest of the
      // file is still applied.
      ASSERT_TRUE(loadText(water, versioned("<size>Rtt_Quality_Reflection=100000x5\n<size>Rtt_Quality_Depth=-1x64\n"
                                            "<size>Rtt_Quality_Refraction=16384x16384\nModule=ProjectedGridVertex\n"
                                            "<int>PG_Complexity=-3\nComponents=UnderwaterGodRays\n"
                                            "<int>GodRaysNumberOfRays=0\n")));
      const RttManager* rtt = water.getRttManager();
      // One bad side drops the whole size to 0x0, which the file's own heading explains as
      // automatic: -1x64 does not keep its 64. A size of 16384 on both sides is still accepted.
      EXPECT_EQ(rtt->getOptions(RttManager::RTT_REFLECTION).TextureSize, Hydrax::Size(0, 0));
      EXPECT_EQ(rtt->getOptions(RttManager::RTT_DEPTH).TextureSize, Hydrax::Size(0, 0));
      EXPECT_EQ(rtt->getOptions(RttManager::RTT_REFRACTION).TextureSize, Hydrax::Size(16384, 16384));
      EXPECT_TRUE(lines.has("CfgFileManager: Rtt_Quality_Reflection 100000x5 out of range, 0x0 used"));
      EXPECT_TRUE(lines.has("CfgFileManager: Rtt_Quality_Depth -1x64 out of range, 0x0 used"));
      // Here the grid itself sets the bound, raising -3 to 2 and logging it under its own name.
      // The number of rays is bounded in the same way by its manager.
      EXPECT_EQ(static_cast<ProjectedGrid*>(water.getModule())->getOptions().Complexity, 2);
      EXPECT_TRUE(lines.has("ProjectedGrid Complexity -3 used as 2."));
      // The rays' object is built with the one ray: twelve vertices.
      Hydrax::GodRaysManager* rays = water.getGodRaysManager();
      EXPECT_EQ(rays->getNumberOfRays(), 1);
      EXPECT_TRUE(lines.has("GodRaysManager: number of rays 0 out of range, 1 used"));
      // Loading only stored the number, so the rays have to be created here before their geometry
      // can be counted.
      rays->create(water.getComponents());
      ASSERT_TRUE(rays->isCreated());
      EXPECT_EQ(rays->getManualObject()->getSection(0)->getRenderOperation()->vertexData->vertexCount, 12u);
    });
  });
}

TEST_F(WaterCfgFileTest, AFileCutInTheMiddleOfALineLoadsWhatItHolds) {
  inScene([&](Ogre::SceneManager* manager) {
    withWater(manager, projectedGrid(), [&](Hydrax::Hydrax& water) {
      water.setGlobalTransparency(0.25f);
      water.setNormalDistortion(0.125f);
      const std::string text = saved(water);
      // The cut falls right after "0.1", inside the written value 0.125, so the file ends in the
      // middle of a number.
      const size_t cut = text.find("<float>NormalDistortion=0.1") + std::string("<float>NormalDistortion=0.1").size();
      // The values are changed after the save; otherwise a load that did nothing would pass, as
      // the water would still hold what it had saved.
      water.setGlobalTransparency(1);
      water.setNormalDistortion(1);
      water.setWaterColor(Ogre::Vector3(1, 1, 1));
      ASSERT_TRUE(loadText(water, text.substr(0, cut)));
      EXPECT_EQ(water.getGlobalTransparency(), 0.25f);
      // What is left of the cut number is read as a number of its own, 0.1. The line before it is
      // whole and gives 0.25.
      EXPECT_EQ(water.getNormalDistortion(), 0.1f);
      // The water colour stood after the cut, so it reads as missing and becomes zero in place of
      // the (1, 1, 1) set above.
      EXPECT_EQ(water.getWaterColor(), Ogre::Vector3::ZERO);
    });
  });
}

// Every setting away from its default, then saved by one water and loaded by a fresh one.
class WaterCfgRoundTripTest : public WaterCfgFileTest {
 protected:
  void setEverything(Hydrax::Hydrax& water) {
    // The components come first because a group is written only for a component that is on;
    // without this, the sun, foam and other group settings below would not reach the file.
    water.setComponents(Hydrax::HYDRAX_COMPONENTS_ALL);
    water.setPosition(Ogre::Vector3(1.5f, -2.25f, 3));
    water.setPlanesError(0.5f);
    // This is the one value with more than six significant digits. It is written as 123457, which
    // expectEverything looks for.
    water.setFullReflectionDistance(123456.7f);
    water.setGlobalTransparency(0.125f);
    water.setNormalDistortion(0.0625f);
    water.setWaterColor(Ogre::Vector3(0.25f, 0.5f, 0.75f));
    water.setSunPosition(Ogre::Vector3(-10, 20, 30.5f));
    water.setSunStrength(2.5f);
    water.setSunArea(75);
    water.setSunColor(Ogre::Vector3(0.5f, 0.25f, 1));
    water.setFoamMaxDistance(1000);
    water.setFoamScale(0.5f);
    water.setFoamStart(0.25f);
    water.setFoamTransparency(0.75f);
    water.setDepthLimit(12);
    water.setDistLimit(34);
    water.setSmoothPower(5);
    water.setCausticsScale(2);
    water.setCausticsPower(3);
    water.setCausticsEnd(0.125f);
    water._setGodRaysExposure(Ogre::Vector3(1, 2.5f, 3.25f));
    water._setGodRaysIntensity(0.25f);
    Hydrax::GodRaysManager* rays = water.getGodRaysManager();
    rays->setSimulationSpeed(2);
    rays->setNumberOfRays(50);
    rays->setRaysSize(0.0625f);
    rays->setObjectIntersectionsEnabled(true);
    int side = 64;
    for (RttManager::RttType type : kSavedTargets) {
      // Each target gets a size of its own, from 64x32 for the first to 1024x512 for the fifth, so
      // swapped targets show. The unequal sides show a swap of width and height.
      water.getRttManager()->setTextureSize(type, Hydrax::Size(side, side / 2));
      side *= 2;
    }
  }
  // Mirrors setEverything line by line and compares exactly, without tolerance, so a value added
  // to one must be added to the other and must survive being written with six digits.
  void expectEverything(Hydrax::Hydrax& water) {
    EXPECT_EQ(water.getComponents(), Hydrax::HYDRAX_COMPONENTS_ALL);
    EXPECT_EQ(water.getPosition(), Ogre::Vector3(1.5f, -2.25f, 3));
    EXPECT_EQ(water.getPlanesError(), 0.5f);
    EXPECT_EQ(water.getFullReflectionDistance(), 123457.0f);
    EXPECT_EQ(water.getGlobalTransparency(), 0.125f);
    EXPECT_EQ(water.getNormalDistortion(), 0.0625f);
    EXPECT_EQ(water.getWaterColor(), Ogre::Vector3(0.25f, 0.5f, 0.75f));
    EXPECT_EQ(water.getSunPosition(), Ogre::Vector3(-10, 20, 30.5f));
    EXPECT_EQ(water.getSunStrength(), 2.5f);
    EXPECT_EQ(water.getSunArea(), 75);
    EXPECT_EQ(water.getSunColor(), Ogre::Vector3(0.5f, 0.25f, 1));
    EXPECT_EQ(water.getFoamMaxDistance(), 1000);
    EXPECT_EQ(water.getFoamScale(), 0.5f);
    EXPECT_EQ(water.getFoamStart(), 0.25f);
    EXPECT_EQ(water.getFoamTransparency(), 0.75f);
    EXPECT_EQ(water.getDepthLimit(), 12);
    EXPECT_EQ(water.getDistLimit(), 34);
    EXPECT_EQ(water.getSmoothPower(), 5);
    EXPECT_EQ(water.getCausticsScale(), 2);
    EXPECT_EQ(water.getCausticsPower(), 3);
    EXPECT_EQ(water.getCausticsEnd(), 0.125f);
    EXPECT_EQ(water.getGodRaysExposure(), Ogre::Vector3(1, 2.5f, 3.25f));
    EXPECT_EQ(water.getGodRaysIntensity(), 0.25f);
    const Hydrax::GodRaysManager* rays = water.getGodRaysManager();
    EXPECT_EQ(rays->getSimulationSpeed(), 2);
    EXPECT_EQ(rays->getNumberOfRays(), 50);
    EXPECT_EQ(rays->getRaysSize(), 0.0625f);
    // Switched through the manager, which builds no rays before the water does.
    EXPECT_TRUE(rays->isObjectIntersectionsEnabled());
    EXPECT_FALSE(rays->isCreated());
    int side = 64;
    for (RttManager::RttType type : kSavedTargets) {
      EXPECT_EQ(water.getRttManager()->getOptions(type).TextureSize, Hydrax::Size(side, side / 2)) << type;
      side *= 2;
    }
  }
  // Saves with the first module, loads into a water with the second, then checks.
  void roundTrip(const ModuleMaker& changed, const ModuleMaker& fresh,
                 const std::function<void(Hydrax::Hydrax&)>& expectModule) {
    // The two waters live one after the other in one scene. The first is gone before the second
    // loads, so a changed value can reach the second only through the file.
    inScene([&](Ogre::SceneManager* manager) {
      withWater(manager, changed, [&](Hydrax::Hydrax& water) {
        setEverything(water);
        saved(water);
      });
      // The fresh module must be of the same kind as the saved one, or its section would be
      // refused and the options left at their defaults.
      withWater(manager, fresh, [&](Hydrax::Hydrax& water) {
        EXPECT_TRUE(water.getCfgFileManager()->load("water.hdx"));
        expectEverything(water);
        expectModule(water);
      });
    });
  }
};

TEST_F(WaterCfgRoundTripTest, TheProjectedGridWithPerlinNoise) {
  // The options are passed by position; the checks below name them in the same order, from
  // Complexity to ChoppyStrength.
  const ProjectedGrid::Options grid(100, 2.5f, 7, true, true, false, 0.125f);
  const Hydrax::Noise::Perlin::Options noise(5, 0.25f, 0.5f, 2.5f, 0.75f, 3, Ogre::Vector3(0.25f, 20, 1000));
  roundTrip(
      [&](Hydrax::Hydrax& water) {
        return new ProjectedGrid(&water, new Hydrax::Noise::Perlin(noise), waterPlane(), MaterialManager::NM_VERTEX,
                                 grid);
      },
      projectedGrid(),
      [&](Hydrax::Hydrax& water) {
        // The casts are unchecked, so they must name the very module and noise types that the
        // makers above build.
        const ProjectedGrid::Options& o = static_cast<ProjectedGrid*>(water.getModule())->getOptions();
        EXPECT_EQ(o.Complexity, 100);
        EXPECT_EQ(o.Strength, 2.5f);
        EXPECT_EQ(o.Elevation, 7);
        EXPECT_TRUE(o.Smooth);
        EXPECT_TRUE(o.ForceRecalculateGeometry);
        EXPECT_FALSE(o.ChoppyWaves);
        EXPECT_EQ(o.ChoppyStrength, 0.125f);
        const Hydrax::Noise::Perlin::Options& n =
            static_cast<Hydrax::Noise::Perlin*>(water.getModule()->getNoise())->getOptions();
        EXPECT_EQ(n.Octaves, 5);
        EXPECT_EQ(n.Scale, 0.25f);
        EXPECT_EQ(n.Falloff, 0.5f);
        EXPECT_EQ(n.Animspeed, 2.5f);
        EXPECT_EQ(n.Timemulti, 0.75f);
        EXPECT_EQ(n.GPU_Strength, 3);
        EXPECT_EQ(n.GPU_LODParameters, Ogre::Vector3(0.25f, 20, 1000));
      });
}

TEST_F(WaterCfgRoundTripTest, TheSimpleGridWithTheFftNoise) {
  // The mesh size has unequal sides, so width and height read in the wrong order would show.
  const SimpleGrid::Options grid(64, Hydrax::Size(300, 200), 4.5f, true, false, 0.25f);
  // The wind direction has a negative part, so the sign must come through the file as well.
  const Hydrax::Noise::FFT::Options noise(64, 16, 0.5f, Ogre::Vector2(-1, 2), 1.5f, 4, 2.5f);
  roundTrip(
      [&](Hydrax::Hydrax& water) {
        return new SimpleGrid(&water, new Hydrax::Noise::FFT(noise), MaterialManager::NM_VERTEX, grid);
      },
      [&](Hydrax::Hydrax& water) { return new SimpleGrid(&water, fft(), MaterialManager::NM_VERTEX); },
      [&](Hydrax::Hydrax& water) {
        const SimpleGrid::Options& o = static_cast<SimpleGrid*>(water.getModule())->getOptions();
        EXPECT_EQ(o.Complexity, 64);
        EXPECT_EQ(o.MeshSize, Hydrax::Size(300, 200));
        EXPECT_EQ(o.Strength, 4.5f);
        EXPECT_TRUE(o.Smooth);
        EXPECT_FALSE(o.ChoppyWaves);
        EXPECT_EQ(o.ChoppyStrength, 0.25f);
        const Hydrax::Noise::FFT::Options& n =
            static_cast<Hydrax::Noise::FFT*>(water.getModule()->getNoise())->getOptions();
        EXPECT_EQ(n.Resolution, 64);
        EXPECT_EQ(n.PhysicalResolution, 16);
        EXPECT_EQ(n.Scale, 0.5f);
        EXPECT_EQ(n.WindDirection, Ogre::Vector2(-1, 2));
        EXPECT_EQ(n.AnimationSpeed, 1.5f);
        EXPECT_EQ(n.KwPower, 4);
        EXPECT_EQ(n.Amplitude, 2.5f);
      });
}

TEST_F(WaterCfgRoundTripTest, TheRadialGridWithTheRealNoise) {
  const RadialGrid::Options grid(100, 50, 250, true, false, 1.25f, 0.0005f, 0.25f, 0.5f, 12.5f);
  roundTrip(
      [&](Hydrax::Hydrax& water) {
        auto* noise = new Hydrax::Noise::Real();
        // The Real noise keeps its Perlin settings in a Perlin noise inside it, so they are set
        // there and also read back from there.
        noise->getPerlinNoise()->setOptions(
            Hydrax::Noise::Perlin::Options(6, 0.125f, 0.25f, 0.5f, 2, 1.5f, Ogre::Vector3(1, 2, 3)));
        return new RadialGrid(&water, noise, MaterialManager::NM_VERTEX, grid);
      },
      [&](Hydrax::Hydrax& water) { return new RadialGrid(&water, real(), MaterialManager::NM_VERTEX); },
      [&](Hydrax::Hydrax& water) {
        const RadialGrid::Options& o = static_cast<RadialGrid*>(water.getModule())->getOptions();
        EXPECT_EQ(o.Steps, 100);
        EXPECT_EQ(o.Circles, 50);
        EXPECT_EQ(o.Radius, 250);
        EXPECT_TRUE(o.Smooth);
        EXPECT_FALSE(o.ChoppyWaves);
        EXPECT_EQ(o.ChoppyStrength, 1.25f);
        // The smallest number of the round trips: 0.0005 has to come back exactly and not rounded
        // to zero.
        EXPECT_EQ(o.StepSizeCube, 0.0005f);
        EXPECT_EQ(o.StepSizeFive, 0.25f);
        EXPECT_EQ(o.StepSizeLin, 0.5f);
        EXPECT_EQ(o.Strength, 12.5f);
        const Hydrax::Noise::Perlin::Options& n =
            static_cast<Hydrax::Noise::Real*>(water.getModule()->getNoise())->getPerlinNoise()->getOptions();
        EXPECT_EQ(n.Octaves, 6);
        EXPECT_EQ(n.Scale, 0.125f);
        EXPECT_EQ(n.Falloff, 0.25f);
        EXPECT_EQ(n.Animspeed, 0.5f);
        EXPECT_EQ(n.Timemulti, 2);
        EXPECT_EQ(n.GPU_Strength, 1.5f);
        EXPECT_EQ(n.GPU_LODParameters, Ogre::Vector3(1, 2, 3));
      });
}

}  // namespace
