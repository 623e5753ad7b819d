// A shaft quad's pixel: nothing outside the light's view or behind an occluder, else the light's
// colour attenuated by its distance and shared among the quads.
#define USE_OGRE_FROM_FUTURE
#include <OgreUnifiedShader.h>

SAMPLER2D(depthMap, 0);

OGRE_UNIFORMS(
uniform vec3 uLightPosition;
uniform float uLightFarClipDistance;
uniform vec4 uAttenuation;
uniform vec4 uLightColor;
)

MAIN_PARAMETERS
IN(vec3 worldPosition, TEXCOORD0)
IN(vec4 lightUv, TEXCOORD1)
MAIN_DECLARATION
{
    if (lightUv.w <= 0.0) discard;
    vec2 uv = lightUv.xy / lightUv.w;
    if (uv.x < 0.0 || uv.x > 1.0 || uv.y < 0.0 || uv.y > 1.0) discard;
    float d = length(worldPosition - uLightPosition);
    if (d / uLightFarClipDistance > texture2D(depthMap, uv).r) discard;
    float attenuation = 1.0 / (uAttenuation.y + uAttenuation.z * d + uAttenuation.w * d * d);
    gl_FragColor = vec4(uLightColor.rgb * attenuation / 40.0, 1.0);
}
