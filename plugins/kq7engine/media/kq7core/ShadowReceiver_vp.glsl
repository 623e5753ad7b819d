// A receiver's point in the shadow cameras' texture spaces (MATRICES of them), with its depth along
// the view for the split choice and the fade, and its texture coordinate for the alpha test.
#define USE_OGRE_FROM_FUTURE
#include <OgreUnifiedShader.h>

// Plain uniforms: the declarations depend on the variant.
uniform mat4 worldViewProj;
uniform mat4 worldView;
uniform mat4 world;
uniform mat4 texViewProj0;
#if MATRICES > 1
uniform mat4 texViewProj1;
#endif
#if MATRICES > 2
uniform mat4 texViewProj2;
#endif
#if MATRICES > 3
uniform mat4 texViewProj3;
#endif

MAIN_PARAMETERS
IN(vec4 position, POSITION)
IN(vec4 uv0, TEXCOORD0)
OUT(vec4 shadowUv0, TEXCOORD0)
OUT(vec4 shadowUv1, TEXCOORD1)
OUT(vec4 shadowUv2, TEXCOORD2)
OUT(vec4 shadowUv3, TEXCOORD3)
OUT(vec3 uvDepth, TEXCOORD4)
MAIN_DECLARATION
{
    gl_Position = mul(worldViewProj, position);
    vec4 worldPosition = mul(world, position);
    shadowUv0 = mul(texViewProj0, worldPosition);
#if MATRICES > 1
    shadowUv1 = mul(texViewProj1, worldPosition);
#else
    shadowUv1 = shadowUv0;
#endif
#if MATRICES > 2
    shadowUv2 = mul(texViewProj2, worldPosition);
#else
    shadowUv2 = shadowUv0;
#endif
#if MATRICES > 3
    shadowUv3 = mul(texViewProj3, worldPosition);
#else
    shadowUv3 = shadowUv0;
#endif
    uvDepth = vec3(uv0.xy, -mul(worldView, position).z);
}
