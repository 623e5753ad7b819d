// One step of the viewports' HDR effect, chosen by STEP: 1 luminance of the scene down-sampled
// 2 x 2, 2 a 3 x 3 down-sampling, 3 the last 4 x 4 average, 4 a copy, 5 the adaptation to the
// measured luminance, 6 the exposure key, 7 the bright pass, 8 the Gaussian bloom, 9 tone mapping.
// Inputs arrive in units 0 to 3 in the compositor's order.
#define USE_OGRE_FROM_FUTURE
#include <OgreUnifiedShader.h>

SAMPLER2D(input0, 0);
SAMPLER2D(input1, 1);
SAMPLER2D(input2, 2);
SAMPLER2D(input3, 3);

OGRE_UNIFORMS(
uniform vec4 texelSize;
uniform float frameTime;
uniform vec4 sampleOffsets[15];
uniform vec4 sampleWeights[15];
uniform float blurAmount;
uniform float effectAmount;
uniform float gamma;
)

float luminance(vec3 colour) { return dot(colour, vec3(0.2126, 0.7152, 0.0722)); }

MAIN_PARAMETERS
IN(vec2 uv, TEXCOORD0)
MAIN_DECLARATION
{
#if STEP == 1
    float sum = 0.0;
    for (int y = 0; y < 2; y++)
        for (int x = 0; x < 2; x++)
            sum += luminance(texture2D(input0, uv + (vec2(x, y) - 0.5) * texelSize.xy).rgb);
    gl_FragColor = vec4(vec3(sum / 4.0), 1.0);
#elif STEP == 2
    float sum = 0.0;
    for (int y = -1; y <= 1; y++)
        for (int x = -1; x <= 1; x++)
            sum += texture2D(input0, uv + vec2(x, y) * texelSize.xy).r;
    gl_FragColor = vec4(vec3(sum / 9.0), 1.0);
#elif STEP == 3
    float sum = 0.0;
    for (int y = 0; y < 4; y++)
        for (int x = 0; x < 4; x++)
            sum += texture2D(input0, uv + (vec2(x, y) - 1.5) * texelSize.xy).r;
    gl_FragColor = vec4(vec3(sum / 16.0), 1.0);
#elif STEP == 4
    gl_FragColor = texture2D(input0, uv);
#elif STEP == 5
    float measured = texture2D(input0, vec2(0.5)).r;
    float last = texture2D(input1, vec2(0.5)).r;
    float adapted = last + (measured - last) * (1.0 - exp(-frameTime / 0.5));
    gl_FragColor = vec4(vec3(adapted), 1.0);
#elif STEP == 6
    float measured = texture2D(input0, vec2(0.5)).r;
    gl_FragColor = vec4(vec3(1.03 - 2.0 / (2.0 + log(measured + 1.0) / log(10.0))), 1.0);
#elif STEP == 7
    vec3 colour = texture2D(input0, uv).rgb;
    float adapted = texture2D(input1, vec2(0.5)).r;
    float key = texture2D(input2, vec2(0.5)).r;
    gl_FragColor = vec4(max(colour * key / (adapted + 0.001) - 1.0, vec3(0.0)), 1.0);
#elif STEP == 8
    vec4 sum = vec4(0.0);
    for (int i = 0; i < 15; i++)
        sum += sampleWeights[i] * texture2D(input0, uv + sampleOffsets[i].xy);
    gl_FragColor = vec4(sum.rgb, 1.0);
#else
    vec3 colour = texture2D(input0, uv).rgb;
    vec3 bloom = texture2D(input1, uv).rgb;
    float adapted = texture2D(input2, vec2(0.5)).r;
    float key = texture2D(input3, vec2(0.5)).r;
    vec3 mapped = colour * key / (adapted + 0.001);
    mapped = mapped / (1.0 + mapped);
    gl_FragColor = vec4(pow(max(mix(colour, mapped, effectAmount) + blurAmount * bloom, vec3(0.0)), vec3(1.0 / gamma)), 1.0);
#endif
}
