// One million KQ7MathsQuatInterpolate calls from a script against the same interpolation written in
// Zelm floats in the same script (normalised ends, the shortest path, linear close to parallel ends,
// a normalised answer), in the same run on the engine's test arrangement. Prints both and the ratio,
// with what the loop costs alone and with the cheapest native of two quaternions in it.
// Run: bench/maths_slerp/maths_slerp [--smoke] (on a display: tests/display/with_display.sh)
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine_fixture.h"

namespace {

const char* const SCRIPT =
    "fun norm(q) = let q -> [x y z w] in let sqrt (x *. x +. y *. y +. z *. z +. w *. w) -> l in\n"
    "  [x /. l y /. l z /. l w /. l];;\n"
    "fun slerp(p, q, t) = let norm p -> [ax ay az aw] in let norm q -> [bx by bz bw] in\n"
    "  let ax *. bx +. ay *. by +. az *. bz +. aw *. bw -> c in\n"
    "  let if c <. 0.0 then (-.1.0) else 1.0 -> s in\n"
    "  let c *. s -> c in\n"
    "  if c <. 0.999 then\n"
    "    let acos c -> angle in let sin angle -> sn in\n"
    "    let (sin ((1.0 -. t) *. angle)) /. sn -> k0 in let s *. (sin (t *. angle)) /. sn -> k1 in\n"
    "    norm [k0 *. ax +. k1 *. bx k0 *. ay +. k1 *. by k0 *. az +. k1 *. bz k0 *. aw +. k1 *. bw]\n"
    "  else\n"
    "    let 1.0 -. t -> k0 in let s *. t -> k1 in\n"
    "    norm [k0 *. ax +. k1 *. bx k0 *. ay +. k1 *. by k0 *. az +. k1 *. bz k0 *. aw +. k1 *. bw];;\n"
    "var a = [0.1 0.2 0.3 0.9];;\n"
    "var b = [(-.0.3) 0.1 0.5 (-.0.6)];;\n"
    "fun natives(n) = let 0 -> i in while i < n do (KQ7MathsQuatInterpolate a b 0.3 1; set i = i + 1); 0;;\n"
    "fun floats(n) = let 0 -> i in while i < n do (slerp a b 0.3; set i = i + 1); 0;;\n"
    "fun cheap(n) = let 0 -> i in while i < n do (KQ7MathsQuatIsEqual a b; set i = i + 1); 0;;\n"
    "fun loop(n) = let 0 -> i in while i < n do (set i = i + 1); 0;;\n"
    "fun same() = let KQ7MathsQuatInterpolate [0.1 0.2 0.3 0.9] [(-.0.3) 0.1 0.5 (-.0.6)] 0.3 1 -> [a b c d] in\n"
    "  let slerp [0.1 0.2 0.3 0.9] [(-.0.3) 0.1 0.5 (-.0.6)] 0.3 -> [e f g h] in\n"
    "  (absf (a -. e)) +. (absf (b -. f)) +. (absf (c -. g)) +. (absf (d -. h));;\n";

double elapsedMs(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

class Bench : public EngineTest {
 public:
  explicit Bench(int calls) : calls_(calls) {}
  void run() {
    SetUp();
    if (!HasFatalFailure()) TestBody();
    TearDown();
  }

 protected:
  void TestBody() override {
    onVm([&] {
      ASSERT_EQ(compile(SCRIPT), 0) << log->text();
      // The two sides compute the same rotation.
      ASSERT_EQ(evaluate("same"), 1) << log->text();
      ASSERT_LT(OTOF(result()), 1e-5f);
      const std::string n = std::to_string(calls_);
      double native = 0, zelm = 0, cheap = 0, loop = 0;
      // The two take turns, so that neither gets the machine's quieter half.
      for (int turn = 0; turn < 2; turn++) {
        native += elapsedMs([&] { ASSERT_EQ(evaluate("natives " + n), 1); });
        zelm += elapsedMs([&] { ASSERT_EQ(evaluate("floats " + n), 1); });
        cheap += elapsedMs([&] { ASSERT_EQ(evaluate("cheap " + n), 1); });
        loop += elapsedMs([&] { ASSERT_EQ(evaluate("loop " + n), 1); });
      }
      std::printf("%-46s %10s %8s\n", (n + " interpolations from a script").c_str(), "ms", "ratio");
      std::printf("%-46s %10.1f %8.2f\n", "slerp in Zelm floats", zelm / 2, 1.0);
      std::printf("%-46s %10.1f %8.2f\n", "KQ7MathsQuatInterpolate", native / 2, zelm / native);
      std::printf("%-46s %10.1f\n", "(the loop with KQ7MathsQuatIsEqual)", cheap / 2);
      std::printf("%-46s %10.1f\n", "(the loop alone)", loop / 2);
    });
  }

 private:
  int calls_;
};

}  // namespace

int main(int argc, char** argv) {
  const bool smoke = argc > 1 && !std::strcmp(argv[1], "--smoke");
  Bench bench(smoke ? 10000 : 1000000);
  bench.run();
  return testing::Test::HasFailure() ? 1 : 0;
}
