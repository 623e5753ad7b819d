// The ambient-occlusion fragment programs as rows (samplers, defines, uniforms, body, layout) and
// the text frame that writes them; KQ7::SSsaoHandler's generators make programs, materials and
// compositors from the same rows.
#include "KQ7SsaoPrograms.h"

#include <sstream>
#include <stdexcept>

namespace KQ7 {

namespace {

// Keeps the ambient-occlusion shaders as data: the body strings hold what goes inside main,
// makeRows joins them with samplers, defines, uniforms and inputs, and SsaoFragmentText writes a
// row out as source in one fixed frame. The table is built on the first call of SsaoPrograms, and
// SsaoProgram searches that same table by name. A row's sampler order becomes its texture units,
// and the names a body uses must match those its row declares, since nothing here checks them. The
// vertex texts must agree with the fragment inputs on names and semantics.
const std::string INPUT = "KQ7/Internal/Ssao/Input";
// Rows read target 0 of this texture as the scene's colour and target 1 as its window depth, so
// both numbers matter in fromCompositor.
const std::string PREVIOUS = "KQ7/Internal/Ssao/Input/Texture/Previous";
const std::string OCCLUSION = "KQ7/Internal/Ssao/Input/Texture/Occlusion";
// The same text serves as the G-buffer's scheme name in KQ7SsaoSchemeListener.cpp; here it names
// the compositor that owns the texture.
const std::string GBUFFER = "KQ7/Internal/Ssao/GBuffer/NormalPosition";
// Target 0 holds the view-space normal and target 1 the view-space position with the distance in
// w, in the order in which GBUFFER_WRITE fills gl_FragData.
const std::string GBUFFER_TEXTURE = "KQ7/Internal/Ssao/GBuffer/NormalPosition/Texture";

// Leaves the file name empty; fromFile does the reverse, so a sampler made by either helper has
// one source and the empty field tells which kind it is.
SsaoSampler fromCompositor(const std::string& name, const std::string& compositor, const std::string& texture,
                           int target) {
  return {name, compositor, texture, target, ""};
}
SsaoSampler fromFile(const std::string& name, const std::string& file) { return {name, "", "", 0, file}; }
// The 0.0f only fills the field: with an auto constant set, the value comes from OGRE.
SsaoUniform autoConstant(const std::string& type, const std::string& name, const std::string& constant) {
  return {type, name, constant, 0.0f};
}
// The empty auto constant marks the uniform as one that starts from its initial value. The type is
// fixed to float, so a vector such as slicePlane has to be written out by hand.
SsaoUniform parameter(const std::string& name, float initial) { return {"float", name, "", initial}; }

// The scene's depth surface holds the window depth d; this is the distance from the camera it
// stands for, so that the methods compare world units.
const char* const LINEAR_DEPTH =
    "LINEARDEPTH(d) (nearClipDistance * farClipDistance / (farClipDistance - (d) * (farClipDistance - "
    "nearClipDistance)))";

// Compares the pixel's distance D with 32 points around it: 4 rounds of the 8 cube corners, each
// reflected by a vector from the rotation texture, which spans 4 pixels. The length starts at
// cOffsetScale and grows by pow(rUV / cOffsetScale, 1/32) per sample; 0.25 / 0.001 = 250 gives a
// step of about 1.19. A surface nearer to the camera than D by r or more says little about this
// spot, so invalid reaches 1 and cDefaultAccessibility counts instead. Depth 1.0 is background and
// leaves early as white.
const char* const CRYTEK_BODY = R"(float highlight = 2.0 - cEdgeHighlight;
float depth = texture2D(sSceneDepthSampler, oUv).r;
if (depth >= 1.0) {
  gl_FragColor = vec4_splat(1.0);
  return;
}
float D = LINEARDEPTH(depth);
vec3 R = texture2D(sRotSampler4x4, oUv * cViewportSize.xy / 4.0).rgb * 2.0 - 1.0;
float rUV;
float r;
if (cSampleInScreenspace == 1.0) {
  rUV = cSampleLengthScreenSpace;
  r = tan(rUV * cFov) * D;
} else {
  rUV = atan(cSampleLengthWorldSpace / D) / cFov;
  r = cSampleLengthWorldSpace;
}
float sampleLength = cOffsetScale;
float sampleLengthStep = pow(rUV / cOffsetScale, NSAMPLESINV);
float accessibility = 0.0;
for (int i = 0; i < NSAMPLESDIV; i++) {
  for (int x = -1; x <= 1; x += 2) {
    for (int y = -1; y <= 1; y += 2) {
      for (int z = -1; z <= 1; z += 2) {
        vec3 offset = normalize(vec3(float(x), float(y), float(z))) * sampleLength;
        sampleLength *= sampleLengthStep;
        vec3 O = reflect(offset, R);
        float S = LINEARDEPTH(texture2D(sSceneDepthSampler, oUv + O.xy * rUV).r);
        float invalid = saturate((D - S) / r);
        float visible = S > D + O.z * r ? 1.0 : 0.0;
        accessibility += visible * (1.0 - invalid) + cDefaultAccessibility * invalid;
      }
    }
  }
}
accessibility = accessibility / float(NSAMPLES) * highlight;
gl_FragColor = vec4(accessibility, accessibility, accessibility, 1.0);)";

const char* const HEMISPHERIC_BODY = R"(float numSamples = MSAMPLES * NSAMPLES;
vec2 interleaveOffset = oUv * cViewportSize.xy / INTERLEAVED;
vec3 P = texture2D(sScenePositionSampler, oUv).xyz;
vec3 N = texture2D(sSceneNormalSampler, oUv).xyz;
if (-P.z <= cNearClipDistance) {
  gl_FragColor = vec4_splat(1.0);
  return;
}
float rUV;
float r;
if (cSampleInScreenspace == 1.0) {
  rUV = cSampleLengthScreenSpace;
  r = tan(rUV * cFov) * -P.z;
} else {
  rUV = atan(cSampleLengthWorldSpace / -P.z) / cFov;
  r = cSampleLengthWorldSpace;
}
if (rUV < cViewportSize.z) {
  gl_FragColor = vec4_splat(1.0);
  return;
}
vec3 F = normalize(N + vec3(0.0, 0.0, 1.0)) * vec3(-1.0, 1.0, 1.0);
float accessibility = 0.0;
float c = 0.0;
for (float i = 0.0; i < MSAMPLES; i += 1.0) {
  for (float j = 0.0; j < NSAMPLES; j += 1.0) {
    c += 1.0;
    vec2 noiseUv = interleaveOffset + vec2(i, j) / (INTERLEAVED * MSAMPLES);
    vec3 V = texture2D(sRand, noiseUv).rgb * 2.0 - 1.0;
    float sampleLength = pow(c / numSamples, cSampleLengthExponent);
    vec3 W = reflect(V, F) * sampleLength;
    vec3 S = texture2D(sScenePositionSampler, oUv + W.xy * rUV).xyz;
    if (S.z < P.z - W.z) {
      accessibility += 1.0;
    } else {
      accessibility += length(P - S) > r ? 1.0 : 0.0;
    }
  }
}
accessibility /= numSamples;
gl_FragColor = vec4(accessibility, accessibility, accessibility, 1.0);)";

