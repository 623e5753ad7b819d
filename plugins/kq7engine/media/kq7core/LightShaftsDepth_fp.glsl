// The depth map's texel: the distance to the light over the light's clip range, in red.
#define USE_OGRE_FROM_FUTURE
#include <OgreUnifiedShader.h>

OGRE_UNIFORMS(
uniform vec3 uLightPosition;
uniform float uLightFarClipDistance;
)

MAIN_PARAMETERS
IN(vec3 worldPosition, TEXCOORD0)
MAIN_DECLARATION
{
    float d = length(worldPosition - uLightPosition) / uLightFarClipDistance;
    gl_FragColor = vec4(d, d, d, 1.0);
}
