// The sky dome's colour: single Rayleigh and Mie scattering of the sunlight along the view ray
// through the atmosphere's shell, then the starfield as the sun goes down.
#define USE_OGRE_FROM_FUTURE
#include <OgreUnifiedShader.h>

#define SUN_NODES 32

OGRE_UNIFORMS(
uniform vec3 sunDirection;
uniform float innerRadius;
uniform float outerRadius;
uniform float heightPosition;
uniform float rayleighMultiplier;
uniform float mieMultiplier;
uniform float sunIntensity;
uniform vec3 invWaveLength4;
uniform float phaseG;
uniform float exposure;
uniform float samples;
uniform float hdr;
uniform float starfield;
uniform float time;
// The sunlight's transmittance at heights from the radius sunNodes.x, one node every
// 1 / sunNodes.y (the air's density falls by e every 1 / sunNodes.z): the air of each height is lit as the air straight above the observer at that
// height (the shell is small beside the distances seen, and its curvature would otherwise light the
// air toward the sun higher than the air the observer stands under).
uniform vec4 sunNodes;
uniform vec4 sunLight[SUN_NODES];
)

#define PI 3.14159265

// Distance along the unit ray from p to where it leaves the sphere of radius r (p inside it).
float exitDistance(vec3 p, vec3 ray, float r)
{
    float b = dot(p, ray);
    float c = dot(p, p) - r * r;
    return -b + sqrt(max(b * b - c, 0.0));
}

// The sunlight that reaches the air at radius r, between the two nodes of the table around it.
vec3 sunlightAt(float r)
{
    float x = clamp((r - sunNodes.x) * sunNodes.y, 0.0, float(SUN_NODES - 1) - 0.001);
    float k = floor(x);
    int i = int(k);
    return mix(sunLight[i].xyz, sunLight[i + 1].xyz, x - k);
}

float hash(vec3 cell)
{
    return fract(sin(dot(cell, vec3(12.9898, 78.233, 37.719))) * 43758.5453);
}

MAIN_PARAMETERS
IN(vec3 direction, TEXCOORD0)
MAIN_DECLARATION
{
    vec3 ray = normalize(direction);
    vec3 sun = normalize(sunDirection);
    vec3 eye = vec3(0.0, innerRadius + heightPosition * (outerRadius - innerRadius), 0.0);
    float rayLength = exitDistance(eye, ray, outerRadius);
    float stride = rayLength / samples;
    vec3 extinction = invWaveLength4 * (rayleighMultiplier * 4.0 * PI) + vec3(mieMultiplier * 4.0 * PI);
    vec3 sum = vec3(0.0, 0.0, 0.0);
    float viewDepth = 0.0;
    float thickness = outerRadius - innerRadius;
    for (float i = 0.5; i < samples; i += 1.0)
    {
        vec3 p = eye + ray * (stride * i);
        float r = length(p);
        float d = exp((innerRadius - r) * sunNodes.z);
        viewDepth += d * stride / thickness;
        sum += d * sunlightAt(r) * exp(-viewDepth * extinction) * (stride / thickness);
    }
    float c = dot(sun, ray);
    float g2 = phaseG * phaseG;
    float rayleighPhase = 0.75 * (1.0 + c * c);
    float miePhase = 1.5 * ((1.0 - g2) / (2.0 + g2)) * (1.0 + c * c) / pow(max(1.0 + g2 + 2.0 * phaseG * c, 1e-4), 1.5);
    vec3 colour = sum * sunIntensity * (invWaveLength4 * rayleighMultiplier * rayleighPhase + vec3(mieMultiplier * miePhase));

    // The starfield: cells of a fine grid over the sphere of directions, a few of them lit.
    vec3 stars = vec3(0.0, 0.0, 0.0);
    if (starfield > 0.0)
    {
        vec3 cell = floor(ray * 300.0);
        float h = hash(cell);
        float star = step(0.996, h) * (0.6 + 0.4 * hash(cell + vec3(7.0, 3.0, 1.0)));
        star *= 0.8 + 0.2 * sin(time * 5000.0 + h * 6283.0);
        stars = vec3(star * starfield * smoothstep(-0.05, 0.1, ray.y));
    }

    if (hdr > 0.5)
        gl_FragColor = vec4(colour + stars, 1.0);
    else
        gl_FragColor = vec4(vec3(1.0, 1.0, 1.0) - exp(-exposure * colour) + stars, 1.0);
}
