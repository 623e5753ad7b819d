// A shadow map's texel: the depth in the shadow camera's range (0 at its near plane, 1 at its far
// plane) in red. The alpha-tested form leaves out what the material's texture leaves out.
#define USE_OGRE_FROM_FUTURE
#include <OgreUnifiedShader.h>

#ifdef ALPHA_TESTED
SAMPLER2D(alphaMap, 0);
#endif

MAIN_PARAMETERS
IN(vec2 oUv, TEXCOORD0)
IN(vec2 depthZW, TEXCOORD1)
MAIN_DECLARATION
{
#ifdef ALPHA_TESTED
    if (texture2D(alphaMap, oUv).a < 0.5) discard;
#endif
    float depth = depthZW.x / depthZW.y * 0.5 + 0.5;
    // Pushed away from the light by its slope over a texel: a surface turning away from the light
    // then never shadows itself in bands where its depth and the map's round differently.
    depth += 1.5 * max(abs(dFdx(depth)), abs(dFdy(depth)));
    gl_FragColor = vec4(depth, depth, depth, 1.0);
}
