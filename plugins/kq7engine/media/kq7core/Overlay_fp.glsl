// A widget's pixel: the texel of unit 0, its alpha multiplied by the widget's opacity.
#define USE_OGRE_FROM_FUTURE
#include <OgreUnifiedShader.h>

SAMPLER2D(widgetTexture, 0);

OGRE_UNIFORMS(
uniform float opacity;
)

MAIN_PARAMETERS
IN(vec2 uv, TEXCOORD0)
MAIN_DECLARATION
{
    vec4 texel = texture2D(widgetTexture, uv);
    gl_FragColor = vec4(texel.rgb, texel.a * opacity);
}
