// The lexer's character reader, white-space and comment skipping, token readers and position
// reports; the compile context, the type reader and command scripts drive it.
#include "compiler/lexer.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

#include "compiler/numbers.h"
#include "log.h"

// An identifier may have exactly 127 characters. The limit is tested before a character is added,
// so the 128th fails.
static constexpr int IDENTIFIER_MAX = 127;
// The longest number has 126 counted characters: the 127th brings the budget to 0, which already
// fails.
static constexpr int NUMBER_BUDGET = 127;
// The count starts at 1 for the opening quote and leaves out the closing one, so 32766 plain
// characters fit. An escape such as \n costs two.
static constexpr int STRING_MAX = 32767;
static constexpr int LINE_STARTS_STEP = 500;

Lexer::Lexer(const char* source)
    : text(nullptr),
      mode(LEX_SOURCE),
      line(0),
      position(0),
      atEnd(false),
      status(0),
      pushback{},
      pushbackTop(0),
      textLength(0),
      lineStartsBuilt(false),
      testMode(false) {
  redirect(source);
}

Lexer::~Lexer() = default;

// Keeps the pointer and makes no copy, so the text must stay alive and unchanged while the lexer
// reads it. A null source has length 0 and reads as an empty text. Position, line and tokens are
// not touched here; rewind resets those.
void Lexer::redirect(const char* source) {
  text = source;
  textLength = source ? std::strlen(source) : 0;
}

void Lexer::rewind() {
  mode = LEX_SOURCE;
  line = 0;
  position = 0;
  atEnd = false;
  status = 0;
  lookahead.nullify();
  current.nullify();
  pushbackTop = 0;
}

int Lexer::getChar() {
  int c;
  if (pushbackTop > 0) {
    c = pushback[--pushbackTop];
    // putChar clears atEnd when it takes back an end mark, so reading the mark again has to set it
    // again.
    if (c < 0) atEnd = true;
  } else if (position >= 0 && static_cast<size_t>(position) < textLength) {
    // Without the cast a byte of 255 could become -1 where char is signed, and would be taken for
    // the end of the text.
    c = static_cast<unsigned char>(text[position]);
  } else {
    // Reading on past the NUL never touches memory after it.
    c = -1;
    atEnd = true;
  }
  position++;
  if (c == '\n') line++;
  return c;
}

// Undoes getChar, including its position and line counts, for a real character. The characters
// come back last in, first out, so several of them must be put back in the reverse of the order in
// which they were read.
void Lexer::putChar(int c) {
  if (pushbackTop >= static_cast<int>(pushbackCapacity)) return;
  if (c < 0) {
    pushback[pushbackTop++] = -1;
    atEnd = false;
    return;
  }
  pushback[pushbackTop++] = c;
  position--;
  if (c == '\n') line--;
}

// Recovers from an error: the rest of the line is consumed with its line feed, and both the status
// and the tokens already read are dropped, so reading goes on at the next line.
void Lexer::discardLine() {
  int c;
  do c = getChar();
  while (c != '\n' && c != -1);
  status = 0;
  lookahead.nullify();
  current.nullify();
}

// The code stays in status and stops advance() and look() until discardLine or rewind clears it.
void Lexer::fail(int code, const char* message) {
  status = code;
  MMechostr(2, "%s", message);
}

void Lexer::skipWhites() {
  for (;;) {
    int c = getChar();
    if (c == '/') {
      int d = getChar();
      if (d == '*') {
        int depth = 1;
        while (depth > 0) {
          int e = getChar();
          if (e == -1) {
            atEnd = true;
            fail(-5, "(!) '*/' expected before end of input\n");
            return;
          }
          if (e != '/' && e != '*') continue;
          int f = getChar();
          if (e == '/' && f == '*') depth++;
          else if (e == '*' && f == '/') depth--;
          else putChar(f);
        }
        continue;
      }
      if (d == '/') {
        int e;
        do e = getChar();
        while (e != '\n' && e != -1);
        // The line feed goes back because it is a token of its own in command mode. In source mode
        // the next round skips it as white space.
        putChar(e);
        continue;
      }
      // A slash that opens no comment belongs to an operator. The later character goes back first,
      // so that the slash is read before it again.
      putChar(d);
      putChar(c);
      return;
    }
    if (c == '\n' && mode == LEX_COMMAND) {
      putChar(c);
      return;
    }
    // The test for c >= 0 keeps the end mark away from isspace and leaves it to the next
    // condition.
    if (c >= 0 && std::isspace(c)) continue;
    if (c > 32 || c == -1) {
      putChar(c);
      return;
    }
    // Other control characters are reported and dropped without setting status, so reading goes
    // on.
    MMechostr(4, "(!) Illegal character '\\%02x' in input ignored\n", c);
  }
}

