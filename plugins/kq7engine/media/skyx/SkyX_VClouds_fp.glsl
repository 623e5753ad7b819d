// The volumetric clouds: 48 slices of the view ray through the shell from the cloud base outward,
// each sampling the tileable noise volume moved by the wind; the humidity sets how much of the
// noise becomes cloud, the sun gradient its colour, and a lightning's flash lights it.
#define USE_OGRE_FROM_FUTURE
#include <OgreUnifiedShader.h>

OGRE_UNIFORMS(
uniform vec3 sunDirection;
uniform vec3 sunColour;
uniform vec3 drift;
// base height, outer radius, 1 / the noise's repeat
uniform vec4 shell;
// humidity, average cloud size
uniform vec4 weather;
// toward the flash, its brightness
uniform vec4 flash;
uniform vec3 flashColour;
// 1 where the colour goes out multiplied by the coverage (the half-resolution picture).
uniform float premultiply;
)

SAMPLER3D(noise, 0);

#define SLICES 48

MAIN_PARAMETERS
IN(vec3 direction, TEXCOORD0)
MAIN_DECLARATION
{
    vec3 ray = normalize(direction);
    if (ray.y <= 0.0)
        discard;
    float up = max(ray.y, 0.05);
    // The slices fill the band from the base to a tenth of the way out to the radius.
    float top = shell.x + (shell.y - shell.x) * 0.1;
    float near = shell.x / up;
    float far = min(top / up, shell.y);
    float stride = max(far - near, 0.0) / float(SLICES);
    float threshold = mix(0.72, 0.28, weather.x);
    float frequency = shell.z * mix(2.0, 1.0, weather.y);
    float glow = flash.w * pow(max(dot(ray, flash.xyz), 0.0), 6.0);
    float transmit = 1.0;
    vec3 light = vec3(0.0, 0.0, 0.0);
    for (int i = 0; i < SLICES; i++)
    {
        vec3 p = ray * (near + (float(i) + 0.5) * stride);
        float n = texture3D(noise, (p + drift) * frequency).x;
        // The noise changes slowly from slice to slice: well under the threshold, the next slice
        // is clear too and is passed over.
        if (n < threshold - 0.08)
        {
            i++;
            continue;
        }
        float d = clamp((n - threshold) * 5.0, 0.0, 1.0);
        float a = d * 0.3;
        float height = clamp((p.y - shell.x) / max(top - shell.x, 0.001), 0.0, 1.0);
        vec3 c = sunColour * (0.7 + 0.2 * height) + flashColour * glow * 0.25;
        light += transmit * a * c;
        transmit *= 1.0 - a;
        // Past this the slices behind add nothing one could see.
        if (transmit < 0.03)
            break;
    }
    float alpha = (1.0 - transmit) * clamp(ray.y * 8.0, 0.0, 1.0);
    vec3 colour = min(light / max(1.0 - transmit, 0.001), vec3(1.0, 1.0, 1.0));
    gl_FragColor = vec4(colour * mix(1.0, alpha, premultiply), alpha);
}
