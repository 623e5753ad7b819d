// The module and noise bases: the noise switch in every state and normal mode, the base answers,
// the simple grid's names and vertex types, the configuration entries and the GPU resource steps.
#include "Module.h"

#include <memory>

#include "GPUNormalMapManager.h"
#include "Noise.h"
#include "WaterTestSupport.h"

namespace {

using Hydrax::MaterialManager;

// A noise that counts what the module asks of it.
class CountingNoise : public Hydrax::Noise::Noise {
 public:
  // The counter belongs to the test and must outlive the noise, which writes to it while being
  // destroyed. The name Counting reappears in the expected log lines and configuration entries.
  CountingNoise(bool gpuSupported, int* deaths = nullptr) : Noise("Counting", gpuSupported), deaths(deaths) {}
  ~CountingNoise() override {
    if (deaths) ++*deaths;
  }
  // Counts, then calls the base, so isCreated still changes as it does for a real noise.
  void create() override {
    creates++;
    Noise::create();
  }
  void remove() override {
    removes++;
    Noise::remove();
  }
  // Counts requests, not successes: a noise without GPU support adds one here and still returns
  // false.
  bool createGPUNormalMapResources(Hydrax::GPUNormalMapManager* manager) override {
    gpuCreates++;
    return Noise::createGPUNormalMapResources(manager);
  }
  // Also counts the releases that the base makes on its own while creating resources again.
  void removeGPUNormalMapResources(Hydrax::GPUNormalMapManager* manager) override {
    gpuRemoves++;
    Noise::removeGPUNormalMapResources(manager);
  }
  void update(const float& dt) override {
    updates++;
    lastDt = dt;
  }
  float getValue(const float&, const float&) override { return 0; }

