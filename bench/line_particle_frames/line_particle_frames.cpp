// Two frame benchmarks of the scene's effect objects, each against plain OGRE in the same run, in one
// window of the engine's test arrangement (the plain side on the engine's root, drawn with the same
// generated programs): a script replacing the 10,000 points of a line entity every frame from its
// scene's pre-render callback through KQ7LineEntitySetPoints, against a manual object rebuilt with
// the same line list every frame; and 20 particle systems of one template, engine nodes against
// plain OGRE systems, both at a fixed frame time and in their steady state, in rounds that take
// turns so that a busy machine weighs on both alike. The plain program picks nothing, so the
// script's line and the engine's systems are timed with the window's pick buffer off (a script's
// KQ7BufferEnableAdvancedRayCast 0), and once more with it on, as a window starts. Prints the
// medians, each round's ratios and the ratios (targets: lines within 1.5 of plain, particles
// within 1.1).
// Run: bench/line_particle_frames/line_particle_frames [--smoke] (on a display: tests/display/with_display.sh)
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "KQ7Camera.h"
#include "KQ7ParticleSystem.h"
#include "KQ7Scene.h"
#include "KQ7ViewPort.h"
#include "OgreBridge.h"
#include "engine_fixture.h"
#include "frame_timing.h"

namespace {

constexpr int POINTS = 10000;
constexpr int SYSTEMS = 20;
constexpr int ROUNDS = 3;
constexpr float FRAME_TIME = 1.0f / 60;
const char* const TEMPLATE = "Bench/Fountain";

// The polyline the script builds: a zigzag across the view, as the script's makePoints does.
Ogre::Vector3 point(int i) { return Ogre::Vector3(i * 0.0001f - 0.5f, (i % 2 == 0) ? 0.3f : -0.3f, 0); }

// A point emitter of a fixed rate straight up, no randomness; a second of life, so that a hundred
// particles live in each system from the first second on.
void makeTemplate() {
  Ogre::ParticleSystemManager& manager = Ogre::ParticleSystemManager::getSingleton();
  if (manager.getTemplate(TEMPLATE)) return;
  Ogre::ParticleSystem* system = manager.createTemplate(TEMPLATE, Ogre::RGN_DEFAULT);
  system->setParticleQuota(200);
  system->setDefaultDimensions(0.05f, 0.05f);
  system->setMaterialName("BaseWhiteNoLighting", Ogre::RGN_AUTODETECT);
  Ogre::ParticleEmitter* emitter = system->addEmitter("Point");
  emitter->setEmissionRate(100);
  emitter->setAngle(Ogre::Radian(0));
  emitter->setDirection(Ogre::Vector3::UNIT_Y);
  emitter->setParticleVelocity(1);
  emitter->setTimeToLive(1);
}

Ogre::Vector3 systemPosition(int i) { return Ogre::Vector3((i % 5) * 0.4f - 0.8f, (i / 5) * 0.4f - 1.0f, 0); }

class Bench : public EngineTest {
 public:
  explicit Bench(const FrameCounts& counts) : counts_(counts) {}
  void run() {
    SetUp();
    if (!HasFatalFailure()) TestBody();
    TearDown();
  }

 protected:
  void TestBody() override { onVm([&] { measure(); }); }

 private:
  // A plain scene manager with a camera 5 units in front of the origin, shown in the whole window.
  Ogre::SceneManager* plainScene(Ogre::RenderWindow& target) {
    Ogre::SceneManager* manager = root().GetOgreRootPointer()->createSceneManager(OgreBridge::OctreeSceneManagerType());
    Ogre::Camera* camera = manager->createCamera("plainEye");
    camera->setNearClipDistance(0.1f);
    camera->setAutoAspectRatio(true);
    manager->getRootSceneNode()->createChildSceneNode(Ogre::Vector3(0, 0, 5))->attachObject(camera);
    Ogre::Viewport* viewport = target.addViewport(camera);
    viewport->setBackgroundColour(Ogre::ColourValue(0.2f, 0.3f, 0.4f));
    // The engine's resolver gives the plain scene's materials their generated programs.
    viewport->setMaterialScheme(OgreBridge::ShaderGeneratorScheme());
    return manager;
  }
  void endPlainScene(Ogre::RenderWindow& target, Ogre::SceneManager* manager) {
    target.removeViewport(0);
    root().GetOgreRootPointer()->destroySceneManager(manager);
  }

