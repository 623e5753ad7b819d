// A shaft quad's corner: transformed for the view, its world position passed on for the light tests.
#define USE_OGRE_FROM_FUTURE
#include <OgreUnifiedShader.h>

OGRE_UNIFORMS(
uniform mat4 worldViewProj;
uniform mat4 world;
uniform mat4 uTexViewProj;
)

MAIN_PARAMETERS
IN(vec4 position, POSITION)
OUT(vec3 worldPosition, TEXCOORD0)
OUT(vec4 lightUv, TEXCOORD1)
MAIN_DECLARATION
{
    gl_Position = mul(worldViewProj, position);
    vec4 placed = mul(world, position);
    worldPosition = placed.xyz;
    lightUv = mul(uTexViewProj, placed);
}
