// The volumetric clouds' composite on the dome: where each vertex lands on the screen, from which
// the fragment program finds its texel of the clouds' half-resolution picture.
#define USE_OGRE_FROM_FUTURE
#include <OgreUnifiedShader.h>

OGRE_UNIFORMS(
uniform mat4 worldViewProj;
)

MAIN_PARAMETERS
IN(vec4 position, POSITION)
OUT(vec4 clip, TEXCOORD0)
OUT(vec3 direction, TEXCOORD1)
MAIN_DECLARATION
{
    mat4 m = transposeM(mtxFromRows(worldViewProj[0], worldViewProj[1], worldViewProj[2], worldViewProj[3]));
    gl_Position = mul(m, position);
    clip = gl_Position;
    direction = position.xyz;
}
