// Key frames and their completion (see ALKeyFrame.h).
#include "ALKeyFrame.h"

#include <cmath>

namespace KQ7 {

namespace {

// Completes key frames that lack a position, scale or rotation. createInterpolation handles the
// three kinds one after another: neighbours picks the frames around this one's time that carry the
// kind, ratio turns the times into a weight, and completeVector or slerp produces the value. The
// presence flags drive all of it, since they decide what is missing here and which other frames
// may serve as a source. The search relies on frames listed in ascending time.
constexpr double SLERP_THRESHOLD = 0.000001;

// The last frame at or before `time` and the first after it that have the kind `has` picks.
template <typename Has>
void neighbours(const std::vector<ALKeyFrame>& frames, double time, Has has, const ALKeyFrame*& previous,
                const ALKeyFrame*& next) {
  previous = nullptr;
  next = nullptr;
  for (const ALKeyFrame& frame : frames) {
    if (!(frame.*has)()) continue;
    // Later matches overwrite earlier ones, so the last listed frame at or before the time wins,
    // while the first later one is kept. Both pointers reach into the caller's vector and hold
    // only while it is not resized.
    if (frame.getTime() <= time) {
      previous = &frame;
    } else if (!next) {
      next = &frame;
    }
  }
}

// With frames at 10 and 20, time 12.5 gives 0.25. The search puts previous at or before the time
// and next strictly after it, so the divisor is above zero.
double ratio(double time, const ALKeyFrame& previous, const ALKeyFrame& next) {
  return (time - previous.getTime()) / (next.getTime() - previous.getTime());
}

aiVector3D lerp(const aiVector3D& a, const aiVector3D& b, double r) {
  return aiVector3D(static_cast<float>(a.x + (b.x - a.x) * r), static_cast<float>(a.y + (b.y - a.y) * r),
                    static_cast<float>(a.z + (b.z - a.z) * r));
}

// Assimp's spherical interpolation: the short way round, a plain blend for nearly equal turns.
aiQuaternion slerp(const aiQuaternion& a, aiQuaternion b, double r) {
  double cosine = static_cast<double>(a.x) * b.x + static_cast<double>(a.y) * b.y + static_cast<double>(a.z) * b.z +
                  static_cast<double>(a.w) * b.w;
  // A quaternion and its negative are the same turn. A negative cosine means the blend would go
  // the long way round, so one end is negated.
  if (cosine < 0.0) {
    cosine = -cosine;
    b = aiQuaternion(-b.w, -b.x, -b.y, -b.z);
  }
  double first = 1.0 - r;
  double second = r;
  // For nearly equal turns the sine approaches zero and the divisions below would lose their
  // meaning. A cosine rounded slightly above 1 also stays out of acos this way. At 90 degrees and
  // r 0.25 the weights are about 0.924 and 0.383.
  if (1.0 - cosine > SLERP_THRESHOLD) {
    const double angle = std::acos(cosine);
    const double sine = std::sin(angle);
    first = std::sin((1.0 - r) * angle) / sine;
    second = std::sin(r * angle) / sine;
  }
  aiQuaternion result(static_cast<float>(first * a.w + second * b.w), static_cast<float>(first * a.x + second * b.x),
                      static_cast<float>(first * a.y + second * b.y), static_cast<float>(first * a.z + second * b.z));
  return result.Normalize();
}

// A missing position or scale from its neighbours, `neutral` where none gives it.
aiVector3D completeVector(const ALKeyFrame* previous, const ALKeyFrame* next, double time,
                          aiVectorKey (ALKeyFrame::*get)() const, const aiVector3D& neutral) {
  if (previous && next) return lerp((previous->*get)().mValue, (next->*get)().mValue, ratio(time, *previous, *next));
  if (previous) return (previous->*get)().mValue;
  // Only a frame at time 0 takes a later value. If the first position comes at 5, a frame at 2
  // with nothing before it gets the neutral value.
  if (time == 0.0 && next) return (next->*get)().mValue;
  return neutral;
}

}  // namespace

// Until completion a missing scale reads as zero, not as the neutral one.
ALKeyFrame::ALKeyFrame(double time) : mTime(time) {
  mPosition = aiVectorKey(0.0, aiVector3D(0, 0, 0));
  mScale = aiVectorKey(0.0, aiVector3D(0, 0, 0));
  mRotation = aiQuatKey(0.0, aiQuaternion(1, 0, 0, 0));
}

void ALKeyFrame::setPosition(aiVectorKey key) {
  mPosition = key;
  mHasPosition = true;
}

void ALKeyFrame::setScale(aiVectorKey key) {
  mScale = key;
  mHasScale = true;
}

void ALKeyFrame::setRotation(aiQuatKey key) {
  mRotation = key;
  mHasRotation = true;
}

void ALKeyFrame::createInterpolation(const std::vector<ALKeyFrame>& frames) {
  const ALKeyFrame* previous = nullptr;
  const ALKeyFrame* next = nullptr;
  if (!mHasPosition) {
    neighbours(frames, mTime, &ALKeyFrame::hasPosition, previous, next);
    // Only the value is written; the key keeps its own time field, so the frame's time has to come
    // from getTime.
    mPosition.mValue = completeVector(previous, next, mTime, &ALKeyFrame::getPosition, aiVector3D(0, 0, 0));
  }
  if (!mHasScale) {
    neighbours(frames, mTime, &ALKeyFrame::hasScale, previous, next);
    mScale.mValue = completeVector(previous, next, mTime, &ALKeyFrame::getScale, aiVector3D(1, 1, 1));
  }
  if (!mHasRotation) {
    neighbours(frames, mTime, &ALKeyFrame::hasRotation, previous, next);
    aiQuaternion rotation(1, 0, 0, 0);
    if (previous && next) {
      rotation = slerp(previous->mRotation.mValue, next->mRotation.mValue, ratio(mTime, *previous, *next));
    } else if (previous) {
      rotation = previous->mRotation.mValue;
    } else if (mTime == 0.0 && next) {
      rotation = next->mRotation.mValue;
    }
    const aiQuaternion& q = rotation;
    // A rotation copied from a single neighbour has not passed through slerp, so it is normalized
    // here. One of zero length has no direction to scale and is stored as it is.
    if (q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z > 0.0f) rotation.Normalize();
    mRotation.mValue = rotation;
  }
  // From here on the frame counts as a source for other frames, and a second call changes nothing.
  mHasPosition = true;
  mHasScale = true;
  mHasRotation = true;
}

}  // namespace KQ7
