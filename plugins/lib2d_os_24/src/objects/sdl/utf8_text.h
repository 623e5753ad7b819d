// Texts between scripts and SDL: the first character of SDL's UTF-8 text input, and script texts
// (UTF-8 or Latin-1 bytes) made UTF-8 for SDL's titles. The window code and the dialogs call them.
#pragma once

#include <cstdint>
#include <string>

// The code point of the first UTF-8 character of the text; 0xFFFFFFFF for an empty text, a
// malformed first character or a missing continuation byte. Overlong forms are read as they come.
uint32_t utf8ToCodepoint(const char* text);
// The bytes unchanged when they are valid UTF-8; otherwise read as Latin-1 and made UTF-8.
std::string textForSdl(const std::string& bytes);
