// A point the light sees: transformed for the light camera, its world position passed on.
#define USE_OGRE_FROM_FUTURE
#include <OgreUnifiedShader.h>

OGRE_UNIFORMS(
uniform mat4 worldViewProj;
uniform mat4 world;
)

MAIN_PARAMETERS
IN(vec4 position, POSITION)
OUT(vec3 worldPosition, TEXCOORD0)
MAIN_DECLARATION
{
    gl_Position = mul(worldViewProj, position);
    worldPosition = mul(world, position).xyz;
}
