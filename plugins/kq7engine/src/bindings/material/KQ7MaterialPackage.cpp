// The material package's table, its shared path and its loader (see KQ7MaterialNatives.h): every
// native is one row of MATERIAL_ROWS run by one dispatcher, which applies the row's required
// arguments, destroyed-material rule, technique and pass lookup and error style before and around
// the row's body, so that no exception leaves a native.
#include <array>
#include <string>
#include <utility>

#include "KQ7BindingValues.h"
#include "KQ7Material.h"
#include "KQ7MaterialNatives.h"

namespace KQ7 {

// The last argument lies on top of the stack at offset 0, so with arity 4 argument 0 is at offset
// 3 and argument 3 at offset 0. This holds while nothing has been pushed above the arguments and
// no answer has replaced them; a body reads what it needs first.
int32_t MaterialCall::arg(int i) const { return ww->MMget(m, row.arity - 1 - i); }

// For -1 a clamped row gives 0, the first entry, while a plain row gives 4294967295, which lies
// beyond any real list and so finds nothing.
unsigned MaterialCall::index(int i) const {
  const int value = intArg(arg(i), 0);
  // A row whose index rule is NONE falls through to the cast and would behave as a plain one.
  if (row.indexRule == IndexRule::CLAMPED && value < 0) return 0;
  return static_cast<unsigned>(value);
}

// The flag's place follows from the arity, so a native with a flag has to keep it as its last
// argument; adding an argument behind it would change what is read here.
bool MaterialCall::flag() const {
  const int32_t value = arg(row.arity - 1);
  // The three rules differ in which integers count as true, so a row's rule is part of what
  // scripts see and is not interchangeable with another.
  switch (row.flagRule) {
    case FlagRule::ONE:
      return flagIsOne(value);
    case FlagRule::NON_ZERO:
      return flagNonZero(value);
    case FlagRule::POSITIVE:
      return flagPositive(value);
    case FlagRule::NONE:
      break;
  }
  // A row without a flag rule gets false whatever its last argument holds. A body that calls
  // flag() therefore needs a rule in its row.
  return false;
}

// The arity tells leaveResult how many arguments the result replaces. Call it once per native and
// with the stack at its entry height, since a second call would consume values that belong to the
// caller.
int MaterialCall::answer(int32_t result) const { return leaveResult(m, row.arity, result); }

int MaterialCall::refuse(const char* line) const {
  // The line is passed as data to a fixed format, so a percent sign in it is printed as it stands.
  // Rows marked SILENT have a null line and skip the echo.
  if (line) ww->MMechostr(16, "%s", line);
  return answer(NIL);
}

namespace {

// The shared path: NIL in a required argument, a destroyed material, an absent technique or pass,
// then the body under the row's error style.
int run(Mmachine* m, const MaterialRow& row) {
  // The call keeps a reference to the row, which has static storage. The three engine pointers
  // start null and are filled in only as far as the row asks.
  MaterialCall call{m, row};
  // Bit i of the mask guards argument i. KQ7MaterialSetTexture has A0 | A2 | A3, that is 1 + 4 + 8
  // = 13: a NIL texture in argument 1 passes on to the body, while a NIL technique index in
  // argument 2 ends the call here.
  for (int i = 0; i < row.arity; i++) {
    if ((row.required & (1u << i)) && call.arg(i) == NIL) return call.answer(NIL);
  }
  // This comes after the NIL test, so a NIL material is answered silently in rows that require
  // argument 0, and the row's line is kept for a handle whose material is gone.
  if (row.subject == MaterialSubject::MATERIAL) {
    // The material is taken from argument 0 whatever the row, so a native with this subject must
    // have it first in its type.
    call.material = handleArg<SMaterial>(m, call.arg(0), row.name);
    if (!call.material) return call.refuse(row.goneLine);
  }
  // The text is built before the guarded call and lives until run returns, because the format
  // below may point into it. For KQ7MaterialPassGetIndexByName it reads
  // "KQ7MaterialPassGetIndexByName technique error".
  const std::string tLine =
      std::string(row.name) + (row.errors == ErrorStyle::TECHNIQUE_ONLY ? " technique error\n" : " technique or pass error\n");
  // Styles NONE and E both fail this test and so share level 2 and the general exception line; the
  // two T styles differ from each other just in their text.
  const bool styleT = row.errors == ErrorStyle::T || row.errors == ErrorStyle::TECHNIQUE_ONLY;
  const int level = styleT ? 16 : 2;
  // The line has no conversion of its own for T: the exception's text passed with it is not read.
  const char* format = styleT ? tLine.c_str() : EXCEPTION_LINE;
  // Bodies read their arguments before they touch the stack; should one throw after all, the
  // arguments are given back their place before the error's answer takes it.
  const int32_t entry = ww->MMgetPP(m);
  // The body's code is carried out of the lambda in k, and absent records that the body was
  // skipped; both are read once the guarded call is over.
  int k = 0;
  bool absent = false;
  // The lookups run inside the guard together with the body, so an exception thrown while finding
  // a technique or pass gets the same log line and answer as one from the body.
  const bool ran = engineCall(level, format, [&] {
    if (row.lookup != MaterialLookup::NONE) {
      // Most rows have their technique index in argument 1. The two KQ7MaterialSetTexture natives
      // take a texture there, so their rows say 2, which puts the pass index in argument 3.
      call.technique = call.material->GetTechnique(call.index(row.techniqueArg));
      if (call.technique && row.lookup == MaterialLookup::PASS) {
        call.pass = call.technique->GetPass(call.index(row.techniqueArg + 1));
      }
      // A row that looks up a technique alone is not absent for want of a pass; its body must not
      // use call.pass, which stays null.
      absent = !call.technique || (row.lookup == MaterialLookup::PASS && !call.pass);
      // This leaves the lambda and not run: the guarded call counts as completed, and the row's
      // absent answer is given below.
      if (absent) return;
    }
    // The body has already left its result on the stack when it returns. Its value is a status for
    // the VM, 0 or the code of a failed push, and goes back unchanged.
    k = row.body(call);
  });
  // There are three ways out: the body ran and its status is returned, the lookup found nothing
  // and the absent answer is left, or an exception was logged and the failed answer follows.
  if (ran) return absent ? call.answer(row.absent) : k;
  ww->MMsetPP(m, entry);
  // The two natives that count passes and textures answer 0 after an error; the other rows answer
  // NIL, so a script can tell their failure from a number.
  return call.answer(row.failed);
}

// The kernel calls a native with the machine alone and does not say which entry was called. Each
// row therefore gets a function of its own with the row number compiled in, and all of them lead
// to run.
template <size_t I>
int native(Mmachine* m) {
  return run(m, MATERIAL_ROWS[I]);
}

// The constants, in their order: texture roles, polygon modes, compare functions, blend operations
// and blend factors.
constexpr std::pair<const char*, int> CONSTANTS[MATERIAL_CONSTANT_COUNT] = {
    {"KQ7_MAP_AMBIENT", 2},
    {"KQ7_MAP_DIFFUSE", 4},
    {"KQ7_MAP_SPECULAR", 32},
    {"KQ7_MAP_EMISSIVE", 128},
    {"KQ7_MAP_NORMAL", 16},
    {"KQ7_MAP_REFLECTION", 256},
    {"KQ7_MAP_REFMASK", 1024},
    {"KQ7_MAP_ROUGHNESS", 4096},
    {"KQ7_MAP_OPACITY", 2048},
    {"KQ7_POLYGONMODE_POINTS", 1},
    {"KQ7_POLYGONMODE_WIREFRAME", 2},
    {"KQ7_POLYGONMODE_SOLID", 3},
    {"KQ7_COMPARE_FUNCTION_ALWAYS_FAIL", 0},
    {"KQ7_COMPARE_FUNCTION_ALWAYS_PASS", 1},
    {"KQ7_COMPARE_FUNCTION_LESS", 2},
    {"KQ7_COMPARE_FUNCTION_LESS_EQUAL", 3},
    {"KQ7_COMPARE_FUNCTION_EQUAL", 4},
    {"KQ7_COMPARE_FUNCTION_NOT_EQUAL", 5},
    {"KQ7_COMPARE_FUNCTION_GREATER_EQUAL", 6},
    {"KQ7_COMPARE_FUNCTION_GREATER", 7},
    {"KQ7_SCENE_BLEND_OPERATION_ADD", 0},
    {"KQ7_SCENE_BLEND_OPERATION_SUBTRACT", 1},
    {"KQ7_SCENE_BLEND_OPERATION_REVERSE_SUBTRACT", 2},
    {"KQ7_SCENE_BLEND_OPERATION_MIN", 3},
    {"KQ7_SCENE_BLEND_OPERATION_MAX", 4},
    {"KQ7_SCENE_BLEND_FACTOR_ONE", 0},
    {"KQ7_SCENE_BLEND_FACTOR_ZERO", 1},
    {"KQ7_SCENE_BLEND_FACTOR_DEST_COLOUR", 2},
    {"KQ7_SCENE_BLEND_FACTOR_SOURCE_COLOUR", 3},
    {"KQ7_SCENE_BLEND_FACTOR_ONE_MINUS_DEST_COLOUR", 4},
    {"KQ7_SCENE_BLEND_FACTOR_ONE_MINUS_SOURCE_COLOUR", 5},
    {"KQ7_SCENE_BLEND_FACTOR_DEST_ALPHA", 6},
    {"KQ7_SCENE_BLEND_FACTOR_SOURCE_ALPHA", 7},
    {"KQ7_SCENE_BLEND_FACTOR_ONE_MINUS_DEST_ALPHA", 8},
    {"KQ7_SCENE_BLEND_FACTOR_ONE_MINUS_SOURCE_ALPHA", 9},
};

// Both index packs expand into one array, constants first. With 35 constants, entries 0 to 34 are
// constants and entry 35 is row 0, KQ7MaterialCreate; the last native is entry 136.
template <size_t... C, size_t... N>
std::array<NativeDefinition, sizeof...(C) + sizeof...(N)> definitions(std::index_sequence<C...>,
                                                                       std::index_sequence<N...>) {
  // A constant has NATIVE_CONSTANT in the place of the arity and its converted value in the place
  // of the function. A native hands over its name, arity, type and function; the remaining columns
  // stay in MATERIAL_ROWS, where run reads them at each call.
  return {{{CONSTANTS[C].first, NATIVE_CONSTANT, "I", ITOO(CONSTANTS[C].second)}...,
           {MATERIAL_ROWS[N].name, MATERIAL_ROWS[N].arity, MATERIAL_ROWS[N].type, NATIVE_FUNCTION(native<N>)}...}};
}

// The rows are read here although they are defined further down. That works as long as every
// column is a constant expression, because constant data is in place before any initialiser runs;
// a column computed at run time could still be zero at this point. Too many rows for
// MATERIAL_NATIVE_COUNT do not compile, but too few do, and the rest become entries with null
// names, so change the count together with the table.
const std::array<NativeDefinition, MATERIAL_CONSTANT_COUNT + MATERIAL_NATIVE_COUNT> TABLE = definitions(
    std::make_index_sequence<MATERIAL_CONSTANT_COUNT>(), std::make_index_sequence<MATERIAL_NATIVE_COUNT>());

// Shorthands of the row columns.
constexpr unsigned A0 = 1, A1 = 2, A2 = 4, A3 = 8, A4 = 16, A5 = 32;
// The masks add up to 7, 15, 31 and 63. Compared with the arity they show what may be NIL: a pass
// setter of arity 4 with ALL4 needs its value, while one with ALL3, such as
// KQ7MaterialSetPassCullingEnable, lets a NIL value through to its body.
constexpr unsigned ALL3 = A0 | A1 | A2, ALL4 = ALL3 | A3, ALL5 = ALL4 | A4, ALL6 = ALL5 | A5;
// OFF leaves call.material null, and the lookup goes through that pointer, so a row with OFF must
// also have NO_LOOKUP.
constexpr MaterialSubject ON = MaterialSubject::MATERIAL, OFF = MaterialSubject::NONE;
// Printed for a destroyed material, not for a NIL one.
// KQ7MaterialNumberOfTexturesByTechniqueAndPass has a line of its own with the native's name in
// front.
constexpr const char* LOGGED = "material==NULL\n";
// A null line makes refuse answer NIL without logging anything.
constexpr const char* SILENT = nullptr;
// TECH is for natives that work on a technique or its list of passes. PASS needs two neighbouring
// index arguments, the technique first.
constexpr MaterialLookup NO_LOOKUP = MaterialLookup::NONE, TECH = MaterialLookup::TECHNIQUE,
                         PASS = MaterialLookup::PASS;
// The rule covers every index the body reads through the call as well as those of the lookup. That
// is why KQ7MaterialRemoveTechnique has PLAIN although it looks nothing up: its body reads the
// index itself.
constexpr IndexRule NO_INDEX = IndexRule::NONE, CLAMPED = IndexRule::CLAMPED, PLAIN = IndexRule::PLAIN;
// ONE is a way of reading a flag argument and is not the number 1 as an answer, which is
// ONE_ANSWER below.
constexpr FlagRule NO_FLAG = FlagRule::NONE, ONE = FlagRule::ONE, NON_ZERO = FlagRule::NON_ZERO,
                   POSITIVE = FlagRule::POSITIVE;
// NONE marks a native without a handler of its own, yet it runs under the same guard as E, so
// exchanging the two changes nothing in how run behaves.
constexpr ErrorStyle NONE = ErrorStyle::NONE, T = ErrorStyle::T, T_TECH = ErrorStyle::TECHNIQUE_ONLY,
                     E = ErrorStyle::E;
// The absent and failed columns go onto the stack as they stand, so they hold VM values converted
// by ITOO and not plain integers. Setting a scheme, adding a pass and removing a pass use
// ONE_ANSWER for an absent technique: the script gets 1 though nothing was changed.
constexpr int32_t ZERO = ITOO(0), ONE_ANSWER = ITOO(1);

}  // namespace

// name, arity, type, body, required, subject, destroyed material, lookup, index rule, technique
// argument, absent answer, flag rule, error style, error answer.
const MaterialRow MATERIAL_ROWS[MATERIAL_NATIVE_COUNT] = {
    {"KQ7MaterialCreate", 3, "fun [KQ7_SCENE S S] KQ7_MATERIAL", materialCreate, A0 | A1, OFF, SILENT, NO_LOOKUP, NO_INDEX, 1, NIL, NO_FLAG, NONE, NIL},
    {"KQ7MaterialDestroy", 1, "fun [KQ7_MATERIAL] I", materialDestroy, A0, OFF, SILENT, NO_LOOKUP, NO_INDEX, 1, NIL, NO_FLAG, NONE, NIL},
    {"KQ7MaterialGetName", 1, "fun [KQ7_MATERIAL] S", materialGetName, A0, ON, SILENT, NO_LOOKUP, NO_INDEX, 1, NIL, NO_FLAG, NONE, NIL},
    {"KQ7MaterialSetAmbient", 2, "fun [KQ7_MATERIAL I] I", materialSetAmbient, A0, ON, SILENT, NO_LOOKUP, NO_INDEX, 1, NIL, NO_FLAG, NONE, NIL},
    {"KQ7MaterialSetAmbientByTechAndPass", 4, "fun [KQ7_MATERIAL I I I] I", passSetAmbient, ALL3, ON, SILENT, PASS, CLAMPED, 1, NIL, NO_FLAG, T, NIL},
    {"KQ7MaterialSetDiffuse", 2, "fun [KQ7_MATERIAL I] I", materialSetDiffuse, A0, ON, LOGGED, NO_LOOKUP, NO_INDEX, 1, NIL, NO_FLAG, NONE, NIL},
    {"KQ7MaterialSetDiffuseByTechAndPass", 4, "fun [KQ7_MATERIAL I I I] I", passSetDiffuse, ALL3, ON, SILENT, PASS, CLAMPED, 1, NIL, NO_FLAG, T, NIL},
    {"KQ7MaterialGetReceiveShadows", 1, "fun [KQ7_MATERIAL] I", materialGetReceiveShadows, A0, ON, LOGGED, NO_LOOKUP, NO_INDEX, 1, NIL, NO_FLAG, NONE, NIL},
    {"KQ7MaterialSetSelfIllumination", 2, "fun [KQ7_MATERIAL I] I", materialSetSelfIllumination, A0, ON, LOGGED, NO_LOOKUP, NO_INDEX, 1, NIL, NO_FLAG, NONE, NIL},
    {"KQ7MaterialSetSelfIlluminationByTechAndPass", 4, "fun [KQ7_MATERIAL I I I] I", passSetSelfIllumination, ALL3, ON, SILENT, PASS, CLAMPED, 1, NIL, NO_FLAG, T, NIL},
    {"KQ7MaterialSetSpecular", 2, "fun [KQ7_MATERIAL I] I", materialSetSpecular, A0, ON, LOGGED, NO_LOOKUP, NO_INDEX, 1, NIL, NO_FLAG, NONE, NIL},
    {"KQ7MaterialSetSpecularByTechAndPass", 4, "fun [KQ7_MATERIAL I I I] I", passSetSpecular, ALL3, ON, SILENT, PASS, CLAMPED, 1, NIL, NO_FLAG, T, NIL},
    {"KQ7MaterialSetShininess", 2, "fun [KQ7_MATERIAL F] I", materialSetShininess, A0 | A1, ON, LOGGED, NO_LOOKUP, NO_INDEX, 1, NIL, NO_FLAG, NONE, NIL},
    {"KQ7MaterialSetShininessByTechAndPass", 4, "fun [KQ7_MATERIAL I I F] I", passSetShininess, ALL4, ON, SILENT, PASS, CLAMPED, 1, NIL, NO_FLAG, T, NIL},
    {"KQ7MaterialGetDiffuseByTechAndPass", 3, "fun [KQ7_MATERIAL I I] I", passGetDiffuse, ALL3, ON, LOGGED, PASS, CLAMPED, 1, NIL, NO_FLAG, T, NIL},
    {"KQ7MaterialGetAmbientByTechAndPass", 3, "fun [KQ7_MATERIAL I I] I", passGetAmbient, ALL3, ON, LOGGED, PASS, CLAMPED, 1, NIL, NO_FLAG, T, NIL},
    {"KQ7MaterialGetSpecularByTechAndPass", 3, "fun [KQ7_MATERIAL I I] I", passGetSpecular, ALL3, ON, LOGGED, PASS, CLAMPED, 1, NIL, NO_FLAG, T, NIL},
    {"KQ7MaterialGetShininessByTechAndPass", 3, "fun [KQ7_MATERIAL I I] F", passGetShininess, ALL3, ON, LOGGED, PASS, CLAMPED, 1, NIL, NO_FLAG, T, NIL},
    {"KQ7MaterialGetSelfIlluminationByTechAndPass", 3, "fun [KQ7_MATERIAL I I] I", passGetSelfIllumination, ALL3, ON, LOGGED, PASS, CLAMPED, 1, NIL, NO_FLAG, T, NIL},
    {"KQ7MaterialIsLighting", 2, "fun [KQ7_MATERIAL I] I", materialSetLighting, A0 | A1, ON, LOGGED, NO_LOOKUP, NO_INDEX, 1, NIL, ONE, NONE, NIL},
    {"KQ7MaterialNumberOfTechniques", 1, "fun [KQ7_MATERIAL] I", techniqueCount, A0, ON, LOGGED, NO_LOOKUP, NO_INDEX, 1, NIL, NO_FLAG, NONE, NIL},
    {"KQ7MaterialNumberOfPassesByTechnique", 2, "fun [KQ7_MATERIAL I] I", passCount, A0 | A1, ON, LOGGED, TECH, CLAMPED, 1, ZERO, NO_FLAG, T, ZERO},
    {"KQ7MaterialNumberOfTexturesByTechniqueAndPass", 3, "fun [KQ7_MATERIAL I I] I", unitCount, ALL3, ON, "KQ7MaterialNumberOfTexturesByTechniqueAndPass material==NULL\n", PASS, CLAMPED, 1, ZERO, NO_FLAG, T, ZERO},
    {"KQ7MaterialTechniqueGetNameByIndex", 2, "fun [KQ7_MATERIAL I] S", techniqueName, A0 | A1, ON, LOGGED, TECH, CLAMPED, 1, NIL, NO_FLAG, T, NIL},
    {"KQ7MaterialTechniqueGetIndexByName", 2, "fun [KQ7_MATERIAL S] I", techniqueIndexByName, A0 | A1, ON, LOGGED, NO_LOOKUP, NO_INDEX, 1, NIL, NO_FLAG, NONE, NIL},
    {"KQ7MaterialPassGetNameByIndex", 3, "fun [KQ7_MATERIAL I I] S", passName, ALL3, ON, LOGGED, PASS, CLAMPED, 1, NIL, NO_FLAG, T, NIL},
    {"KQ7MaterialPassGetIndexByName", 3, "fun [KQ7_MATERIAL I S] I", passIndexByName, ALL3, ON, LOGGED, TECH, CLAMPED, 1, NIL, NO_FLAG, T_TECH, NIL},
    {"KQ7MaterialTextureUnitGetNameByIndex", 4, "fun [KQ7_MATERIAL I I I] S", unitName, ALL4, ON, LOGGED, PASS, CLAMPED, 1, NIL, NO_FLAG, T, NIL},
    {"KQ7MaterialTextureUnitGetIndexByName", 4, "fun [KQ7_MATERIAL I I S] I", unitIndexByName, ALL4, ON, LOGGED, PASS, CLAMPED, 1, NIL, NO_FLAG, T, NIL},
    {"KQ7MaterialSetReceiveShadows", 2, "fun [KQ7_MATERIAL I] I", materialSetReceiveShadows, A0 | A1, ON, LOGGED, NO_LOOKUP, NO_INDEX, 1, NIL, ONE, NONE, NIL},
    {"KQ7MaterialSetTexture", 5, "fun [KQ7_MATERIAL KQ7_TEXTURE I I I] I", unitSetTexture, A0 | A2 | A3, ON, LOGGED, PASS, CLAMPED, 2, NIL, NO_FLAG, T, NIL},
    {"KQ7MaterialGetTexture", 4, "fun [KQ7_MATERIAL I I I] KQ7_TEXTURE", unitGetTexture, ALL4, ON, LOGGED, PASS, CLAMPED, 1, NIL, NO_FLAG, T, NIL},
    {"KQ7MaterialSetTextureByType", 5, "fun [KQ7_MATERIAL KQ7_TEXTURE I I I] I", unitSetTextureByType, A0 | A2 | A3 | A4, ON, LOGGED, PASS, CLAMPED, 2, NIL, NO_FLAG, T, NIL},
    {"KQ7MaterialRemoveTexture", 4, "fun [KQ7_MATERIAL I I I] I", unitRemoveTexture, ALL4, ON, LOGGED, PASS, CLAMPED, 1, NIL, NO_FLAG, T, NIL},
    {"KQ7MaterialTextureUnitGetIndexByType", 4, "fun [KQ7_MATERIAL I I I] I", unitIndexByType, ALL4, ON, LOGGED, PASS, CLAMPED, 1, NIL, NO_FLAG, T, NIL},
    {"KQ7GetSceneTexture", 3, "fun [KQ7_SCENE S S] KQ7_TEXTURE", sceneTexture, A0 | A2, OFF, SILENT, NO_LOOKUP, NO_INDEX, 1, NIL, NO_FLAG, NONE, NIL},
    {"KQ7TextureCreate", 6, "fun [KQ7_SCENE S P S I I] KQ7_TEXTURE", textureCreate, A0 | A1, OFF, SILENT, NO_LOOKUP, NO_INDEX, 1, NIL, NO_FLAG, NONE, NIL},
    {"KQ7TextureDestroy", 1, "fun [KQ7_TEXTURE] I", textureDestroy, A0, OFF, SILENT, NO_LOOKUP, NO_INDEX, 1, NIL, NO_FLAG, NONE, NIL},
    {"KQ7TextureGetName", 1, "fun [KQ7_TEXTURE] S", textureGetName, A0, OFF, SILENT, NO_LOOKUP, NO_INDEX, 1, NIL, NO_FLAG, NONE, NIL},
    {"KQ7TextureManagerGetMemoryUsage", 1, "fun [KQ7_SCENE] I", textureMemoryUsage, A0, OFF, SILENT, NO_LOOKUP, NO_INDEX, 1, NIL, NO_FLAG, NONE, NIL},
    {"KQ7TextureBlit", 2, "fun [KQ7_TEXTURE ObjBitmap] I", textureBlit, 0, OFF, SILENT, NO_LOOKUP, NO_INDEX, 1, NIL, NO_FLAG, NONE, NIL},
    {"KQ7TextureBlitAlpha", 2, "fun [KQ7_TEXTURE AlphaBitmap] I", textureBlitAlpha, 0, OFF, SILENT, NO_LOOKUP, NO_INDEX, 1, NIL, NO_FLAG, NONE, NIL},
    {"KQ7MaterialSetTextureUScroll", 5, "fun [KQ7_MATERIAL I I I F] I", unitSetUScroll, ALL5, ON, SILENT, PASS, PLAIN, 1, NIL, NO_FLAG, E, NIL},
    {"KQ7MaterialGetTextureUScroll", 4, "fun [KQ7_MATERIAL I I I] F", unitGetUScroll, ALL4, ON, SILENT, PASS, PLAIN, 1, NIL, NO_FLAG, E, NIL},
    {"KQ7MaterialSetTextureVScroll", 5, "fun [KQ7_MATERIAL I I I F] I", unitSetVScroll, ALL5, ON, SILENT, PASS, PLAIN, 1, NIL, NO_FLAG, E, NIL},
    {"KQ7MaterialGetTextureVScroll", 4, "fun [KQ7_MATERIAL I I I] F", unitGetVScroll, ALL4, ON, SILENT, PASS, PLAIN, 1, NIL, NO_FLAG, E, NIL},
    {"KQ7MaterialSetTextureUScale", 5, "fun [KQ7_MATERIAL I I I F] I", unitSetUScale, ALL5, ON, SILENT, PASS, PLAIN, 1, NIL, NO_FLAG, E, NIL},
    {"KQ7MaterialGetTextureUScale", 4, "fun [KQ7_MATERIAL I I I] F", unitGetUScale, ALL4, ON, SILENT, PASS, PLAIN, 1, NIL, NO_FLAG, E, NIL},
    {"KQ7MaterialSetTextureVScale", 5, "fun [KQ7_MATERIAL I I I F] I", unitSetVScale, ALL5, ON, SILENT, PASS, PLAIN, 1, NIL, NO_FLAG, E, NIL},
    {"KQ7MaterialGetTextureVScale", 4, "fun [KQ7_MATERIAL I I I] F", unitGetVScale, ALL4, ON, SILENT, PASS, PLAIN, 1, NIL, NO_FLAG, E, NIL},
    {"KQ7MaterialSetTextureRotate", 5, "fun [KQ7_MATERIAL I I I F] I", unitSetRotate, ALL5, ON, SILENT, PASS, PLAIN, 1, NIL, NO_FLAG, E, NIL},
    {"KQ7MaterialGetTextureRotate", 4, "fun [KQ7_MATERIAL I I I] F", unitGetRotate, ALL4, ON, SILENT, PASS, PLAIN, 1, NIL, NO_FLAG, E, NIL},
    {"KQ7MaterialSetTextureBlendFactor", 5, "fun [KQ7_MATERIAL I I I F] I", unitSetBlendFactor, ALL4, ON, SILENT, PASS, PLAIN, 1, NIL, NO_FLAG, E, NIL},
    {"KQ7MaterialGetTextureBlendFactor", 4, "fun [KQ7_MATERIAL I I I] F", unitGetBlendFactor, ALL4, ON, SILENT, PASS, PLAIN, 1, NIL, NO_FLAG, E, NIL},
    {"KQ7MaterialSetTextureRotateAnimation", 5, "fun [KQ7_MATERIAL I I I F] I", unitSetRotateAnimation, ALL5, ON, SILENT, PASS, PLAIN, 1, NIL, NO_FLAG, E, NIL},
    {"KQ7MaterialSetTextureScrollAnimation", 6, "fun [KQ7_MATERIAL I I I F F] I", unitSetScrollAnimation, ALL6, ON, SILENT, PASS, PLAIN, 1, NIL, NO_FLAG, E, NIL},
    {"KQ7MaterialGetPassVertexProgramParameters", 3, "fun [KQ7_MATERIAL I I] [[S I] r1]", programVertexParameters, ALL3, ON, SILENT, PASS, PLAIN, 1, NIL, NO_FLAG, E, NIL},
    {"KQ7MaterialSetPassVertexProgramAutoParameter", 6, "fun [KQ7_MATERIAL I I S I I] I", programSetVertexAuto, ALL5, ON, SILENT, PASS, PLAIN, 1, NIL, NO_FLAG, E, NIL},
    {"KQ7MaterialSetPassVertexProgramParameter", 5, "fun [KQ7_MATERIAL I I S S] I", programSetVertexParameter, ALL5, ON, SILENT, PASS, PLAIN, 1, NIL, NO_FLAG, E, NIL},
    {"KQ7MaterialGetPassFragmentProgramParameters", 3, "fun [KQ7_MATERIAL I I] [[S I] r1]", programFragmentParameters, ALL3, ON, SILENT, PASS, PLAIN, 1, NIL, NO_FLAG, E, NIL},
    {"KQ7MaterialSetPassFragmentProgramAutoParameter", 6, "fun [KQ7_MATERIAL I I S I I] I", programSetFragmentAuto, ALL5, ON, SILENT, PASS, PLAIN, 1, NIL, NO_FLAG, E, NIL},
    {"KQ7MaterialSetPassFragmentProgramParameter", 5, "fun [KQ7_MATERIAL I I S S] I", programSetFragmentParameter, ALL5, ON, SILENT, PASS, PLAIN, 1, NIL, NO_FLAG, E, NIL},
    {"KQ7MaterialSetPassAlphaRejection", 6, "fun [KQ7_MATERIAL I I I I I] I", stateSetAlphaRejection, ALL3, ON, SILENT, PASS, PLAIN, 1, NIL, ONE, E, NIL},
    {"KQ7MaterialGetPassAlphaRejectionFunction", 3, "fun [KQ7_MATERIAL I I] I", stateGetAlphaRejectionFunction, ALL3, ON, SILENT, PASS, PLAIN, 1, NIL, NO_FLAG, E, NIL},
    {"KQ7MaterialGetPassAlphaRejectionValue", 3, "fun [KQ7_MATERIAL I I] I", stateGetAlphaRejectionValue, ALL3, ON, SILENT, PASS, PLAIN, 1, NIL, NO_FLAG, E, NIL},
    {"KQ7MaterialGetPassAlphaToCoverage", 3, "fun [KQ7_MATERIAL I I] I", stateGetAlphaToCoverage, ALL3, ON, SILENT, PASS, PLAIN, 1, NIL, NO_FLAG, E, NIL},
    {"KQ7MaterialGetPassDepthCheckEnabled", 3, "fun [KQ7_MATERIAL I I] I", stateGetDepthCheck, ALL3, ON, SILENT, PASS, PLAIN, 1, NIL, NO_FLAG, E, NIL},
    {"KQ7MaterialSetPassDepthCheckEnabled", 4, "fun [KQ7_MATERIAL I I I] I", stateSetDepthCheck, ALL4, ON, SILENT, PASS, PLAIN, 1, NIL, ONE, E, NIL},
    {"KQ7MaterialGetPassDepthWriteEnabled", 3, "fun [KQ7_MATERIAL I I] I", stateGetDepthWrite, ALL3, ON, SILENT, PASS, PLAIN, 1, NIL, NO_FLAG, E, NIL},
    {"KQ7MaterialSetPassDepthWriteEnabled", 4, "fun [KQ7_MATERIAL I I I] I", stateSetDepthWrite, ALL4, ON, SILENT, PASS, PLAIN, 1, NIL, ONE, E, NIL},
    {"KQ7MaterialGetPassDepthFunction", 3, "fun [KQ7_MATERIAL I I] I", stateGetDepthFunction, ALL3, ON, SILENT, PASS, PLAIN, 1, NIL, NO_FLAG, E, NIL},
    {"KQ7MaterialSetPassDepthFunction", 4, "fun [KQ7_MATERIAL I I I] I", stateSetDepthFunction, ALL4, ON, SILENT, PASS, PLAIN, 1, NIL, NO_FLAG, E, NIL},
    {"KQ7MaterialGetPassColourWriteEnabled", 3, "fun [KQ7_MATERIAL I I] I", stateGetColourWrite, ALL3, ON, SILENT, PASS, PLAIN, 1, NIL, NO_FLAG, E, NIL},
    {"KQ7MaterialSetPassColourWriteEnabled", 4, "fun [KQ7_MATERIAL I I I] I", stateSetColourWrite, ALL4, ON, SILENT, PASS, PLAIN, 1, NIL, NON_ZERO, E, NIL},
    {"KQ7MaterialGetPassSourceBlendFactor", 3, "fun [KQ7_MATERIAL I I] I", stateGetSourceBlendFactor, ALL3, ON, SILENT, PASS, PLAIN, 1, NIL, NO_FLAG, E, NIL},
    {"KQ7MaterialGetPassDestBlendFactor", 3, "fun [KQ7_MATERIAL I I] I", stateGetDestBlendFactor, ALL3, ON, SILENT, PASS, PLAIN, 1, NIL, NO_FLAG, E, NIL},
    {"KQ7MaterialGetPassSourceBlendFactorAlpha", 3, "fun [KQ7_MATERIAL I I] I", stateGetSourceBlendFactorAlpha, ALL3, ON, SILENT, PASS, PLAIN, 1, NIL, NO_FLAG, E, NIL},
    {"KQ7MaterialGetPassDestBlendFactorAlpha", 3, "fun [KQ7_MATERIAL I I] I", stateGetDestBlendFactorAlpha, ALL3, ON, SILENT, PASS, PLAIN, 1, NIL, NO_FLAG, E, NIL},
    {"KQ7MaterialSetPassSceneBlending", 7, "fun [KQ7_MATERIAL I I I I I I] I", stateSetSceneBlending, ALL3, ON, SILENT, PASS, PLAIN, 1, NIL, NO_FLAG, E, NIL},
    {"KQ7MaterialGetPassSceneBlendingOperation", 3, "fun [KQ7_MATERIAL I I] I", stateGetBlendOperation, ALL3, ON, SILENT, PASS, PLAIN, 1, NIL, NO_FLAG, E, NIL},
    {"KQ7MaterialGetPassSceneBlendingOperationAlpha", 3, "fun [KQ7_MATERIAL I I] I", stateGetBlendOperationAlpha, ALL3, ON, SILENT, PASS, PLAIN, 1, NIL, NO_FLAG, E, NIL},
    {"KQ7MaterialSetPassSceneBlendingOperation", 5, "fun [KQ7_MATERIAL I I I I] I", stateSetBlendOperation, ALL3, ON, SILENT, PASS, PLAIN, 1, NIL, NO_FLAG, E, NIL},
    {"KQ7MaterialSetPassCullingEnable", 4, "fun [KQ7_MATERIAL I I I] I", stateSetCulling, ALL3, ON, SILENT, PASS, PLAIN, 1, NIL, POSITIVE, E, NIL},
    {"KQ7MaterialGetPassCullingEnable", 3, "fun [KQ7_MATERIAL I I] I", stateGetCulling, ALL3, ON, SILENT, PASS, PLAIN, 1, NIL, NO_FLAG, E, NIL},
    {"KQ7MaterialSetPassUseVertexColor", 4, "fun [KQ7_MATERIAL I I I] I", stateSetVertexColour, ALL3, ON, SILENT, PASS, PLAIN, 1, NIL, POSITIVE, E, NIL},
    {"KQ7MaterialGetPassUseVertexColor", 3, "fun [KQ7_MATERIAL I I] I", stateGetVertexColour, ALL3, ON, SILENT, PASS, PLAIN, 1, NIL, NO_FLAG, E, NIL},
    {"KQ7MaterialAddTechnique", 1, "fun [KQ7_MATERIAL] I", techniqueAdd, A0, ON, SILENT, NO_LOOKUP, NO_INDEX, 1, NIL, NO_FLAG, E, NIL},
    {"KQ7MaterialRemoveTechnique", 2, "fun [KQ7_MATERIAL I] I", techniqueRemove, A0 | A1, ON, SILENT, NO_LOOKUP, PLAIN, 1, NIL, NO_FLAG, E, NIL},
    {"KQ7MaterialSetTechniqueSchemeName", 3, "fun [KQ7_MATERIAL I S] I", techniqueSetScheme, A0 | A1, ON, SILENT, TECH, PLAIN, 1, ONE_ANSWER, NO_FLAG, E, NIL},
    {"KQ7MaterialAddPass", 2, "fun [KQ7_MATERIAL I] I", passAdd, A0 | A1, ON, SILENT, TECH, PLAIN, 1, ONE_ANSWER, NO_FLAG, E, NIL},
    {"KQ7MaterialRemovePass", 3, "fun [KQ7_MATERIAL I I] I", passRemove, ALL3, ON, SILENT, TECH, PLAIN, 1, ONE_ANSWER, NO_FLAG, E, NIL},
    {"KQ7MaterialSetPassPolygonMode", 4, "fun [KQ7_MATERIAL I I I] I", stateSetPolygonMode, ALL3, ON, SILENT, PASS, PLAIN, 1, NIL, NO_FLAG, E, NIL},
    {"KQ7MaterialGetPassPolygonMode", 3, "fun [KQ7_MATERIAL I I] I", stateGetPolygonMode, ALL3, ON, SILENT, PASS, PLAIN, 1, NIL, NO_FLAG, E, NIL},
    {"KQ7MaterialSetPassPointSize", 4, "fun [KQ7_MATERIAL I I F] I", stateSetPointSize, ALL3, ON, SILENT, PASS, PLAIN, 1, NIL, NO_FLAG, E, NIL},
    {"KQ7MaterialGetPassPointSize", 3, "fun [KQ7_MATERIAL I I] F", stateGetPointSize, ALL3, ON, SILENT, PASS, PLAIN, 1, NIL, NO_FLAG, E, NIL},
    {"KQ7MaterialSetPassLighting", 4, "fun [KQ7_MATERIAL I I I] I", stateSetLighting, ALL3, ON, SILENT, PASS, PLAIN, 1, NIL, POSITIVE, E, NIL},
    {"KQ7MaterialGetPassLighting", 3, "fun [KQ7_MATERIAL I I] I", stateGetLighting, ALL3, ON, SILENT, PASS, PLAIN, 1, NIL, NO_FLAG, E, NIL},
    {"KQ7MaterialExport", 2, "fun [KQ7_MATERIAL P] I", materialExport, A0, ON, SILENT, NO_LOOKUP, NO_INDEX, 1, NIL, NO_FLAG, E, NIL},
    {"KQ7MaterialGetScriptPath", 1, "fun [KQ7_MATERIAL] P", materialScriptPath, A0, ON, SILENT, NO_LOOKUP, NO_INDEX, 1, NIL, NO_FLAG, NONE, NIL},
    {"KQ7MaterialSetIgnoreSlicePlane", 2, "fun [KQ7_MATERIAL I] I", materialSetIgnoreSlicePlane, A0, ON, SILENT, NO_LOOKUP, NO_INDEX, 1, NIL, POSITIVE, E, NIL},
    {"KQ7MaterialCountInScript", 1, "fun [P] I", materialCountInScript, A0, OFF, SILENT, NO_LOOKUP, NO_INDEX, 1, NIL, NO_FLAG, NONE, NIL},
    {"KQ7MaterialRewriteScript", 1, "fun [P] I", materialRewriteScript, A0, OFF, SILENT, NO_LOOKUP, NO_INDEX, 1, NIL, NO_FLAG, E, NIL},
};

// This points into TABLE, which has static storage, so the address remains valid for as long as
// the plugin is loaded. The extern declaration in the header is what makes the const pointer
// visible to other sources.
const NativeDefinition* const natKQ7Mat = TABLE.data();
// Constants and natives together: 35 + 102 = 137. The size comes from the array itself, so it
// follows the two counts in the header.
const size_t natKQ7MatCount = TABLE.size();

// The table argument is not used. One call registers constants and natives together, and the
// kernel's status is returned to the caller unchanged.
int ZELMloadMaterial(Mmachine* m, CBmachine*) {
  return ww->PKhardpak2(m, "KQ7Mat.pkg", static_cast<int32_t>(natKQ7MatCount), natKQ7Mat);
}

// The loader allocates nothing and keeps no state of its own besides the static table, so there is
// nothing to release here.
int ZELMfreeMaterial() { return 0; }

}  // namespace KQ7
