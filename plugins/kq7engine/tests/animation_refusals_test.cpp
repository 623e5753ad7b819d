// Every native of the animation and bone packages given a destroyed object in place of each object
// it takes answers nil, for objects destroyed by their own native and for those that went with
// their owner, after the same call on live objects answered something. The table below holds one
// call per native row of the two packages, which the test checks against the packages' rows.
#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "KQ7AnimNatives.h"
#include "KQ7BoneNatives.h"
#include "engine_fixture.h"
#include "partitions.h"

namespace fs = std::filesystem;

namespace {

// A call of one native: its arguments, where %A stands for an animation, %T for a node track, %Q
// for a sequence track, %O for an entity with a skeleton and %B for a bone. %a and %t are an
// animation and a track made for the call, for the natives that destroy their object.
struct Call {
  const char* native;
  const char* arguments;
};

const Call CALLS[] = {
    {"KQ7AnimTrackGetObject", "%T"},
    {"KQ7AnimTrackCreateKey", "%T 0.5 [1.0 0.0 0.0] [0.0 0.0 0.0 1.0] [1.0 1.0 1.0]"},
    {"KQ7AnimTrackSetKeyTransform", "%T 0 [2.0 0.0 0.0] [0.0 0.0 0.0 1.0] [1.0 1.0 1.0]"},
    {"KQ7AnimTrackGetKeyTransform", "%T 0"},
    {"KQ7AnimTrackGetNumKeys", "%T"},
    {"KQ7AnimTrackGetKeyTime", "%T 1"},
    {"KQ7AnimTrackRemoveKey", "%T 99"},
    {"KQ7AnimTrackOptimise", "%T"},
    {"KQ7AnimTrackRemoveAllKeys", "%t"},
    {"KQ7AnimationGetName", "%A"},
    {"KQ7AnimationSetLenght", "%A 2.0"},
    {"KQ7AnimationSetLength", "%A 2.0"},
    {"KQ7AnimationSetTimePosition", "%A 0.5"},
    {"KQ7AnimationSetWeight", "%A 1.0"},
    {"KQ7AnimationSetInterpMode", "%A KQ7_IM_LINEAR"},
    {"KQ7AnimationSetRotInterpMode", "%A KQ7_RIM_LINEAR"},
    {"KQ7AnimationGetInterpMode", "%A"},
    {"KQ7AnimationGetType", "%A"},
    {"KQ7AnimTrackDestroy", "%t"},
    {"KQ7AnimationGetRotInterpMode", "%A"},
    {"KQ7AnimationSetEnable", "%A 0"},
    {"KQ7AnimationSetPause", "%A 1"},
    {"KQ7AnimationSetLoop", "%A 1"},
    {"KQ7AnimationOptimise", "%A 0"},
    {"KQ7AnimationGetEnable", "%A"},
    {"KQ7AnimationGetPause", "%A"},
    {"KQ7AnimationGetLoop", "%A"},
    {"KQ7AnimationGetLenght", "%A"},
    {"KQ7AnimationGetLength", "%A"},
    {"KQ7AnimationGetTimePosition", "%A"},
    {"KQ7AnimationGetWeight", "%A"},
    {"KQ7AnimationHasEnded", "%A"},
    {"KQ7AnimationNumOfAnimationTrack", "%A"},
    {"KQ7ObjectSkeletonNumOfAnimations", "%O"},
    {"KQ7ObjectGetVertexAnimations", "%O"},
    {"KQ7ObjectGetAnimations", "%O"},
    {"KQ7AnimationListAnimTrack", "%A"},
    {"KQ7ObjectGetDisplaySkeleton", "%O"},
    {"KQ7ObjectHasSkeleton", "%O"},
    {"KQ7ObjectIsHardwareSkinningEnabled", "%O"},
    {"KQ7ObjectSkeletonSetBindPose", "%O"},
    {"KQ7ObjectSkeletonSetBlendMode", "%O KQ7_ANIMBLEND_AVERAGE"},
    {"KQ7ObjectSkeletonGetBlendMode", "%O"},
    {"KQ7ObjectSetDisplaySkeleton", "%O 1"},
    {"KQ7AnimationAddTime", "%A 0.1"},
    {"KQ7AnimationDestroy", "%a"},
    {"KQ7AnimationGetAnimTrack", "%A 0"},
    {"KQ7AnimationSetSpeed", "%A 1.0"},
    {"KQ7AnimationGetSpeed", "%A"},
    {"KQ7CbAnimationEnded", "%A @onEnd 0"},
    // The object and the integer are not used: a destroyed object there is no refusal.
    {"KQ7AnimationCreateAnimTrack", "%A n 0"},
    {"KQ7AnimationSetSkipFrame", "%A 0"},
    {"KQ7AnimationGetSkipFrame", "%A"},
    {"KQ7AnimTrackCreateSequenceKey", "%Q %A 1.0 0.0 0.0"},
    {"KQ7AnimTrackGetSequenceKey", "%Q 0"},
    {"KQ7AnimTrackSetSequenceKey", "%Q 0 1.0 0.0 0.0"},
    {"KQ7AnimTrackMoveSequenceKey", "%Q 0 0"},
    {"KQ7BoneListFromMesh", "%O"},
    {"KQ7GetRootBoneFromMesh", "%O"},
    {"KQ7GetRootBonesFromMesh", "%O"},
    {"KQ7GetBoneLocalOrientation", "%B [0.0 0.0 0.0 1.0]"},
};

// What each stand-in is on the live call, and the destroyed objects of its type.
const std::map<char, std::string> LIVE = {
    {'A', "anim"},
    {'T', "track"},
    {'Q', "seqTrack"},
    {'O', "bar"},
    {'B', "bone"},
    {'a', "(KQ7ObjectCreateNodesAnimation n \"fresh\" 1.0)"},
    {'t', "(KQ7AnimationCreateAnimTrack anim n 0)"},
};
const std::vector<std::string> DEAD_ANIMS = {"goneAnim", "goneBend", "goneSeq"};
const std::vector<std::string> DEAD_TRACKS = {"goneTrack", "orphanTrack", "goneBendTrack", "goneSeqTrack"};
const std::vector<std::string> DEAD_OBJECTS = {"goneBar", "goneBone"};

const std::vector<std::string>& deadOf(char standIn) {
  switch (standIn) {
    case 'A':
    case 'a':
      return DEAD_ANIMS;
    case 'T':
    case 't':
    case 'Q':
      return DEAD_TRACKS;
    default:
      return DEAD_OBJECTS;
  }
}

// The call's text with the stand-in at `position` (counted among the stand-ins) replaced by
// `dead`, and every other one by its live object; `position` -1 makes the live call.
std::string callText(const Call& call, int position, const std::string& dead) {
  std::string text = std::string("(") + call.native + " ";
  int standIn = 0;
  for (const char* c = call.arguments; *c; c++) {
    if (*c == '%') {
      c++;
      text += standIn++ == position ? dead : LIVE.at(*c);
    } else {
      text += *c;
    }
  }
  return text + ")";
}

std::vector<char> standInsOf(const Call& call) {
  std::vector<char> found;
  for (const char* c = call.arguments; *c; c++) {
    if (*c == '%') found.push_back(*++c);
  }
  return found;
}

class AnimationRefusalsTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    char name[] = "/tmp/kq7refusals.XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    parts_ = name;
    fs::create_directories(parts_ + "/cache");
    fs::create_directories(parts_ + "/one");
    for (const char* file : {"bar.mesh", "bar.skeleton"}) {
      fs::copy_file(std::string(KQ7_TEST_MESHES) + "/" + file, parts_ + "/one/" + file);
    }
    onVm([&] {
      SPdesallocpackdir();
      SPregistPart((parts_ + "/cache/").c_str(), "0", 0);
      SPregistPart((parts_ + "/one/").c_str(), "0", 2);
      SPinitpack();
      window = makeRenderWindow(32, 32);
      ASSERT_EQ(compile("typeof chn = Chn;;\n"
                        "typeof s = KQ7_SCENE;;\n"
                        "typeof n = KQ7_OBJECT;;\n"
                        "typeof bar = KQ7_OBJECT;;\n"
                        "typeof bone = KQ7_OBJECT;;\n"
                        "typeof anim = KQ7_ANIM;;\n"
                        "typeof track = KQ7_ANIMTRACK;;\n"
                        "typeof seqTrack = KQ7_ANIMTRACK;;\n"
                        "typeof goneAnim = KQ7_ANIM;;\n"
                        "typeof goneBend = KQ7_ANIM;;\n"
                        "typeof goneSeq = KQ7_ANIM;;\n"
                        "typeof goneTrack = KQ7_ANIMTRACK;;\n"
                        "typeof orphanTrack = KQ7_ANIMTRACK;;\n"
                        "typeof goneBendTrack = KQ7_ANIMTRACK;;\n"
                        "typeof goneSeqTrack = KQ7_ANIMTRACK;;\n"
                        "typeof goneBar = KQ7_OBJECT;;\n"
                        "typeof goneBone = KQ7_OBJECT;;\n"
                        "fun onEnd(a, u) = 0;;\n"
                        "fun skinned(name) =\n"
                        "  let KQ7SceneLoadEntity s nil name _checkpack \"bar.mesh\" -> e in\n"
                        "  KQ7EntityAttachSkeleton e _checkpack \"bar.skeleton\";;\n"
                        "fun live() =\n"
                        "  set chn = _openchannel nil nil nil;\n"
                        "  set s = KQ7SceneCreate chn \"main\";\n"
                        "  set n = KQ7SceneNodeCreate s \"n\";\n"
                        "  set bar = skinned \"bar\";\n"
                        "  set bone = KQ7GetRootBoneFromMesh bar;\n"
                        "  set anim = KQ7ObjectCreateNodesAnimation n \"walk\" 2.0;\n"
                        "  set track = KQ7AnimationCreateAnimTrack anim n 0;\n"
                        "  KQ7AnimTrackCreateKey track 0.0 [0.0 0.0 0.0] [0.0 0.0 0.0 1.0] [1.0 1.0 1.0];\n"
                        "  KQ7AnimTrackCreateKey track 2.0 [10.0 0.0 0.0] [0.0 0.0 0.0 1.0] [1.0 1.0 1.0];\n"
                        "  let KQ7SceneCreateAnimationSequence s \"seq\" -> seq in\n"
                        "  set seqTrack = KQ7AnimationCreateAnimTrack seq n 0;\n"
                        "  KQ7AnimTrackCreateSequenceKey seqTrack anim 2.0 0.0 0.0;\n"
                        "  0;;\n"
                        "fun dead() =\n"
                        "  set goneBar = skinned \"goneBar\";\n"
                        "  set goneBone = KQ7GetRootBoneFromMesh goneBar;\n"
                        "  set goneBend = hd KQ7ObjectGetAnimations goneBar;\n"
                        "  set goneBendTrack = KQ7AnimationGetAnimTrack goneBend 0;\n"
                        "  KQ7ObjectDestroy goneBar;\n"
                        "  set goneAnim = KQ7ObjectCreateNodesAnimation n \"gone\" 1.0;\n"
                        "  set orphanTrack = KQ7AnimationCreateAnimTrack goneAnim n 0;\n"
                        "  KQ7AnimationDestroy goneAnim;\n"
                        "  set goneTrack = KQ7AnimationCreateAnimTrack anim n 0;\n"
                        "  KQ7AnimTrackDestroy goneTrack;\n"
                        "  set goneSeq = KQ7SceneCreateAnimationSequence s \"goneSeq\";\n"
                        "  set goneSeqTrack = KQ7AnimationCreateAnimTrack goneSeq n 0;\n"
                        "  KQ7AnimationDestroy goneSeq;\n"
                        "  0;;\n"),
                0)
          << log->text();
    });
  }
  void TearDown() override {
    onVm([&] {
      evaluate("_killchannel chn");
      root().DeleteRenderWindow(window);
      SPdesallocpackdir();
    });
    EngineTest::TearDown();
    fs::remove_all(parts_);
  }
  // The value of a Zelm expression; NIL when it did not complete.
  int32_t valueOf(const std::string& expression) {
    EXPECT_EQ(evaluate(expression), 1) << expression << "\n" << log->text();
    return result();
  }
  // What the last evaluation printed after its compilation, of the log since `from`.
  // The messages after the first `from`, past the compilation's own, without the collector's.
  std::vector<std::string> printedSince(size_t from) const {
    const std::vector<std::string> all = log->messages();
    size_t start = from;
    for (size_t i = from; i < all.size(); i++)
      if (all[i].find("Loading complete") != std::string::npos) start = i + 1;
    std::vector<std::string> printed;
    for (size_t i = start; i < all.size(); i++)
      if (!isCollectorMessage(all[i])) printed.push_back(all[i]);
    return printed;
  }
  static std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines) out += line;
    return out;
  }
  KQ7::SWindow* window = nullptr;
  std::string parts_;
};

