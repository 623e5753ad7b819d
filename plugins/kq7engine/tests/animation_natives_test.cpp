// The animation package's natives where a script alone cannot reach: the name of a track made on an
// animation that has two, a NaN time (scripts only ever hold NIL for it), and the ended event of
// an animation deleted by the engine before its delivery.
#include <cmath>

#include "KQ7Anim.h"
#include "KQ7AnimNatives.h"
#include "KQ7BindingValues.h"
#include "KQ7Scene.h"
#include "KQ7SceneEvents.h"
#include "KQ7VmObjects.h"
#include "engine_fixture.h"

namespace {

class AnimationNativesTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    onVm([&] {
      ASSERT_EQ(compile("typeof chn = Chn;;\n"
                        "typeof s = KQ7_SCENE;;\n"
                        "typeof n = KQ7_OBJECT;;\n"
                        "typeof a = KQ7_ANIM;;\n"
                        "var ended = 0;;\n"
                        "fun onEnd(x, u) = set ended = ended + u; 0;;\n"
                        "fun unplugged() = set chn = _openchannel nil nil nil; 0;;\n"),
                0)
          << log->text();
      ASSERT_EQ(evaluate("unplugged"), 1) << log->text();
      window = makeRenderWindow(64, 48);
      ASSERT_EQ(evaluate("set s = KQ7SceneCreate chn \"main\""), 1) << log->text();
      ASSERT_EQ(evaluate("set n = KQ7SceneNodeCreate s \"n\""), 1) << log->text();
      ASSERT_EQ(evaluate("set a = KQ7ObjectCreateNodesAnimation n \"walk\" 2.0"), 1) << log->text();
      anim = static_cast<KQ7::SAnim*>(zelm::pointerOf(m, result()));
      ASSERT_NE(anim, nullptr);
    });
  }
  void TearDown() override {
    onVm([&] {
      evaluate("_killchannel chn");
      root().DeleteRenderWindow(window);
    });
    EngineTest::TearDown();
  }
  // The native's answer for the animation of `a` and one more argument word.
  int32_t call(int (*native)(Mmachine*), int32_t argument) {
    EXPECT_EQ(evaluate("a"), 1);
    EXPECT_EQ(ww->MMpush(m, result()), 0);
    EXPECT_EQ(ww->MMpush(m, argument), 0);
    EXPECT_EQ(native(m), 0);
    return ww->MMpull(m);
  }
  KQ7::SWindow* window = nullptr;
  KQ7::SAnim* anim = nullptr;
};

TEST_F(AnimationNativesTest, TracksAreNamedByTheCountAndANanTimeIsZero) {
  onVm([&] {
    for (int i = 0; i < 3; i++) ASSERT_EQ(evaluate("KQ7AnimationCreateAnimTrack a n 0"), 1) << log->text();
    auto* third = static_cast<KQ7::SAnimTrack*>(zelm::pointerOf(m, result()));
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->GetName(), "2");
    EXPECT_EQ(anim->GetAnimationTrack(0)->GetName(), "0");

    anim->SetTimePosition(1.5f);
    EXPECT_EQ(call(KQ7::KQ7AnimationSetTimePosition, FTOO(NAN)), ITOO(1));
    EXPECT_FLOAT_EQ(anim->GetTimePosition(), 0);
    EXPECT_EQ(call(KQ7::KQ7AnimationSetSpeed, FTOO(-0.0f)), ITOO(1));
    EXPECT_FALSE(std::signbit(anim->GetSpeed()));
    EXPECT_EQ(call(KQ7::KQ7AnimationSetTimePosition, NIL), NIL);
  });
}

TEST_F(AnimationNativesTest, TheEndedCallbackRunsOncePerArrivalAndNotForADeletedAnimation) {
  onVm([&] {
    ASSERT_EQ(evaluate("KQ7CbAnimationEnded a @onEnd 1"), 1) << log->text();
    anim->SetLength(0.1f);
    anim->SetInitialLoop(false);
    anim->SetEnable(true);
    KQ7::SScene* scene = anim->GetParentScene();
    scene->SetFrameClock([](bool) { return 50000; });
    for (int i = 0; i < 5; i++) scene->PreUpdate();
    EXPECT_TRUE(runEventsUntil([&] { return evaluate("ended") == 1 && resultInt() == 1; }, 3000));
    runEventsFor(100);
    ASSERT_EQ(evaluate("ended"), 1);
    EXPECT_EQ(resultInt(), 1);

    // Back from the end, it is told again; an animation its node deleted before delivery (its
    // object stays, emptied) is not.
    anim->SetTimePosition(0);
    scene->PreUpdate();
    scene->PreUpdate();
    scene->PreUpdate();
    anim->GetParentNode()->DeleteAnimation(anim);
    runEventsFor(200);
    ASSERT_EQ(evaluate("ended"), 1);
    EXPECT_EQ(resultInt(), 1);
  });
}

}  // namespace
