// A pair of coordinates or sizes (KQ7::SPoint), as the engine's interfaces pass them.
#pragma once

namespace KQ7 {

template <typename T>
struct SPoint {
  SPoint() = default;
  SPoint(T x, T y) : x(x), y(y) {}
  bool operator==(const SPoint& o) const { return x == o.x && y == o.y; }
  T x{};
  T y{};
};

}  // namespace KQ7
