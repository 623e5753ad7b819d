// The water's normal map drawn on the GPU from the FFT and Perlin heights, on a simple grid seen
// at a slant: the height textures after an update, the map over flat, ramped and real heights,
// option changes, programs that do not compile, a noise without normal maps, and what removing
// the water leaves in OGRE's managers.
#include <OgreHardwarePixelBuffer.h>
#include <OgreHighLevelGpuProgramManager.h>
#include <OgreMaterialManager.h>
#include <OgrePass.h>
#include <OgreRenderTexture.h>
#include <OgreTechnique.h>
#include <OgreTextureManager.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "FFT.h"
#include "NormalMapResources.h"
#include "OgreBridge.h"
#include "Perlin.h"
#include "Real.h"
#include "SimpleGrid.h"
#include "water_fixture.h"

namespace {

using Hydrax::MaterialManager;
using Hydrax::RttManager;
using Hydrax::Module::SimpleGrid;
using Hydrax::Noise::FFT;
using Hydrax::Noise::Perlin;
using namespace water_test;

// A noise of the tables: an FFT grid of the given side, or (side 0) the Perlin noise of eight
// octaves; with a GPU strength that shows its waves plainly (the Perlin packs' values span a small
// part of the 16-bit range).
struct Kind {
  // Names the case in failure traces and ends the file names of the saved pictures, so two kinds
  // with the same label would overwrite each other's pictures.
  const char* label;
  // Texels along one side of the FFT grid. Zero marks the Perlin noise and is not a size, so code
  // that needs the width of a height texture has to ask side().
  int resolution;
  // The GPU strength for the test over real heights; makeNoise does not read it and takes its
  // strength from GpuOptions instead.
  float relief;
  bool perlin() const { return resolution == 0; }
  int side() const { return perlin() ? Perlin::kPackSide : resolution; }
};
// The order matters: the removal test picks entries 0 and 2 by index to switch between an FFT and
// the Perlin noise, so a new kind belongs at the end.
const Kind kKinds[] = {{"FFT 64", 64, 30}, {"FFT 128", 128, 30}, {"Perlin", 0, 100}};

// Shader settings that both noises share, kept apart from Kind so that one test can change them
// for the whole table. The third part of lod governs the fade with distance; the ramp test sets it
// to 1e30 to keep the relief at full strength.
struct GpuOptions {
  float strength = 2;
  Ogre::Vector3 lod = Ogre::Vector3(0.5f, 50, 150000);
};

// The two Options types are unrelated, hence the two branches that set the same fields. The seed
// is fixed so that it brings no variation between runs. The caller hands the returned pointer on
// to a grid and does not delete it.
Hydrax::Noise::Noise* makeNoise(const Kind& kind, const GpuOptions& gpu = GpuOptions()) {
  if (!kind.perlin()) {
    FFT::Options options;
    options.Resolution = kind.resolution;
    options.GPU_Strength = gpu.strength;
    options.GPU_LODParameters = gpu.lod;
    auto* noise = new FFT(options);
    noise->setSeed(7);
    return noise;
  }
  Perlin::Options options;
  options.GPU_Strength = gpu.strength;
  options.GPU_LODParameters = gpu.lod;
  auto* noise = new Perlin(options);
  noise->setSeed(7);
  return noise;
}

// Reads the texture into a tightly packed array, row by row, so texel (u, v) is at v * width + u.
// The box has the 16-bit format that the height textures are expected to have, so the values
// compare exactly with expectedTexels.
std::vector<uint16_t> texels(const Ogre::TexturePtr& texture) {
  std::vector<uint16_t> read(static_cast<size_t>(texture->getWidth()) * texture->getHeight());
  Ogre::PixelBox box(texture->getWidth(), texture->getHeight(), 1, Ogre::PF_L16, read.data());
  texture->getBuffer()->blitToMemory(box);
  return read;
}

// What the noise's refresh writes into texture `index`, computed here from the noise's own data.
std::vector<uint16_t> expectedTexels(Hydrax::Noise::Noise* noise, int index) {
  // The comparison with the texture is exact, so the rounding here has to be that of the refresh:
  // the FFT product is cut off, not rounded, and a height of 0.5 gives 32767.5 and then 32767. The
  // step through int gives a product just above 65535 a defined result, since it then wraps to 16
  // bits.
  std::vector<uint16_t> expected;
  if (auto* fft = dynamic_cast<FFT*>(noise)) {
    for (float h : fft->_getHeights()) expected.push_back(static_cast<uint16_t>(static_cast<int>(h * 65535)));
    return expected;
  }
  // Whatever is not an FFT is taken for a Perlin noise without a check, so another noise type must
  // not be passed in. The index selects one of its two packs.
  const int32_t* pack = static_cast<Perlin*>(noise)->_getPackedNoise(index);
  for (int k = 0; k < Perlin::kPackSamples; k++) {
    // The pack holds signed values about zero, moved here so that 0 becomes the middle value
    // 32768. The clamp keeps large waves at the ends of the range: 40000 gives 72768 and is stored
    // as 65535, where a bare cast would wrap to 7232.
    expected.push_back(static_cast<uint16_t>(std::min(65535, std::max(0, pack[k] + 32768))));
  }
  return expected;
}

// One texel of the normal map. The tests read it as 0.5 - 0.5 * n for a unit normal n, so the up
// normal (0, -1, 0) is the colour (0.5, 1, 0.5).
struct Colour {
  float r, g, b;
};

// Writes a ramp along u into texture 0 and the middle value into texture 1 just before the normal
// map is drawn, after the noise's own refresh.
class RampWriter : public RttManager::RttListener {
 public:
  // Keeps a reference to the water and is itself registered by address, so it has to be taken off
  // the listener list before it goes out of scope.
  RampWriter(Hydrax::Hydrax& water, int step) : water(water), step(step) {}
  // Called with the type of the target about to be drawn; the others are left alone. The ramp is
  // written again before each drawing of the map, because the noise's refresh would otherwise put
  // its own heights back.
  void preRenderTargetUpdate(const RttManager::RttType& type) override {
    if (type != RttManager::RTT_GPU_NORMAL_MAP) return;
    Hydrax::GPUNormalMapManager* manager = water.getGPUNormalMapManager();
    for (size_t index = 0; index < manager->getTextureCount(); index++) {
      const Ogre::TexturePtr texture = manager->getTexture(static_cast<int>(index));
      const uint32_t side = texture->getWidth();
      std::vector<uint16_t> values(static_cast<size_t>(side) * side, 32768);
      // The index test in the loop condition leaves each texture after the first at the middle
      // value, so a second Perlin texture adds no slope of its own to the ramp.
      for (uint32_t v = 0; v < side && index == 0; v++) {
        // Each row is the same, so the height changes along u and not along v. The caller picks a
        // step that keeps the last texel within 16 bits: with 64 texels and a step of 1000 it is
        // 63000.
        for (uint32_t u = 0; u < side; u++) values[v * side + u] = static_cast<uint16_t>(u * step);
      }
      texture->getBuffer()->blitFromMemory(Ogre::PixelBox(side, side, 1, Ogre::PF_L16, values.data()));
    }
  }
  Hydrax::Hydrax& water;
  int step;
};

class WaterGpuNormalMapTest : public WaterTest {
 protected:
  // The size of the window, and also the measure for the map: tests ask for more than 96 * 72 * 9
  // / 10 = 6220 water pixels, so a map of another size needs other limits.
  static constexpr int kWidth = 96, kHeight = 72;