// Darkens where neighbours rise above the surface. STIPPLESIZE 11 gives reach 6, so 36 taps form a
// diamond: i = j = 0 lands at (-5, 0) and i = 0, j = 5 at (0, -5), in steps of cKernelSize pixels.
// A tap adds the cosine between its direction and the normal, less cMinimumCrease, and fades to
// nothing at cRange. The 1e-6 test avoids dividing by a zero length when two pixels hold the same
// position.
const char* const CREASE_BODY = R"(vec3 P = texture2D(sScenePositionSampler, oUv).xyz;
vec3 N = texture2D(sSceneNormalSampler, oUv).xyz;
float total = 0.0;
float reach = (STIPPLESIZE + 1.0) / 2.0;
for (float i = 0.0; i < reach; i += 1.0) {
  for (float j = 0.0; j < reach; j += 1.0) {
    vec2 offset = vec2(i + j - (reach - 1.0), i - j);
    vec3 S = texture2D(sScenePositionSampler, oUv + offset * cViewportSize.zw * cKernelSize).xyz;
    vec3 T = S - P;
    float d = length(T);
    if (d >= 1e-6) {
      total += saturate((dot(T / d, N) - cMinimumCrease) * cBias) * (1.0 - saturate(d / cRange));
    }
  }
}
total /= cAverager;
gl_FragColor = vec4(1.0 - total, 1.0 - total, 1.0 - total, 0.0);)";

