// A quad already in clip space, in the engine's dialect with three inputs bound by semantics.
#define USE_OGRE_FROM_FUTURE
#include <OgreUnifiedShader.h>

MAIN_PARAMETERS
IN(vec4 position, POSITION)
IN(vec3 normal, NORMAL)
IN(vec2 uv, TEXCOORD0)
OUT(vec3 quadNormal, TEXCOORD0)
OUT(vec2 quadUv, TEXCOORD1)
MAIN_DECLARATION
{
    gl_Position = vec4(position.xy, 0.0, 1.0);
    quadNormal = normal;
    quadUv = uv;
}
