// Every native of the engine's packages handed, where it takes one of the engine's objects, a word
// that is none (a function record, a string, an integer, a short tuple, another plugin's object):
// NIL, and nothing read through the word, collecting on every allocation. The rows come from the
// packages' own tables, so that a native added later is handed the same words.
#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "KQ7AnimNatives.h"
#include "KQ7BitmapWidgetNatives.h"
#include "KQ7BoneNatives.h"
#include "KQ7CameraNatives.h"
#include "KQ7EntityNatives.h"
#include "KQ7EnvironmentNatives.h"
#include "KQ7InactiveWidgetNatives.h"
#include "KQ7LightNatives.h"
#include "KQ7LightingNatives.h"
#include "KQ7LineNatives.h"
#include "KQ7LogNatives.h"
#include "KQ7MaterialNatives.h"
#include "KQ7MathsNatives.h"
#include "KQ7Natives.h"
#include "KQ7ObjectNatives.h"
#include "KQ7ParticleNatives.h"
#include "KQ7PhysicsNatives.h"
#include "KQ7RenderTargetNatives.h"
#include "KQ7ResourceNatives.h"
#include "KQ7SceneNatives.h"
#include "KQ7TerrainNatives.h"
#include "KQ7ViewportNatives.h"
#include "KQ7VirtualPointerNatives.h"
#include "KQ7WidgetNatives.h"
#include "engine_fixture.h"
#include "record_refusals.h"