// Averages 5 x 5 = 25 taps with equal weight, screenSize.zw being the size of one pixel, and
// multiplies the scene's colour by the result. BOX_SMART_BODY takes the same taps but weights them
// by 1 / (depth difference + 1.5), so occlusion spreads less across edges: an equal depth weighs
// 0.67, one 10 units away 0.09. The centre tap keeps that sum of weights above zero.
const char* const BOX_BODY = R"(float occ = 0.0;
for (float x = -2.0; x <= 2.0; x += 1.0) {
  for (float y = -2.0; y <= 2.0; y += 1.0) {
    occ += texture2D(sSceneOcclusion, vec2(oUv.x + x * screenSize.z, oUv.y + y * screenSize.w)).r;
  }
}
occ /= 25.0;
vec4 colour = texture2D(sSceneSolidSampler, oUv);
gl_FragColor = vec4(colour.rgb * occ, colour.a);)";

// Box smart and box smart 2 differ only in where DEPTHAT reads a tap's distance from the camera.
const char* const BOX_SMART_BODY = R"(float d0 = DEPTHAT(oUv) / farClipDistance;
float occ = 0.0;
float weight = 0.0;
for (float x = -2.0; x <= 2.0; x += 1.0) {
  for (float y = -2.0; y <= 2.0; y += 1.0) {
    vec2 tap = vec2(oUv.x + x * screenSize.z, oUv.y + y * screenSize.w);
    float ds = DEPTHAT(tap) / farClipDistance;
    float dist = abs(d0 - ds) * farClipDistance + 0.5;
    float w = 1.0 / (pow(dist, 1.0) + 1.0);
    occ += w * texture2D(sSceneOcclusion, tap).r;
    weight += w;
  }
}
occ /= weight;
vec4 colour = texture2D(sSceneSolidSampler, oUv);
gl_FragColor = vec4(colour.rgb * occ, colour.a);)";

// Drops fragments on the positive side of the plane. With slicePlane (0, 0, 1, -5), a point at z =
// 7 gives 2 and is discarded, one at z = 3 gives -2 and stays. A plane whose first three
// components add up to zero switches the test off, as the initial zeros do. The closing line break
// lets GBUFFER_WRITE follow directly.
const char* const SLICE_TEST =
    "if (slicePlane.x + slicePlane.y + slicePlane.z != 0.0 &&\n"
    "    slicePlane.x * oWp.x + slicePlane.y * oWp.y + slicePlane.z * oWp.z + slicePlane.w > 0.0) {\n"
    "  discard;\n"
    "}\n";
// The position target's w carries the distance -z, which box smart 2 and the depth view read.
const char* const GBUFFER_WRITE =
    "gl_FragData[0] = vec4(normalize(oNormal), 0.0);\n"
    "gl_FragData[1] = vec4(oViewPos, -oViewPos.z);";