// Reads straight from the text and does not look at lookahead. A token that look() holds stays
// there, and this call returns the one after it.
int Lexer::advance(Token& token) {
  skipWhites();
  if (status != 0) return status;
  readToken(token);
  return status;
}

void Lexer::advance() {
  if (status != 0) return;
  if (lookahead.kind != TK_NONE) {
    // A token that look() has read already must be handed out before more text is read, or it
    // would be lost.
    current = lookahead;
    lookahead.nullify();
    return;
  }
  skipWhites();
  if (status == 0) readToken(current);
}

Token& Lexer::next() {
  advance();
  return current;
}

Token& Lexer::look() {
  // TK_NONE means that the slot is empty. Repeated calls therefore return the same token and read
  // no further until advance() takes it.
  if (lookahead.kind == TK_NONE && status == 0) {
    skipWhites();
    if (status == 0) readToken(lookahead);
  }
  return lookahead;
}

// Expects white space and comments to be skipped already. The first character picks the reader and
// is put back, so that the reader sees the whole token.
void Lexer::readToken(Token& token) {
  token.nullify();
  token.line = line;
  token.position = position;
  int c = getChar();
  if (c == -1) {
    token.kind = TK_END;
    atEnd = true;
  } else if (c == '\n') {
    token.append('\n');
    token.kind = TK_LINE_END;
  } else if (std::isalpha(c) || c == '_') {
    putChar(c);
    readIdentifier(token);
  } else if (c >= '0' && c <= '9') {
    putChar(c);
    readNumber(token);
  } else if (c == '"') {
    putChar(c);
    readString(token);
  } else if (c == '\'') {
    putChar(c);
    readCharacter(token);
  } else if (isSpecial(c)) {
    putChar(c);
    readOperator(token);
  } else {
    status = -1;
    MMechostr(2, "(!) Illegal character '\\%i'\n", c);
  }
  token.endLine = line;
  // The position of the token's last character: an identifier `ab` at 5 with a space after it
  // leaves position at 7, so its end is 6.
  token.endPosition = position - 1;
}

void Lexer::readIdentifier(Token& token) {
  int c = getChar();
  while (std::isalnum(c) || c == '_') {
    if (token.length >= IDENTIFIER_MAX) {
      fail(-3, "(!) Identifier too large\n");
      return;
    }
    token.append(c);
    c = getChar();
  }
  putChar(c);
  token.kind = TK_IDENT;
}

void Lexer::readNumber(Token& token) {
  int budget = NUMBER_BUDGET;
  // Every character but an exponent's minus sign draws on the budget, which must stay positive.
  auto take = [&](int ch) {
    token.append(ch);
    if (--budget > 0) return true;
    fail(-3, "(!) Literal constant too large\n");
    return false;
  };
  // Command scripts write numbers in hexadecimal without a prefix, so `1F` is one number there. It
  // must still begin with 0 to 9, as readToken takes a leading letter for an identifier.
  int base = mode == LEX_COMMAND ? 16 : 10;
  bool prefixed = false;
  int c = getChar();
  if (c == '0') {
    int d = getChar();
    if (isBaseSpecifier(d)) {
      if (!take(c) || !take(d)) return;
      base = baseOfSpecifier(d);
      prefixed = true;
      c = getChar();
    } else {
      // No base specifier follows, so the zero is an ordinary digit. It is still in c, and the
      // loop below takes it first.
      putChar(d);
    }
  }
  while (isDigit(c, base)) {
    if (!take(c)) return;
    c = getChar();
  }
  token.kind = TK_INTEGER;
  // A point makes a float only in a plain decimal number of source text. Digits after it may be
  // missing, so `2.` is a float. An exponent needs the point: `1.0e5` is one number, while `1e5`
  // stops before the e.
  if (base == 10 && !prefixed && mode == LEX_SOURCE && c == '.') {
    token.kind = TK_FLOAT;
    if (!take(c)) return;
    c = getChar();
    while (c >= '0' && c <= '9') {
      if (!take(c)) return;
      c = getChar();
    }
    if (c == 'e' || c == 'E') {
      if (!take(c)) return;
      c = getChar();
      if (c == '-') {
        token.append(c);
        c = getChar();
      }
      // A plus sign is not accepted: `1.0e+5` ends up here.
      if (!(c >= '0' && c <= '9')) {
        fail(-2, "(!) Exponent expected\n");
        return;
      }
      while (c >= '0' && c <= '9') {
        if (!take(c)) return;
        c = getChar();
      }
    }
  }
  putChar(c);
}

