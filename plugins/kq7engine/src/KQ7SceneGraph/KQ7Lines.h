// The line renderable (KQ7::SLines): a list of points drawn as one polyline or as two-point
// dashes, in one colour, through the two shared line materials. The line entity owns one.
#pragma once

#include <vector>

#include "KQ7Prerequisites.h"

namespace KQ7 {

class SLines : public Ogre::SimpleRenderable {
 public:
  SLines(const Ogre::ColourValue& colour, const bool& dashed, const bool& noDepth);
  ~SLines() override;

  void SetColour(const Ogre::ColourValue& newColour);
  Ogre::ColourValue GetColour() const { return colour; }
  // Takes effect at the next draw after a change of the points.
  void SetDashed(const bool& newDashed) { dashed = newDashed; }
  bool GetDashed() const { return dashed; }

  // Indexes are checked: a point that is not there throws SExceptionOutOfBound.
  unsigned int GetNumberOfPoints() const { return static_cast<unsigned int>(points.size()); }
  Ogre::Vector3 GetPoint(const unsigned int& index) const;
  void SetPoint(const unsigned int& index, const Ogre::Vector3& point);
  void SetPoint(const unsigned int& index, const float& x, const float& y, const float& z);
  void RemovePoint(const unsigned int& index);
  void AddPoint(const Ogre::Vector3& point);
  void AddPoint(const float& x, const float& y, const float& z);
  // After the point at `index`; at the end for the last index, the count, or an empty list.
  void AddPoint(const unsigned int& index, const Ogre::Vector3& point);
  void AddPoint(const unsigned int& index, const float& x, const float& y, const float& z);
  void AddLine(const Ogre::Vector3& start, const Ogre::Vector3& end);
  void AddLine(const float& x1, const float& y1, const float& z1, const float& x2, const float& y2, const float& z2);
  void Clear();
  // Nothing is shown until the next draw.
  void ClearDraw();

  // Fill the vertex buffer from the points, once per change: segments (0, 1), (1, 2), … or, dashed,
  // (0, 1), (2, 3), …
  void Draw();
  void DrawDash();

  Ogre::Real getBoundingRadius() const override;
  Ogre::Real getSquaredViewDepth(const Ogre::Camera* camera) const override;

 private:
  void checkIndex(const unsigned int& index, const unsigned int& limit, const char* source) const;
  // Declares the layout, makes the buffer for `count` vertices and locks it for writing.
  float* beginBuffer(size_t count, bool withTextureCoordinates);
  void endBuffer();

  bool drawn = false;
  std::vector<Ogre::Vector3> points;
  Ogre::ColourValue colour;
  bool dashed;
};

}  // namespace KQ7
