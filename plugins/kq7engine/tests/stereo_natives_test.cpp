// The stereo-mode and stereo-camera natives of "KQ7Zelm.pkg" over a buffer: script values mapped
// to modes, spacing and rotation read back, and the settings that refuse inside a render callback.
#include <cmath>
#include <functional>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

#include "KQ7Natives.h"
#include "KQ7VmObjects.h"
#include "engine_fixture.h"
#include "value_builders.h"

namespace {

// Calls the stereo natives as a script would and checks both the value each one answers and what
// the window then holds. Arguments go onto the VM stack above the buffer's object, the native
// runs, and its single result is pulled off, which brings the buffer back to the top. Each test
// therefore begins with bindBuffer, works inside onVm, and deletes the buffer object from that
// same stack slot at its end. Anything pushed and not consumed would make the next call take the
// wrong value for the buffer.
class StereoNativesTest : public EngineTest {
 protected:
  // A buffer whose VM object stays at the stack's top between calls.
  void bindBuffer() {
    window = makeRenderWindow(64, 48);
    bindBufferObject(window);
  }
  // Returns the native's answer. With `nilBuffer` the native gets NIL in the buffer's place, and
  // the tests expect NIL back.
  int32_t call(int (*native)(Mmachine*), std::initializer_list<int32_t> args, bool nilBuffer = false) {
    return callOnBuffer(native, args, nilBuffer);
  }
  // Pushes a matrix tuple whose element (r, c) is base + 4r + c; a row of `nilRow` is NIL.
  void pushMatrix(float base, int nilRow = -1) {
    // With base 100, element (2, 3) is 100 + 8 + 3 = 111. The element values all differ, so a
    // transposed or shifted read shows up.
    for (int row = 0; row < 4; row++) {
      if (row == nilRow) {
        // The NIL takes the one stack slot the row's tuple would have taken, so the outer tuple
        // below still gathers exactly four rows.
        ASSERT_EQ(ww->MMpush(m, NIL), 0);
        continue;
      }
      for (int column = 0; column < 4; column++) ASSERT_EQ(ww->MMpush(m, FTOO(base + 4.0f * row + column)), 0);
      // Four values become one tuple, so each row adds one slot and the finished matrix leaves a
      // single value on the stack.
      ASSERT_EQ(zelm::pushTuple(m, 4), 0);
    }
    ASSERT_EQ(zelm::pushTuple(m, 4), 0);
  }
  // The C++ twin of pushMatrix, with the same formula. The bases used are small whole numbers,
  // exact in a float, so matrices can be compared with EXPECT_EQ instead of a tolerance.
  static Ogre::Matrix4 expected(float base) {
    Ogre::Matrix4 matrix;
    for (int row = 0; row < 4; row++) {
      for (int column = 0; column < 4; column++) matrix[row][column] = base + 4.0f * row + column;
    }
    return matrix;
  }
  // The custom projection native with two matrices (a NIL row in the right one when asked).
  int32_t setProjection(int32_t enable, int nilRow = -1) {
    // The buffer must be copied before the matrices are pushed, while it is still on top. EXPECT
    // is used here because ASSERT returns void and can't appear in a function that returns a
    // value.
    EXPECT_EQ(ww->MMpush(m, ww->MMget(m, 0)), 0);
    pushMatrix(0);
    pushMatrix(100, nilRow);
    EXPECT_EQ(ww->MMpush(m, enable), 0);
    EXPECT_EQ(KQ7::KQ7BufferSetStereoProjectionMatrix(m), 0);
    // The native has replaced its arguments with one result; pulling it leaves the bound buffer on
    // top for the next call.
    return ww->MMpull(m);
  }
  // Null until bindBuffer runs. The tests use it to look at the C++ state directly, past the
  // natives under test.
  KQ7::SWindow* window = nullptr;
};

// Calls the refusing natives from inside the window's rendering.
struct InFrameCaller : Ogre::RenderTargetListener {
  std::function<void()> body;
  // The body runs in the first update only: it is emptied afterwards, so a further update while
  // the listener is attached would not repeat the calls.
  void preRenderTargetUpdate(const Ogre::RenderTargetEvent&) override {
    if (body) body();
    body = nullptr;
  }
};

TEST_F(StereoNativesTest, ModesSpacingAndRotationFromScriptValues) {
  onVm([&] {
    bindBuffer();
    EXPECT_EQ(call(KQ7::KQ7BufferGetStereoMode, {}), ITOO(0));
    // Modes 0 to 15 are kept in these cases, while 16 and NIL fall back to 0. Each fallback
    // follows a mode other than 0, so a call that was ignored could not pass. The last entry
    // leaves mode 1, which is read again near the end of the test.
    const std::pair<int32_t, int> modes[] = {{ITOO(6), 6}, {ITOO(16), 0}, {ITOO(15), 15}, {NIL, 0}, {ITOO(1), 1}};
    for (const auto& [given, mode] : modes) {
      EXPECT_EQ(call(KQ7::KQ7BufferSetStereoMode, {given}), ITOO(1));
      EXPECT_EQ(call(KQ7::KQ7BufferGetStereoMode, {}), ITOO(mode)) << OTOI(given);
    }
    // Read before any setter has run, so this is the spacing a new buffer starts with.
    EXPECT_FLOAT_EQ(OTOF(call(KQ7::KQ7BufferGetStereoEyeSpacing, {})), 0.06f);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // NIL and NaN both store 0, and each comes after a non-zero spacing so the change is visible.
    // A stored NaN would fail the comparison, since NaN equals nothing.
    const std::pair<int32_t, float> spacings[] = {{FTOO(0.1f), 0.1f}, {NIL, 0.0f}, {FTOO(0.25f), 0.25f}, {FTOO(nan), 0.0f}};
    for (const auto& [given, spacing] : spacings) {
      EXPECT_EQ(call(KQ7::KQ7BufferSetStereoEyeSpacing, {given}), ITOO(1));
      EXPECT_FLOAT_EQ(OTOF(call(KQ7::KQ7BufferGetStereoEyeSpacing, {})), spacing);
    }
    // The setting is normalised to 0 or 1: 5 reads back as 1, but -1 reads as 0, so the rule is
    // "greater than zero" and not "non-zero".
    const std::pair<int32_t, int> rotations[] = {{ITOO(1), 1}, {ITOO(0), 0}, {ITOO(5), 1}, {NIL, 0}, {ITOO(-1), 0}};
    for (const auto& [given, rotated] : rotations) {
      EXPECT_EQ(call(KQ7::KQ7BufferSetStereoRotateView, {given}), ITOO(1));
      EXPECT_EQ(call(KQ7::KQ7BufferGetStereoRotateView, {}), ITOO(rotated));
    }
    // The projection settings: NIL and NaN read 0, but NIL reads 1 for the field of view.
    const KQ7::StereoManager& stereo = window->GetStereoManager();
    // Pairs a setter native with the C++ getter that shows its effect, as these settings are
    // checked through the manager and not through a native.
    struct FloatCase {
      int (*native)(Mmachine*);
      int32_t given;
      float (KQ7::StereoManager::*read)() const;
      float expected;
    };
    // Consecutive cases for the same setting expect different values, so a setter that did nothing
    // would be caught. For the field of view the sequence is 0.8, then 1 from NIL, then 0 from
    // NaN.
    const FloatCase floats[] = {
        {KQ7::KQ7BufferSetStereoProjectionCenterOffset, FTOO(0.5f), &KQ7::StereoManager::GetStereoProjectionOffset, 0.5f},
        {KQ7::KQ7BufferSetStereoProjectionCenterOffset, NIL, &KQ7::StereoManager::GetStereoProjectionOffset, 0.0f},
        {KQ7::KQ7BufferSetStereoAspectRatio, FTOO(1.5f), &KQ7::StereoManager::GetStereoAspectRatio, 1.5f},
        {KQ7::KQ7BufferSetStereoAspectRatio, FTOO(nan), &KQ7::StereoManager::GetStereoAspectRatio, 0.0f},
        {KQ7::KQ7BufferSetStereoFOVy, FTOO(0.8f), &KQ7::StereoManager::GetStereoFOVy, 0.8f},
        {KQ7::KQ7BufferSetStereoFOVy, NIL, &KQ7::StereoManager::GetStereoFOVy, 1.0f},
        {KQ7::KQ7BufferSetStereoFOVy, FTOO(nan), &KQ7::StereoManager::GetStereoFOVy, 0.0f},
    };
    for (const FloatCase& c : floats) {
      EXPECT_EQ(call(c.native, {c.given}), ITOO(1));
      // The inner parentheses are required: a call binds tighter than `.*`.
      EXPECT_FLOAT_EQ((stereo.*c.read)(), c.expected);
    }
    // The lens corrections: four floats switch one on, NIL switches it off.
    const std::pair<int (*)(Mmachine*), const std::pair<bool, Ogre::Vector4>& (KQ7::StereoManager::*)() const>
        corrections[] = {{KQ7::KQ7BufferSetStereoDistortion, &KQ7::StereoManager::GetStereoDistortion},
                         {KQ7::KQ7BufferSetStereoChromAbCorrection, &KQ7::StereoManager::GetStereoChromaticAbCorrection}};
    for (const auto& [native, read] : corrections) {
      // The tuple is made on the stack, above the buffer, where a collection keeps it current.
      ASSERT_EQ(ww->MMpush(m, ww->MMget(m, 0)), 0);
      // A NIL or NaN element only becomes 0, giving (1, 0, 0, 0.5) with the correction on. It
      // takes NIL in place of the whole tuple to switch it off.
      for (int32_t value : {FTOO(1.0f), NIL, FTOO(nan), FTOO(0.5f)}) ASSERT_EQ(ww->MMpush(m, value), 0);
      ASSERT_EQ(zelm::pushTuple(m, 4), 0);
      EXPECT_EQ(native(m), 0);
      EXPECT_EQ(ww->MMpull(m), ITOO(1));
      EXPECT_TRUE((stereo.*read)().first);
      EXPECT_EQ((stereo.*read)().second, Ogre::Vector4(1.0f, 0.0f, 0.0f, 0.5f));
      // Switching off also clears the four stored values, so none of the old ones remain.
      EXPECT_EQ(call(native, {NIL}), ITOO(1));
      EXPECT_FALSE((stereo.*read)().first);
      EXPECT_EQ((stereo.*read)().second, Ogre::Vector4::ZERO);
    }
    // The old stereo-vision pair does nothing and answers NIL.
    EXPECT_EQ(call(KQ7::KQ7BufferSetStereoVision, {ITOO(1), FTOO(1.0f), FTOO(2.0f)}), NIL);
    EXPECT_EQ(call(KQ7::KQ7BufferGetStereoVisionProperties, {}), NIL);
    // Still the 1 left by the last entry of the mode table: the old pair has not touched the mode.
    EXPECT_EQ(call(KQ7::KQ7BufferGetStereoMode, {}), ITOO(1));
    for (auto native : {KQ7::KQ7BufferGetStereoMode, KQ7::KQ7BufferGetStereoEyeSpacing,
                        KQ7::KQ7BufferGetStereoRotateView}) {
      EXPECT_EQ(call(native, {}, true), NIL);
    }
    EXPECT_EQ(call(KQ7::KQ7BufferSetStereoMode, {ITOO(6)}, true), NIL);
    EXPECT_TRUE(logged("KQ7BufferSetStereoMode: the buffer is NIL or destroyed"));
    // Must come last, as the calls above need the live buffer, and it relies on the stack being
    // balanced so that slot 0 is still that buffer.
    ww->OBJdelTM(m, KQ7::KQ7BUFFER, ww->MMget(m, 0));
  });
}

TEST_F(StereoNativesTest, ModeAndRotationRefuseInsideARenderCallback) {
  onVm([&] {
    bindBuffer();
    InFrameCaller caller;
    // These start at 0, and the list below starts empty, so the checks for NIL after the frame
    // also fail if the callback never ran.
    int32_t mode = 0, rotation = 0;
    std::vector<int32_t> settings;
    caller.body = [&] {
      mode = call(KQ7::KQ7BufferSetStereoMode, {ITOO(6)});
      rotation = call(KQ7::KQ7BufferSetStereoRotateView, {ITOO(1)});
      // NIL is a valid argument for these five outside a frame, where they answer 1, so a NIL
      // answer here can only mean refusal.
      for (auto native : {KQ7::KQ7BufferSetStereoProjectionCenterOffset, KQ7::KQ7BufferSetStereoAspectRatio,
                          KQ7::KQ7BufferSetStereoFOVy, KQ7::KQ7BufferSetStereoDistortion,
                          KQ7::KQ7BufferSetStereoChromAbCorrection}) {
        settings.push_back(call(native, {NIL}));
      }
      settings.push_back(call(KQ7::KQ7BufferSetStereoWindow, {NIL, NIL, NIL, ITOO(1)}));
      // The eye sizes refuse only with both points given.
      EXPECT_EQ(ww->MMpush(m, ww->MMget(m, 0)), 0);
      // Both points are valid (64, 48) pairs because a NIL point makes this native answer NIL
      // anyway, which would hide whether the frame was the cause.
      for (int eye = 0; eye < 2; eye++) {
        EXPECT_EQ(ww->MMpush(m, ITOO(64)), 0);
        EXPECT_EQ(ww->MMpush(m, ITOO(48)), 0);
        EXPECT_EQ(zelm::pushTuple(m, 2), 0);
      }
      EXPECT_EQ(KQ7::KQ7BufferSetStereoMeshTextureSize(m), 0);
      settings.push_back(ww->MMpull(m));
    };
    // The listener is a local and its body captures locals by reference, so it has to be removed
    // before this scope ends. The update between the two calls is what triggers the body.
    window->GetOgreRenderWindowPointer()->addListener(&caller);
    root().Update();
    window->GetOgreRenderWindowPointer()->removeListener(&caller);
    EXPECT_EQ(mode, NIL);
    EXPECT_EQ(rotation, NIL);
    EXPECT_TRUE(logged("KQ7BufferSetStereoMode: Can not be called in a render callback"));
    EXPECT_TRUE(logged("KQ7BufferSetStereoRotateView: Can not be called in a render callback"));
    // Five settings from the loop, the stereo window and the eye sizes make seven answers.
    EXPECT_EQ(settings, std::vector<int32_t>(7, NIL));
    for (const char* name : {"KQ7BufferSetStereoProjectionCenterOffset", "KQ7BufferSetStereoAspectRatio",
                             "KQ7BufferSetStereoFOVy", "KQ7BufferSetStereoDistortion",
                             "KQ7BufferSetStereoChromAbCorrection", "KQ7BufferSetStereoWindow",
                             "KQ7BufferSetStereoMeshTextureSize"}) {
      EXPECT_TRUE(logged(std::string(name) + ": Can not be called in a render callback")) << name;
    }
    // The state behind the refusals is unchanged. Had the NIL arguments been accepted, the field
    // of view would be 1 and the window height 1024; the eye width would no longer be 0 if the
    // size had been applied.
    EXPECT_EQ(window->GetStereoManager().GetStereoFOVy(), 0.0f);
    EXPECT_EQ(window->GetStereoManager().GetStereoWindowSize().y, 800);
    EXPECT_EQ(window->GetStereoViewportSize().first.x, 0);
    EXPECT_EQ(call(KQ7::KQ7BufferGetStereoMode, {}), ITOO(0));
    EXPECT_EQ(call(KQ7::KQ7BufferGetStereoRotateView, {}), ITOO(0));
    // Outside the frame both succeed.
    EXPECT_EQ(call(KQ7::KQ7BufferSetStereoMode, {ITOO(6)}), ITOO(1));
    EXPECT_EQ(call(KQ7::KQ7BufferSetStereoRotateView, {ITOO(1)}), ITOO(1));
    EXPECT_EQ(call(KQ7::KQ7BufferGetStereoMode, {}), ITOO(6));
    ww->OBJdelTM(m, KQ7::KQ7BUFFER, ww->MMget(m, 0));
  });
}

TEST_F(StereoNativesTest, CustomProjectionAndTimeWarpMatrices) {
  onVm([&] {
    bindBuffer();
    bool use = true;
    Ogre::Matrix4 left, right;
    EXPECT_EQ(call(KQ7::KQ7BufferGetStereoCustomProjection, {}), ITOO(0));
    EXPECT_EQ(setProjection(ITOO(1)), ITOO(1));
    // The getter overwrites all three variables, so they are reused for each check below.
    window->GetStereoCustomProjectonMatrix(use, left, right);
    EXPECT_TRUE(use);
    EXPECT_EQ(left, expected(0));
    EXPECT_EQ(right, expected(100));
    EXPECT_EQ(call(KQ7::KQ7BufferGetStereoCustomProjection, {}), ITOO(1));
    // Read back as [left right], row by row.
    const int32_t both = call(KQ7::KQ7BufferGetStereoProjectionMatrix, {});
    ASSERT_TRUE(ISREF(both));
    ASSERT_EQ(ww->MMsize(m, OTOP(both)), 2);
    // Entry 1 of the pair is the right matrix. Its row 2, column 3 is 100 + 8 + 3 = 111; a
    // transposed matrix would give 100 + 12 + 2 = 114.
    const int32_t rightRow2 = ww->MMfetch(m, OTOP(ww->MMfetch(m, OTOP(both), 1)), 2);
    EXPECT_FLOAT_EQ(OTOF(ww->MMfetch(m, OTOP(rightRow2), 3)), 111.0f);
    // A NIL row changes nothing; enable 0 goes back to identity.
    EXPECT_EQ(setProjection(ITOO(1), 2), NIL);
    window->GetStereoCustomProjectonMatrix(use, left, right);
    EXPECT_TRUE(use);
    EXPECT_EQ(right, expected(100));
    // Valid matrices are passed here too, yet identity is read back: disabling discards the
    // arguments instead of storing them for later.
    EXPECT_EQ(setProjection(ITOO(0)), ITOO(1));
    window->GetStereoCustomProjectonMatrix(use, left, right);
    EXPECT_FALSE(use);
    EXPECT_EQ(left, Ogre::Matrix4::IDENTITY);
    EXPECT_EQ(right, Ogre::Matrix4::IDENTITY);
    EXPECT_EQ(call(KQ7::KQ7BufferGetStereoProjectionMatrix, {}, true), NIL);

    // Time warp: four matrices in argument order; a NIL row gives NIL and changes nothing.
    auto setTimeWarp = [&](int nilRow) {
      EXPECT_EQ(ww->MMpush(m, ww->MMget(m, 0)), 0);
      // Only the last matrix can get the NIL row, so three good ones come before it and would show
      // if they were stored as they were read.
      for (int i = 0; i < 4; i++) pushMatrix(10.0f * i, i == 3 ? nilRow : -1);
      EXPECT_EQ(KQ7::KQ7BufferSetStereoTimeWarpMatrix(m), 0);
      return ww->MMpull(m);
    };
    // The refused call comes first, while matrix 0 is still identity. Afterwards it could not be
    // told from a matrix left by a successful call.
    EXPECT_EQ(setTimeWarp(1), NIL);
    EXPECT_EQ(window->GetStereoManager().GetTimeWarpMatrix(0), Ogre::Matrix4::IDENTITY);
    EXPECT_EQ(setTimeWarp(-1), ITOO(1));
    // The bases 0, 10, 20 and 30 differ, so matrices stored in the wrong order fail.
    for (int i = 0; i < 4; i++) EXPECT_EQ(window->GetStereoManager().GetTimeWarpMatrix(i), expected(10.0f * i));
    ww->OBJdelTM(m, KQ7::KQ7BUFFER, ww->MMget(m, 0));
  });
}

TEST_F(StereoNativesTest, MeshMappingEyeSizesAndTheStereoWindow) {
  onVm([&] {
    bindBuffer();
    const KQ7::StereoManager& stereo = window->GetStereoManager();
    auto pushPair = [&](int32_t a, int32_t b) {
      ASSERT_EQ(ww->MMpush(m, a), 0);
      ASSERT_EQ(ww->MMpush(m, b), 0);
      ASSERT_EQ(zelm::pushTuple(m, 2), 0);
    };
    // Pushes the buffer, one tuple per pair and then the plain `tail` values. The pair at index
    // `nilPair` is replaced by NIL, keeping the argument count right; -1 matches no index, hence
    // the signed comparison.
    auto callWithPairs = [&](int (*native)(Mmachine*), const std::vector<std::pair<int32_t, int32_t>>& pairs,
                             std::initializer_list<int32_t> tail, int nilPair = -1) {
      EXPECT_EQ(ww->MMpush(m, ww->MMget(m, 0)), 0);
      for (size_t i = 0; i < pairs.size(); i++) {
        if (static_cast<int>(i) == nilPair) {
          EXPECT_EQ(ww->MMpush(m, NIL), 0);
        } else {
          pushPair(pairs[i].first, pairs[i].second);
        }
      }
      for (int32_t value : tail) EXPECT_EQ(ww->MMpush(m, value), 0);
      EXPECT_EQ(native(m), 0);
      return ww->MMpull(m);
    };
    const std::vector<std::pair<int32_t, int32_t>> uvs = {
        {FTOO(0.5f), FTOO(1.0f)}, {FTOO(0.25f), NIL}, {FTOO(2.0f), FTOO(0.5f)}, {NIL, FTOO(0.75f)}};
    // The third pair is NIL as a whole, which refuses the call. Slot 0 keeps its initial (1, 1)
    // although the first pair was valid.
    EXPECT_EQ(callWithPairs(KQ7::KQ7BufferSetStereoMeshUvParams, uvs, {}, 2), NIL);
    EXPECT_EQ(stereo.GetStereoMeshUV(0), Ogre::Vector2::UNIT_SCALE);
    EXPECT_EQ(callWithPairs(KQ7::KQ7BufferSetStereoMeshUvParams, uvs, {}), ITOO(1));
    // A NIL inside a pair is not a refusal: that coordinate becomes 0.
    const Ogre::Vector2 mapped[] = {{0.5f, 1.0f}, {0.25f, 0.0f}, {2.0f, 0.5f}, {0.0f, 0.75f}};
    for (int i = 0; i < 4; i++) EXPECT_EQ(stereo.GetStereoMeshUV(i), mapped[i]) << i;

    // Eye sizes: a NIL point changes nothing; the configured sizes are kept left first, and a
    // window without a registered viewport has no eye texture to answer for: (0, 0) twice.
    const std::vector<std::pair<int32_t, int32_t>> sizes = {{ITOO(640), ITOO(480)}, {ITOO(320), ITOO(240)}};
    EXPECT_EQ(callWithPairs(KQ7::KQ7BufferSetStereoMeshTextureSize, sizes, {}, 1), NIL);
    EXPECT_EQ(callWithPairs(KQ7::KQ7BufferSetStereoMeshTextureSize, sizes, {}), ITOO(1));
    EXPECT_TRUE(window->GetSizeDirty());
    // 640 and 240 each occur once among the four numbers, so swapped eyes or swapped axes would be
    // noticed.
    EXPECT_EQ(stereo.GetStereoMeshRttSize().first.x, 640);
    EXPECT_EQ(stereo.GetStereoMeshRttSize().second.y, 240);
    const int32_t read = call(KQ7::KQ7BufferGetStereoViewportSize, {});
    ASSERT_TRUE(ISREF(read));
    const int32_t right = ww->MMfetch(m, OTOP(read), 1);
    EXPECT_EQ(ww->MMfetch(m, OTOP(ww->MMfetch(m, OTOP(read), 0)), 0), ITOO(0));
    EXPECT_EQ(ww->MMfetch(m, OTOP(right), 0), ITOO(0));
    EXPECT_EQ(ww->MMfetch(m, OTOP(right), 1), ITOO(0));

    // The stereo window: NIL position and size give a 1280 x 1024 window at (0, 0), NIL monitor -1.
    EXPECT_EQ(call(KQ7::KQ7BufferSetStereoWindow, {NIL, NIL, NIL, ITOO(1)}), ITOO(1));
    EXPECT_EQ(stereo.GetStereoWindowPosition().x, 0);
    EXPECT_EQ(stereo.GetStereoWindowPosition().y, 0);
    EXPECT_EQ(stereo.GetStereoWindowSize().x, 1280);
    EXPECT_EQ(stereo.GetStereoWindowSize().y, 1024);
    EXPECT_EQ(stereo.GetStereoWindowMonitor(), -1);
    EXPECT_TRUE(stereo.GetStereoWindowEnabled());
    // The tail is the monitor and then the enable flag. Each value differs from what the NIL call
    // left, so the whole state has to be replaced, including the flag going back to false.
    EXPECT_EQ(callWithPairs(KQ7::KQ7BufferSetStereoWindow, {{ITOO(10), ITOO(20)}, {ITOO(800), ITOO(600)}},
                            {ITOO(2), ITOO(0)}),
              ITOO(1));
    EXPECT_EQ(stereo.GetStereoWindowPosition().y, 20);
    EXPECT_EQ(stereo.GetStereoWindowSize().x, 800);
    EXPECT_EQ(stereo.GetStereoWindowMonitor(), 2);
    EXPECT_FALSE(stereo.GetStereoWindowEnabled());
    ww->OBJdelTM(m, KQ7::KQ7BUFFER, ww->MMget(m, 0));
  });
}

TEST_F(StereoNativesTest, DistortionMeshesSkipWhatIsMissingAndEyeTexturesAreHandles) {
  onVm([&] {
    bindBuffer();
    const KQ7::StereoManager& stereo = window->GetStereoManager();
    auto push = [&](int32_t v) { ASSERT_EQ(ww->MMpush(m, v), 0); };
    // A list of the values pushed by `elements` (each leaves one value), built from its end.
    auto pushList = [&](const std::vector<std::function<void()>>& elements) {
      // NIL ends the list, and an empty `elements` leaves just this NIL. For [a b] the steps are
      // NIL, then [b NIL], then [a [b NIL]], which is why the elements are visited in reverse.
      push(NIL);
      for (auto it = elements.rbegin(); it != elements.rend(); ++it) {
        (*it)();
        // [element next]: the element is on top, the rest of the list below it; swapped in place,
        // since a push may collect and move what a local holds.
        const int32_t element = ww->MMget(m, 0);
        ww->MMset(m, 0, ww->MMget(m, 1));
        ww->MMset(m, 1, element);
        ASSERT_EQ(zelm::pushTuple(m, 2), 0);
      }
    };
    auto pushFloats = [&](std::initializer_list<int32_t> values) {
      for (int32_t v : values) push(v);
      ASSERT_EQ(zelm::pushTuple(m, static_cast<int>(values.size())), 0);
    };
    // [position uvs a b]; a NIL position makes the vertex one to skip.
    auto vertex = [&](bool withPosition, float x, std::vector<std::function<void()>> uvs, int32_t a) {
      // The closure runs later, inside pushList, when this call's parameters are gone, so they are
      // copied. The push helpers live in the test body and can be held by reference.
      return [=, &push, &pushList, &pushFloats] {
        if (withPosition) {
          pushFloats({FTOO(x), FTOO(x + 1), NIL});
        } else {
          push(NIL);
        }
        pushList(uvs);
        push(a);
        push(FTOO(0.5f));
        ASSERT_EQ(zelm::pushTuple(m, 4), 0);
      };
    };
    auto uv = [&](float u) { return [=, &pushFloats] { pushFloats({FTOO(u), FTOO(u / 2)}); }; };
    auto nil = [&] { return [&push] { push(NIL); }; };
    auto index = [&](int32_t i) { return [=, &push] { push(i); }; };
    auto pushMesh = [&](float base) {
      // Of these four vertices two survive: the NIL entry and the one without a position are
      // dropped. The first also has a NIL among its texture coordinates, and the last has none at
      // all and a NIL for its third field.
      pushList({vertex(true, base, {uv(0.5f), nil(), uv(1.0f)}, FTOO(0.25f)), nil(),
                vertex(false, 9, {uv(0.1f)}, FTOO(0.75f)), vertex(true, base + 2, {}, NIL)});
      // The -1 and the NIL are dropped, which leaves the indices 0 and 1.
      pushList({index(ITOO(0)), index(ITOO(-1)), nil(), index(ITOO(1))});
      ASSERT_EQ(zelm::pushTuple(m, 2), 0);
    };
    // A NIL mesh gives NIL and sets nothing.
    push(ww->MMget(m, 0));
    // The good mesh is the left one and comes before the NIL, so an implementation that stored
    // meshes as it read them would leave the left one filled.
    pushMesh(1);
    push(NIL);
    ASSERT_EQ(KQ7::KQ7BufferSetStereoMeshes(m), 0);
    EXPECT_EQ(ww->MMpull(m), NIL);
    EXPECT_TRUE(stereo.GetStereoMesh(true).vertices.empty());

    push(ww->MMget(m, 0));
    pushMesh(1);
    pushMesh(10);
    ASSERT_EQ(KQ7::KQ7BufferSetStereoMeshes(m), 0);
    EXPECT_EQ(ww->MMpull(m), ITOO(1));
    for (const bool left : {true, false}) {
      const KQ7::StereoManager::Mesh& mesh = stereo.GetStereoMesh(left);
      const float base = left ? 1.0f : 10.0f;
      // ASSERT stops the test here, before the lines below index into a vector that may be too
      // short.
      ASSERT_EQ(mesh.vertices.size(), 2u) << left;
      EXPECT_EQ(mesh.vertices[0], Ogre::Vector3(base, base + 1, 0));
      EXPECT_EQ(mesh.vertices[1], Ogre::Vector3(base + 2, base + 3, 0));
      // A vertex without texture coordinates still gets an empty entry, so the per-vertex arrays
      // stay in step with `vertices`.
      ASSERT_EQ(mesh.uvs.size(), 2u);
      ASSERT_EQ(mesh.uvs[0].size(), 2u);
      EXPECT_EQ(mesh.uvs[0][1], Ogre::Vector2(1.0f, 0.5f));
      EXPECT_TRUE(mesh.uvs[1].empty());
      // The third field of a vertex lands here, 0.25 and then 0 for the NIL; the fourth, 0.5 for
      // both, is the time warp.
      EXPECT_EQ(mesh.vignette, (std::vector<float>{0.25f, 0.0f}));
      EXPECT_EQ(mesh.timeWarp, (std::vector<float>{0.5f, 0.5f}));
      EXPECT_EQ(mesh.indices, (std::vector<int>{0, 1}));
    }

    // The eye textures: two handles holding the native ids, and 0 for a render system that is no
    // Direct3D 11.
    const int32_t textures = call(KQ7::KQ7BufferGetStereoTextures, {});
    ASSERT_TRUE(ISREF(textures));
    ASSERT_EQ(ww->MMsize(m, OTOP(textures)), 3);
    for (int i = 0; i < 2; i++) {
      const int32_t handle = ww->MMfetch(m, OTOP(textures), i);
      ASSERT_TRUE(ISREF(handle)) << i;
      const int32_t inner = ww->MMfetch(m, OTOP(handle), 0);
      ASSERT_TRUE(ISREF(inner)) << i;
      // The handle exists even with no texture behind it: its first field is a reference, and the
      // pointer that holds is null.
      EXPECT_EQ(zelm::pointerOf(m, inner), nullptr) << i;
    }
    EXPECT_EQ(ww->MMfetch(m, OTOP(textures), 2), ITOO(0));
    EXPECT_EQ(call(KQ7::KQ7BufferGetStereoTextures, {}, true), NIL);
    ww->OBJdelTM(m, KQ7::KQ7BUFFER, ww->MMget(m, 0));
  });
}

}  // namespace
