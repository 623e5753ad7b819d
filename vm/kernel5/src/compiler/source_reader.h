// The analyser: one compilation's package text, its lexer, the token last read with its one-token
// push-back and the first error's message. Package loaders, both compiler passes and the type
// reader take their tokens through it.
#pragma once

#include <cstddef>
#include <cstdio>

#include "compiler/lexer.h"

constexpr int ANALYSER_INLINE_SIZE = 4096;
constexpr int ANALYSER_MESSAGE_SIZE = 4096;

struct Manlyz {
  Lexer lexer;
  char* text = nullptr;  // malloc'd, owned; null for a type text and after closing
  char inlineText[ANALYSER_INLINE_SIZE] = {};
  bool encrypted = false;
  int pushedBack = 0;
  char tokenText[TOKEN_TEXT_SIZE] = {};
  char message[ANALYSER_MESSAGE_SIZE] = {};
  // The message is the whole report, one line that says where: no echo of the text, no code line.
  bool wholeMessage = false;

  Manlyz() = default;
  Manlyz(const Manlyz&) = delete;
  Manlyz& operator=(const Manlyz&) = delete;
  ~Manlyz();
};

// Package files open through the partitions; tests may put another opener in its place.
using PackageOpener = FILE* (*)(const char* path, const char* mode);
void MsetPackageOpener(PackageOpener opener);

int Mopenpack(Manlyz* a, const char* path);
int VRK_MopenpackS(Manlyz* a, const char* text);
int Mopenstring(Manlyz* a, const char* text);
int Mclosepack(Manlyz* a);
int Mreadtok(Manlyz* a);
int Mreinitpack(Manlyz* a);
int Maffligne(Manlyz* a);
// Appends the position of the token last read to the NUL-terminated text in buffer of `size` bytes.
int Mgetligne(Manlyz* a, char* buffer, size_t size);
