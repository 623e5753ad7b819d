// Preparing the text that scripts give the synthesiser: where a sentence ends, abbreviations and
// symbols rewritten for speaking, inline tags in square brackets split from the plain text. The
// speech worker calls it; its tables are built once and only read, so workers share it freely.
#pragma once

#include <cstdint>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

struct ParsedTag {
  std::string name;
  std::string value;
  int32_t position;
};

struct ParsedSegment {
  std::vector<ParsedTag> tags;
  std::string text;
};

class SpeechText {
 public:
  // The one instance, built on first use.
  static const SpeechText& get();

  // The index just past the first sentence end, or std::string::npos.
  size_t findSentenceEnd(const std::string& text) const;
  // The sentence with its stretches outside tags rewritten by preprocessText; tags stay as they are.
  std::string preprocessSentence(const std::string& sentence, const std::string& language) const;
  std::string preprocessText(const std::string& text, const std::string& language) const;
  static std::vector<ParsedSegment> parseTagsAndText(const std::string& sentence);
  static std::string sanitizeBufferForFlush(const std::string& text);
  static std::string strtrim(const std::string& text);
  static bool isInvisibleChar(unsigned char byte);

  const std::set<std::string> ABBREVIATIONS;
  const std::map<std::string, std::vector<std::pair<std::string, std::string>>> ABBR_MAP;

 private:
  SpeechText();
  struct Rewrite {
    std::regex pattern;
    std::string replacement;
  };
  bool endsWithAbbreviation(const std::string& text, size_t end) const;
  static std::string expandAbbreviations(std::string text, const std::vector<std::pair<std::string, std::string>>& table);
  static std::string rewriteBytes(const std::string& text);
  std::vector<Rewrite> leading_;
  std::vector<Rewrite> trailing_;
};
