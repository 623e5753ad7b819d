// A line's vertex: its position only; the texture coordinates of polylines are not used.
#define USE_OGRE_FROM_FUTURE
#include <OgreUnifiedShader.h>

OGRE_UNIFORMS(
uniform mat4 worldViewProj;
)

MAIN_PARAMETERS
IN(vec4 position, POSITION)
MAIN_DECLARATION
{
    gl_Position = mul(worldViewProj, position);
}
