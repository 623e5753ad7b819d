// Node animations from Assimp channels, live and in the dotScene document (see
// ALConverterNodeAnim.h).
#include "ALConverterNodeAnim.h"

#include <assimp/scene.h>
#include <tinyxml2.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <string>

#include "ALScene.h"
#include "ALStringCleaner.h"
#include "KQ7Anim.h"
#include "KQ7AnimationKinds.h"
#include "KQ7ConversionTools.h"
#include "KQ7Node.h"

namespace KQ7 {

namespace {

constexpr double DEFAULT_TICKS_PER_SECOND = 25.0;

// Rounds a tick time to single precision and widens it back. Frame building and key placing both
// go through here, so their times can be compared with ==: 0.1 and 0.1f become the same value and
// meet in one frame.
double keyTime(double ticks) { return static_cast<double>(static_cast<float>(ticks)); }

// The set sorts the times and merges equal ones, so keys of different kinds at one time yield a
// single frame.
template <typename Key>
void collectTimes(const Key* keys, unsigned int count, std::set<double>& times) {
  if (!keys) return;
  for (unsigned int k = 0; k < count; k++) times.insert(keyTime(keys[k].mTime));
}

// `set` is a pointer to the ALKeyFrame setter for this kind of key. Keys are placed in array
// order, so of two keys at one rounded time the later one is kept.
template <typename Key, typename Set>
void placeKeys(const Key* keys, unsigned int count, std::vector<ALKeyFrame>& frames, Set set) {
  if (!keys) return;
  for (unsigned int k = 0; k < count; k++) {
    const double time = keyTime(keys[k].mTime);
    // The binary search relies on `frames` being ascending, which holds because they are built
    // from a std::set.
    auto frame = std::lower_bound(frames.begin(), frames.end(), time,
                                  [](const ALKeyFrame& f, double t) { return f.getTime() < t; });
    if (frame != frames.end() && frame->getTime() == time) ((*frame).*set)(keys[k]);
  }
}

// Takes the greatest finite time instead of trusting the array's order. The result starts at 0, so
// an empty or null list gives 0. Times stay in double precision here, unlike those of the frames.
template <typename Key>
double lastKeyTime(const Key* keys, unsigned int count) {
  double last = 0.0;
  if (!keys) return last;
  for (unsigned int k = 0; k < count; k++)
    if (std::isfinite(keys[k].mTime)) last = std::max(last, keys[k].mTime);
  return last;
}

void setF6(tinyxml2::XMLElement* element, const char* name, float value) {
  element->SetAttribute(name, ConversionTools::formatFloatToString(value).c_str());
}

tinyxml2::XMLElement* vectorElement(tinyxml2::XMLDocument* document, const char* name, const aiVector3D& value) {
  tinyxml2::XMLElement* element = document->NewElement(name);
  setF6(element, "x", value.x);
  setF6(element, "y", value.y);
  setF6(element, "z", value.z);
  return element;
}

}  // namespace

// Stores the pointers without copying or owning, so the scene, animation, channel and node must
// outlive the converter. `scene` is used by load() alone; the other methods work with a null one.
ALConverterNodeAnim::ALConverterNodeAnim(ALScene* scene, aiAnimation* animation, aiNodeAnim* channel, aiNode* node,
                                         double ticksPerSecond)
    : mAnimation(animation), mNodeAnim(channel), mNode(node), mScene(scene), mTicksPerSecond(ticksPerSecond) {}

// Compares with the node's own name, whereas convert() and load() name the animation after the
// channel's mNodeName.
bool ALConverterNodeAnim::isAffected(const aiString& name) const { return name == mNode->mName; }

// Zero, negative, infinite and NaN rates fall back to the default, so the divisor is finite and
// positive for callers.
double ALConverterNodeAnim::ticksPerSecond() const {
  return std::isfinite(mTicksPerSecond) && mTicksPerSecond > 0.0 ? mTicksPerSecond : DEFAULT_TICKS_PER_SECOND;
}

// A finite duration is taken as it stands, even one shorter than the last key. Infinity as well as
// NaN leads to the key times.
double ALConverterNodeAnim::durationTicks() const {
  if (std::isfinite(mAnimation->mDuration)) return mAnimation->mDuration;
  return std::max({lastKeyTime(mNodeAnim->mPositionKeys, mNodeAnim->mNumPositionKeys),
                   lastKeyTime(mNodeAnim->mRotationKeys, mNodeAnim->mNumRotationKeys),
                   lastKeyTime(mNodeAnim->mScalingKeys, mNodeAnim->mNumScalingKeys)});
}

double ALConverterNodeAnim::getTime() const { return durationTicks() / ticksPerSecond(); }

std::vector<ALKeyFrame> ALConverterNodeAnim::keyFrames() const {
  std::set<double> times;
  collectTimes(mNodeAnim->mPositionKeys, mNodeAnim->mNumPositionKeys, times);
  collectTimes(mNodeAnim->mScalingKeys, mNodeAnim->mNumScalingKeys, times);
  collectTimes(mNodeAnim->mRotationKeys, mNodeAnim->mNumRotationKeys, times);
  // Makes one frame without values per distinct time; a channel without keys gives an empty list.
  std::vector<ALKeyFrame> frames(times.begin(), times.end());
  placeKeys(mNodeAnim->mPositionKeys, mNodeAnim->mNumPositionKeys, frames, &ALKeyFrame::setPosition);
  placeKeys(mNodeAnim->mScalingKeys, mNodeAnim->mNumScalingKeys, frames, &ALKeyFrame::setScale);
  placeKeys(mNodeAnim->mRotationKeys, mNodeAnim->mNumRotationKeys, frames, &ALKeyFrame::setRotation);
  // Completed in time order, so that each frame starts from its completed predecessor. Of the whole
  // list a frame reads only that predecessor and the first later frame holding each kind: it is
  // given just those, which keeps a channel of many keys linear.
  std::vector<std::array<int, 3>> nextHolding(frames.size());
  // Index of the nearest later frame with a position, scale and rotation of its own, in that
  // order; -1 means none. This pass must finish before the completing loop, because completion
  // makes a frame report all three kinds as present.
  std::array<int, 3> seen{-1, -1, -1};
  for (size_t i = frames.size(); i-- > 0;) {
    // Stored before this frame updates `seen`, so a frame does not list itself. With positions in
    // frames 0 and 2 and a rotation in frame 1, frame 0 gets {2, -1, 1} and frame 1 gets {2, -1,
    // -1}.
    nextHolding[i] = seen;
    if (frames[i].hasPosition()) seen[0] = static_cast<int>(i);
    if (frames[i].hasScale()) seen[1] = static_cast<int>(i);
    if (frames[i].hasRotation()) seen[2] = static_cast<int>(i);
  }
  for (size_t i = 0; i < frames.size(); i++) {
    // One later frame may hold several kinds; the set lists it once and keeps the neighbours in
    // time order.
    std::set<int> later(nextHolding[i].begin(), nextHolding[i].end());
    later.erase(-1);
    std::vector<ALKeyFrame> neighbours;
    if (i > 0) neighbours.push_back(frames[i - 1]);
    for (int index : later) neighbours.push_back(frames[static_cast<size_t>(index)]);
    frames[i].createInterpolation(neighbours);
  }
  return frames;
}

// Elements are created by the target's own document, as tinyxml2 requires of nodes linked
// together. The new element is appended, so a second call adds another "animations" beside the
// first.
void ALConverterNodeAnim::convert(tinyxml2::XMLElement* element, bool enable) const {
  tinyxml2::XMLDocument* document = element->GetDocument();
  tinyxml2::XMLElement* animations = document->NewElement("animations");
  tinyxml2::XMLElement* animation = document->NewElement("animation");
  const std::string name =
      ALStringCleaner::cleanString(std::string(mNodeAnim->mNodeName.C_Str()) + "Anim", true, true, true, true);
  animation->SetAttribute("name", name.c_str());
  animation->SetAttribute("enable", enable ? "true" : "false");
  animation->SetAttribute("loop", enable ? "true" : "false");
  animation->SetAttribute("interpolationMode", "linear");
  animation->SetAttribute("rotationInterpolationMode", "linear");
  animation->SetAttribute("length", ConversionTools::formatFloatToString(getTime()).c_str());
  const double rate = ticksPerSecond();
  for (const ALKeyFrame& frame : keyFrames()) {
    tinyxml2::XMLElement* key = document->NewElement("keyframe");
    // Frames keep their times in ticks; the division turns them into seconds, so tick 50 at 25 per
    // second is written as 2.
    key->SetAttribute("time", ConversionTools::formatFloatToString(frame.getTime() / rate).c_str());
    key->InsertEndChild(vectorElement(document, "translation", frame.getPosition().mValue));
    key->InsertEndChild(vectorElement(document, "scale", frame.getScale().mValue));
    tinyxml2::XMLElement* rotation = document->NewElement("rotation");
    const aiQuaternion& q = frame.getRotation().mValue;
    setF6(rotation, "qx", q.x);
    setF6(rotation, "qy", q.y);
    setF6(rotation, "qz", q.z);
    setF6(rotation, "qw", q.w);
    key->InsertEndChild(rotation);
    animation->InsertEndChild(key);
  }
  animations->InsertEndChild(animation);
  element->InsertEndChild(animations);
}

// Needs a non-null scene, which supplies a free animation name. Key values are the same completed
// frames that convert() writes.
void ALConverterNodeAnim::load(SNode* node) const {
  const std::string base =
      ALStringCleaner::cleanString(std::string(mNodeAnim->mNodeName.C_Str()) + "Anim", false, true, true, true);
  const std::string name = mScene->freeAnimationName(base + ALStringCleaner::getUID(), base);
  // Length and key times take the same path of division, formatFloat and narrowing, so a key at
  // tick 50 of a 50-tick animation lands exactly on the end.
  const float length = static_cast<float>(ConversionTools::formatFloat(getTime()));
  SNodeAnimation* animation = node->CreateNodeAnimation(name, length);
  // The track is named by the number of tracks present before it is created.
  SAnimTrack* track = animation->CreateAnimationTrack(std::to_string(animation->GetNumAnimationsTracks()));
  const double rate = ticksPerSecond();
  for (const ALKeyFrame& frame : keyFrames()) {
    const aiVector3D& p = frame.getPosition().mValue;
    const aiVector3D& s = frame.getScale().mValue;
    const aiQuaternion& q = frame.getRotation().mValue;
    // Ogre's quaternion constructor takes w first, and the key takes rotation before scale, the
    // reverse of the element order in convert().
    track->CreateKey(static_cast<float>(ConversionTools::formatFloat(frame.getTime() / rate)), Ogre::Vector3(p.x, p.y, p.z),
                     Ogre::Quaternion(q.w, q.x, q.y, q.z), Ogre::Vector3(s.x, s.y, s.z));
  }
}

}  // namespace KQ7
