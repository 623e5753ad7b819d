// The argument count of a type text, read the way the kernel's type reader reads it, for the
// tests of the plugin's package tables.
#pragma once

#include <sstream>
#include <string>
#include <vector>

// The number of arguments of a function type text such as "fun [ObjWin fun [ObjWin u0] u1 u0] I".
class TypeText {
 public:
  explicit TypeText(const std::string& text) {
    std::string spaced;
    for (char c : text) {
      if (c == '[' || c == ']') {
        spaced += ' ';
        spaced += c;
        spaced += ' ';
      } else {
        spaced += c;
      }
    }
    std::istringstream in(spaced);
    for (std::string t; in >> t;) tokens_.push_back(t);
  }
  // -1 when the text is no well-formed function type.
  int arguments() {
    if (next() != "fun" || next() != "[") return -1;
    int n = 0;
    while (peek() != "]") {
      if (peek().empty() || !type()) return -1;
      n++;
    }
    next();
    return type() && pos_ == tokens_.size() ? n : -1;
  }

 private:
  std::string peek() const { return pos_ < tokens_.size() ? tokens_[pos_] : ""; }
  std::string next() { return pos_ < tokens_.size() ? tokens_[pos_++] : ""; }
  bool type() {
    std::string t = next();
    if (t.empty() || t == "]") return false;
    if (t == "fun") {
      if (next() != "[") return false;
      while (peek() != "]") {
        if (peek().empty() || !type()) return false;
      }
      next();
      return type();
    }
    if (t == "[") {
      while (peek() != "]") {
        if (peek().empty() || !type()) return false;
      }
      next();
    }
    // An array type names its element type after the word.
    if (t == "tab") return type();
    return true;
  }
  std::vector<std::string> tokens_;
  size_t pos_ = 0;
};
