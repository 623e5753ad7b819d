// A look at a font file before libharu reads it: libharu trusts the table directory of a TrueType
// file and the numbers of its tables, reading past its buffers, dividing by zero or overrunning its
// arrays when they lie. Called by SPdfDoc before it loads a font.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

enum class FontCheck { Sound, NotTrueType, Damaged };

// Sound when the file is a TrueType font, or a collection whose first font is one, whose tables
// libharu reads lie inside the file and hold numbers it can use; `reason` says what a damaged one
// lacks. A file that can't be read is NotTrueType.
FontCheck checkTrueTypeFile(const std::string& path, std::string& reason);
FontCheck checkTrueTypeBytes(const uint8_t* bytes, size_t size, std::string& reason);
