#version 330 core
// The read-back: the texel of the selection texture at ("inMouse".x, "inMouse".y), as it is (the
// nearest one, fetched without filtering), so that colours and packed depths arrive unchanged.
#define varying in
#define USE_OGRE_FROM_FUTURE
#include <OgreUnifiedShader.h>

OGRE_UNIFORMS(
uniform vec4 inMouse;
uniform sampler2D selection;
)

layout(location = 0) out vec4 fragColour;

MAIN_PARAMETERS
MAIN_DECLARATION
{
    ivec2 size = textureSize(selection, 0);
    ivec2 texel = clamp(ivec2(floor(inMouse.xy * vec2(size) + 0.5)), ivec2(0), size - 1);
    fragColour = texelFetch(selection, texel, 0);
}
