// The rows of the animation and bone packages: their names in order, the constants' values, every
// native's arity against the arguments its type names, and the three pairs that share a native.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "KQ7AnimNatives.h"
#include "KQ7BoneNatives.h"

namespace {

// Pins down the tables that scripts depend on, so that a renamed, moved or mistyped row fails a
// test before it fails in a script. The expected names are held against the animation table by
// position, the first fifteen also against CONSTANT_VALUES. argumentsOf counts the arguments in a
// type string, and expectArities compares that count with the arity of the row, for the animation
// table and the bone table alike.
const std::vector<std::string> ANIM_NAMES = {
    "KQ7_IM_LINEAR", "KQ7_IM_SPLINE", "KQ7_ANIMBLEND_AVERAGE", "KQ7_ANIMBLEND_CUMULATIVE", "KQ7_SKELETAL_ANIM",
    "KQ7_SCENENODE_ANIM", "KQ7_VERTEX_ANIM", "KQ7_POSE_ANIM", "KQ7_SEQUENCE_ANIM", "KQ7_RIM_LINEAR",
    "KQ7_RIM_SPHERICAL", "KQ7_NODE_TRACK", "KQ7_VERTEX_TRACK", "KQ7_NUMERIC_TRACK", "KQ7_POSE_TRACK",
    "KQ7AnimTrackGetObject", "KQ7AnimTrackCreateKey", "KQ7AnimTrackSetKeyTransform", "KQ7AnimTrackGetKeyTransform",
    "KQ7AnimTrackGetNumKeys", "KQ7AnimTrackGetKeyTime", "KQ7AnimTrackRemoveKey", "KQ7AnimTrackOptimise",
    "KQ7AnimTrackRemoveAllKeys", "KQ7AnimationGetName", "KQ7AnimationSetLenght", "KQ7AnimationSetLength",
    "KQ7AnimationSetTimePosition", "KQ7AnimationSetWeight", "KQ7AnimationSetInterpMode",
    "KQ7AnimationSetRotInterpMode", "KQ7AnimationGetInterpMode", "KQ7AnimationGetType", "KQ7AnimTrackDestroy",
    "KQ7AnimationGetRotInterpMode", "KQ7AnimationSetEnable", "KQ7AnimationSetPause", "KQ7AnimationSetLoop",
    "KQ7AnimationOptimise", "KQ7AnimationGetEnable", "KQ7AnimationGetPause", "KQ7AnimationGetLoop",
    "KQ7AnimationGetLenght", "KQ7AnimationGetLength", "KQ7AnimationGetTimePosition", "KQ7AnimationGetWeight",
    "KQ7AnimationHasEnded", "KQ7AnimationNumOfAnimationTrack", "KQ7ObjectSkeletonNumOfAnimations",
    "KQ7ObjectGetVertexAnimations", "KQ7ObjectGetAnimations", "KQ7AnimationListAnimTrack",
    "KQ7ObjectGetDisplaySkeleton", "KQ7ObjectHasSkeleton", "KQ7ObjectIsHardwareSkinningEnabled",
    "KQ7ObjectSkeletonSetBindPose", "KQ7ObjectSkeletonSetBlendMode", "KQ7ObjectSkeletonGetBlendMode",
    "KQ7ObjectSetDisplaySkeleton", "KQ7AnimationAddTime", "KQ7AnimationDestroy", "KQ7AnimationGetAnimTrack",
    "KQ7AnimationSetSpeed", "KQ7AnimationGetSpeed", "KQ7CbAnimationEnded", "KQ7AnimationCreateAnimTrack",
    "KQ7AnimationSetSkipFrame", "KQ7AnimationGetSkipFrame", "KQ7AnimTrackCreateSequenceKey",
    "KQ7AnimTrackGetSequenceKey", "KQ7AnimTrackSetSequenceKey", "KQ7AnimTrackMoveSequenceKey"};
// Lined up with the first fifteen names: entry 4, KQ7_SKELETAL_ANIM, is 2 and entry 5,
// KQ7_SCENENODE_ANIM, is 1. The values are plain integers, encoded with ITOO when compared.
const int CONSTANT_VALUES[] = {0, 1, 0, 1, 2, 1, 3, 5, 6, 0, 1, 0, 1, 2, 3};

// The arguments between the outer brackets of "fun [a b c] r": a bracketed group is one argument,
// and so is a function type "fun [..] r".
int argumentsOf(const std::string& type) {
  std::vector<std::string> tokens;
  int depth = 0;
  std::string token;
  // Scanning starts after the outer bracket, so depth 0 means directly inside the argument list.
  for (size_t i = type.find('[') + 1; i < type.size(); i++) {
    const char c = type[i];
    // Tested before the depth is lowered, so the outer closing bracket ends the scan and the
    // result type is not counted.
    if (c == ']' && depth == 0) break;
    if (c == '[') depth++;
    if (c == ']') depth--;
    if (c == ' ' && depth == 0) {
      if (!token.empty()) tokens.push_back(token);
      token.clear();
    } else {
      token += c;
    }
  }
  if (!token.empty()) tokens.push_back(token);
  int count = 0;
  for (size_t i = 0; i < tokens.size(); i++, count++) {
    // A function type is split into three tokens: "fun", its bracket group and its result.
    // Skipping two more makes it count once: "KQ7_ANIM fun [KQ7_ANIM u0] u1 u0" has five tokens
    // and gives 3.
    if (tokens[i] == "fun") i += 2;
  }
  return count;
}

void expectArities(const NativeDefinition* rows, size_t count) {
  for (size_t i = 0; i < count; i++) {
    // A constant's kind is a marker and not an arity, and its type "I" has no brackets to count.
    if (rows[i].kind == NATIVE_CONSTANT) continue;
    EXPECT_EQ(rows[i].kind, argumentsOf(rows[i].type)) << rows[i].name << " " << rows[i].type;
  }
}

const NativeDefinition* row(const char* name) {
  for (size_t i = 0; i < KQ7::natKQ7AnimCount; i++) {
    // One side is made a std::string so that the text is compared; two char pointers would compare
    // addresses.
    if (name == std::string(KQ7::natKQ7Anim[i].name)) return &KQ7::natKQ7Anim[i];
  }
  return nullptr;
}

TEST(AnimPackagesTableTest, TheAnimationRowsInTheirOrderWithTheirConstantsAndArities) {
  // ASSERT and not EXPECT, because the loops below index the table by the expected size and must
  // not run past a shorter one.
  ASSERT_EQ(KQ7::natKQ7AnimCount, ANIM_NAMES.size());
  EXPECT_EQ(KQ7::natKQ7AnimCount, 72u);
  for (size_t i = 0; i < ANIM_NAMES.size(); i++) EXPECT_EQ(KQ7::natKQ7Anim[i].name, ANIM_NAMES[i]) << i;
  for (size_t i = 0; i < 15; i++) {
    EXPECT_EQ(KQ7::natKQ7Anim[i].kind, NATIVE_CONSTANT) << ANIM_NAMES[i];
    EXPECT_STREQ(KQ7::natKQ7Anim[i].type, "I");
    EXPECT_EQ(static_cast<int32_t>(KQ7::natKQ7Anim[i].value), ITOO(CONSTANT_VALUES[i])) << ANIM_NAMES[i];
  }
  expectArities(KQ7::natKQ7Anim, KQ7::natKQ7AnimCount);
  const char* pairs[][2] = {{"KQ7AnimationSetLenght", "KQ7AnimationSetLength"},
                            {"KQ7AnimationGetLenght", "KQ7AnimationGetLength"},
                            {"KQ7ObjectGetVertexAnimations", "KQ7ObjectGetAnimations"}};
  for (const auto& pair : pairs) EXPECT_EQ(row(pair[0])->value, row(pair[1])->value) << pair[0];
  // Shows that the equalities above mean something: they would also hold if every row carried the
  // same value.
  EXPECT_NE(row("KQ7AnimationSetLength")->value, row("KQ7AnimationGetLength")->value);
}

TEST(AnimPackagesTableTest, TheBoneRows) {
  ASSERT_EQ(KQ7::natKQ7BoneCount, 4u);
  const char* names[] = {"KQ7BoneListFromMesh", "KQ7GetRootBoneFromMesh", "KQ7GetRootBonesFromMesh",
                         "KQ7GetBoneLocalOrientation"};
  for (size_t i = 0; i < 4; i++) EXPECT_STREQ(KQ7::natKQ7Bone[i].name, names[i]);
  expectArities(KQ7::natKQ7Bone, KQ7::natKQ7BoneCount);
}

}  // namespace