  double plainLines(Ogre::RenderWindow& target) {
    Ogre::Root& ogre = *root().GetOgreRootPointer();
    Ogre::SceneManager* manager = plainScene(target);
    Ogre::ManualObject* lines = manager->createManualObject("lines");
    manager->getRootSceneNode()->attachObject(lines);
    std::vector<Ogre::Vector3> points;
    for (int i = 0; i < POINTS; i++) points.push_back(point(i));
    const double ms = medianFrameMs(counts_, [&] {
      lines->clear();
      lines->begin("BaseWhiteNoLighting", Ogre::RenderOperation::OT_LINE_LIST, Ogre::RGN_AUTODETECT);
      for (size_t i = 1; i < points.size(); i++) {
        lines->position(points[i - 1]);
        lines->position(points[i]);
      }
      lines->end();
      ogre.renderOneFrame();
    });
    endPlainScene(target, manager);
    return ms;
  }

  double plainParticles(Ogre::RenderWindow& target) {
    Ogre::Root& ogre = *root().GetOgreRootPointer();
    Ogre::SceneManager* manager = plainScene(target);
    for (int i = 0; i < SYSTEMS; i++) {
      Ogre::ParticleSystem* system = manager->createParticleSystem("plain" + std::to_string(i), TEMPLATE);
      manager->getRootSceneNode()->createChildSceneNode(systemPosition(i))->attachObject(system);
      system->fastForward(2);
    }
    const double ms = medianFrameMs(counts_, [&] { ogre.renderOneFrame(); });
    endPlainScene(target, manager);
    return ms;
  }

  // The engine's side of one round: the systems made as the plain side makes its own, timed in a
  // viewport of their own, and deleted.
  double engineParticles(KQ7::SWindow* window, KQ7::SScene* scene, KQ7::SCamera* camera) {
    std::vector<KQ7::SParticleSystem*> systems;
    for (int i = 0; i < SYSTEMS; i++) {
      KQ7::SParticleSystem* system = scene->CreateParticleSystem("p" + std::to_string(i), TEMPLATE);
      system->SetPosition(systemPosition(i));
      system->GetOgreParticleSystem()->fastForward(2);
      systems.push_back(system);
    }
    KQ7::SViewPort* viewport = window->CreateViewport(camera, 0, 0, 0, 1, 1);
    viewport->GetOgreViewPortPointer()->setBackgroundColour(Ogre::ColourValue(0.2f, 0.3f, 0.4f));
    const double ms = medianFrameMs(counts_, [&] { root().Update(); });
    window->DeleteViewport(viewport);
    for (KQ7::SParticleSystem* system : systems) scene->DeleteParticleSystem(system);
    return ms;
  }

  // The engine's side of one round: the script replaces the line's points from its scene's
  // pre-render callback, in a viewport of its own, while it is timed.
  double engineLines(KQ7::SWindow* window, KQ7::SCamera* camera) {
    KQ7::SViewPort* viewport = window->CreateViewport(camera, 0, 0, 0, 1, 1);
    viewport->GetOgreViewPortPointer()->setBackgroundColour(Ogre::ColourValue(0.2f, 0.3f, 0.4f));
    EXPECT_EQ(evaluate("redrawEveryFrame"), 1) << log->text();
    const double ms = medianFrameMs(counts_, [&] { root().Update(); });
    EXPECT_EQ(evaluate("KQ7CbScenePreRender s nil 0"), 1);
    window->DeleteViewport(viewport);
    return ms;
  }

  static double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
  }

