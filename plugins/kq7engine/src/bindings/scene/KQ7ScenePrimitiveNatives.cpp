// The primitive natives of "KQ7Scene.pkg": planes, spheres, cones and octahedra made by the scene
// from the procedural base meshes, each bound to a new KQ7_OBJECT on the channel of the scene's
// object (see KQ7SceneNatives.h).
#include <functional>
#include <string>

#include "KQ7Binders.h"
#include "KQ7Entity.h"
#include "KQ7BindingValues.h"
#include "KQ7Scene.h"
#include "KQ7SceneNatives.h"
#include "KQ7VmObjects.h"

namespace KQ7 {

namespace {

// Every primitive native takes the scene, the group, the name and three dimensions.
constexpr int PRIMITIVE_ARITY = 6;

using Maker = std::function<SEntity*(SScene* scene, const std::string& group, const std::string& name)>;

// The primitive's object in place of the arguments, or NIL when the scene, its object or the name
// is missing or the scene refuses the primitive. The group is a suffix of the scene's name, its
// default group when NIL.
int leavePrimitive(Mmachine* m, const Maker& make, const char* native = __builtin_FUNCTION()) {
  SScene* scene = handleArg<SScene>(m, ww->MMget(m, 5), native);
  const int32_t channel = scene ? objectChannelOf(m, KQ7SCENETYPE, scene) : NIL;
  std::string suffix = "General", name;
  const int32_t group = ww->MMget(m, 4);
  if (channel == NIL || (group != NIL && !textArg(m, group, suffix)) || !textArg(m, ww->MMget(m, 3), name)) {
    return leaveResult(m, PRIMITIVE_ARITY, NIL);
  }
  SEntity* entity = nullptr;
  if (!engineCall(16, EXCEPTION_LINE, [&] { entity = make(scene, scene->GetName() + suffix, name); })) {
    return leaveResult(m, PRIMITIVE_ARITY, NIL);
  }
  for (int i = 0; i < PRIMITIVE_ARITY; i++) ww->MMpull(m);
  return createObject(m, channel, entity, scene);
}

// A pair of integers [x y]: `fallback` for NIL, -1 for a NIL element.
SPoint<int> intPair(Mmachine* m, int32_t value, SPoint<int> fallback) {
  if (value == NIL) return fallback;
  return SPoint<int>(intArg(fieldOf(m, value, 0)), intArg(fieldOf(m, value, 1)));
}

// A pair of floats [x y]: `fallback` for NIL, 0 for a NIL element.
SPoint<float> floatPair(Mmachine* m, int32_t value, SPoint<float> fallback) {
  if (value == NIL) return fallback;
  return SPoint<float>(readFloat(fieldOf(m, value, 0)), readFloat(fieldOf(m, value, 1)));
}

}  // namespace

int KQ7PlaneCreate(Mmachine* m) {
  const int32_t size = ww->MMget(m, 2);
  if (size == NIL) return leaveResult(m, PRIMITIVE_ARITY, NIL);
  const SPoint<float> dimensions = floatPair(m, size, {});
  const SPoint<int> segments = intPair(m, ww->MMget(m, 1), {1, 1});
  const SPoint<float> tiling = floatPair(m, ww->MMget(m, 0), {1.0f, 1.0f});
  return leavePrimitive(m, [&](SScene* scene, const std::string& group, const std::string& name) {
    return scene->CreatePlane(group, name, dimensions, segments, tiling);
  });
}

int KQ7SphereCreate(Mmachine* m) {
  const float radius = readFloat(ww->MMget(m, 2), 1.0f);
  const int rings = intArg(ww->MMget(m, 1), 8);
  const int segments = intArg(ww->MMget(m, 0), 8);
  return leavePrimitive(m, [&](SScene* scene, const std::string& group, const std::string& name) {
    return scene->CreateSphere(group, name, radius, rings, segments);
  });
}

int KQ7ConeCreate(Mmachine* m) {
  const float radius = readFloat(ww->MMget(m, 2), 1.0f);
  const float height = readFloat(ww->MMget(m, 1), 1.0f);
  const int segments = intArg(ww->MMget(m, 0), 8);
  return leavePrimitive(m, [&](SScene* scene, const std::string& group, const std::string& name) {
    return scene->CreateCone(group, name, radius, height, segments);
  });
}

int KQ7OctahedronCreate(Mmachine* m) {
  const float a = readFloat(ww->MMget(m, 2), 1.0f);
  const float b = readFloat(ww->MMget(m, 1), 1.0f);
  const float c = readFloat(ww->MMget(m, 0), 1.0f);
  return leavePrimitive(m, [&](SScene* scene, const std::string& group, const std::string& name) {
    return scene->CreateOctahedron(group, name, a, b, c);
  });
}

}  // namespace KQ7
