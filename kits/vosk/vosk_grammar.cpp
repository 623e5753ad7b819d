// Vosk grammar texts made JSGF for pocketsphinx, and eSpeak's IPA mapped onto the acoustic model's
// phone set; the recogniser calls these when a script's word list becomes its grammar.
#include "vosk_grammar.h"

#include <nlohmann/json.hpp>
#include <cstring>
#include <sstream>

namespace vosk {

const char* const unknownWord = "[unk]";

namespace {

// IPA sounds (longest first where one is a prefix of another) and the US English phones that come
// nearest; the decoder's model is an en-us one, so other languages' sounds fold onto these.
const struct {
  const char* ipa;
  const char* phone;
} ipaPhones[] = {
    {"aɪ", "AY"}, {"aʊ", "AW"}, {"eɪ", "EY"}, {"oʊ", "OW"}, {"əʊ", "OW"}, {"ɔɪ", "OY"}, {"tʃ", "CH"},
    {"dʒ", "JH"}, {"ɑː", "AA"}, {"ɜː", "ER"}, {"ɔː", "AO"}, {"iː", "IY"}, {"uː", "UW"}, {"ɚ", "ER"},
    {"ɝ", "ER"},  {"ɑ", "AA"},  {"a", "AA"},  {"æ", "AE"},  {"ʌ", "AH"},  {"ə", "AH"},  {"ɐ", "AH"},
    {"ɔ", "AO"},  {"o", "OW"},  {"ɛ", "EH"},  {"e", "EY"},  {"ɪ", "IH"},  {"i", "IY"},  {"y", "UW"},
    {"ʊ", "UH"},  {"u", "UW"},  {"ø", "ER"},  {"œ", "ER"},  {"b", "B"},   {"d", "D"},   {"ð", "DH"},
    {"f", "F"},   {"ɡ", "G"},   {"g", "G"},   {"h", "HH"},  {"x", "HH"},  {"j", "Y"},   {"k", "K"},
    {"l", "L"},   {"ɫ", "L"},   {"m", "M"},   {"n", "N"},   {"ɲ", "N"},   {"ŋ", "NG"},  {"p", "P"},
    {"ɹ", "R"},   {"r", "R"},   {"ʁ", "R"},   {"ɾ", "D"},   {"s", "S"},   {"ʃ", "SH"},  {"t", "T"},
    {"θ", "TH"},  {"v", "V"},   {"w", "W"},   {"ɥ", "W"},   {"z", "Z"},   {"ʒ", "ZH"},
};

size_t utf8Length(unsigned char lead) { return lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1; }

// A word as a JSGF token: the decoder keeps quotes as part of a token, so the signs of JSGF's
// syntax are left out instead.
std::string token(const std::string& word) {
  std::string out;
  for (char c : word)
    if (!std::strchr("\"\\;=|*+<>()[]{}/", c)) out += c;
  return out;
}

}  // namespace

bool parseGrammar(const std::string& json, Grammar& grammar) {
  nlohmann::json parsed = nlohmann::json::parse(json, nullptr, false);
  if (!parsed.is_array()) return false;
  Grammar read;
  for (const auto& item : parsed) {
    if (!item.is_string()) return false;
    std::istringstream words(item.get<std::string>());
    std::vector<std::string> phrase;
    for (std::string word; words >> word;) {
      if (word == unknownWord)
        read.unknown = true;
      else
        phrase.push_back(word);
    }
    if (!phrase.empty()) read.phrases.push_back(phrase);
  }
  grammar = read;
  return true;
}

std::string jsgfOf(const Grammar& grammar) {
  std::string text = "#JSGF V1.0;\ngrammar zelm;\npublic <utterance> = <phrase>;\n<phrase> = ";
  for (size_t i = 0; i < grammar.phrases.size(); ++i) {
    text += i ? " | (" : "(";
    for (const auto& word : grammar.phrases[i]) text += " " + token(word);
    text += " )";
  }
  return text + ";\n";
}

std::string phonesOfIpa(const std::string& ipa, const std::set<std::string>& phones) {
  std::string out;
  for (size_t at = 0; at < ipa.size();) {
    bool matched = false;
    for (const auto& row : ipaPhones) {
      size_t n = std::char_traits<char>::length(row.ipa);
      if (ipa.compare(at, n, row.ipa) == 0) {
        if (phones.count(row.phone)) out += std::string(out.empty() ? "" : " ") + row.phone;
        at += n;
        matched = true;
        break;
      }
    }
    if (!matched) at += utf8Length(static_cast<unsigned char>(ipa[at]));
  }
  return out;
}

}  // namespace vosk