  void measure() {
    KQ7::SWindow* window = makeRenderWindow(640, 480);
    ASSERT_NE(window, nullptr);
    Ogre::RenderWindow& target = *window->GetOgreRenderWindowPointer();
    makeTemplate();
    // The particles of both sides advance by the same time every frame.
    Ogre::ControllerManager::getSingleton().setFrameDelay(FRAME_TIME);

    ASSERT_EQ(compile("typeof chn = Chn;;\ntypeof s = KQ7_SCENE;;\ntypeof line = KQ7_OBJECT;;\n"
                      "typeof pts = [[F F F] r1];;\n"
                      "fun zig(i) = if (mod i 2) == 0 then 0.3 else 0.0 -. 0.3;;\n"
                      "fun makePoints(n) = let n - 1 -> i in (while i >= 0 do\n"
                      "  let zig i -> y in let ((itof i) *. 0.0001) -. 0.5 -> x in\n"
                      "  (set pts = [x y 0.0] :: pts; set i = i - 1); 0);;\n"
                      "fun prepare() = set chn = _openchannel nil nil nil; set s = KQ7SceneCreate chn \"bench\";\n"
                      "  makePoints " + std::to_string(POINTS) + "; set line = KQ7LineEntityCreate s \"line\" pts 0; 0;;\n"
                      "fun step(scene, u, elapsed) = KQ7LineEntitySetPoints line pts; 0;;\n"
                      "fun redrawEveryFrame() = KQ7CbScenePreRender s @step 0; 0;;\n"),
              0)
        << log->text();
    ASSERT_EQ(evaluate("prepare"), 1) << log->text();
    KQ7::SScene* scene = root().GetScene("bench");
    ASSERT_NE(scene, nullptr);
    KQ7::SCamera* camera = scene->CreateCamera("BenchEngineCamera");
    camera->SetPosition(Ogre::Vector3(0, 0, 5));
    std::vector<double> plainLinesMs, linesMs, linesPickingMs;
    for (int round = 0; round < ROUNDS; round++) {
      plainLinesMs.push_back(plainLines(target));
      window->SetSelectorEnable(false);
      linesMs.push_back(engineLines(window, camera));
      window->SetSelectorEnable(true);
      linesPickingMs.push_back(engineLines(window, camera));
    }
    ASSERT_EQ(evaluate("KQ7LineEntityGetNumberOfPoints line"), 1);
    ASSERT_EQ(result(), ITOO(POINTS)) << "the script's list did not reach the line";
    ASSERT_EQ(evaluate("KQ7LineEntityClearPoints line"), 1);

    // Each side's systems live only while that side is timed: OGRE advances every attached system
    // each frame, shown or not.
    std::vector<double> plainParticlesMs, particlesMs, pickingMs;
    for (int round = 0; round < ROUNDS; round++) {
      plainParticlesMs.push_back(plainParticles(target));
      window->SetSelectorEnable(false);
      particlesMs.push_back(engineParticles(window, scene, camera));
      window->SetSelectorEnable(true);
      pickingMs.push_back(engineParticles(window, scene, camera));
    }
    Ogre::ControllerManager::getSingleton().setFrameDelay(0);

    std::printf("%-48s %10s %8s\n", "frame", "ms/frame", "/plain");
    for (int round = 0; round < ROUNDS; round++) {
      std::printf("  round %d: plain lines %.3f, script lines %.3f (%.2f), with the pick buffer %.3f (%.2f)\n",
                  round + 1, plainLinesMs[round], linesMs[round], linesMs[round] / plainLinesMs[round],
                  linesPickingMs[round], linesPickingMs[round] / plainLinesMs[round]);
    }
    const double plainLine = median(plainLinesMs), line = median(linesMs), linePicking = median(linesPickingMs);
    std::printf("%-48s %10.3f %8.2f\n", "plain OGRE 1.12: manual object of 10,000 points", plainLine, 1.0);
    std::printf("%-48s %10.3f %8.2f\n", "script: KQ7LineEntitySetPoints, 10,000 points", line, line / plainLine);
    std::printf("%-48s %10.3f %8.2f\n", "script, with the pick buffer: 10,000 points", linePicking,
                linePicking / plainLine);
    for (int round = 0; round < ROUNDS; round++) {
      std::printf("  round %d: plain %.3f, engine %.3f (%.2f), with the pick buffer %.3f (%.2f)\n", round + 1,
                  plainParticlesMs[round], particlesMs[round], particlesMs[round] / plainParticlesMs[round],
                  pickingMs[round], pickingMs[round] / plainParticlesMs[round]);
    }
    const double plain = median(plainParticlesMs), engine = median(particlesMs), picking = median(pickingMs);
    std::printf("%-48s %10.3f %8.2f\n", "plain OGRE 1.12: 20 particle systems", plain, 1.0);
    std::printf("%-48s %10.3f %8.2f\n", "engine: 20 particle system nodes", engine, engine / plain);
    std::printf("%-48s %10.3f %8.2f\n", "engine, with the pick buffer: 20 systems", picking, picking / plain);
    evaluate("_killchannel chn");
    root().DeleteRenderWindow(window);
  }

  FrameCounts counts_;
};

}  // namespace

int main(int argc, char** argv) {
  Bench bench(parseCounts(argc, argv));
  bench.run();
  return testing::Test::HasFailure() ? 1 : 0;
}
