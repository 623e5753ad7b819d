// The volumetric clouds' composite: the texel of the clouds' half-resolution picture under this
// pixel laid over the sky above the horizon.
#define USE_OGRE_FROM_FUTURE
#include <OgreUnifiedShader.h>

OGRE_UNIFORMS(
// 1 for a target whose rows run from the bottom, -1 for one drawn upside down (a render texture).
uniform float rowsUp;
)

SAMPLER2D(clouds, 0);

MAIN_PARAMETERS
IN(vec4 clip, TEXCOORD0)
IN(vec3 direction, TEXCOORD1)
MAIN_DECLARATION
{
    if (direction.y <= 0.0)
        discard;
    vec2 screen = clip.xy / clip.w;
    // Filtered as colour times coverage, so that clear texels darken no edge; divided back here.
    vec4 texel = texture2D(clouds, vec2(screen.x * 0.5 + 0.5, 0.5 - 0.5 * screen.y * rowsUp));
    gl_FragColor = vec4(texel.rgb / max(texel.a, 0.004), texel.a);
}
