// What cannot be picked: its pass writes no colour, only depth, so that it still hides what lies
// behind it.
#define USE_OGRE_FROM_FUTURE
#include <OgreUnifiedShader.h>

MAIN_PARAMETERS
MAIN_DECLARATION
{
    gl_FragColor = vec4(0.0, 0.0, 0.0, 0.0);
}