TEST(AnimationRefusalsTableTest, TheTableCallsEveryNativeOfBothPackagesOnce) {
  std::multiset<std::string> called;
  for (const Call& call : CALLS) called.insert(call.native);
  std::multiset<std::string> rows;
  for (size_t i = 0; i < KQ7::natKQ7AnimCount; i++) {
    if (KQ7::natKQ7Anim[i].kind != NATIVE_CONSTANT) rows.insert(KQ7::natKQ7Anim[i].name);
  }
  for (size_t i = 0; i < KQ7::natKQ7BoneCount; i++) rows.insert(KQ7::natKQ7Bone[i].name);
  EXPECT_EQ(called, rows);
}

TEST_F(AnimationRefusalsTest, EveryNativeAnswersNilForEachDestroyedObjectItIsGiven) {
  onVm([&] {
    ASSERT_EQ(valueOf("live"), ITOO(0));
    ASSERT_EQ(valueOf("dead"), ITOO(0));
    for (const auto& names : {DEAD_ANIMS, DEAD_TRACKS, DEAD_OBJECTS}) {
      for (const std::string& name : names) {
        ASSERT_EQ(evaluate(name), 1);
        EXPECT_NE(result(), NIL) << name << " has no object";
        EXPECT_EQ(zelm::pointerOf(m, result()), nullptr) << name << " is alive";
      }
    }
    for (const Call& call : CALLS) {
      const std::string live = callText(call, -1, "");
      EXPECT_NE(valueOf(live), NIL) << live;
      const std::vector<char> standIns = standInsOf(call);
      for (size_t position = 0; position < standIns.size(); position++) {
        for (const std::string& dead : deadOf(standIns[position])) {
          const std::string refused = callText(call, static_cast<int>(position), dead);
          const size_t logBefore = log->messages().size();
          EXPECT_EQ(valueOf(refused), NIL) << refused;
          // Refusals are silent, but for the one native that names a destroyed track.
          const std::vector<std::string> said = printedSince(logBefore);
          if (call.native == std::string("KQ7AnimTrackGetObject")) {
            EXPECT_EQ(said, std::vector<std::string>{"AnimTrack IS NULL \n"}) << refused << ": " << joined(said);
          } else {
            EXPECT_EQ(joined(said), "") << refused;
          }
        }
      }
    }
  });
}

}  // namespace
