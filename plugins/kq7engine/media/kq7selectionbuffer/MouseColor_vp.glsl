// The read-back's rectangle, which already covers the whole 1 x 1 target.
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
