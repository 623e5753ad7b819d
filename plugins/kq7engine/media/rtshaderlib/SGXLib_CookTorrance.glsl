// The engine's metal-roughness lighting for the run-time shader system's programs, called by the
// Cook-Torrance lighting state: GGX distribution, height-correlated Smith visibility, Schlick
// Fresnel, Lambert diffuse. A light's colour is the radiance that lights a white Lambert surface
// facing it to exactly that colour, so the specular lobe is scaled by pi as the diffuse is not.
// The fragment program defines LIGHT_COUNT, which may be 0.

#define PBR_PI 3.14159265359
// Below this the distribution becomes a spike that single-precision maths cannot hold.
#define PBR_MIN_ROUGHNESS 0.045

// metalRoughness: x the perceptual roughness, y the metal amount; both 0 to 1.
void PBR_MakeParams(in vec3 baseColor, in vec2 metalRoughness, out vec3 diffuseColor, out vec3 f0,
                    out float roughness)
{
	float metal = clamp(metalRoughness.y, 0.0, 1.0);
	float perceptual = clamp(metalRoughness.x, PBR_MIN_ROUGHNESS, 1.0);
	diffuseColor = baseColor * (1.0 - metal);
	f0 = mix(vec3(0.04, 0.04, 0.04), baseColor, metal);
	roughness = perceptual * perceptual;
}

float PBR_Distribution(in float NdotH, in float alpha)
{
	float a2 = alpha * alpha;
	float d = NdotH * NdotH * (a2 - 1.0) + 1.0;
	return a2 / (PBR_PI * d * d);
}

float PBR_Visibility(in float NdotV, in float NdotL, in float alpha)
{
	float a2 = alpha * alpha;
	float lightSide = NdotV * sqrt(NdotL * NdotL * (1.0 - a2) + a2);
	float viewSide = NdotL * sqrt(NdotV * NdotV * (1.0 - a2) + a2);
	return 0.5 / max(lightSide + viewSide, 1e-5);
}

vec3 PBR_Fresnel(in vec3 f0, in float VdotH)
{
	float f = pow(1.0 - VdotH, 5.0);
	return f0 + (vec3(1.0, 1.0, 1.0) - f0) * f;
}

// How much of a light reaches the point, by range, attenuation and spot cone; 0 outside them.
// A light position with w = 0 is a direction; spot parameters with no falloff mean no cone.
float PBR_LightFactor(in vec4 lightPos, in vec4 attenuation, in vec4 spotDir, in vec4 spotParams,
                      in vec3 viewPos, out vec3 L)
{
	if (lightPos.w == 0.0)
	{
		L = normalize(lightPos.xyz);
		return 1.0;
	}
	vec3 toLight = lightPos.xyz - viewPos;
	float dist = length(toLight);
	L = toLight / max(dist, 1e-6);
	if (dist > attenuation.x)
		return 0.0;
	float factor = 1.0 / (attenuation.y + attenuation.z * dist + attenuation.w * dist * dist);
	if (spotParams.z != 0.0 && spotParams.x != spotParams.y)
	{
		float rho = dot(-L, normalize(spotDir.xyz));
		factor *= pow(clamp((rho - spotParams.y) / (spotParams.x - spotParams.y), 0.0, 1.0), spotParams.z);
	}
	return factor;
}

#if LIGHT_COUNT > 0
// Adds the ambient and every light's diffuse and specular to colour; positions and directions
// are in view space. Without lights the state calls nothing and arrays of no element cannot exist.
void PBR_Lights(in vec3 viewNormal, in vec3 viewPos, in vec4 ambient,
                in vec4 lightPos[LIGHT_COUNT], in vec4 lightColor[LIGHT_COUNT],
                in vec4 attenuation[LIGHT_COUNT], in vec4 lightDir[LIGHT_COUNT],
                in vec4 spotParams[LIGHT_COUNT], in vec3 diffuseColor, in vec3 f0, in float roughness,
                inout vec3 colour)
{
	vec3 N = normalize(viewNormal);
	vec3 V = normalize(-viewPos);
	float NdotV = max(dot(N, V), 1e-4);
	colour += ambient.rgb;
	for (int i = 0; i < LIGHT_COUNT; i++)
	{
		vec3 L;
		float factor = PBR_LightFactor(lightPos[i], attenuation[i], lightDir[i], spotParams[i], viewPos, L);
		float NdotL = clamp(dot(N, L), 0.0, 1.0);
		if (factor <= 0.0 || NdotL <= 0.0)
			continue;
		vec3 H = normalize(V + L);
		float NdotH = clamp(dot(N, H), 0.0, 1.0);
		float VdotH = clamp(dot(V, H), 0.0, 1.0);
		vec3 specular = PBR_Distribution(NdotH, roughness) * PBR_Visibility(NdotV, NdotL, roughness) *
		                PBR_Fresnel(f0, VdotH);
		colour += (diffuseColor + PBR_PI * specular) * lightColor[i].rgb * (NdotL * factor);
	}
}
#endif

// The environment's light on the pixel: the cube (in OGRE's faces, whose z runs opposite to the
// world's) is read along the normal at its coarsest level for the diffuse part and along the
// reflected view at a level that grows with roughness for the specular part, the latter weighted
// by Karis's analytic fit of the split-sum environment BRDF; both are scaled by luminance.
void PBR_Environment(in vec3 viewNormal, in vec3 viewPos, in mat4 inverseView, in samplerCube environment,
                     in float luminance, in vec3 diffuseColor, in vec3 f0, in float roughness,
                     inout vec3 colour)
{
	vec3 N = normalize(viewNormal);
	vec3 V = normalize(-viewPos);
	float NdotV = max(dot(N, V), 1e-4);
	vec3 worldNormal = mat3(inverseView) * N;
	vec3 worldReflection = mat3(inverseView) * reflect(-V, N);
	worldNormal.z = -worldNormal.z;
	worldReflection.z = -worldReflection.z;
#if __VERSION__ >= 430
	float levels = float(textureQueryLevels(environment) - 1);
#else
	// Without the level count the finest level stands for every roughness.
	float levels = 0.0;
#endif
	float perceptual = sqrt(roughness);
	vec3 irradiance = textureLod(environment, worldNormal, levels).rgb;
	vec3 radiance = textureLod(environment, worldReflection, perceptual * levels).rgb;
	vec4 c0 = vec4(-1.0, -0.0275, -0.572, 0.022);
	vec4 c1 = vec4(1.0, 0.0425, 1.04, -0.04);
	vec4 r = perceptual * c0 + c1;
	float a004 = min(r.x * r.x, exp2(-9.28 * NdotV)) * r.x + r.y;
	vec2 ab = vec2(-1.04, 1.04) * a004 + r.zw;
	colour += luminance * (diffuseColor * irradiance + radiance * (f0 * ab.x + ab.y));
}
