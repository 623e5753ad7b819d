// The motion of one scene node by one Assimp animation channel (KQ7::ALConverterNodeAnim): its key
// frames, made into a node animation of the live scene or into the node's dotScene "animations"
// element. The node importer makes one per channel aimed at its node.
#pragma once

#include <vector>

#include "ALKeyFrame.h"

struct aiAnimation;
struct aiNode;
struct aiNodeAnim;
struct aiString;

namespace tinyxml2 {
class XMLElement;
}

namespace KQ7 {

class ALScene;
class SNode;

class ALConverterNodeAnim {
 public:
  ALConverterNodeAnim(ALScene* scene, aiAnimation* animation, aiNodeAnim* channel, aiNode* node,
                      double ticksPerSecond);

  // Whether `name` is the moved node's, byte for byte.
  bool isAffected(const aiString& name) const;
  // The animation's length in seconds.
  double getTime() const;
  // The channel's key frames at the single-precision times of its keys, ascending, completed.
  std::vector<ALKeyFrame> keyFrames() const;
  // Appends the node's "animations" element; `enable` sets its "enable" and "loop".
  void convert(tinyxml2::XMLElement* element, bool enable) const;
  // Gives the live node the animation, named after the node, with one track of the key frames.
  void load(SNode* node) const;

  // The rate times are divided by: the file's, or 25 ticks per second when it gives none usable.
  double ticksPerSecond() const;

 private:
  // The animation's duration in ticks: the last key's time when the file's is not a number.
  double durationTicks() const;

  aiAnimation* mAnimation;
  aiNodeAnim* mNodeAnim;
  aiNode* mNode;
  ALScene* mScene;
  double mTicksPerSecond;
};

}  // namespace KQ7