  // The suffix is static state that outlives a test. Clearing it here as well keeps a test that
  // ends before its own reset from breaking the programs of the tests after it.
  void TearDown() override {
    Hydrax::Noise::NormalMapResources::_setFragmentSuffix("");
    WaterTest::TearDown();
  }

  // A 400 x 400 grid about the origin in the GPU normal mode, seen at 60 degrees down from a point
  // above it, so that distance and angle change over the picture, the grid fills it and every
  // pixel lies within one tile of the height textures, away from their edges.
  void withWater(Hydrax::Noise::Noise* noise, const std::function<void(Hydrax::Hydrax&, SimpleGrid&)>& body) {
    // Builds a fresh scene, window and water for each call, runs the body, then takes them down in
    // reverse order of dependence. A failed ASSERT in the body returns from the body alone, so the
    // clean-up below still runs.
    KQ7::SScene* scene = root().CreateScene("gpu");
    View view = makeView(scene, "eye", 60, kWidth, kHeight);
    // Pure blue behind the water, which never draws it.
    view.viewport->SetBackgroundColour((0xFF << 7) | 0x7E);
    shown = &view;
    // With 45 degrees of opening about a pitch of 60, the rays run from 37.5 to 82.5 degrees down.
    // From a height of 60 they meet the plane between about 8 and 78 units ahead, well inside the
    // grid's 200 units on each side of the origin.
    view.camera->SetPosition(Ogre::Vector3(80, 60, 100));
    view.camera->SetFOVy(Ogre::Degree(45).valueRadians());
    view.camera->Pitch(Ogre::Degree(-60).valueRadians(), KQ7::SNode::LOCAL_TS);
    {
      // The water lives in a scope of its own because it holds the scene manager and the camera's
      // view: it has to be destroyed before the scene and the window are deleted below.
      Hydrax::Hydrax water(scene->GetOgreScenePointer(), view.ogre());
      // NM_RTT is what brings the GPU normal map into play. The module is set before create(), so
      // that the noise's GPU resources are already there when the body starts.
      auto* grid = new SimpleGrid(&water, noise, MaterialManager::NM_RTT,
                                  SimpleGrid::Options(64, Hydrax::Size(400, 400), 5, false, false, 0.065f));
      water.setModule(grid);
      water.create();
      body(water, *grid);
    }
    // The view is a local of this function, so the pointer is cleared before the view goes away.
    shown = nullptr;
    root().DeleteScene(scene);
    root().DeleteRenderWindow(view.window);
  }

