// The kit's grammars: the phrases of a Vosk grammar text turned into a JSGF grammar for the
// decoder, and IPA read as the model's phones for
// words the dictionary lacks. The recogniser (vosk_recognizer.cpp) calls them.
#pragma once

#include <set>
#include <string>
#include <vector>

namespace vosk {


struct Grammar {
  std::vector<std::vector<std::string>> phrases;  // each phrase split into its words
  bool unknown = false;                           // "[unk]" was among the phrases
};

// The text scripts see for unknown speech.
extern const char* const unknownWord;

// Reads a JSON array of phrase strings; false for anything else. Words are split at white space.
bool parseGrammar(const std::string& json, Grammar& grammar);
// The JSGF text of one of the phrases per utterance (the voice detector closes utterances at pauses); words lose the signs of JSGF's
// syntax. Needs at least one phrase.
std::string jsgfOf(const Grammar& grammar);
// The model's phones for an IPA text, each IPA sound mapped to its nearest phone in `phones`;
// sounds without a counterpart are dropped. Empty when nothing maps.
std::string phonesOfIpa(const std::string& ipa, const std::set<std::string>& phones);

}  // namespace vosk
