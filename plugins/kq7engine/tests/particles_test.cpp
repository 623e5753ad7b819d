// Particle systems: growth at the emitter's fixed rate under speed, pause and enable sequences, a
// second pause that can still be resumed, clearing, scaling and unknown templates.
#include <string>

#include "KQ7ParticleSystem.h"
#include "KQ7Scene.h"
#include "engine_fixture.h"

namespace {

// A point emitter of 8 particles a second, straight up at 1 unit a second, living long.
void makeTemplate(const std::string& name) {
  Ogre::ParticleSystemManager& manager = Ogre::ParticleSystemManager::getSingleton();
  if (manager.getTemplate(name)) return;
  Ogre::ParticleSystem* system = manager.createTemplate(name, Ogre::RGN_DEFAULT);
  system->setParticleQuota(1000);
  system->setRenderer("billboard");
  Ogre::ParticleEmitter* emitter = system->addEmitter("Point");
  emitter->setEmissionRate(8);
  emitter->setAngle(Ogre::Radian(0));
  emitter->setDirection(Ogre::Vector3::UNIT_Y);
  emitter->setParticleVelocity(1);
  emitter->setTimeToLive(1000);
}

class ParticlesTest : public EngineTest {
 protected:
  KQ7::SScene* scene = nullptr;
  KQ7::SParticleSystem* particles = nullptr;
  void SetUp() override {
    EngineTest::SetUp();
    onVm([&] {
      scene = root().CreateScene("s");
      makeTemplate("Test/Fountain");
      particles = scene->CreateParticleSystem("p", "Test/Fountain");
    });
  }
  // Frames of a quarter second: two particles each at speed 1.
  size_t liveAfter(int frames) {
    for (int i = 0; i < frames; i++) particles->GetOgreParticleSystem()->_update(0.25f);
    return particles->GetOgreParticleSystem()->getNumParticles();
  }
};

TEST_F(ParticlesTest, SpeedPauseAndEnableSequences) {
  onVm([&] {
    EXPECT_TRUE(particles->GetEnable());
    EXPECT_FALSE(particles->GetPaused());
    EXPECT_FLOAT_EQ(particles->GetSpeed(), 1);
    EXPECT_EQ(particles->GetParticleTemplateName(), "Test/Fountain");
    EXPECT_EQ(liveAfter(4), 8u);
    particles->SetPaused(true);
    EXPECT_EQ(liveAfter(4), 8u);
    particles->SetSpeed(2);
    EXPECT_FLOAT_EQ(particles->GetOgreParticleSystem()->getSpeedFactor(), 0);
    particles->SetPaused(false);
    EXPECT_EQ(liveAfter(2), 16u);
    // A second pause keeps the speed to resume at.
    particles->SetPaused(true);
    particles->SetPaused(true);
    EXPECT_FLOAT_EQ(particles->GetSpeed(), 2);
    particles->SetPaused(false);
    EXPECT_FLOAT_EQ(particles->GetOgreParticleSystem()->getSpeedFactor(), 2);
    // Disabled, the live particles move on and no new one comes.
    const Ogre::Vector3 before = particles->GetOgreParticleSystem()->getParticle(0)->mPosition;
    particles->SetEnable(false);
    EXPECT_EQ(liveAfter(3), 16u);
    EXPECT_GT(particles->GetOgreParticleSystem()->getParticle(0)->mPosition.y, before.y);
    particles->SetPaused(true);
    particles->SetEnable(true);
    EXPECT_FALSE(particles->GetPaused());
    EXPECT_EQ(liveAfter(1), 20u);
    particles->ClearParticles();
    EXPECT_EQ(particles->GetOgreParticleSystem()->getNumParticles(), 0u);
  });
}

TEST_F(ParticlesTest, ScaleFollowsLocalSpaceOnlyAndUnknownTemplatesThrow) {
  onVm([&] {
    particles->SetScale(Ogre::Vector3(2, 2, 2));
    EXPECT_EQ(particles->GetOgreSceneNodePointer()->getScale(), Ogre::Vector3::UNIT_SCALE);
    particles->GetOgreParticleSystem()->setKeepParticlesInLocalSpace(true);
    particles->SetScale(Ogre::Vector3(2, 2, 2));
    EXPECT_EQ(particles->GetOgreSceneNodePointer()->getScale(), Ogre::Vector3(2, 2, 2));
    particles->SetRenderingDistance(50);
    EXPECT_FLOAT_EQ(particles->GetRenderingDistance(), 50);
    EXPECT_NE(errorText([&] { scene->CreateParticleSystem("q", "Test/Nothing"); }), "no exception");
    EXPECT_EQ(scene->GetNode("q"), nullptr);
    scene->DeleteParticleSystem(particles);
    EXPECT_FALSE(scene->GetOgreScenePointer()->hasParticleSystem("p"));
  });
}

}  // namespace