// Carries no header of its own; SsaoRenderQuadVertexText puts it in front. The oUv output at
// TEXCOORD0 pairs with the input SsaoFragmentText writes for rows that list none.
const char* const RENDER_QUAD_VP = R"(OGRE_UNIFORMS(
uniform mat4 cWorldViewProj;
)
MAIN_PARAMETERS
IN(vec4 position, POSITION)
IN(vec2 uv0, TEXCOORD0)
OUT(vec2 oUv, TEXCOORD0)
MAIN_DECLARATION
{
gl_Position = mul(cWorldViewProj, position);
oUv = uv0;
}
)";

// The G-buffer vertex programs; the alpha-rejection one also passes the texture coordinate on.
std::string gbufferVertexText(bool alpha) {
  // The three matrices serve different readers: cWorldView gives the view-space position and
  // normal that are stored, cWorldPos the position that SLICE_TEST compares with the plane.
  std::string text = SsaoShaderHeader() +
                     "OGRE_UNIFORMS(\nuniform mat4 cWorldViewProj;\nuniform mat4 cWorldView;\nuniform mat4 cWorldPos;\n)\n"
                     "MAIN_PARAMETERS\nIN(vec4 position, POSITION)\nIN(vec3 normal, NORMAL)\n";
  // The attribute is declared only here, so the plain program can draw meshes that have no texture
  // coordinates.
  if (alpha) text += "IN(vec2 uv0, TEXCOORD0)\n";
  text += "OUT(vec3 oViewPos, TEXCOORD0)\nOUT(vec3 oNormal, TEXCOORD1)\n";
  // With alpha, oUv takes TEXCOORD2 and oWp moves on to TEXCOORD3. The inputs of the two G-buffer
  // rows in makeRows repeat these numbers, so both places have to change together.
  text += alpha ? "OUT(vec2 oUv, TEXCOORD2)\nOUT(vec4 oWp, TEXCOORD3)\n" : "OUT(vec4 oWp, TEXCOORD2)\n";
  // The normal is multiplied with w = 0 so that the matrix's translation leaves it alone. It is
  // normalised in the fragment program, since interpolation shortens it.
  text += "MAIN_DECLARATION\n{\ngl_Position = mul(cWorldViewProj, position);\n"
          "oViewPos = mul(cWorldView, position).xyz;\noWp = mul(cWorldPos, position);\n"
          "oNormal = mul(cWorldView, vec4(normal, 0.0)).xyz;\n";
  if (alpha) text += "oUv = uv0;\n";
  return text + "}\n";
}

