// The colour a vertex without one is drawn in: white, as the fixed-function pipeline gives it, where
// GL starts every attribute at (0, 0, 0, 1). Called by the render window for its GL context.
#include <OgreRenderSystem.h>
#include <OgreRenderTarget.h>

#include "OgreBridge.h"

// After OGRE's headers: GLX brings X11's macros (None, Bool, Status), which OGRE's names clash with.
#include <GL/gl.h>
#include <GL/glx.h>

namespace OgreBridge {

namespace {

// The attribute the dialect's COLOR input and OGRE's "colour" read (the fixed slot of 1.12's GL
// render systems on devices of sixteen attributes or more).
const GLuint COLOUR_ATTRIBUTE = 3;

using VertexAttrib4f = void (*)(GLuint, GLfloat, GLfloat, GLfloat, GLfloat);

}  // namespace

void MissingVertexColourIsWhite(Ogre::RenderSystem* system, Ogre::RenderTarget* target) {
  if (!system || !target || system->getName() != OpenGLRenderSystemName()) return;
  // The value is the context's own, not a vertex array's: set once, it stays for every draw.
  system->_setRenderTarget(target);
  if (!glXGetCurrentContext()) return;
  const auto set = reinterpret_cast<VertexAttrib4f>(glXGetProcAddress(reinterpret_cast<const GLubyte*>("glVertexAttrib4f")));
  if (set) set(COLOUR_ATTRIBUTE, 1, 1, 1, 1);
}

}  // namespace OgreBridge
