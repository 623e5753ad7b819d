// The animation side of the skeleton worker: Assimp animations become skeletal animations whose
// key frames are re-based on the bones' binding transforms (see ALSkeleton.h).
#include <assimp/scene.h>

#include <cmath>
#include <set>

#include "ALKeyFrame.h"
#include "ALLog.h"
#include "ALScene.h"
#include "ALSkeleton.h"
#include "ALStringCleaner.h"

namespace KQ7 {

namespace {

constexpr unsigned int REMOVE_ROOT_XZ_TRANSLATION = 0x2000;
constexpr unsigned int SKELETAL_ANIMATION_IN_PLACE = 0x4000;

double ticksPerSecond(const aiAnimation* animation) {
  const double rate = animation->mTicksPerSecond;
  return std::isfinite(rate) && rate > 0 ? rate : 25.0;
}

// The channel's keys merged into one key frame per distinct time, ascending.
std::vector<ALKeyFrame> keyFramesOf(const aiNodeAnim* channel) {
  std::set<double> times;
  for (unsigned int k = 0; k < channel->mNumPositionKeys; k++) times.insert(channel->mPositionKeys[k].mTime);
  for (unsigned int k = 0; k < channel->mNumScalingKeys; k++) times.insert(channel->mScalingKeys[k].mTime);
  for (unsigned int k = 0; k < channel->mNumRotationKeys; k++) times.insert(channel->mRotationKeys[k].mTime);
  std::vector<ALKeyFrame> frames;
  for (double time : times) {
    ALKeyFrame frame(time);
    for (unsigned int k = 0; k < channel->mNumPositionKeys; k++)
      if (channel->mPositionKeys[k].mTime == time) frame.setPosition(channel->mPositionKeys[k]);
    for (unsigned int k = 0; k < channel->mNumScalingKeys; k++)
      if (channel->mScalingKeys[k].mTime == time) frame.setScale(channel->mScalingKeys[k]);
    for (unsigned int k = 0; k < channel->mNumRotationKeys; k++)
      if (channel->mRotationKeys[k].mTime == time) frame.setRotation(channel->mRotationKeys[k]);
    frames.push_back(frame);
  }
  return frames;
}

Ogre::Quaternion toOgre(aiQuaternion q) {
  if (q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z != 0) q.Normalize();
  return Ogre::Quaternion(q.w, q.x, q.y, q.z);
}

// The factor taking a binding's scale to a key's; a flat binding is left as it is.
float ratio(float scale, float binding) { return binding != 0 ? scale / binding : 1.0f; }

}  // namespace

const char* const ALSkeleton::TAKE_MARKER = "mixamo.com";

std::vector<aiAnimation*> ALSkeleton::findConcernedAnimation() const {
  std::vector<aiAnimation*> concerned;
  const aiScene* scene = sceneOr(nullptr);
  for (unsigned int a = 0; scene && a < scene->mNumAnimations; a++) {
    aiAnimation* animation = scene->mAnimations[a];
    for (unsigned int c = 0; animation && c < animation->mNumChannels; c++) {
      if (getBoneNodeByName(animation->mChannels[c]->mNodeName.C_Str()).node) {
        concerned.push_back(animation);
        break;
      }
    }
  }
  return concerned;
}

void ALSkeleton::processAnimation() {
  for (aiAnimation* animation : findConcernedAnimation()) {
    std::string name = animation->mName.C_Str();
    const size_t marker = name.find(TAKE_MARKER);
    if (marker != std::string::npos) name.replace(marker, std::char_traits<char>::length(TAKE_MARKER), "base");
    generateAnimation(animation, ALStringCleaner::cleanString(name, true, true, true, true), {}, sceneOr(nullptr));
  }
}

void ALSkeleton::generateAnimation(aiAnimation* animation, const std::string& name,
                                   const std::map<std::string, std::string>& boneMap, const aiScene* scene) {
  if (!animation || !scene || !mSkeleton) return;
  const double rate = ticksPerSecond(animation);
  const float length = static_cast<float>(animation->mDuration / rate);
  Ogre::Animation* made = mSkeleton->createAnimation(name, length);
  made->setLength(length);
  // Assimp's keys are meant to be joined by slerp, as the file's own player turns them.
  made->setRotationInterpolationMode(Ogre::Animation::RIM_SPHERICAL);
  std::map<std::string, int> indices;
  buildBoneIndexMap(indices);
  const unsigned int flags = mScene ? mScene->getFlags() : 0;
  for (unsigned int c = 0; c < animation->mNumChannels; c++) {
    const aiNodeAnim* channel = animation->mChannels[c];
    std::string boneName = channel->mNodeName.C_Str();
    const auto mapped = boneMap.find(boneName);
    if (mapped != boneMap.end()) boneName = mapped->second;
    const std::string normal = ALStringCleaner::normalizeBoneName(boneName);
    const auto index = indices.find(normal);
    if (index == indices.end() || !mSkeleton->hasBone(normal)) continue;
    const aiNode* animated = scene->mRootNode ? scene->mRootNode->FindNode(channel->mNodeName) : nullptr;
    if (!animated) continue;
    Ogre::Bone* bone = mSkeleton->getBone(normal);
    if (made->hasNodeTrack(bone->getHandle())) {
      ALLog::detail("ALSkeleton : channel %s skipped, bone %s already animated\n", channel->mNodeName.C_Str(),
                    normal.c_str());
      continue;
    }
    std::vector<ALKeyFrame> frames = keyFramesOf(channel);
    Ogre::NodeAnimationTrack* track = made->createNodeTrack(bone->getHandle(), bone);
    const bool root = bone->getParent() == nullptr;
    const bool inPlace = root && (flags & SKELETAL_ANIMATION_IN_PLACE);
    double t0 = 0, t1 = 0;
    float dX = 0, dZ = 0;
    if (inPlace && !frames.empty()) {
      for (ALKeyFrame& frame : frames) frame.createInterpolation(frames);
      t0 = frames.front().getTime();
      t1 = frames.back().getTime();
      dX = frames.back().getPosition().mValue.x - frames.front().getPosition().mValue.x;
      dZ = frames.back().getPosition().mValue.z - frames.front().getPosition().mValue.z;
    }
    const aiMatrix4x4& binding = mBones[index->second].transform;
    const aiMatrix4x4 rest = aiMatrix4x4(animated->mTransformation).Inverse();
    // Another file's keys move its bone from that file's own rest, in the parent's space: the
    // move is taken as the file has it (re-based through the file's rest it would be turned with
    // the bone's rest turn, and scaled by its rest scale).
    const bool merged = scene != sceneOr(nullptr);
    aiVector3D restScaling, restTranslation;
    aiQuaternion restRotation;
    animated->mTransformation.Decompose(restScaling, restRotation, restTranslation);
    aiVector3D bindScaling, bindTranslation;
    aiQuaternion bindRotation;
    binding.Decompose(bindScaling, bindRotation, bindTranslation);
    const Ogre::Quaternion unbind = toOgre(bindRotation).UnitInverse();
    for (ALKeyFrame& frame : frames) {
      frame.createInterpolation(frames);
      // Files store rotations a little off unit length; composed as they are, they would shear.
      aiQuaternion turn = frame.getRotation().mValue;
      if (turn.w * turn.w + turn.x * turn.x + turn.y * turn.y + turn.z * turn.z != 0) turn.Normalize();
      const aiMatrix4x4 local(frame.getScale().mValue, turn, frame.getPosition().mValue);
      const aiMatrix4x4 full = finiteOr(binding * rest * local, binding, channel->mNodeName.C_Str());
      aiVector3D scaling, translation;
      aiQuaternion rotation;
      full.Decompose(scaling, rotation, translation);
      // OGRE applies a key on top of the bone's binding pose (moved by the key's translation,
      // then turned and scaled by its own), so the key holds what takes the binding to the full
      // local transform; composed whole, a bone at rest away from its parent would move twice.
      translation = merged ? frame.getPosition().mValue - restTranslation : translation - bindTranslation;
      const Ogre::Quaternion turnFromBinding = unbind * toOgre(rotation);
      if (inPlace && t1 - t0 > 0) {
        const float r = static_cast<float>((frame.getTime() - t0) / (t1 - t0));
        translation.x -= dX * r;
        translation.z -= dZ * r;
      }
      if (root && (flags & REMOVE_ROOT_XZ_TRANSLATION)) {
        translation.x = 0;
        translation.z = 0;
      }
      Ogre::TransformKeyFrame* key = track->createNodeKeyFrame(static_cast<float>(frame.getTime() / rate));
      key->setTranslate(Ogre::Vector3(translation.x, translation.y, translation.z));
      key->setRotation(turnFromBinding);
      key->setScale(Ogre::Vector3(ratio(scaling.x, bindScaling.x), ratio(scaling.y, bindScaling.y),
                                  ratio(scaling.z, bindScaling.z)));
    }
  }
  mSkeleton->optimiseAllAnimations(false);
}

}  // namespace KQ7
