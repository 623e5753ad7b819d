// The words of the token-based text model formats for their checks (KQ7::ALModelTokens): runs of
// bytes between blanks and line ends, bytes that stand alone (braces, parentheses, separators),
// quoted strings whole, comments skipped, each with the number of its line.
#pragma once

#include <cstdint>
#include <string_view>

namespace KQ7 {

class ALModelTokens {
 public:
  // `singles` are bytes that make a token of their own; `quoted`: a '"' starts a string that runs
  // to the next '"' on its line; `comment` and `otherComment` start a comment running to the
  // line's end.
  ALModelTokens(std::string_view text, std::string_view singles, bool quoted, std::string_view comment,
                std::string_view otherComment = "")
      : mRest(text), mSingles(singles), mQuoted(quoted), mComment(comment), mOtherComment(otherComment) {}

  // The next token; false at the end, or when a string does not end on its line (broken()).
  bool next(std::string_view& token);
  bool peek(std::string_view& token);
  // The line of the token next gave last, from 1.
  uint64_t line() const { return mTokenLine; }
  bool broken() const { return mBroken; }
  // The next token is exactly `expected`.
  bool expect(std::string_view expected);
  bool nextInt(int64_t& value);
  bool nextFloat(double& value);
  // The bytes from the next one to the line's end, taken as they are (AC3D's data blocks).
  std::string_view rest() const { return mRest; }
  void skipBytes(size_t count);

 private:
  std::string_view mRest;
  std::string_view mSingles;
  bool mQuoted;
  std::string_view mComment, mOtherComment;
  uint64_t mLine = 1, mTokenLine = 0;
  bool mBroken = false;
};

}  // namespace KQ7
