#version 330 core
// A picked renderable's fragment: its selection colour exactly; with WITH_DEPTH also its depth d in
// the second target as four bytes R G B A with d = (R + G / 256 + B / 65536 + A / 2^24) / 255,
// which the selection buffer's read-back sums again; with SLICE_PLANE nothing on the positive side
// of the slice plane (a zero plane cuts nothing). The depth is the projection's own (from -1 at the
// near plane to 1 at the far one, 2 gl_FragCoord.z - 1), which the pick unprojects through the
// inverse projection; the few fragments nearer than twice the near distance, below 0, keep 0.
#define varying in
#define USE_OGRE_FROM_FUTURE
#include <OgreUnifiedShader.h>

OGRE_UNIFORMS(
uniform vec4 selectionColour;
)
#ifdef SLICE_PLANE
OGRE_UNIFORMS(
uniform vec4 slicePlane;
)
#endif

layout(location = 0) out vec4 fragColour;
#ifdef WITH_DEPTH
layout(location = 1) out vec4 fragDepth;
#endif

MAIN_PARAMETERS
IN(vec3 worldPosition, TEXCOORD0)
MAIN_DECLARATION
{
#ifdef SLICE_PLANE
    if (((slicePlane.x + slicePlane.y + slicePlane.z) != 0.0) &&
        (dot(slicePlane.xyz, worldPosition) + slicePlane.w > 0.0))
        discard;
#endif
    fragColour = selectionColour;
#ifdef WITH_DEPTH
    float scaled = max(2.0 * gl_FragCoord.z - 1.0, 0.0) * 255.0;
    vec4 bytes;
    bytes.r = floor(scaled);
    scaled = (scaled - bytes.r) * 256.0;
    bytes.g = floor(scaled);
    scaled = (scaled - bytes.g) * 256.0;
    bytes.b = floor(scaled);
    bytes.a = floor((scaled - bytes.b) * 256.0);
    fragDepth = min(bytes, vec4(255.0)) / 255.0;
#endif
}
