// Reproducible random texts for the tests of the coders: bytes drawn from the first `alphabet`
// byte values, so that a small alphabet gives a text that compresses well.
#pragma once

#include <random>
#include <string>

inline std::string randomText(std::mt19937& gen, size_t length, int alphabet) {
  std::string s(length, 0);
  for (char& c : s) c = static_cast<char>(std::uniform_int_distribution<int>(0, alphabet - 1)(gen));
  return s;
}
