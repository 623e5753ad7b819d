// The box's colour, computed by its vertex program.
#define USE_OGRE_FROM_FUTURE
#include <OgreUnifiedShader.h>

MAIN_PARAMETERS
IN(vec4 boxColour, TEXCOORD0)
MAIN_DECLARATION
{
    gl_FragColor = boxColour;
}
