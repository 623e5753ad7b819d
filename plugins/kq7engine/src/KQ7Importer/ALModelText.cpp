// The strict text reading of the model checks (see ALModelText.h).
#include "ALModelText.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

namespace KQ7 {

namespace {

// Line ends are not blanks here: nextLine has already cut them off, so a word splitter working on
// one line has no need to know them.
bool isBlank(char c, std::string_view separators) {
  return c == ' ' || c == '\t' || separators.find(c) != std::string_view::npos;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Digits, then an optional point with digits, then an optional exponent: the decimal forms every
// format writes, which from_chars alone would widen with "inf", "nan" and "1." spellings of its own.
bool isDecimal(std::string_view word) {
  // The index walks the whole grammar once and the last test demands that it reached the end, so
  // "1.5x" and "0x10" fail on their leftover bytes.
  size_t i = 0;
  if (i < word.size() && (word[i] == '-' || word[i] == '+')) i++;
  size_t digits = 0;
  while (i < word.size() && isDigit(word[i])) i++, digits++;
  if (i < word.size() && word[i] == '.') {
    i++;
    while (i < word.size() && isDigit(word[i])) i++, digits++;
  }
  // Digits on both sides of the point are counted together, so "5." and ".5" pass while ".", "-"
  // and the empty word fail.
  if (digits == 0) return false;
  if (i < word.size() && (word[i] == 'e' || word[i] == 'E')) {
    i++;
    if (i < word.size() && (word[i] == '-' || word[i] == '+')) i++;
    size_t exponent = 0;
    while (i < word.size() && isDigit(word[i])) i++, exponent++;
    // An exponent mark needs at least one digit after it: "1e5" passes, "1e" and "1e+" do not.
    if (exponent == 0) return false;
  }
  return i == word.size();
}

}  // namespace

bool ALModelText::nextLine(std::string_view& line) {
  if (mRest.empty()) return false;
  // The search stops at whichever line end comes first. An empty line still returns true with an
  // empty view, while a final line end adds no extra line after it.
  const size_t end = mRest.find_first_of("\r\n");
  line = mRest.substr(0, end);
  mLine++;
  if (end == std::string_view::npos) {
    mRest = std::string_view();
  } else {
    // CR LF must go as one end or the line count would run double. For "a\r\nb", end is 1 and
    // three bytes are removed, leaving "b"; a lone CR or LF takes just one.
    const bool pair = mRest[end] == '\r' && end + 1 < mRest.size() && mRest[end + 1] == '\n';
    mRest.remove_prefix(end + (pair ? 2 : 1));
  }
  return true;
}

// Separators count as blanks, so runs of them collapse: "1,,2" with "," gives "1", then "2". On
// false `word` keeps its old content.
bool ALModelText::nextWord(std::string_view& rest, std::string_view& word, std::string_view separators) {
  size_t start = 0;
  while (start < rest.size() && isBlank(rest[start], separators)) start++;
  if (start == rest.size()) {
    rest = std::string_view();
    return false;
  }
  size_t end = start;
  while (end < rest.size() && !isBlank(rest[end], separators)) end++;
  word = rest.substr(start, end - start);
  rest.remove_prefix(end);
  return true;
}

bool ALModelText::toInt(std::string_view word, int64_t& value) {
  // from_chars reads a minus but no plus, so one leading plus is dropped first; an empty word or a
  // lone "+" then fails.
  if (!word.empty() && word[0] == '+') word.remove_prefix(1);
  if (word.empty() || word[0] == '+') return false;
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
  // Both tests are needed: the error covers overflow, the end covers "12abc", where from_chars
  // stops after 12. In that second case `value` has already been written, so callers must not use
  // it after false.
  return error == std::errc() && end == word.data() + word.size();
}

bool ALModelText::toFloat(std::string_view word, double& value) {
  if (!isDecimal(word)) return false;
  // Reading word[0] is valid because isDecimal has refused the empty word.
  if (word[0] == '+') word.remove_prefix(1);
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
  return error == std::errc() && end == word.data() + word.size() && isModelNumber(value);
}

bool ALModelText::toFloatOrComma(std::string_view word, double& value) {
  const size_t comma = word.find(',');
  if (comma == std::string_view::npos) return toFloat(word, value);
  // Just one comma and no point may appear, so "1,234.5" and "1,2,3" are refused rather than
  // guessed at. The length limit bounds the copy made below.
  if (word.find_first_of(",.", comma + 1) != std::string_view::npos || word.find('.') != std::string_view::npos || word.size() > 64)
    return false;
  // The view refers to the caller's text, which must not change, so the comma is replaced in a
  // copy: "1,5" is read as "1.5".
  std::string pointed(word);
  pointed[comma] = '.';
  return toFloat(pointed, value);
}

// A comparison with NaN is false and an infinity exceeds the limit, so this one test refuses both.
bool ALModelText::isModelNumber(double value) { return std::fabs(value) <= MAX_NUMBER; }

bool ALModelText::nextInt(std::string_view& rest, int64_t& value, std::string_view separators) {
  std::string_view word;
  // The word is taken from `rest` even when it turns out not to be a number, so a caller cannot
  // retry it as something else.
  return nextWord(rest, word, separators) && toInt(word, value);
}

bool ALModelText::nextFloat(std::string_view& rest, double& value, std::string_view separators) {
  std::string_view word;
  return nextWord(rest, word, separators) && toFloat(word, value);
}

// `rest` is a copy, so the caller's position does not move. The closing blank test knows no
// separators: with "," and a count of 2, "1,2" passes and "1,2," does not.
bool ALModelText::onlyFloats(std::string_view rest, unsigned int count, std::string_view separators) {
  double value;
  for (unsigned int i = 0; i < count; i++)
    if (!nextFloat(rest, value, separators)) return false;
  return blank(rest);
}

bool ALModelText::blank(std::string_view rest) {
  std::string_view word;
  return !nextWord(rest, word);
}

bool ALModelText::hasNul(std::string_view text) { return text.find('\0') != std::string_view::npos; }

bool ALModelText::sameWord(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); i++) {
    char x = a[i], y = b[i];
    // Folding by hand touches just A to Z, so the result does not depend on the locale and bytes
    // of UTF-8 sequences must match exactly.
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

}  // namespace KQ7
