// The check of BVH motion captures (see ALModelChecks.h): one hierarchy of joints nested at most
// modelmaxdepth deep with channels Assimp's reader knows, then exactly as many values as the
// declared frames of those channels; frames and joints are charged for the keys they become.
#include <cstdint>
#include <string_view>
#include <vector>

#include "ALModelChecks.h"
#include "ALModelFile.h"
#include "ALModelText.h"
#include "ALModelTokens.h"

namespace KQ7 {

namespace {

const char* const CHANNELS[] = {"Xposition", "Yposition", "Zposition", "Xrotation", "Yrotation", "Zrotation"};

bool isChannel(std::string_view word) {
  for (const char* name : CHANNELS)
    if (word == name) return true;
  return false;
}

bool readOffset(ALModelTokens& tokens) {
  double value;
  return tokens.expect("OFFSET") && tokens.nextFloat(value) && tokens.nextFloat(value) && tokens.nextFloat(value);
}

}  // namespace

bool ALModelChecks::bvh(ALModelFile& file) {
  if (ALModelText::hasNul(file.text())) return file.refuse("it holds a NUL byte");
  ALModelTokens tokens(file.text(), "", false, "");
  std::string_view word;
  if (!tokens.expect("HIERARCHY") || !tokens.expect("ROOT") || !tokens.next(word)) return file.refuse("it has no hierarchy");
  // Open joints, by the token that opened each: a joint's body is its offset, channels, then
  // joints and end sites up to its closing brace.
  uint64_t joints = 0, channels = 0;
  unsigned int depth = 0;
  bool jointOpened = true;
  for (;;) {
    if (jointOpened) {
      int64_t count;
      if (!tokens.expect("{") || !readOffset(tokens) || !tokens.expect("CHANNELS") || !tokens.nextInt(count) || count < 0 || count > 6)
        return file.refuse("line %llu: a joint it misreads", static_cast<unsigned long long>(tokens.line()));
      for (int64_t i = 0; i < count; i++)
        if (!tokens.next(word) || !isChannel(word)) return file.refuse("line %llu: a channel it misreads", static_cast<unsigned long long>(tokens.line()));
      channels += static_cast<uint64_t>(count);
      joints++;
      if (!file.nests(++depth, "its joints") || !file.charge(1, NODE_BYTES)) return false;
      jointOpened = false;
    }
    if (!tokens.next(word)) return file.refuse("its hierarchy does not end");
    if (word == "JOINT") {
      if (!tokens.next(word)) return file.refuse("a joint without name");
      jointOpened = true;
    } else if (word == "End") {
      if (!tokens.expect("Site") || !tokens.expect("{") || !readOffset(tokens) || !tokens.expect("}"))
        return file.refuse("line %llu: an end site it misreads", static_cast<unsigned long long>(tokens.line()));
    } else if (word == "}") {
      if (--depth == 0) break;
    } else {
      return file.refuse("line %llu: %.*s in a joint", static_cast<unsigned long long>(tokens.line()),
                         static_cast<int>(word.size() > 32 ? 32 : word.size()), word.data());
    }
  }
  int64_t frames;
  double frameTime, value;
  if (!tokens.expect("MOTION") || !tokens.expect("Frames:") || !tokens.nextInt(frames) || frames < 0 ||
      !tokens.expect("Frame") || !tokens.expect("Time:") || !tokens.nextFloat(frameTime) || frameTime <= 0)
    return file.refuse("its motion header is missing or broken");
  if (!file.charge(static_cast<uint64_t>(frames) * joints, 2 * KEY_BYTES)) return false;
  const uint64_t values = static_cast<uint64_t>(frames) * channels;
  for (uint64_t i = 0; i < values; i++)
    if (!tokens.nextFloat(value)) return file.refuse("it holds fewer motion values than its frames declare");
  // The reader takes no more than that; what follows it leaves.
  return true;
}

}  // namespace KQ7