namespace {

struct Package {
  const char* name;
  const NativeDefinition* rows;
  size_t count;
  // The packages of widgets that are not built say so for every native and read nothing.
  bool inactive = false;
};

const Package PACKAGES[] = {
    {"KQ7Zelm", KQ7::natKQ7Zelm, KQ7::natKQ7ZelmCount},
    {"KQ7Maths", KQ7::natKQ7Maths, KQ7::natKQ7MathsCount},
    {"KQ7Resources", KQ7::natKQ7Res, KQ7::natKQ7ResCount},
    {"KQ7Viewport", KQ7::natKQ7Viewport, KQ7::natKQ7ViewportCount},
    {"KQ7Light", KQ7::natKQ7Light, KQ7::natKQ7LightCount},
    {"KQ7Camera", KQ7::natKQ7Camera, KQ7::natKQ7CameraCount},
    {"KQ7Anim", KQ7::natKQ7Anim, KQ7::natKQ7AnimCount},
    {"KQ7Object", KQ7::natKQ7Obj, KQ7::natKQ7ObjCount},
    {"KQ7Scene", KQ7::natKQ7Scene, KQ7::natKQ7SceneCount},
    {"KQ7Material", KQ7::natKQ7Mat, KQ7::natKQ7MatCount},
    {"KQ7Physics", KQ7::natKQ7Phys, KQ7::natKQ7PhysCount},
    {"KQ7Particle", KQ7::natKQ7Particle, KQ7::natKQ7ParticleCount},
    {"KQ7FlashControl", KQ7::natKQ7FLH, KQ7::natKQ7FLHCount, true},
    {"KQ7BitmapWidget", KQ7::natKQ7BmpWidget, KQ7::natKQ7BmpWidgetCount},
    {"KQ7WindowWidget", KQ7::natKQ7Wwidget, KQ7::natKQ7WwidgetCount, true},
    {"KQ7Bone", KQ7::natKQ7Bone, KQ7::natKQ7BoneCount},
    {"KQ7Entity", KQ7::natKQ7Entity, KQ7::natKQ7EntityCount},
    {"KQ7Line", KQ7::natKQ7Line, KQ7::natKQ7LineCount},
    {"KQ7CubeMap", KQ7::natKQ7CubeMap, KQ7::natKQ7CubeMapCount},
    {"KQ7ReflectionMap", KQ7::natKQ7RefMap, KQ7::natKQ7RefMapCount},
    {"KQ7RenderToTexture", KQ7::natKQ7Rtt, KQ7::natKQ7RttCount},
    {"KQ7Environment", KQ7::natKQ7Env, KQ7::natKQ7EnvCount},
    {"KQ7Lighting", KQ7::natKQ7Lighting, KQ7::natKQ7LightingCount},
    {"KQ7Terrain", KQ7::natKQ7Terrain, KQ7::natKQ7TerrainCount},
    {"KQ7VirtualPointer", KQ7::natKQ7Vpointer, KQ7::natKQ7VpointerCount},
    {"KQ7Widget", KQ7::natKQ7Widget, KQ7::natKQ7WidgetCount},
    {"KQ7Log", KQ7::natKQ7Log, KQ7::natKQ7LogCount},
};

// The natives that take an object and are no refusal of the words: the destroying natives delete
// what their word names, if anything (through the kernel, which finds no object for the words);
// the reflex setters bind through the kernel likewise and answer the word; the debug display reads
// none of its objects, which name no particular overlay.
bool refusesNoWord(const std::string& name) {
  const size_t end = name.size();
  auto endsWith = [&](const char* tail) {
    const size_t n = std::strlen(tail);
    return end >= n && name.compare(end - n, n, tail) == 0;
  };
  return endsWith("Destroy") || endsWith("Delete") || endsWith("EventCb") || endsWith("EventExCb") ||
         name == "KQ7DebugDisplayProperties";
}

// Whether plain words fill an argument of that type (see RecordNative::type): numbers, strings and
// tuples of them, but no object, list, function or table.
bool plainlyFilled(const std::string& type) {
  if (type == "I" || type == "F" || type == "S") return true;
  if (type.empty() || type[0] != '[') return false;
  const std::vector<std::string> fields = argumentTypes("fun " + type + " I");
  return std::all_of(fields.begin(), fields.end(), plainlyFilled);
}

// Natives registered under a second name, whose line names the first.
const std::map<std::string, std::string> SECOND_NAMES = {
    {"KQ7AnimationGetLenght", "KQ7AnimationGetLength"},
    {"KQ7AnimationSetLenght", "KQ7AnimationSetLength"},
    {"KQ7CameraGetFocalLenght", "KQ7CameraGetFocalLength"},
    {"KQ7CameraSetFocalLenght", "KQ7CameraSetFocalLength"},
    {"KQ7CameraGetTriangleCount", "KQ7CameraGetNumRenderedFaces"},
    {"KQ7ObjectGetVertexAnimations", "KQ7ObjectGetAnimations"},
};

// Natives that answer NIL to anything, reading none of their arguments.
const std::set<std::string> ALWAYS_NIL = {
    "KQ7BufferSetStereoVision",
    "KQ7BufferGetStereoVisionProperties",
    "KQ7SkyGetVolumetricCloudParameters",
    "KQ7SkySetVolumetricCloudParameters",
};

// Natives whose refusal of their object is another answer than NIL, as for a missing object.
const std::map<std::string, int32_t> REFUSALS = {
    {"KQ7LightSetVisible", ITOO(0)},
    {"KQ7LightSetVolumetric", ITOO(0)},
};

class EngineRecordRefusalsTest : public EngineTest {};

TEST_F(EngineRecordRefusalsTest, WordsThatAreNoEngineObjectAreRefusedWhereverAnObjectIsTaken) {
  onVm([&] {
    std::vector<RecordNative> natives;
    for (const Package& package : PACKAGES) {
      SCOPED_TRACE(package.name);
      for (size_t i = 0; i < package.count; i++) {
        const NativeDefinition& row = package.rows[i];
        if (row.kind < 1 || !row.type || refusesNoWord(row.name)) continue;
        const std::vector<std::string> arguments = argumentTypes(row.type);
        ASSERT_EQ(arguments.size(), static_cast<size_t>(row.kind)) << row.name << " " << row.type;
        for (size_t position = 0; position < arguments.size(); position++) {
          if (ww->OBJtypebyname(arguments[position].c_str()) < 0) continue;
          // Where another argument stays NIL (another object, a list, a function), the native may refuse
          // that NIL first and say nothing of the word: NIL is all there is to see.
          bool othersFilled = true;
          for (size_t other = 0; other < arguments.size(); other++) {
            if (other != position && !plainlyFilled(arguments[other])) othersFilled = false;
          }
          const auto refusal = REFUSALS.find(row.name);
          const auto first = SECOND_NAMES.find(row.name);
          std::string line = first == SECOND_NAMES.end() ? "" : first->second + " : bad object\n";
          if (package.inactive) line = std::string(row.name) + " NOT implemented\n";
          natives.push_back({row.name, reinterpret_cast<NativeFunction>(row.value), static_cast<int>(row.kind),
                             static_cast<int>(position), line, othersFilled && !ALWAYS_NIL.count(row.name),
                             refusal == REFUSALS.end() ? NIL : refusal->second, row.type});
        }
      }
    }
    // Every package but the maths' takes objects; hundreds of natives do.
    ASSERT_GE(natives.size(), 500u);
    expectRecordsRefused(m, *log, natives);
  });
}

}  // namespace
