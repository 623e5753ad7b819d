// Log text to messages: a line is an optional newline, a 24-character asctime stamp, " : ", the message.
#include "testsupport/log_messages.h"

#include <regex>

std::vector<std::string> logMessages(const std::string& text) {
  static const std::regex stamp("\n?[A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9][0-9] [0-9]{2}:[0-9]{2}:[0-9]{2} [0-9]{4} : ");
  std::vector<std::string> out;
  std::sregex_iterator it(text.begin(), text.end(), stamp), end;
  size_t start = std::string::npos;
  for (; it != end; ++it) {
    size_t at = static_cast<size_t>(it->position());
    if (start != std::string::npos) out.push_back(text.substr(start, at - start));
    start = at + static_cast<size_t>(it->length());
  }
  if (start != std::string::npos) out.push_back(text.substr(start));
  return out;
}
