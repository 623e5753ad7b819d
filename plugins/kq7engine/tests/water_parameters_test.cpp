// The water's shading parameters in a real scene: the values stored and those sent to the water
// material, the pass backgrounds the water colour reaches, and where moving and turning the water
// puts its nodes.
#include <OgreHardwarePixelBuffer.h>
#include <OgreRenderTexture.h>
#include <OgreTechnique.h>

#include <cmath>
#include <limits>

#include "water_fixture.h"

namespace {

using Hydrax::MaterialManager;
using Hydrax::RttManager;
using namespace water_test;

// The base module on a mesh of a given size.
class SizedModule : public Hydrax::Module::Module {
 public:
  SizedModule(int width, int height)
      : Module("SizedModule", new TestNoise, Hydrax::Mesh::Options(8, Hydrax::Size(width, height), 10, 1),
               MaterialManager::NM_VERTEX) {}
};

class WaterParametersTest : public WaterTest {
 protected:
  void withWater(const std::function<void(Hydrax::Hydrax&, View&)>& body) {
    KQ7::SScene* scene = root().CreateScene("parameters");
    View view = makeView(scene, "eye", 2);
    {
      Hydrax::Hydrax water(scene->GetOgreScenePointer(), view.ogre());
      body(water, view);
    }
    root().DeleteScene(scene);
    root().DeleteRenderWindow(view.window);
  }
  static Ogre::ColourValue background(Hydrax::Hydrax& water, RttManager::RttType type) {
    return water.getRttManager()->getTexture(type)->getBuffer()->getRenderTarget()->getViewport(0)->getBackgroundColour();
  }
};

TEST_F(WaterParametersTest, LimitsNotAboveZeroStoreOneAndOtherValuesAreStoredGatedOrNot) {
  onVm([&] {
    withWater([&](Hydrax::Hydrax& water, View&) {
      struct Case {
        float given, stored;
      };
      for (const Case& c : {Case{0, 1}, Case{-5, 1}, Case{4, 4}}) {
        water.setDepthLimit(c.given);
        EXPECT_EQ(water.getDepthLimit(), c.stored) << c.given;
        water.setDistLimit(c.given);
        EXPECT_EQ(water.getDistLimit(), c.stored) << c.given;
      }
      water.setDepthLimit(std::numeric_limits<float>::quiet_NaN());
      EXPECT_TRUE(std::isnan(water.getDepthLimit()));
      // Stored while the sun is off: the materials read it when they are built again.
      water.setSunStrength(3.5f);
      water.setCausticsEnd(0.55f);
      water.setFoamScale(0.5f);
      water.setPlanesError(0.25f);
      EXPECT_EQ(water.getSunStrength(), 3.5f);
      EXPECT_EQ(water.getCausticsEnd(), 0.55f);
      EXPECT_EQ(water.getFoamScale(), 0.5f);
      EXPECT_EQ(water.getPlanesError(), 0.25f);
    });
  });
}

TEST_F(WaterParametersTest, RotatingBeforeCreateOnlyLogs) {
  onVm([&] {
    withWater([&](Hydrax::Hydrax& water, View&) {
      HydraxLines log;
      water.rotate(Ogre::Quaternion(Ogre::Degree(30), Ogre::Vector3::UNIT_Y));
      EXPECT_EQ(log.lines,
                std::vector<std::string>{"Hydrax::rotate(...) must be called after Hydrax::create(), skipping..."});
    });
  });
}

TEST_F(WaterParametersTest, PositionCentresTheMeshByIntegerHalvesAndMovesThePlanes) {
  onVm([&] {
    withWater([&](Hydrax::Hydrax& water, View&) {
      water.setModule(new SizedModule(3, 5));
      water.create();
      water.setPosition(Ogre::Vector3(10, 2, 10));
      EXPECT_EQ(water.getMesh()->getSceneNode()->getPosition(), Ogre::Vector3(9, 2, 8));
      EXPECT_EQ(water.getRttManager()->getPlanesSceneNode()->getPosition(), Ogre::Vector3(10, 2, 10));
      const Ogre::Quaternion q(Ogre::Degree(90), Ogre::Vector3::UNIT_Y);
      water.rotate(q);
      EXPECT_TRUE(water.getMesh()->getSceneNode()->getOrientation().equals(q, Ogre::Degree(0.01f)));
      EXPECT_TRUE(water.getRttManager()->getPlanesSceneNode()->getOrientation().equals(q, Ogre::Degree(0.01f)));
    });
  });
}

TEST_F(WaterParametersTest, TheSunsValuesWaitForItsComponentAndFollowTheWatersMoves) {
  onVm([&] {
    withWater([&](Hydrax::Hydrax& water, View&) {
      water.setModule(new SizedModule(3, 5));
      water.create();
      const auto constant = [&](const std::string& name) -> const float* {
        const Ogre::MaterialPtr& material = water.getMaterialManager()->getMaterial(MaterialManager::MAT_WATER);
        Ogre::GpuProgramParametersSharedPtr fp = material->getTechnique(0)->getPass(0)->getFragmentProgramParameters();
        const Ogre::GpuConstantDefinition* definition = fp->_findNamedConstantDefinition(name);
        return definition ? fp->getFloatPointer(definition->physicalIndex) : nullptr;
      };
      // Stored while the sun is off, with nothing to send it to; the rebuild for the sun takes it.
      water.setSunStrength(3.5f);
      EXPECT_EQ(constant("uSunStrength"), nullptr);
      water.setComponents(Hydrax::HYDRAX_COMPONENT_SUN);
      ASSERT_NE(constant("uSunStrength"), nullptr);
      EXPECT_FLOAT_EQ(*constant("uSunStrength"), 3.5f);
      // The sun's position reaches the program in the mesh's space: the mesh's node stands at
      // (-1, 0, -2), then at (9, 2, 8).
      const auto sunSent = [&] {
        const float* p = constant("uSunPosition");
        return Ogre::Vector3(p[0], p[1], p[2]);
      };
      EXPECT_EQ(sunSent(), Ogre::Vector3(5001, 3000, 3));
      water.setPosition(Ogre::Vector3(10, 2, 10));
      EXPECT_EQ(sunSent(), Ogre::Vector3(4991, 2998, -7));
      // A move to where the water already stands sends the position again all the same.
      water.getMaterialManager()->setGpuProgramParameter(MaterialManager::GPUP_FRAGMENT, MaterialManager::MAT_WATER,
                                                         "uSunPosition", Ogre::Vector3::ZERO);
      water.setPosition(Ogre::Vector3(10, 2, 10));
      EXPECT_EQ(sunSent(), Ogre::Vector3(4991, 2998, -7));
    });
  });
}

TEST_F(WaterParametersTest, TheWaterColourBecomesTheBackgroundOfReflectionAndRefraction) {
  onVm([&] {
    withWater([&](Hydrax::Hydrax& water, View&) {
      water.setModule(new SizedModule(8, 8));
      water.create();
      EXPECT_EQ(background(water, RttManager::RTT_REFLECTION), Ogre::ColourValue(0, 0.1f, 0.172f, 1));
      water.setWaterColor(Ogre::Vector3(0.25f, 0.5f, 0.75f));
      EXPECT_EQ(background(water, RttManager::RTT_REFLECTION), Ogre::ColourValue(0.25f, 0.5f, 0.75f, 1));
      EXPECT_EQ(background(water, RttManager::RTT_REFRACTION), Ogre::ColourValue(0.25f, 0.5f, 0.75f, 1));
      // A pass made again takes the stored colour.
      water.getRttManager()->initialize(RttManager::RTT_REFRACTION);
      EXPECT_EQ(background(water, RttManager::RTT_REFRACTION), Ogre::ColourValue(0.25f, 0.5f, 0.75f, 1));
    });
  });
}

}  // namespace
