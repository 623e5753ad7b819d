// A natives package's rows as its table test checks them: row by row against a list of them, or as
// one text line a row, whose text holds the fingerprint the rows were reviewed with; the engine's
// package tests use it.
#pragma once

#include <cinttypes>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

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
    if (expected[i].kind == NATIVE_CONSTANT) {
      EXPECT_EQ(static_cast<int32_t>(row.value), ITOO(expected[i].value));
    }
    if (expected[i].kind >= 0) {
      EXPECT_NE(row.value, 0);
    }
  }
}

// FNV-1a, 64 bits.
inline uint64_t RowsFingerprint(const std::string& lines) {
  uint64_t h = 0xcbf29ce484222325ull;
  for (unsigned char c : lines) h = (h ^ c) * 0x100000001b3ull;
  return h;
}

// A row as its package's line shows it, without the line's end: name, kind and type text (empty
// for a type), then a constant's value as scripts read it or, for a function, whether its entry is
// set (f) or not (0). A package's test may add its own fields behind it.
inline std::string PackageRowLine(const NativeDefinition& row) {
  std::string line = std::string(row.name) + "|" + std::to_string(row.kind) + "|" + (row.type ? row.type : "");
  if (row.kind == NATIVE_CONSTANT) line += "|" + std::to_string(OTOI(static_cast<int32_t>(row.value)));
  if (row.kind >= 0) line += row.value ? "|f" : "|0";
  return line;
}

// The lines of a whole table, one a row.
inline std::string PackageRowLines(const NativeDefinition* rows, size_t count) {
  std::string lines;
  for (size_t i = 0; i < count; i++) lines += PackageRowLine(rows[i]) + "\n";
  return lines;
}

// Whether the lines hold the fingerprint their list was reviewed with; if not, they are shown with
// the one they hold, so that the change can be read off them and, once meant, taken over.
inline ::testing::AssertionResult RowsHoldFingerprint(const std::string& lines, uint64_t expected) {
  const uint64_t actual = RowsFingerprint(lines);
  if (actual == expected) return ::testing::AssertionSuccess();
  char held[80];
  std::snprintf(held, sizeof held, "0x%016" PRIx64 "ull, not 0x%016" PRIx64 "ull", actual, expected);
  return ::testing::AssertionFailure() << "the rows differ from their list; they hold " << held << " and read:\n"
                                       << lines;
}
