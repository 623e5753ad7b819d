// UTF-8 and Latin-1 for the synthesiser: scripts hand over single-byte Latin-1 strings, while the
// text preparation and the voice kit read UTF-8. Called by the text preparation and by Speech.
#pragma once

#include <cstddef>
#include <string>

// The byte length of the well-formed UTF-8 sequence at `at`, or 0 when none starts there.
size_t utf8SequenceLength(const std::string& text, size_t at);
bool isValidUtf8(const std::string& text);
std::string latin1ToUtf8(const std::string& text);
// Characters beyond Latin-1 become "?"; a malformed byte is kept as it is.
std::string utf8ToLatin1(const std::string& text);
