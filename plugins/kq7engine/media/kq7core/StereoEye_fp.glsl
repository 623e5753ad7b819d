// A pixel of an eye's distortion mesh: the eye image of unit 0 at the moved texture coordinate.
#define USE_OGRE_FROM_FUTURE
#include <OgreUnifiedShader.h>

SAMPLER2D(eye, 0);

MAIN_PARAMETERS
IN(vec2 uv, TEXCOORD0)
MAIN_DECLARATION
{
    gl_FragColor = texture2D(eye, uv);
}
