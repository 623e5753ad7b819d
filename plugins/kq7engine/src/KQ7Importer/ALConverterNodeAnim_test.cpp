// Key frames of node animations on hand-built channels: their assembly at single-precision times,
// the completion of missing values against Assimp's own interpolation, the rates files leave
// unusable, and the dotScene element a channel writes.
#include <assimp/scene.h>
#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "ALConverterNodeAnim.h"
#include "ALKeyFrame.h"
#include "ALStringCleaner.h"

namespace {

using KQ7::ALKeyFrame;

// A channel for node "box" with the keys given as (time, value) lists; owns what it makes.
struct Channel {
  // `channel` is not registered in `animation`, whose destructor would otherwise delete this
  // member. The key arrays come from new[] because aiNodeAnim releases them with delete[].
  aiNode node{"box"};
  aiNodeAnim channel;
  aiAnimation animation;
  Channel(std::vector<aiVectorKey> positions, std::vector<aiQuatKey> rotations, std::vector<aiVectorKey> scales = {},
          double duration = 10.0) {
    channel.mNodeName = "box";
    channel.mNumPositionKeys = static_cast<unsigned int>(positions.size());
    // An empty list leaves a null array with a count of 0, which exercises the converter's null
    // checks; std::copy over an empty range writes nothing through that pointer.
    channel.mPositionKeys = positions.empty() ? nullptr : new aiVectorKey[positions.size()];
    std::copy(positions.begin(), positions.end(), channel.mPositionKeys);
    channel.mNumRotationKeys = static_cast<unsigned int>(rotations.size());
    channel.mRotationKeys = rotations.empty() ? nullptr : new aiQuatKey[rotations.size()];
    std::copy(rotations.begin(), rotations.end(), channel.mRotationKeys);
    channel.mNumScalingKeys = static_cast<unsigned int>(scales.size());
    channel.mScalingKeys = scales.empty() ? nullptr : new aiVectorKey[scales.size()];
    std::copy(scales.begin(), scales.end(), channel.mScalingKeys);
    animation.mDuration = duration;
  }
  // At the default rate of 1 a tick equals a second. The scene is null, so load() must not be
  // called on the result. The converter points into this Channel and must not outlive it.
  KQ7::ALConverterNodeAnim converter(double ticksPerSecond = 1.0) {
    return KQ7::ALConverterNodeAnim(nullptr, &animation, &channel, &node, ticksPerSecond);
  }
};

// A turn about the z axis by `angle` in radians; x and y of the quaternion stay 0, w is
// cos(angle/2) and z is sin(angle/2).
aiQuaternion turnZ(float angle) { return aiQuaternion(aiVector3D(0, 0, 1), angle); }

void expectVector(const aiVector3D& actual, const aiVector3D& expected, const char* what) {
  EXPECT_NEAR(actual.x, expected.x, 1e-6f) << what;
  EXPECT_NEAR(actual.y, expected.y, 1e-6f) << what;
  EXPECT_NEAR(actual.z, expected.z, 1e-6f) << what;
}

// Compares component by component, so q and -q count as different although they describe the same
// rotation. Expected values must therefore carry the right sign too.
void expectQuaternion(const aiQuaternion& actual, const aiQuaternion& expected, const char* what) {
  EXPECT_NEAR(actual.w, expected.w, 1e-6f) << what;
  EXPECT_NEAR(actual.x, expected.x, 1e-6f) << what;
  EXPECT_NEAR(actual.y, expected.y, 1e-6f) << what;
  EXPECT_NEAR(actual.z, expected.z, 1e-6f) << what;
}

std::vector<double> timesOf(const std::vector<ALKeyFrame>& frames) {
  std::vector<double> times;
  for (const ALKeyFrame& frame : frames) times.push_back(frame.getTime());
  return times;
}

// Assimp's interpolation, the reference of the completion.
aiQuaternion assimpSlerp(const aiQuaternion& a, const aiQuaternion& b, float r) {
  // Interpolate falls back to a linear blend for nearly equal inputs, which does not keep unit
  // length exactly; the normalisation makes the reference a unit quaternion in that case as well.
  aiQuaternion out;
  aiQuaternion::Interpolate(out, a, b, r);
  return out.Normalize();
}

TEST(ALKeyFrame, AFrameAloneTakesTheNeutralValuesAndKeepsItsOwn) {
  ALKeyFrame frame(4.0);
  EXPECT_FALSE(frame.hasPosition() || frame.hasScale() || frame.hasRotation());
  frame.setScale(aiVectorKey(4.0, aiVector3D(2, 3, 4)));
  // With no neighbours there is nothing to blend or copy: the missing position becomes zero and
  // the missing rotation identity, while the scale set above must survive. The second frame,
  // `bare`, covers the missing scale, which becomes 1 and not 0.
  frame.createInterpolation({});
  EXPECT_TRUE(frame.hasPosition() && frame.hasScale() && frame.hasRotation());
  expectVector(frame.getPosition().mValue, aiVector3D(0, 0, 0), "position");
  expectVector(frame.getScale().mValue, aiVector3D(2, 3, 4), "scale");
  expectQuaternion(frame.getRotation().mValue, aiQuaternion(1, 0, 0, 0), "rotation");
  ALKeyFrame bare(0.0);
  bare.createInterpolation({});
  expectVector(bare.getScale().mValue, aiVector3D(1, 1, 1), "unit scale");
}

TEST(ALConverterNodeAnim, KeyFramesCompleteFromTheirNeighbours) {
  const aiQuaternion half = turnZ(0.5f);
  {
    // Positions at 0 and 10, a rotation at 5.
    Channel c({{0, {0, 0, 0}}, {10, {10, 20, 30}}}, {{5, half}});
    const std::vector<ALKeyFrame> frames = c.converter().keyFrames();
    ASSERT_EQ(timesOf(frames), (std::vector<double>{0, 5, 10}));
    // The first frame has no predecessor, yet at time 0 it takes the later rotation. The last
    // block of this test expects identity for a first frame at time 1.
    expectQuaternion(frames[0].getRotation().mValue, half, "rotation at 0 copies the one at 5");
    // The frame at 5 lies halfway between its predecessor at 0 and the next position at 10, so
    // (10, 20, 30) is halved.
    expectVector(frames[1].getPosition().mValue, aiVector3D(5, 10, 15), "mid-point at 5");
    // No rotation follows 5, so the completed predecessor's value is carried on.
    expectQuaternion(frames[2].getRotation().mValue, half, "rotation at 10 keeps the one at 5");
    for (const ALKeyFrame& frame : frames) expectVector(frame.getScale().mValue, aiVector3D(1, 1, 1), "scale");
  }
  {
    // Positions at 2 and 4 only: nothing before the first.
    Channel c({{2, {1, 1, 1}}, {4, {3, 3, 3}}}, {});
    const std::vector<ALKeyFrame> frames = c.converter().keyFrames();
    ASSERT_EQ(timesOf(frames), (std::vector<double>{2, 4}));
    expectVector(frames[0].getPosition().mValue, aiVector3D(1, 1, 1), "own position at 2");
    // The channel has no rotation key at all, so identity is the only value left.
    expectQuaternion(frames[0].getRotation().mValue, aiQuaternion(1, 0, 0, 0), "identity at 2");
  }
  {
    // A rotation from 3 on with a position at 1.
    Channel c({{1, {7, 0, 0}}}, {{3, half}});
    const std::vector<ALKeyFrame> frames = c.converter().keyFrames();
    ASSERT_EQ(timesOf(frames), (std::vector<double>{1, 3}));
    // A first frame later than time 0 does not borrow the rotation at 3, unlike the frame at 0 in
    // the first block.
    expectQuaternion(frames[0].getRotation().mValue, aiQuaternion(1, 0, 0, 0), "identity at 1");
    expectQuaternion(frames[1].getRotation().mValue, half, "own rotation at 3");
    expectVector(frames[1].getPosition().mValue, aiVector3D(7, 0, 0), "position held from 1");
  }
}

TEST(ALConverterNodeAnim, RotationsBlendAsAssimpDoesTheShortWayAndLinearlyWhenClose) {
  const aiQuaternion quarter = turnZ(static_cast<float>(M_PI / 2));
  // Negating all four components leaves the rotation unchanged but makes the dot product with
  // identity negative, which forces the blend to choose a direction.
  const aiQuaternion negated(-quarter.w, -quarter.x, -quarter.y, -quarter.z);
  // Its dot product with identity is 0.9999999, so close to 1 that dividing by the sine of the
  // angle would be ill-conditioned; this row covers the linear branch.
  const aiQuaternion close(0.9999999f, 0.0003f, 0.0f, 0.0f);
  const aiQuaternion tilted = aiQuaternion(aiVector3D(1, 2, 3).Normalize(), 2.5f);
  struct Row {
    const char* what;
    aiQuaternion from, to;
  } rows[] = {
      {"opposite signs", aiQuaternion(1, 0, 0, 0), negated},
      {"closer than the threshold", aiQuaternion(1, 0, 0, 0), close},
      {"a wide turn", turnZ(0.3f), tilted},
  };
  for (const Row& row : rows) {
    // The position key exists to create a frame at 4 that has no rotation. Between the rotations
    // at 0 and 10 its factor is (4 - 0) / (10 - 0) = 0.4, the value given to assimpSlerp, and it
    // is the middle one of three frames.
    Channel c({{4, {0, 0, 0}}}, {{0, row.from}, {10, row.to}});
    const std::vector<ALKeyFrame> frames = c.converter().keyFrames();
    ASSERT_EQ(frames.size(), 3u) << row.what;
    const aiQuaternion got = frames[1].getRotation().mValue;
    expectQuaternion(got, assimpSlerp(row.from, row.to, 0.4f), row.what);
    // Checked apart from the comparison, as the squared length shows directly that the blend was
    // normalised.
    EXPECT_NEAR(got.w * got.w + got.x * got.x + got.y * got.y + got.z * got.z, 1.0f, 1e-6f) << row.what;
  }
  // The short way: four tenths of the way from identity to the negated quarter turn is 36 degrees
  // forward, not the long way round.
  Channel c({{4, {0, 0, 0}}}, {{0, aiQuaternion(1, 0, 0, 0)}, {10, negated}});
  // A quarter turn is 90 degrees, four tenths of it 36 degrees or pi/5. The sign matters too: the
  // result must lie on identity's side, with a positive w.
  expectQuaternion(c.converter().keyFrames()[1].getRotation().mValue, turnZ(static_cast<float>(M_PI / 5)), "short way");
}

TEST(ALConverterNodeAnim, KeysMeetAtSinglePrecisionTimesAndTheLastOfATimeStays) {
  // 0.1f widened to double is slightly greater than 0.1, so as doubles the two key times differ
  // and would make two frames.
  const double single = static_cast<double>(0.1f);
  // Four keys with two distinct double times must fall into one frame. The position (4, 5, 6)
  // comes second in its array and so replaces (1, 2, 3).
  Channel c({{0.1, {1, 2, 3}}, {single, {4, 5, 6}}}, {{single, turnZ(1.0f)}}, {{0.1, {2, 2, 2}}});
  const std::vector<ALKeyFrame> frames = c.converter().keyFrames();
  ASSERT_EQ(timesOf(frames), (std::vector<double>{single}));
  // Confirms that the frame carries the rounded time and not the double the file gave.
  EXPECT_TRUE(frames[0].getTime() != 0.1);
  expectVector(frames[0].getPosition().mValue, aiVector3D(4, 5, 6), "last position of the time");
  expectVector(frames[0].getScale().mValue, aiVector3D(2, 2, 2), "scale");
  expectQuaternion(frames[0].getRotation().mValue, turnZ(1.0f), "rotation");
}

// The completion as the key frames' rule states it, each frame against the whole list.
std::vector<ALKeyFrame> completedAgainstTheWholeList(const aiNodeAnim& channel) {
  // The float key does the merging that keyTime() and the set do in the converter, and the map's
  // order gives ascending frames.
  std::map<float, ALKeyFrame> byTime;
  auto frameAt = [&](double time) -> ALKeyFrame& {
    const float single = static_cast<float>(time);
    // emplace leaves an existing entry alone and returns it, so keys of different kinds at one
    // time fill the same frame. References into a std::map stay valid while others are inserted.
    return byTime.emplace(single, ALKeyFrame(single)).first->second;
  };
  for (unsigned k = 0; k < channel.mNumPositionKeys; k++) frameAt(channel.mPositionKeys[k].mTime).setPosition(channel.mPositionKeys[k]);
  for (unsigned k = 0; k < channel.mNumScalingKeys; k++) frameAt(channel.mScalingKeys[k].mTime).setScale(channel.mScalingKeys[k]);
  for (unsigned k = 0; k < channel.mNumRotationKeys; k++) frameAt(channel.mRotationKeys[k].mTime).setRotation(channel.mRotationKeys[k]);
  std::vector<ALKeyFrame> frames;
  for (const auto& entry : byTime) frames.push_back(entry.second);
  // Runs in ascending order and completes in place: frames before the current one are already
  // completed, those after it still hold just their own keys. The converter's shortened neighbour
  // lists must reproduce this state.
  for (ALKeyFrame& frame : frames) frame.createInterpolation(frames);
  return frames;
}

TEST(ALConverterNodeAnim, TheAssemblyGivesWhatCompletingAgainstTheWholeListGives) {
  // The fixed seed repeats the same keys on every run with a given standard library; the
  // distributions may draw other values under another one.
  std::mt19937 random(7);
  std::uniform_real_distribution<float> value(-2.0f, 2.0f);
  // Drawing 25 times from 61 ticks makes repeated times likely, so the rule that the last key of a
  // time stays is exercised as well.
  std::uniform_int_distribution<int> tick(0, 60);
  std::vector<aiVectorKey> positions, scales;
  std::vector<aiQuatKey> rotations;
  for (int k = 0; k < 25; k++) {
    positions.emplace_back(tick(random), aiVector3D(value(random), value(random), value(random)));
    // The half tick keeps scales off the whole-numbered times of positions and rotations, so no
    // frame has all three kinds and completion has work to do everywhere.
    scales.emplace_back(tick(random) + 0.5, aiVector3D(value(random), value(random), value(random)));
    // The axis has a fixed z of 1 before normalising, so its length cannot be zero.
    rotations.emplace_back(tick(random), aiQuaternion(aiVector3D(value(random), value(random), 1).Normalize(), value(random)));
  }
  // Assimp's keys come in time order.
  auto byTime = [](const auto& a, const auto& b) { return a.mTime < b.mTime; };
  // std::sort may reorder keys of equal time, but that happens before the channel copies them.
  // Both assemblies then read the same arrays and keep the same last key.
  std::sort(positions.begin(), positions.end(), byTime);
  std::sort(scales.begin(), scales.end(), byTime);
  std::sort(rotations.begin(), rotations.end(), byTime);
  Channel c(positions, rotations, scales, 61);
  const std::vector<ALKeyFrame> expected = completedAgainstTheWholeList(c.channel);
  const std::vector<ALKeyFrame> frames = c.converter().keyFrames();
  // An ASSERT, because the loop below indexes both lists by the same i and would run past the end
  // if their sizes differed.
  ASSERT_EQ(timesOf(frames), timesOf(expected));
  for (size_t i = 0; i < frames.size(); i++) {
    const std::string at = "frame at " + std::to_string(frames[i].getTime());
    expectVector(frames[i].getPosition().mValue, expected[i].getPosition().mValue, at.c_str());
    expectVector(frames[i].getScale().mValue, expected[i].getScale().mValue, at.c_str());
    expectQuaternion(frames[i].getRotation().mValue, expected[i].getRotation().mValue, at.c_str());
  }
}

TEST(ALConverterNodeAnim, AChannelOfManyKeysIsAssembledKeyByKey) {
  // Completing each frame against the whole list would take the square of the key count here.
  const unsigned count = 200000;
  std::vector<aiVectorKey> positions;
  // Whole numbers up to 199999 are exact in single precision, so no two times merge and the frame
  // count equals the key count.
  for (unsigned k = 0; k < count; k++) positions.emplace_back(k, aiVector3D(static_cast<float>(k), 0, 0));
  // Rotations stand at the two ends alone, so all frames between them need one computed from their
  // predecessor and the last frame. This is the case in which searching ahead for the next
  // rotation would cost most.
  Channel c(positions, {{0, aiQuaternion(1, 0, 0, 0)}, {count - 1.0, turnZ(1.0f)}}, {}, count);
  const std::vector<ALKeyFrame> frames = c.converter().keyFrames();
  ASSERT_EQ(frames.size(), count);
  // Each frame goes on from its predecessor in single precision: a hundred thousand steps stray a
  // little from the one slerp of the two keys.
  const aiQuaternion got = frames[count / 2].getRotation().mValue;
  // The middle frame is at tick 100000 of 199999, a factor just above one half. The looser 1e-4
  // tolerance below allows for the rounding gathered over the steps.
  const aiQuaternion expected = assimpSlerp(aiQuaternion(1, 0, 0, 0), turnZ(1.0f), (count / 2) / (count - 1.0f));
  EXPECT_NEAR(got.w, expected.w, 1e-4f);
  EXPECT_NEAR(got.z, expected.z, 1e-4f);
  expectVector(frames[count / 2].getPosition().mValue, aiVector3D(count / 2, 0, 0), "own position");
}

TEST(ALConverterNodeAnim, NamesMatchByteForByteAndUnusableRatesReadAs25) {
  // The duration of 50 is far from the single key at 5, so the results show which of the two was
  // used: 50 / 25 = 2 seconds against 5 / 25 = 0.2.
  Channel c({{5, {0, 0, 0}}}, {}, {}, 50.0);
  aiString lower("box"), upper("Box"), longer("box ");
  EXPECT_TRUE(c.converter().isAffected(lower));
  EXPECT_FALSE(c.converter().isAffected(upper));
  EXPECT_FALSE(c.converter().isAffected(longer));
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    // Zero, negative, NaN and infinite rates are all expected to read as 25 and give 2 seconds;
    // 4800 is used as it is.
    double rate, length;
  } rows[] = {{4800, 50.0 / 4800}, {0, 2.0}, {-3, 2.0}, {nan, 2.0}, {inf, 2.0}};
  for (const auto& row : rows) EXPECT_DOUBLE_EQ(c.converter(row.rate).getTime(), row.length) << row.rate;
  // A duration that is not a number: the last key's time.
  c.animation.mDuration = inf;
  EXPECT_DOUBLE_EQ(c.converter(0).getTime(), 5.0 / 25);
}

