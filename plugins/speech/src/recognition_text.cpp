// The recogniser's text functions: grammar texts for the kit, its result documents read with
// nlohmann-json, and UTF-8 folded to Latin-1 for scripts.
#include "recognition_text.h"

#include <cctype>
#include <nlohmann/json.hpp>

#include "speech_utf8.h"

std::string grammarText(const std::vector<std::string>& words) {
  std::string text = "[";
  for (size_t i = 0; i < words.size(); ++i) {
    std::string word = words[i];
    // Lowers ASCII letters only, so it can run before the encoding is known: bytes from 0x80 up
    // stay untouched in Latin-1 and UTF-8 alike.
    for (char& c : word)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    // Words already in UTF-8 stay as they are; only Latin-1 ones are converted.
    if (!isValidUtf8(word)) word = latin1ToUtf8(word);
    if (i) text += ",";
    // dump() adds the quotes and escapes, and throws on invalid UTF-8, which is why the word is
    // converted first.
    text += nlohmann::json(word).dump();
  }
  if (!words.empty()) text += ", \"[unk]\"";
  return text + "]";
}

std::string cleanedText(std::string text) {
  // Each search starts again from the front, so a marker that forms when another is cut out goes
  // too.
  for (size_t at; (at = text.find("[unk]")) != std::string::npos;) text.erase(at, 5);
  size_t first = 0, last = text.size();
  while (first < last && std::isspace(static_cast<unsigned char>(text[first]))) ++first;
  while (last > first && std::isspace(static_cast<unsigned char>(text[last - 1]))) --last;
  return text.substr(first, last - first);
}

// Walks the text by lead bytes. Characters up to 0xFF become one byte, curly quotes become plain
// ones, and everything else is dropped without a substitute.
std::string from_utf8(const std::string& text) {
  std::string out;
  const size_t n = text.size();
  auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  auto continuation = [&](size_t i) { return (byte(i) & 0xC0) == 0x80; };
  for (size_t i = 0; i < n;) {
    unsigned char c = byte(i);
    if (c < 0x80) {
      out += static_cast<char>(c);
      ++i;
    } else if ((c & 0xE0) == 0xC0) {
      // A sequence cut off by the end of the text stops the loop before a byte past the end is
      // read.
      if (i + 1 >= n) break;
      // C3 A9 gives 3 << 6 | 0x29 = 0xE9. The lower bound 0x80 below refuses ASCII written in two
      // bytes; C4 80 gives 0x100 and is too high.
      unsigned code = (c & 0x1Fu) << 6 | (byte(i + 1) & 0x3Fu);
      if (continuation(i + 1) && code >= 0x80 && code <= 0xFF) out += static_cast<char>(code);
      i += 2;
    } else if ((c & 0xF0) == 0xE0) {
      if (i + 2 >= n) break;
      if (continuation(i + 1) && continuation(i + 2)) {
        unsigned code = (c & 0x0Fu) << 12 | (byte(i + 1) & 0x3Fu) << 6 | (byte(i + 2) & 0x3Fu);
        if (code == 0x2018 || code == 0x2019) out += '\'';
        if (code == 0x201C || code == 0x201D) out += '"';
      }
      i += 3;
    } else {
      // Four-byte characters vanish here byte by byte: first the lead, then each continuation byte
      // as a stray one.
      ++i;
    }
  }
  return out;
}

std::string getValueFromJson(const std::string& json, const std::string& key) {
  // With exceptions off, broken JSON yields a discarded value, which is no object and so ends in
  // the empty string.
  nlohmann::json parsed = nlohmann::json::parse(json, nullptr, false);
  if (!parsed.is_object()) return "";
  auto found = parsed.find(key);
  return found != parsed.end() && found->is_string() ? found->get<std::string>() : "";
}

float getFirstWordConfidence(const std::string& json) {
  nlohmann::json parsed = nlohmann::json::parse(json, nullptr, false);
  if (!parsed.is_object()) return 0;
  auto result = parsed.find("result");
  // A result without words counts as confidence 0, the same as an unreadable one.
  if (result == parsed.end() || !result->is_array() || result->empty()) return 0;
  const auto& first = (*result)[0];
  if (!first.is_object()) return 0;
  auto conf = first.find("conf");
  return conf != first.end() && conf->is_number() ? conf->get<float>() : 0;
}
