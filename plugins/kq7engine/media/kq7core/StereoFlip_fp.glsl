// A pixel of the vertical flip: the scene's texel of the mirrored row.
#define USE_OGRE_FROM_FUTURE
#include <OgreUnifiedShader.h>

SAMPLER2D(scene, 0);

MAIN_PARAMETERS
IN(vec2 uv, TEXCOORD0)
MAIN_DECLARATION
{
    gl_FragColor = texture2D(scene, vec2(uv.x, 1.0 - uv.y));
}
