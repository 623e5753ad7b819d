// Opening package texts (files, memory, type texts) through the codec chain and the scrambled
// forms, and delivering their tokens with push-back to both compiler passes.
#include "compiler/source_reader.h"

#include <cstdlib>
#include <cstring>

#include "compiler/package_codec.h"
#include "log.h"
#include "partitions.h"

static PackageOpener packageOpener = zelm_fopen;

void MsetPackageOpener(PackageOpener opener) { packageOpener = opener ? opener : zelm_fopen; }

Manlyz::~Manlyz() { std::free(text); }

static const char ENCRYPTED_NOTE[] = "(!) File is encrypted!\n";
static const unsigned char PLAIN_SCRAMBLE_MARK[4] = {1, 2, 3, 4};

// Undoes the scrambled forms a package text may be stored in; true when one was found.
static bool unscramble(char* t, unsigned length) {
  unsigned char* u = reinterpret_cast<unsigned char*>(t);
  if (length >= 4 && std::memcmp(u, PLAIN_SCRAMBLE_MARK, 4) == 0) {
    std::memset(u, ' ', 4);
    return true;
  }
  if (length == 0 || u[0] != 0) return false;
  if (length >= 4) {
    // Difference form: each byte is the difference of two neighbours of the stored text.
    u[0] = static_cast<unsigned char>(u[2] - u[1]);
    for (unsigned i = 3; i < length; i++) u[i - 2] = static_cast<unsigned char>(u[i] - u[i - 1]);
    u[length - 2] = 0;
  } else if (length == 3) {
    u[0] = static_cast<unsigned char>(u[2] - u[1]);
    u[1] = 0;
  } else {
    u[0] = 0;
  }
  return true;
}

// Takes a malloc'd, NUL-terminated text of `length` bytes as the analyser's package text.
static int adoptText(Manlyz* a, char* t, unsigned length) {
  a->encrypted = McodecCall(&t, &length) != 0;
  if (unscramble(t, length)) a->encrypted = true;
  std::free(a->text);
  a->text = t;
  a->pushedBack = 0;
  a->lexer.redirect(t);
  return 0;
}

int Mopenpack(Manlyz* a, const char* path) {
  FILE* f = path ? packageOpener(path, "rb") : nullptr;
  if (!f) return -1;
  long size = -1;
  if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
  // Lengths travel as unsigned through the codec chain: larger files are not package texts.
  if (size >= 0x7FFFFFFF) size = -1;
  char* t = size >= 0 && std::fseek(f, 0, SEEK_SET) == 0 ? static_cast<char*>(std::malloc(static_cast<size_t>(size) + 1))
                                                          : nullptr;
  if (!t) {
    std::fclose(f);
    return -1;
  }
  size_t got = std::fread(t, 1, static_cast<size_t>(size), f);
  std::fclose(f);
  t[got] = 0;
  return adoptText(a, t, static_cast<unsigned>(got));
}

int VRK_MopenpackS(Manlyz* a, const char* text) {
  size_t n = text ? std::strlen(text) : 0;
  char* t = static_cast<char*>(std::malloc(n + 1));
  if (!t) return -1;
  if (n) std::memcpy(t, text, n);
  t[n] = 0;
  return adoptText(a, t, static_cast<unsigned>(n));
}

int Mopenstring(Manlyz* a, const char* text) {
  if (a->text && a->lexer.text == a->text) a->lexer.redirect(nullptr);
  std::free(a->text);
  a->text = nullptr;
  size_t n = text ? std::strlen(text) : 0;
  if (n > ANALYSER_INLINE_SIZE - 2) return -3;
  std::memcpy(a->inlineText, text ? text : "", n + 1);
  a->lexer.redirect(a->inlineText);
  a->pushedBack = 0;
  return 0;
}

int Mclosepack(Manlyz* a) {
  std::free(a->text);
  a->text = nullptr;
  a->lexer.redirect(nullptr);
  return 0;
}

int Mreadtok(Manlyz* a) {
  if (a->pushedBack) {
    a->pushedBack = 0;
    return 0;
  }
  a->tokenText[0] = 0;
  Lexer& lex = a->lexer;
  if (lex.lookahead.kind != TK_NONE) {
    lex.current = lex.lookahead;
    lex.lookahead.nullify();
  } else if (lex.advance(lex.current) != 0) {
    return -1;
  }
  std::memcpy(a->tokenText, lex.current.text, static_cast<size_t>(lex.current.length) + 1);
  return lex.current.kind == TK_END ? -2 : 0;
}

int Mreinitpack(Manlyz* a) {
  a->lexer.rewind();
  a->pushedBack = 0;
  return 0;
}

int Maffligne(Manlyz* a) {
  if (a->encrypted) MMechostr(2, "%s", ENCRYPTED_NOTE);
  else if (a->text) a->lexer.printPosition(a->lexer.current);
  return 0;
}

int Mgetligne(Manlyz* a, char* buffer, size_t size) {
  if (a->encrypted) {
    size_t used = ::strnlen(buffer, size);
    if (used < size) std::snprintf(buffer + used, size - used, "%s", ENCRYPTED_NOTE);
  } else if (a->text) {
    a->lexer.getPosition(a->lexer.current, buffer, size);
  }
  return 0;
}
