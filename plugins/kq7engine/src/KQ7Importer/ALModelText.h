// Strict reading of the text model formats for their checks (KQ7::ALModelText): lines, blank
// separated words and numbers. A check accepts only what these read, so that what it counts is
// what Assimp's looser readers find.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace KQ7 {

class ALModelText {
 public:
  explicit ALModelText(std::string_view text) : mRest(text) {}

  // The next line without its end (LF, CR LF or a lone CR, as Assimp's readers end lines); false
  // at the end of the text.
  bool nextLine(std::string_view& line);
  // The number of the line nextLine gave last, from 1.
  uint64_t lineNumber() const { return mLine; }
  bool atEnd() const { return mRest.empty(); }

  // The next word of `rest` (runs of bytes other than blanks, tabs and the separators), taken from
  // it; false when only blanks remain.
  static bool nextWord(std::string_view& rest, std::string_view& word, std::string_view separators = "");
  // Whole words only: an optional sign then digits, within the type's range.
  static bool toInt(std::string_view word, int64_t& value);
  // A decimal number (an optional sign, digits with an optional point, an optional exponent) that
  // is a model number; no "nan", no "inf", no hexadecimal.
  static bool toFloat(std::string_view word, double& value);
  // The same, a comma standing for the point (as Assimp's number reader takes it).
  static bool toFloatOrComma(std::string_view word, double& value);
  // Finite and at most MAX_NUMBER away from 0: Assimp's steps sort vertices by distances whose
  // squares must stay finite in single precision, and a NaN breaks the sort's order.
  static bool isModelNumber(double value);
  static constexpr double MAX_NUMBER = 1e18;
  // The next word as a number; false when there is none or it is not one.
  static bool nextInt(std::string_view& rest, int64_t& value, std::string_view separators = "");
  static bool nextFloat(std::string_view& rest, double& value, std::string_view separators = "");
  // Exactly `count` numbers follow and nothing else.
  static bool onlyFloats(std::string_view rest, unsigned int count, std::string_view separators = "");
  // Nothing but blanks is left.
  static bool blank(std::string_view rest);
  // The text holds a NUL byte (no text format has one; Assimp's readers stop at it).
  static bool hasNul(std::string_view text);
  static bool startsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
  }
  // ASCII letters compared without case.
  static bool sameWord(std::string_view a, std::string_view b);
  // The word is one of the names.
  template <size_t N>
  static bool among(std::string_view word, const char* const (&names)[N]) {
    for (const char* name : names)
      if (word == name) return true;
    return false;
  }

 private:
  std::string_view mRest;
  uint64_t mLine = 0;
};

}  // namespace KQ7