  int* deaths;
  int creates = 0, removes = 0, gpuCreates = 0, gpuRemoves = 0, updates = 0;
  float lastDt = 0;
};

// A module of the base's behaviour only, named as the simple grid names itself.
class TestModule : public Hydrax::Module::Module {
 public:
  // Takes its name and vertex type from the mode, so one constructor covers both helper functions.
  // The size and strength are arbitrary, but the size is checked again in the base answers test.
  TestModule(Hydrax::Noise::Noise* noise, MaterialManager::NormalMode mode)
      : Module("SimpleGrid" + Hydrax::Module::_SG_getNormalModeString(mode), noise,
               Hydrax::Mesh::Options(64, Hydrax::Size(100, 80), 2.5f, Hydrax::Module::_SG_getVertexTypeFromNormalMode(mode)),
               mode) {}
};

using WaterModuleTest = WaterTest;

// Each row builds a module around an old noise, hands it a new one and checks what the new one was
// asked to do, who was deleted and what was logged.
TEST_F(WaterModuleTest, SetNoiseInEveryStateAndNormalMode) {
  struct Row {
    bool moduleCreated;
    MaterialManager::NormalMode mode;
    bool deleteOld;
    bool newAlreadyCreated;
    // The values above set up the case; those below are the expected results.
    bool newSupportsGpu;
    // What the new noise sees.
    int creates, gpuCreates, gpuRemoves;
    bool refusedLine;
  };
  // The first three rows show that an uncreated module only asks for a release, whatever its mode.
  // The next three are created modules outside NM_RTT, and the last three create GPU resources,
  // ending with a noise that refuses.
  const Row rows[] = {
      {false, MaterialManager::NM_TEXTURE, true, false, true, 0, 0, 1, false},
      {false, MaterialManager::NM_VERTEX, false, false, true, 0, 0, 1, false},
      {false, MaterialManager::NM_RTT, true, false, true, 0, 0, 1, false},
      {true, MaterialManager::NM_TEXTURE, true, false, true, 1, 0, 1, false},
      {true, MaterialManager::NM_VERTEX, false, false, true, 1, 0, 1, false},
      {true, MaterialManager::NM_VERTEX, true, true, true, 0, 0, 1, false},
      {true, MaterialManager::NM_RTT, true, false, true, 1, 1, 0, false},
      {true, MaterialManager::NM_RTT, false, true, true, 0, 1, 0, false},
      {true, MaterialManager::NM_RTT, true, false, false, 1, 1, 0, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "created " << row.moduleCreated << " mode " << row.mode << " delete "
                                    << row.deleteOld << " new created " << row.newAlreadyCreated);
    // Log lines of an earlier row would otherwise satisfy this row's check.
    lines.clear();
    int oldDeaths = 0, newDeaths = 0;
    // Raw pointers, because the module takes ownership of the noise it holds.
    auto* old = new CountingNoise(true, &oldDeaths);
    auto* noise = new CountingNoise(row.newSupportsGpu, &newDeaths);
    if (row.newAlreadyCreated) noise->create();
    // A noise that arrives created has already counted one create by the test itself, which is
    // subtracted below.
    const int createsBefore = noise->creates;
    Hydrax::GPUNormalMapManager manager(nullptr);
    {
      // The inner scope destroys the module before the death counts are read at the end of the
      // row.
      TestModule module(old, row.mode);
      if (row.moduleCreated) module.create();
      module.setNoise(noise, &manager, row.deleteOld);
      EXPECT_EQ(module.getNoise(), noise);
      EXPECT_EQ(oldDeaths, row.deleteOld ? 1 : 0);
      EXPECT_EQ(noise->creates - createsBefore, row.creates);
      EXPECT_EQ(noise->gpuCreates, row.gpuCreates);
      EXPECT_EQ(noise->gpuRemoves, row.gpuRemoves);
      // The new noise ends up created if the module was, or if it came that way: an uncreated
      // module leaves it as it was.
      EXPECT_EQ(noise->isCreated(), row.moduleCreated || row.newAlreadyCreated);
      // Asking is not enough: in the last row gpuCreates is 1, yet no resources exist.
      EXPECT_EQ(noise->areGPUNormalMapResourcesCreated(), row.gpuCreates == 1 && row.newSupportsGpu);
      // Checks both ways, so the line must also be absent wherever the noise was not asked or did
      // not refuse.
      EXPECT_EQ(logged("[Hydrax] Counting doesn't support GPU Normal map generation"), row.refusedLine);
    }
    // The module deletes the noise it holds with itself; a kept old noise is the caller's.
    EXPECT_EQ(newDeaths, 1);
    if (!row.deleteOld) {
      EXPECT_EQ(oldDeaths, 0);
      delete old;
    }
  }
}

// The first call meets a null old noise, the second the very noise it passes, both with deletion
// requested. The count is read while the module lives, so its own final delete does not show.
TEST_F(WaterModuleTest, SetNoiseWithoutAnOldNoiseOrWithTheHeldOneDeletesNothing) {
  int deaths = 0;
  auto* noise = new CountingNoise(true, &deaths);
  TestModule module(nullptr, MaterialManager::NM_VERTEX);
  module.setNoise(noise, nullptr, true);
  module.setNoise(noise, nullptr, true);
  EXPECT_EQ(deaths, 0);
  EXPECT_EQ(module.getNoise(), noise);
}

// Follows one noise through the module's whole life. Each call must reach it exactly once, and
// remove must not delete it.
TEST_F(WaterModuleTest, LifeCycleReachesTheNoise) {
  int deaths = 0;
  auto* noise = new CountingNoise(true, &deaths);
  {
    TestModule module(noise, MaterialManager::NM_VERTEX);
    EXPECT_FALSE(module.isCreated());
    module.create();
    EXPECT_TRUE(module.isCreated());
    // The base ignores the camera, so null will do. The step 0.25 is exact in binary and can be
    // compared for equality below.
    module.update(0.25f, nullptr);
    module.remove();
    EXPECT_FALSE(module.isCreated());
    EXPECT_EQ(noise->creates, 1);
    EXPECT_EQ(noise->updates, 1);
    EXPECT_EQ(noise->lastDt, 0.25f);
    EXPECT_EQ(noise->removes, 1);
    EXPECT_EQ(deaths, 0);
  }
  // A removed module still deletes its noise.
  EXPECT_EQ(deaths, 1);
}

TEST_F(WaterModuleTest, BaseAnswersAndTheSimpleGridsNamesAndVertexTypes) {
  struct Row {
    MaterialManager::NormalMode mode;
    const char* suffix;
    int vertexType;
  };
  // NM_TEXTURE and NM_RTT share a suffix and a vertex type; only NM_VERTEX puts normals into the
  // vertices.
  const Row rows[] = {{MaterialManager::NM_TEXTURE, "Rtt", 3}, {MaterialManager::NM_VERTEX, "Vertex", 1},
                      {MaterialManager::NM_RTT, "Rtt", 3}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.mode);
    EXPECT_EQ(Hydrax::Module::_SG_getNormalModeString(row.mode), row.suffix);
    EXPECT_EQ(Hydrax::Module::_SG_getVertexTypeFromNormalMode(row.mode), row.vertexType);
    // A module without a noise is valid, and these answers do not depend on one.
    TestModule module(nullptr, row.mode);
    EXPECT_EQ(module.getName(), std::string("SimpleGrid") + row.suffix);
    EXPECT_EQ(module.getNormalMode(), row.mode);
    EXPECT_EQ(module.getMeshOptions().VertexType, row.vertexType);
    EXPECT_EQ(module.getMeshOptions().Size, Hydrax::Size(100, 80));
    EXPECT_EQ(module.getHeigth(Ogre::Vector2(3, 4)), -1);
    // The base never touches the mesh it is given, so null is enough to see its answer.
    EXPECT_FALSE(module._createGeometry(nullptr));
  }
}

