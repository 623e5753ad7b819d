// The colour the vertex program computed.
#define USE_OGRE_FROM_FUTURE
#include <OgreUnifiedShader.h>

MAIN_PARAMETERS
IN(vec4 vertexColour, COLOR)
MAIN_DECLARATION
{
    gl_FragColor = vertexColour;
}
