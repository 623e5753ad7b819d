// One pixel of a stereo output: how the left eye (unit 0) and the right eye (unit 1) combine,
// chosen by MODE (1 red-cyan, 2 yellow-blue, 3 columns, 4 rows, 5 checkerboard, 6 side by side,
// 7 up-down, 8 the left eye alone). Pixel columns and rows count from the viewport's top left.
#define USE_OGRE_FROM_FUTURE
#include <OgreUnifiedShader.h>

SAMPLER2D(leftEye, 0);
SAMPLER2D(rightEye, 1);

OGRE_UNIFORMS(
uniform vec4 outputSize;
)

MAIN_PARAMETERS
IN(vec2 uv, TEXCOORD0)
MAIN_DECLARATION
{
    vec2 pixel = floor(uv * outputSize.xy);
#if MODE == 1
    gl_FragColor = vec4(texture2D(leftEye, uv).r, texture2D(rightEye, uv).gb, 1.0);
#elif MODE == 2
    gl_FragColor = vec4(texture2D(leftEye, uv).rg, texture2D(rightEye, uv).b, 1.0);
#elif MODE == 3
    gl_FragColor = mod(pixel.x, 2.0) < 0.5 ? texture2D(leftEye, uv) : texture2D(rightEye, uv);
#elif MODE == 4
    gl_FragColor = mod(pixel.y, 2.0) < 0.5 ? texture2D(leftEye, uv) : texture2D(rightEye, uv);
#elif MODE == 5
    gl_FragColor = mod(pixel.x + pixel.y, 2.0) < 0.5 ? texture2D(leftEye, uv) : texture2D(rightEye, uv);
#elif MODE == 6
    gl_FragColor = uv.x < 0.5 ? texture2D(leftEye, vec2(uv.x * 2.0, uv.y))
                              : texture2D(rightEye, vec2(uv.x * 2.0 - 1.0, uv.y));
#elif MODE == 7
    gl_FragColor = uv.y < 0.5 ? texture2D(leftEye, vec2(uv.x, uv.y * 2.0))
                              : texture2D(rightEye, vec2(uv.x, uv.y * 2.0 - 1.0));
#else
    gl_FragColor = texture2D(leftEye, uv);
#endif
}
