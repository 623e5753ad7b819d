// A look at a font file before libharu reads it: libharu trusts the table directory of a TrueType
// file and reads past its buffers when the directory is cut short or points outside the file.
#pragma once

#include <string>

// True when the file is a TrueType font, or a collection whose first font is one, and every table
// of that font's directory lies inside the file.
bool trueTypeDirectoryValid(const std::string& path);
