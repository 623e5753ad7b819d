// The lexer: turns NUL-terminated package text, type text or command-script text into tokens,
// skipping white space and nested comments, and reports lexical errors with their positions.
#pragma once

#include <cstddef>
#include <vector>

#include "compiler/tokens.h"

enum LexerMode { LEX_SOURCE = 0, LEX_COMMAND = 1, LEX_INDEX = 2 };

class Lexer {
 public:
  explicit Lexer(const char* text = nullptr);
  ~Lexer();
  Lexer(const Lexer&) = delete;
  Lexer& operator=(const Lexer&) = delete;

  void redirect(const char* text);
  void rewind();

  int getChar();
  void putChar(int c);
  void discardLine();
  void skipWhites();

  int advance(Token& token);
  void advance();
  Token& next();
  Token& look();

  // Appends the position report of token to the NUL-terminated text in buffer of `size` bytes.
  void getPosition(const Token& token, char* buffer, size_t size);
  void printPosition(const Token& token);

  void setTestMode(bool flag) { testMode = flag; }
  bool getTestMode() const { return testMode; }

  const char* text;
  int mode;
  int line;
  int position;
  Token lookahead;
  Token current;
  bool atEnd;
  static constexpr unsigned pushbackCapacity = 5;
  int status;

 private:
  void readToken(Token& token);
  void readIdentifier(Token& token);
  void readNumber(Token& token);
  void readString(Token& token);
  void readCharacter(Token& token);
  void readOperator(Token& token);
  void fail(int code, const char* message);
  void buildLineStarts();
  // Offset range [start, end) of the line holding `line`, end at its line feed or NUL; false if none.
  bool lineRange(int line, int* start, int* end);

  // Given-back characters, end marker included as -1 so that a 0xFF byte of the text stays a byte.
  int pushback[pushbackCapacity];
  int pushbackTop;  // number of characters held
  size_t textLength;
  std::vector<int> lineStarts;
  bool lineStartsBuilt;
  bool testMode;
};