// The token keeps its quotes and its escapes as written. An escape is read as a pair only so that
// \" does not end the literal; turning it into a byte is left to the reader of the token.
void Lexer::readString(Token& token) {
  token.append(getChar());
  int count = 1;
  // Adds `cost` to the count; false (and the error) once the literal passes its limit.
  auto counted = [&](int cost) {
    count += cost;
    if (count <= STRING_MAX) return true;
    fail(-3, "(!) String literal too large\n");
    return false;
  };
  for (;;) {
    int c = getChar();
    if (c == -1) break;
    if (c == '"') {
      token.append(c);
      token.kind = TK_STRING;
      return;
    }
    if (c == '\\') {
      int d = getChar();
      if (d == -1) break;
      // A backslash at the end of a line continues the string on the next one. Neither character
      // enters the token, yet the pair still counts as one towards the limit.
      if (d == '\n') {
        if (!counted(1)) return;
        continue;
      }
      if (!counted(2)) return;
      token.append(c);
      token.append(d);
      continue;
    }
    if (!counted(1)) return;
    token.append(c);
  }
  atEnd = true;
  fail(-2, "(!) '\"' expected before end of input\n");
}

void Lexer::readCharacter(Token& token) {
  token.append(getChar());
  int c = getChar();
  // The literal has no closing quote: `'A` is complete. Space and control characters are refused,
  // and the token text keeps the leading quote.
  if (c > 32) {
    token.append(c);
    token.kind = TK_CHAR;
    return;
  }
  if (c == -1) atEnd = true;
  fail(-2, "(!) Non-control character expected after \"'\" in character literal\n");
}

// An operator text of at most three characters as one number, its length in the top byte, so that
// a match is one comparison.
static uint32_t operatorKey(const char* text, int n) {
  // With the length in the key, a shorter text can't match one padded with zero bytes: `->` gives
  // 2 in the top byte, 62 in the second and 45 in the lowest, while `-` alone gives 1 and 45.
  uint32_t key = static_cast<uint32_t>(n) << 24;
  for (int i = 0; i < n; i++) key |= static_cast<uint32_t>(static_cast<unsigned char>(text[i])) << (8 * i);
  return key;
}

struct OperatorKey {
  uint32_t key;
  int kind;
};

// The operator table by key, made once and sorted by key (rows of one key keep their order, the
// first wins): every operator token is looked up in it, up to three times.
static const std::vector<OperatorKey>& operatorKeys() {
  static const std::vector<OperatorKey> keys = [] {
    std::vector<OperatorKey> made;
    for (int i = 0; i < LEX_OPERATOR_COUNT; i++) {
      int n = static_cast<int>(std::strlen(LEX_OPERATORS[i].text));
      // Longer texts have no room in the key, and readOperator tries three characters at most.
      if (n <= 3) made.push_back({operatorKey(LEX_OPERATORS[i].text, n), LEX_OPERATORS[i].kind});
    }
    std::stable_sort(made.begin(), made.end(),
                     [](const OperatorKey& a, const OperatorKey& b) { return a.key < b.key; });
    return made;
  }();
  return keys;
}

static int operatorKind(const char* text, int n) {
  uint32_t key = operatorKey(text, n);
  const std::vector<OperatorKey>& keys = operatorKeys();
  auto row =
      std::lower_bound(keys.begin(), keys.end(), key, [](const OperatorKey& r, uint32_t k) { return r.key < k; });
  // 0 stands for no match. lower_bound stops at the first row of equal keys, which the stable sort
  // kept as the first in the table.
  return row != keys.end() && row->key == key ? row->kind : 0;
}

// The kind of each one-character operator (the first row of its text) and whether a longer
// operator begins with the character: most operators of type texts and programs are brackets,
// which need no longer match tried.
struct OperatorStarts {
  int single[256] = {};
  bool longer[256] = {};
};

static const OperatorStarts& operatorStarts() {
  static const OperatorStarts starts = [] {
    OperatorStarts made;
    // Runs backwards so that an earlier row overwrites a later one with the same text. The first
    // row wins, as in operatorKeys.
    for (int i = LEX_OPERATOR_COUNT - 1; i >= 0; i--) {
      const auto* text = reinterpret_cast<const unsigned char*>(LEX_OPERATORS[i].text);
      if (text[0] && !text[1]) made.single[text[0]] = LEX_OPERATORS[i].kind;
      if (text[0] && text[1]) made.longer[text[0]] = true;
    }
    return made;
  }();
  return starts;
}

