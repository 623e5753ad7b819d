// A shadow caster's point as the shadow camera sees it, with its clip depth for the fragment.
#define USE_OGRE_FROM_FUTURE
#include <OgreUnifiedShader.h>

OGRE_UNIFORMS(
uniform mat4 worldViewProj;
)

MAIN_PARAMETERS
IN(vec4 position, POSITION)
IN(vec4 uv0, TEXCOORD0)
OUT(vec2 oUv, TEXCOORD0)
OUT(vec2 depthZW, TEXCOORD1)
MAIN_DECLARATION
{
    gl_Position = mul(worldViewProj, position);
    depthZW = gl_Position.zw;
    oUv = uv0.xy;
}