  // The share of the window's pixels that are not its blue background; the picture is kept.
  double drawnShare(const std::string& picture) {
    // Works on the window and not on the normal map, so it also serves tests where no map exists.
    // It relies on the blue background that withWater sets and may be called only from within a
    // body.
    shown->window->WriteContentsToFile(::testing::TempDir() + picture + ".png");
    Ogre::RenderWindow* w = shown->window->GetOgreRenderWindowPointer();
    std::vector<unsigned char> read(static_cast<size_t>(w->getWidth()) * w->getHeight() * 4);
    Ogre::PixelBox box(w->getWidth(), w->getHeight(), 1, Ogre::PF_BYTE_RGBA, read.data());
    w->copyContentsToMemory(Ogre::Box(0, 0, w->getWidth(), w->getHeight()), box, Ogre::RenderTarget::FB_AUTO);
    size_t drawn = 0;
    // A pixel counts as background when red and green are below 3 and blue is above 252, which
    // leaves room for small rounding. Everything else adds one to the drawn pixels.
    for (size_t k = 0; k < read.size(); k += 4) drawn += !(read[k] < 3 && read[k + 1] < 3 && read[k + 2] > 252);
    return static_cast<double>(drawn) / (read.size() / 4);
  }

  // Set by withWater for the time the body runs and null outside it; drawnShare uses it without a
  // check.
  View* shown = nullptr;

  // One frame of `seconds` water time; the map's clear colour is black, so that water pixels
  // stand apart from the rest.
  void frame(Hydrax::Hydrax& water, float seconds) {
    // The clear colour is set on each call because the target may have been made since the last
    // one. When the noise has no normal map the pointer is empty and the frame goes on without it.
    if (const Ogre::TexturePtr& map = water.getRttManager()->getTexture(RttManager::RTT_GPU_NORMAL_MAP)) {
      map->getBuffer()->getRenderTarget()->getViewport(0)->setBackgroundColour(Ogre::ColourValue::Black);
    }
    // The water's time moves first and the render follows, so the map and the window show the
    // heights of the new time.
    water.update(seconds);
    root().Update();
  }

  // The water pixels of the normal-map target, read back as floats; the picture is kept to look at.
  static std::vector<Colour> waterPixels(Hydrax::Hydrax& water, const std::string& picture) {
    const Ogre::TexturePtr& map = water.getRttManager()->getTexture(RttManager::RTT_GPU_NORMAL_MAP);
    // An EXPECT with an early return, because ASSERT needs a function that returns void. The empty
    // result then fails the callers' checks on the pixel count.
    EXPECT_TRUE(map);
    if (!map) return {};
    const uint32_t w = map->getWidth(), h = map->getHeight();
    std::vector<float> read(static_cast<size_t>(w) * h * 3);
    map->getBuffer()->blitToMemory(Ogre::PixelBox(w, h, 1, Ogre::PF_FLOAT32_RGB, read.data()));
    std::vector<Colour> pixels;
    std::vector<unsigned char> rgba(static_cast<size_t>(w) * h * 4);
    for (size_t k = 0; k < static_cast<size_t>(w) * h; k++) {
      const Colour c{read[3 * k], read[3 * k + 1], read[3 * k + 2]};
      // With colours of 0.5 - 0.5 * n, the three channels of a unit normal add up to at least 1.5
      // - 0.87 = 0.63, so the limit of 0.01 separates water from the black clear colour. Positions
      // are dropped: two results compare pixel by pixel only if the same pixels are water in both.
      if (c.r + c.g + c.b > 0.01f) pixels.push_back(c);
      for (int i = 0; i < 3; i++) {
        // The saved picture holds 8 bits a channel, so values are clamped and rounded for it, 0.5
        // becoming 128. The floats returned to the test are not touched.
        rgba[4 * k + i] = static_cast<unsigned char>(std::lround(std::min(1.0f, std::max(0.0f, read[3 * k + i])) * 255));
      }
      rgba[4 * k + 3] = 255;
    }
    OgreBridge::SaveImage(::testing::TempDir() + picture + ".png", rgba.data(), static_cast<int>(w),
                          static_cast<int>(h));
    return pixels;
  }

