// Unlit: the surface's diffuse colour times the vertex colour (white where the mesh has none).
#define USE_OGRE_FROM_FUTURE
#include <OgreUnifiedShader.h>

OGRE_UNIFORMS(
uniform mat4 worldViewProj;
uniform vec4 surfaceDiffuse;
)

MAIN_PARAMETERS
IN(vec4 position, POSITION)
IN(vec4 colour, COLOR)
OUT(vec4 vertexColour, COLOR)
MAIN_DECLARATION
{
    gl_Position = mul(worldViewProj, position);
    vertexColour = surfaceDiffuse * colour;
}
