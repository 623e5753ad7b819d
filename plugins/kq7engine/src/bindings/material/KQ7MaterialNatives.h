// The material package "KQ7Mat.pkg": the rows of its natives with the choices of the path they share
// (required arguments, destroyed material, index and flag rules, error style), the bodies by family
// (KQ7MaterialNatives.cpp, KQ7MaterialTextureNatives.cpp, KQ7MaterialStateNatives.cpp), and the
// package's table and loader, which the plugin entry calls once among the binding loaders
// (KQ7MaterialPackage.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "natives.h"
#include "plugin_kernel.h"

namespace KQ7 {

class SScene;
class SMaterial;
class STechnique;
class SPass;
struct MaterialRow;

// What the shared path checks first: a material argument (its destroyed-material rule applies), or
// nothing, for the natives on scenes, textures and script files, which check their own arguments.
enum class MaterialSubject { NONE, MATERIAL };
// The technique (and pass) the shared path looks up from the index arguments.
enum class MaterialLookup { NONE, TECHNIQUE, PASS };
// Clamped: a negative index reads as 0. Plain: the index is unsigned, so a negative one finds nothing.
enum class IndexRule { NONE, CLAMPED, PLAIN };
// The reading of the native's flag, its last argument.
enum class FlagRule { NONE, ONE, NON_ZERO, POSITIVE };
// T: the native's name and " technique or pass error\n" at level 16 (TECHNIQUE_ONLY: " technique
// error\n"); E: "An exception has occurred: %s\n" at level 2; NONE: no handler of its own, guarded
// as E.
enum class ErrorStyle { NONE, T, TECHNIQUE_ONLY, E };

// One call of a native: its arguments in place, what the shared path found, and how it answers.
struct MaterialCall {
  Mmachine* m;
  const MaterialRow& row;
  SMaterial* material = nullptr;
  STechnique* technique = nullptr;
  SPass* pass = nullptr;

