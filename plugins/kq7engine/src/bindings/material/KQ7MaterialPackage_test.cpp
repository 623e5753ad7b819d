// The material package's table walked against the lists it keeps: the 35 constants with their
// values, then each native's name, arity and type signature, and the choices it makes on the path
// the natives share (required arguments, destroyed material, lookup, index and flag rules, errors).
#include <iterator>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "KQ7MaterialNatives.h"

namespace {

struct Constant {
  const char* name;
  int value;
};

const Constant CONSTANTS[] = {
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

// required: one letter per argument, r required, . not; gone: s silent, l "material==NULL\n", o
// the native's own line, - no material; lookup: t technique, p technique and pass, - none; index:
// c clamped, p plain, - none; flag: 1 one-rule, n non-zero, + positive, - none; errors: T, t
// (technique only), E, - none.
struct Native {
  const char* name;
  int arity;
  const char* type;
  const char* required;
  char gone, lookup, index, flag, errors;
};

const Native NATIVES[] = {
    {"KQ7MaterialCreate", 3, "fun [KQ7_SCENE S S] KQ7_MATERIAL", "rr.", '-', '-', '-', '-', '-'},
    {"KQ7MaterialDestroy", 1, "fun [KQ7_MATERIAL] I", "r", '-', '-', '-', '-', '-'},
    {"KQ7MaterialGetName", 1, "fun [KQ7_MATERIAL] S", "r", 's', '-', '-', '-', '-'},
    {"KQ7MaterialSetAmbient", 2, "fun [KQ7_MATERIAL I] I", "r.", 's', '-', '-', '-', '-'},
    {"KQ7MaterialSetAmbientByTechAndPass", 4, "fun [KQ7_MATERIAL I I I] I", "rrr.", 's', 'p', 'c', '-', 'T'},
    {"KQ7MaterialSetDiffuse", 2, "fun [KQ7_MATERIAL I] I", "r.", 'l', '-', '-', '-', '-'},
    {"KQ7MaterialSetDiffuseByTechAndPass", 4, "fun [KQ7_MATERIAL I I I] I", "rrr.", 's', 'p', 'c', '-', 'T'},
    {"KQ7MaterialGetReceiveShadows", 1, "fun [KQ7_MATERIAL] I", "r", 'l', '-', '-', '-', '-'},
    {"KQ7MaterialSetSelfIllumination", 2, "fun [KQ7_MATERIAL I] I", "r.", 'l', '-', '-', '-', '-'},
    {"KQ7MaterialSetSelfIlluminationByTechAndPass", 4, "fun [KQ7_MATERIAL I I I] I", "rrr.", 's', 'p', 'c', '-', 'T'},
    {"KQ7MaterialSetSpecular", 2, "fun [KQ7_MATERIAL I] I", "r.", 'l', '-', '-', '-', '-'},
    {"KQ7MaterialSetSpecularByTechAndPass", 4, "fun [KQ7_MATERIAL I I I] I", "rrr.", 's', 'p', 'c', '-', 'T'},
    {"KQ7MaterialSetShininess", 2, "fun [KQ7_MATERIAL F] I", "rr", 'l', '-', '-', '-', '-'},
    {"KQ7MaterialSetShininessByTechAndPass", 4, "fun [KQ7_MATERIAL I I F] I", "rrrr", 's', 'p', 'c', '-', 'T'},
    {"KQ7MaterialGetDiffuseByTechAndPass", 3, "fun [KQ7_MATERIAL I I] I", "rrr", 'l', 'p', 'c', '-', 'T'},
    {"KQ7MaterialGetAmbientByTechAndPass", 3, "fun [KQ7_MATERIAL I I] I", "rrr", 'l', 'p', 'c', '-', 'T'},
    {"KQ7MaterialGetSpecularByTechAndPass", 3, "fun [KQ7_MATERIAL I I] I", "rrr", 'l', 'p', 'c', '-', 'T'},
    {"KQ7MaterialGetShininessByTechAndPass", 3, "fun [KQ7_MATERIAL I I] F", "rrr", 'l', 'p', 'c', '-', 'T'},
    {"KQ7MaterialGetSelfIlluminationByTechAndPass", 3, "fun [KQ7_MATERIAL I I] I", "rrr", 'l', 'p', 'c', '-', 'T'},
    {"KQ7MaterialIsLighting", 2, "fun [KQ7_MATERIAL I] I", "rr", 'l', '-', '-', '1', '-'},
    {"KQ7MaterialNumberOfTechniques", 1, "fun [KQ7_MATERIAL] I", "r", 'l', '-', '-', '-', '-'},
    {"KQ7MaterialNumberOfPassesByTechnique", 2, "fun [KQ7_MATERIAL I] I", "rr", 'l', 't', 'c', '-', 'T'},
    {"KQ7MaterialNumberOfTexturesByTechniqueAndPass", 3, "fun [KQ7_MATERIAL I I] I", "rrr", 'o', 'p', 'c', '-', 'T'},
    {"KQ7MaterialTechniqueGetNameByIndex", 2, "fun [KQ7_MATERIAL I] S", "rr", 'l', 't', 'c', '-', 'T'},
    {"KQ7MaterialTechniqueGetIndexByName", 2, "fun [KQ7_MATERIAL S] I", "rr", 'l', '-', '-', '-', '-'},
    {"KQ7MaterialPassGetNameByIndex", 3, "fun [KQ7_MATERIAL I I] S", "rrr", 'l', 'p', 'c', '-', 'T'},
    {"KQ7MaterialPassGetIndexByName", 3, "fun [KQ7_MATERIAL I S] I", "rrr", 'l', 't', 'c', '-', 't'},
    {"KQ7MaterialTextureUnitGetNameByIndex", 4, "fun [KQ7_MATERIAL I I I] S", "rrrr", 'l', 'p', 'c', '-', 'T'},
    {"KQ7MaterialTextureUnitGetIndexByName", 4, "fun [KQ7_MATERIAL I I S] I", "rrrr", 'l', 'p', 'c', '-', 'T'},
    {"KQ7MaterialSetReceiveShadows", 2, "fun [KQ7_MATERIAL I] I", "rr", 'l', '-', '-', '1', '-'},
    {"KQ7MaterialSetTexture", 5, "fun [KQ7_MATERIAL KQ7_TEXTURE I I I] I", "r.rr.", 'l', 'p', 'c', '-', 'T'},
    {"KQ7MaterialGetTexture", 4, "fun [KQ7_MATERIAL I I I] KQ7_TEXTURE", "rrrr", 'l', 'p', 'c', '-', 'T'},
    {"KQ7MaterialSetTextureByType", 5, "fun [KQ7_MATERIAL KQ7_TEXTURE I I I] I", "r.rrr", 'l', 'p', 'c', '-', 'T'},
    {"KQ7MaterialRemoveTexture", 4, "fun [KQ7_MATERIAL I I I] I", "rrrr", 'l', 'p', 'c', '-', 'T'},
    {"KQ7MaterialTextureUnitGetIndexByType", 4, "fun [KQ7_MATERIAL I I I] I", "rrrr", 'l', 'p', 'c', '-', 'T'},
    {"KQ7GetSceneTexture", 3, "fun [KQ7_SCENE S S] KQ7_TEXTURE", "r.r", '-', '-', '-', '-', '-'},
    {"KQ7TextureCreate", 6, "fun [KQ7_SCENE S P S I I] KQ7_TEXTURE", "rr....", '-', '-', '-', '-', '-'},
    {"KQ7TextureDestroy", 1, "fun [KQ7_TEXTURE] I", "r", '-', '-', '-', '-', '-'},
    {"KQ7TextureGetName", 1, "fun [KQ7_TEXTURE] S", "r", '-', '-', '-', '-', '-'},
    {"KQ7TextureManagerGetMemoryUsage", 1, "fun [KQ7_SCENE] I", "r", '-', '-', '-', '-', '-'},
    {"KQ7TextureBlit", 2, "fun [KQ7_TEXTURE ObjBitmap] I", "..", '-', '-', '-', '-', '-'},
    {"KQ7TextureBlitAlpha", 2, "fun [KQ7_TEXTURE AlphaBitmap] I", "..", '-', '-', '-', '-', '-'},
    {"KQ7MaterialSetTextureUScroll", 5, "fun [KQ7_MATERIAL I I I F] I", "rrrrr", 's', 'p', 'p', '-', 'E'},
    {"KQ7MaterialGetTextureUScroll", 4, "fun [KQ7_MATERIAL I I I] F", "rrrr", 's', 'p', 'p', '-', 'E'},
    {"KQ7MaterialSetTextureVScroll", 5, "fun [KQ7_MATERIAL I I I F] I", "rrrrr", 's', 'p', 'p', '-', 'E'},
    {"KQ7MaterialGetTextureVScroll", 4, "fun [KQ7_MATERIAL I I I] F", "rrrr", 's', 'p', 'p', '-', 'E'},
    {"KQ7MaterialSetTextureUScale", 5, "fun [KQ7_MATERIAL I I I F] I", "rrrrr", 's', 'p', 'p', '-', 'E'},
    {"KQ7MaterialGetTextureUScale", 4, "fun [KQ7_MATERIAL I I I] F", "rrrr", 's', 'p', 'p', '-', 'E'},
    {"KQ7MaterialSetTextureVScale", 5, "fun [KQ7_MATERIAL I I I F] I", "rrrrr", 's', 'p', 'p', '-', 'E'},
    {"KQ7MaterialGetTextureVScale", 4, "fun [KQ7_MATERIAL I I I] F", "rrrr", 's', 'p', 'p', '-', 'E'},
    {"KQ7MaterialSetTextureRotate", 5, "fun [KQ7_MATERIAL I I I F] I", "rrrrr", 's', 'p', 'p', '-', 'E'},
    {"KQ7MaterialGetTextureRotate", 4, "fun [KQ7_MATERIAL I I I] F", "rrrr", 's', 'p', 'p', '-', 'E'},
    {"KQ7MaterialSetTextureBlendFactor", 5, "fun [KQ7_MATERIAL I I I F] I", "rrrr.", 's', 'p', 'p', '-', 'E'},
    {"KQ7MaterialGetTextureBlendFactor", 4, "fun [KQ7_MATERIAL I I I] F", "rrrr", 's', 'p', 'p', '-', 'E'},
    {"KQ7MaterialSetTextureRotateAnimation", 5, "fun [KQ7_MATERIAL I I I F] I", "rrrrr", 's', 'p', 'p', '-', 'E'},
    {"KQ7MaterialSetTextureScrollAnimation", 6, "fun [KQ7_MATERIAL I I I F F] I", "rrrrrr", 's', 'p', 'p', '-', 'E'},
    {"KQ7MaterialGetPassVertexProgramParameters", 3, "fun [KQ7_MATERIAL I I] [[S I] r1]", "rrr", 's', 'p', 'p', '-', 'E'},
    {"KQ7MaterialSetPassVertexProgramAutoParameter", 6, "fun [KQ7_MATERIAL I I S I I] I", "rrrrr.", 's', 'p', 'p', '-', 'E'},
    {"KQ7MaterialSetPassVertexProgramParameter", 5, "fun [KQ7_MATERIAL I I S S] I", "rrrrr", 's', 'p', 'p', '-', 'E'},
    {"KQ7MaterialGetPassFragmentProgramParameters", 3, "fun [KQ7_MATERIAL I I] [[S I] r1]", "rrr", 's', 'p', 'p', '-', 'E'},
    {"KQ7MaterialSetPassFragmentProgramAutoParameter", 6, "fun [KQ7_MATERIAL I I S I I] I", "rrrrr.", 's', 'p', 'p', '-', 'E'},
    {"KQ7MaterialSetPassFragmentProgramParameter", 5, "fun [KQ7_MATERIAL I I S S] I", "rrrrr", 's', 'p', 'p', '-', 'E'},
    {"KQ7MaterialSetPassAlphaRejection", 6, "fun [KQ7_MATERIAL I I I I I] I", "rrr...", 's', 'p', 'p', '1', 'E'},
    {"KQ7MaterialGetPassAlphaRejectionFunction", 3, "fun [KQ7_MATERIAL I I] I", "rrr", 's', 'p', 'p', '-', 'E'},
    {"KQ7MaterialGetPassAlphaRejectionValue", 3, "fun [KQ7_MATERIAL I I] I", "rrr", 's', 'p', 'p', '-', 'E'},
    {"KQ7MaterialGetPassAlphaToCoverage", 3, "fun [KQ7_MATERIAL I I] I", "rrr", 's', 'p', 'p', '-', 'E'},
    {"KQ7MaterialGetPassDepthCheckEnabled", 3, "fun [KQ7_MATERIAL I I] I", "rrr", 's', 'p', 'p', '-', 'E'},
    {"KQ7MaterialSetPassDepthCheckEnabled", 4, "fun [KQ7_MATERIAL I I I] I", "rrrr", 's', 'p', 'p', '1', 'E'},
    {"KQ7MaterialGetPassDepthWriteEnabled", 3, "fun [KQ7_MATERIAL I I] I", "rrr", 's', 'p', 'p', '-', 'E'},
    {"KQ7MaterialSetPassDepthWriteEnabled", 4, "fun [KQ7_MATERIAL I I I] I", "rrrr", 's', 'p', 'p', '1', 'E'},
    {"KQ7MaterialGetPassDepthFunction", 3, "fun [KQ7_MATERIAL I I] I", "rrr", 's', 'p', 'p', '-', 'E'},
    {"KQ7MaterialSetPassDepthFunction", 4, "fun [KQ7_MATERIAL I I I] I", "rrrr", 's', 'p', 'p', '-', 'E'},
    {"KQ7MaterialGetPassColourWriteEnabled", 3, "fun [KQ7_MATERIAL I I] I", "rrr", 's', 'p', 'p', '-', 'E'},
    {"KQ7MaterialSetPassColourWriteEnabled", 4, "fun [KQ7_MATERIAL I I I] I", "rrrr", 's', 'p', 'p', 'n', 'E'},
    {"KQ7MaterialGetPassSourceBlendFactor", 3, "fun [KQ7_MATERIAL I I] I", "rrr", 's', 'p', 'p', '-', 'E'},
    {"KQ7MaterialGetPassDestBlendFactor", 3, "fun [KQ7_MATERIAL I I] I", "rrr", 's', 'p', 'p', '-', 'E'},
    {"KQ7MaterialGetPassSourceBlendFactorAlpha", 3, "fun [KQ7_MATERIAL I I] I", "rrr", 's', 'p', 'p', '-', 'E'},
    {"KQ7MaterialGetPassDestBlendFactorAlpha", 3, "fun [KQ7_MATERIAL I I] I", "rrr", 's', 'p', 'p', '-', 'E'},
    {"KQ7MaterialSetPassSceneBlending", 7, "fun [KQ7_MATERIAL I I I I I I] I", "rrr....", 's', 'p', 'p', '-', 'E'},
    {"KQ7MaterialGetPassSceneBlendingOperation", 3, "fun [KQ7_MATERIAL I I] I", "rrr", 's', 'p', 'p', '-', 'E'},
    {"KQ7MaterialGetPassSceneBlendingOperationAlpha", 3, "fun [KQ7_MATERIAL I I] I", "rrr", 's', 'p', 'p', '-', 'E'},
    {"KQ7MaterialSetPassSceneBlendingOperation", 5, "fun [KQ7_MATERIAL I I I I] I", "rrr..", 's', 'p', 'p', '-', 'E'},
    {"KQ7MaterialSetPassCullingEnable", 4, "fun [KQ7_MATERIAL I I I] I", "rrr.", 's', 'p', 'p', '+', 'E'},
    {"KQ7MaterialGetPassCullingEnable", 3, "fun [KQ7_MATERIAL I I] I", "rrr", 's', 'p', 'p', '-', 'E'},
    {"KQ7MaterialSetPassUseVertexColor", 4, "fun [KQ7_MATERIAL I I I] I", "rrr.", 's', 'p', 'p', '+', 'E'},
    {"KQ7MaterialGetPassUseVertexColor", 3, "fun [KQ7_MATERIAL I I] I", "rrr", 's', 'p', 'p', '-', 'E'},
    {"KQ7MaterialAddTechnique", 1, "fun [KQ7_MATERIAL] I", "r", 's', '-', '-', '-', 'E'},
    {"KQ7MaterialRemoveTechnique", 2, "fun [KQ7_MATERIAL I] I", "rr", 's', '-', 'p', '-', 'E'},
    {"KQ7MaterialSetTechniqueSchemeName", 3, "fun [KQ7_MATERIAL I S] I", "rr.", 's', 't', 'p', '-', 'E'},
    {"KQ7MaterialAddPass", 2, "fun [KQ7_MATERIAL I] I", "rr", 's', 't', 'p', '-', 'E'},
    {"KQ7MaterialRemovePass", 3, "fun [KQ7_MATERIAL I I] I", "rrr", 's', 't', 'p', '-', 'E'},
    {"KQ7MaterialSetPassPolygonMode", 4, "fun [KQ7_MATERIAL I I I] I", "rrr.", 's', 'p', 'p', '-', 'E'},
    {"KQ7MaterialGetPassPolygonMode", 3, "fun [KQ7_MATERIAL I I] I", "rrr", 's', 'p', 'p', '-', 'E'},
    {"KQ7MaterialSetPassPointSize", 4, "fun [KQ7_MATERIAL I I F] I", "rrr.", 's', 'p', 'p', '-', 'E'},
    {"KQ7MaterialGetPassPointSize", 3, "fun [KQ7_MATERIAL I I] F", "rrr", 's', 'p', 'p', '-', 'E'},
    {"KQ7MaterialSetPassLighting", 4, "fun [KQ7_MATERIAL I I I] I", "rrr.", 's', 'p', 'p', '+', 'E'},
    {"KQ7MaterialGetPassLighting", 3, "fun [KQ7_MATERIAL I I] I", "rrr", 's', 'p', 'p', '-', 'E'},
    {"KQ7MaterialExport", 2, "fun [KQ7_MATERIAL P] I", "r.", 's', '-', '-', '-', 'E'},
    {"KQ7MaterialGetScriptPath", 1, "fun [KQ7_MATERIAL] P", "r", 's', '-', '-', '-', '-'},
    {"KQ7MaterialSetIgnoreSlicePlane", 2, "fun [KQ7_MATERIAL I] I", "r.", 's', '-', '-', '+', 'E'},
    {"KQ7MaterialCountInScript", 1, "fun [P] I", "r", '-', '-', '-', '-', '-'},
    {"KQ7MaterialRewriteScript", 1, "fun [P] I", "r", '-', '-', '-', '-', 'E'},
};

char goneOf(const KQ7::MaterialRow& row) {
  if (row.subject == KQ7::MaterialSubject::NONE) return row.goneLine ? '?' : '-';
  if (!row.goneLine) return 's';
  return std::string(row.goneLine) == "material==NULL\n" ? 'l' : 'o';
}

char lookupOf(const KQ7::MaterialRow& row) {
  switch (row.lookup) {
    case KQ7::MaterialLookup::TECHNIQUE: return 't';
    case KQ7::MaterialLookup::PASS: return 'p';
    case KQ7::MaterialLookup::NONE: break;
  }
  return '-';
}

char indexOf(const KQ7::MaterialRow& row) {
  switch (row.indexRule) {
    case KQ7::IndexRule::CLAMPED: return 'c';
    case KQ7::IndexRule::PLAIN: return 'p';
    case KQ7::IndexRule::NONE: break;
  }
  return '-';
}

char flagOf(const KQ7::MaterialRow& row) {
  switch (row.flagRule) {
    case KQ7::FlagRule::ONE: return '1';
    case KQ7::FlagRule::NON_ZERO: return 'n';
    case KQ7::FlagRule::POSITIVE: return '+';
    case KQ7::FlagRule::NONE: break;
  }
  return '-';
}

char errorsOf(const KQ7::MaterialRow& row) {
  switch (row.errors) {
    case KQ7::ErrorStyle::T: return 'T';
    case KQ7::ErrorStyle::TECHNIQUE_ONLY: return 't';
    case KQ7::ErrorStyle::E: return 'E';
    case KQ7::ErrorStyle::NONE: break;
  }
  return '-';
}

std::string requiredOf(const KQ7::MaterialRow& row) {
  std::string letters;
  for (int i = 0; i < row.arity; i++) letters += (row.required & (1u << i)) ? 'r' : '.';
  return letters;
}

TEST(MaterialPackageTableTest, TheConstantsComeFirstWithTheirValues) {
  ASSERT_EQ(KQ7::MATERIAL_CONSTANT_COUNT, std::size(CONSTANTS));
  ASSERT_EQ(KQ7::natKQ7MatCount, 137u);
  for (size_t i = 0; i < std::size(CONSTANTS); i++) {
    const NativeDefinition& row = KQ7::natKQ7Mat[i];
    SCOPED_TRACE(CONSTANTS[i].name);
    EXPECT_STREQ(row.name, CONSTANTS[i].name);
    EXPECT_EQ(row.kind, NATIVE_CONSTANT);
    EXPECT_STREQ(row.type, "I");
    EXPECT_EQ(row.value, ITOO(CONSTANTS[i].value));
  }
}

TEST(MaterialPackageTableTest, EachNativeMakesItsChoicesOnTheSharedPath) {
  ASSERT_EQ(KQ7::MATERIAL_NATIVE_COUNT, std::size(NATIVES));
  for (size_t i = 0; i < std::size(NATIVES); i++) {
    const Native& expected = NATIVES[i];
    const KQ7::MaterialRow& row = KQ7::MATERIAL_ROWS[i];
    const NativeDefinition& definition = KQ7::natKQ7Mat[KQ7::MATERIAL_CONSTANT_COUNT + i];
    SCOPED_TRACE(expected.name);
    EXPECT_STREQ(row.name, expected.name);
    EXPECT_EQ(row.arity, expected.arity);
    EXPECT_STREQ(row.type, expected.type);
    EXPECT_EQ(requiredOf(row), expected.required);
    EXPECT_EQ(goneOf(row), expected.gone);
    EXPECT_EQ(lookupOf(row), expected.lookup);
    EXPECT_EQ(indexOf(row), expected.index);
    EXPECT_EQ(flagOf(row), expected.flag);
    EXPECT_EQ(errorsOf(row), expected.errors);
    EXPECT_STREQ(definition.name, expected.name);
    EXPECT_EQ(definition.kind, expected.arity);
    EXPECT_STREQ(definition.type, expected.type);
    EXPECT_NE(definition.value, 0);
  }
}

TEST(MaterialPackageTableTest, TheTexturesCountOfADestroyedMaterialLogsItsOwnLine) {
  for (const KQ7::MaterialRow& row : KQ7::MATERIAL_ROWS) {
    if (goneOf(row) != 'o') continue;
    EXPECT_EQ(std::string(row.goneLine), std::string(row.name) + " material==NULL\n");
  }
}

// The natives that answer something else than NIL when their technique or pass is absent, or when
// the engine fails.
TEST(MaterialPackageTableTest, AbsentAndFailedAnswersDifferOnlyWhereTheNativesSaySo) {
  const std::pair<const char*, int32_t> absent[] = {
      {"KQ7MaterialNumberOfPassesByTechnique", ITOO(0)}, {"KQ7MaterialNumberOfTexturesByTechniqueAndPass", ITOO(0)},
      {"KQ7MaterialSetTechniqueSchemeName", ITOO(1)},    {"KQ7MaterialAddPass", ITOO(1)},
      {"KQ7MaterialRemovePass", ITOO(1)}};
  const std::pair<const char*, int32_t> failed[] = {{"KQ7MaterialNumberOfPassesByTechnique", ITOO(0)},
                                                    {"KQ7MaterialNumberOfTexturesByTechniqueAndPass", ITOO(0)}};
  for (const KQ7::MaterialRow& row : KQ7::MATERIAL_ROWS) {
    SCOPED_TRACE(row.name);
    int32_t expectedAbsent = NIL, expectedFailed = NIL;
    for (const auto& entry : absent) {
      if (std::string(entry.first) == row.name) expectedAbsent = entry.second;
    }
    for (const auto& entry : failed) {
      if (std::string(entry.first) == row.name) expectedFailed = entry.second;
    }
    EXPECT_EQ(row.absent, expectedAbsent);
    EXPECT_EQ(row.failed, expectedFailed);
  }
}

}  // namespace
