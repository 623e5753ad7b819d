// The quad's normal and texture coordinates as its colour.
#define USE_OGRE_FROM_FUTURE
#include <OgreUnifiedShader.h>

MAIN_PARAMETERS
IN(vec3 quadNormal, TEXCOORD0)
IN(vec2 quadUv, TEXCOORD1)
MAIN_DECLARATION
{
    gl_FragColor = vec4(quadNormal.x, quadUv.x, quadUv.y, 1.0);
}
