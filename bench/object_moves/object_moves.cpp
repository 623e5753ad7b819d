// A script moving and turning 1,000 nodes every frame from its scene's pre-render callback, each
// node carrying one of the bench scene's prefab spheres, through KQ7ObjectSetPosition and
// KQ7ObjectRotateYaw, against the plain OGRE program of bench/engine_frame moving and turning
// 1,000 scene nodes of the same scene (plain_ogre_frame --moves, run as a child), and the engine's
// frames with the nodes moved in C++. Each node moves back and forth along X about its place (the
// spheres stay in view) and turns. The three take turns in rounds, so that a busy machine
// weighs on all of them alike; each round starts the nodes where the plain program starts its own.
// The engine's window draws no selection buffer, as plain OGRE has none.
// Prints each round's medians and ratios, then the medians of the rounds and their ratios (target:
// script within 1.3 of plain).
// Run: bench/object_moves/object_moves [--smoke] (on a display: tests/display/with_display.sh)
#include <cstdio>
#include <string>
#include <vector>

#include "KQ7Binders.h"
#include "KQ7BindingValues.h"
#include "KQ7Camera.h"
#include "KQ7Entity.h"
#include "KQ7Scene.h"
#include "KQ7ViewPort.h"
#include "KQ7VmObjects.h"
#include "bench_scene.h"
#include "engine_fixture.h"
#include "frame_timing.h"
#include "peer_figures.h"

namespace {

constexpr int PER_SPHERE = 10;  // the bench scene's 100 spheres, ten nodes at each place
constexpr int ROUNDS = 3;

class Bench : public EngineTest {
 public:
  // A frame draws the 1,000 spheres, so a batch is shorter than the other frame benchmarks' (the
  // plain program is given the same counts).
  explicit Bench(const FrameCounts& counts) : counts_(counts), smoke_(counts.frames < FrameCounts().frames) {
    if (!smoke_) counts_.frames = 60;
  }
  void run() {
    SetUp();
    if (!HasFatalFailure()) TestBody();
    TearDown();
  }

 protected:
  void TestBody() override { onVm([&] { measure(); }); }

