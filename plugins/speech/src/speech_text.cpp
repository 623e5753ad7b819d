// The synthesiser's text preparation (see speech_text.h): sentence ends, tags, tidying, and the
// abbreviations and rewrites that make written text speakable.
#include "speech_text.h"

#include <cstring>
#include <locale>

#include "speech_utf8.h"

namespace {

// These are only candidates: findSentenceEnd still rejects those inside tags, web addresses and
// abbreviations.
bool isDelimiter(char c) { return c == '.' || c == '!' || c == '?' || c == ':' || c == ';' || c == '\n'; }
// Plain byte ranges keep the answer independent of the locale; a byte of a multi-byte UTF-8
// character is neither letter nor digit here.
bool isAsciiAlnum(unsigned char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
// The length check comes first because compare throws when its start lies beyond the text, and it
// also rejects a match cut off at the end.
bool holdsAt(const std::string& text, size_t at, const char* what) {
  size_t n = std::strlen(what);
  return at + n <= text.size() && text.compare(at, n, what) == 0;
}

// The locale has to be set before the pattern, since imbue discards a pattern already assigned.
// The classic locale keeps \w and the caseless matching the same whatever global locale the
// process has.
std::regex compiled(const char* pattern, bool caseless) {
  std::regex r;
  r.imbue(std::locale::classic());
  auto flags = std::regex::ECMAScript;
  if (caseless) flags |= std::regex::icase;
  r.assign(pattern, flags);
  return r;
}

// Emoji from U+1F600 to U+1F7FF: F0 9F, then 98 to 9F, then any continuation byte.
std::string removeEmoji(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (i + 3 < text.size() && holdsAt(text, i, "\xF0\x9F")) {
      unsigned char third = static_cast<unsigned char>(text[i + 2]);
      unsigned char fourth = static_cast<unsigned char>(text[i + 3]);
      if (third >= 0x98 && third <= 0x9F && fourth >= 0x80 && fourth <= 0xBF) {
        // Together with the loop's own step this skips four bytes: F0 9F 98 80, U+1F600,
        // disappears whole. Any other sequence is copied byte by byte.
        i += 3;
        continue;
      }
    }
    out.push_back(text[i]);
  }
  return out;
}

}  // namespace

const SpeechText& SpeechText::get() {
  // Built at the first call, once even when several threads call together, so the expressions are
  // compiled a single time. Callers share the instance and can only read it.
  static const SpeechText instance;
  return instance;
}

// The two tables serve different steps. ABBREVIATIONS stops a period from ending a sentence
// whatever the language, while ABBR_MAP supplies the spoken form for one language: "Mar." is
// "Mardi" in French and "March" in English. A new abbreviation with a period usually belongs in
// both.
SpeechText::SpeechText()
    : ABBREVIATIONS{"M.",    "Mme.",  "Mlle.", "Dr.",   "Pr.",   "St.",  "Ste.",  "Cie",   "Co.",   "Janv.",
                    "Fév.",  "Mars",  "Avr.",  "Mai",   "Juin",  "Juil.", "Août", "Sept.", "Oct.",  "Nov.",
                    "Déc.",  "Lun.",  "Mar.",  "Mer.",  "Jeu.",  "Ven.", "Sam.",  "Dim.",  "Mr.",   "Mrs.",
                    "Ms.",   "Prof.", "Inc.",  "Jan.",  "Feb.",  "Apr.", "May",   "Jun.",  "Jul.",  "Aug.",
                    "Sep.",  "Dec.",  "Mon.",  "Tue.",  "Wed.",  "Thu.", "Fri.",  "Sat.",  "Sun.",  "etc."},
      ABBR_MAP{{"fr",
                {{"M.", "Monsieur"},      {"Mme.", "Madame"},     {"Mlle.", "Mademoiselle"}, {"Dr.", "Docteur"},
                 {"Pr.", "Professeur"},   {"St.", "Saint"},       {"Ste.", "Sainte"},        {"Cie", "Compagnie"},
                 {"Co.", "Compagnie"},    {"Janv.", "Janvier"},   {"Fév.", "Février"},       {"Mars", "Mars"},
                 {"Avr.", "Avril"},       {"Mai", "Mai"},         {"Juin", "Juin"},          {"Juil.", "Juillet"},
                 {"Août", "Août"},        {"Sept.", "Septembre"}, {"Oct.", "Octobre"},       {"Nov.", "Novembre"},
                 {"Déc.", "Décembre"},    {"Lun.", "Lundi"},      {"Mar.", "Mardi"},         {"Mer.", "Mercredi"},
                 {"Jeu.", "Jeudi"},       {"Ven.", "Vendredi"},   {"Sam.", "Samedi"},        {"Dim.", "Dimanche"},
                 {"etc.", "et cetera"}}},
               {"en",
                {{"M.", "Mister"},     {"Mr.", "Mister"},       {"Mrs.", "Missus"},     {"Ms.", "Miss"},
                 {"Dr.", "Doctor"},    {"Prof.", "Professor"},  {"St.", "Saint"},       {"Co.", "Company"},
                 {"Inc.", "Incorporated"}, {"Jan.", "January"}, {"Feb.", "February"},   {"Mar.", "March"},
                 {"Apr.", "April"},    {"May", "May"},          {"Jun.", "June"},       {"Jul.", "July"},
                 {"Aug.", "August"},   {"Sep.", "September"},   {"Oct.", "October"},    {"Nov.", "November"},
                 {"Dec.", "December"}, {"Mon.", "Monday"},      {"Tue.", "Tuesday"},    {"Wed.", "Wednesday"},
                 {"Thu.", "Thursday"}, {"Fri.", "Friday"},      {"Sat.", "Saturday"},   {"Sun.", "Sunday"},
                 {"etc.", "et cetera"}}}} {
  // "ex." is rewritten only where it starts a word, so that "Index." keeps its letters.
  leading_.push_back({compiled("https?://", true), ""});
  leading_.push_back({compiled("www\\.", true), "w,w,w."});
  leading_.push_back({compiled("\\bex\\.", true), "example, "});
  // In the classic locale \w covers ASCII letters, digits and the underscore. "#news" becomes
  // "hashtag news"; a "#" followed by a blank stays.
  leading_.push_back({compiled("#(\\w+)", false), "hashtag $1"});
  trailing_.push_back({compiled("[*`]", false), ""});
  // Eyes, an optional nose and one mouth, so ":-)" and ";P" vanish.
  trailing_.push_back({compiled("[:=;]['\\-]?[()\\[\\]{}DdPp]", false), ""});
}

