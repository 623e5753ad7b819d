// The physics benchmarks' scene (plain_bullet.h) built by a script through "KQ7Phys.pkg" (bodies of
// KQ7BodyCreateBox, a collision callback on the floor pair that counts its calls) and stepped by
// the scene's pre-update, against the plain Bullet program writing its poses into plain OGRE nodes,
// rounds alternating in the same run. Prints each side's median milliseconds per update.
// Run by bench/run; --smoke runs one small round of each, long enough for the boxes to land (on a
// display: tests/display/with_display.sh).
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "KQ7Scene.h"
#include "engine_fixture.h"
#include "plain_bullet.h"
#include "plugin_kernel.h"

namespace {

const char* const SCRIPT =
    "typeof chn = Chn;;\n"
    "typeof s = KQ7_SCENE;;\n"
    "var hits = 0;;\n"
    "fun onHit(c, u, a, b, p, v, f, x) = set hits = hits + 1; 0;;\n"
    "fun body(name, x, y, z, size, material) =\n"
    "  let KQ7SceneNodeCreate s name -> n in\n"
    "  (KQ7ObjectSetPosition n [x y z]; let KQ7BodyCreateBox n size -> b in (KQ7BodySetMaterial b material; b));;\n"
    "fun pairs(a, b) =\n"
    "  KQ7PhysicsMaterialSetDefaultElasticity a b 0.0; KQ7PhysicsMaterialSetDefaultFriction a b 0.5 0.5; 0;;\n"
    "fun build(n, side, size) =\n"
    "  set chn = _openchannel nil nil nil;\n"
    "  set s = KQ7SceneCreate chn \"bench\";\n"
    "  KQ7WorldSetEnabled s 1;\n"
    "  KQ7WorldSetSolverModel s 1;\n"
    "  let KQ7PhysicsMaterialCreate s \"floor\" -> ground in\n"
    "  let KQ7PhysicsMaterialCreate s \"box\" -> box in\n"
    "  (\n"
    "    pairs ground box;\n"
    "    pairs box box;\n"
    "    KQ7CbMaterialCollision ground box @onHit 0;\n"
    "    body \"floor\" 0.0 (0.0 -. 0.5) 0.0 [size 1.0 size] ground;\n"
    "    let 0 -> i in while i < n do\n"
    "    (\n"
    "      let body strcat \"box\" itoa i (1.5 *. itof ((mod i side) - (side / 2))) 2.0\n"
    "        (1.5 *. itof ((i / side) - (side / 2))) [1.0 1.0 1.0] box -> b in\n"
    "      (KQ7BodySetLinearDamping b 0.0; KQ7BodySetAngularDamping b [0.0 0.0 0.0]; KQ7BodySetMass b 1.0);\n"
    "      set i = i + 1\n"
    "    )\n"
    "  );\n"
    "  0;;\n"
    "fun teardown() = KQ7SceneDelete s; _killchannel chn; 0;;\n";

class Bench : public EngineTest {
 public:
  Bench(std::vector<int> counts, int updates, int rounds) : counts_(counts), updates_(updates), rounds_(rounds) {}
  void run() {
    SetUp();
    if (!HasFatalFailure()) TestBody();
    TearDown();
  }

 protected:
  void TestBody() override { onVm([&] { measure(); }); }

 private:
  // Milliseconds per update of the scene the script built; the callback must have run.
  double scriptRun(int n) {
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
    const std::string build = "build " + std::to_string(n) + " " + std::to_string(side) + " " +
                              std::to_string(plain_bullet::floorSize(n)) + "";
    EXPECT_EQ(evaluate("set hits = 0"), 1);
    EXPECT_EQ(evaluate(build), 1) << log->text();
    KQ7::SScene* scene = root().GetScene("bench");
    if (!scene) return -1;
    scene->SetFrameClock([](bool) { return uint64_t{16667}; });
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < updates_; i++) scene->PreUpdate();
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / updates_;
    EXPECT_EQ(evaluate("hits"), 1);
    const bool delivered = resultInt() > 0;
    EXPECT_TRUE(delivered) << "the collision callback never ran";
    EXPECT_EQ(evaluate("teardown"), 1);
    return delivered ? ms : -1;
  }

  void measure() {
    KQ7::SWindow* window = makeRenderWindow(32, 32);
    ASSERT_EQ(compile(SCRIPT), 0) << log->text();
    for (int n : counts_) {
      std::vector<double> script, bullet;
      for (int r = 0; r < rounds_; r++) {
        script.push_back(scriptRun(n));
        bullet.push_back(plain_bullet::bulletRun(root().GetOgreRootPointer(), n, updates_));
      }
      std::printf("bullet+ogre update, %d boxes %.3f ms\n", n, plain_bullet::median(bullet));
      std::printf("script update, %d boxes %.3f ms\n", n, plain_bullet::median(script));
    }
    root().DeleteRenderWindow(window);
  }

  std::vector<int> counts_;
  int updates_;
  int rounds_;
};

}  // namespace

int main(int argc, char** argv) {
  const bool smoke = argc > 1 && !std::strcmp(argv[1], "--smoke");
  Bench bench(smoke ? std::vector<int>{100} : std::vector<int>{100, 1000, 3000}, smoke ? 60 : 300, smoke ? 1 : 3);
  bench.run();
  return testing::Test::HasFailure() ? 1 : 0;
}
