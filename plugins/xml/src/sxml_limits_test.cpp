// The scan of a document against its bounds: what it counts, what it skips as the parser does, and
// that a document at each bound still passes.
#include "sxml_limits.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string element(size_t attributes) {
  std::string s = "<e";
  for (size_t i = 0; i < attributes; i++) s += " a" + std::to_string(i) + "='v'";
  return s + "/>";
}

std::string repeated(const std::string& part, size_t times) {
  std::string s;
  for (size_t i = 0; i < times; i++) s += part;
  return s;
}

TEST(XmlBounds, CountsWhatTheParserMakes) {
  const std::string tooManyAttributes = "an element holds more than 10000 attributes";
  const std::string tooManyNodes = "it holds more than 1000000 nodes";
  const struct {
    std::string text;
    std::string excess;
  } cases[] = {
      {"", ""},
      {"<r a=\"1\" b='2'>text<!-- = = --><![CDATA[ = <x y=1> ]]><?pi a=b?></r>", ""},
      {element(10000), ""},
      {"<r>" + element(10001) + "</r>", tooManyAttributes},
      // Signs inside quoted values, comments and sections are no attributes.
      {"<e a='=" + std::string(20000, '=') + "'/>", ""},
      {"<!--" + repeated("<e a=1>", 10001) + "-->", ""},
      {"<r>" + repeated("<e/>", 999999) + "</r>", ""},
      {"<r>" + repeated("<e/>", 1000000) + "</r>", tooManyNodes},
      // Texts count, blank runs between tags do not.
      {"<r>" + repeated("<e/>t", 500000) + "</r>", tooManyNodes},
      {"<r>" + repeated("<e/> \n", 999999) + "</r>", ""},
      {"<r>" + repeated(element(10000), 2) + "</r>", ""},
      {"<r>" + repeated(element(10000), 3) + "</r>", "its elements hold too many attributes to parse in time"},
      {"<r>" + repeated(element(100), 10000) + "</r>", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(xmlExcess(c.text.data(), c.text.size()), c.excess) << c.text.substr(0, 60);
}

}  // namespace
