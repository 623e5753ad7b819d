// A corner of the stereo output's full-screen quad: its position transformed, its texture
// coordinate passed on.
#define USE_OGRE_FROM_FUTURE
#include <OgreUnifiedShader.h>

OGRE_UNIFORMS(
uniform mat4 worldViewProj;
)

MAIN_PARAMETERS
IN(vec4 position, POSITION)
IN(vec4 uv0, TEXCOORD0)
OUT(vec2 uv, TEXCOORD0)
MAIN_DECLARATION
{
    gl_Position = mul(worldViewProj, position);
    uv = uv0.xy;
}
