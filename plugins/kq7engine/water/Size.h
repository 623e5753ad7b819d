// A width and a height in whole units: the water mesh's size in world units and the size of a
// float image. Used by the mesh options, the float image, the render targets and the configuration lines.
#pragma once

#include <string>

namespace Hydrax {

struct Size {
  int Width;
  int Height;

  Size() : Width(0), Height(0) {}
  explicit Size(const int& size) : Width(size), Height(size) {}
  Size(const int& width, const int& height) : Width(width), Height(height) {}

  bool operator==(const Size& other) const { return Width == other.Width && Height == other.Height; }
  bool operator!=(const Size& other) const { return !(*this == other); }
};

// "<width>x<height>", as the water's log lines give sizes.
inline std::string sizeText(const Size& size) { return std::to_string(size.Width) + "x" + std::to_string(size.Height); }

}  // namespace Hydrax
