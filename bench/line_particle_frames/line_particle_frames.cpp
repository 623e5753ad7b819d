// Two frame benchmarks of the scene's effect objects, each against plain OGRE in the same run: a
// script replacing the 10,000 points of a line entity every frame from its scene's pre-render
// callback through KQ7LineEntitySetPoints, in a window of the engine's test arrangement; and 20
// particle systems of the benchmark's particle script as engine nodes, at a fixed frame time and in
// their steady state. The plain side is plain_line_particle_frames (beside this program), run as a
// child once in each round, in its own window, between the engine's timings, so that a busy
// machine weighs on both alike. The plain program picks nothing, so the script's line and the
// engine's systems are timed with the window's pick buffer off (a script's
// KQ7BufferEnableAdvancedRayCast 0), and once more with it on, as a window starts. Prints the
// medians, each round's ratios and the ratios (targets: lines within 1.5 of plain, particles
// within 1.1).
// Run: bench/line_particle_frames/line_particle_frames [--smoke] (on a display: tests/display/with_display.sh)
#include <cstdio>
#include <string>
#include <vector>

#include "KQ7Camera.h"
#include "KQ7ParticleSystem.h"
#include "KQ7Resource.h"
#include "KQ7Scene.h"
#include "KQ7ViewPort.h"
#include "engine_fixture.h"
#include "frame_timing.h"
#include "line_particle_scene.h"
#include "peer_figures.h"

using namespace line_particles;

namespace {

constexpr int ROUNDS = 3;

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
  // One run of the plain peer in the mode; its median, negative when it failed.
  double plainMs(Mode mode) {
    const double ms = peerMedian(programDir() + "/plain_line_particle_frames --child " + MODE_OPTIONS[mode] +
                                 (counts_.frames < 300 ? " --smoke" : ""));
    EXPECT_GT(ms, 0) << "the plain peer failed in " << MODE_OPTIONS[mode];
    return ms;
  }

  // The engine's side of one round: the systems made as the plain peer makes its own, timed in a
  // viewport of their own, and deleted.
  double engineParticles(KQ7::SWindow* window, KQ7::SScene* scene, KQ7::SCamera* camera) {
    std::vector<KQ7::SParticleSystem*> systems;
    for (int i = 0; i < SYSTEMS; i++) {
      KQ7::SParticleSystem* system = scene->CreateParticleSystem("p" + std::to_string(i), TEMPLATE);
      system->SetPosition(systemPosition(i));
      system->GetOgreParticleSystem()->fastForward(FAST_FORWARD);
      systems.push_back(system);
    }
    KQ7::SViewPort* viewport = window->CreateViewport(camera, 0, 0, 0, 1, 1);
    viewport->GetOgreViewPortPointer()->setBackgroundColour(BACKGROUND);
    const double ms = medianFrameMs(counts_, [&] { root().Update(); });
    window->DeleteViewport(viewport);
    for (KQ7::SParticleSystem* system : systems) scene->DeleteParticleSystem(system);
    return ms;
  }

  // The engine's side of one round: the script replaces the line's points from its scene's
  // pre-render callback, in a viewport of its own, while it is timed.
  double engineLines(KQ7::SWindow* window, KQ7::SCamera* camera) {
    KQ7::SViewPort* viewport = window->CreateViewport(camera, 0, 0, 0, 1, 1);
    viewport->GetOgreViewPortPointer()->setBackgroundColour(BACKGROUND);
    EXPECT_EQ(evaluate("redrawEveryFrame"), 1) << log->text();
    const double ms = medianFrameMs(counts_, [&] { root().Update(); });
    EXPECT_EQ(evaluate("KQ7CbScenePreRender s nil 0"), 1);
    window->DeleteViewport(viewport);
    return ms;
  }

  void measure() {
    KQ7::SWindow* window = makeRenderWindow(640, 480);
    ASSERT_NE(window, nullptr);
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
    Ogre::ResourceGroupManager::getSingleton().addResourceLocation(LINE_PARTICLE_SCRIPTS, "FileSystem", GROUP);
    ASSERT_TRUE(scene->ParseResourceScript(GROUP, SCRIPT, KQ7::SResource::RESOURCE_PARTICLE_SYSTEM)) << log->text();
    KQ7::SCamera* camera = scene->CreateCamera("BenchEngineCamera");
    camera->SetPosition(EYE);
    std::vector<double> plainLinesMs, linesMs, linesPickingMs;
    for (int round = 0; round < ROUNDS; round++) {
      plainLinesMs.push_back(plainMs(LINES));
      window->SetSelectorEnable(false);
      linesMs.push_back(engineLines(window, camera));
      window->SetSelectorEnable(true);
      linesPickingMs.push_back(engineLines(window, camera));
    }
    ASSERT_EQ(evaluate("KQ7LineEntityGetNumberOfPoints line"), 1);
    ASSERT_EQ(result(), ITOO(POINTS)) << "the script's list did not reach the line";
    ASSERT_EQ(evaluate("KQ7LineEntityClearPoints line"), 1);

    // The engine's systems live only while they are timed: OGRE advances every attached system each
    // frame, shown or not. They advance by the same time every frame as the plain peer's.
    Ogre::ControllerManager::getSingleton().setFrameDelay(FRAME_TIME);
    std::vector<double> plainParticlesMs, particlesMs, pickingMs;
    for (int round = 0; round < ROUNDS; round++) {
      plainParticlesMs.push_back(plainMs(PARTICLES));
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
    const double plainLine = medianOf(plainLinesMs), line = medianOf(linesMs), linePicking = medianOf(linesPickingMs);
    std::printf("%-48s %10.3f %8.2f\n", "plain OGRE 1.12: manual object of 10,000 points", plainLine, 1.0);
    std::printf("%-48s %10.3f %8.2f\n", "script: KQ7LineEntitySetPoints, 10,000 points", line, line / plainLine);
    std::printf("%-48s %10.3f %8.2f\n", "script, with the pick buffer: 10,000 points", linePicking,
                linePicking / plainLine);
    for (int round = 0; round < ROUNDS; round++) {
      std::printf("  round %d: plain %.3f, engine %.3f (%.2f), with the pick buffer %.3f (%.2f)\n", round + 1,
                  plainParticlesMs[round], particlesMs[round], particlesMs[round] / plainParticlesMs[round],
                  pickingMs[round], pickingMs[round] / plainParticlesMs[round]);
    }
    const double plain = medianOf(plainParticlesMs), engine = medianOf(particlesMs), picking = medianOf(pickingMs);
    std::printf("%-48s %10.3f %8.2f\n", "plain OGRE 1.12: 20 particle systems", plain, 1.0);
    std::printf("%-48s %10.3f %8.2f\n", "engine: 20 particle system nodes", engine, engine / plain);
    std::printf("%-48s %10.3f %8.2f\n", "engine, with the pick buffer: 20 systems", picking, picking / plain);
    evaluate("_killchannel chn");
    Ogre::ResourceGroupManager::getSingleton().destroyResourceGroup(GROUP);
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