std::string printed(const tinyxml2::XMLDocument& document) {
  tinyxml2::XMLPrinter printer;
  document.Print(&printer);
  return printer.CStr();
}

TEST(ALConverterNodeAnim, ConvertWritesOneAnimationElementOfKeyFramesInSeconds) {
  // The generated names end in a running number shared across calls; starting it afresh makes them
  // boxAnim0 and boxAnim1 whatever ran before.
  ALStringCleaner::resetUID();
  // aiQuaternion takes w first, so this is x = 1 and appears as qx in the output. The frame at 0
  // has no rotation of its own and is expected to copy this one.
  Channel c({{0, {1, 2, 3}}, {50, {2, 2, 2}}}, {{50, aiQuaternion(0, 1, 0, 0)}}, {}, 100.0);
  tinyxml2::XMLDocument document;
  tinyxml2::XMLElement* node = document.NewElement("node");
  document.InsertEndChild(node);
  // The rate of 0 is read as 25, so the key at tick 50 is written at 2 seconds and the duration of
  // 100 ticks as a length of 4.
  c.converter(0).convert(node, true);
  // Without keys the animation element has no children and prints self-closed. Its length is the
  // default duration of 10 ticks at 2 per second, 5 seconds, and it is appended as a second
  // "animations" under the same node.
  Channel empty({}, {});
  empty.converter(2).convert(node, false);
  EXPECT_EQ(printed(document),
            "<node>\n"
            "    <animations>\n"
            "        <animation name=\"boxAnim0\" enable=\"true\" loop=\"true\" interpolationMode=\"linear\" "
            "rotationInterpolationMode=\"linear\" length=\"4.000000\">\n"
            "            <keyframe time=\"0.000000\">\n"
            "                <translation x=\"1.000000\" y=\"2.000000\" z=\"3.000000\"/>\n"
            "                <scale x=\"1.000000\" y=\"1.000000\" z=\"1.000000\"/>\n"
            "                <rotation qx=\"1.000000\" qy=\"0.000000\" qz=\"0.000000\" qw=\"0.000000\"/>\n"
            "            </keyframe>\n"
            "            <keyframe time=\"2.000000\">\n"
            "                <translation x=\"2.000000\" y=\"2.000000\" z=\"2.000000\"/>\n"
            "                <scale x=\"1.000000\" y=\"1.000000\" z=\"1.000000\"/>\n"
            "                <rotation qx=\"1.000000\" qy=\"0.000000\" qz=\"0.000000\" qw=\"0.000000\"/>\n"
            "            </keyframe>\n"
            "        </animation>\n"
            "    </animations>\n"
            "    <animations>\n"
            "        <animation name=\"boxAnim1\" enable=\"false\" loop=\"false\" interpolationMode=\"linear\" "
            "rotationInterpolationMode=\"linear\" length=\"5.000000\"/>\n"
            "    </animations>\n"
            "</node>\n");
  // Leaves the shared counter at its start for whatever runs next. The check above is an EXPECT,
  // so this line is reached even when the texts differ.
  ALStringCleaner::resetUID();
}

}  // namespace