// `end` is one past the last byte to compare. For "Hi Dr." it is 6, and "Dr." is compared from 3.
// The size check keeps the unsigned subtraction from wrapping around.
bool SpeechText::endsWithAbbreviation(const std::string& text, size_t end) const {
  for (const std::string& a : ABBREVIATIONS)
    if (a.size() <= end && text.compare(end - a.size(), a.size(), a) == 0) return true;
  return false;
}

// The result is one past the delimiter, so it is also the length of the sentence: "Hello. World"
// gives 6. npos means that no sentence is complete yet and the caller has to wait or flush.
size_t SpeechText::findSentenceEnd(const std::string& text) const {
  bool inTag = false;
  bool webAddress = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // Delimiters inside a tag do not count, so "[silence=0.5]" stays in one piece. After an
    // unclosed '[' nothing ends until its ']' arrives.
    if (c == '[') inTag = true;
    if (c == ']') inTag = false;
    // The prefix holds an address once it ends with one of them; from then on periods never end.
    if (!webAddress && (c == '/' || c == '.')) {
      // The prefixes end in '/' or '.', so looking back from those two characters is enough. Each
      // length check keeps the subtraction from going below zero.
      const size_t end = i + 1;
      webAddress = (end >= 7 && holdsAt(text, end - 7, "http://")) || (end >= 8 && holdsAt(text, end - 8, "https://")) ||
                   (end >= 4 && holdsAt(text, end - 4, "www."));
    }
    if (!isDelimiter(c) || inTag) continue;
    bool ends = false;
    // These end a sentence even within a web address.
    if (c == '!' || c == '?' || c == ';' || c == '\n') {
      ends = true;
    } else if (c == ':') {
      // The colon of "http:" or "https:" is no end. Up to i = 3 neither fits before it, and at i =
      // 4 only "http:" does: "Note: yes" has its colon at 4, is not "http:", and ends at 5.
      ends = i <= 3 || (!holdsAt(text, i - 4, "http:") && (i == 4 || !holdsAt(text, i - 5, "https:")));
    } else {
      ends = !webAddress && !endsWithAbbreviation(text, i + 1);
    }
    if (ends) return i + 1;
  }
  return std::string::npos;
}

// Tags are copied untouched and only the text between them is rewritten, or a rewrite could alter
// a tag's name or value. "[rate=5]Dr. No" in English becomes "[rate=5]Doctor No".
std::string SpeechText::preprocessSentence(const std::string& sentence, const std::string& language) const {
  std::string out;
  std::string stretch;
  bool tag = false;
  const auto close = [&] {
    if (!stretch.empty()) out += tag ? stretch : preprocessText(stretch, language);
    stretch.clear();
    tag = false;
  };
  for (char c : sentence) {
    if (c == '[') {
      close();
      tag = true;
      stretch.push_back(c);
    } else if (c == ']') {
      // Added before closing, so the bracket stays part of its tag. A ']' without a '[' ends a
      // stretch of ordinary text.
      stretch.push_back(c);
      close();
    } else {
      stretch.push_back(c);
    }
  }
  // Brings out what follows the last bracket; an unclosed tag is copied as it stands.
  close();
  return out;
}

