// A natives package's rows as its table test expects them, and the check of the package's table
// against them, row by row; the engine's package tests use it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "gtest/gtest.h"
#include "natives.h"
#include "plugin_kernel.h"

struct PackageRow {
  const char* name;
  intptr_t kind;
  const char* type;
  int value;
};

// As many rows as expected, each with the expected name, kind and type text (none for a type);
// a constant holds its value, a function is set.
inline void ExpectPackageRows(const NativeDefinition* rows, size_t count, const PackageRow* expected,
                              size_t expectedCount) {
  ASSERT_EQ(count, expectedCount);
  for (size_t i = 0; i < count; i++) {
    const NativeDefinition& row = rows[i];
    SCOPED_TRACE(std::to_string(i) + " " + expected[i].name);
    EXPECT_STREQ(row.name, expected[i].name);
    EXPECT_EQ(row.kind, expected[i].kind);
    EXPECT_STREQ(row.type, expected[i].type);
    if (expected[i].kind == NATIVE_CONSTANT) EXPECT_EQ(static_cast<int32_t>(row.value), ITOO(expected[i].value));
    if (expected[i].kind >= 0) EXPECT_NE(row.value, 0);
  }
}
