// Tests of the end of an HTTP answer: announced lengths, chunked bodies, bodiless answers, and
// answers fed in pieces of every size.
#include "net/http_answer_end.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Case {
  const char* what;
  std::string answer;
  bool whole;
  bool head = false;
};

const Case kCases[] = {
    {"no header yet", "HTTP/1.1 200 OK\r\nContent-Le", true},
    {"nothing announced", "HTTP/1.0 200 OK\r\n\r\nabc", true},
    {"length reached", "HTTP/1.0 200 OK\r\nContent-Length: 3\r\n\r\nabc", true},
    {"length reached, more sent", "HTTP/1.0 200 OK\r\ncontent-length:3\r\n\r\nabcdef", true},
    {"length short", "HTTP/1.0 200 OK\r\nContent-Length: 4\r\n\r\nabc", false},
    {"length short, no body", "HTTP/1.0 200 OK\r\nContent-Length: 16000000\r\n\r\n", false},
    {"zero length", "HTTP/1.0 200 OK\r\nContent-Length: 0\r\n\r\n", true},
    {"bad length", "HTTP/1.0 200 OK\r\nContent-Length: x\r\n\r\n", true},
    {"HEAD", "HTTP/1.0 200 OK\r\nContent-Length: 4\r\n\r\n", true, true},
    {"204", "HTTP/1.1 204 No Content\r\nContent-Length: 4\r\n\r\n", true},
    {"304", "HTTP/1.1 304 Not Modified\r\nContent-Length: 4\r\n\r\n", true},
    {"chunked, whole", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\nA;x=1\r\n0123456789\r\n0\r\n\r\n", true},
    {"chunked, trailer", "HTTP/1.1 200 OK\r\nTransfer-Encoding: Chunked\r\n\r\n1\r\na\r\n0\r\nX-T: 1\r\n\r\n", true},
    {"chunked, cut in data", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nabc", false},
    {"chunked, cut after data", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n", false},
    {"chunked, cut before the trailer's end", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n", false},
    {"chunked wins over a length", "HTTP/1.1 200 OK\r\nContent-Length: 1\r\nTransfer-Encoding: chunked\r\n\r\nx", false},
};

TEST(HttpAnswerEnd, TellsAWholeAnswerFromACutOneFedInAnyPieces) {
  for (const Case& c : kCases) {
    for (size_t piece : {c.answer.size(), size_t{1}, size_t{3}, size_t{7}}) {
      HttpAnswerEnd end(c.head);
      for (size_t at = 0; at < c.answer.size(); at += piece)
        end.feed(c.answer.data() + at, std::min(piece, c.answer.size() - at));
      EXPECT_EQ(end.whole(), c.whole) << c.what << " in pieces of " << piece;
    }
  }
}

}  // namespace