std::string SpeechText::expandAbbreviations(std::string text, const std::vector<std::pair<std::string, std::string>>& table) {
  for (const auto& [abbreviation, expansion] : table) {
    size_t at = text.find(abbreviation);
    while (at != std::string::npos) {
      const size_t after = at + abbreviation.size();
      // Both neighbours must be something other than an ASCII letter or digit: "May" is found in
      // "Mayor" but left alone.
      const bool alone = (at == 0 || !isAsciiAlnum(static_cast<unsigned char>(text[at - 1]))) &&
                         (after >= text.size() || !isAsciiAlnum(static_cast<unsigned char>(text[after])));
      if (alone) {
        text.replace(at, abbreviation.size(), expansion);
        // The search goes on behind the expansion. Some entries expand to themselves, such as
        // "May", and would otherwise be found again without end.
        at = text.find(abbreviation, at + expansion.size());
      } else {
        at = text.find(abbreviation, after);
      }
    }
  }
  return text;
}

// The em dash, the Windows em dash and the euro sign. The dash byte 0x97 is rewritten only where it
// is no part of a UTF-8 character: inside one it is a continuation byte (of "×", Cyrillic letters…).
std::string SpeechText::rewriteBytes(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    size_t length = utf8SequenceLength(text, i);
    // No character starts here, so the byte is handled alone; the step of 1 keeps the loop moving.
    if (length == 0) {
      out += text[i] == '\x97' ? std::string("-") : std::string(1, text[i]);
      i += 1;
      continue;
    }
    if (holdsAt(text, i, "\xE2\x80\x94") || holdsAt(text, i, "\xC2\x97"))
      out += "-";
    else if (holdsAt(text, i, "\xE2\x82\xAC"))
      out += "Euro";
    else
      out.append(text, i, length);
    // Moves on by whole characters, so the 97 in "×" (C3 97) is never looked at by itself.
    i += length;
  }
  return out;
}

// Each step works on the result of the one before, so their order matters. The dash is rewritten
// ahead of the trailing rewrites, which lets ":—)" become ":-)" and then vanish. A language
// without a table skips only the abbreviations.
std::string SpeechText::preprocessText(const std::string& text, const std::string& language) const {
  auto table = ABBR_MAP.find(language);
  std::string out = table == ABBR_MAP.end() ? text : expandAbbreviations(text, table->second);
  for (const Rewrite& r : leading_) out = std::regex_replace(out, r.pattern, r.replacement);
  out = rewriteBytes(out);
  for (const Rewrite& r : trailing_) out = std::regex_replace(out, r.pattern, r.replacement);
  return removeEmoji(out);
}

// Yields one segment at most, with the tags cut out of its text. "Hello [mark] world." gives the
// text "Hello  world." and the tag "mark" at 6, the byte offset of its '[' in the sentence as
// passed in.
std::vector<ParsedSegment> SpeechText::parseTagsAndText(const std::string& sentence) {
  ParsedSegment segment;
  std::string buffer;
  bool inTag = false;
  size_t open = 0;
  for (size_t i = 0; i < sentence.size(); ++i) {
    const char c = sentence[i];
    if (c == '[') {
      open = i;
      // A second '[' before any ']' starts over and drops what the first had gathered.
      buffer.clear();
      inTag = true;
    } else if (c == ']') {
      if (!buffer.empty()) {
        // The first '=' or blank separates name and value, so "rate=5" and "rate 5" read alike.
        // Without either, the whole is the name and the value is empty, as in "[cue1]".
        size_t split = buffer.find_first_of("= ");
        ParsedTag tag{strtrim(buffer.substr(0, split)), split == std::string::npos ? "" : strtrim(buffer.substr(split + 1)),
                      static_cast<int32_t>(open)};
        // "[=5]" has no name and leaves no tag.
        if (!tag.name.empty()) segment.tags.push_back(std::move(tag));
      }
      inTag = false;
      buffer.clear();
    } else if (inTag) {
      buffer.push_back(c);
    } else {
      segment.text.push_back(c);
    }
  }
  // A tag that never closes is ordinary text after all: "Hi [ma" comes back unchanged.
  if (inTag) segment.text += "[" + buffer;
  if (segment.text.empty() && segment.tags.empty()) return {};
  return {std::move(segment)};
}

std::string SpeechText::sanitizeBufferForFlush(const std::string& text) {
  std::string out = text;
  // Only the last '[' can still be open at the end. "World [ma" is cut to "World ", while a closed
  // tag stays.
  size_t open = out.rfind('[');
  if (open != std::string::npos && out.find(']', open) == std::string::npos) out.erase(open);
  if (!out.empty() && out[0] == ']') out.erase(0, 1);
  return out;
}

std::string SpeechText::strtrim(const std::string& text) {
  size_t first = 0;
  size_t last = text.size();
  while (first < last && isInvisibleChar(static_cast<unsigned char>(text[first]))) ++first;
  while (last > first && isInvisibleChar(static_cast<unsigned char>(text[last - 1]))) --last;
  // For a text of nothing but invisible bytes both ends meet and the result is empty.
  return text.substr(first, last - first);
}

bool SpeechText::isInvisibleChar(unsigned char byte) {
  return byte == 0 || byte == 9 || byte == 10 || byte == 11 || byte == 13 || byte == 32;
}