  // Counts the pixels whose three channels each lie within the tolerance, limits included. Callers
  // set the count against pixels.size(), which must be checked first, as an empty list gives 0 of
  // 0.
  static size_t near(const std::vector<Colour>& pixels, const Colour& wanted, float tolerance) {
    size_t count = 0;
    for (const Colour& c : pixels) {
      count += std::fabs(c.r - wanted.r) <= tolerance && std::fabs(c.g - wanted.g) <= tolerance &&
               std::fabs(c.b - wanted.b) <= tolerance;
    }
    return count;
  }

  // Goes through the live material, which must exist at the call. The pointer shares the pass's
  // own parameters, so a test sees the values the next draw will use and not a copy.
  static Ogre::GpuProgramParametersSharedPtr parameters(Hydrax::Hydrax& water, bool vertex) {
    Ogre::Pass* pass = water.getGPUNormalMapManager()->getNormalMapMaterial()->getTechnique(0)->getPass(0);
    return vertex ? pass->getVertexProgramParameters() : pass->getFragmentProgramParameters();
  }
  // Reads component i of a named float constant. An unknown name fails the test by name and
  // returns NAN, which equals nothing, so the caller's comparison fails too instead of reading
  // through a null definition.
  static float constant(const Ogre::GpuProgramParametersSharedPtr& parameters, const std::string& name, int i = 0) {
    const Ogre::GpuConstantDefinition* definition = parameters->_findNamedConstantDefinition(name);
    EXPECT_TRUE(definition) << name;
    return definition ? parameters->getFloatPointer(definition->physicalIndex)[i] : NAN;
  }
  // Looks a name up in the Hydrax group and creates nothing, so the check cannot bring back the
  // resource it asks about.
  static bool exists(Ogre::ResourceManager& resources, const std::string& name) {
    return static_cast<bool>(resources.getResourceByName(name, "Hydrax"));
  }
  // Counts the manager's resources in every group and under every name, which finds a leftover
  // that the checks by name would miss.
  static size_t count(Ogre::ResourceManager& resources) {
    size_t n = 0;
    for (auto it = resources.getResourceIterator(); it.hasMoreElements(); it.moveNext()) n++;
    return n;
  }
};

TEST_F(WaterGpuNormalMapTest, HeightTexturesHoldTheNoiseAfterAnUpdateAndTheMaterialReadsThem) {
  onVm([&] {
    for (const Kind& kind : kKinds) {
      SCOPED_TRACE(kind.label);
      Hydrax::Noise::Noise* noise = makeNoise(kind);
      withWater(noise, [&](Hydrax::Hydrax& water, SimpleGrid&) {
        Hydrax::GPUNormalMapManager* manager = water.getGPUNormalMapManager();
        ASSERT_TRUE(noise->areGPUNormalMapResourcesCreated());
        ASSERT_TRUE(manager->isCreated());
        // The position in this list is used for three things: the manager's texture index, the
        // texture unit of the pass and the texture coordinate set of that unit.
        const std::vector<std::string> names =
            kind.perlin() ? std::vector<std::string>{"_Hydrax_Perlin_Noise0", "_Hydrax_Perlin_Noise1"}
                          : std::vector<std::string>{"_Hydrax_FFT_Noise"};
        ASSERT_EQ(manager->getTextureCount(), names.size());
        // Before the first refresh the map is flat: every texel holds the middle value.
        for (uint16_t texel : texels(manager->getTexture(0))) ASSERT_EQ(texel, 32768);
        frame(water, 0.25f);
        for (size_t index = 0; index < names.size(); index++) {
          const Ogre::TexturePtr texture = manager->getTexture(static_cast<int>(index));
          EXPECT_EQ(texture->getName(), names[index]);
          EXPECT_EQ(texture->getGroup(), "Hydrax");
          EXPECT_EQ(texture->getWidth(), static_cast<uint32_t>(kind.side()));
          EXPECT_EQ(texture->getHeight(), static_cast<uint32_t>(kind.side()));
          EXPECT_EQ(texture->getFormat(), Ogre::PF_L16);
          EXPECT_EQ(texture->getNumMipmaps(), 0u);
          EXPECT_EQ(texture->getUsage(), Ogre::TU_DYNAMIC_WRITE_ONLY);
          const std::vector<uint16_t> expected = expectedTexels(noise, static_cast<int>(index));
          const std::vector<uint16_t> read = texels(texture);
          // Must stop here on a mismatch, because the loop below indexes both arrays by the length
          // of the first.
          ASSERT_EQ(read.size(), expected.size());
          // Differences are counted and reported once for each texture; a check for each texel
          // could print 16384 failures for the FFT of side 128.
          size_t differing = 0;
          for (size_t k = 0; k < read.size(); k++) differing += read[k] != expected[k];
          EXPECT_EQ(differing, 0u) << names[index];
        }

        const Ogre::MaterialPtr& material = manager->getNormalMapMaterial();
        ASSERT_TRUE(material);
        EXPECT_EQ(material->getName(), "_Hydrax_GPU_Normal_Map_Material");
        EXPECT_EQ(material->getGroup(), "Hydrax");
        Ogre::Pass* pass = material->getTechnique(0)->getPass(0);
        EXPECT_FALSE(pass->getLightingEnabled());
        EXPECT_EQ(pass->getCullingMode(), Ogre::CULL_NONE);
        EXPECT_TRUE(pass->getDepthCheckEnabled());
        EXPECT_TRUE(pass->getDepthWriteEnabled());
        EXPECT_EQ(pass->getVertexProgramName(), "_Hydrax_GPU_Normal_Map_VP");
        EXPECT_EQ(pass->getFragmentProgramName(), "_Hydrax_GPU_Normal_Map_FP");
        ASSERT_EQ(pass->getNumTextureUnitStates(), names.size());
        for (size_t unit = 0; unit < names.size(); unit++) {
          Ogre::TextureUnitState* state = pass->getTextureUnitState(static_cast<unsigned short>(unit));
          EXPECT_EQ(state->getTextureName(), names[unit]);
          EXPECT_EQ(state->getTextureCoordSet(), unit);
          const Ogre::TextureUnitState::UVWAddressingMode& mode = state->getTextureAddressingMode();
          // Mirroring makes neighbouring tiles meet with equal heights whatever the pack holds at
          // its edges, while the FFT texture is simply repeated.
          const auto wanted = kind.perlin() ? Ogre::TextureUnitState::TAM_MIRROR : Ogre::TextureUnitState::TAM_WRAP;
          EXPECT_EQ(mode.u, wanted);
          EXPECT_EQ(mode.v, wanted);
          EXPECT_EQ(mode.w, wanted);
        }
        // The water reads the map it renders into, in 16-bit floats.
        const Ogre::TexturePtr& map = water.getRttManager()->getTexture(RttManager::RTT_GPU_NORMAL_MAP);
        ASSERT_TRUE(map);
        EXPECT_EQ(map->getName(), "HydraxNormalMap");
        EXPECT_EQ(map->getFormat(), Ogre::PF_FLOAT16_RGB);
      });
    }
  });
}

TEST_F(WaterGpuNormalMapTest, NoStrengthDrawsTheUpNormalEverywhere) {
  onVm([&] {
    for (const Kind& kind : kKinds) {
      SCOPED_TRACE(kind.label);
      GpuOptions flat;
      flat.strength = 0;
      withWater(makeNoise(kind, flat), [&](Hydrax::Hydrax& water, SimpleGrid&) {
        frame(water, 0.25f);
        frame(water, 0.25f);
        const std::vector<Colour> pixels = waterPixels(water, std::string("gpu_normal_flat_") + kind.label);
        // Comes before the colour check because with no pixels at all that check would pass as 0
        // == 0.
        EXPECT_GT(pixels.size(), static_cast<size_t>(kWidth * kHeight * 9 / 10));
        // The tolerance is one step of an 8-bit channel, and each water pixel has to meet it, not
        // just most of them.
        EXPECT_EQ(near(pixels, Colour{0.5f, 1, 0.5f}, 1.0f / 255), pixels.size());
      });
    }
  });
}

TEST_F(WaterGpuNormalMapTest, ARampAlongUDrawsTheColourOfItsSlopeAtEveryDistanceAndAngle) {
  onVm([&] {
    for (const Kind& kind : kKinds) {
      SCOPED_TRACE(kind.label);
      GpuOptions steep;
      steep.strength = 20;
      // No fade: the relief keeps its full strength however far the pixel is.
      steep.lod = Ogre::Vector3(0.5f, 50, 1e30f);
      withWater(makeNoise(kind, steep), [&](Hydrax::Hydrax& water, SimpleGrid&) {
        // Keeps the ramp below 64000 for each side: 64 texels give a step of 1000 and end at
        // 63000, 128 texels give 500 and end at 63500. The ramp thus does not wrap inside the
        // texture.
        const int step = 64000 / kind.side();
        RampWriter ramp(water, step);
        water.getRttManager()->addRttListener(&ramp);
        frame(water, 0.25f);
        frame(water, 0.25f);
        // The listener is a local of this lambda, so it is removed before the lambda ends and the
        // water is taken down.
        water.getRttManager()->removeRttListener(&ramp);
        // The two neighbours along u differ by 2 d x step / 65535 in height (d cancels): the
        // normal is (g, -1, 0) / |(g, -1, 0)| with g = strength x step / 65535.
        const float g = steep.strength * static_cast<float>(step) / 65535.0f;
        const float length = std::sqrt(1 + g * g);
        // For 64 texels g is 20 * 1000 / 65535 = 0.305 and the length 1.046, which gives the
        // colour (0.354, 0.978, 0.5). For 128 texels g halves to 0.153 and the colour is (0.425,
        // 0.994, 0.5), so each kind has its own expected value.
        const Colour wanted{0.5f - 0.5f * g / length, 0.5f + 0.5f / length, 0.5f};
        const std::vector<Colour> pixels = waterPixels(water, std::string("gpu_normal_ramp_") + kind.label);
        EXPECT_GT(pixels.size(), static_cast<size_t>(kWidth * kHeight * 9 / 10));
        // At least nine in ten pixels must match, written with whole numbers to avoid a division.
        // The count is taken over water pixels, so the check above has to make sure there are
        // enough of them.
        EXPECT_GE(near(pixels, wanted, 2.0f / 255) * 10, pixels.size() * 9)
            << near(pixels, wanted, 2.0f / 255) << " of " << pixels.size() << " near " << wanted.r << ", "
            << wanted.g;
      });
    }
  });
}

TEST_F(WaterGpuNormalMapTest, RealHeightsDrawAVaryingMapThatMoves) {
  onVm([&] {
    for (const Kind& kind : kKinds) {
      SCOPED_TRACE(kind.label);
      GpuOptions relief;
      relief.strength = kind.relief;
      withWater(makeNoise(kind, relief), [&](Hydrax::Hydrax& water, SimpleGrid&) {
        frame(water, 0.25f);
        const std::vector<Colour> first = waterPixels(water, std::string("gpu_normal_waves_") + kind.label);
        frame(water, 0.5f);
        const std::vector<Colour> later = waterPixels(water, std::string("gpu_normal_waves_later_") + kind.label);
        // Both checks have to stop the body: the mean below divides by the size, and the loop over
        // k reads the two lists side by side and takes equal indices for the same pixel.
        ASSERT_GT(first.size(), static_cast<size_t>(kWidth * kHeight * 9 / 10));
        ASSERT_EQ(first.size(), later.size());
        for (int c = 0; c < 3; c++) {
          double sum = 0, squares = 0;
          for (const Colour& p : first) {
            const float v = c == 0 ? p.r : c == 1 ? p.g : p.b;
            sum += v;
            squares += v * v;
          }
          const double mean = sum / first.size();
          // The standard deviation from the mean of the squares less the square of the mean; 0.02
          // is about five steps of an 8-bit channel. A channel of one constant value gives about
          // 0, or NaN if rounding makes the difference negative, and fails either way.
          EXPECT_GT(std::sqrt(squares / first.size() - mean * mean), 0.02) << "channel " << c;
        }
        size_t moved = 0;
        for (size_t k = 0; k < first.size(); k++) {
          // Adds the changes of red and blue, the two sideways parts of the normal. Green, the
          // upward part, hardly changes while slopes are shallow and would say little about
          // movement.
          moved += std::fabs(first[k].r - later[k].r) + std::fabs(first[k].b - later[k].b) > 2.0f / 255;
        }
        // At least a quarter of the water pixels must have changed between the two times.
        EXPECT_GE(moved * 4, first.size()) << moved << " of " << first.size();
      });
    }
  });
}

TEST_F(WaterGpuNormalMapTest, OptionsReachTheConstantsAtOnceAndKeepTheTextures) {
  onVm([&] {
    for (const Kind& kind : kKinds) {
      SCOPED_TRACE(kind.label);
      Hydrax::Noise::Noise* noise = makeNoise(kind);
      withWater(noise, [&](Hydrax::Hydrax& water, SimpleGrid&) {
        frame(water, 0.25f);
        Hydrax::GPUNormalMapManager* manager = water.getGPUNormalMapManager();
        const std::vector<uint16_t> before = texels(manager->getTexture(0));
        const Ogre::Vector3 lod(1.5f, 20, 900);
        // Starts from the noise's present options, so that just the three shader values differ. A
        // changed resolution would rebuild the textures, which is what the last check here rules
        // out.
        if (auto* fft = dynamic_cast<FFT*>(noise)) {
          FFT::Options options = fft->getOptions();
          options.GPU_Strength = 3.5f;
          options.Scale = 0.75f;
          options.GPU_LODParameters = lod;
          fft->setOptions(options);
        } else {
          auto* perlin = static_cast<Perlin*>(noise);
          Perlin::Options options = perlin->getOptions();
          options.GPU_Strength = 3.5f;
          options.Scale = 0.75f;
          options.GPU_LODParameters = lod;
          perlin->setOptions(options);
        }
        // No frame is drawn between setOptions and these reads, so the values must be written to
        // the constants directly. The scale belongs to the vertex program, strength and LOD to the
        // fragment program.
        EXPECT_FLOAT_EQ(constant(parameters(water, true), "uScale"), 0.75f);
        EXPECT_FLOAT_EQ(constant(parameters(water, false), "uStrength"), 3.5f);
        for (int i = 0; i < 3; i++) EXPECT_FLOAT_EQ(constant(parameters(water, false), "uLODParameters", i), lod[i]);
        // The heights of the frame drawn above must still be there. A texture made anew would hold
        // the flat value 32768 until its next refresh.
        EXPECT_EQ(texels(manager->getTexture(0)), before);
      });
    }
  });
}

TEST_F(WaterGpuNormalMapTest, AWindOrResolutionChangeRebuildsTheFftResourcesWithTheRememberedManager) {
  onVm([&] {
    auto* fft = static_cast<FFT*>(makeNoise(Kind{"FFT 32", 32, 2}));
    withWater(fft, [&](Hydrax::Hydrax& water, SimpleGrid& grid) {
      Hydrax::GPUNormalMapManager* manager = water.getGPUNormalMapManager();
      // Fixes the starting size, so that the 64 found below can come only from the option change.
      ASSERT_EQ(manager->getTexture(0)->getWidth(), 32u);
      FFT::Options options = fft->getOptions();
      options.Resolution = 64;
      fft->setOptions(options);
      ASSERT_TRUE(manager->getTexture(0));
      EXPECT_EQ(manager->getTexture(0)->getWidth(), 64u);
      EXPECT_EQ(manager->getTexture(0)->getHeight(), 64u);
      frame(water, 0.25f);
      EXPECT_EQ(texels(manager->getTexture(0)), expectedTexels(fft, 0));

      // A module of vertex normals takes the noise over and releases its resources; a new wind
      // makes them again through the manager the noise remembers.
      auto* vertexGrid = new SimpleGrid(&water, new TestNoise, MaterialManager::NM_VERTEX,
                                        SimpleGrid::Options(16, Hydrax::Size(240, 240), 5, false, false, 0.065f));
      // With false the old grid is not deleted by the water, so this test deletes it itself. Its
      // noise is swapped first without being deleted, because the FFT has to live on in the new
      // module. After the delete the reference `grid` must not be used again.
      water.setModule(vertexGrid, false);
      grid.setNoise(new TestNoise, nullptr, false);
      delete &grid;
      vertexGrid->setNoise(fft, manager, true);
      EXPECT_FALSE(fft->areGPUNormalMapResourcesCreated());
      EXPECT_FALSE(exists(Ogre::TextureManager::getSingleton(), "_Hydrax_FFT_Noise"));
      EXPECT_FALSE(exists(Ogre::MaterialManager::getSingleton(), "_Hydrax_GPU_Normal_Map_Material"));
      // The options still carry the resolution of 64 set above, so the wind is the one change, and
      // the rebuilt texture is expected to keep that width.
      options.WindDirection = Ogre::Vector2(-3, 2);
      fft->setOptions(options);
      EXPECT_TRUE(fft->areGPUNormalMapResourcesCreated());
      EXPECT_TRUE(exists(Ogre::TextureManager::getSingleton(), "_Hydrax_FFT_Noise"));
      EXPECT_TRUE(exists(Ogre::MaterialManager::getSingleton(), "_Hydrax_GPU_Normal_Map_Material"));
      EXPECT_EQ(manager->getTexture(0)->getWidth(), 64u);
    });
  });
}

TEST_F(WaterGpuNormalMapTest, ProgramsThatDoNotCompileLeaveNothingAndTheWaterStillRenders) {
  onVm([&] {
    for (const Kind& kind : kKinds) {
      SCOPED_TRACE(kind.label);
      // Set before the noise and the water are made, because the programs are built while the
      // water is created. The added line is no valid shader code.
      Hydrax::Noise::NormalMapResources::_setFragmentSuffix("\nthis is not a program\n");
      HydraxLines log;
      Hydrax::Noise::Noise* noise = makeNoise(kind);
      withWater(noise, [&](Hydrax::Hydrax& water, SimpleGrid&) {
        const std::string name = noise->getName();
        EXPECT_TRUE(log.has(name + " GPU normal map programs could not be created."));
        EXPECT_TRUE(log.has(name + " doesn't support GPU Normal map generation."));
        EXPECT_FALSE(noise->areGPUNormalMapResourcesCreated());
        // Asks a second time with the same broken text. The checks that follow therefore cover
        // what either attempt might have left behind.
        EXPECT_FALSE(noise->createGPUNormalMapResources(water.getGPUNormalMapManager()));
        // The names of both kinds are looked up in each pass, so leftovers of the previous kind
        // would show as well.
        for (const char* texture : {"_Hydrax_FFT_Noise", "_Hydrax_Perlin_Noise0", "_Hydrax_Perlin_Noise1"}) {
          EXPECT_FALSE(exists(Ogre::TextureManager::getSingleton(), texture)) << texture;
        }
        EXPECT_FALSE(exists(Ogre::MaterialManager::getSingleton(), "_Hydrax_GPU_Normal_Map_Material"));
        for (const char* program : {"_Hydrax_GPU_Normal_Map_VP", "_Hydrax_GPU_Normal_Map_FP"}) {
          EXPECT_FALSE(OgreBridge::GpuProgramExists(program, "Hydrax")) << program;
        }
        EXPECT_FALSE(water.getGPUNormalMapManager()->isCreated());
        frame(water, 0.25f);
        frame(water, 0.25f);
        EXPECT_TRUE(water.isCreated());
        EXPECT_GT(drawnShare(std::string("gpu_normal_broken_") + kind.label), 0.9);
      });
      Hydrax::Noise::NormalMapResources::_setFragmentSuffix("");
    }
  });
}

TEST_F(WaterGpuNormalMapTest, ARealNoiseSaysItHasNoNormalMapInBothForms) {
  onVm([&] {
    HydraxLines log;
    withWater(new Hydrax::Noise::Real, [&](Hydrax::Hydrax& water, SimpleGrid& grid) {
      EXPECT_TRUE(log.has("Real doesn't support GPU Normal map generation."));
      // The two messages differ by the full stop alone. That this check can pass right after the
      // one above shows that has() compares whole lines and not parts of them.
      EXPECT_FALSE(log.has("Real doesn't support GPU Normal map generation"));
      // Setting a noise on a grid that is already created takes the other path, which reports the
      // same refusal without the full stop.
      grid.setNoise(new Hydrax::Noise::Real, water.getGPUNormalMapManager(), true);
      EXPECT_TRUE(log.has("Real doesn't support GPU Normal map generation"));
      EXPECT_FALSE(water.getGPUNormalMapManager()->isCreated());
      frame(water, 0.25f);
      EXPECT_GT(drawnShare("gpu_normal_real"), 0.9);
    });
  });
}

TEST_F(WaterGpuNormalMapTest, RemovingTheWaterTakesItsNormalMapResourcesOutOfOgre) {
  onVm([&] {
    size_t textureCount = 0, materialCount = 0, programCount = 0;
    for (int cycle = 0; cycle < 10; cycle++) {
      // Even cycles use the FFT and odd ones the Perlin noise, so each kind follows the other and
      // has to return to the same counts, although one has a single texture and the other two.
      const Kind& kind = kKinds[cycle % 2 ? 2 : 0];
      SCOPED_TRACE(cycle);
      withWater(makeNoise(kind), [&](Hydrax::Hydrax& water, SimpleGrid&) {
        frame(water, 0.25f);
        ASSERT_TRUE(water.getGPUNormalMapManager()->isCreated());
        // Removed by hand while the water object still lives, so the checks below see the work of
        // remove() and not that of the destructor.
        water.remove();
        EXPECT_FALSE(water.getGPUNormalMapManager()->isCreated());
        for (const char* texture : {"_Hydrax_FFT_Noise", "_Hydrax_Perlin_Noise0", "_Hydrax_Perlin_Noise1"}) {
          EXPECT_FALSE(exists(Ogre::TextureManager::getSingleton(), texture)) << texture;
        }
        EXPECT_FALSE(exists(Ogre::MaterialManager::getSingleton(), "_Hydrax_GPU_Normal_Map_Material"));
        EXPECT_FALSE(OgreBridge::GpuProgramExists("_Hydrax_GPU_Normal_Map_VP", "Hydrax"));
        EXPECT_FALSE(OgreBridge::GpuProgramExists("_Hydrax_GPU_Normal_Map_FP", "Hydrax"));
      });
      // The first cycle sets what OGRE holds between waters; the others must leave it so.
      const size_t textures = count(Ogre::TextureManager::getSingleton());
      const size_t materials = count(Ogre::MaterialManager::getSingleton());
      const size_t programs = count(Ogre::HighLevelGpuProgramManager::getSingleton());
      if (cycle == 0) {
        textureCount = textures;
        materialCount = materials;
        programCount = programs;
      } else {
        EXPECT_EQ(textures, textureCount);
        EXPECT_EQ(materials, materialCount);
        EXPECT_EQ(programs, programCount);
      }
    }
  });
}

}  // namespace
