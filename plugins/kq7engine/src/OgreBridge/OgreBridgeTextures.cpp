// The bridge's texture limits that 1.12's capabilities leave out, read from GL itself. Called by
// the water's render-target manager.
#include <OgreRenderSystem.h>

#include "OgreBridge.h"

// After OGRE's headers: GLX brings X11's macros (None, Bool, Status), which OGRE's names clash with.
#include <GL/gl.h>
#include <GL/glx.h>

namespace OgreBridge {

int MaxTextureSize(const Ogre::RenderSystem* system) {
  if (!system || system->getName() != OpenGLRenderSystemName() || !glXGetCurrentContext()) return 0;
  GLint size = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
  return size > 0 ? size : 0;
}

}  // namespace OgreBridge
