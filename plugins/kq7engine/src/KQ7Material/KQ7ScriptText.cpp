// OGRE 1.12's lexing of a script, the statements its parser mishandles, and the text it is given
// (see KQ7ScriptText.h). The lexer below follows OGRE's states: a word runs to a space, a line
// break, a brace or a colon; a quote to its closing quote (a backslash keeps a quote in it); a
// variable starts at "$"; "//" and "/*" start comments anywhere a word could start or go on.
#include "KQ7ScriptText.h"

#include <algorithm>

namespace KQ7 {

namespace {

// Cuts script text into typed tokens with a state machine that runs one character at a time, then
// looks through the tokens for statements to refuse. ScriptTokens hands each finished lexeme to
// the Lexer, which picks its type and folds line breaks. ParserCanRead works on that list and
// stops at the first refusal, with its line. The last two functions prepare text and wrap it as an
// OGRE stream.
bool isNewline(char c) { return c == '\n' || c == '\r'; }
// Only these: any other byte, a NUL too, is part of a word for OGRE.
bool isSpace(char c) { return c == ' ' || c == '\t'; }

class Lexer {
 public:
  std::vector<ScriptToken> tokens;
  // The type comes from the lexeme's shape alone, not from the state that collected it; a quoted
  // brace stays a QUOTE because its quotes are still on it.
  void emit(const std::string& lexeme, unsigned line) {
    if (lexeme.empty()) return;
    ScriptToken::Type type = ScriptToken::WORD;
    if (lexeme.size() == 1 && isNewline(lexeme[0])) {
      // OGRE keeps one line break of a run.
      if (!tokens.empty() && tokens.back().type == ScriptToken::NEWLINE) return;
      type = ScriptToken::NEWLINE;
    } else if (lexeme == "{") {
      type = ScriptToken::LBRACE;
    } else if (lexeme == "}") {
      type = ScriptToken::RBRACE;
    } else if (lexeme == ":") {
      type = ScriptToken::COLON;
    } else if (lexeme[0] == '$') {
      type = ScriptToken::VARIABLE;
    } else if (lexeme.size() >= 2 && lexeme.front() == '"' && lexeme.back() == '"') {
      type = ScriptToken::QUOTE;
    }
    tokens.push_back({type, lexeme, line});
  }
};

}  // namespace

std::vector<ScriptToken> ScriptTokens(const std::string& text) {
  enum State { READY, COMMENT, MULTICOMMENT, WORD, QUOTE, VAR, POSSIBLECOMMENT };
  Lexer lexer;
  State state = READY;
  std::string lexeme;
  unsigned line = 1;
  char c = 0, last = 0;
  for (char next : text) {
    last = c;
    c = next;
    switch (state) {
      case READY:
        if (c == '/' && last == '/') {
          lexeme.clear();
          state = COMMENT;
        } else if (c == '*' && last == '/') {
          lexeme.clear();
          state = MULTICOMMENT;
        } else if (c == '"') {
          lexeme = c;
          state = QUOTE;
        } else if (c == '$') {
          lexeme = c;
          state = VAR;
        } else if (isNewline(c)) {
          lexer.emit(std::string(1, c), line);
        } else if (!isSpace(c)) {
          // A brace also starts a lexeme here: "{ " still comes out as a brace, but "{a" becomes
          // one word, which ParserCanRead refuses.
          lexeme = c;
          state = c == '/' ? POSSIBLECOMMENT : WORD;
        }
        break;
      case COMMENT:
        if (isNewline(c)) {
          lexer.emit(std::string(1, c), line);
          state = READY;
        }
        break;
      case MULTICOMMENT:
        if (c == '/' && last == '*') state = READY;
        break;
      case POSSIBLECOMMENT:
        if (c == '/' && last == '/') {
          lexeme.clear();
          state = COMMENT;
          break;
        }
        if (c == '*' && last == '/') {
          lexeme.clear();
          state = MULTICOMMENT;
          break;
        }
        // The slash was an ordinary first letter and is already in the lexeme; the current
        // character still needs the word rules, so "/ " yields the word "/".
        state = WORD;
        [[fallthrough]];
      case WORD:
      case VAR:
        if (isNewline(c)) {
          lexer.emit(lexeme, line);
          lexer.emit(std::string(1, c), line);
          state = READY;
        } else if (isSpace(c)) {
          lexer.emit(lexeme, line);
          state = READY;
        } else if (c == '{' || c == '}' || c == ':') {
          lexer.emit(lexeme, line);
          lexer.emit(std::string(1, c), line);
          state = READY;
        } else {
          lexeme += c;
        }
        break;
      case QUOTE:
        // Backslashes are dropped, but last still remembers them: "a\"b" is kept as one quote
        // holding a"b.
        if (c != '\\') {
          lexeme += c;
          if (c == '"' && last != '\\') {
            lexer.emit(lexeme, line);
            state = READY;
          }
        }
        break;
    }
    // Counted after the switch, so a line break token carries the line it ends. "\r\n" counts
    // once, at the "\r".
    if (c == '\r' || (c == '\n' && last != '\r')) line++;
  }
  // A quote still open at the end, or a lone final slash, gives no token.
  if (state == WORD || state == VAR) lexer.emit(lexeme, line);
  return std::move(lexer.tokens);
}

bool ParserCanRead(const std::string& file, const std::vector<ScriptToken>& tokens, std::string& reason) {
  // An index past either end is simply false: i - 1 at i = 0 wraps to the largest size_t and fails
  // the bound.
  auto is = [&](size_t at, ScriptToken::Type type) { return at < tokens.size() && tokens[at].type == type; };
  auto named = [&](size_t at) { return is(at, ScriptToken::WORD) || is(at, ScriptToken::QUOTE); };
  auto ends = [&](size_t at) { return at >= tokens.size() || is(at, ScriptToken::NEWLINE) || is(at, ScriptToken::RBRACE); };
  int depth = 0;
  for (size_t i = 0; i < tokens.size(); i++) {
    const ScriptToken& token = tokens[i];
    // "import" and "set" count as keywords only where a statement starts; elsewhere they are plain
    // values.
    const bool starts = i == 0 || is(i - 1, ScriptToken::NEWLINE) || is(i - 1, ScriptToken::LBRACE) ||
                        is(i - 1, ScriptToken::RBRACE);
    const char* broken = nullptr;
    if (token.type == ScriptToken::LBRACE) depth++;
    if (token.type == ScriptToken::RBRACE && --depth < 0) broken = "a closing brace without its opening one";
    if (token.type == ScriptToken::WORD && token.text.find_first_of("{}") != std::string::npos) {
      broken = "a brace inside a word";
    }
    if (token.type == ScriptToken::COLON) {
      // In "material b : a", a line break, "{", the colon is token 2: at passes a at 3 and the
      // break at 4, and finds the brace at 5.
      size_t at = i + 1;
      while (named(at)) at++;
      while (is(at, ScriptToken::NEWLINE)) at++;
      if (at == i + 1 || !is(at, ScriptToken::LBRACE) || !named(i - 1)) broken = "a colon that names no base of an object";
    }
    if (starts && token.type == ScriptToken::WORD && token.text == "import" &&
        !(named(i + 1) && named(i + 2) && named(i + 3) && ends(i + 4))) {
      broken = "an import that is not \"import target from source\"";
    }
    // "set $a 1 2" is refused, since a word stands where the statement must end; a value of
    // several words needs quotes.
    if (starts && token.type == ScriptToken::WORD && token.text == "set" &&
        !(is(i + 1, ScriptToken::VARIABLE) && named(i + 2) && ends(i + 3))) {
      broken = "a variable set that is not \"set $name value\"";
    }
    if (broken) {
      reason = file + " line " + std::to_string(token.line) + ": " + broken;
      return false;
    }
  }
  return true;
}

std::string ParseableText(const std::string& text) { return text + "\n"; }

// The stream allocates its own buffer and frees it on close, so the text need not outlive the
// call.
Ogre::DataStreamPtr TextStream(const std::string& name, const std::string& text) {
  auto stream = std::make_shared<Ogre::MemoryDataStream>(name, text.size(), true, true);
  std::copy(text.begin(), text.end(), stream->getPtr());
  return stream;
}

}  // namespace KQ7
