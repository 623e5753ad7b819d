// A receiver's pixel: what the earlier passes drew is multiplied by mix(1, shadow colour, s), s the
// shadow term of four samples, faded out between fogParams.y and fogParams.z. SHADOWS maps are read:
// CSM derives cascade k's coordinate from cascade 0's with texMatrixScaleBias<k> (offset in xyz,
// scale in w) and takes the first cascade that holds the pixel, its samples turned by the rotation
// texture after the maps; PSSM chooses its split by the view depth against pssmSplitPoints; LISPSM
// takes the map of each light that casts in this frame, SHADOWS of them (the technique gives the
// pass the program for that count, as a software rasteriser reads every map the code names).
// ALPHA_UNIT names the unit of the material's alpha texture.
#define USE_OGRE_FROM_FUTURE
#include <OgreUnifiedShader.h>

SAMPLER2D(shadowMap0, 0);
#if SHADOWS > 1
SAMPLER2D(shadowMap1, 1);
#endif
#if SHADOWS > 2
SAMPLER2D(shadowMap2, 2);
#endif
#if SHADOWS > 3
SAMPLER2D(shadowMap3, 3);
#endif
#ifdef CSM
SAMPLER2D(rotationMap, SHADOWS);
#endif
#ifdef ALPHA_UNIT
SAMPLER2D(alphaMap, ALPHA_UNIT);
#endif

// Plain uniforms: the declarations depend on the variant.
uniform vec4 shadowColour;
uniform vec4 fogParams;
uniform vec4 invSize0;
#if SHADOWS > 1
uniform vec4 invSize1;
#endif
#if SHADOWS > 2
uniform vec4 invSize2;
#endif
#if SHADOWS > 3
uniform vec4 invSize3;
#endif
#ifdef CSM
uniform vec4 texMatrixScaleBias1;
#if SHADOWS > 2
uniform vec4 texMatrixScaleBias2;
#endif
#if SHADOWS > 3
uniform vec4 texMatrixScaleBias3;
#endif
#endif
#ifdef PSSM
uniform vec4 pssmSplitPoints;
#endif

float sampleAt(sampler2D map, vec2 uv, float depth)
{
    return texture2D(map, uv).r < depth - 0.002 ? 0.25 : 0.0;
}

// The share of four samples around uv, turned by turn, that lie nearer the light than depth.
float shadowed(sampler2D map, vec2 uv, float depth, vec2 turn, vec4 invSize)
{
    vec2 a = vec2(0.5 * (turn.x - turn.y), 0.5 * (turn.y + turn.x)) * invSize.xy;
    vec2 b = vec2(0.5 * (turn.x + turn.y), 0.5 * (turn.y - turn.x)) * invSize.xy;
    return sampleAt(map, uv + a, depth) + sampleAt(map, uv - a, depth) + sampleAt(map, uv + b, depth) +
           sampleAt(map, uv - b, depth);
}

bool inside(vec2 uv)
{
    return uv.x >= 0.0 && uv.x <= 1.0 && uv.y >= 0.0 && uv.y <= 1.0;
}

float depthOf(vec4 shadowUv)
{
    return shadowUv.z / shadowUv.w * 0.5 + 0.5;
}

// A light's share: none outside its map or behind its camera.
float lightShadow(sampler2D map, vec4 shadowUv, vec2 turn, vec4 invSize)
{
    vec2 uv = shadowUv.xy / shadowUv.w;
    return shadowUv.w > 0.0 && inside(uv) ? shadowed(map, uv, depthOf(shadowUv), turn, invSize) : 0.0;
}

MAIN_PARAMETERS
IN(vec4 shadowUv0, TEXCOORD0)
IN(vec4 shadowUv1, TEXCOORD1)
IN(vec4 shadowUv2, TEXCOORD2)
IN(vec4 shadowUv3, TEXCOORD3)
IN(vec3 uvDepth, TEXCOORD4)
MAIN_DECLARATION
{
#ifdef ALPHA_UNIT
    if (texture2D(alphaMap, uvDepth.xy).a < 0.5) discard;
#endif
    float s = 0.0;
    vec2 turn = vec2(1.0, 0.0);
#ifdef CSM
    turn = texture2D(rotationMap, gl_FragCoord.xy / 4.0).rg * 2.0 - 1.0;
    turn = length(turn) > 0.0 ? normalize(turn) : vec2(1.0, 0.0);
    vec3 c0 = vec3(shadowUv0.xy / shadowUv0.w, shadowUv0.z / shadowUv0.w);
    vec3 c1 = vec3((c0.xy + texMatrixScaleBias1.xy) * texMatrixScaleBias1.w, c0.z + texMatrixScaleBias1.z);
    if (inside(c0.xy)) s = shadowed(shadowMap0, c0.xy, c0.z * 0.5 + 0.5, turn, invSize0);
    else if (inside(c1.xy)) s = shadowed(shadowMap1, c1.xy, c1.z * 0.5 + 0.5, turn, invSize1);
#if SHADOWS > 2
    else
    {
        vec3 c2 = vec3((c0.xy + texMatrixScaleBias2.xy) * texMatrixScaleBias2.w, c0.z + texMatrixScaleBias2.z);
        if (inside(c2.xy)) s = shadowed(shadowMap2, c2.xy, c2.z * 0.5 + 0.5, turn, invSize2);
#if SHADOWS > 3
        else
        {
            vec3 c3 = vec3((c0.xy + texMatrixScaleBias3.xy) * texMatrixScaleBias3.w, c0.z + texMatrixScaleBias3.z);
            if (inside(c3.xy)) s = shadowed(shadowMap3, c3.xy, c3.z * 0.5 + 0.5, turn, invSize3);
        }
#endif
    }
#endif
#endif
#ifdef PSSM
    float d = uvDepth.z;
    if (d <= pssmSplitPoints.y) s = shadowed(shadowMap0, shadowUv0.xy / shadowUv0.w, depthOf(shadowUv0), turn, invSize0);
#if SHADOWS > 2
    else if (d <= pssmSplitPoints.z) s = shadowed(shadowMap1, shadowUv1.xy / shadowUv1.w, depthOf(shadowUv1), turn, invSize1);
    else s = shadowed(shadowMap2, shadowUv2.xy / shadowUv2.w, depthOf(shadowUv2), turn, invSize2);
#else
    else s = shadowed(shadowMap1, shadowUv1.xy / shadowUv1.w, depthOf(shadowUv1), turn, invSize1);
#endif
#endif
#ifdef LISPSM
    s = lightShadow(shadowMap0, shadowUv0, turn, invSize0);
#if SHADOWS > 1
    s = max(s, lightShadow(shadowMap1, shadowUv1, turn, invSize1));
#endif
#if SHADOWS > 2
    s = max(s, lightShadow(shadowMap2, shadowUv2, turn, invSize2));
#endif
#if SHADOWS > 3
    s = max(s, lightShadow(shadowMap3, shadowUv3, turn, invSize3));
#endif
#endif
    s *= 1.0 - saturate((uvDepth.z - fogParams.y) * fogParams.w);
    gl_FragColor = vec4(mix(vec3(1.0, 1.0, 1.0), shadowColour.rgb, s), 1.0);
}