void Lexer::readOperator(Token& token) {
  const OperatorStarts& starts = operatorStarts();
  int first = getChar();
  if (first > 0 && first < 256 && !starts.longer[first] && starts.single[first]) {
    token.append(first);
    token.kind = starts.single[first];
    return;
  }
  putChar(first);
  // Every operator of three characters continues one of two, so the longest match is taken.
  int read[3];
  char chars[3];
  for (int i = 0; i < 3; i++) {
    read[i] = getChar();
    // The end of the text becomes a zero byte, so a candidate that reaches past the end matches no
    // operator text.
    chars[i] = read[i] > 0 && read[i] < 256 ? static_cast<char>(read[i]) : 0;
  }
  int n = 3;
  int kind = 0;
  while (n > 0 && (kind = operatorKind(chars, n)) == 0) n--;
  // What the match did not use goes back, last one first. If two of the three characters match, n
  // is 2 and just read[2] returns. With no match n is 0: all three return, and the token has kind
  // 0 and no text.
  for (int i = 2; i >= n; i--) putChar(read[i]);
  for (int i = 0; i < n; i++) token.append(chars[i]);
  token.kind = kind;
}

// Runs at the first position report, so a text without errors never pays for the scan. A line feed
// that ends the text starts no further line: `a\nb\n` gives the starts 0 and 2.
void Lexer::buildLineStarts() {
  if (lineStartsBuilt) return;
  lineStartsBuilt = true;
  lineStarts.reserve(LINE_STARTS_STEP);
  lineStarts.push_back(0);
  for (size_t i = 0; i < textLength; i++) {
    if (text[i] != '\n' || i + 1 >= textLength) continue;
    if (lineStarts.size() == lineStarts.capacity()) lineStarts.reserve(lineStarts.size() + LINE_STARTS_STEP);
    lineStarts.push_back(static_cast<int>(i + 1));
  }
}

// Line numbers count from 0. The end is the index of the line feed, or the text's length on the
// last line, and so lies one past the line's last character. On false, start and end are not set.
bool Lexer::lineRange(int lineNumber, int* start, int* end) {
  if (!text) return false;
  buildLineStarts();
  if (lineNumber < 0 || static_cast<size_t>(lineNumber) >= lineStarts.size()) return false;
  *start = lineStarts[lineNumber];
  const char* lf = static_cast<const char*>(std::memchr(text + *start, '\n', textLength - *start));
  *end = lf ? static_cast<int>(lf - text) : static_cast<int>(textLength);
  return true;
}

// Appends n bytes of s to the NUL-terminated text in buffer, cutting what does not fit.
static void appendBounded(char* buffer, size_t size, const char* s, size_t n) {
  size_t used = std::strlen(buffer);
  if (used + 1 >= size) return;
  size_t room = size - 1 - used;
  if (n > room) n = room;
  std::memcpy(buffer + used, s, n);
  buffer[used + n] = 0;
}

void Lexer::getPosition(const Token& token, char* buffer, size_t size) {
  if (!buffer || size == 0) return;
  char header[48];
  int n = std::snprintf(header, sizeof header, "(!) Line #%d:\n", token.line + 1);
  appendBounded(buffer, size, header, static_cast<size_t>(n));
  int start, end;
  if (lineRange(token.line, &start, &end)) {
    int mark = token.position;
    // A position outside its line, possible for a token at the end of the input, prints the line
    // without a mark. A mark equal to end is allowed and falls after the last character.
    if (mark >= start && mark <= end) {
      appendBounded(buffer, size, text + start, static_cast<size_t>(mark - start));
      appendBounded(buffer, size, "??", 2);
      appendBounded(buffer, size, text + mark, static_cast<size_t>(end - mark));
    } else {
      appendBounded(buffer, size, text + start, static_cast<size_t>(end - start));
    }
  }
  appendBounded(buffer, size, "\n", 1);
}

void Lexer::printPosition(const Token& token) {
  MMechostr(2, "(!) Line #%d:\n", token.line + 1);
  int start, end;
  // The order matters: start and end hold values only when lineRange returned true, and && keeps
  // them from being read otherwise.
  bool onLine = lineRange(token.line, &start, &end) && token.position >= start && token.position <= end;
  // Prints from the token to the end of the whole text, not just of its line, unlike getPosition.
  MMechostr(2, "%s%s\n", onLine ? "??" : "", onLine ? text + token.position : "");
}
