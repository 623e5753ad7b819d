// The moon's billboard: its corners, and on the screen the direction from the moon toward the sun
// and the phase angle, the same for every vertex, for the fragment program's terminator.
#define USE_OGRE_FROM_FUTURE
#include <OgreUnifiedShader.h>

OGRE_UNIFORMS(
uniform mat4 worldViewProj;
uniform mat4 view;
uniform vec4 phase;
uniform vec4 sunDirection;
uniform vec4 moonDirection;
)

MAIN_PARAMETERS
IN(vec4 position, POSITION)
IN(vec4 uv0, TEXCOORD0)
OUT(vec2 uv, TEXCOORD0)
OUT(vec3 light, TEXCOORD1)
MAIN_DECLARATION
{
    mat4 m = transposeM(mtxFromRows(worldViewProj[0], worldViewProj[1], worldViewProj[2], worldViewProj[3]));
    mat4 v = transposeM(mtxFromRows(view[0], view[1], view[2], view[3]));
    gl_Position = mul(m, position);
    uv = uv0.xy;
    vec3 sun = mul(v, vec4(sunDirection.xyz, 0.0)).xyz;
    vec3 moon = mul(v, vec4(moonDirection.xyz, 0.0)).xyz;
    vec2 across = (sun - moon * dot(sun, moon)).xy;
    float len = length(across);
    vec2 side = len > 1e-5 ? across / len : vec2(1.0, 0.0);
    // Phase 0 is full, +-1 new: the phase angle between the sun and the observer seen from the moon.
    float angle = 3.14159265 * clamp(abs(phase.x), 0.0, 1.0);
    // Brightness of the sky behind the moon, from the sun's height.
    float fade = 1.0 - 0.8 * clamp(sunDirection.y * 4.0 + 0.2, 0.0, 1.0);
    light = vec3(side.x * sin(angle), side.y * sin(angle), cos(angle)) * fade;
}
