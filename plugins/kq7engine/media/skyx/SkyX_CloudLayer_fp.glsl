// A cloud layer on the dome: the view ray meets the layer's plane, where two octaves of tileable
// noise, scrolled by the wind, give the cover; its detail, thickness, shading toward the sun and
// fading toward the horizon come from the layer's options.
#define USE_OGRE_FROM_FUTURE
#include <OgreUnifiedShader.h>

OGRE_UNIFORMS(
uniform vec3 sunDirection;
uniform vec3 sunColour;
uniform vec3 offset;
uniform float planeScale;
uniform float distanceAttenuation;
uniform float detailAttenuation;
uniform float heightVolume;
uniform float volumetricDisplacement;
)

SAMPLER2D(noise, 0);

float contrast(float n)
{
    return clamp(0.5 + (n - 0.5) * 2.0 * clamp(detailAttenuation, 0.0, 2.0), 0.0, 1.0);
}

MAIN_PARAMETERS
IN(vec3 direction, TEXCOORD0)
MAIN_DECLARATION
{
    vec3 ray = normalize(direction);
    if (ray.y <= 0.0)
        discard;
    vec2 uv = ray.xz / max(ray.y, 0.02) * planeScale;
    // The pattern moves along the wind: each point reads the noise from upwind.
    float base = texture2D(noise, uv - offset.xy).x;
    float density = contrast(base * 0.7 + texture2D(noise, uv * 3.0 - offset.xy * 3.0).x * 0.3);
    float alpha = clamp((density - 0.3) * (1.0 + 4.0 * heightVolume), 0.0, 1.0);
    alpha *= clamp(ray.y / max(distanceAttenuation, 0.0001), 0.0, 1.0);
    // Clear sky: nothing to shade or to blend.
    if (alpha <= 0.0)
        discard;
    // Thicker cover ahead toward the sun shades this point's far side.
    vec2 sunward = sunDirection.xz / max(length(sunDirection.xz), 0.001) * 0.02;
    float ahead = texture2D(noise, uv - offset.xy + sunward).x;
    float shade = 1.0 - clamp(volumetricDisplacement * 40.0 * max(contrast(ahead) - contrast(base), 0.0), 0.0, 0.6);
    vec3 colour = sunColour * (0.75 + 0.25 * clamp(sunDirection.y, 0.0, 1.0)) * shade;
    gl_FragColor = vec4(colour, alpha);
}
