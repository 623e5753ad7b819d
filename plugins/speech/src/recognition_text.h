// The recogniser's texts: the grammar text of a word list, the kit's result documents read, and
// recognised UTF-8 folded to the scripts' Latin-1. Recognition's worker calls them.
#pragma once

#include <string>
#include <vector>

// The JSON array of the words, lower-cased and as UTF-8, with "[unk]" after them; "[]" for none.
std::string grammarText(const std::vector<std::string>& words);
// "[unk]" taken out wherever it stands, then white space stripped from both ends.
std::string cleanedText(std::string text);
std::string from_utf8(const std::string& text);
// The string under `key` of a JSON object text; empty for anything else.
std::string getValueFromJson(const std::string& json, const std::string& key);
// The "conf" number of the first element of "result" in a JSON object text; 0 for anything else.
float getFirstWordConfidence(const std::string& json);
