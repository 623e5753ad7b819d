// A lightning's chain of billboards: its corners, its colour and the position across the bolt.
#define USE_OGRE_FROM_FUTURE
#include <OgreUnifiedShader.h>

OGRE_UNIFORMS(
uniform mat4 worldViewProj;
)

MAIN_PARAMETERS
IN(vec4 position, POSITION)
IN(vec4 colour, COLOR)
IN(vec4 uv0, TEXCOORD0)
OUT(vec4 tint, COLOR)
OUT(vec2 uv, TEXCOORD0)
MAIN_DECLARATION
{
    mat4 m = transposeM(mtxFromRows(worldViewProj[0], worldViewProj[1], worldViewProj[2], worldViewProj[3]));
    gl_Position = mul(m, position);
    tint = colour;
    uv = uv0.xy;
}
