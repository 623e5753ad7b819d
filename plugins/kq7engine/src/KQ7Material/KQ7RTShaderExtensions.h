// The engine's sub-render-state factories for OGRE's shader generator: the slice clip plane
// (KQ7::FFPClipPLaneFactory) and the Cook-Torrance lighting (KQ7::AdvancedCookTorranceLightingFactory).
// They are registered at start-up; the states they make add nothing to a program yet, their
// shader code arrives with the engine's material subsystem.
#pragma once

#include "KQ7Prerequisites.h"

namespace KQ7 {

// A state that adds nothing to the generated programs, of the factory's type.
class SPassThroughSubRenderState : public Ogre::RTShader::SubRenderState {
 public:
  SPassThroughSubRenderState(const Ogre::String& type, int order) : type(type), order(order) {}
  const Ogre::String& getType() const override { return type; }
  int getExecutionOrder() const override { return order; }
  void copyFrom(const Ogre::RTShader::SubRenderState&) override {}

 private:
  const Ogre::String type;
  const int order;
};

class FFPClipPLaneFactory : public Ogre::RTShader::SubRenderStateFactory {
 public:
  static const Ogre::String Type;
  const Ogre::String& getType() const override { return Type; }

 protected:
  Ogre::RTShader::SubRenderState* createInstanceImpl() override;
};

class AdvancedCookTorranceLightingFactory : public Ogre::RTShader::SubRenderStateFactory {
 public:
  static const Ogre::String Type;
  const Ogre::String& getType() const override { return Type; }

 protected:
  Ogre::RTShader::SubRenderState* createInstanceImpl() override;
};

}  // namespace KQ7
