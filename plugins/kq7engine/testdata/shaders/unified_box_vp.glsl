// A box in the engine's shader dialect: its input named by semantics, not by OGRE's names.
#define USE_OGRE_FROM_FUTURE
#include <OgreUnifiedShader.h>

OGRE_UNIFORMS(
uniform mat4 worldViewProj;
uniform vec4 tint;
)

MAIN_PARAMETERS
IN(vec4 position, POSITION)
OUT(vec4 boxColour, TEXCOORD0)
MAIN_DECLARATION
{
    mat4 m = transposeM(mtxFromRows(worldViewProj[0], worldViewProj[1], worldViewProj[2], worldViewProj[3]));
    gl_Position = mul(m, position);
    boxColour = vec4(saturate(tint.rgb * 2.0), 1.0);
}