 private:
  void measure() {
    const std::string peer = std::string(PLAIN_PEER) + " --child --moves" + (smoke_ ? " --smoke" : "") +
                             " --frames " + std::to_string(counts_.frames);
    KQ7::SWindow* window = makeRenderWindow(640, 480);
    ASSERT_NE(window, nullptr);
    Ogre::RenderWindow& target = *window->GetOgreRenderWindowPointer();

    // The engine: the same scene in an engine scene, each sphere an engine entity under a node the
    // script moves.
    ASSERT_EQ(compile("typeof chn = Chn;;\ntypeof s = KQ7_SCENE;;\ntypeof nodes = [KQ7_OBJECT r1];;\n"
                      "typeof places = [[F F F] r1];;\nvar t = 0.0;;\nvar steps = 0;;\n"
                      "fun prepare() = set chn = _openchannel nil nil nil; set s = KQ7SceneCreate chn \"bench\"; 0;;\n"
                      "fun collect(n) = let 0 -> i in while i < n do\n"
                      "  (let KQ7SceneGetNode s strcat \"n\" itoa i -> o in\n"
                      "    (set nodes = o :: nodes; set places = (KQ7ObjectGetPosition o) :: places);\n"
                      "   set i = i + 1); 0;;\n"
                      "fun step(scene, u, elapsed) = set steps = steps + 1; set t = if t >=. 0.495 then 0.0 else t +. 0.01;\n"
                      "  let nodes -> l in let places -> p in while l != nil do\n"
                      "  (let hd p -> [x y z] in KQ7ObjectSetPosition hd l [x +. t y z]; KQ7ObjectRotateYaw hd l 0.01 0;\n"
                      "   set l = tl l; set p = tl p); 0;;\n"
                      "fun moveEveryFrame() = set t = 0.0; set steps = 0; KQ7CbScenePreRender s @step 0; 0;;\n"),
              0)
        << log->text();
    ASSERT_EQ(evaluate("prepare"), 1) << log->text();
    KQ7::SScene* scene = root().GetScene("bench");
    ASSERT_NE(scene, nullptr);
    const int32_t channel = KQ7::objectChannelOf(m, KQ7::KQ7SCENETYPE, scene);
    int made = 0;
    BenchScene engine = fillBenchScene(scene->GetOgreScenePointer(), target, [&](const Ogre::Vector3& position,
                                                                                 const Ogre::Vector3& scale,
                                                                                 const Ogre::MaterialPtr& material) {
      for (int k = 0; k < PER_SPHERE; k++, made++) {
        const std::string name = std::to_string(made);
        KQ7::SNode* node = scene->CreateNode("n" + name);
        ASSERT_EQ(KQ7::createObject(m, channel, node, scene), 0);
        ww->MMpull(m);
        KQ7::SEntity* sphere = scene->CreateEntity("sphere" + name, KQ7::SEntity::PREFAB_SPHERE);
        sphere->getOgreEntityPointer()->setMaterial(material);
        sphere->AttachToParent(node);
        node->SetPosition(position);
        node->SetScale(scale);
      }
    });
    ASSERT_EQ(evaluate("collect " + std::to_string(made)), 1) << log->text();
    target.removeAllViewports();
    scene->GetOgreScenePointer()->destroyCamera(engine.camera);
    KQ7::SCamera* camera = scene->CreateCamera("BenchEngineCamera");
    camera->SetPosition(Ogre::Vector3(0, 0, 5));
    KQ7::SViewPort* viewport = window->CreateViewport(camera, 0, 0, 0, 1, 1);
    viewport->GetOgreViewPortPointer()->setBackgroundColour(Ogre::ColourValue(0.2f, 0.3f, 0.4f));
    // The plain frame draws no selection buffer: the window's GPU picking would draw every sphere a
    // second time in each engine frame, which is no cost of moving nodes (bench/engine_frame
    // measures it on its own).
    window->SetSelectorEnable(false);
    std::vector<KQ7::SNode*> nodes;
    for (int i = 0; i < made; i++) nodes.push_back(scene->GetNode("n" + std::to_string(i)));
    std::vector<Ogre::Vector3> places;
    for (KQ7::SNode* node : nodes) places.push_back(node->GetPosition());
    std::vector<double> scriptMs, cppMs, plainMs;
    for (int round = 0; round < ROUNDS; round++) {
      scriptMs.push_back(scriptFrames());
      cppMs.push_back(cppFrames(nodes, places));
      plainMs.push_back(peerMedian(peer));
      ASSERT_GT(plainMs.back(), 0) << "the plain program failed: " << peer;
    }
    std::printf("%-44s %10s %8s\n", "1000 nodes moved and turned a frame", "ms/frame", "/plain");
    for (int round = 0; round < ROUNDS; round++) {
      std::printf("  round %d: plain %.3f, engine C++ %.3f (%.2f), script %.3f (%.2f)\n", round + 1, plainMs[round],
                  cppMs[round], cppMs[round] / plainMs[round], scriptMs[round], scriptMs[round] / plainMs[round]);
    }
    const double plain = medianOf(plainMs), cpp = medianOf(cppMs), script = medianOf(scriptMs);
    std::printf("%-44s %10.3f %8.2f\n", "plain OGRE 1.12 (setPosition, yaw)", plain, 1.0);
    std::printf("%-44s %10.3f %8.2f\n", "engine C++ (SNode::SetPosition, Yaw)", cpp, cpp / plain);
    std::printf("%-44s %10.3f %8.2f\n", "script (KQ7ObjectSetPosition, RotateYaw)", script, script / plain);
    std::printf("%-44s %10.2f\n", "ratio script / engine C++", script / cpp);
    window->DeleteViewport(viewport);
    evaluate("_killchannel chn");
    root().DeleteRenderWindow(window);
  }

  // The script moves the nodes in the scene's pre-render callback, as a program does, from where
  // the plain program starts.
  double scriptFrames() {
    EXPECT_EQ(evaluate("moveEveryFrame"), 1) << log->text();
    const double ms = medianFrameMs(counts_, [&] { root().Update(); });
    EXPECT_EQ(evaluate("steps > 0"), 1);
    EXPECT_EQ(result(), ITOO(1)) << "the callback moved nothing";
    EXPECT_EQ(evaluate("KQ7CbScenePreRender s nil 0"), 1);
    return ms;
  }

  // The same frames with the nodes moved by the engine's C++: what the binding itself costs.
  double cppFrames(const std::vector<KQ7::SNode*>& nodes, const std::vector<Ogre::Vector3>& places) {
    float t = 0;
    return medianFrameMs(counts_, [&] {
      t = movedShift(t);
      for (size_t i = 0; i < nodes.size(); i++) {
        nodes[i]->SetPosition(places[i] + Ogre::Vector3(t, 0, 0));
        nodes[i]->Yaw(0.01f, KQ7::SNode::LOCAL_TS);
      }
      root().Update();
    });
  }

  FrameCounts counts_;
  bool smoke_;
};

}  // namespace

int main(int argc, char** argv) {
  Bench bench(parseCounts(argc, argv));
  bench.run();
  return testing::Test::HasFailure() ? 1 : 0;
}
