// The smoother factory and the three-float free functions (see smoothers.h).
#include "smoothers.h"

namespace {

// Bridges callers that know a smoother only by its enum numbers and the typed smoother templates.
// makeSmoother turns the type number into a template argument, and makeOfType turns the method
// number into a class. Later pushValue and the getters ask the object for its type number and cast
// down to the matching TSmoother. The static casts hold only while getSmootherType answers the T
// the object was built with.
template <typename T>
ISmoother* makeOfType(int method, float first, float second) {
  if (method == SMOOTHER_METHOD_LINEAR) return new LinearSmoother<T>(first);
  if (method == SMOOTHER_METHOD_DOUBLEEXP) return new DoubleExponentialSmoother<T>(first, second);
  return nullptr;
}

// Reads a value of the smoother's type as three floats through `get`.
template <typename Get>
void readThree(const ISmoother* smoother, float& x, float& y, float& z, Get get) {
  switch (smoother->getSmootherType()) {
    case SMOOTHER_TYPE_FLOAT:
      x = get(static_cast<const TSmoother<float>*>(smoother));
      y = z = 0;
      break;
    case SMOOTHER_TYPE_VEC2: {
      Vector2 v = get(static_cast<const TSmoother<Vector2>*>(smoother));
      x = v.x, y = v.y, z = 0;
      break;
    }
    case SMOOTHER_TYPE_VEC3: {
      Vector3 v = get(static_cast<const TSmoother<Vector3>*>(smoother));
      x = v.x, y = v.y, z = v.z;
      break;
    }
    // x, y and z keep whatever the caller put in them here; they are not zeroed.
    default:
      break;
  }
}

}  // namespace

// The object comes from a plain new, so the caller owns it and deletes it through ISmoother's
// virtual destructor.
ISmoother* makeSmoother(int type, int method, float first, float second) {
  switch (type) {
    case SMOOTHER_TYPE_FLOAT:
      return makeOfType<float>(method, first, second);
    case SMOOTHER_TYPE_VEC2:
      return makeOfType<Vector2>(method, first, second);
    case SMOOTHER_TYPE_VEC3:
      return makeOfType<Vector3>(method, first, second);
    default:
      return nullptr;
  }
}

void pushValue(ISmoother* smoother, float x, float y, float z) {
  switch (smoother->getSmootherType()) {
    case SMOOTHER_TYPE_FLOAT:
      static_cast<TSmoother<float>*>(smoother)->pushValue(x);
      break;
    case SMOOTHER_TYPE_VEC2:
      static_cast<TSmoother<Vector2>*>(smoother)->pushValue(Vector2(x, y));
      break;
    case SMOOTHER_TYPE_VEC3:
      static_cast<TSmoother<Vector3>*>(smoother)->pushValue(Vector3(x, y, z));
      break;
    default:
      break;
  }
}

void getSmoothedValue(const ISmoother* smoother, float& x, float& y, float& z) {
  // The lambda is generic because readThree calls it with three different pointer types.
  readThree(smoother, x, y, z, [](const auto* s) { return s->getSmoothedValue(); });
}

void getExtrapolatedValue(const ISmoother* smoother, float& x, float& y, float& z) {
  readThree(smoother, x, y, z, [](const auto* s) { return s->getExtrapolatedValue(); });
}