  // Argument i, 0 the first.
  int32_t arg(int i) const;
  // Argument i as an index under the row's rule; NIL reads as 0.
  unsigned index(int i) const;
  // The last argument under the row's flag rule.
  bool flag() const;
  // The result in the first argument's place. 0.
  int answer(int32_t result) const;
  // NIL in the first argument's place, after the line (at level 16) when there is one. 0.
  int refuse(const char* line = nullptr) const;
};

// What a native does once the shared path has passed; it leaves its own result.
using MaterialBody = int (*)(MaterialCall& call);

struct MaterialRow {
  const char* name;
  int arity;
  const char* type;
  MaterialBody body;
  // Bit i set: NIL in argument i answers NIL and nothing else happens.
  unsigned required;
  MaterialSubject subject;
  // Logged at level 16 for a destroyed material; null: NIL answered silently.
  const char* goneLine;
  MaterialLookup lookup;
  IndexRule indexRule;
  // The argument of the technique index; the pass index follows it.
  int techniqueArg;
  // The answer for an absent technique or pass.
  int32_t absent;
  FlagRule flagRule;
  ErrorStyle errors;
  // The answer after an engine error.
  int32_t failed;
};

constexpr size_t MATERIAL_CONSTANT_COUNT = 35;
constexpr size_t MATERIAL_NATIVE_COUNT = 102;
extern const MaterialRow MATERIAL_ROWS[MATERIAL_NATIVE_COUNT];

// The package's rows as the kernel registers them: the constants, then the natives in the order of
// MATERIAL_ROWS.
extern const NativeDefinition* const natKQ7Mat;
extern const size_t natKQ7MatCount;
int ZELMloadMaterial(Mmachine* m, CBmachine* table);
int ZELMfreeMaterial();

// A scene's resource group from a group argument: NIL is "General"; a name that begins with "KQ7/"
// is used as it stands, any other follows the scene's name. False for a value that is no string.
bool sceneGroupArg(Mmachine* m, SScene* scene, int32_t value, std::string& group);

// The bodies of the natives on materials, techniques, passes and script files.
int materialCreate(MaterialCall& call);
int materialDestroy(MaterialCall& call);
int materialGetName(MaterialCall& call);
int materialSetAmbient(MaterialCall& call);
int materialSetDiffuse(MaterialCall& call);
int materialSetSpecular(MaterialCall& call);
int materialSetSelfIllumination(MaterialCall& call);
int materialSetShininess(MaterialCall& call);
int materialSetLighting(MaterialCall& call);
int materialGetReceiveShadows(MaterialCall& call);
int materialSetReceiveShadows(MaterialCall& call);
int materialSetIgnoreSlicePlane(MaterialCall& call);
int passSetAmbient(MaterialCall& call);
int passSetDiffuse(MaterialCall& call);
int passSetSpecular(MaterialCall& call);
int passSetSelfIllumination(MaterialCall& call);
int passSetShininess(MaterialCall& call);
int passGetAmbient(MaterialCall& call);
int passGetDiffuse(MaterialCall& call);
int passGetSpecular(MaterialCall& call);
int passGetSelfIllumination(MaterialCall& call);
int passGetShininess(MaterialCall& call);
int techniqueCount(MaterialCall& call);
int techniqueAdd(MaterialCall& call);
int techniqueRemove(MaterialCall& call);
int techniqueName(MaterialCall& call);
int techniqueIndexByName(MaterialCall& call);
int techniqueSetScheme(MaterialCall& call);
int passCount(MaterialCall& call);
int passAdd(MaterialCall& call);
int passRemove(MaterialCall& call);
int passName(MaterialCall& call);
int passIndexByName(MaterialCall& call);
int materialExport(MaterialCall& call);
int materialScriptPath(MaterialCall& call);
int materialCountInScript(MaterialCall& call);
int materialRewriteScript(MaterialCall& call);

// The bodies of the natives on texture units and textures.
int unitCount(MaterialCall& call);
int unitName(MaterialCall& call);
int unitIndexByName(MaterialCall& call);
int unitIndexByType(MaterialCall& call);
int unitGetTexture(MaterialCall& call);
int unitSetTexture(MaterialCall& call);
int unitSetTextureByType(MaterialCall& call);
int unitRemoveTexture(MaterialCall& call);
int unitSetUScroll(MaterialCall& call);
int unitGetUScroll(MaterialCall& call);
int unitSetVScroll(MaterialCall& call);
int unitGetVScroll(MaterialCall& call);
int unitSetUScale(MaterialCall& call);
int unitGetUScale(MaterialCall& call);
int unitSetVScale(MaterialCall& call);
int unitGetVScale(MaterialCall& call);
int unitSetRotate(MaterialCall& call);
int unitGetRotate(MaterialCall& call);
int unitSetRotateAnimation(MaterialCall& call);
int unitSetScrollAnimation(MaterialCall& call);
int unitSetBlendFactor(MaterialCall& call);
int unitGetBlendFactor(MaterialCall& call);
int textureCreate(MaterialCall& call);
int textureDestroy(MaterialCall& call);
int textureGetName(MaterialCall& call);
int sceneTexture(MaterialCall& call);
int textureMemoryUsage(MaterialCall& call);
int textureBlit(MaterialCall& call);
int textureBlitAlpha(MaterialCall& call);

// The bodies of the natives on a pass's render state and program parameters.
int stateGetAlphaToCoverage(MaterialCall& call);
int stateGetAlphaRejectionFunction(MaterialCall& call);
int stateGetAlphaRejectionValue(MaterialCall& call);
int stateGetDepthCheck(MaterialCall& call);
int stateGetDepthWrite(MaterialCall& call);
int stateGetDepthFunction(MaterialCall& call);
int stateGetColourWrite(MaterialCall& call);
int stateGetSourceBlendFactor(MaterialCall& call);
int stateGetDestBlendFactor(MaterialCall& call);
int stateGetSourceBlendFactorAlpha(MaterialCall& call);
int stateGetDestBlendFactorAlpha(MaterialCall& call);
int stateGetBlendOperation(MaterialCall& call);
int stateGetBlendOperationAlpha(MaterialCall& call);
int stateGetCulling(MaterialCall& call);
int stateGetVertexColour(MaterialCall& call);
int stateGetPolygonMode(MaterialCall& call);
int stateGetPointSize(MaterialCall& call);
int stateGetLighting(MaterialCall& call);
int stateSetAlphaRejection(MaterialCall& call);
int stateSetDepthCheck(MaterialCall& call);
int stateSetDepthWrite(MaterialCall& call);
int stateSetDepthFunction(MaterialCall& call);
int stateSetColourWrite(MaterialCall& call);
int stateSetSceneBlending(MaterialCall& call);
int stateSetBlendOperation(MaterialCall& call);
int stateSetCulling(MaterialCall& call);
int stateSetVertexColour(MaterialCall& call);
int stateSetPolygonMode(MaterialCall& call);
int stateSetPointSize(MaterialCall& call);
int stateSetLighting(MaterialCall& call);
int programVertexParameters(MaterialCall& call);
int programFragmentParameters(MaterialCall& call);
int programSetVertexAuto(MaterialCall& call);
int programSetFragmentAuto(MaterialCall& call);
int programSetVertexParameter(MaterialCall& call);
int programSetFragmentParameter(MaterialCall& call);

}  // namespace KQ7
