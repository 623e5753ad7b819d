// A vertex of an eye's distortion mesh: its position, and its first texture coordinate moved into
// the eye image by the eye's UV scale and offset.
#define USE_OGRE_FROM_FUTURE
#include <OgreUnifiedShader.h>

OGRE_UNIFORMS(
uniform mat4 worldViewProj;
uniform vec2 eyeToSourceUVScale;
uniform vec2 eyeToSourceUVOffset;
uniform mat4 eyeRotationStart;
uniform mat4 eyeRotationEnd;
)

MAIN_PARAMETERS
IN(vec4 position, POSITION)
IN(vec4 uv0, TEXCOORD0)
OUT(vec2 uv, TEXCOORD0)
MAIN_DECLARATION
{
    gl_Position = mul(worldViewProj, position);
    uv = uv0.xy * eyeToSourceUVScale + eyeToSourceUVOffset;
}
