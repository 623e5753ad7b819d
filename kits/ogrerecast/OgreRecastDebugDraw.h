// OgreRecastDebugDraw: recastnavigation's debug drawing (duDebugDraw) into an Ogre::ManualObject,
// with an unlit vertex-coloured material of programs in the engine's shader dialect. The builder
// owns one for its navigation mesh; the tile cache draws into it.
#pragma once

#include <DebugDraw.h>
#include <OgreManualObject.h>
#include <OgreMaterial.h>

#include <vector>

class OgreRecastDebugDraw : public duDebugDraw {
 public:
  // Sections are added to `object`, which stays the caller's.
  explicit OgreRecastDebugDraw(Ogre::ManualObject* object) : object(object) {}

  // The material the drawing uses, made at its first use.
  static Ogre::MaterialPtr material();

  void depthMask(bool) override {}
  void texture(bool) override {}
  void begin(duDebugDrawPrimitives primitive, float size = 1.0f) override;
  void vertex(const float* position, unsigned int colour) override;
  void vertex(const float x, const float y, const float z, unsigned int colour) override;
  void vertex(const float* position, unsigned int colour, const float* uv) override;
  void vertex(const float x, const float y, const float z, unsigned int colour, const float u, const float v) override;
  void end() override;

 private:
  struct Corner {
    float x, y, z;
    unsigned int colour;
  };
  void emit(const Corner& corner);
  Ogre::ManualObject* object;
  duDebugDrawPrimitives primitive = DU_DRAW_TRIS;
  // Quads are collected and drawn as two triangles each.
  std::vector<Corner> quad;
  bool open = false;
};
