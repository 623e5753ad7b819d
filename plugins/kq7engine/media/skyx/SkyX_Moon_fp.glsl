// The moon's disc: its texture, lit on the side toward the sun by the phase, the terminator where
// the sphere's normal turns away from the sunlight.
#define USE_OGRE_FROM_FUTURE
#include <OgreUnifiedShader.h>

SAMPLER2D(moonTexture, 0);

MAIN_PARAMETERS
IN(vec2 uv, TEXCOORD0)
IN(vec3 light, TEXCOORD1)
MAIN_DECLARATION
{
    vec4 texel = texture2D(moonTexture, uv);
    vec2 disc = vec2(uv.x * 2.0 - 1.0, 1.0 - uv.y * 2.0);
    float r2 = dot(disc, disc);
    float fade = length(light);
    vec3 sunward = fade > 0.0 ? light / fade : vec3(0.0, 0.0, 1.0);
    vec3 normal = vec3(disc, sqrt(max(1.0 - r2, 0.0)));
    float lit = smoothstep(-0.03, 0.03, dot(normal, sunward));
    gl_FragColor = vec4(texel.rgb * lit, texel.a * fade * step(r2, 1.0));
}
