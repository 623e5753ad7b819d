// Tokens of package text, type texts and command scripts: the kinds the lexer delivers and the
// token record the readers of both compiler passes compare against keyword and operator texts.
#pragma once

enum TokenKind {
  TK_NONE = 0,
  TK_END = 1,
  TK_INTEGER = 2,
  TK_FLOAT = 3,
  TK_IDENT = 4,
  TK_STRING = 5,
  TK_CHAR = 6,
  TK_LINE_END = 65,
};

// The longest token text: a string literal of 32768 characters.
constexpr int TOKEN_TEXT_SIZE = 32769;

struct Token {
  int kind = 0;
  char* text;
  int length = 0;
  int line = 0;
  int position = 0;
  int endLine = 0;
  int endPosition = 0;

  Token();
  Token(const Token& other);
  Token& operator=(const Token& other);
  ~Token();

  void nullify();
  // Keeps the text NUL-terminated; a character past the buffer is dropped rather than written.
  void append(int c);
};

// Operator texts and their kinds, longest operators included; the lexer matches against this table.
struct OperatorRow {
  const char* text;
  int kind;
};
extern const OperatorRow LEX_OPERATORS[];
extern const int LEX_OPERATOR_COUNT;
