// The material package's table checked against the fingerprint of its rows (the 35 constants with
// their values, then each native's name, arity, type signature and the choices it makes on the
// path the natives share: required arguments, destroyed material, lookup, index and flag rules,
// errors), the registered rows against the natives' rows, and the rules beyond that list.
#include <cstdint>
#include <set>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "KQ7MaterialNatives.h"
#include "package_rows.h"

namespace {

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

// One line per row. A constant: name, kind, type and value. A native: name, arity, type, then one
// letter per argument for required (r) or not (.), and its choices: gone (s silent, l
// "material==NULL\n", o the native's own line, - no material), lookup (t technique, p technique
// and pass), index (c clamped, p plain), flag (1 one-rule, n non-zero, + positive), errors (T, t
// technique only, E), each - for none.
std::string rowLines() {
  std::string lines;
  for (size_t i = 0; i < KQ7::MATERIAL_CONSTANT_COUNT; i++) {
    lines += PackageRowLine(KQ7::natKQ7Mat[i]) + "\n";
  }
  for (const KQ7::MaterialRow& row : KQ7::MATERIAL_ROWS) {
    lines += std::string(row.name) + "|" + std::to_string(row.arity) + "|" + row.type + "|" + requiredOf(row) + "|" +
             goneOf(row) + lookupOf(row) + indexOf(row) + flagOf(row) + errorsOf(row) + "\n";
  }
  return lines;
}

TEST(MaterialPackageTableTest, TheRowsHoldTheirFingerprint) {
  ASSERT_EQ(KQ7::MATERIAL_CONSTANT_COUNT, 35u);
  ASSERT_EQ(KQ7::MATERIAL_NATIVE_COUNT, 102u);
  ASSERT_EQ(KQ7::natKQ7MatCount, 137u);
  EXPECT_TRUE(RowsHoldFingerprint(rowLines(), 0x77e0a9c191438883ull));
}

// The kernel registers the constants, then the natives in the order of their rows, each once.
TEST(MaterialPackageTableTest, TheRegisteredRowsAreTheConstantsThenTheNativesRows) {
  std::set<std::string> names;
  for (size_t i = 0; i < KQ7::natKQ7MatCount; i++) {
    const NativeDefinition& definition = KQ7::natKQ7Mat[i];
    SCOPED_TRACE(definition.name);
    EXPECT_TRUE(names.insert(definition.name).second) << "registered twice";
    if (i < KQ7::MATERIAL_CONSTANT_COUNT) {
      EXPECT_EQ(definition.kind, NATIVE_CONSTANT);
      EXPECT_STREQ(definition.type, "I");
      continue;
    }
    const KQ7::MaterialRow& row = KQ7::MATERIAL_ROWS[i - KQ7::MATERIAL_CONSTANT_COUNT];
    EXPECT_STREQ(definition.name, row.name);
    EXPECT_EQ(definition.kind, row.arity);
    EXPECT_STREQ(definition.type, row.type);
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
