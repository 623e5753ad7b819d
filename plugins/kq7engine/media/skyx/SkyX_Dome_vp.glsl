// The sky dome's vertices: a unit sphere scaled around the camera, whose object-space position is
// the view direction the fragment program scatters light along.
#define USE_OGRE_FROM_FUTURE
#include <OgreUnifiedShader.h>

OGRE_UNIFORMS(
uniform mat4 worldViewProj;
)

MAIN_PARAMETERS
IN(vec4 position, POSITION)
OUT(vec3 direction, TEXCOORD0)
MAIN_DECLARATION
{
    mat4 m = transposeM(mtxFromRows(worldViewProj[0], worldViewProj[1], worldViewProj[2], worldViewProj[3]));
    gl_Position = mul(m, position);
    direction = position.xyz;
}