// Builds the table once for SsaoPrograms. The fields are filled by position, in the order
// SsaoProgramRow declares them, so a new field there shifts every row here.
std::vector<SsaoProgramRow> makeRows() {
  const std::string ssao = "KQ7/Internal/Ssao/";
  const std::vector<SsaoSampler> gbufferSamplers = {
      fromCompositor("sSceneNormalSampler", GBUFFER, GBUFFER_TEXTURE, 0),
      fromCompositor("sScenePositionSampler", GBUFFER, GBUFFER_TEXTURE, 1)};
  // Copies the two G-buffer samplers first, so normal and position keep units 0 and 1 and the
  // random texture takes unit 2.
  std::vector<SsaoSampler> hemisphericSamplers = gbufferSamplers;
  hemisphericSamplers.push_back(fromFile("sRand", "importance4InterleavedSphereHemisphere8x4.png"));
  // Must list the same types, names and semantics as the plain variant of gbufferVertexText
  // writes.
  const std::vector<std::string> gbufferInputs = {"vec3 oViewPos, TEXCOORD0", "vec3 oNormal, TEXCOORD1",
                                                  "vec4 oWp, TEXCOORD2"};
  const SsaoUniform viewportSize = autoConstant("vec4", "cViewportSize", "viewport_size");
  // Same auto constant as cViewportSize under the name the filter bodies use. OGRE supplies width,
  // height, 1 / width and 1 / height, hence the use of z and w as pixel steps.
  const SsaoUniform screenSize = autoConstant("vec4", "screenSize", "viewport_size");
  const SsaoUniform farClip = autoConstant("float", "farClipDistance", "far_clip_distance");
  const SsaoUniform nearClip = autoConstant("float", "nearClipDistance", "near_clip_distance");
  // Written out because parameter makes floats only; no auto constant feeds it.
  const SsaoUniform slicePlane = {"vec4", "slicePlane", "", 0.0f};
  const SsaoSampler sceneColour = fromCompositor("sSceneSolidSampler", INPUT, PREVIOUS, 0);
  const SsaoSampler occlusion = fromCompositor("sSceneOcclusion", INPUT, OCCLUSION, 0);
  // The two G-buffer rows have empty material and compositor names because the scene draws them.
  // The sampler sAlpha names no source either: handleSchemeNotFound sets the texture of unit 0 for
  // each scene material. In the Crytek row the three sample defines depend on each other: NSAMPLES
  // is 8 times NSAMPLESDIV, 8 x 4 = 32, and NSAMPLESINV is 1 / 32 = 0.03125. Both smart filters
  // share one body, and only their DEPTHAT define and depth sampler differ.
  return {
      {"KQ7/InternalNormalPositionGenerator_FP", "", "", {}, {}, {slicePlane}, gbufferInputs,
       std::string(SLICE_TEST) + GBUFFER_WRITE, SsaoLayout::GBUFFER},
      {"KQ7/InternalNormalPositionAlphaGenerator_FP", "", "", {{"sAlpha", "", "", 0, ""}}, {}, {slicePlane},
       {"vec3 oViewPos, TEXCOORD0", "vec3 oNormal, TEXCOORD1", "vec2 oUv, TEXCOORD2", "vec4 oWp, TEXCOORD3"},
       std::string(SLICE_TEST) + "if (texture2D(sAlpha, oUv).a < 0.47) {\n  discard;\n}\n" + GBUFFER_WRITE,
       SsaoLayout::GBUFFER},
      {ssao + "Method/Crytek/Compositor_FP", ssao + "Method/Crytek/Material", ssao + "Method/Crytek",
       {fromCompositor("sSceneDepthSampler", INPUT, PREVIOUS, 1), fromFile("sRotSampler4x4", "regularSphereJittered4.png")},
       {"NSAMPLES 32", "NSAMPLESDIV 4", "NSAMPLESINV 0.03125", LINEAR_DEPTH},
       {viewportSize, autoConstant("float", "cFov", "fov"), farClip, nearClip, parameter("cSampleInScreenspace", 1),
        parameter("cSampleLengthScreenSpace", 0.25f), parameter("cSampleLengthWorldSpace", 2),
        parameter("cOffsetScale", 0.001f), parameter("cDefaultAccessibility", 0.5f), parameter("cEdgeHighlight", 0.05f)},
       {}, CRYTEK_BODY, SsaoLayout::METHOD},
      {ssao + "Method/Hemispheric/Compositor_FP", ssao + "Method/Hemispheric/Material", ssao + "Method/Hemispheric",
       hemisphericSamplers, {"INTERLEAVED 4.0", "MSAMPLES 4.0", "NSAMPLES 4.0"},
       {viewportSize, autoConstant("float", "cFov", "fov"), autoConstant("float", "cNearClipDistance", "near_clip_distance"),
        parameter("cSampleInScreenspace", 1), parameter("cSampleLengthScreenSpace", 0.04f),
        parameter("cSampleLengthWorldSpace", 2), parameter("cSampleLengthExponent", 1)},
       {}, HEMISPHERIC_BODY, SsaoLayout::METHOD},
      {ssao + "Method/CreaseShading/Compositor_FP", ssao + "Method/CreaseShading/Material",
       ssao + "Method/CreaseShading", gbufferSamplers, {"STIPPLESIZE 11.0"},
       {viewportSize, parameter("cRange", 1), parameter("cBias", 1), parameter("cAverager", 24),
        parameter("cMinimumCrease", 0.2f), parameter("cKernelSize", 3)},
       {}, CREASE_BODY, SsaoLayout::METHOD},
      {ssao + "Filter/Box_FP", ssao + "Filter/Box/Material", ssao + "Filter/Box", {sceneColour, occlusion}, {},
       {screenSize}, {}, BOX_BODY, SsaoLayout::OUTPUT},
      {ssao + "Filter/BoxSmart_FP", ssao + "Filter/BoxSmart/Material", ssao + "Filter/BoxSmart",
       {sceneColour, fromCompositor("sSceneDepthSampler", INPUT, PREVIOUS, 1), occlusion},
       {LINEAR_DEPTH, "DEPTHAT(uv) LINEARDEPTH(texture2D(sSceneDepthSampler, uv).r)"},
       {screenSize, farClip, nearClip}, {}, BOX_SMART_BODY, SsaoLayout::OUTPUT_WITH_OCCLUSION},
      {ssao + "Filter/BoxSmart2_FP", ssao + "Filter/BoxSmart2/Material", ssao + "Filter/BoxSmart2",
       {sceneColour, fromCompositor("sSceneDepthSampler", GBUFFER, GBUFFER_TEXTURE, 1), occlusion},
       {"DEPTHAT(uv) texture2D(sSceneDepthSampler, uv).w"}, {screenSize, farClip}, {}, BOX_SMART_BODY,
       SsaoLayout::OUTPUT_WITH_OCCLUSION},
      {ssao + "Output/Merging/Compositor_FP", ssao + "Output/Merging/Material", ssao + "Output/Merging",
       {sceneColour, occlusion}, {}, {}, {},
       "float a = texture2D(sSceneOcclusion, oUv).r;\nvec4 c = texture2D(sSceneSolidSampler, oUv);\n"
       "gl_FragColor = vec4(c.r * a, c.g * a, c.b * a, c.a);",
       SsaoLayout::OUTPUT},
      {ssao + "Output/Debug/Compositor_FP", ssao + "Output/Debug/Material", ssao + "Output/Debug",
       {fromCompositor("sSceneOcclusion", INPUT, OCCLUSION, 0)}, {}, {}, {},
       "gl_FragColor = vec4(texture2D(sSceneOcclusion, oUv).rgb, 1.0);", SsaoLayout::OUTPUT},
      {ssao + "Output/Debug/Depth/Compositor_FP", ssao + "Output/Debug/Depth/Material", ssao + "Output/Debug/Depth",
       {fromCompositor("sSceneDepthSampler", INPUT, PREVIOUS, 1)}, {}, {}, {},
       "float d = texture2D(sSceneDepthSampler, oUv).r;\ngl_FragColor = vec4(d, d, d, 1.0);", SsaoLayout::OUTPUT},
      {ssao + "Output/Debug/Depth2/Compositor_FP", ssao + "Output/Debug/Depth2/Material", ssao + "Output/Debug/Depth2",
       {fromCompositor("sSceneNormalPosDepthSampler", GBUFFER, GBUFFER_TEXTURE, 1)}, {},
       {autoConstant("float", "cFarClipDistance", "far_clip_distance")}, {},
       "float farClip = cFarClipDistance <= 0.0 ? 100.0 : cFarClipDistance;\n"
       "float depth = texture2D(sSceneNormalPosDepthSampler, oUv).a / farClip;\n"
       "if (depth < 0.0) {\n  depth = -depth;\n}\n"
       "float g = pow(depth, 0.3);\ngl_FragColor = vec4(g, g, g, 1.0);",
       SsaoLayout::OUTPUT},
      {ssao + "Output/Debug/Normal/Compositor_FP", ssao + "Output/Debug/Normal/Material", ssao + "Output/Debug/Normal",
       {fromCompositor("sNormalSampler", GBUFFER, GBUFFER_TEXTURE, 0)}, {}, {}, {},
       "vec3 n = texture2D(sNormalSampler, oUv).xyz;\n"
       "gl_FragColor = vec4(n.x / 2.0 + 0.5, n.y / 2.0 + 0.5, n.z / 2.0 + 0.5, 1.0);",
       SsaoLayout::OUTPUT},
      {ssao + "Output/Debug/Position/Compositor_FP", ssao + "Output/Debug/Position/Material",
       ssao + "Output/Debug/Position", {fromCompositor("sPositionSampler", GBUFFER, GBUFFER_TEXTURE, 1)}, {}, {}, {},
       "vec3 p = texture2D(sPositionSampler, oUv).xyz;\n"
       "gl_FragColor = vec4(p.x, p.y, p.z, 1.0) * vec4(0.1, 0.1, -0.01, 1.0);",
       SsaoLayout::OUTPUT},
  };
}

}  // namespace

