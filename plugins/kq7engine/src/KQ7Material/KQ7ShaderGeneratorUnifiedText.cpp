// The texts of the engine's own vertex and fragment programs, in OGRE's unified dialect, written
// from the analysis of a pass (see KQ7ShaderGeneratorUnified.h).
#include "KQ7ShaderGeneratorUnified.h"

#include <algorithm>

namespace KQ7 {

namespace {

// The last TEXCOORD slot the vertex program writes and the fragment program reads.
const int LAST_VERTEX_SLOT = 7;
const int LAST_FRAGMENT_SLOT = 6;

}  // namespace

// units.size() is the number of slots already given, so each unit is tested against the slot it
// would get. Both programs call this and so agree on the slots. With vertex colours, two UV sets
// and no tangent frame the projections start at slot 1 + 2 + 2 = 5: two units fit, a third does
// not.
std::vector<size_t> SShaderGeneratorUnified::projectedUnits() const {
  std::vector<size_t> units;
  for (size_t j = 0; j < projectives.size(); j++) {
    if (projectives[j] && projectionSlot(units.size()) <= LAST_FRAGMENT_SLOT) units.push_back(j);
  }
  return units;
}

bool SShaderGeneratorUnified::isProjected(size_t unit) const {
  const std::vector<size_t> units = projectedUnits();
  return std::find(units.begin(), units.end(), unit) != units.end();
}

// The role must be on a unit: j indexes the unit lists unchecked, and the callers ask has() first.
// A cube map is looked up by direction even when its unit is projected. The .xy is needed because
// a set is declared vec3 when cubeSets marks it.
std::string SShaderGeneratorUnified::sample(ShaderMapType role) const {
  const int j = unitOfRole(role);
  const std::string uv = "oUv" + std::to_string(uvs[j]);
  if (cubes[j]) return std::string("textureCube(") + SamplerOf(role) + ", " + uv + ")";
  if (isProjected(j)) return std::string("texture2DProj(") + SamplerOf(role) + ", oProj" + std::to_string(j) + ")";
  return std::string("texture2D(") + SamplerOf(role) + ", " + uv + ".xy)";
}

// Ends inside the open OGRE_UNIFORMS( macro: the caller must write its uniforms next and close the
// bracket itself.
void SShaderGeneratorUnified::writeHeader() {
  programText() << "\n#ifdef GL_ES\n"
                << "    precision mediump int;\n"
                << "    precision highp float;\n"
                << "#endif\n\n"
                << "#define USE_OGRE_FROM_FUTURE\n"
                << "#include <OgreUnifiedShader.h>\n"
                << "OGRE_UNIFORMS(\n";
}

// The text is appended to programText(), so a second call would write the program twice. The OUT
// lines have to match the IN lines of BuildFragmentShader in name, type and slot; both take the
// numbers from the same slot methods.
void SShaderGeneratorUnified::BuildVertexShader() {
  std::stringstream& out = programText();
  writeHeader();
  out << "uniform mat4 wMat;\n";
  if (needsWitMat()) out << "uniform mat4 witMat;\n";
  out << "uniform mat4 wvpMat;\n";
  for (unsigned int set : uvSets) {
    if (IsUvAnimated(set)) out << "uniform mat4 texMat" << set << ";\n";
  }
  const std::vector<size_t> projected = projectedUnits();
  for (size_t j : projected) out << "uniform mat4 texViewProj" << j << ";\n";
  out << ")\n\n" << "MAIN_PARAMETERS\n" << "IN(vec4 vertex, POSITION)\n";
  if (vertexColour) out << "IN(vec4 colour, COLOR)\n";
  if (lit() || has(MAP_REFLECTION)) {
    out << "IN(vec3 normal, NORMAL)\n";
    if (tangentFrame()) out << "IN(vec4 tangent, TANGENT)\n";
  }
  for (size_t i = 0; i < uvSets.size(); i++) {
    // An input keeps the number of its UV set, while the outputs are packed. With sets 0 and 2, no
    // colour and no tangent frame, uv2 comes in by TEXCOORD2 and leaves by TEXCOORD3.
    out << (cubeSets[i] ? "IN(vec3 uv" : "IN(vec2 uv") << uvSets[i] << ", TEXCOORD" << uvSets[i] << ")\n";
  }
  out << "OUT(vec4 oNorm, TEXCOORD" << 0 << ")\n";
  if (tangentFrame()) out << "OUT(vec3 oTang, TEXCOORD" << 1 << ")\n" << "OUT(vec3 oBinormal, TEXCOORD" << 2 << ")\n";
  out << "OUT(vec4 oWp, TEXCOORD" << worldPositionSlot() << ")\n";
  if (vertexColour) out << "OUT(vec4 oColor, TEXCOORD" << colourSlot() << ")\n";
  const size_t outputs = std::min(uvSets.size(), static_cast<size_t>(std::max(0, LAST_VERTEX_SLOT - firstUvSlot() + 1)));
  for (size_t i = 0; i < outputs; i++) {
    out << (cubeSets[i] ? "OUT(vec3 oUv" : "OUT(vec2 oUv") << uvSets[i] << ", TEXCOORD" << firstUvSlot() + i << ")\n";
  }
  for (size_t k = 0; k < projected.size(); k++) {
    out << "OUT(vec4 oProj" << projected[k] << ", TEXCOORD" << projectionSlot(k) << ")\n";
  }
  out << "MAIN_DECLARATION\n" << "{\n" << "\toWp = mul(wMat, vertex);\n";
  // From the world position while its w is still 1: the frustum's matrix maps it onto the texture.
  for (size_t j : projected) out << "\toProj" << j << " = mul(texViewProj" << j << ", oWp);\n";
  // With the projections done, the spare w components can carry clip-space values: oWp.w is the
  // depth linear fog reads, oNorm.w the one exponential fog reads. oWp.xyz stays the world
  // position for the lights and the slice plane.
  out << "\tvec4 vPos = mul(wvpMat, vertex);\n" << "\tgl_Position = vPos;\n" << "\toWp.w = vPos.z;\n"
      << "\toNorm.w = vPos.w;\n";
  for (size_t i = 0; i < outputs; i++) {
    const unsigned int s = uvSets[i];
    if (IsUvAnimated(s)) {
      out << "\toUv" << s << " = mul(texMat" << s << ", vec4(" << "uv" << s << ", 0.0, 1.0)).xy;\n";
    } else {
      out << "\toUv" << s << " = uv" << s << ";\n";
    }
  }
  if (tangentFrame()) {
    // The three vectors stay in object space; the fragment program applies the normal map first
    // and only then turns the result with iTWMat.
    out << "\toTang = tangent.xyz;\n" << "\toBinormal = cross(tangent.xyz, normal);\n" << "\toNorm.xyz = normal;\n";
  } else if (needsWitMat()) {
    // The 1.0 does not disturb the direction: the last column of an inverse transposed world
    // matrix is zero in x, y and z, so no translation reaches the normal.
    out << "\toNorm.xyz = normalize(mul(witMat, vec4(normal, 1.0)).xyz);\n";
  } else {
    // The fragment program normalises oNorm whether it uses it or not, so it gets a fixed vector
    // of length 1 here.
    out << "\toNorm.xyz = vec3(0.0, 1.0, 0.0);\n";
  }
  if (vertexColour) out << "\toColor = colour;\n";
  out << "}\n";
}

// The steps build on names that earlier ones declare: writeFog gives fog, normal and camDir feed
// writeLightLoop, and that declares ambientColor and the light sums which the maps and the final
// colour use. A step moved out of order still compiles here but breaks the generated program.
void SShaderGeneratorUnified::BuildFragmentShader() {
  std::stringstream& out = programText();
  const int L = lightSlots();
  writeHeader();
  out << "uniform vec4 fogParams;\n" << "uniform vec4 fogColor;\n";
  if (!ignoreSlicePlane) out << "\tuniform vec4 slicePlane;\n";
  if (lit()) {
    out << "uniform vec3 ambient;\n" << "uniform vec4 lightDif[" << L << "];\n" << "uniform vec4 lightPos[" << L << "];\n"
        << "uniform vec4 lightAtt[" << L << "];\n" << "uniform vec4 spotlightParams[" << L << "];\n"
        << "uniform vec4 spotlightDir[" << L << "];\n" << "uniform float lightCount;\n";
  }
  if (lit() || has(MAP_REFLECTION)) {
    out << "uniform vec3 camPos;\n";
    if (lit()) {
      if (!vertexColour) out << "uniform vec4 matAmb;\n" << "uniform vec4 matDif;\n";
      out << "uniform vec4 matEmissive;\n" << "uniform vec4 matSpec;\n" << "uniform float matShininess;\n";
      if (has(MAP_NORMAL)) out << "uniform mat4 iTWMat;\n" << "uniform float normalMul;\n";
    }
    if (has(MAP_REFLECTION)) {
      out << "uniform float reflectivity;\n";
      if (has(FEATURE_FRESNEL)) out << "uniform float fresnelMul;\n" << "uniform float fresnelPow;\n";
    }
  }
  out << ")\n\n";
  for (size_t j = 0; j < roles.size(); j++) {
    if (const char* sampler = SamplerOf(roles[j])) {
      out << (cubes[j] ? "SAMPLERCUBE(" : "SAMPLER2D(") << sampler << ", " << j << ");\n";
    }
  }
  out << "\n" << "MAIN_PARAMETERS\n" << "IN(vec4 oNorm, TEXCOORD" << 0 << ")\n";
  if (tangentFrame()) out << "IN(vec3 oTang, TEXCOORD" << 1 << ")\n" << "IN(vec3 oBinormal, TEXCOORD" << 2 << ")\n";
  out << "IN(vec4 oWp, TEXCOORD" << worldPositionSlot() << ")\n";
  if (vertexColour) out << "IN(vec4 oColor, TEXCOORD" << colourSlot() << ")\n";
  const size_t inputs = std::min(uvSets.size(), static_cast<size_t>(std::max(0, LAST_FRAGMENT_SLOT - firstUvSlot() + 1)));
  for (size_t i = 0; i < inputs; i++) {
    out << (cubeSets[i] ? "IN(vec3 oUv" : "IN(vec2 oUv") << uvSets[i] << ", TEXCOORD" << firstUvSlot() + i << ")\n";
  }
  const std::vector<size_t> projected = projectedUnits();
  for (size_t k = 0; k < projected.size(); k++) {
    out << "IN(vec4 oProj" << projected[k] << ", TEXCOORD" << projectionSlot(k) << ")\n";
  }
  out << "MAIN_DECLARATION\n" << "{\n";
  if (!ignoreSlicePlane) {
    out << "\tif (((slicePlane.x + slicePlane.y + slicePlane.z) != 0.0) && (slicePlane.x * oWp.x + slicePlane.y * oWp.y + "
           "slicePlane.z * oWp.z + slicePlane.w > 0.0))\n"
        << "\t\tdiscard;\n";
  }
  writeFog();
  if (tangentFrame()) {
    // The texture's 0 to 1 becomes -1 to 1, so a texel of (0.5, 0.5, 1.0) yields the direction of
    // oNorm unchanged. normalMul scales only the tangent and the binormal, that is, how far the
    // texture can tilt the normal.
    out << "\tvec3 normalTex = " << sample(MAP_NORMAL) << ".rgb;\n"
        << "\tmat3 tbn = mtxFromRows(oTang * vec3_splat(normalMul), oBinormal * vec3_splat(normalMul), oNorm.xyz);\n"
        << "\tvec3 normal = mul(transposeM(tbn), (normalTex.xyz - vec3_splat(0.5)) * vec3_splat(2.0)); // to object space\n"
        << "\tnormal = normalize(mul(iTWMat, vec4(normal, 1.0)).xyz);\n";
  } else {
    out << "\tvec3 normal = normalize(oNorm.xyz);\n";
  }
  if (lit() || has(MAP_REFLECTION)) out << "\tvec3 camDir = normalize(camPos - oWp.xyz);\n";
  // Unlit, ambientColor is a vec4 that carries the alpha along; lit, writeLightLoop declares it as
  // a vec3 and the alpha is worked out apart. The map steps below differ in .rgb for this reason.
  if (!lit()) {
    out << (vertexColour ? "\tvec4 ambientColor = oColor;\n" : "\tvec4 ambientColor = vec4_splat(1.0);\n");
  } else {
    writeLightLoop();
  }
  if (has(MAP_AMBIENT)) {
    out << "\tvec4 ambTex = " << sample(MAP_AMBIENT) << ";\n";
    if (alphaRejected) out << "\tif (ambTex.a < 0.05) discard;\n";
    out << (lit() ? "\tambientColor *= ambTex.rgb;\n" : "\tambientColor *= ambTex;\n");
  }
  if (has(MAP_DIFFUSE)) {
    out << "\tvec4 diffuseTex = " << sample(MAP_DIFFUSE) << ";\n";
    if (alphaRejected) out << "\tif (diffuseTex.a < 0.05) discard;\n";
    if (lit()) {
      out << "\tambientColor *= diffuseTex.rgb;\n" << "\tdiffuseContrib *= diffuseTex.rgb;\n";
    } else {
      out << "\tambientColor *= diffuseTex;\n";
    }
  }
  if (has(MAP_EMISSIVE)) {
    out << "\tvec3 illTex = " << sample(MAP_EMISSIVE) << ".rgb;\n";
    // Lit, the glow is a floor and not a sum: an ambient of 0.3 with a glow of 0.8 gives 0.8.
    // Unlit it is added, with 0.0 in the fourth component so that the alpha stays.
    out << (lit() ? "\tambientColor = max(ambientColor, matEmissive.rgb * illTex);\n"
                  : "\tambientColor += vec4(illTex, 0.0);\n");
  }
  if (lit()) {
    out << "\tvec4 specularContrib = vec4(specularLight, 1.0) * matSpec;\n";
    if (has(MAP_SPECULAR)) {
      out << "\tvec3 specTex = " << sample(MAP_SPECULAR) << ".rgb;\n" << "\tspecularContrib.rgb *= specTex;\n";
    }
    out << "\tvec3 light0C = saturate(ambientColor + (diffuseLight * diffuseContrib) + specularContrib.rgb);\n";
    // Highlights make a translucent surface more opaque: a diffuse alpha of 0.5, a specular alpha
    // of 1 and a shincontrib of 0.4 give 0.5 + 0.2 = 0.7.
    out << (vertexColour ? "\tfloat alpha = saturate(oColor.a + (specularContrib.a * shincontrib * oColor.a));\n"
                         : "\tfloat alpha = saturate(matDif.a + (specularContrib.a * shincontrib * matDif.a));\n");
    if (has(MAP_DIFFUSE)) {
      out << "\talpha *= diffuseTex.a;\n";
    } else if (has(MAP_AMBIENT)) {
      out << "\talpha *= ambTex.a;\n";
    }
  }
  if (has(MAP_REFLECTION)) {
    writeReflection();
  } else if (lit()) {
    out << "\tgl_FragColor = vec4((vec3_splat(fog) * light0C) + (fogColor.rgb * vec3_splat(1.0 - fog)), alpha);\n";
  } else {
    out << "\tgl_FragColor = vec4((vec3_splat(fog) * ambientColor.rgb) + (fogColor.rgb * vec3_splat(1.0 - fog)), "
           "ambientColor.w);\n";
  }
  out << "}\n";
}

// fog is the share of the surface colour that remains, 1 for no fog. FOG_ANY decides in the shader
// between off, linear and exponential; the other cases write just one of these with the same
// formula. Linear fog from 50 to 100 has a fogParams.w of 0.02, so a depth of 75 gives (100 - 75)
// * 0.02 = 0.5.
void SShaderGeneratorUnified::writeFog() {
  std::stringstream& out = programText();
  switch (specialisation.fog) {
    case ProgramSpecialisation::FOG_ANY:
      out << "\tfloat fog = 1.0;\n" << "\tif(fogParams.x == 0.0)\n" << "\t{\n" << "\t\tif (fogParams.w > 0.0)\n"
          << "\t\t\tfog = (fogParams.z - oWp.w) * fogParams.w;\n" << "\t}\n" << "\telse\n"
          << "\t\tfog = exp2(-fogParams.x * abs(oNorm.w));\n" << "\tfog = saturate(fog);\n";
      return;
    case ProgramSpecialisation::FOG_OFF: out << "\tfloat fog = 1.0;\n"; return;
    case ProgramSpecialisation::FOG_LINEAR: out << "\tfloat fog = saturate((fogParams.z - oWp.w) * fogParams.w);\n"; return;
    case ProgramSpecialisation::FOG_EXP: out << "\tfloat fog = saturate(exp2(-fogParams.x * abs(oNorm.w)));\n"; return;
  }
}

void SShaderGeneratorUnified::writeLightLoop() {
  std::stringstream& out = programText();
  out << "\tvec3 diffuseLight = vec3_splat(0.0);\n" << "\tvec3 specularLight = vec3_splat(0.0);\n"
      << "\tfloat shincontrib = 0.0;\n" << "\tfloat shinlt = 0.0;\n" << "\tfloat la = 0.0;\n" << "\tfloat spot = 0.0;\n"
      << "\tvec3 ld = vec3_splat(0.0);\n" << "\tfloat lc = 0.0;\n" << "\tfloat lightDist = 0.0;\n";
  // The loop leaves after the lights the object has: the slots behind them hold OGRE's blank light,
  // black at the world's origin, which adds no colour (only a share of its highlight to the alpha)
  // and which a software rasteriser would otherwise shade in every pixel.
  out << "\tfor (int i = 0; i < " << lightSlots() << "; i++)\n" << "\t{\n" << "\tif (float(i) >= lightCount) break;\n";
  // OGRE gives a directional light a w of 0, which drops the world position and leaves xyz as the
  // direction; for other lights w is 1 and the result points from the surface to the light.
  out << "\tld = normalize(lightPos[i].xyz - (vec3_splat(lightPos[i].w) * oWp.xyz));\n";
  if (!specialisation.attenuatedLights) {
    // No light of the scene has a quadratic attenuation: every one takes the plain branch.
    out << "\tlc = saturate(dot(normal, ld));\n";
  } else {
    writeAttenuation();
  }
  // The added 0.1 keeps the exponent above zero when the shininess is 0, since pow(0, 0) is
  // undefined in a shader. The factor lc removes highlights from surfaces that face away from the
  // light.
  out << "\tshinlt = pow(max(dot(normal, normalize(ld + camDir)), 0.0), matShininess + 0.1) * lc;\n"
      << "\tdiffuseLight += lightDif[i].rgb * vec3_splat(lc);\n" << "\tspecularLight += lightDif[i].rgb * vec3_splat(shinlt);\n"
      << "\tshincontrib += shinlt;\n" << "\t}\n";
  if (vertexColour) {
    out << "\tvec3 ambientColor = ambient * oColor.rgb;\n" << "\tvec3 diffuseContrib = oColor.rgb;\n";
  } else {
    out << "\tvec3 ambientColor = ambient * matAmb.rgb;\n" << "\tvec3 diffuseContrib = matDif.rgb;\n";
  }
  if (!has(MAP_EMISSIVE)) out << "\tambientColor = max(matEmissive.rgb, ambientColor);\n";
}

void SShaderGeneratorUnified::writeAttenuation() {
  programText() << "\t// attenuation\n" << "\tlightDist = length(lightPos[i].xyz - oWp.xyz);\n" << "\tla = 1.0;\n"
                << "\tif(lightAtt[i].w > 0.0)\n" << "\t{\n" << "\t\tif(lightDist > lightAtt[i].x) continue;\n"
                << "\t\tla = 1.0 / (lightAtt[i].y + lightAtt[i].z * lightDist + lightAtt[i].w * lightDist * lightDist);\n"
                << "\t\t// calculate the spotlight effect\n"
                << "\t\tfloat spot = ((spotlightParams[i].w == 0.0) ? 1.0 : // if so, then it's not a spot light\n"
                << "\t\t   saturate(((dot(-normalize(spotlightDir[i].xyz - (vec3_splat(spotlightDir[i].w) * oWp.xyz)), ld) - "
                   "spotlightParams[i].y) / (spotlightParams[i].x - spotlightParams[i].y))));\n"
                << "\t\tlc = saturate(dot(normal, ld)) * spot * la;\n" << "\t}\n" << "\telse\n" << "\t{\n"
                << "\t\tlc = saturate(dot(normal, ld));\n" << "\t}\n";
}

// Needs normal, camDir and fog in the text already, and light0C and alpha when lit. camDir points
// to the eye, so the reflected vector is negated to get the mirrored direction that leaves the
// surface.
void SShaderGeneratorUnified::writeReflection() {
  std::stringstream& out = programText();
  const int unit = unitOfRole(MAP_REFLECTION);
  out << "\tvec3 refVec = -reflect(camDir, normal);\n";
  if (cubes[unit]) {
    out << "\trefVec.z = -refVec.z;\n" << "\tvec4 reflecTex = textureCube(reflectMap, refVec);\n";
  } else if (isProjected(unit)) {
    out << "\tvec4 reflecTex = " << sample(MAP_REFLECTION) << ";\n";
  } else {
    // refVec has length 1, so mref is 2: x and y from -1 to 1 land on 0 to 1, with y turned over.
    out << "\tfloat mref = 2.0 * sqrt((refVec.x * refVec.x) + (refVec.y * refVec.y) + (refVec.z * refVec.z));\n"
        << "\tvec2 pref = vec2(0.5 + refVec.x / mref, 0.5 - refVec.y / mref);\n"
        << "\tvec4 reflecTex = texture2D(reflectMap, pref);\n";
  }
  // Seen head-on the base of the power is 0, at a grazing angle 1, so the reflection grows towards
  // the edges. The factor 1 - light0C keeps the later sum from passing 1; light0C exists only in a
  // lit pass, hence the second condition.
  if (has(FEATURE_FRESNEL) && lit()) {
    out << "\tfloat fresnel = fresnelMul * reflectivity * pow(1.0 + dot(-camDir, normal), fresnelPow - (reflectivity * "
           "fresnelMul));\n"
        << "\tvec4 reflecVal = saturate(reflecTex * fresnel);\n"
        << "\tvec3 reflectColor = reflecVal.rgb * (vec3_splat(1.0) - light0C);\n";
  } else {
    out << "\tvec3 reflectColor = reflecTex.rgb * reflectivity;\n";
  }
  if (has(MAP_REFMASK)) {
    out << "\tvec3 refTexMsk = " << sample(MAP_REFMASK) << ".rgb;\n" << "\treflectColor *= refTexMsk;\n";
  }
  if (lit()) {
    out << "\tgl_FragColor = vec4((vec3_splat(fog) * (light0C + reflectColor)) + (fogColor.rgb * vec3_splat(1.0 - fog)), "
           "alpha);\n";
  } else {
    // Unlit, the colour is white until the maps tint it: an added reflection could never show, so
    // it tints the colour like the maps do (OGRE's layering of an unlit pass).
    out << "\tgl_FragColor = vec4((vec3_splat(fog) * (ambientColor.rgb * reflectColor)) + (fogColor.rgb * "
           "vec3_splat(1.0 - fog)), ambientColor.w);\n";
  }
}

}  // namespace KQ7
