// Two samplers of the dialect: the second one's texture is what shows.
#define USE_OGRE_FROM_FUTURE
#include <OgreUnifiedShader.h>

SAMPLER2D(uTex, 0);
SAMPLER2D(uTex2, 1);

MAIN_PARAMETERS
IN(vec3 quadNormal, TEXCOORD0)
IN(vec2 quadUv, TEXCOORD1)
MAIN_DECLARATION
{
    gl_FragColor = texture2D(uTex2, quadUv) + 0.0 * texture2D(uTex, quadUv);
}
