// The text of a resource script before OGRE's lexer reads it: the tokens that lexer makes of it,
// read here as it reads them (KQ7::ScriptTokens), the statements OGRE 1.12's parser cannot be
// given, and the text it is given. The script check (KQ7ScriptCheck.h) and the script loader use
// them for every script, and the variables' values are counted from these tokens.
#pragma once

#include <OgreDataStream.h>

#include <string>
#include <vector>

namespace KQ7 {

struct ScriptToken {
  enum Type { WORD, QUOTE, VARIABLE, LBRACE, RBRACE, COLON, NEWLINE };
  Type type;
  std::string text;
  unsigned line;
};

// The tokens of OGRE's lexer: comments dropped, runs of line breaks as one. An unclosed quote ends
// the text (OGRE's lexer then throws).
std::vector<ScriptToken> ScriptTokens(const std::string& text);
// False, with the reason, when the text holds what OGRE's parser reads outside its tokens on, or
// drops the rest of the text at: an import that is not "import target from source", a variable set
// that is not "set $name value", a colon that names no base of an object, a closing brace without
// its opening one, or a brace inside a word. Such a text fails OGRE's own parse anyway.
bool ParserCanRead(const std::string& file, const std::vector<ScriptToken>& tokens, std::string& reason);
// The text OGRE's lexer is given: the script's, ending in a line break (1.12's parser also reads
// past the end of its tokens when a text ends right after an import's target).
std::string ParseableText(const std::string& text);
// A stream of that text under the name, as OGRE's archives give a file.
Ogre::DataStreamPtr TextStream(const std::string& name, const std::string& text);

}  // namespace KQ7
