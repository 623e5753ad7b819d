// The token reader of the text model checks (see ALModelTokens.h).
#include "ALModelTokens.h"

#include "ALModelText.h"

namespace KQ7 {

bool ALModelTokens::next(std::string_view& token) {
  // Blanks and comments can alternate, so the loop repeats until neither is in front.
  for (;;) {
    while (!mRest.empty() && (mRest[0] == ' ' || mRest[0] == '\t' || mRest[0] == '\r' || mRest[0] == '\n')) {
      // The CR of a CR LF pair is not counted, since its LF is counted on the next round; a lone
      // CR counts itself.
      if (mRest[0] == '\n' || (mRest[0] == '\r' && (mRest.size() < 2 || mRest[1] != '\n'))) mLine++;
      mRest.remove_prefix(1);
    }
    if (mRest.empty()) return false;
    const auto startsComment = [this](std::string_view start) {
      // Without the emptiness test an unused marker would match every position, and the whole text
      // would be skipped as comments.
      return !start.empty() && mRest.substr(0, start.size()) == start;
    };
    if (!startsComment(mComment) && !startsComment(mOtherComment)) break;
    const size_t end = mRest.find_first_of("\r\n");
    // The line end stays in place so that the next round counts it.
    mRest.remove_prefix(end == std::string_view::npos ? mRest.size() : end);
  }
  mTokenLine = mLine;
  size_t length = 1;
  if (mQuoted && mRest[0] == '"') {
    // The token keeps both quotes: for "a b" in quotes, close is 4 and the length 5. Meeting a
    // line end first breaks the string, and as nothing is consumed, later calls fail at the same
    // place.
    const size_t close = mRest.find_first_of("\"\r\n", 1);
    if (close == std::string_view::npos || mRest[close] != '"') {
      mBroken = true;
      return false;
    }
    length = close + 1;
  } else if (mSingles.find(mRest[0]) == std::string_view::npos) {
    // A word also ends before a single byte or an opening quote, without a blank between: with "{"
    // as a single, a{ gives "a", then "{".
    while (length < mRest.size() && mRest[length] != ' ' && mRest[length] != '\t' && mRest[length] != '\r' &&
           mRest[length] != '\n' && mSingles.find(mRest[length]) == std::string_view::npos &&
           !(mQuoted && mRest[length] == '"'))
      length++;
  }
  token = mRest.substr(0, length);
  mRest.remove_prefix(length);
  return true;
}

bool ALModelTokens::peek(std::string_view& token) {
  // Working on a copy leaves position, line number and broken() of this reader untouched, even
  // when the peeked token is a broken string.
  ALModelTokens copy = *this;
  return copy.next(token);
}

bool ALModelTokens::expect(std::string_view expected) {
  std::string_view token;
  // The token is consumed even when it differs; use peek first where another token is acceptable.
  return next(token) && token == expected;
}

bool ALModelTokens::nextInt(int64_t& value) {
  std::string_view token;
  return next(token) && ALModelText::toInt(token, value);
}

bool ALModelTokens::nextFloat(double& value) {
  std::string_view token;
  return next(token) && ALModelText::toFloat(token, value);
}

// Skips raw bytes, so quotes and comment markers among them have no effect. The count is cut to
// what is left, and line feeds are counted to keep later line numbers in step.
void ALModelTokens::skipBytes(size_t count) {
  if (count > mRest.size()) count = mRest.size();
  for (size_t i = 0; i < count; i++)
    if (mRest[i] == '\n') mLine++;
  mRest.remove_prefix(count);
}

}  // namespace KQ7
