// A line's colour: the renderable's custom parameter 0, unchanged.
#define USE_OGRE_FROM_FUTURE
#include <OgreUnifiedShader.h>

OGRE_UNIFORMS(
uniform vec4 lineColour;
)

MAIN_PARAMETERS
MAIN_DECLARATION
{
    gl_FragColor = lineColour;
}