const std::vector<SsaoProgramRow>& SsaoPrograms() {
  // Built on the first call and kept until the program ends, so references to rows stay valid.
  // makeRows reads this file's string constants, so that first call must not come from another
  // file's static initialiser.
  static const std::vector<SsaoProgramRow> rows = makeRows();
  return rows;
}

const SsaoProgramRow& SsaoProgram(const std::string& program) {
  for (const SsaoProgramRow& row : SsaoPrograms()) {
    // The match is exact and case-sensitive, and takes the full program name including its _FP
    // ending.
    if (row.program == program) return row;
  }
  throw std::out_of_range("no generated SSAO program " + program);
}

std::string SsaoShaderHeader() {
  std::ostringstream header;
  // Five strings give six lines, as the last one holds two. The define has to stand before the
  // include to have an effect on it, and the precision lines apply to OpenGL ES only.
  for (const char* line : {"#ifdef GL_ES", "    precision highp int;", "    precision highp float;", "#endif",
                           "#define USE_OGRE_FROM_FUTURE\n#include <OgreUnifiedShader.h>"}) {
    header << line << "\n";
  }
  return header.str();
}

std::string SsaoFragmentText(const SsaoProgramRow& row) {
  std::ostringstream text;
  text << SsaoShaderHeader();
  // The index in the row is the texture unit, so reordering a row's samplers also changes which
  // unit a material has to bind. For the Hemispheric row this writes units 0, 1 and 2.
  for (size_t unit = 0; unit < row.samplers.size(); unit++) {
    text << "SAMPLER2D(" << row.samplers[unit].name << ", " << unit << ");\n";
  }
  // LINEARDEPTH names uniforms that are declared further down; that works because a macro is
  // expanded only where the body uses it. DEPTHAT can build on LINEARDEPTH for the same reason.
  for (const std::string& define : row.defines) text << "#define " << define << "\n";
  // Rows without uniforms, such as Output/Merging, get no block at all instead of an empty one.
  if (!row.uniforms.empty()) {
    text << "OGRE_UNIFORMS(\n";
    for (const SsaoUniform& uniform : row.uniforms) text << "uniform " << uniform.type << " " << uniform.name << ";\n";
    text << ")\n";
  }
  text << "MAIN_PARAMETERS\n";
  // Quad programs list no inputs and receive just the texture coordinate; the G-buffer rows list
  // all of theirs.
  if (row.inputs.empty()) text << "IN(vec2 oUv, TEXCOORD0)\n";
  for (const std::string& input : row.inputs) text << "IN(" << input << ")\n";
  // G-buffer bodies write gl_FragData[0] and [1], the others gl_FragColor, and the macro has to
  // suit the kind of output.
  text << (row.layout == SsaoLayout::GBUFFER ? "MAIN_DECLARATION_DATA\n" : "MAIN_DECLARATION\n");
  text << "{\n" << row.body << "\n}\n";
  return text.str();
}

std::string SsaoRenderQuadVertexText() { return SsaoShaderHeader() + RENDER_QUAD_VP; }

// Pass true for the program paired with KQ7/InternalNormalPositionAlphaGenerator_FP and false for
// the plain generator; the other pairing would mismatch TEXCOORD2.
std::string SsaoGBufferVertexText(bool alpha) { return gbufferVertexText(alpha); }

}  // namespace KQ7
