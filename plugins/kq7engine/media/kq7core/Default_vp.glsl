// Lit per vertex: the first light (directional or not) and the ambient light.
#define USE_OGRE_FROM_FUTURE
#include <OgreUnifiedShader.h>

OGRE_UNIFORMS(
uniform mat4 worldViewProj;
uniform vec4 lightPosition;
uniform vec4 lightDiffuse;
uniform vec4 ambientLight;
uniform vec4 surfaceAmbient;
uniform vec4 surfaceDiffuse;
uniform vec4 surfaceEmissive;
)

MAIN_PARAMETERS
IN(vec4 position, POSITION)
IN(vec3 normal, NORMAL)
OUT(vec4 vertexColour, COLOR)
MAIN_DECLARATION
{
    gl_Position = mul(worldViewProj, position);
    vec3 toLight = normalize(lightPosition.xyz - position.xyz * lightPosition.w);
    float diffuse = max(dot(normalize(normal), toLight), 0.0);
    vertexColour = saturate(surfaceEmissive + surfaceAmbient * ambientLight + surfaceDiffuse * lightDiffuse * diffuse);
    vertexColour.a = surfaceDiffuse.a;
}
