// The token record and the operator table that the lexer and the readers share.
#include "compiler/tokens.h"

#include <cstring>

// Gives each token its own text buffer of fixed size, and holds the operator table. Copying and
// assigning duplicate the characters, never the pointer, so each destructor frees only its own
// buffer. The lexer can reuse a token by calling nullify and then append for each character.
Token::Token() : text(new char[TOKEN_TEXT_SIZE]) { text[0] = 0; }

Token::Token(const Token& other)
    : kind(other.kind),
      text(new char[TOKEN_TEXT_SIZE]),
      length(other.length),
      line(other.line),
      position(other.position),
      endLine(other.endLine),
      endPosition(other.endPosition) {
  std::memcpy(text, other.text, TOKEN_TEXT_SIZE);
}

Token& Token::operator=(const Token& other) {
  // memcpy must not be given overlapping buffers, which self-assignment would do.
  if (this == &other) return *this;
  kind = other.kind;
  std::memcpy(text, other.text, TOKEN_TEXT_SIZE);
  length = other.length;
  line = other.line;
  position = other.position;
  endLine = other.endLine;
  endPosition = other.endPosition;
  return *this;
}

Token::~Token() { delete[] text; }

void Token::nullify() {
  kind = 0;
  text[0] = 0;
  length = 0;
  line = position = endLine = endPosition = 0;
}

void Token::append(int c) {
  // The last index is kept for the NUL: at length 32767 one more character fits, at 32768 it is
  // dropped.
  if (length >= TOKEN_TEXT_SIZE - 1) return;
  text[length++] = static_cast<char>(c);
  text[length] = 0;
}

// Kinds 7 to 63 lie between TK_CHAR and TK_LINE_END. Rows are not ordered by length: "<" precedes
// "<=", so the first row that matches need not be the longest.
const OperatorRow LEX_OPERATORS[] = {
    {".", 7},    {"==", 8},   {"!=", 9},   {"+", 10},   {"-", 11},   {"*", 12},   {"/", 13},
    {"^^", 14},  {"~", 15},   {"&", 16},   {"|", 17},   {"^", 18},   {"<<", 19},  {">>", 20},
    {"<", 21},   {"<=", 22},  {">", 23},   {">=", 24},  {"=", 25},   {"+.", 26},  {"-.", 27},
    {"*.", 28},  {"/.", 29},  {"=.", 30},  {"!=.", 31}, {"<.", 32},  {"<=.", 33}, {">.", 34},
    {">=.", 35}, {"!", 36},   {"&&", 37},  {"||", 38},  {"::", 39},  {"@", 40},   {";", 41},
    {"->", 42},  {"<-", 43},  {",", 44},   {"(", 45},   {")", 46},   {"{", 47},   {"}", 48},
    {"[", 49},   {"]", 50},   {";;", 51},  {":", 52},   {"++", 53},  {"--", 54},  {"**", 55},
    {"+=", 56},  {"+=.", 57}, {"-=", 58},  {"-=.", 59}, {"*=", 60},  {"*=.", 61}, {"/=", 62},
    {"/=.", 63},
};
// Computed here because the header declares the array without a size.
const int LEX_OPERATOR_COUNT = sizeof LEX_OPERATORS / sizeof LEX_OPERATORS[0];