// Writes an entry, reads it back with a second module of the same name, then tries another
// module's entry and an empty file.
TEST_F(WaterModuleTest, ModuleEntryMatchesOnlyTheExactName) {
  TestModule vertex(nullptr, MaterialManager::NM_VERTEX);
  std::string text;
  vertex.saveCfg(text);
  EXPECT_EQ(text, "#Module options\nModule=SimpleGridVertex\n\n");

  Ogre::ConfigFile own = parse(text);
  TestModule fresh(nullptr, MaterialManager::NM_VERTEX);
  EXPECT_TRUE(fresh.loadCfg(own));
  // Compares the whole log, which also shows that saving wrote no line of its own.
  EXPECT_EQ(lines, std::vector<std::string>{"[Hydrax] SimpleGridVertex options entry found."});

  lines.clear();
  // This module is named SimpleGridRtt, so its entry is well formed but belongs to another module.
  TestModule rtt(nullptr, MaterialManager::NM_RTT);
  std::string other;
  rtt.saveCfg(other);
  Ogre::ConfigFile rttFile = parse(other);
  EXPECT_FALSE(vertex.loadCfg(rttFile));
  Ogre::ConfigFile empty = parse("");
  EXPECT_FALSE(vertex.loadCfg(empty));
  const std::string error = "[Hydrax] Error (Module::loadCfg):\tSimpleGridVertex options entry can not be found.";
  // The wrong name and the missing entry log the same error, once each.
  EXPECT_EQ(lines, (std::vector<std::string>{error, error}));
}

TEST_F(WaterModuleTest, NoiseEntryMatchesOnlyTheExactName) {
  CountingNoise noise(true);
  std::string text;
  noise.saveCfg(text);
  EXPECT_EQ(text, "#Noise options\nNoise=Counting\n\n");
  // The second file differs from the noise's name only in the case of its first letter, which is
  // enough to be refused.
  Ogre::ConfigFile own = parse(text), other = parse("Noise=counting\n");
  EXPECT_TRUE(noise.loadCfg(own));
  EXPECT_FALSE(noise.loadCfg(other));
  EXPECT_EQ(lines, (std::vector<std::string>{"[Hydrax] Counting options entry found.",
                                             "[Hydrax] Error (Noise::loadCfg):\tCounting options entry can not be found."}));
}

// Walks the noise's resource flag and the manager's created state through refusal, creation,
// repeated creation, release and a release with nothing held.
TEST_F(WaterModuleTest, GpuResourceStepsOfTheNoiseBase) {
  Hydrax::GPUNormalMapManager manager(nullptr);
  CountingNoise unsupported(false);
  EXPECT_FALSE(unsupported.createGPUNormalMapResources(&manager));
  EXPECT_FALSE(unsupported.areGPUNormalMapResourcesCreated());

  CountingNoise noise(true);
  // The manager is created by hand to play the part of one still filled by another noise.
  manager.create();
  EXPECT_TRUE(noise.createGPUNormalMapResources(&manager));
  EXPECT_TRUE(noise.areGPUNormalMapResourcesCreated());
  // The manager was emptied of an earlier noise's resources.
  EXPECT_FALSE(manager.isCreated());
  // This noise held nothing yet, so the manager was emptied without a release through the noise.
  EXPECT_EQ(noise.gpuRemoves, 0);

  // Resources that exist are released first, and the creation still succeeds.
  manager.create();
  EXPECT_TRUE(noise.createGPUNormalMapResources(&manager));
  EXPECT_EQ(noise.gpuRemoves, 1);
  EXPECT_TRUE(noise.areGPUNormalMapResourcesCreated());

  manager.create();
  // One release clears both the noise's flag and the manager.
  noise.removeGPUNormalMapResources(&manager);
  EXPECT_FALSE(noise.areGPUNormalMapResourcesCreated());
  EXPECT_FALSE(manager.isCreated());
  // Nothing to release: the manager is left alone.
  manager.create();
  noise.removeGPUNormalMapResources(&manager);
  // One noise has already released its resources and the other never had any. Neither may empty a
  // manager that another noise could be using.
  unsupported.removeGPUNormalMapResources(&manager);
  EXPECT_TRUE(manager.isCreated());
  manager.remove();
}

}  // namespace
