// A lightning's glow: its full colour along the core, falling off toward the chain's edges.
#define USE_OGRE_FROM_FUTURE
#include <OgreUnifiedShader.h>

MAIN_PARAMETERS
IN(vec4 tint, COLOR)
IN(vec2 uv, TEXCOORD0)
MAIN_DECLARATION
{
    float across = abs(uv.y * 2.0 - 1.0);
    float glow = clamp(1.5 - across * 1.5, 0.0, 1.0);
    gl_FragColor = vec4(tint.rgb * glow, 1.0);
}
