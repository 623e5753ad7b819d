// Unlit: the pass's ambient colour, so that a copy with another ambient draws in that colour.
#define USE_OGRE_FROM_FUTURE
#include <OgreUnifiedShader.h>

OGRE_UNIFORMS(
uniform mat4 worldViewProj;
uniform vec4 surfaceAmbient;
)

MAIN_PARAMETERS
IN(vec4 position, POSITION)
OUT(vec4 vertexColour, COLOR)
MAIN_DECLARATION
{
    gl_Position = mul(worldViewProj, position);
    vertexColour = vec4(surfaceAmbient.rgb, 1.0);
}
